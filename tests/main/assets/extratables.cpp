// A mission's extra tables and a level's replacement tables and custom
// textures: the kit's files read back as the records they hold, the
// replaced records put back at the next load, the mission's records gone
// with the mission, and every refusal (counts past their tables, indices
// outside them, signatures, versions, files cut short).
#include "main/assets/extratables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "main/assets/exitmodels.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/assets/weaponinfo.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/error.h"
#include "tools/frameview/kit_scene.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::string;

// The entries of a hog archive of the kit.
std::map<std::string, bytes> hog_entries(const fs::path& path) {
  // Reads the archive whole, then steps through its entries. Only lengths are followed: the
  // opening bytes are not checked, and an entry whose data runs past the end comes back shorter,
  // because substr stops at the end of the string.
  const bytes hog = kvx_test::read_file(path.string());
  std::map<std::string, bytes> out;
  // Skips the three bytes that come before the first entry.
  size_t at = 3;
  // An entry is a 13-byte name, a 4-byte length and then the data, so at least 17 bytes must
  // remain for another one. With 5 bytes of data the next entry starts 22 bytes further on.
  while (at + 17 <= hog.size()) {
    const std::string name(hog.c_str() + at);
    uint32_t length = 0;
    std::memcpy(&length, hog.data() + at + 13, 4);
    // A name that occurs twice keeps its last data.
    out[name] = hog.substr(at + 17, length);
    at += 17 + length;
  }
  return out;
}

// The archive is read on the first call and kept for the whole run, so references from annex_file
// stay valid. Tests that change an entry must copy it first, since all of them share this map.
const std::map<std::string, bytes>& annex() {
  static const auto files = hog_entries(fs::path(KVX_DATA_DIR) / "missions/kvxannex.hog");
  return files;
}
// Throws std::out_of_range for a name the archive lacks, which fails the calling test.
const bytes& annex_file(const std::string& name) { return annex().at(name); }

// Low byte first, as the kit's files store 16-bit numbers: 610 (0x262) becomes 0x62, 0x02.
std::string le16(int v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
  return std::string(b, 2);
}
// Also writes indices and model numbers, including negative ones such as -1, not just counts.
std::string count(int n) { return kvx_test::le32(n); }

// The pieces of the kit's extra tables ("MAHX" form), section by section.
struct extra_pieces {
  // The byte strings hold raw records without their counts. model is the fixed record followed
  // directly by its byte code, and dying_dead is two 32-bit model numbers.
  bytes weapon, robot, joints, model, dying_dead, bitmaps, ptrs;
  int n_joints = 0, n_bitmaps = 0, n_ptrs = 0;
};
// Walks the file once, front to back, so the order of the calls below is the file's layout. It
// relies on exactly one weapon, one robot and one model. The checks on those counts do not stop
// the walk, so with other counts the later pieces would be cut from the wrong places.
extra_pieces split_extras(const bytes& f) {
  extra_pieces p;
  // Starts behind the 4-byte signature and the 4-byte version.
  size_t at = 8;
  auto take = [&](size_t n) {
    bytes b = f.substr(at, n);
    at += n;
    return b;
  };
  // Reads a 32-bit number and moves past it, so each call belongs to one place in the file.
  auto i32 = [&]() {
    int32_t v = 0;
    std::memcpy(&v, f.data() + at, 4);
    at += 4;
    return v;
  };
  EXPECT_EQ(i32(), 1);
  p.weapon = take(WEAPON_RECORD_SIZE);
  EXPECT_EQ(i32(), 1);
  p.robot = take(ROBOT_INFO_RECORD_SIZE);
  p.n_joints = i32();
  p.joints = take(static_cast<size_t>(p.n_joints) * ROBOT_JOINT_RECORD_SIZE);
  EXPECT_EQ(i32(), 1);
  int32_t code_size = 0;
  // Looks ahead at the second number of the model record without moving on: the size of the byte
  // code must be known before record and code can be taken in one piece.
  std::memcpy(&code_size, f.data() + at + 4, 4);
  p.model = take(POLYGON_MODEL_RECORD_SIZE + static_cast<size_t>(code_size));
  p.dying_dead = take(8);
  p.n_bitmaps = i32();
  p.bitmaps = take(2 * static_cast<size_t>(p.n_bitmaps));
  p.n_ptrs = i32();
  p.ptrs = take(2 * static_cast<size_t>(p.n_ptrs));
  // Shows that the pieces account for every byte; a section missed or misread above would leave a
  // difference here.
  EXPECT_EQ(at, f.size());
  return p;
}

