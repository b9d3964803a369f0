// Every file the game writes, on a full disk (writes fail after 64 bytes),
// a disk that fails only at close, a read-only folder and failing renames:
// the earlier file is whole afterwards, no temporary file is left and the
// player is told in the game's own words.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/pcx.h"
#include "kit_mission_fixture.h"
#include "kvx_test.h"
#include "main/assets/text.h"
#include "main/game/config.h"
#include "main/game/debugkeys.h"
#include "main/game/levelstart.h"
#include "main/game/pause.h"
#include "main/game/pilot.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/menus/demo.h"
#include "main/menus/dialog.h"
#include "main/menus/scores.h"
#include "main/render/frame.h"
#include "platform/key.h"
#include "support/cfile.h"

namespace fs = std::filesystem;

namespace {

constexpr fix FRAME = F1_0 / 30;

struct fault_case {
  const char* what;
  cfile_fault_kind fault;
  int bytes;
  const char* match = "";  // the names it strikes
};

const fault_case Faults[] = {
    {"a disk full after 64 bytes", CFILE_FAULT_FULL, 64},
    {"a disk failing at close", CFILE_FAULT_CLOSE, 0},
    {"a read-only folder", CFILE_FAULT_READ_ONLY, 0},
    {"failing renames", CFILE_FAULT_RENAME, 0},
    // The earlier file steps aside, the new one cannot take its place.
    {"a new file that cannot be renamed", CFILE_FAULT_RENAME, 0, "tmp"},
};

class WriteFaults : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    fs::create_directories(data.path / "shots");
    Player_num = 0;
    Player_records[0] = player{};
    std::strcpy(Player_records[0].callsign, "kept");
    Demo_state = DEMO_STATE_NONE;
    Message_box_text[0] = 0;
  }
  void TearDown() override {
    cfile_set_write_fault(CFILE_FAULT_NONE);
    Demo_state = DEMO_STATE_NONE;
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    canvas_select(nullptr);
    KitMission::TearDown();
  }
  // Files a failed write may have left in either folder.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    for (const fs::path& root : {data.path, device_root.path})
      for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_symlink()) continue;
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".tmp" || e.path().extension() == ".old" ||
            name == "tmpdemo.dem")
          out.push_back(e.path().string());
      }
    return out;
  }
};

// One file the game writes: where its earlier copy lies, how the game writes
// it (with the keys that answer its boxes) and the text that tells of a
// failure.
struct written_file {
  const char* what;
  std::string earlier;  // relative to the data folder, or the device root when rooted
  bool rooted;
  std::function<void(const fault_case&)> write;
  std::function<std::string(const fault_case&)> told;
};

