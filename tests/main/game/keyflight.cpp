// The real program flown by held keys of the binding tables: a new game
// on the kit's mission, Accelerate held, and the frames that show the next
// door beyond the one the ship starts facing. A drone waits before the
// first door and robots are solid: Fire primary is held too until it is
// shot away. Slide left held instead carries the ship over the energy
// powerup beside its start, and the game says it took it.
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
// difficulty, then `flight`, then Escape, "yes" and Quit; its frames, and
// in `log` what it wrote to its stdout.txt (the HUD's messages among it).
// The ship is invulnerable: a hit's flash would change the frames' colours.
std::vector<device_frames::frame> run_kvx(const std::string& flight, std::string* log = nullptr) {
  kvx_test::scratch_dir root;
  const std::string keys =
      "kvx<ENTER><ENTER><ENTER><ENTER>" + flight + "<ESC><WAIT 500><ENTER><WAIT 500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_kvx_on_kit(root, keys, {"-invulnerability"});
  EXPECT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  if (log) *log = kvx_test::read_file(root.file("stdout.txt"));
  return device_frames::read_frames(root.path);
}

// The share of the frame's pixels whose blue clearly outweighs their green
// and is more than twice their red: the colour of the kit's blue door (not
// the purple of a powerup or of the ship's arrival).
double blue_share(const device_frames::frame& f) {
  size_t n = 0;
  for (uint16_t p : f) {
    const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    n += b > 2 * r && b > g + 16;
  }
  return f.empty() ? 0 : static_cast<double>(n) / static_cast<double>(f.size());
}

TEST(KeyFlight, TheHeldAccelerateKeyFliesTheShipPastTheFirstDoor) {
  static kitscene::headless_screen headless;
  Screen = &headless.scr;
  ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  ASSERT_TRUE(kitscene::load_level("k2kit-1.rl2"));
  frame_render_and_show();
  const device_frames::frame view = device_frames::shown_on_device(
      headless.scr.cv.bm.data, headless.scr.cv.bm.row_size, Game_palette);
  // The first door on from a point: where a ray ahead meets it.
  const object& ship = *Local_player_object;
  auto door_ahead = [&](const vector& from, int segnum) {
    vector far;
    vec_scale_add(&far, &from, &ship.orient.forward, 400 * F1_0);
    fvi_request fq{&from, &far, segnum, 0, -1, nullptr, 0};
    fvi_result hit{};
    EXPECT_EQ(fvi_find_intersection(&fq, &hit), FVI_HIT_WALL);
    const int door = Segment_table[hit.hit_side_segment].sides[hit.hit_side].wall;
    EXPECT_GE(door, 0);
    EXPECT_EQ(door >= 0 ? Wall_table[door].type : -1, WALL_TYPE_DOOR);
    return hit;
  };
  // The view of the next door, the blue one, from close before it, beyond
  // the door the start faces: the ship comes to rest there. The first
  // door and the start's corridor are not blue, this one is.
  const fvi_result first = door_ahead(ship.pos, ship.segnum);
  ASSERT_FALSE(HasFailure());
  kitscene::pose beyond{
      Segment_table[first.hit_side_segment].children[first.hit_side], {}, ship.orient};
  segment_center_point(&beyond.pos, &Segment_table[beyond.segnum]);
  const fvi_result next = door_ahead(beyond.pos, beyond.segnum);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(Wall_table[Segment_table[next.hit_side_segment].sides[next.hit_side].wall].keys,
            WALL_KEY_BLUE);
  kitscene::pose before_next{next.hit_side_segment, {}, ship.orient};
  vec_scale_add(&before_next.pos, &next.hit_point, &ship.orient.forward, -15 * F1_0);
  kitscene::place(before_next);
  frame_render_and_show();
  const device_frames::frame door_view = device_frames::shown_on_device(
      headless.scr.cv.bm.data, headless.scr.cv.bm.row_size, Game_palette);
  ASSERT_GE(blue_share(door_view), 0.5);
  ASSERT_LE(blue_share(view), 0.2);
  // Flight frames (from the first alike the start view on) that show the
  // blue door close: none while the ship waits, some while the binding table's
  // Accelerate key (A) is held (and Fire primary, left Ctrl, for the first
  // two seconds).
  auto blue_door_frames = [&](const std::string& flight) {
    const auto frames = run_kvx(flight);
    size_t f = 0;
    while (f < frames.size() && device_frames::colours_alike(frames[f], view) < 0.6) f++;
    EXPECT_LT(f, frames.size()) << "the level was never shown";
    int n = 0;
    for (; f < frames.size(); f++) n += blue_share(frames[f]) >= 0.4;
    return n;
  };
  EXPECT_EQ(blue_door_frames("<WAIT 4000>"), 0);
  // The key goes down well after the level has started: the start flushes
  // the keys, and a sanitizer build on a busy machine can take seconds to
  // load the level.
  EXPECT_GE(blue_door_frames("<WAIT 6000><PRESS LCTRL><PRESS A><WAIT 2000><RELEASE LCTRL>"
                             "<WAIT 3000><RELEASE A>"),
            1);
}

TEST(KeyFlight, SlidingLeftFromTheStartTakesTheEnergyBesideIt) {
  // The energy powerup lies low in the start room's cell to the left of
  // the ship's: the Slide left key (keypad 1) carries the ship over it.
  std::string waited, slid;
  run_kvx("<WAIT 7000>", &waited);
  EXPECT_EQ(waited.find("Energy now at"), std::string::npos) << waited;
  const auto frames = run_kvx("<WAIT 6000><PRESS PAD1><WAIT 1500><RELEASE PAD1><WAIT 1000>", &slid);
  EXPECT_NE(slid.find("Energy now at"), std::string::npos) << slid;
  EXPECT_FALSE(frames.empty());
}

}  // namespace