// Extra tables of n copies of each record (kind 1, no signature).
bytes extras_of(const extra_pieces& p, int weapons, int robots, int joints, int models, int bitmaps,
                int ptrs) {
  // Begins directly with the weapon count, with neither signature nor version, so the result has
  // to be read in the plain mode. Each count is followed by that many full records, so a file with
  // a count that is too large is still not cut short.
  bytes f = count(weapons);
  for (int i = 0; i < weapons; i++) f += p.weapon;
  f += count(robots);
  // Zeroed robots name model 0 and no guns, which is enough where only their number matters.
  for (int i = 0; i < robots; i++) f += bytes(ROBOT_INFO_RECORD_SIZE, '\0');
  f += count(joints) + bytes(static_cast<size_t>(joints) * ROBOT_JOINT_RECORD_SIZE, '\0');
  f += count(models);
  const size_t header = POLYGON_MODEL_RECORD_SIZE;
  // With several models, all fixed records come first, then all byte code, then the dying and dead
  // numbers. With one model this gives the same layout that split_extras reads.
  for (int i = 0; i < models; i++) f += p.model.substr(0, header);
  for (int i = 0; i < models; i++) f += p.model.substr(header);
  // One dying and one dead number per model, each -1 here.
  for (int i = 0; i < 2 * models; i++) f += count(-1);
  f += count(bitmaps);
  for (int i = 0; i < bitmaps; i++) f += p.bitmaps.substr(0, 2);
  f += count(ptrs);
  // Every pointer names the first object bitmap slot past the base set, so it stays inside the
  // table whatever the number of pointers.
  for (int i = 0; i < ptrs; i++) f += le16(BASE_OBJ_BITMAPS);
  return f;
}

// Runs each test against the loaded kit with an empty scratch directory as the hog directory, so a
// test sees just the files it puts there unless it switches back to the kit. TearDown compares the
// table counts with those noted in SetUp, so a test that leaves records behind fails itself and
// not a later one.
class ExtraTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The alias for the death tests makes a second suite out of this fixture, so this can run
    // twice in one process; a screen already in place is kept.
    if (!Screen) Screen = &screen_->scr;
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  }
  void SetUp() override {
    cfile_set_hog_dir(dir_.path.c_str());
    // The counts that the kit's own data filled. They are smaller than the BASE_ constants, which
    // leaves a gap of undefined slots between the two sets.
    base_ = Gamedata_file_counts;
    base_objects_ = Num_object_bitmaps;
  }
  void TearDown() override {
    // Both releases come before the checks, since the checks are about what the releases put back.
    gamedata_free_extra_tables();
    piggy_free_replacements();
    EXPECT_EQ(Num_weapon_types, base_.weapons);
    EXPECT_EQ(Num_robot_types, base_.robots);
    EXPECT_EQ(Num_robot_joints, base_.joints);
    EXPECT_EQ(Num_polygon_models, base_.models);
    EXPECT_EQ(Num_object_bitmaps, base_objects_);
    cfile_use_mission_hog(nullptr);
    cfile_set_hog_dir(KVX_DATA_DIR);
  }
  void put(const std::string& name, const bytes& data) {
    kvx_test::write_file(dir_.file(name), data);
  }
  // Not deleted, because Screen keeps pointing into it after the suite has ended.
  static inline kitscene::headless_screen* screen_ = new kitscene::headless_screen;
  kvx_test::scratch_dir dir_;
  gamedata_file_counts base_{};
  int base_objects_ = 0;
};

