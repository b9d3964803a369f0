// The pilot file: the kit's fixtures of every version and both byte
// orders, cut files, refused files, failed writes, the highest levels.
#include "main/game/playerfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "main/assets/asset_fixture.h"
#include "main/game/config.h"
#include "main/game/controls.h"
#include "main/game/gamekeys.h"
#include "main/game/kconfig.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/menus/menu_fixture.h"
#include "main/menus/options.h"
#include "main/render/cockpit.h"
#include "main/weapons/select.h"
#include "platform/key.h"
#include "support/cfile.h"

using fixture::DataDir;
using menu_test::MenuScreen;

namespace {

// Sets the callsign of the current player's record, which names the file that player_file_read and
// player_file_write use: "v25" stands for v25.plr in the data folder.
void set_callsign(const char* name) {
  std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", name);
}

std::vector<uint8_t> kit_fixture(const std::string& name) {
  return fixture::read_file(std::string(KVX_DATA_DIR) + "/fixtures/" + name);
}

// The fixture with the binding row of its control type as the binding
// tables took it: they make each byte a value the device can have, and the
// pilot's row holds what they made of it.
std::vector<uint8_t> with_loaded_row(std::vector<uint8_t> file, int row) {
  // Rebuilds the pattern the fixtures carry in their binding bytes, (i * 7 + 1) & 0xff, so that
  // the block is found by its content and this helper needs no file offset.
  std::vector<uint8_t> rows(sizeof Kconfig_settings);
  for (size_t i = 0; i < rows.size(); i++) rows[i] = (i * 7 + 1) & 0xff;
  auto at = std::search(file.begin(), file.end(), rows.begin(), rows.end());
  EXPECT_NE(at, file.end()) << "the binding rows";
  // The expectation above does not stop the function, so the copy needs its own guard against
  // writing at the end iterator.
  if (at != file.end())
    std::copy(Kconfig_settings[row], Kconfig_settings[row] + MAX_CONTROLS, at + row * MAX_CONTROLS);
  return file;
}

// Globals that a pilot file sets, snapshotted to tell that nothing changed.
struct pilot_globals {
  // The initialisers run at each construction, so a named object keeps the values of that moment
  // while a temporary pilot_globals() reads the current ones. Comparing the two shows a change in
  // between.
  int window_w = Game_window_width, difficulty = Default_difficulty, cockpit = Cockpit_mode,
      count = Highest_level_count, control = Config_control_type,
      sensitivity = Config_stick_sensitivity, views = Cockpit_window_views[1],
      automap = Automap_hires_always;
  uint8_t controls0 = Kconfig_settings[0][0], order0 = Primary_autoselect_order[0],
          digit = Digit_key_bindings[0];
  std::string guidebot = Guidebot_name;
  bool operator==(const pilot_globals&) const = default;
};

// Gives every global in pilot_globals a known value before a read. Most differ from what the
// fixtures hold, so a field that a read skipped shows up instead of passing on an old value. A
// global added to the snapshot should get a value here too.
void scramble_globals() {
  Game_window_width = 1;
  Default_difficulty = 4;
  Cockpit_mode = 4;
  Highest_level_count = 0;
  Config_control_type = 6;
  Config_stick_sensitivity = 1;
  Cockpit_window_views[1] = 9;
  Automap_hires_always = 7;
  Kconfig_settings[0][0] = 0x33;
  Primary_autoselect_order[0] = 77;
  Digit_key_bindings[0] = 66;
  std::snprintf(Guidebot_name, sizeof Guidebot_name, "%s", "SENTINEL");
}

class PilotFile : public MenuScreen {
 protected:
  // The data folder is set after the base class's setup and before any test reads or writes a
  // pilot. The globals outlive a test, so they are scrambled anew for each one.
  void SetUp() override {
    MenuScreen::SetUp();
    cfile_set_hog_dir(dir.path().c_str());
    scramble_globals();
  }
  // Googletest builds a new fixture object for each test, so no test sees another's pilot files.
  DataDir dir;
};

TEST_F(PilotFile, EveryVersionOfTheKitsFixtures) {
  struct version_case {
    const char* file;
    int version;
  };
  const version_case cases[] = {{"v25", 25}, {"v25swap", 25}, {"v24", 24},
                                {"v20", 20}, {"v18", 18},     {"v17", 17}};
  for (const version_case& c : cases) {
    SCOPED_TRACE(c.file);
    // Repeated for each fixture, otherwise values left by the one before could satisfy the checks
    // for this one.
    scramble_globals();
    dir.write(std::string(c.file) + ".plr", kit_fixture(std::string(c.file) + ".plr"));
    set_callsign(c.file);
    ASSERT_EQ(player_file_read(), 0);
    EXPECT_EQ(Game_window_width, 288);
    EXPECT_EQ(Game_window_height, 160);
    EXPECT_EQ(Default_difficulty, 3);
    EXPECT_EQ(Auto_leveling, 0);
    EXPECT_EQ(Show_reticle, 1);
    EXPECT_EQ(Cockpit_mode, 2);
    EXPECT_EQ(Screen_mode_choice, 4);
    EXPECT_EQ(Headlight_on_pickup, 1);
    // For versions 17 and 18 the read must itself store 0, since the scrambled value was 7.
    EXPECT_EQ(Automap_hires_always, c.version > 18 ? 1 : 0);
    ASSERT_EQ(Highest_level_count, 2);
    EXPECT_STREQ(Highest_levels[0].mission, "k2");
    EXPECT_EQ(Highest_levels[0].level, 7);
    EXPECT_STREQ(Highest_levels[1].mission, "kvx");
    EXPECT_EQ(Highest_levels[1].level, 3);
    EXPECT_EQ(Kconfig_settings[0][1], 8);
    // Row 6, control 59 is byte 6 * 60 + 59 = 419 of the block; 419 * 7 + 1 = 2934, whose low byte
    // is 118. The checks use rows 0, 6 and 7 because row 5, that of the loaded control type, may
    // have been altered by the binding tables.
    EXPECT_EQ(Kconfig_settings[6][59], (419 * 7 + 1) & 0xff);
    // Before version 20 the last binding row is the default one.
    EXPECT_EQ(Kconfig_settings[7][0],
              c.version < 20 ? default_kconfig_settings[7][0] : (420 * 7 + 1) & 0xff);
    EXPECT_EQ(Config_control_type, 5);
    EXPECT_EQ(Player_file_kept_byte, c.version > 20 ? 0x5a : 0);
    EXPECT_EQ(Config_stick_sensitivity, 11);
    EXPECT_EQ(Primary_autoselect_order[5], 255);
    EXPECT_EQ(Secondary_autoselect_order[3], 255);
    EXPECT_EQ(Cockpit_window_views[0], 2);
    EXPECT_EQ(Cockpit_window_views[1], 4);
    // Version 17 gets the default name, which has to replace the "SENTINEL" set before the read.
    EXPECT_STREQ(Guidebot_name, c.version >= 18 ? "HALVERN" : "GUIDE-BOT");
    EXPECT_STREQ(Guidebot_name_saved, Guidebot_name);
    // The version 25 fixture counts up from 100, so entry 39 is 139. Older versions get defaults:
    // KEY_1 first, and 255 in the other entries checked.
    EXPECT_EQ(Digit_key_bindings[0], c.version >= 25 ? 100 : KEY_1);
    EXPECT_EQ(Digit_key_bindings[1], c.version >= 25 ? 101 : 255);
    EXPECT_EQ(Digit_key_bindings[39], c.version >= 25 ? 139 : 255);
  }
}

TEST_F(PilotFile, WritingTheFixtureBackGivesTheKitsBytes) {
  dir.write("v25.plr", kit_fixture("v25.plr"));
  set_callsign("v25");
  ASSERT_EQ(player_file_read(), 0);
  // The pilot is written under a second callsign, so the bytes compared come from the write and
  // not from the fixture placed in the folder.
  set_callsign("again");
  ASSERT_EQ(player_file_write(), 0);
  EXPECT_EQ(fixture::read_file(dir.path() + "/again.plr"),
            with_loaded_row(kit_fixture("v25.plr"), Config_control_type));
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/karvane.cfg"))
      << "the configuration is written first";
  // The swapped file is the same pilot: written back in this byte order.
  dir.write("v25swap.plr", kit_fixture("v25swap.plr"));
  set_callsign("v25swap");
  ASSERT_EQ(player_file_read(), 0);
  set_callsign("again");
  ASSERT_EQ(player_file_write(), 0);
  EXPECT_EQ(fixture::read_file(dir.path() + "/again.plr"),
            with_loaded_row(kit_fixture("v25.plr"), Config_control_type));
}

TEST_F(PilotFile, ACutFileChangesNothing) {
  const std::vector<uint8_t> whole = kit_fixture("v25.plr");
  set_callsign("cut");
  // Tries every length from the empty file to one byte short of the whole, so a cut falls inside
  // each field and on each boundary between fields.
  for (size_t n = 0; n < whole.size(); n++) {
    scramble_globals();
    const pilot_globals before;
    dir.write("cut.plr", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
    ASSERT_EQ(player_file_read(), -1) << n << " bytes";
    // An assertion, not an expectation: the first bad length ends the test instead of repeating
    // the failure for the rest.
    ASSERT_TRUE(pilot_globals() == before) << n << " bytes";
  }
  dir.write("cut.plr", whole);
  // The uncut file under the same name is accepted, which shows that the refusals came from the
  // cuts alone.
  EXPECT_EQ(player_file_read(), 0);
}

TEST_F(PilotFile, RefusedFiles) {
  // Taken once, after the scramble in SetUp, and compared after the last refusal, so it covers all
  // the files in this test.
  const pilot_globals before;
  set_callsign("nofile");
  EXPECT_EQ(player_file_read(), -1);
  // A wrong signature and a version before 17 are told in a box.
  dir.write("badsig.plr", kit_fixture("badsig.plr"));
  set_callsign("badsig");
  // The key is queued before the read because the box waits for it inside that call.
  keys("<ENTER>");
  EXPECT_EQ(player_file_read(), -1);
  std::vector<uint8_t> old = kit_fixture("v17.plr");
  // The version follows the four signature bytes, low byte first here, so this turns 17 into 16,
  // one below the oldest version accepted.
  old[4] = 16;
  dir.write("old.plr", old);
  set_callsign("old");
  keys("<ENTER>");
  EXPECT_EQ(player_file_read(), -1);
  // More than 300 highest-level entries.
  std::vector<uint8_t> many = kit_fixture("v25.plr");
  // Low byte first, 0x2d and 0x01 make 0x012d = 301, one more than the table's 300 entries.
  many[19] = 0x2d;  // the count, at offset 17: 301
  many[20] = 0x01;
  many[17] = 0x2d;
  many[18] = 0x01;
  dir.write("many.plr", many);
  set_callsign("many");
  EXPECT_EQ(player_file_read(), -1);
  EXPECT_TRUE(pilot_globals() == before);
}

TEST_F(PilotFile, AControlTypeNoMenuKnowsBecomesTheKeyboard) {
  std::vector<uint8_t> f = kit_fixture("v25.plr");
  // The control type follows the 480 binding bytes.
  const size_t at = 4 + 2 + 4 + 9 + 2 + 2 * 10 + 140 + 480;
  // The offset adds up to 661. Its 2 * 10 term stands for the fixture's two highest-level entries,
  // so another fixture could move the field; finding the known 5 here proves the offset before the
  // byte is changed.
  ASSERT_EQ(f[at], 5);
  f[at] = 200;
  dir.write("odd.plr", f);
  set_callsign("odd");
  ASSERT_EQ(player_file_read(), 0);
  EXPECT_EQ(Config_control_type, 0);
}

TEST_F(PilotFile, ASkillOutsideTheFiveLevelsBecomesTheNewPilots) {
  // The skill byte follows the signature, the version and the window size.
  constexpr size_t SKILL = 4 + 2 + 4;
  // Both ends of the valid range, the first value past it, the largest signed byte, and -1, which
  // is stored as 0xff.
  for (int skill : {0, 4, 5, 127, -1}) {
    SCOPED_TRACE(skill);
    std::vector<uint8_t> f = kit_fixture("v25.plr");
    f[SKILL] = static_cast<uint8_t>(skill);
    dir.write("odd.plr", f);
    set_callsign("odd");
    // Neither 0 nor 4, so the two valid skills can only come from the file.
    Default_difficulty = 3;
    ASSERT_EQ(player_file_read(), 0);
    EXPECT_EQ(Default_difficulty, skill >= 0 && skill <= 4 ? skill : NEW_PILOT_DIFFICULTY);
  }
}

TEST_F(PilotFile, AnOrderThatIsNoPermutationBecomesTheDefault) {
  std::vector<uint8_t> f = kit_fixture("v25.plr");
  // The orders follow the control type, the kept byte and the sensitivity,
  // interleaved primary, secondary.
  const size_t at = 4 + 2 + 4 + 9 + 2 + 2 * 10 + 140 + 480 + 3;
  // Interleaving puts primary entry i at at + 2 * i and secondary entry i one byte later. With at
  // = 664, primary entry 5 is byte 674.
  ASSERT_EQ(f[at + 2 * 5], 255);  // the primary order's divider
  f[at + 2 * 5] = 3;              // slot 3 twice, no divider
  dir.write("odd.plr", f);
  set_callsign("odd");
  ASSERT_EQ(player_file_read(), 0);
  const uint8_t primary_default[AUTOSELECT_ORDER_SIZE] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255};
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++)
    EXPECT_EQ(Primary_autoselect_order[i], primary_default[i]);
  // The secondary order of the file was sound and is kept.
  EXPECT_EQ(Secondary_autoselect_order[3], 255);
  // Each order is judged by itself: the damaged primary order does not cost the pilot the
  // secondary one.
  EXPECT_EQ(weapon_order_valid(Secondary_autoselect_order), 1);
}

