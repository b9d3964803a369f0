// Interpolated demo playback: the kit's demo played on a device four times
// faster than the recording, with interpolation on, shows every object
// between the pose it showed last and its pose in the next recorded frame
// (as plain playback shows the recorded frames), and nearly at that pose
// in the last real frame before the recorded frame is passed; the frame capture switches
// interpolation off while it runs during playback and on when it ends.
#include "main/menus/demoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
  vector right;
};

pose ship() {
  return {Object_table[0].pos, Object_table[0].orient.forward, Object_table[0].orient.right};
}

// Vectors in units.
struct vec3 {
  double x, y, z;
};
vec3 units(const vector& v) { return {f2fl(v.x), f2fl(v.y), f2fl(v.z)}; }
vec3 minus(vec3 a, vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3 plus(vec3 a, vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3 times(vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3 cross(vec3 a, vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(vec3 a) { return std::sqrt(dot(a, a)); }
vec3 unit(vec3 a) { return times(a, 1 / length(a)); }

// The distance of p from the line through a and b (from a when they meet).
double off_line(const vector& p, const vector& a, const vector& b) {
  const vec3 ab = minus(units(b), units(a)), ap = minus(units(p), units(a));
  const double l = length(ab);
  return l == 0 ? length(ap) : length(cross(ab, ap)) / l;
}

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
  // Four real frames a recorded frame, and three and a half.
  for (const fix real_frame : {RECORDED_FRAME / 4, RECORDED_FRAME * 2 / 7}) {
    SCOPED_TRACE(testing::Message() << "real frames of " << real_frame);
    const bool whole = real_frame == RECORDED_FRAME / 4;
    Last_frame_time = real_frame;
    ASSERT_TRUE(start());
    pose shown = ship();
    int frames = 0, interpolated = 0, reached = 0, checked = 0, blended = 0;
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
        // From the pose shown last toward the next recorded pose, never past
        // it, on the straight way between them (also across a recorded
        // frame: the pose shown goes on from where it was).
        EXPECT_TRUE(between(now.pos, shown.pos, target.pos));
        if (was_interpolating) {
          EXPECT_LE(off_line(now.pos, shown.pos, target.pos), 4.0 / F1_0);
          // The forward vector turns by the share the position moved.
          const vec3 way = minus(units(target.pos), units(shown.pos));
          if (length(way) > 1.0 / 8) {
            const double k = dot(minus(units(now.pos), units(shown.pos)), way) / dot(way, way);
            const vec3 f =
                unit(plus(times(units(shown.forward), 1 - k), times(units(target.forward), k)));
            EXPECT_GT(dot(unit(units(now.forward)), f), 1 - 2e-5) << "share " << k;
            blended++;
          }
        }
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
        if (whole && was_interpolating && Demo_frame_number != last_frame_number &&
            ended != recorded.end() && end != recorded.end()) {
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
    EXPECT_GT(interpolated, checked / 2)
        << "most real frames show a pose between two recorded ones";
    if (whole) {
      EXPECT_GT(reached, 30) << "recorded frames that moved the ship";
    }
    EXPECT_GT(blended, 100);
  }
}

// One interpolation step on its own, at several shares of the way: the
// position moves that share from the pose shown toward the next recorded
// one, the orientation turns halfway at a half; the read position stays.
TEST_F(DemoPlay, InterpolateFrameMovesTheShareOfTheWay) {
  std::map<int, pose> recorded;
  Last_frame_time = RECORDED_FRAME;
  ASSERT_TRUE(start());
  do recorded[Demo_frame_number] = ship();
  while (play_frame());
  // The recorded frame after which the moving ship's right vector turns most.
  int from = -1;
  double turn = 1;
  for (const auto& [n, p] : recorded) {
    const auto next = recorded.find(n + 1);
    if (n < 12 || next == recorded.end() || recorded.count(n + 2) == 0) continue;
    const double d = dot(units(p.right), units(next->second.right));
    if (d < turn && length(minus(units(next->second.pos), units(p.pos))) > 1.0 / 16) {
      turn = d;
      from = n;
    }
  }
  ASSERT_GE(from, 0);
  ASSERT_LT(turn, std::cos(0.15)) << "a turn of more than 0.15 radians";
  // The pose shown is the recorded one rolled by 0.7 radians: the right
  // vector then turns toward the next frame's on its own.
  pose a = recorded[from];
  const pose b = recorded[from + 1];
  struct share {
    fix elapsed, span;
    double k;
  };
  const share shares[] = {{RECORDED_FRAME / 2, RECORDED_FRAME, 0.5},
                          {RECORDED_FRAME / 4, RECORDED_FRAME / 2, 0.5},
                          {0, RECORDED_FRAME, 0},
                          {-RECORDED_FRAME, RECORDED_FRAME, 0},
                          {2 * RECORDED_FRAME, RECORDED_FRAME, 1},
                          {RECORDED_FRAME, 0, 1}};
  for (const share& sh : shares) {
    SCOPED_TRACE(testing::Message() << sh.elapsed << " of " << sh.span);
    ASSERT_TRUE(start());
    while (Demo_frame_number < from) ASSERT_TRUE(play_frame());
    ASSERT_EQ(Demo_frame_number, from);
    ASSERT_TRUE(same(ship().pos, a.pos));
    matrix& m = Object_table[0].orient;
    const fix c = fl2f(std::cos(0.7)), s = fl2f(std::sin(0.7));
    const vector r0 = m.right, u0 = m.up;
    m.right = {fix_mul(r0.x, c) + fix_mul(u0.x, s), fix_mul(r0.y, c) + fix_mul(u0.y, s),
               fix_mul(r0.z, c) + fix_mul(u0.z, s)};
    m.up = {fix_mul(u0.x, c) - fix_mul(r0.x, s), fix_mul(u0.y, c) - fix_mul(r0.y, s),
            fix_mul(u0.z, c) - fix_mul(r0.z, s)};
    a.right = m.right;
    const int highest = Highest_object_index;
    try {
      interpolate_frame(sh.elapsed, sh.span);
    } catch (const restart_point&) {
      FAIL() << "playback ended";
    }
    const pose now = ship();
    const vec3 want = plus(units(a.pos), times(minus(units(b.pos), units(a.pos)), sh.k));
    EXPECT_LE(length(minus(units(now.pos), want)), 4.0 / F1_0);
    const vec3 forward =
        unit(plus(times(units(a.forward), 1 - sh.k), times(units(b.forward), sh.k)));
    vec3 right = plus(times(units(a.right), 1 - sh.k), times(units(b.right), sh.k));
    right = unit(minus(right, times(forward, dot(right, forward))));
    EXPECT_GT(dot(unit(units(now.forward)), forward), 1 - 1e-5);
    EXPECT_GT(dot(unit(units(now.right)), right), 1 - 1e-5);
    EXPECT_EQ(Demo_frame_number, from);
    EXPECT_EQ(Highest_object_index, highest);
    EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PLAY);
    // The next frame read is the next recorded one.
    Last_frame_time = RECORDED_FRAME;
    ASSERT_TRUE(play_frame());
    EXPECT_EQ(Demo_frame_number, from + 1);
    EXPECT_TRUE(same(ship().pos, b.pos));
  }
}

// A device that slows down once the poses are interpolated reads every
// recorded frame its real frames pass, and the playback keeps in step.
TEST_F(DemoPlay, InterpolatedPlaybackKeepsUpWhenTheDeviceSlows) {
  Demo_interpolate = 1;
  Last_frame_time = RECORDED_FRAME / 4;
  ASSERT_TRUE(start());
  while (Demo_sync_method != 2 || Demo_frame_number < 20) ASSERT_TRUE(play_frame());
  Last_frame_time = 3 * RECORDED_FRAME;
  for (int i = 0; i < 8; i++) {
    const int before = Demo_frame_number;
    ASSERT_TRUE(play_frame());
    EXPECT_GE(Demo_frame_number - before, 2) << "real frame " << i;
    EXPECT_GE(Demo_recorded_time - Demo_played_time, 0) << "real frame " << i;
  }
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