// The kit's files through their readers: the records they were written
// with, in the slots past the base sets.
TEST_F(ExtraTables, TheKitsExtraTablesAddTheWardenPastTheBaseSets) {
  for (auto [file, mode] : {std::pair{"kvxannex.ham", EXTRA_TABLES_SIGNED},
                            std::pair{"kvxspur.ham", EXTRA_TABLES_PLAIN}}) {
    SCOPED_TRACE(file);
    // Has to be copied into f: in the second branch the entry belongs to a temporary map that is
    // gone at the end of this statement. The comparison goes through std::string to compare text
    // and not pointers.
    const bytes f = file == std::string("kvxannex.ham")
                        ? annex_file(file)
                        : hog_entries(fs::path(KVX_DATA_DIR) / "missions/kvxspur.hog").at(file);
    put(file, f);
    gamedata_read_extra_tables(file, mode);
    // The new counts start from the fixed size of the base set and not from the number of records
    // the kit loaded. Added records therefore have the same indices however small the base data
    // is.
    EXPECT_EQ(Num_weapon_types, BASE_WEAPON_TYPES + 1);
    EXPECT_EQ(Num_robot_types, BASE_ROBOT_TYPES + 1);
    EXPECT_EQ(Num_polygon_models, BASE_POLYGON_MODELS + 1);
    EXPECT_GT(Num_robot_joints, BASE_ROBOT_JOINTS);
    // Added object bitmaps are counted apart, in Num_extra_object_bitmaps.
    EXPECT_EQ(Num_object_bitmaps, base_objects_) << "the object bitmap count stays";
    const robot_info& warden = Robot_info[BASE_ROBOT_TYPES];
    EXPECT_EQ(warden.model_num, BASE_POLYGON_MODELS);
    EXPECT_EQ(warden.strength, 80 * F1_0);
    EXPECT_EQ(warden.weapon_type, BASE_WEAPON_TYPES);
    EXPECT_EQ(warden.n_guns, 2);
    // Joint offsets index the one table shared by all robots, so an added robot's joints must lie
    // past the base ones.
    EXPECT_GE(warden.anim_states[0][1].offset, BASE_ROBOT_JOINTS);
    EXPECT_EQ(Weapon_info[BASE_WEAPON_TYPES].strength[2], 9 * F1_0);
    EXPECT_EQ(Weapon_info[BASE_WEAPON_TYPES].shots_per_fire, 2);
    const polygon_model& pm = Polygon_model_table[BASE_POLYGON_MODELS];
    EXPECT_EQ(pm.n_models, 5) << "a body, two arms, two barrels";
    ASSERT_NE(pm.model_data, nullptr);
    // A model reaches its picture in three steps: first_texture indexes Object_bitmap_ptrs, the
    // number there indexes Object_bitmaps, and that entry is the bitmap. Each step has to land in
    // the added part of its table.
    EXPECT_EQ(pm.first_texture, BASE_OBJ_BITMAP_PTRS);
    EXPECT_EQ(Object_bitmap_ptrs[BASE_OBJ_BITMAP_PTRS], BASE_OBJ_BITMAPS);
    EXPECT_EQ(Object_bitmaps[BASE_OBJ_BITMAPS], piggy_bitmap_by_name("reactsk"));
    EXPECT_TRUE(gamedata_robot_type_defined(BASE_ROBOT_TYPES));
    EXPECT_FALSE(gamedata_robot_type_defined(base_.robots)) << "between the sets";
    EXPECT_FALSE(gamedata_model_defined(base_.models));
    // Released inside the loop because the second file goes into the same slots; its checks would
    // otherwise pass on records left by the first.
    gamedata_free_extra_tables();
    EXPECT_EQ(Num_robot_types, base_.robots);
    EXPECT_EQ(Polygon_model_table[BASE_POLYGON_MODELS].model_data, nullptr);
  }
}

TEST_F(ExtraTables, ASecondSignatureOrAMissingFileReadsNothing) {
  bytes f = annex_file("kvxannex.ham");
  // Spoils the first signature byte in a copy; the rest of the file stays valid, so the signature
  // alone decides.
  f[0] = 'Z';
  put("other.ham", f);
  gamedata_read_extra_tables("other.ham", EXTRA_TABLES_SIGNED);
  EXPECT_EQ(Num_robot_types, base_.robots);
  // A file that does not exist is no error: the call returns and the counts stay.
  gamedata_read_extra_tables("missing.ham", EXTRA_TABLES_PLAIN);
  EXPECT_EQ(Num_robot_types, base_.robots);
}

