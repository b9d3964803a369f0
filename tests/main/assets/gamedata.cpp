// The game-data file on hand-made fixtures: every record kind field by
// field, version 2 against version 3, counts against capacities, and the
// cross-reference checks.
#include "main/assets/gamedata.h"

#include <functional>
#include <map>

#include "asset_fixture.h"
#include "main/assets/polymodel.h"
#include "main/assets/sounddata.h"
#include "main/assets/weaponinfo.h"

using fixture::Bytes;
using fixture::DataDir;

namespace {

// The record kinds of the file, with their sizes, in file order.
enum Kind {
  TEXTURE,
  VCLIP,
  EFFECT,
  WALL_ANIM,
  ROBOT,
  JOINT,
  WEAPON,
  POWERUP,
  MODEL,
  SHIP,
  REACTOR,
  // Sizes both Record_size and the rec array in ham(), so a new kind goes above it, together with
  // its size at the same position.
  KIND_COUNT
};
// Sizes in bytes, indexed by Kind, so the order must match the enum. WEAPON holds the version 3
// size; ham() shortens it to 118 for version 2. EFFECT begins with a whole 82-byte clip, so its
// own fields start at offset 82.
const int Record_size[KIND_COUNT] = {20, 82, 130, 126, 480, 8, 125, 16, 734, 132, 200};

// One overwrite inside a record: size bytes at offset, counted from the start of the record and
// not of the file. Tests name a field this way without knowing where ham() will place the record.
struct Poke {
  Kind kind;
  int offset, size;
  // Wide enough to hold both -1 for a signed field and 255 for an unsigned byte, so the value can
  // be compared directly with what the loader read.
  int64_t value;
};

// The finished file image plus the places a test may want to corrupt. The positions hold only for
// these bytes, since the length of earlier parts depends on the version.
struct HamFile {
  std::vector<uint8_t> bytes;
  std::map<std::string, size_t> count_at;  // position of each table's count
};

// A file with one record of each kind (zero bytes, then the pokes); a model
// whose byte code is one end record. Version 2 files carry their sounds.
HamFile ham(int version, const std::vector<Poke>& pokes) {
  // Each record is built once and edited here, before anything is written to the file image. The
  // pokes therefore never shift a later table.
  Bytes rec[KIND_COUNT];
  for (int k = 0; k < KIND_COUNT; k++)
    rec[k].zeros(static_cast<size_t>(k == WEAPON && version < 3 ? 118 : Record_size[k]));
  // A zero record would be refused, because the loader wants a submodel count in 1..10. These
  // defaults make an unpoked file loadable, so a failing case fails for its own poke only.
  rec[MODEL].poke(0, 4, 1);  // one submodel
  rec[MODEL].poke(4, 4, 4);  // four bytes of byte code
  // Byte 452 is the first of ten one-byte entries, one per possible submodel: submodel_rads ends
  // at 412 + 10 * 4 = 452 and submodel_mins starts at 462.
  rec[MODEL].poke(452, 1, 0xff);
  // Zero would name texture 0 while the clip has no frames, which the loader rejects; the "effect
  // frames" case below pokes exactly that value back in.
  rec[EFFECT].poke(90, 2, -1);  // an effect clip that animates nothing
  rec[EFFECT].poke(92, 2, -1);
  // Runs after the defaults so that a test can override them, as the submodel count of 11 does.
  // Later pokes also win over earlier ones at the same place.
  for (const Poke& p : pokes) rec[p.kind].poke(static_cast<size_t>(p.offset), p.size, p.value);
  HamFile h;
  Bytes& o = *new Bytes;
  // Notes the position before writing, so count_at points at the four-byte count itself and the
  // table's first entry lies 4 bytes further on.
  auto count = [&](const char* table, int n) {
    h.count_at[table] = o.size();
    o.i32(n);
  };
  o.str("HAM!", 4).i32(version);
  // Version 2 has a four-byte field here for the position of the sound section. That position is
  // unknown until everything else is written, so a zero holds the place and is overwritten at the
  // end.
  size_t sound_pos = o.size();
  if (version < 3) o.i32(0);
  count("Texture_info", 1);
  // The bitmap numbers of all textures come before the texture records; with one texture that is a
  // single 16-bit number.
  o.u16(1).append(rec[TEXTURE]);
  count("Sound_map", 2);
  // Two byte tables of two entries each, one after the other. Sound_map is expected to hold the
  // first pair, 0 and 255.
  o.u8(0).u8(255).u8(0).u8(255);
  count("Video_clips", 1);
  o.append(rec[VCLIP]);
  count("Effect_clips", 1);
  o.append(rec[EFFECT]);
  count("Wall_animations", 1);
  o.append(rec[WALL_ANIM]);
  count("Robot_info", 1);
  o.append(rec[ROBOT]);
  count("Robot_joints", 1);
  o.append(rec[JOINT]);
  // Version 2 gets 18 copies of the same record, because the test of weapon defaults looks at
  // entries 16 and 17. A WEAPON poke therefore shows up in all 18.
  count("Weapon_info", version < 3 ? 18 : 1);
  for (int i = 0; i < (version < 3 ? 18 : 1); i++) o.append(rec[WEAPON]);
  count("Powerup_info", 1);
  o.append(rec[POWERUP]);
  count("Polygon_model_table", 1);
  // After the record come its four bytes of byte code, which must agree with the length poked at
  // offset 4, then the Dying_model_nums and Dead_model_nums entries.
  o.append(rec[MODEL]).zeros(4).i32(-1).i32(0);
  count("Gauge_bitmaps", 1);
  // The low-resolution gauge numbers come first, then the Gauge_bitmaps_hires ones, both under a
  // single count.
  o.u16(2).u16(3);
  count("Object_bitmaps", 1);
  // One object bitmap number, then one Object_bitmap_ptrs entry, which is an index into the object
  // bitmaps and so must be 0 here.
  o.u16(3).u16(0);
  // The ship is a single record without a count, which is why it has no entry in count_at.
  o.append(rec[SHIP]);
  count("Cockpit_bitmaps", 1);
  o.u16(1);
  o.i32(123);  // first multiplayer bitmap
  count("Reactor_info", 1);
  o.append(rec[REACTOR]);
  o.i32(0);  // marker model
  // Exit_model and Destroyed_exit_model, stored only in version 2.
  if (version < 3) o.i32(5).i32(6);
  // The substitution table maps each bitmap to itself. It has no count and always fills 2 *
  // MAX_BITMAP_FILES bytes, the last ones of a version 3 file.
  for (int i = 0; i < MAX_BITMAP_FILES; i++) o.u16(i);
  if (version < 3) {
    // The sound section starts at the current end of the file, so its position can now go into the
    // field reserved near the start.
    o.poke(sound_pos, 4, static_cast<int64_t>(o.size()));
    // Two sound headers, each a name, two lengths and an offset into the sample bytes that follow
    // the headers. Sound "two" has length 2 at offset 3, so its samples are 20 and 21.
    o.i32(2).str("one", 8).i32(3).i32(3).i32(0).str("two", 8).i32(2).i32(2).i32(3);
    o.u8(10).u8(11).u8(12).u8(20).u8(21);
  }
  h.bytes = o.b;
  delete &o;
  return h;
}

class GameData : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::set_args({});
    piggy_tables_init();
    // An archive of three bitmaps, so that references 0..3 are valid.
    Bytes pig;
    pig.str("TPIG", 4).i32(2).i32(3);
    // Each bitmap's last field is its offset into the data after the table, so offsets 0, 1 and 2
    // pick the three single bytes written next.
    for (int i = 0; i < 3; i++) pig.str("bm", 8).u8(0).u8(1).u8(1).u8(0).u8(0).u8(0).i32(i);
    pig.u8(1).u8(2).u8(3);
    dir.write("durozi.pig", pig.b);
    piggy_open_pigfile("durozi.pig");
    polymodel_table_init();
  }
  void TearDown() override {
    polymodel_free_all();
    piggy_shutdown();
  }
  DataDir dir;
};

