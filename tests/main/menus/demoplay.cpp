// Interpolated demo playback: the kit's demo played on a device four times
// faster than the recording, with interpolation on, shows every object
// between the pose it showed last and its pose in the next recorded frame
// (as plain playback shows the recorded frames), and nearly at that pose
// in the last real frame before the recorded frame is passed; the frame capture switches
// interpolation off while it runs during playback and on when it ends.
#include "main/menus/demoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "../game/kit_mission_fixture.h"
#include "kvx_test.h"
#include "main/game/debugkeys.h"
#include "main/game/gametime.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/menus/demo.h"
#include "main/menus/demoread.h"
#include "main/mine/object.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/cfile.h"

namespace fs = std::filesystem;

namespace {

uint32_t Now_ms = 20000;
uint32_t test_clock() { return Now_ms; }
void test_sleep(uint32_t ms) { Now_ms += ms; }

// The kit's demo was recorded at 20 frames a second.
constexpr fix RECORDED_FRAME = F1_0 / 20;

class DemoPlay : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    cfile_set_hog_dir(KVX_DATA_DIR);
    Player_records[0] = player{};
    std::strcpy(Player_records[0].callsign, "pilot");
    Player_num = 0;
    Demo_state = DEMO_STATE_NONE;
    Demo_interpolate = 0;
    timer_set_clock(test_clock);
    timer_set_clock_sleep(test_sleep);
  }
  void TearDown() override {
    Demo_state = DEMO_STATE_NONE;
    Demo_interpolate = 0;
    key_script_set(nullptr);
    key_clear_all();
    timer_set_clock_sleep(nullptr);
    timer_set_clock(nullptr);
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    KitMission::TearDown();
  }
  static bool start() {
    try {
      demo_start_playback("karvane.dem");
    } catch (const restart_point&) {
      return false;
    }
    return Demo_state == DEMO_STATE_PLAYBACK;
  }
  static bool play_frame() {
    try {
      demo_playback_frame();
    } catch (const restart_point&) {
      return false;
    }
    return true;
  }
};

struct pose {
  vector pos;
  vector forward;
};

pose ship() { return {Object_table[0].pos, Object_table[0].orient.forward}; }