TEST_F(ExtraTables, EveryTableTakesExactlyItsRoom) {
  const extra_pieces p = split_extras(annex_file("kvxannex.ham"));
  // Each number is the table's size less its base set. For example, 610 object bitmap entries less
  // a base of 422 leave room for 188, and less the 502 base pointers they leave 108. The death
  // test below uses one more of each.
  put("full.ham", extras_of(p, 8, 19, 455, 34, 188, 108));
  gamedata_read_extra_tables("full.ham", EXTRA_TABLES_PLAIN);
  EXPECT_EQ(Num_weapon_types, MAX_WEAPON_TYPES);
  EXPECT_EQ(Num_robot_types, MAX_ROBOT_TYPES);
  EXPECT_EQ(Num_robot_joints, MAX_ROBOT_JOINTS);
  EXPECT_EQ(Num_polygon_models, MAX_POLYGON_MODELS);
  EXPECT_EQ(Num_extra_object_bitmaps, MAX_OBJ_BITMAPS - BASE_OBJ_BITMAPS);
  EXPECT_EQ(Num_extra_object_bitmap_ptrs, MAX_OBJ_BITMAPS - BASE_OBJ_BITMAP_PTRS);
}

// A model's dying and dead model numbers go to their own tables.
TEST_F(ExtraTables, AnAddedModelNamesItsDyingAndDeadModels) {
  const extra_pieces p = split_extras(annex_file("kvxannex.ham"));
  // Counted from the end, the file closes with the two 2-byte lists and their two 4-byte counts,
  // and the dying and dead numbers are the 8 bytes before those. With 6 bitmaps and 5 pointers
  // they would start 8 + 22 + 8 = 38 bytes from the end.
  bytes f = extras_of(p, 0, 0, 0, 1, p.n_bitmaps, p.n_ptrs);
  // The two numbers come before the object bitmaps and their pointers.
  f.replace(f.size() - 8 - 2 * static_cast<size_t>(p.n_bitmaps + p.n_ptrs) - 8, 8,
            count(1) + count(2));
  put("dd.ham", f);
  gamedata_read_extra_tables("dd.ham", EXTRA_TABLES_PLAIN);
  // 1 and 2 differ from each other and from the -1 that extras_of writes, so swapped or unread
  // numbers would show.
  EXPECT_EQ(Dying_model_nums[BASE_POLYGON_MODELS], 1);
  EXPECT_EQ(Dead_model_nums[BASE_POLYGON_MODELS], 2);
}

// A mission's tables take the place of the exit tunnel's models and
// pictures, and its model stays when the next exit sequence releases the
// tunnel's.
TEST_F(ExtraTables, TheTablesReleaseTheExitTunnelFirst) {
  cfile_set_hog_dir(KVX_DATA_DIR);  // the kit's tunnel files and pictures
  ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
  // Makes sure the tunnel really added pictures; without that, the later check that the count is
  // back to the base would prove nothing.
  ASSERT_GT(Num_object_bitmaps, base_objects_);
  ASSERT_EQ(cfile_use_mission_hog("missions/kvxannex.hog"), 1);
  gamedata_read_extra_tables("kvxannex.ham", EXTRA_TABLES_SIGNED);
  EXPECT_EQ(Num_object_bitmaps, base_objects_);
  EXPECT_EQ(Num_polygon_models, BASE_POLYGON_MODELS + 1);
  // The call that an exit sequence would make. It must find the tunnel's models already released
  // and leave the slot, now the mission's, alone.
  gamedata_free_extra_models();
  EXPECT_NE(Polygon_model_table[BASE_POLYGON_MODELS].model_data, nullptr) << "the warden's model";
}

using ExtraTablesDeathTest = ExtraTables;

