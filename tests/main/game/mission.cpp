// Missions: the mission list from the files of "missions/", the built-in
// missions chosen by the size of the main hog, and the level tables a
// mission file fills.
#include "main/game/mission.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "platform/standins/wince.h"
#include "support/cfile.h"
#include "support/error.h"

namespace {

namespace fs = std::filesystem;

// The warning hook is a lambda without captures, so it needs a variable at file scope to collect
// into. SetUp() empties it for each test.
std::vector<std::string> Warnings;

// A hog of the given entries, padded with one more entry to exactly size
// bytes when size is given (the padding is a hole in the file).
void write_hog(const std::string& path,
               const std::vector<std::pair<std::string, std::string>>& files, int64_t size = 0) {
  // An archive starts with a three-byte signature, followed by its entries one after another.
  std::string bytes = "KHF";
  for (const auto& [name, data] : files) bytes += kvx_test::hog_entry_bytes(name, data);
  // An entry header is 13 bytes of name and 4 of length, the 17 subtracted here. With no files and
  // a size of 5000, the length is 5000 - 3 - 17 = 4980, which fills the file exactly. A given size
  // must leave room for this header after the real entries, or the length turns negative.
  if (size > 0)
    bytes += kvx_test::hog_entry_bytes("pad.bin", "").substr(0, 13) +
             kvx_test::le32(static_cast<int32_t>(size - static_cast<int64_t>(bytes.size()) - 17));
  kvx_test::write_file(path, bytes);
  // The file is stretched to the size the padding entry already promises, which avoids building
  // megabytes of data in memory.
  if (size > 0) fs::resize_file(path, static_cast<uintmax_t>(size));
}

class Missions : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_.path / "missions");
    wince_set_device_root(dir_.str().c_str());
    cfile_set_hog_dir(dir_.str().c_str());
    cfile_set_hog_dir(nullptr);  // the same folder: scanned once
    Warnings.clear();
    set_warning_hook([](const char* t) { Warnings.emplace_back(t); });
    // This comes last because the hog is opened by its bare name, which needs the folders set
    // above. Tests that want another size call main_hog() again before building the list.
    main_hog(7107354);
  }
  // The archives and the device root are let go while dir_ still exists; it is a member, destroyed
  // with the fixture after this function.
  void TearDown() override {
    clear_warning_hook();
    cfile_use_mission_hog(nullptr);
    cfile_use_alternate_hog(nullptr);
    wince_set_device_root(nullptr);
  }
  // The main hog with the built-in mission file, of the given size.
  void main_hog(int64_t size,
                const std::string& k2 = "name = Built In\nnum_levels = 2\nk2a.rl2\nk2b.rl2\n") {
    // Writes over any earlier main hog and opens it anew. The mission text sits inside the
    // archive, unlike the files mission() writes into the folder.
    write_hog(dir_.file("karvane2.hog"), {{"k2.mn2", k2}}, size);
    ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
  }
  // Writing a file does not change the list; it has to be built again before index_of() can find
  // the mission. The same name twice replaces the file.
  void mission(const std::string& name, const std::string& text) {
    kvx_test::write_file((dir_.path / "missions" / name).string(), text);
  }
  // Looks a mission up by base name in the current list. The list is sorted, so an index goes
  // stale when it is rebuilt and has to be asked for again. The result is -1 when the mission is
  // not listed.
  int index_of(const char* base) {
    for (int i = 0; i < Mission_count; i++)
      if (std::string(Mission_list[i].filename) == base) return i;
    return -1;
  }
  kvx_test::scratch_dir dir_;
};

