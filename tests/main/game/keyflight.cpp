// The real program flown by a held key of the binding tables: a new game
// on the kit's mission, Accelerate held, and the frames that show the
// segment beyond the door the ship starts facing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_frames.h"
#include "graphics/palette.h"
#include "kvx_test.h"
#include "main/mine/fvi.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/render/frame.h"
#include "tools/frameview/kit_scene.h"

namespace {

// The real program, headless, typing a new pilot, New game and the
// difficulty, then `flight`, then Escape, "yes" and Quit; its frames. The
// ship is invulnerable: a hit's flash would change the frames' colours.
std::vector<device_frames::frame> run_kvx(const std::string& flight) {
  kvx_test::scratch_dir root;
  kvx_test::copy_kit_data(root.path / "data");
  const std::string keys =
      "kvx<ENTER><ENTER><ENTER><ENTER>" + flight + "<ESC><WAIT 500><ENTER><WAIT 500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_command(
      "cd '" + root.str() + "' && env -u KVX_NO_REDIRECT KVX_ROOT='" + root.str() +
      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KVX_KEYS='" + keys + "' KVX_FRAME_DUMP='" +
      root.file("frame") + "' timeout 120 '" KVX_BINARY_DIR "/kvx' -hogdir '" + root.file("data") +
      "' -notitles -maxfps 30 -invulnerability 2>&1");
  EXPECT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  return device_frames::read_frames(root.path);
}

TEST(KeyFlight, TheHeldAccelerateKeyFliesTheShipPastTheFirstDoor) {
  static kitscene::headless_screen headless;
  Screen = &headless.scr;
  ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  ASSERT_TRUE(kitscene::load_level("k2kit-1.rl2"));
  frame_render_and_show();
  const device_frames::frame view = device_frames::shown_on_device(
      headless.scr.cv.bm.data, headless.scr.cv.bm.row_size, Game_palette);
  // The view from the middle of the segment beyond the door the start
  // faces, looking on.
  const object& ship = *Local_player_object;
  vector far = ship.pos;
  vec_scale_add(&far, &ship.pos, &ship.orient.forward, 400 * F1_0);
  fvi_request fq{&ship.pos, &far, ship.segnum, 0, -1, nullptr, 0};
  fvi_result hit{};
  ASSERT_EQ(fvi_find_intersection(&fq, &hit), FVI_HIT_WALL);
  const int door = Segment_table[hit.hit_side_segment].sides[hit.hit_side].wall;
  ASSERT_GE(door, 0);
  ASSERT_EQ(Wall_table[door].type, WALL_TYPE_DOOR);
  kitscene::pose beyond{
      Segment_table[hit.hit_side_segment].children[hit.hit_side], {}, ship.orient};
  segment_center_point(&beyond.pos, &Segment_table[beyond.segnum]);
  kitscene::place(beyond);
  frame_render_and_show();
  const device_frames::frame far_view = device_frames::shown_on_device(
      headless.scr.cv.bm.data, headless.scr.cv.bm.row_size, Game_palette);
  // Flight frames (from the first alike the start view on) that show the
  // segment beyond the door: none while the ship waits, some while the
  // binding table's Accelerate key (A) is held.
  auto beyond_frames = [&](const std::string& flight) {
    const auto frames = run_kvx(flight);
    size_t f = 0;
    while (f < frames.size() && device_frames::colours_alike(frames[f], view) < 0.6) f++;
    EXPECT_LT(f, frames.size()) << "the level was never shown";
    int n = 0;
    for (; f < frames.size(); f++)
      n += device_frames::colours_alike(frames[f], far_view) >= 0.65 &&
           device_frames::colours_alike(frames[f], view) <= 0.45;
    return n;
  };
  EXPECT_EQ(beyond_frames("<WAIT 4000>"), 0);
  // The key goes down well after the level has started: the start flushes
  // the keys, and a sanitizer build on a busy machine can take seconds to
  // load the level.
  EXPECT_GE(beyond_frames("<WAIT 6000><PRESS A><WAIT 4000><RELEASE A>"), 1);
}

}  // namespace