// Each refusal ends the process, so EXPECT_DEATH runs it in a child and the tables here stay as
// they were for the next case. The message is sent to stderr because that is the stream
// EXPECT_DEATH matches.
TEST_F(ExtraTablesDeathTest, ACountPastItsTableIsFatal) {
  const extra_pieces p = split_extras(annex_file("kvxannex.ham"));
  struct over {
    int weapons, robots, joints, models, bitmaps, ptrs;
    const char* message;
  };
  // Each row goes one past a single limit and leaves the other counts at 0, so no other check can
  // be the one that stops the load.
  const over cases[] = {
      {9, 0, 0, 0, 0, 0, "Too many weapons (9) in <x.ham>.  Max is 8."},
      {0, 20, 0, 0, 0, 0, "Too many robots (20) in <x.ham>.  Max is 19."},
      {0, 0, 456, 0, 0, 0, "Too many robot joints (456) in <x.ham>.  Max is 455."},
      {0, 0, 0, 35, 0, 0, "Too many polygon models (35) in <x.ham>.  Max is 34."},
      {0, 0, 0, 0, 189, 0, "Too many object bitmaps (189) in <x.ham>.  Max is 188."},
      {0, 0, 0, 0, 0, 109, "Too many object bitmap pointers (109) in <x.ham>.  Max is 108."},
  };
  for (const over& c : cases) {
    SCOPED_TRACE(c.message);
    put("x.ham", extras_of(p, c.weapons, c.robots, c.joints, c.models, c.bitmaps, c.ptrs));
    EXPECT_DEATH((kvx_test::stdout_to_stderr(), gamedata_read_extra_tables("x.ham", 1)),
                 kvx_test::literal(c.message));
  }
}

TEST_F(ExtraTablesDeathTest, ACutFileOrARecordNamingNothingIsFatal) {
  // A length of 6 keeps the signature and half of the version. 60 ends 48 bytes into the weapon
  // record, after 12 bytes of signature, version and weapon count. One byte less than the whole
  // file leaves half of the last pointer.
  const bytes f = annex_file("kvxannex.ham");
  // Cut in the version, the weapon, the robot, a model's byte code and the
  // last pointer.
  for (size_t keep : {size_t{6}, size_t{60}, size_t{300}, f.size() - 200, f.size() - 1}) {
    SCOPED_TRACE(keep);
    put("cut.ham", f.substr(0, keep));
    EXPECT_DEATH((kvx_test::stdout_to_stderr(), gamedata_read_extra_tables("cut.ham", 2)),
                 kvx_test::literal("Mission extra tables <cut.ham> are cut short"));
  }
  // The warden's model pointing at a model between the sets.
  const extra_pieces p = split_extras(f);
  bytes bad = extras_of(p, 1, 1, 0, 1, 1, 1);
  // The robot record follows the weapon count, the weapon and the robot count. Its first field is
  // the model number, which the next line overwrites.
  const size_t robot_at = 4 + WEAPON_RECORD_SIZE + 4;
  // The first number past the kit's loaded models is within the table but has no model, so a check
  // of the range alone would accept it.
  bad.replace(robot_at, 4, count(base_.models));
  put("bad.ham", bad);
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), gamedata_read_extra_tables("bad.ham", 1)),
               kvx_test::literal("Robot_info " + std::to_string(BASE_ROBOT_TYPES) +
                                 " names a model that does not exist"));
}

// ---- Replacement files ----------------------------------------------------

bytes hxm(int version, const bytes& robots, const bytes& joints, const bytes& models,
          const bytes& bitmaps, const bytes& ptrs) {
  // The five sections have a fixed order and each begins with its own count, so an empty section
  // still has to be passed as none.
  return bytes("HMX!") + count(version) + robots + joints + models + bitmaps + ptrs;
}
const bytes none = count(0);

