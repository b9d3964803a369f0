// The configuration file: the kit's golden file read and written back,
// limits, line ends, the defaults without a file, failed writes.
#include "main/game/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "kvx_test.h"
#include "main/assets/asset_fixture.h"
#include "main/game/player.h"
#include "main/menus/detail.h"
#include "main/menus/songs.h"
#include "platform/joy.h"
#include "support/cfile.h"

using fixture::DataDir;

namespace {

std::string read_text(const std::string& path) { return kvx_test::read_file(path); }

// Each test gets its own data directory. The options and the callsign are cleared because
// config_read looks at "-volume" and config_write stores the callsign, so values from other tests
// would show in the results.
class Config : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::set_args({});
    Player_records[Player_num].callsign[0] = 0;
  }
  DataDir dir;
};

TEST_F(Config, GoldenFileReadsAndWritesBackTheSame) {
  // Works on a copy, so that removing and rewriting the file leaves the kit's fixture as it is.
  std::filesystem::copy_file(KVX_DATA_DIR "/fixtures/karvane.cfg", dir.path() + "/karvane.cfg");
  ASSERT_EQ(config_read(), 0);
  EXPECT_EQ(Config_digital_volume, 5);
  EXPECT_EQ(Config_music_volume, 3);
  EXPECT_EQ(Redbook_enabled, 0);
  EXPECT_EQ(Config_cd_music_volume, 6);
  EXPECT_EQ(Config_stereo_reverse, 1);
  EXPECT_EQ(gamma_get_level(), 4);
  EXPECT_EQ(Config_detail_level, 5);
  // On the "DetailLevel" line these six values follow the level itself.
  const int custom[6] = {1, 2, 3, 4, 3, 2};
  for (int i = 0; i < 6; i++) EXPECT_EQ(Custom_detail_values[i], custom[i]);
  int mn[4], ce[4], mx[4];
  joystick_get_calibration(mn, ce, mx);
  // One value is taken from each of the three lists, each at a different axis, so lists read in
  // the wrong order would show.
  EXPECT_EQ(mn[3], -4);
  EXPECT_EQ(ce[0], 5);
  EXPECT_EQ(mx[2], 300);
  EXPECT_STREQ(Config_last_player, "kvx");
  EXPECT_STREQ(Config_last_mission, "Karvane 2 Demo");
  EXPECT_EQ(Config_headset_type, 2);
  EXPECT_EQ(Config_headset_resolution, 3);
  EXPECT_EQ(Config_headset_tracking, 1);
  // The writer takes the pilot's callsign for "LastPlayer".
  std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "kvx");
  const std::string golden = read_text(dir.path() + "/karvane.cfg");
  // The text is kept and the file removed before writing, so the comparison can only pass if
  // config_write makes the whole file anew, with the same order of keys and the same line ends.
  std::filesystem::remove(dir.path() + "/karvane.cfg");
  ASSERT_EQ(config_write(), 0);
  EXPECT_EQ(read_text(dir.path() + "/karvane.cfg"), golden);
  // No temporary or set-aside file is left behind.
  EXPECT_EQ(kvx_test::replace_leftovers(dir.path()), std::vector<std::string>{});
}

TEST_F(Config, MissingFileGivesTheDefaults) {
  // Stale values go in first, to show that config_read itself sets the defaults. It returns 1 when
  // there is no file and 0 when one was read.
  Config_digital_volume = 2;
  std::snprintf(Config_last_player, sizeof Config_last_player, "%s", "old");
  EXPECT_EQ(config_read(), 1);
  EXPECT_EQ(Config_digital_volume, 8);
  EXPECT_EQ(Config_music_volume, 8);
  EXPECT_EQ(Config_cd_music_volume, 8);
  EXPECT_STREQ(Config_last_player, "");
  EXPECT_EQ(Config_control_type, 0);
}

TEST_F(Config, ValuesAreBroughtIntoTheirRanges) {
  struct range_case {
    const char* line;
    const int* value;
    int expected;
  };
  // Volumes run from 0 to 8, the detail level from 0 to 5 and the custom values from 0 to 4. In
  // "5,9,-1,2,2,2,7" the 5 is the level, so the first custom value is 9, cut to 4, and the second
  // is -1, raised to 0.
  const range_case cases[] = {
      {"DigiVolume=12", &Config_digital_volume, 8},
      {"DigiVolume=-3", &Config_digital_volume, 0},
      {"MidiVolume=99", &Config_music_volume, 8},
      {"RedbookVolume=-1", &Config_cd_music_volume, 0},
      {"DetailLevel=9", &Config_detail_level, 5},
      {"DetailLevel=-2", &Config_detail_level, 0},
      {"DetailLevel=3", &Config_detail_level, 3},
      {"DetailLevel=5,9,-1,2,2,2,7", &Custom_detail_values[0], 4},
      {"DetailLevel=5,9,-1,2,2,2,7", &Custom_detail_values[1], 0},
  };
  for (const range_case& c : cases) {
    dir.write("karvane.cfg", std::string(c.line) + "\n");
    ASSERT_EQ(config_read(), 0);
    EXPECT_EQ(*c.value, c.expected) << c.line;
  }
  // Gamma has no variable in the table because it is read through a function; 300 is cut to 16.
  dir.write("karvane.cfg", "GammaLevel=300\n");
  ASSERT_EQ(config_read(), 0);
  EXPECT_EQ(gamma_get_level(), 16);
}