TEST_F(PilotFile, AFailedWriteKeepsTheOldPilot) {
  dir.write("kept.plr", kit_fixture("v25.plr"));
  set_callsign("kept");
  // Writing to kept.plr is made to fail as on a full disk after 8 bytes, so the failure comes
  // partway through the pilot's data.
  cfile_set_write_fault(CFILE_FAULT_FULL, 8, "kept.plr");
  // The fixture holds skill 3, so a write that got through after all would change the bytes
  // compared below.
  Default_difficulty = 0;
  keys("<ENTER>");  // the box that says so
  EXPECT_EQ(player_file_write(), -1);
  // The fault is global state and would otherwise reach later writes, also those of other tests.
  cfile_set_write_fault(CFILE_FAULT_NONE);
  EXPECT_EQ(kvx_test::replace_leftovers(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(fixture::read_file(dir.path() + "/kept.plr"), kit_fixture("v25.plr"));
}

TEST_F(PilotFile, CallsignsThatAreNoFileNamesAreNeitherReadNorWritten) {
  // A path out of the folder, a dot, an empty name, a space and a subfolder. The write is tried
  // first, so a file it wrongly made could be found by the read.
  for (const char* name : {"../x", "a.b", "", "sp ace", "x/y"}) {
    set_callsign(name);
    EXPECT_EQ(player_file_write(), -1) << name;
    EXPECT_EQ(player_file_read(), -1) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../x.plr"));
  int files = 0;
  // Counts by extension, since the folder may hold files that are not pilots.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files += e.path().extension() == ".plr";
  EXPECT_EQ(files, 0);
}

TEST_F(PilotFile, HighestLevels) {
  set_callsign("hi");
  Highest_level_count = 0;
  Mission_current_file = "kvx";
  ASSERT_EQ(player_file_write(), 0);
  player_set_highest_level(5);
  player_set_highest_level(5);
  // A lower level must not replace a higher one, and repeating a level must not add a second entry
  // for the mission.
  player_set_highest_level(3);
  EXPECT_EQ(player_get_highest_level(), 5);
  EXPECT_EQ(Highest_level_count, 1);
  // A mission name longer than an entry is cut to it.
  Mission_current_file = "averylongname";
  // Asking for the entry of a mission not yet listed adds it: "kvx" holds entry 0, so this one
  // gets 1. Eight of the name's thirteen characters fit.
  EXPECT_EQ(highest_level_entry(), 1);
  EXPECT_STREQ(Highest_levels[1].mission, "averylon");
  // The 301st mission reuses entry 299.
  Highest_level_count = MAX_HIGHEST_LEVELS;
  Mission_current_file = "new";
  // With the table full at 300, the last entry is handed out again and the count stays, so the
  // index never passes the table.
  EXPECT_EQ(highest_level_entry(), MAX_HIGHEST_LEVELS - 1);
  EXPECT_EQ(Highest_level_count, MAX_HIGHEST_LEVELS);
  Mission_current_file = "";
}

TEST_F(PilotFile, TheGuideBotNameWrittenIsThePilotsOwn) {
  dir.write("gb.plr", kit_fixture("v25.plr"));
  set_callsign("gb");
  ASSERT_EQ(player_file_read(), 0);
  // Changes only the name in use. The read also filled Guidebot_name_saved, and the file must keep
  // that name, as the second read shows.
  std::snprintf(Guidebot_name, sizeof Guidebot_name, "%s", "ANGRY");
  ASSERT_EQ(player_file_write(), 0);
  ASSERT_EQ(player_file_read(), 0);
  EXPECT_STREQ(Guidebot_name, "HALVERN");
}

TEST_F(PilotFile, NewPilotSettings) {
  // The menu's cursor starts from this type, so three steps down reach type 3 and one step up from
  // there reaches type 2.
  Config_control_type = 0;
  // Type 3 gets its box (choose another), type 2 the calibration notice.
  keys("<DOWN><DOWN><DOWN><ENTER><ENTER><UP><ENTER><ENTER>");
  EXPECT_EQ(pilot_new_settings(), 1);
  EXPECT_EQ(Config_control_type, 2);
  EXPECT_EQ(Default_difficulty, 1);
  EXPECT_EQ(Highest_level_count, 1);
  EXPECT_EQ(Highest_levels[0].level, 1);
  EXPECT_EQ(Config_stick_sensitivity, 8);
  EXPECT_EQ(Digit_key_bindings[0], KEY_1);
  EXPECT_EQ(Primary_autoselect_order[0], 9);
  // Leaving the menu with Escape makes the call return 0, which tells the caller that no settings
  // were chosen.
  keys("<ESC>");
  EXPECT_EQ(pilot_new_settings(), 0);
}

}  // namespace