TEST_F(WriteFaults, EveryFileTheGameWritesKeepsItsEarlierCopyAndTellsThePlayer) {
  const std::string plr_text = Game_text[TXT_PILOT_NOT_SAVED];
  const std::string pcx_text = pcx_error_text(PCX_ERROR_WRITING);
  auto last_box = [](const fault_case&) { return std::string(Message_box_text); };
  canvas shot_canvas{};
  std::vector<uint8_t> pixels(320 * 200, 7);
  shot_canvas.bm.w = 320;
  shot_canvas.bm.h = 200;
  shot_canvas.bm.row_size = 320;
  shot_canvas.bm.type = BITMAP_LINEAR;
  shot_canvas.bm.data = pixels.data();

  const written_file files[] = {
      {"the pilot", "kept.plr", false,
       [](const fault_case&) {
         // The configuration is written first: two boxes.
         keys("<ENTER><ENTER>");
         EXPECT_EQ(player_file_write(), -1);
       },
       last_box},
      {"the configuration", "karvane.cfg", false,
       [](const fault_case&) {
         keys("<ENTER>");
         EXPECT_EQ(config_write(), 1);
       },
       last_box},
      {"the high scores", "karvane.hi", true,
       [](const fault_case&) {
         high_scores_defaults(&High_scores);
         keys("<ENTER>");
         EXPECT_EQ(high_scores_save(), 1);
       },
       last_box},
      {"a demo", "demos/run8.dem", false,
       [](const fault_case& f) {
         std::strcpy(Demo_last_name, "run7");  // the name proposed is run8
         cfile_set_write_fault(CFILE_FAULT_NONE);
         ASSERT_EQ(game_start_new(1), 1);
         game_setup();
         Last_frame_time = FRAME;
         cfile_set_write_fault(f.fault, f.bytes, f.match);
         if (f.fault == CFILE_FAULT_READ_ONLY) {
           keys("<ENTER>");  // no recording begins
           demo_start_recording();
           EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
           return;
         }
         // Written in part: the name of the earlier demo is refused, Escape
         // drops the recording. Whole but not renamed: the box, then done.
         keys(f.fault == CFILE_FAULT_RENAME ? "<ENTER><ENTER>" : "<ENTER><ENTER><ESC>");
         demo_start_recording();
         for (int i = 0; i < 20 && Demo_state == DEMO_STATE_RECORDING; i++) {
           demo_record_start_frame(Frames_rendered++, FRAME);
           if (Demo_state == DEMO_STATE_RECORDING) demo_record_viewer_object(Local_player_object);
         }
         demo_stop_recording();
         EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
       },
       last_box},
      {"a screenshot", "screen00.pcx", false,
       [&](const fault_case&) {
         // Every name is taken: the count's own is written over.
         for (int i = 1; i < SCREENSHOT_LIMIT; i++) {
           char name[16];
           std::snprintf(name, sizeof name, "screen%02d.pcx", i);
           kvx_test::write_file(data.file(name), "x");
         }
         Screenshot_count = 0;
         canvas_select(&shot_canvas);
         EXPECT_NE(screenshot_save(1), PCX_ERROR_NONE);
         canvas_select(nullptr);
       },
       [](const fault_case&) { return std::string(Screenshot_message); }},
      {"a captured frame", "shots/frm0000.pcx", false,
       [&](const fault_case& f) {
         std::snprintf(Movie_capture_dir, sizeof Movie_capture_dir, "%s", "shots\\");
         Movie_capture_file_number = 0;
         cfile_set_write_fault(CFILE_FAULT_NONE);
         keys("<ENTER>");
         movie_frame_capture_toggle();
         ASSERT_EQ(Movie_capture_on, 1);
         canvas_select(&shot_canvas);
         movie_frame_capture();
         movie_frame_capture();
         canvas_select(nullptr);
         cfile_set_write_fault(f.fault, f.bytes, f.match);
         keys("<ENTER>");
         movie_frame_capture_toggle();
         EXPECT_EQ(Movie_capture_on, 0);
         EXPECT_EQ(Movie_capture_count, 0);
         EXPECT_EQ(Movie_capture_file_number, 0) << "the failed frame comes first next time";
         std::snprintf(Movie_capture_dir, sizeof Movie_capture_dir, ".\\");
       },
       last_box},
  };
  const std::string expected_text[] = {
      plr_text,
      Game_text[TXT_CONFIG_NOT_SAVED],
      Game_text[TXT_HIGH_SCORES_NOT_WRITTEN],
      "",  // by fault, below
      pcx_text,
      pcx_text,
  };
  const std::string earlier_bytes = "the earlier file, whole";
  for (size_t i = 0; i < std::size(files); i++) {
    const written_file& file = files[i];
    for (const fault_case& f : Faults) {
      SCOPED_TRACE(std::string(file.what) + " on " + f.what);
      const std::string path =
          (file.rooted ? device_root.path : data.path).string() + "/" + file.earlier;
      // The pilot's write writes the configuration too.
      const bool pilot = file.earlier == "kept.plr";
      if (pilot) kvx_test::write_file(data.file("karvane.cfg"), "DigiVolume=1\n");
      kvx_test::write_file(path, earlier_bytes);
      Message_box_text[0] = 0;
      cfile_set_write_fault(f.fault, f.bytes, f.match);
      file.write(f);
      cfile_set_write_fault(CFILE_FAULT_NONE);
      EXPECT_EQ(key_script_pending(), 0) << "a box the player was to see was not shown";
      key_script_set("");
      EXPECT_EQ(kvx_test::read_file(path), earlier_bytes);
      if (pilot) {
        EXPECT_EQ(kvx_test::read_file(data.file("karvane.cfg")), "DigiVolume=1\n");
      }
      EXPECT_EQ(leftovers(), std::vector<std::string>{});
      std::string want = expected_text[i];
      if (want.empty())
        want = f.fault == CFILE_FAULT_READ_ONLY ? "Cannot open demo temp file"
               : f.fault == CFILE_FAULT_RENAME  ? Game_text[TXT_DEMO_NOT_WRITTEN]
                                                : Game_text[TXT_DEMO_NAME_TAKEN];
      const std::string told = file.told(f);
      EXPECT_NE(told.find(want), std::string::npos) << told;
      EXPECT_EQ(told.find(Game_text[TXT_SCREENSHOT_SAVED_AS]), std::string::npos) << told;
      fs::remove(path);
    }
  }
}

// A new pilot in a read-only data folder: the player is told that neither
// the configuration nor the pilot could be saved before the name is asked
// again.
TEST_F(WriteFaults, ANewPilotInAReadOnlyFolderIsToldSo) {
  Player_records[0].callsign[0] = 0;
  cfile_set_write_fault(CFILE_FAULT_READ_ONLY);
  // The name, the keyboard as controls, the two boxes.
  keys("new<ENTER><ENTER><ENTER><ENTER>");
  EXPECT_EQ(pilot_create_new(1), 1);
  cfile_set_write_fault(CFILE_FAULT_NONE);
  EXPECT_NE(std::string(Message_box_text).find(Game_text[TXT_PILOT_NOT_SAVED]), std::string::npos)
      << Message_box_text;
  EXPECT_FALSE(fs::exists(data.path / "new.plr"));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

}  // namespace