TEST_F(Config, VolumeOptionScalesAllThree) {
  dir.write("karvane.cfg", "DigiVolume=1\n");
  // The option is a percentage of the full volume 8 and overrides the file's 1: 50 gives 4, 150 is
  // held at 8 and -20 at 0.
  for (auto [arg, expected] : {std::pair{"50", 4}, {"150", 8}, {"-20", 0}, {"100", 8}}) {
    fixture::set_args({"-volume", arg});
    ASSERT_EQ(config_read(), 0);
    EXPECT_EQ(Config_digital_volume, expected) << arg;
    EXPECT_EQ(Config_music_volume, expected) << arg;
    EXPECT_EQ(Config_cd_music_volume, expected) << arg;
  }
}

TEST_F(Config, LineEndsBlanksAndStrangeLines) {
  // Mixes CR LF, a lone CR, a lone LF and a last line without an end. Leading blanks are dropped,
  // and the empty line, the line without "=" and the unknown key are passed over without stopping
  // the read.
  dir.write("karvane.cfg",
            "  DigiVolume=3\r\n"
            "\r\n"
            "no equals sign here\r\n"
            "Unknown=7\r"
            "MidiVolume=2\r"
            "LastPlayer=abcdefghijk\n"
            "LastMission=" +
                std::string(100, 'm') +
                "\n"
                "digivolume=1\n"
                "RedbookVolume=4");  // no line end at the end
  ASSERT_EQ(config_read(), 0);
  // "digivolume=1" comes later in the file, so a comparison that ignored case would leave 1 here.
  EXPECT_EQ(Config_digital_volume, 3) << "keys are compared case-sensitively";
  EXPECT_EQ(Config_music_volume, 2);
  EXPECT_EQ(Config_cd_music_volume, 4);
  // The callsign is cut to 8 of its 11 letters, and the mission name below to 25 of 100.
  EXPECT_STREQ(Config_last_player, "abcdefgh");
  EXPECT_EQ(std::string(Config_last_mission), std::string(25, 'm'));
}

TEST_F(Config, NeverReadFromAnArchive) {
  kvx_test::write_file(dir.path() + "/karvane2.hog",
                       "KHF" + kvx_test::hog_entry_bytes("karvane.cfg", "DigiVolume=1\n"));
  // The archive must really be open, or the test would pass without showing that its karvane.cfg
  // is ignored.
  ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
  EXPECT_EQ(config_read(), 1);
  EXPECT_EQ(Config_digital_volume, 8);
  cfile_init_main_hog("none.hog");
}

TEST_F(Config, AFailedWriteKeepsTheOldFile) {
  dir.write("karvane.cfg", "DigiVolume=1\n");
  // The disk is full after a few bytes: the write cannot be made whole.
  cfile_set_write_fault(CFILE_FAULT_FULL, 8, "karvane.cfg");
  // The failure is reported on standard output, so it is captured to check the text.
  testing::internal::CaptureStdout();
  EXPECT_EQ(config_write(), 1);
  // The fault is lifted before the checks, so that it cannot reach writes made by later tests.
  cfile_set_write_fault(CFILE_FAULT_NONE);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot write the configuration file"),
            std::string::npos);
  EXPECT_EQ(read_text(dir.path() + "/karvane.cfg"), "DigiVolume=1\n");
  EXPECT_EQ(kvx_test::replace_leftovers(dir.path()), std::vector<std::string>{});
}

TEST_F(Config, TheStereoViewerValuesSurviveARoundTrip) {
  // Three different values, so that two of them swapped on the way in or out would be noticed. The
  // search below also needs the three lines next to each other in this order.
  dir.write("karvane.cfg", "VR_type=7\nVR_resolution=8\nVR_tracking=9\n");
  ASSERT_EQ(config_read(), 0);
  ASSERT_EQ(config_write(), 0);
  const std::string out = read_text(dir.path() + "/karvane.cfg");
  EXPECT_NE(out.find("VR_type=7\nVR_resolution=8\nVR_tracking=9\n"), std::string::npos) << out;
  EXPECT_LT(out.find("JoystickCen"), out.find("JoystickMax"));
}

}  // namespace