// Pairs a poke with a getter for the member it should land in, so one list drives both the
// building of the file and the checking.
struct Field {
  Poke poke;
  std::function<int64_t()> get;
};

// All pokes go into one file, so together they must also pass the cross-reference checks: a clip
// with 2 frames shows bitmaps 1 and 3, both within 0..3, and a robot with one joint pose finds it
// in the single Robot_joints record.
TEST_F(GameData, EveryRecordKindIsReadFieldByField) {
  // These references are bound before the load and read after it, so they rely on the loader
  // filling the table entries in place.
  const robot_info& r = Robot_info[0];
  const effect_clip& e = Effect_clips[0];
  const polygon_model& m = Polygon_model_table[0];
  // Values are chosen to expose wrong widths and signs: -1 must not come back as 65535, nor 255 as
  // -1. Pokes at the last element check array lengths too: gun_points[7].z of a robot lies at 4 +
  // 7 * 12 + 8 = 96.
  const std::vector<Field> fields = {
      {{TEXTURE, 0, 1, 5}, [] { return Texture_info[0].flags; }},
      {{TEXTURE, 4, 4, 0x18000}, [] { return Texture_info[0].light; }},
      {{TEXTURE, 8, 4, -3}, [] { return Texture_info[0].damage; }},
      {{TEXTURE, 12, 2, -1}, [] { return Texture_info[0].effect_clip; }},
      {{TEXTURE, 16, 2, -256}, [] { return Texture_info[0].slide_u; }},
      {{TEXTURE, 18, 2, 77}, [] { return Texture_info[0].slide_v; }},
      {{VCLIP, 0, 4, 0x20000}, [] { return Video_clips[0].play_time; }},
      {{VCLIP, 4, 4, 2}, [] { return Video_clips[0].num_frames; }},
      {{VCLIP, 8, 4, 0x10000}, [] { return Video_clips[0].frame_time; }},
      {{VCLIP, 12, 4, 1}, [] { return Video_clips[0].flags; }},
      {{VCLIP, 16, 2, -1}, [] { return Video_clips[0].sound; }},
      {{VCLIP, 18, 2, 1}, [] { return Video_clips[0].frames[0]; }},
      {{VCLIP, 20, 2, 3}, [] { return Video_clips[0].frames[1]; }},
      {{VCLIP, 78, 4, 0x8000}, [] { return Video_clips[0].light; }},
      {{EFFECT, 4, 4, 1}, [&] { return e.vc.num_frames; }},
      {{EFFECT, 18, 2, 2}, [&] { return e.vc.frames[0]; }},
      {{EFFECT, 82, 4, 7}, [&] { return e.time_left; }},
      {{EFFECT, 86, 4, 3}, [&] { return e.frame_count; }},
      {{EFFECT, 92, 2, -1}, [&] { return e.changing_object_texture; }},
      {{EFFECT, 94, 4, 2}, [&] { return e.flags; }},
      {{EFFECT, 98, 4, -1}, [&] { return e.critical_clip; }},
      {{EFFECT, 110, 4, -1}, [&] { return e.destroyed_effect; }},
      {{EFFECT, 114, 4, 0x50000}, [&] { return e.destroyed_size; }},
      {{EFFECT, 118, 4, 42}, [&] { return e.sound; }},
      {{EFFECT, 122, 4, -1}, [&] { return e.segment; }},
      {{EFFECT, 126, 4, -2}, [&] { return e.side; }},
      {{WALL_ANIM, 0, 4, 0x10000}, [] { return Wall_animations[0].play_time; }},
      {{WALL_ANIM, 4, 2, 2}, [] { return Wall_animations[0].num_frames; }},
      {{WALL_ANIM, 106, 2, 47}, [] { return Wall_animations[0].open_sound; }},
      {{WALL_ANIM, 108, 2, 48}, [] { return Wall_animations[0].close_sound; }},
      {{WALL_ANIM, 110, 2, 4}, [] { return Wall_animations[0].flags; }},
      {{WALL_ANIM, 112, 1, 'd'}, [] { return Wall_animations[0].filename[0]; }},
      {{ROBOT, 4, 4, 0x30000}, [&] { return r.gun_points[0].x; }},
      {{ROBOT, 96, 4, -5}, [&] { return r.gun_points[7].z; }},
      {{ROBOT, 110, 2, 11}, [&] { return r.exp1_sound; }},
      {{ROBOT, 112, 2, -1}, [&] { return r.exp2_vclip; }},
      {{ROBOT, 114, 2, 31}, [&] { return r.exp2_sound; }},
      {{ROBOT, 117, 1, 255}, [&] { return r.weapon_type2; }},
      {{ROBOT, 118, 1, 1}, [&] { return r.n_guns; }},
      {{ROBOT, 119, 1, 2}, [&] { return r.contains_id; }},
      {{ROBOT, 120, 1, 3}, [&] { return r.contains_count; }},
      {{ROBOT, 121, 1, 4}, [&] { return r.contains_prob; }},
      {{ROBOT, 122, 1, 7}, [&] { return r.contains_type; }},
      {{ROBOT, 123, 1, 1}, [&] { return r.kamikaze; }},
      {{ROBOT, 124, 2, 400}, [&] { return r.score_value; }},
      {{ROBOT, 126, 1, 5}, [&] { return r.badass; }},
      {{ROBOT, 127, 1, 6}, [&] { return r.energy_drain; }},
      {{ROBOT, 128, 4, 9}, [&] { return r.lighting; }},
      {{ROBOT, 132, 4, 0x140000}, [&] { return r.strength; }},
      {{ROBOT, 136, 4, 0x40000}, [&] { return r.mass; }},
      {{ROBOT, 140, 4, 0x8000}, [&] { return r.drag; }},
      {{ROBOT, 144, 4, 1}, [&] { return r.field_of_view[0]; }},
      {{ROBOT, 164, 4, 2}, [&] { return r.firing_wait[0]; }},
      {{ROBOT, 184, 4, 3}, [&] { return r.firing_wait2[0]; }},
      {{ROBOT, 204, 4, 4}, [&] { return r.turn_time[0]; }},
      {{ROBOT, 224, 4, 5}, [&] { return r.max_speed[0]; }},
      {{ROBOT, 260, 4, 7}, [&] { return r.circle_distance[4]; }},
      {{ROBOT, 264, 1, 2}, [&] { return r.rapidfire_count[0]; }},
      {{ROBOT, 273, 1, 3}, [&] { return r.evade_speed[4]; }},
      {{ROBOT, 274, 1, 1}, [&] { return r.cloak_type; }},
      {{ROBOT, 275, 1, 1}, [&] { return r.attack_type; }},
      {{ROBOT, 276, 1, 180}, [&] { return r.see_sound; }},
      {{ROBOT, 278, 1, 182}, [&] { return r.claw_sound; }},
      {{ROBOT, 280, 1, 21}, [&] { return r.boss_flag; }},
      {{ROBOT, 281, 1, 1}, [&] { return r.companion; }},
      {{ROBOT, 283, 1, 3}, [&] { return r.energy_blobs; }},
      {{ROBOT, 284, 1, 1}, [&] { return r.thief; }},
      {{ROBOT, 285, 1, 4}, [&] { return r.pursuit; }},
      {{ROBOT, 286, 1, 5}, [&] { return r.lightcast; }},
      {{ROBOT, 287, 1, 6}, [&] { return r.death_roll; }},
      {{ROBOT, 292, 1, 31}, [&] { return r.deathroll_sound; }},
      {{ROBOT, 293, 1, 8}, [&] { return r.glow; }},
      {{ROBOT, 294, 1, 129}, [&] { return r.behavior; }},
      {{ROBOT, 295, 1, 200}, [&] { return r.aim; }},
      {{ROBOT, 296, 2, 1}, [&] { return r.anim_states[0][0].n_joints; }},
      {{ROBOT, 476, 4, 0x1234}, [&] { return r.reserved2; }},
      {{JOINT, 2, 2, 100}, [] { return Robot_joints[0].pose.pitch; }},
      {{JOINT, 4, 2, -200}, [] { return Robot_joints[0].pose.bank; }},
      {{JOINT, 6, 2, 300}, [] { return Robot_joints[0].pose.heading; }},
      {{WEAPON, 39, 2, 3}, [] { return Weapon_info[0].bitmap; }},
      {{WEAPON, 109, 4, 0x8000}, [] { return Weapon_info[0].light; }},
      {{POWERUP, 4, 4, 52}, [] { return Powerup_info[0].hit_sound; }},
      {{POWERUP, 8, 4, 0x30000}, [] { return Powerup_info[0].size; }},
      {{POWERUP, 12, 4, 0x4000}, [] { return Powerup_info[0].light; }},
      {{MODEL, 52, 4, 0x10000}, [&] { return m.submodel_offsets[0].x; }},
      {{MODEL, 172, 4, 0x10000}, [&] { return m.submodel_norms[0].x; }},
      {{MODEL, 292, 4, 0x20000}, [&] { return m.submodel_pnts[0].x; }},
      {{MODEL, 412, 4, 0x50000}, [&] { return m.submodel_rads[0]; }},
      {{MODEL, 462, 4, -65536}, [&] { return m.submodel_mins[0].x; }},
      {{MODEL, 582, 4, 65536}, [&] { return m.submodel_maxs[0].x; }},
      {{MODEL, 702, 4, -2}, [&] { return m.mins.x; }},
      {{MODEL, 714, 4, 2}, [&] { return m.maxs.x; }},
      {{MODEL, 726, 4, 0x60000}, [&] { return m.rad; }},
      {{SHIP, 8, 4, 0x40000}, [] { return Player_ship->mass; }},
      {{SHIP, 12, 4, 9}, [] { return Player_ship->drag; }},
      {{SHIP, 16, 4, 10}, [] { return Player_ship->max_thrust; }},
      {{SHIP, 20, 4, 11}, [] { return Player_ship->reverse_thrust; }},
      {{SHIP, 24, 4, 12}, [] { return Player_ship->brakes; }},
      {{SHIP, 28, 4, 13}, [] { return Player_ship->wiggle; }},
      {{SHIP, 32, 4, 14}, [] { return Player_ship->max_rotthrust; }},
      {{SHIP, 36, 4, 15}, [] { return Player_ship->gun_points[0].x; }},
      {{SHIP, 128, 4, 16}, [] { return Player_ship->gun_points[7].z; }},
      {{REACTOR, 4, 4, 2}, [] { return Reactor_info[0].n_guns; }},
      {{REACTOR, 8, 4, 17}, [] { return Reactor_info[0].gun_points[0].x; }},
      {{REACTOR, 104, 4, 18}, [] { return Reactor_info[0].gun_dirs[0].x; }},
      {{REACTOR, 196, 4, 19}, [] { return Reactor_info[0].gun_dirs[7].z; }},
  };
  std::vector<Poke> pokes;
  for (const Field& f : fields) pokes.push_back(f.poke);
  dir.write("karvane2.ham", ham(3, pokes).bytes);
  ASSERT_EQ(piggy_read_ham(), 1);
  for (const Field& f : fields)
    EXPECT_EQ(f.get(), f.poke.value) << "kind " << f.poke.kind << " offset " << f.poke.offset;
  // The tables around the records.
  EXPECT_EQ(NumTextures, 1);
  EXPECT_EQ(Texture_bitmaps[0], 1);
  EXPECT_EQ(Sound_map[0], 0);
  EXPECT_EQ(Sound_map[1], 255);
  EXPECT_EQ(Sound_map[2], 255);  // beyond the file's count
  EXPECT_EQ(Dying_model_nums[0], -1);
  EXPECT_EQ(Dead_model_nums[0], 0);
  EXPECT_EQ(Gauge_bitmaps[0], 2);
  EXPECT_EQ(Gauge_bitmaps_hires[0], 3);
  EXPECT_EQ(Object_bitmaps[0], 3);
  EXPECT_EQ(Cockpit_bitmaps[0], 1);
  EXPECT_EQ(First_multi_bitmap, 123);
  EXPECT_EQ(Marker_model, 0);
  EXPECT_EQ(Exit_model, 1);  // version 3: the exit models come after the file's models
  EXPECT_EQ(Destroyed_exit_model, 1);
  EXPECT_EQ(Piggy_bitmap_substitutes[7], 7);
  // The byte code is stored apart from the record, so its being kept needs a check of its own.
  EXPECT_NE(m.model_data, nullptr);
}