// v lies between a and b, component by component (a rounding unit aside).
bool between(fix v, fix a, fix b) { return v >= std::min(a, b) - 2 && v <= std::max(a, b) + 2; }
bool between(const vector& v, const vector& a, const vector& b) {
  return between(v.x, a.x, b.x) && between(v.y, a.y, b.y) && between(v.z, a.z, b.z);
}
bool same(const vector& a, const vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(DemoPlay, InterpolatedPlaybackShowsPosesBetweenTheRecordedFrames) {
  // The recorded poses: plain playback at the recorded rate reads one frame
  // per real frame.
  std::map<int, pose> recorded;
  Last_frame_time = RECORDED_FRAME;
  ASSERT_TRUE(start());
  do recorded[Demo_frame_number] = ship();
  while (play_frame());
  ASSERT_GT(recorded.size(), 100u);

  Demo_interpolate = 1;
  Last_frame_time = RECORDED_FRAME / 4;
  ASSERT_TRUE(start());
  pose shown = ship();
  int frames = 0, interpolated = 0, reached = 0, checked = 0;
  int last_frame_number = Demo_frame_number;
  bool was_interpolating = false;
  while (play_frame()) {
    ASSERT_LT(++frames, 1000);
    const pose now = ship();
    if (Demo_sync_method == 2) {
      const auto next = recorded.find(Demo_frame_number + 1);
      ASSERT_NE(next, recorded.end()) << "frame " << Demo_frame_number;
      const pose& target = next->second;
      SCOPED_TRACE("recorded frame " + std::to_string(Demo_frame_number));
      // From the pose shown last toward the next recorded pose, never past it.
      EXPECT_TRUE(between(now.pos, shown.pos, target.pos));
      // The forward vector turns between the two.
      const fix turned = vec_dot(&shown.forward, &target.forward);
      EXPECT_GE(vec_dot(&now.forward, &target.forward), turned - F1_0 / 64);
      EXPECT_GE(vec_dot(&now.forward, &shown.forward), turned - F1_0 / 64);
      checked++;
      interpolated += !same(now.pos, shown.pos) && !same(now.pos, target.pos);
      EXPECT_GE(Demo_frame_number, last_frame_number) << "playback runs forward";
      // The last real frame of a recorded frame showed nearly its end pose.
      const auto ended = recorded.find(last_frame_number),
                 end = recorded.find(last_frame_number + 1);
      if (was_interpolating && Demo_frame_number != last_frame_number && ended != recorded.end() &&
          end != recorded.end()) {
        const fix step = vec_distance(&ended->second.pos, &end->second.pos);
        EXPECT_LE(vec_distance(&shown.pos, &end->second.pos), step / 64 + 4);
        reached += step > F1_0 / 4;
      }
    }
    was_interpolating = Demo_sync_method == 2;
    last_frame_number = Demo_frame_number;
    shown = now;
  }
  EXPECT_EQ(Demo_state, DEMO_STATE_NONE);
  // About four real frames a recorded frame: the demo's 119 frames.
  EXPECT_GT(frames, 300);
  EXPECT_GT(checked, 250);
  EXPECT_GT(interpolated, checked / 2) << "most real frames show a pose between two recorded ones";
  EXPECT_GT(reached, 30) << "recorded frames that moved the ship";
}

TEST_F(DemoPlay, WithoutInterpolationAFastDeviceShowsTheRecordedFrames) {
  std::map<int, pose> recorded;
  Last_frame_time = RECORDED_FRAME;
  ASSERT_TRUE(start());
  do recorded[Demo_frame_number] = ship();
  while (play_frame());

  Last_frame_time = RECORDED_FRAME / 4;
  ASSERT_TRUE(start());
  int frames = 0;
  while (play_frame()) {
    ASSERT_LT(++frames, 1000);
    const auto at = recorded.find(Demo_frame_number);
    ASSERT_NE(at, recorded.end());
    EXPECT_TRUE(same(ship().pos, at->second.pos)) << "frame " << Demo_frame_number;
  }
  EXPECT_EQ(Demo_sync_method, 2);
  EXPECT_LT(frames, 130) << "one recorded frame per real frame";
}

// Playback waits out the rest of a recorded frame longer than the real
// one, but never longer than the longest frame the clock gives: a damaged
// demo's frame time of minutes does not stall the game.
TEST_F(DemoPlay, PacingWaitsTheRecordedFrameAtMostTheLongestFrame) {
  Last_frame_time = RECORDED_FRAME / 2;
  for (fix recorded : {RECORDED_FRAME, FRAME_TIME_MAX, i2f(200), fix{0x7fffffff}}) {
    SCOPED_TRACE(recorded);
    Demo_first_frame = 0;
    const uint32_t before = Now_ms;
    demo_pace_frame(recorded);
    EXPECT_EQ(Now_ms - before,
              timer_fix_to_ms(std::min(recorded, FRAME_TIME_MAX) - Last_frame_time));
    EXPECT_EQ(Game_time_pause_depth, 0);
  }
}

TEST_F(DemoPlay, FrameCaptureSwitchesInterpolationOffWhileItRuns) {
  Last_frame_time = RECORDED_FRAME;
  ASSERT_TRUE(start());
  Demo_interpolate = 1;
  // The directory prompt accepted as it stands.
  std::strcpy(Movie_capture_dir, "shots");
  keys("<ENTER>");
  movie_frame_capture_toggle();
  ASSERT_EQ(Movie_capture_on, 1);
  EXPECT_EQ(Demo_interpolate, 0);
  movie_frame_capture_toggle();
  EXPECT_EQ(Movie_capture_on, 0);
  EXPECT_EQ(Demo_interpolate, 1);
  // A second capture finds its buffer made and still switches it off.
  keys("<ENTER>");
  movie_frame_capture_toggle();
  ASSERT_EQ(Movie_capture_on, 1);
  EXPECT_EQ(Demo_interpolate, 0);
  movie_frame_capture_toggle();
  EXPECT_EQ(Demo_interpolate, 1);
  // Outside playback the switch stays as it is.
  Demo_state = DEMO_STATE_NONE;
  Demo_interpolate = 0;
  keys("<ENTER>");
  movie_frame_capture_toggle();
  movie_frame_capture_toggle();
  EXPECT_EQ(Demo_interpolate, 0);
}

}  // namespace