TEST_F(ExtraTables, TheKitsReplacementsLastOneLevel) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  ASSERT_EQ(cfile_use_mission_hog("missions/kvxannex.hog"), 1);
  // The robot is copied by value, while model below is a reference into the table. After each
  // load, drone still holds the base record and model shows whatever the table holds now.
  const robot_info drone = Robot_info[0];
  const polygon_model& model = Polygon_model_table[drone.model_num];
  // The byte code is copied out, since the pointer in the table may lead to other data after the
  // load.
  const bytes code(reinterpret_cast<const char*>(model.model_data),
                   static_cast<size_t>(model.model_data_size));
  // Takes the level's name; the replacement file is the one with the same stem and the extension
  // HXM.
  gamedata_load_hxm("annex-1.rl2");
  EXPECT_EQ(Robot_info[0].strength, 2 * drone.strength);
  EXPECT_EQ(Robot_info[0].model_num, drone.model_num);
  EXPECT_NE(bytes(reinterpret_cast<const char*>(model.model_data),
                  static_cast<size_t>(model.model_data_size)),
            code)
      << "the crested drone's byte code";
  EXPECT_EQ(model.first_texture, Polygon_model_table[drone.model_num].first_texture);
  // The next level has none: the base records are back.
  gamedata_load_hxm("annex-2.rl2");
  // Loading for a level without a file still has work to do: it first puts back what the level
  // before replaced.
  EXPECT_EQ(Robot_info[0].strength, drone.strength);
  EXPECT_EQ(bytes(reinterpret_cast<const char*>(model.model_data),
                  static_cast<size_t>(model.model_data_size)),
            code);
  // Releasing the mission's tables puts them back too.
  gamedata_load_hxm("annex-1.rl2");
  gamedata_free_extra_tables();
  EXPECT_EQ(Robot_info[0].strength, drone.strength);
}

// The replaced model's dying and dead model numbers, put back with it.
TEST_F(ExtraTables, AReplacedModelBringsItsDyingAndDeadModels) {
  bytes f = annex_file("annex-1.hxm");
  // The last 16 bytes are the dying number, the dead number and the two empty counts, 4 bytes
  // each.
  f.replace(f.size() - 16, 8, count(1) + count(2));  // before the two counts of 0
  put("dd.HXM", f);
  const int model = Robot_info[0].model_num;
  const int dying = Dying_model_nums[model], dead = Dead_model_nums[model];
  // If the base number were 1 already, the check after the load would pass without any
  // replacement.
  ASSERT_NE(dying, 1);
  gamedata_load_hxm("dd.rl2");
  EXPECT_EQ(Dying_model_nums[model], 1);
  EXPECT_EQ(Dead_model_nums[model], 2);
  gamedata_restore_replaced();
  EXPECT_EQ(Dying_model_nums[model], dying);
  EXPECT_EQ(Dead_model_nums[model], dead);
}

TEST_F(ExtraTables, AReplacementFileWithoutEntriesChangesNothing) {
  const robot_info drone = Robot_info[0];
  put("empty.HXM", hxm(1, none, none, none, none, none));
  gamedata_load_hxm("empty.rl2");
  // Compares the whole record, so a change to any field would be noticed.
  EXPECT_EQ(std::memcmp(&Robot_info[0], &drone, sizeof drone), 0);
  // The same object bitmap twice: the first record is the one put back.
  const bitmap_ref first = Object_bitmaps[1];
  // Each entry is a 4-byte index and a 2-byte bitmap. With first at 10, slot 1 becomes 11 and then
  // 12, and restoring must give 10. Putting back the value saved at the second entry would leave
  // 11.
  put("twice.HXM", hxm(1, none, none, none,
                       count(2) + count(1) + le16(first + 1) + count(1) + le16(first + 2), none));
  gamedata_load_hxm("twice.rl2");
  EXPECT_EQ(Object_bitmaps[1], first + 2);
  gamedata_restore_replaced();
  EXPECT_EQ(Object_bitmaps[1], first);
}