// The short weapon record and the missing tail force the loader to supply values itself: the
// high-resolution picture repeats the normal one, the damage scale becomes F1_0, and weapon 17
// gets child 19 while weapon 16 gets -1.
TEST_F(GameData, VersionTwoCarriesExitModelsWeaponDefaultsAndSounds) {
  dir.write("karvane2.ham",
            ham(2, {{WEAPON, 116, 2, 1}}).bytes);  // picture at 116 in a short record
  ASSERT_EQ(piggy_read_ham(), 1);
  EXPECT_EQ(Piggy_ham_version, 2);
  EXPECT_EQ(Exit_model, 5);
  EXPECT_EQ(Destroyed_exit_model, 6);
  EXPECT_EQ(Num_weapon_types, 18);
  EXPECT_EQ(Weapon_info[17].child, 19);
  EXPECT_EQ(Weapon_info[16].child, -1);
  EXPECT_EQ(Weapon_info[0].multiplayer_damage_scale, F1_0);
  EXPECT_EQ(Weapon_info[0].picture_high_res, Weapon_info[0].picture);
  // The sound section of the file that was read.
  ASSERT_EQ(Piggy_sound_count, 2);
  EXPECT_STREQ(Piggy_sound_names[1], "two");
  EXPECT_EQ(Piggy_sounds[0].length, 3);
  // Reading the file yields the names and lengths; the samples are checked only after this call.
  // Finding 20 and 21 proves that both the section position and the second sound's offset were
  // applied.
  piggy_load_sound_data();
  ASSERT_NE(Piggy_sounds[1].data, nullptr);
  EXPECT_EQ(Piggy_sounds[1].data[0], 20);
  EXPECT_EQ(Piggy_sounds[1].data[1], 21);
}