// Of the eight files written here, four are listed beside the built-in mission. The anarchy
// mission is held back, and the three with a nine-letter base name, no name key, or a name below
// the first line are passed over without a warning.
TEST_F(Missions, ListOfHeaderForms) {
  mission("alpha.mn2", "name = Alpha ; the first\nnum_levels=1\na.rl2\n");
  mission("beta.msn", "xname=Beta\ntype = Anarchy only\n");
  mission("gamma.mn2", "zname =   Gamma, a title that goes on and on\r\ntype=normal\r\n");
  mission("kvx.mn2", "name=Zulu\n");
  mission("ninechars.mn2", "name=Too long a base name\n");
  mission("untitled.mn2", "title=None\n");
  mission("late.mn2", "\nname=Not on the first line\n");
  mission("delta.MN2", "NAME=delta\n");
  EXPECT_EQ(mission_build_list(0), 5);
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
  // The built-in mission, the one named "kvx", then by title.
  const char* order[] = {"k2", "kvx", "alpha", "delta", "gamma"};
  // Titles compare without regard to case: "delta" comes before "Gamma", which plain character
  // order would reverse. "kvx" is second although its title, Zulu, would sort last.
  for (int i = 0; i < 5; i++) EXPECT_STREQ(Mission_list[i].filename, order[i]) << i;
  EXPECT_EQ(Builtin_mission_num, 0);
  EXPECT_EQ(First_gen_builtin_mission_num, -1);
  EXPECT_STREQ(Mission_list[0].mission_name, "Built In");
  EXPECT_EQ(Mission_list[0].location, MISSION_LOCATION_DATA);
  // The title ends at the semicolon, but the blank before it stays.
  EXPECT_STREQ(Mission_list[2].mission_name, "Alpha ");
  EXPECT_EQ(Mission_list[2].generation, 2);
  EXPECT_EQ(Mission_list[2].location, MISSION_LOCATION_MISSIONS);
  // Blanks before a title are dropped and the rest is cut to 25 characters, here just after the
  // blank that follows "goes".
  EXPECT_STREQ(Mission_list[4].mission_name, "Gamma, a title that goes ");
  EXPECT_EQ(Mission_count, 5);
  // Anarchy missions when asked for.
  EXPECT_EQ(mission_build_list(1), 6);
  int beta = index_of("beta");
  ASSERT_GE(beta, 0);
  EXPECT_EQ(Mission_list[beta].anarchy_only, 1);
  // The generation follows the extension: .msn gives 1, .mn2 gives 2.
  EXPECT_EQ(Mission_list[beta].generation, 1);
}

TEST_F(Missions, LevelsSecretLevelsAndFiles) {
  // The count after num_levels says how many of the following lines are file names; after them the
  // parser looks for keys again, so the unknown line is skipped and num_secrets is still found.
  mission("full.mn2",
          "name=Full\n"
          "briefing=full.tex  ; the briefing\n"
          "ending = a_name_too_long.txt\n"
          "num_levels = 3\n"
          "one.rl2\n"
          "two.rl2   trailing words\n"
          "three.rl2\n"
          "unknown key\n"
          "num_secrets = 4\n"
          "s1.rl2,2\n"
          "s2.rl2 , 3\n"
          "s3.rl2,4\n"
          "s4.rl2,1\n");
  mission_build_list(0);
  int full = index_of("full");
  ASSERT_EQ(mission_load(full), 1);
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
  EXPECT_EQ(Mission_current_index, full);
  EXPECT_STREQ(Mission_current_file, "full");
  EXPECT_STREQ(Mission_current_title, "Full");
  EXPECT_EQ(Mission_last_level, 3);
  // Level n is at index n - 1, so this is level 2; the words after its file name are dropped.
  EXPECT_STREQ(Mission_level_files[1], "two.rl2");
  EXPECT_STREQ(Briefing_file_name, "full.tex");
  // A name too long for its field is left empty, not cut short, and brings no warning.
  EXPECT_STREQ(Ending_file_name, "");
  // The third secret's base 4 is past the last level: the list ends there.
  EXPECT_EQ(Num_secret_levels, 4);
  // Two counts differ on purpose: Num_secret_levels keeps the announced 4, while the lowest secret
  // level tells how many were accepted. Bases 2 and 3 fit the three levels and 4 does not, so the
  // fourth line is not taken either, although its base 1 would be valid.
  EXPECT_EQ(Mission_lowest_secret_level, -2);
  EXPECT_STREQ(Mission_secret_level_files[1], "s2.rl2");
  EXPECT_EQ(Secret_level_base_levels[0], 2);
  EXPECT_EQ(Secret_level_base_levels[1], 3);
  EXPECT_EQ(Secret_level_base_levels[2], 0);
}