TEST_F(ExtraTablesDeathTest, ReplacementFilesRefused) {
  // Taken from the loaded kit, because the limits in the messages are the current counts and not
  // the sizes of the tables.
  const int robots = Num_robot_types, joints = Num_robot_joints, models = Num_polygon_models;
  // An index equal to the count is the smallest one out of range. A full record follows it, so the
  // refusal cannot come from a short file.
  const bytes robot = count(robots) + bytes(ROBOT_INFO_RECORD_SIZE, '\0');
  struct refusal {
    bytes file;
    std::string message;
  };
  const std::string range = ") out of range in (r.rl2).  Range = [0..";
  const refusal cases[] = {
      {bytes("HMX?") + count(1) + none + none + none + none + none, "ID of HXM! file incorrect"},
      {hxm(0, none, none, none, none, none), "HXM! version too old (0)"},
      {hxm(1, count(1) + robot, none, none, none, none),
       "Robots number (" + std::to_string(robots) + range + std::to_string(robots - 1) + "]."},
      {hxm(1, none, count(1) + count(-1) + bytes(8, '\0'), none, none, none),
       "Robots joint (-1" + range + std::to_string(joints - 1) + "]."},
      {hxm(1, none, none, count(1) + count(models) + bytes(742, '\0'), none, none),
       "Polygon model (" + std::to_string(models) + range + std::to_string(models - 1) + "]."},
      {hxm(1, none, none, count(1) + count(0) + count(0) + bytes(738, '\0'), none, none),
       "Polygon model 0 of <r.HXM> has 0 submodels; a model has 1 to 10"},
      {hxm(1, none, none, count(1) + count(0) + count(11) + bytes(738, '\0'), none, none),
       "Polygon model 0 of <r.HXM> has 11 submodels; a model has 1 to 10"},
      {hxm(1, none, none, none, count(1) + count(610) + le16(0), none),
       "Object bitmap number (610) out of range in (r.HXM).  Range = [0..609]."},
      {hxm(1, none, none, none, none, count(1) + count(-2) + le16(0)),
       "Object bitmap pointer (-2) out of range in (r.HXM).  Range = [0..609]."},
      {hxm(1, count(1) + count(0), none, none, none, none),
       "Replacement file <r.HXM> is cut short"},
      {hxm(1, count(3) + count(0) + bytes(480, '\0'), none, none, none, none),
       "Replacement file <r.HXM> is cut short"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.message);
    // The same file is written anew for each case; the messages name either it or the level,
    // r.rl2.
    put("r.HXM", c.file);
    EXPECT_DEATH((kvx_test::stdout_to_stderr(), gamedata_load_hxm("r.rl2")),
                 kvx_test::literal(c.message));
  }
}

// ---- Custom textures ------------------------------------------------------

bytes pixels_of(bitmap_ref ref) {
  // Takes w * h bytes in one piece, which is right for raw pictures without padding between rows.
  // The bitmap must be in memory, so callers load it first unless it is a custom texture.
  const bitmap& bm = Piggy_bitmaps[ref];
  return bytes(reinterpret_cast<const char*>(bm.data), static_cast<size_t>(bm.w) * bm.h);
}

TEST_F(ExtraTables, TheKitsCustomTexturesStayThroughFlushesAndGoAtTheNextLevel) {
  const bytes pog = annex_file("annex-1.pog");
  // 12 bytes of signature, version and count, then for each of the six bitmaps a 2-byte index and
  // an 18-byte header: the pixels begin at byte 132.
  const size_t data_area = 12 + 20 * 6;
  put("annex-1.POG", pog);
  const bitmap_ref rock = piggy_bitmap_by_name("rock01");
  const bitmap_ref floor = piggy_bitmap_by_name("floor01");
  // Kept to show at the end that the archive's own entry is back; while a custom texture is in
  // place the offset is 0.
  const int32_t rock_offset = Piggy_bitmap_offsets[rock];
  // The rock shown before, and merged under a transparent overlay.
  piggy_make_bitmap_resident(rock);
  int rock_texture = -1, overlay = -1;
  // Finds the lowest texture that shows the rock and the lowest overlay that is transparent but
  // not super transparent, since the expected picture below is made with the plain merge.
  for (int t = 1; t < NumTextures; t++) {
    const int flags = Piggy_bitmap_stored_flags[Texture_bitmaps[t]];
    if (rock_texture < 0 && Texture_bitmaps[t] == rock) rock_texture = t;
    if (overlay < 0 && (flags & BITMAP_TRANSPARENT) && !(flags & BITMAP_SUPER_TRANSPARENT))
      overlay = t;
  }
  ASSERT_GE(rock_texture, 0);
  ASSERT_GT(overlay, 0);
  // Puts the merge with the old rock into the cache. If loading the custom textures did not drop
  // it, the comparison below would get the old picture.
  texture_cache_get_merged(rock_texture, overlay);
  palette_load_named("durozi.256", -2, 1);  // the archive's palette, as a level sets it
  piggy_load_custom_textures("annex-1.rl2");
  ASSERT_NE(Piggy_replacement_data, nullptr);
  EXPECT_EQ(Palette_archive_name[0], '\0') << "the next level switches the archive back";
  // Merged again with the custom rock.
  piggy_make_bitmap_resident(Texture_bitmaps[overlay]);
  uint8_t merged[64 * 64];
  texture_cache_merge_plain(0, &Piggy_bitmaps[rock], &Piggy_bitmaps[Texture_bitmaps[overlay]],
                            merged);
  EXPECT_EQ(
      std::memcmp(texture_cache_get_merged(rock_texture, overlay)->data, merged, sizeof merged), 0);
  // The pictures are 64 x 64, 4096 bytes each: the rock starts at byte 132, the floor at 4228 and
  // the water at 8324.
  EXPECT_EQ(pixels_of(rock), pog.substr(data_area, 4096));
  EXPECT_EQ(pixels_of(floor), pog.substr(data_area + 4096, 4096));
  // Every frame of the water is the one still pool.
  for (int f = 0; f < 4; f++) {
    const bitmap_ref frame = piggy_bitmap_by_name(("water#" + std::to_string(f)).c_str());
    EXPECT_EQ(pixels_of(frame), pog.substr(data_area + 8192, 4096)) << f;
    EXPECT_EQ(Piggy_bitmap_offsets[frame], 0);
  }
  // A flush drops the pictures paged in from the archive. Custom ones must survive it, as there is
  // no archive offset to read them from again.
  piggy_flush_bitmap_cache();
  piggy_make_bitmap_resident(rock);
  EXPECT_EQ(pixels_of(rock), pog.substr(data_area, 4096)) << "after a flush";
  // A level without custom textures: the archive's entries are back.
  piggy_load_custom_textures("plain.rl2");
  EXPECT_EQ(Piggy_replacement_data, nullptr);
  EXPECT_EQ(Piggy_bitmap_offsets[rock], rock_offset);
  EXPECT_TRUE(Piggy_bitmaps[rock].flags & BITMAP_PAGED_OUT);
  // The restored entry is marked as paged out, so its pixels have to be loaded before they can be
  // compared.
  piggy_make_bitmap_resident(rock);
  EXPECT_NE(pixels_of(rock), pog.substr(data_area, 4096));
}

