// The frame timer and the pause of game time, under a test clock that moves
// only as it is read or slept.
#include "main/game/gametime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "main/game/startup.h"
#include "platform/timer.h"

namespace {

uint32_t Now_ms;
int Reads;
uint32_t Slept_ms;
int Sleeps;
// Milliseconds the clock moves at each reading.
uint32_t Read_step = 0;

uint32_t test_clock() {
  Reads++;
  const uint32_t t = Now_ms;
  Now_ms += Read_step;
  return t;
}
// A zero-length sleep (a yield) lets a millisecond pass.
void test_sleep(uint32_t ms) {
  Sleeps++;
  Slept_ms += ms;
  Now_ms += ms ? ms : 1;
}

class FrameTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    Now_ms = 100000;
    Reads = 0;
    Slept_ms = 0;
    Sleeps = 0;
    Read_step = 0;
    timer_set_clock(test_clock);
    timer_set_clock_sleep(test_sleep);
    Max_framerate = 80;
    Game_time_pause_depth = 0;
    Last_frame_timer = timer_get_fix_seconds();
  }
  void TearDown() override {
    timer_set_clock_sleep(nullptr);
    timer_set_clock(nullptr);
    Max_framerate = 80;
  }
  // The frame took ms of real time before its wait.
  void frame_after(uint32_t ms) {
    Now_ms += ms;
    frame_time_update();
  }
};

TEST_F(FrameTimer, TheCapSleepsTheTimeLeftInsteadOfSpinning) {
  struct cap_case {
    int framerate;
    fix least;  // 1 / cap in fix
  } cases[] = {{80, 819}, {30, 2184}, {1, F1_0}};
  for (const cap_case& c : cases) {
    SetUp();
    Max_framerate = c.framerate;
    frame_after(0);
    EXPECT_GE(Real_frame_time, c.least) << c.framerate;
    EXPECT_LT(Real_frame_time, c.least + F1_0 / 500) << c.framerate;
    // All but the last millisecond was slept; a handful of readings.
    EXPECT_GE(Slept_ms, timer_fix_to_ms(c.least) - 2) << c.framerate;
    EXPECT_LT(Reads, 8) << c.framerate;
  }
}

TEST_F(FrameTimer, OneSleepEndsTheFrameAtTheFirstMillisecondDue) {
  // Whatever the frame's start within a second and however long it took,
  // the capped frame is one sleep and ends at the first millisecond reading
  // at which it has lasted 1 / cap.
  for (int framerate : {80, 60, 30, 7, 1})
    for (uint32_t start : {100000u, 100001u, 100007u, 100999u, 123456u})
      for (uint32_t took : {0u, 1u, 5u, 11u}) {
        SetUp();
        Max_framerate = framerate;
        Now_ms = start;
        Last_frame_timer = timer_get_fix_seconds();
        const fix least = F1_0 / framerate;
        uint32_t first = start;
        while (timer_since(timer_ms_to_fix(first), Last_frame_timer) < least) first++;
        frame_after(took);
        EXPECT_EQ(Sleeps, start + took < first ? 1 : 0) << framerate << " " << start << " " << took;
        EXPECT_EQ(Real_frame_time, timer_since(timer_ms_to_fix(std::max(first, start + took)),
                                               timer_ms_to_fix(start)))
            << framerate << " " << start << " " << took;
      }
}

TEST_F(FrameTimer, FrameTimeIsClampedAndRealFrameTimeKept) {
  frame_after(1000);  // a long load without frame_timer_reset
  EXPECT_EQ(Real_frame_time, F1_0);
  EXPECT_EQ(Last_frame_time, FRAME_TIME_MAX);
  EXPECT_EQ(Slept_ms, 0u);
  // The cap at 1 frame a second: every frame lasts a second, the world
  // advances 0.2 s.
  Max_framerate = 1;
  frame_after(0);
  EXPECT_GE(Real_frame_time, F1_0);
  EXPECT_EQ(Last_frame_time, FRAME_TIME_MAX);
}

TEST_F(FrameTimer, FramerateOutsideItsRangeIsKeptToOneToEighty) {
  for (int framerate : {0, -5, 200}) {
    SetUp();
    Max_framerate = framerate;
    frame_after(0);
    const fix least = framerate > 80 ? 819 : F1_0;
    EXPECT_GE(Real_frame_time, least) << framerate;
    EXPECT_LT(Real_frame_time, least + F1_0 / 500) << framerate;
  }
}

TEST_F(FrameTimer, APauseMidFrameIsNotCounted) {
  Now_ms += 5;
  EXPECT_EQ(game_time_pause(), 1);
  EXPECT_EQ(game_time_pause(), 2);  // nested
  Now_ms += 3000;                   // the box was up for 3 s
  EXPECT_EQ(game_time_resume(), 1);
  Now_ms += 1000;
  EXPECT_EQ(game_time_resume(), 0);
  Now_ms += 3;
  Max_framerate = 80;
  frame_after(0);
  // 5 ms before the pause and 3 after, then the cap: 13 ms in all.
  EXPECT_EQ(Real_frame_time, timer_ms_to_fix(13));
}

TEST_F(FrameTimer, AResumeWithoutAPauseIsIgnored) {
  const fix timer = Last_frame_timer;
  EXPECT_EQ(game_time_resume(), 0);
  EXPECT_EQ(Game_time_pause_depth, 0);
  EXPECT_EQ(Last_frame_timer, timer);
}

TEST_F(FrameTimer, TheClockWrapsAndABackwardReadingCountsAsNothing) {
  // The fix timer wraps every 65536 s: the frame across the wrap measures
  // its real length (256 units before the wrap, the rest after it).
  Last_frame_timer = static_cast<fix>(0xFFFFFF00u);
  Now_ms = 0;
  Read_step = 1;
  frame_time_update();
  EXPECT_GE(Real_frame_time, 819);
  EXPECT_LT(Real_frame_time, 819 + 2 * 66);
  // A timer ahead of the clock (read out of order) gives a 0-length frame
  // that the cap then fills.
  timer_set_clock(test_clock);
  Read_step = 0;
  Now_ms = 50000;
  Last_frame_timer = timer_ms_to_fix(50010);
  frame_time_update();
  EXPECT_GE(Real_frame_time, 819);
  EXPECT_LT(Real_frame_time, F1_0 / 10);
  // A pause taken while the timer is ahead keeps no negative part.
  Last_frame_timer = timer_ms_to_fix(Now_ms + 100);
  game_time_pause();
  EXPECT_EQ(Last_frame_timer, 0);
  game_time_resume();
}

TEST(HomingViewCosine, FollowsTheFrameTime) {
  struct cosine_case {
    fix frame_time, cosine;
  } cases[] = {{436, 0xE000},  {1024, 0xE000}, {1025, 0xDBFE},
               {2047, 0xD402}, {2048, 0xCC00}, {13107, 0xA0CD}};
  for (const cosine_case& c : cases)
    EXPECT_EQ(homing_view_cosine_for(c.frame_time), c.cosine) << c.frame_time;
}

}  // namespace