// The bad lines are one without a comma, a base of 0, which is below the first level, and a file
// name that is too long. The last row is the good case, with as many entries as announced.
TEST_F(Missions, SecretListsEndAtTheirFirstBadLine) {
  struct Case {
    const char* lines;
    int listed;
  } cases[] = {
      {"s1.rl2,1\nno comma here\ns2.rl2,1\n", 1},
      {"s1.rl2,0\n", 0},
      {"a_very_long_name.rl2,1\n", 0},
      {"s1.rl2,1\ns2.rl2,1\n", 2},
  };
  for (const Case& c : cases) {
    // Each pass rewrites the same file, so the list is built again and the index looked up anew
    // before loading.
    mission("sec.mn2", std::string("name=Secrets\nnum_levels=1\nl.rl2\nnum_secrets=2\n") + c.lines);
    mission_build_list(0);
    ASSERT_EQ(mission_load(index_of("sec")), 1);
    EXPECT_EQ(Num_secret_levels, 2) << c.lines;
    EXPECT_EQ(Mission_lowest_secret_level, -c.listed) << c.lines;
  }
  // A mission without secret levels after one with them: no base stays.
  mission("plain.mn2", "name=Plain\nnum_levels=1\nl.rl2\n");
  // The last row left bases of 1 in the table, so the zeros below show that a load clears it even
  // when the mission file has no secret list.
  mission_build_list(0);
  ASSERT_EQ(mission_load(index_of("plain")), 1);
  EXPECT_EQ(Mission_lowest_secret_level, 0);
  for (int b : Secret_level_base_levels) EXPECT_EQ(b, 0);
}

TEST_F(Missions, TablesStopAtCapacityWithAWarning) {
  std::string text = "name=Big\nnum_levels=31\n";
  // The file goes one past both limits, with 31 levels and 7 secrets. The bases 1 to 7 are all
  // valid, so only capacity can end the secret list. The 31st level's line must still be passed
  // over, or num_secrets would not be reached.
  for (int i = 1; i <= 31; i++) text += "lev" + std::to_string(i) + ".rl2\n";
  text += "num_secrets=7\n";
  for (int i = 1; i <= 7; i++)
    text += "sec" + std::to_string(i) + ".rl2," + std::to_string(i) + "\n";
  mission("big.mn2", text);
  mission_build_list(0);
  ASSERT_EQ(mission_load(index_of("big")), 1);
  EXPECT_EQ(Mission_last_level, MAX_LEVELS_PER_MISSION);
  EXPECT_STREQ(Mission_level_files[29], "lev30.rl2");
  EXPECT_EQ(Mission_lowest_secret_level, -MAX_SECRET_LEVELS_PER_MISSION);
  EXPECT_STREQ(Mission_secret_level_files[5], "sec6.rl2");
  // One warning for each table, the levels' first, in the order of the file.
  ASSERT_EQ(Warnings.size(), 2u);
  EXPECT_NE(Warnings[0].find("more than 30 levels"), std::string::npos);
  EXPECT_NE(Warnings[1].find("more than 6 secret levels"), std::string::npos);
}

TEST_F(Missions, NoLevelsOrNoFileFails) {
  mission("empty.mn2", "name=Empty\nnum_levels=0\n");
  mission("gone.mn2", "name=Gone\nnum_levels=1\nl.rl2\n");
  mission_build_list(0);
  int gone = index_of("gone");
  EXPECT_EQ(mission_load(index_of("empty")), 0);
  EXPECT_EQ(Mission_current_index, -1);
  // The file goes away after the list was built, so its entry is still there and gone is still its
  // index; the load has to open the file again and fails.
  fs::remove(dir_.path / "missions" / "gone.mn2");
  EXPECT_EQ(mission_load(gone), 0);
  EXPECT_EQ(Mission_current_index, -1);
}