TEST_F(ExtraTables, CustomTexturesRefusedLeaveTheArchive) {
  const bytes pog = annex_file("annex-1.pog");
  // Overwrites bytes without changing the length, so all the other offsets in the file stay valid.
  auto with = [&](size_t at, const bytes& b) {
    bytes f = pog;
    f.replace(at, b.size(), b);
    return f;
  };
  // The headers start at byte 24, behind the six indices. Within a header, byte 12 holds the flags
  // and byte 14 the offset of the pixels. Marked as run-length, the first picture's data must open
  // with its own size; 10 is refused because the size field and 64 line lengths alone take 68
  // bytes.
  const size_t first_header = 12 + 2 * 6;
  struct refusal {
    bytes file;
    const char* why;
  };
  const refusal cases[] = {
      {with(0, "KPOH"), "another signature"},
      {with(4, count(2)), "another version"},
      {with(8, count(2620)), "more bitmaps than the archive holds"},
      {with(8, count(7)), "a count past the file"},
      {with(12, le16(0)), "the placeholder"},
      {with(12, le16(Piggy_bitmap_count)), "an index past the archive"},
      {with(first_header + 14, count(3 * 4096 - 100)), "pixels past the data area"},
      {with(first_header + 12, bytes(1, '\x08')), "run-length data past the data area"},
      {with(first_header + 12, bytes(1, '\x08')).replace(12 + 20 * 6, 4, count(10)),
       "a run-length size shorter than its line table"},
      {pog.substr(0, pog.size() - 1), "a cut data area"},
      {pog.substr(0, 30), "cut in the indices"},
  };
  const bitmap_ref rock = piggy_bitmap_by_name("rock01");
  // Unlike the replacement files above, a bad texture file does not end the game: the call
  // returns, no replacement block is left, and the rock keeps its non-zero archive offset. The
  // cases can therefore run one after another in this process.
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.why);
    put("bad.POG", c.file);
    piggy_load_custom_textures("bad.rl2");
    EXPECT_EQ(Piggy_replacement_data, nullptr);
    EXPECT_GT(Piggy_bitmap_offsets[rock], 0);
  }
}

}  // namespace
