// The kit's first-generation mission: its level read as a first-generation
// level (a reactor, the exit door that the reactor's end opens and the
// tunnel behind it), and in the real program: the only one of the kit's
// second missions in the data folder's missions, chosen in the mission
// list, its level flown with the first game's pictures on its walls, floor
// and ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "device_frames.h"
#include "kvx_test.h"
#include "main/assets/firstgen.h"
#include "main/game/mission.h"
#include "main/mine/level.h"
#include "main/mine/mine_reader.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "tools/frameview/kit_scene.h"

namespace fs = std::filesystem;

namespace {

// The level seen from its player start as the device shows it, with the
// first game's pictures or with this game's pictures for their textures.
device_frames::frame start_view(bool first_gen) {
  static kitscene::headless_screen headless;
  Screen = &headless.scr;
  if (!kitscene::start(KVX_DATA_DIR)) return {};
  cfile_set_hog_dir(KVX_DATA_DIR);
  if (!cfile_use_mission_hog("missions/kvx1.hog") || !kitscene::load_level("kvx1-1.rkl")) return {};
  piggy_reload_level_textures();
  if (first_gen) piggy_load_first_gen_textures();
  frame_render_and_show();
  device_frames::frame f = device_frames::shown_on_device(
      headless.scr.cv.bm.data, headless.scr.cv.bm.row_size, Game_palette);
  piggy_switch_pigfile(Piggy_pig_name);
  piggy_free_replacements();
  cfile_use_mission_hog(nullptr);
  return f;
}

TEST(OldMine, ItsLevelHasAReactorAndAnExitThatTheReactorsEndOpens) {
  static kitscene::headless_screen headless;
  Screen = &headless.scr;
  ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  cfile_set_hog_dir(KVX_DATA_DIR);
  ASSERT_EQ(cfile_use_mission_hog("missions/kvx1.hog"), 1);
  ASSERT_EQ(read_level_file("kvx1-1.rkl"), LEVEL_READ_OK);
  cfile_use_mission_hog(nullptr);
  EXPECT_EQ(Gamesave_current_version, 1);
  EXPECT_STREQ(Current_level_palette, "durozi.256");
  int reactors = 0, players = 0;
  for (int i = 0; i <= Highest_object_index; i++) {
    reactors += Object_table[i].type == OBJECT_TYPE_REACTOR;
    players += Object_table[i].type == OBJECT_TYPE_PLAYER;
  }
  EXPECT_EQ(reactors, 1);
  EXPECT_EQ(players, 1);
  // The exit door carries the exit trigger, and the reactor's list opens it.
  int exit_wall = -1;
  for (int w = 0; w < Num_walls; w++)
    if (Wall_table[w].trigger >= 0 &&
        Trigger_table[Wall_table[w].trigger].type == TRIGGER_TYPE_EXIT)
      exit_wall = w;
  ASSERT_GE(exit_wall, 0);
  const wall& door = Wall_table[exit_wall];
  EXPECT_EQ(door.type, WALL_TYPE_DOOR);
  ASSERT_EQ(Reactor_triggers.num_links, 1);
  const int seg = Reactor_triggers.seg[0], side = Reactor_triggers.side[0];
  EXPECT_TRUE((seg == door.segnum && side == door.sidenum) ||
              Segment_table[seg].children[side] == door.segnum);
  // Behind the door the tunnel leads out of the mine.
  // (the trigger is on both sides of the door: the one facing away from the
  // reactor's side leads on).
  bool out = false;
  for (int w = 0; w < Num_walls; w++) {
    if (Wall_table[w].trigger != door.trigger) continue;
    int at = Segment_table[Wall_table[w].segnum].children[Wall_table[w].sidenum], steps = 0;
    while (at >= 0 && steps++ < 10) at = Segment_table[at].children[Wall_table[w].sidenum];
    out |= at == SEGMENT_OUTSIDE;
  }
  EXPECT_TRUE(out);
}

TEST(OldMine, TheFirstGenerationMissionIsChosenAndShowsTheFirstGamesPictures) {
  const device_frames::frame old_view = start_view(true), plain_view = start_view(false);
  ASSERT_FALSE(old_view.empty());
  ASSERT_LT(device_frames::colours_alike(old_view, plain_view), 0.5)
      << "the two views must tell the pictures apart";
  kvx_test::scratch_dir root;
  fs::create_directories(root.path / "data/missions");
  for (const char* f : {"kvx1.msn", "kvx1.hog"})
    fs::copy_file(fs::path(KVX_DATA_DIR) / "missions" / f, root.path / "data/missions" / f);
  // (The kit's other second missions are left out of the copy.) A new
  // pilot, its control type, New game; the mission list: the kit's mission
  // first, then the old mine; the difficulty; four seconds of
  // flight; Escape and "yes" leave to the main menu, Quit ends the program.
  const std::string keys =
      "kvx<ENTER><ENTER><ENTER><WAIT 500><DOWN><ENTER><ENTER><WAIT 4000><ESC><WAIT "
      "500><ENTER><WAIT 500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_kvx_on_kit(root, keys);
  ASSERT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  const auto frames = device_frames::read_frames(root.path);
  size_t old_frames = 0, plain_frames = 0;
  double best = 0;
  for (const auto& f : frames) {
    const double old_share = device_frames::colours_alike(f, old_view);
    best = std::max(best, old_share);
    old_frames += old_share >= 0.6;
    plain_frames += device_frames::colours_alike(f, plain_view) >= 0.6;
  }
  EXPECT_GE(old_frames, 10u) << "the old mine was not flown with the first game's pictures: at "
                                "best "
                             << best << " of its colours";
  EXPECT_EQ(plain_frames, 0u) << "frames with this game's pictures in their place";
  const std::string log = kvx_test::read_file(root.file("stdout.txt"));
  EXPECT_EQ(log.find("Failed loading karvane.pig"), std::string::npos) << log;
}

}  // namespace