TEST_F(Missions, ArchivesOfTheMission) {
  // Alpha names no hog and gets the archive with its own base name. Beta and Gamma name the same
  // archive, once relative to the missions folder and once with that folder in the path.
  write_hog((dir_.path / "missions" / "alpha.hog").string(), {{"alpha.txt", "a"}});
  write_hog((dir_.path / "missions" / "other.hog").string(), {{"other.txt", "o"}});
  write_hog(dir_.file("outside.hog"), {{"outside.txt", "x"}});
  mission("alpha.mn2", "name=Alpha\nnum_levels=1\nl.rl2\n");
  mission("beta.mn2", "name=Beta\nhog = other.hog\nnum_levels=1\nl.rl2\n");
  mission("gamma.mn2", "name=Gamma\nhog=missions/other.hog\nnum_levels=1\nl.rl2\n");
  mission("delta.mn2", "name=Delta\nhog=../outside.hog\nnum_levels=1\nl.rl2\n");
  mission("first.msn", "name=First\nnum_levels=1\nl.rdl\n");
  mission_build_list(0);
  ASSERT_EQ(mission_load(index_of("alpha")), 1);
  // cfile_exist() answers 2 for a file found in an archive and 0 for one not found at all, so each
  // load can be checked by asking for its archive's file.
  EXPECT_EQ(cfile_exist("alpha.txt"), 2);
  ASSERT_EQ(mission_load(index_of("beta")), 1);
  EXPECT_EQ(cfile_exist("alpha.txt"), 0) << "the previous mission's hog is dropped";
  EXPECT_EQ(cfile_exist("other.txt"), 2);
  ASSERT_EQ(mission_load(index_of("gamma")), 1);
  EXPECT_EQ(cfile_exist("other.txt"), 2);
  EXPECT_TRUE(Warnings.empty()) << Warnings.front();
  // A hog path leading out of the missions folder is refused with a warning, yet the mission loads
  // without it. The archive does exist, so the 0 below comes from the refusal and not from a
  // missing file.
  ASSERT_EQ(mission_load(index_of("delta")), 1);
  EXPECT_EQ(cfile_exist("outside.txt"), 0);
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("refused"), std::string::npos);
  // A first-generation mission wants the first game's hog as well.
  Warnings.clear();
  // Without the first game's hog the load still succeeds and only warns.
  ASSERT_EQ(mission_load(index_of("first")), 1);
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("karvane.hog not available"), std::string::npos);
  write_hog(dir_.file("karvane.hog"), {{"k1.txt", "k"}});
  mission_build_list(0);
  // This small archive has none of the known sizes, which itself causes a warning when the list is
  // built, so the warnings are emptied once more before the load.
  Warnings.clear();
  ASSERT_EQ(mission_load(index_of("first")), 1);
  EXPECT_EQ(cfile_exist("k1.txt"), 2);
  ASSERT_EQ(mission_load(index_of("alpha")), 1);
  EXPECT_EQ(cfile_exist("k1.txt"), 0) << "the alternate hog is dropped too";
}

TEST_F(Missions, AMissionFoundByBothScansIsListedOnce) {
  // The data directory given is also the device root, as tools/run has
  // it: "missions/" and the data directory's "missions/" are one folder.
  mission("alpha.mn2", "name=Alpha\nnum_levels=1\na.rl2\n");
  mission("alpha.msn", "name=Alpha One\nnum_levels=1\na.rdl\n");
  cfile_set_hog_dir(dir_.str().c_str());
  // The built-in mission and two others: a file seen by both scans counts once, while the same
  // base name with another extension is a mission of its own.
  EXPECT_EQ(mission_build_list(0), 3);
  EXPECT_STREQ(Mission_list[1].mission_name, "Alpha");
  EXPECT_STREQ(Mission_list[2].mission_name, "Alpha One");
  cfile_set_hog_dir(nullptr);
}