// SetUp writes only the bitmap archive, so there is no game-data file to find. The loader returns
// 0 here, whereas a file with bad content ends the process.
TEST_F(GameData, MissingFileIsReportedNotFatal) { EXPECT_EQ(piggy_read_ham(), 0); }

struct BadCase {
  const char* name;
  std::vector<Poke> pokes;
  // Matched as a regular expression anywhere in the error output, so a dot stands for any
  // character and the text may be just part of the full message.
  const char* message;
};

// Limits are tested one step past the end, such as 31 frames of 30 or 9 guns of 8. Cases with two
// pokes first raise a count from zero, so that the bad entry is one the record actually uses.
TEST_F(GameData, BadFilesAreFatalNamingTheTable) {
  const BadCase cases[] = {
      {"clip frames", {{VCLIP, 4, 4, 31}}, "Video_clips 0 has a frame count outside 0..30"},
      {"clip bitmap", {{VCLIP, 4, 4, 1}, {VCLIP, 18, 2, 9}}, "Video_clips 0 names a bitmap"},
      {"wall anim frames",
       {{WALL_ANIM, 4, 2, 51}},
       "Wall_animations 0 has a frame count outside 0..50"},
      {"wall anim texture",
       {{WALL_ANIM, 4, 2, 1}, {WALL_ANIM, 6, 2, 3}},
       "Wall_animations 0 shows a texture"},
      {"guns", {{ROBOT, 118, 1, 9}}, "Robot_info 0 has a gun count outside 0..8"},
      {"gun submodel",
       {{ROBOT, 118, 1, 1}, {ROBOT, 100, 1, 1}},
       "Robot_info 0 has a gun on a submodel"},
      {"joints", {{ROBOT, 296, 2, 2}}, "Robot_info 0 has joint poses outside Robot_joints"},
      {"joint submodel", {{ROBOT, 296, 2, 1}, {JOINT, 0, 2, 4}}, "Robot_joints 0 turns a submodel"},
      {"submodels",
       {{MODEL, 0, 4, 11}},
       "Polygon_model_table 0 has a submodel count outside 1..10"},
      {"simpler model", {{MODEL, 733, 1, 2}}, "Polygon_model_table 0 names a simpler model"},
      {"model textures",
       {{MODEL, 730, 1, 2}},
       "Polygon_model_table 0 uses textures past Object_bitmap_ptrs"},
      {"effect texture", {{EFFECT, 90, 2, 4}}, "Effect_clips 0 animates a texture"},
      {"effect frames", {{EFFECT, 90, 2, 0}}, "Effect_clips 0 animates with no frames"},
      {"texture effect", {{TEXTURE, 12, 2, 3}}, "Texture_info 0 names an effect clip"},
      {"robot model", {{ROBOT, 0, 4, 1}}, "Robot_info 0 names a model"},
      {"weapon clip", {{WEAPON, 6, 1, 4}}, "Weapon_info 0 names a clip"},
      {"powerup clip", {{POWERUP, 0, 4, 2}}, "Powerup_info 0 names a clip"},
      {"ship model", {{SHIP, 0, 4, 3}}, "Player_ship 0 names a model"},
      {"reactor guns", {{REACTOR, 4, 4, 9}}, "Reactor_info 0 has a gun count outside 0..8"},
  };
  // EXPECT_EXIT runs the load in a child process, so a fatal error leaves this process and its
  // tables untouched for the next case. If the load wrongly succeeds, the exit with code 0 makes
  // the case fail.
  for (const BadCase& c : cases) {
    dir.write("karvane2.ham", ham(3, c.pokes).bytes);
    EXPECT_EXIT(
        {
          fixture::fatal_to_stderr();
          piggy_read_ham();
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.name;
  }
}

// The references kept beside the records: the tables after the model byte
// code, the object bitmap pointers and the substitution table.
TEST_F(GameData, ReferencesBesideTheRecordsAreFatalWhenOutOfRange) {
  const HamFile h = ham(3, {});
  // Skips the count (4), the one model record (734) and its byte code (4), arriving at the
  // Dying_model_nums entry; Dead_model_nums follows 4 bytes later. This must change along with the
  // layout in ham().
  const size_t models = h.count_at.at("Polygon_model_table") + 4 + 734 + 4;
  // Skips the count (4) and the single object bitmap number (2).
  const size_t pointers = h.count_at.at("Object_bitmaps") + 4 + 2;
  // Counted back from the end, which works only for version 3; in version 2 the sounds come after
  // this table.
  const size_t substitutes = h.bytes.size() - 2 * MAX_BITMAP_FILES;
  // With one model and one object bitmap, index 1 is already too high. For the dead model -2 is
  // used because -1 is accepted, as the default dying entry shows. The substitution case damages
  // entry 5, but the message quotes the bad value.
  const struct {
    size_t at;
    int size;
    int64_t value;
    const char* message;
  } cases[] = {
      {models, 4, 1, "Dying_model_nums 0 names a model that does not exist"},
      {models + 4, 4, -2, "Dead_model_nums 0 names a model that does not exist"},
      {pointers, 2, 1, "Object_bitmap_ptrs 0 names an object bitmap that does not exist"},
      {substitutes + 2 * 5, 2, MAX_BITMAP_FILES, "bitmap substitution 2620 is out of range"},
  };
  for (const auto& c : cases) {
    // Starts from a fresh copy each time, so every file has exactly one damaged reference.
    Bytes b;
    b.b = h.bytes;
    b.poke(c.at, c.size, c.value);
    dir.write("karvane2.ham", b.b);
    EXPECT_EXIT(
        {
          fixture::fatal_to_stderr();
          piggy_read_ham();
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.message;
  }
  // The unchanged file loads.
  dir.write("karvane2.ham", h.bytes);
  // Shows that the failures above come from the damage and not from the base file.
  EXPECT_EQ(piggy_read_ham(), 1);
}

TEST_F(GameData, CountsBeyondTheirTablesAreFatal) {
  // The names must match the ones ham() passes to count(). The lookup below uses operator[], which
  // would quietly return position 0 for an unknown name and so damage the signature instead.
  const std::pair<const char*, int> tables[] = {{"Texture_info", MAX_TEXTURES},
                                                {"Sound_map", 254},
                                                {"Video_clips", MAX_VCLIPS},
                                                {"Effect_clips", MAX_EFFECTS},
                                                {"Wall_animations", MAX_WALL_ANIMS},
                                                {"Robot_info", MAX_ROBOT_TYPES},
                                                {"Robot_joints", MAX_ROBOT_JOINTS},
                                                {"Weapon_info", MAX_WEAPON_TYPES},
                                                {"Powerup_info", MAX_POWERUP_TYPES},
                                                {"Polygon_model_table", MAX_POLYGON_MODELS},
                                                {"Gauge_bitmaps", MAX_GAUGE_BITMAPS},
                                                {"Object_bitmaps", MAX_OBJ_BITMAPS},
                                                {"Cockpit_bitmaps", MAX_COCKPIT_BITMAPS},
                                                {"Reactor_info", MAX_REACTOR_TYPES}};
  for (auto [table, capacity] : tables) {
    // The smallest count that is too large, and a negative one, which a check of the upper limit
    // alone would let through if the count is signed.
    for (int count : {capacity + 1, -1}) {
      HamFile h = ham(3, {});
      Bytes b;
      b.b = h.bytes;
      // Only the count changes and the records stay as they were, so the expected message has to
      // come from checking the count itself.
      b.poke(h.count_at[table], 4, count);
      dir.write("karvane2.ham", b.b);
      // For Sound_map this gives "255 entries for Sound_map, which holds 254" and "-1 entries for
      // Sound_map, which holds 254".
      std::string message = std::to_string(count) + " entries for " + table + ", which holds " +
                            std::to_string(capacity);
      EXPECT_EXIT(
          {
            fixture::fatal_to_stderr();
            piggy_read_ham();
            std::exit(0);
          },
          ::testing::ExitedWithCode(1), message)
          << table;
    }
  }
}

// A file that exists but has the wrong signature must end the process, unlike a missing file, for
// which the loader returns 0.
TEST_F(GameData, WrongSignatureAndCutFilesAreFatal) {
  std::vector<uint8_t> bad = ham(3, {}).bytes;
  bad[0] = 'X';
  dir.write("karvane2.ham", bad);
  EXPECT_EXIT(
      {
        fixture::fatal_to_stderr();
        piggy_read_ham();
      },
      ::testing::ExitedWithCode(1), "Cannot open ham file karvane2.ham");
  std::vector<uint8_t> cut = ham(3, {}).bytes;
  // The table has 2620 entries of 2 bytes, 5240 in all, so removing 3000 leaves 2240 of them.
  // Everything before the table is intact, and only running out of data can cause the error.
  cut.resize(cut.size() - 3000);  // inside the substitution table
  dir.write("karvane2.ham", cut);
  EXPECT_EXIT(
      {
        fixture::fatal_to_stderr();
        piggy_read_ham();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Error");
}

}  // namespace