TEST_F(Missions, LoadByName) {
  mission("alpha.mn2", "name=Alpha\nnum_levels=1\nl.rl2\n");
  mission("zeta.mn2", "name=Zeta\nnum_levels=1\nz.rl2\n");
  mission_build_list(0);
  // The name is matched without regard to case.
  ASSERT_EQ(mission_load_by_name("ZETA"), 1);
  EXPECT_STREQ(Mission_current_file, "zeta");
  // A new mission sorted in front moves Zeta; a failed load finds it again.
  mission("beta.mn2", "name=Beta\nnum_levels=1\nb.rl2\n");
  // Zeta was at index 2, behind the built-in mission and Alpha. With Beta listed it moves to 3, so
  // an index kept across a rebuild would point at Beta. The failed load must leave the loaded
  // mission current, file name and title included.
  EXPECT_EQ(mission_load_by_name("nothing"), 0);
  ASSERT_GE(Mission_current_index, 0);
  EXPECT_STREQ(Mission_list[Mission_current_index].filename, "zeta");
  EXPECT_STREQ(Mission_current_file, "zeta");
  EXPECT_STREQ(Mission_current_title, "Zeta");
}

// The built-in missions by the size of their hogs.
struct BuiltinCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  int64_t main_size;
  // A size other than 0 also decides which mission the remaining fields describe: the first
  // generation's instead of the one from the main hog.
  int64_t first_gen_size;  // 0: no "karvane.hog"
  const char* filename;
  const char* title;
  int levels;
  int secrets;
  const char* last_level;
  const char* last_secret;
  // Belongs to the last secret level and is compared only in rows that have secrets.
  int last_base;
  bool warned;
};

class BuiltinMissions : public Missions, public ::testing::WithParamInterface<BuiltinCase> {};

TEST_P(BuiltinMissions, SelectedByHogSize) {
  const BuiltinCase& c = GetParam();
  main_hog(c.main_size);
  // The first game's hog holds no files besides the padding, so the title and level names expected
  // below can come only from its size.
  if (c.first_gen_size) write_hog(dir_.file("karvane.hog"), {}, c.first_gen_size);
  mission_build_list(0);
  EXPECT_EQ(!Warnings.empty(), c.warned) << (Warnings.empty() ? "" : Warnings.front());
  int index = c.first_gen_size ? First_gen_builtin_mission_num : Builtin_mission_num;
  // The first generation's mission goes in front, which moves the other built-in one to index 1.
  ASSERT_EQ(index, 0);
  if (c.first_gen_size) {
    EXPECT_EQ(Builtin_mission_num, 1);
  }
  EXPECT_STREQ(Mission_list[index].filename, c.filename);
  EXPECT_STREQ(Mission_list[index].mission_name, c.title);
  EXPECT_EQ(Mission_list[index].generation, c.first_gen_size ? 1 : 2);
  ASSERT_EQ(mission_load(index), 1);
  EXPECT_EQ(Mission_current_index, index);
  EXPECT_STREQ(Mission_current_file, c.filename);
  EXPECT_STREQ(Mission_current_title, c.title);
  EXPECT_EQ(Mission_last_level, c.levels);
  EXPECT_STREQ(Mission_level_files[c.levels - 1], c.last_level);
  EXPECT_EQ(Num_secret_levels, c.secrets);
  EXPECT_EQ(Mission_lowest_secret_level, -c.secrets);
  if (c.secrets) {
    EXPECT_STREQ(Mission_secret_level_files[c.secrets - 1], c.last_secret);
    EXPECT_EQ(Secret_level_base_levels[c.secrets - 1], c.last_base);
  }
  if (c.first_gen_size) {
    EXPECT_STREQ(Briefing_file_name, "briefing.tex");
    EXPECT_STREQ(Ending_file_name, "endreg.tex");
  }
}

constexpr int64_t FULL = 7107354;
// The main hog contains the same k2.mn2 in each row, but the demo and edition sizes bring titles
// and levels that differ from its text; the full sizes use that text. A size not known is treated
// like the full game, with a warning: OtherSize gives "Built In", and FirstOther the same 27
// levels and 3 secrets as FirstFull.
const BuiltinCase Builtin_cases[] = {
    {"Demo3", 2292566, 0, "v2udid", "Karvane 2 Demo", 3, 0, "k2leva-3.sl2", "", 0, false},
    {"Demo4", 4292746, 0, "v2udid", "Karvane 2 Demo", 4, 1, "k2leva-4.rl2", "k2leva-s.rl2", 0,
     false},
    {"Edition", 6132957, 0, "k2", "K2 Destination:Tormalyn", 8, 2, "k2levb-4.rl2", "k2levb-s.rl2",
     5, false},
    {"Full", FULL, 0, "k2", "Built In", 2, 0, "k2b.rl2", "", 0, false},
    {"Full2", 7110007, 0, "k2", "Built In", 2, 0, "k2b.rl2", "", 0, false},
    {"Full3", 7595079, 0, "k2", "Built In", 2, 0, "k2b.rl2", "", 0, false},
    {"OtherSize", 100000, 0, "k2", "Built In", 2, 0, "k2b.rl2", "", 0, true},
    {"FirstDemo7", FULL, 2339773, "karvane", "Karvane Demo", 7, 0, "level07.skl", "", 0, false},
    {"FirstDemo7b", FULL, 2365676, "karvane", "Karvane Demo", 7, 0, "level07.skl", "", 0, false},
    {"FirstDemo3", FULL, 3370339, "karvane", "Karvane Demo", 3, 0, "level03.skl", "", 0, false},
    {"FirstEdition", FULL, 4494862, "karvane", "Skelmerholt", 15, 1, "skelm15.rkl", "levels1.rkl",
     10, false},
    {"FirstEdition2", FULL, 4492107, "karvane", "Skelmerholt", 15, 1, "skelm15.rkl", "levels1.rkl",
     10, false},
    {"FirstFull", FULL, 6856701, "karvane", "Karvane: Brindlemoss", 27, 3, "level27.rkl",
     "levels3.rkl", 24, false},
    {"FirstFull2", FULL, 7261423, "karvane", "Karvane: Brindlemoss", 27, 3, "level27.rkl",
     "levels3.rkl", 24, false},
    {"FirstFull3", FULL, 7456179, "karvane", "Karvane: Brindlemoss", 27, 3, "level27.rkl",
     "levels3.rkl", 24, false},
    {"FirstOther", FULL, 5000, "karvane", "Karvane: Brindlemoss", 27, 3, "level27.rkl",
     "levels3.rkl", 24, true},
};

INSTANTIATE_TEST_SUITE_P(Table, BuiltinMissions, ::testing::ValuesIn(Builtin_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The suite name's ending makes the test library run it before the ordinary suites. It does
// without the Missions fixture because that one's hog contains the required file.
TEST(MissionsDeathTest, BuiltinMissionFileIsRequired) {
  kvx_test::scratch_dir dir;
  wince_set_device_root(dir.str().c_str());
  cfile_set_hog_dir(dir.str().c_str());
  // The hog has a full game's size and opens normally, so it is the absent mission file that ends
  // the program, when the list is built.
  write_hog(dir.file("karvane2.hog"), {{"other.txt", "x"}}, FULL);
  ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
  // The child's output is sent to stderr, where the pattern is matched; literal() lets the message
  // be compared as plain text, since its dot would otherwise match any character.
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), mission_build_list(0)),
               kvx_test::literal("Could not find required mission file <k2.mn2>"));
  wince_set_device_root(nullptr);
}

}  // namespace
