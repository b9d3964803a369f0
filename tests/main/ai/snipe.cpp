// Snipe mode: the cycle of approach, fire, retreat and wait by the action
// timer, sight and distance, and a sniper's run through whole frames.
#include "main/ai/snipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai_fixture.h"

namespace {

using aifix::Harness;

class Snipe : public Harness {
 protected:
  // A sniper six cubes from the ship down a corridor, on a path to it.
  object* sniper() {
    mine(minebuild::corridor(12), 0);
    object* r = robot(aifix::KIT_DRONE, 6, centre(6), AI_BEHAVIOR_SNIPE, {0, 0, F1_0});
    path_to_player(r, 30, 1);
    return r;
  }
};

TEST_F(Snipe, TheCycleTable) {
  struct Case {
    const char* what;
    int mode;
    fix timer, dist;
    int visible;
    int new_mode;
    fix new_timer;  // -1: unchanged
  } cases[] = {
      {"approach time out", AI_MODE_SNIPE_APPROACH, -1, 100 * F1_0, 0, AI_MODE_SNIPE_RETREAT,
       5 * F1_0},
      {"approach, seen", AI_MODE_SNIPE_APPROACH, F1_0, 100 * F1_0, 1, AI_MODE_SNIPE_FIRE, 2 * F1_0},
      {"approach, unseen", AI_MODE_SNIPE_APPROACH, F1_0, 100 * F1_0, 0, AI_MODE_SNIPE_APPROACH, -1},
      {"firing", AI_MODE_SNIPE_FIRE, 0, 100 * F1_0, 1, AI_MODE_SNIPE_FIRE, -1},
      {"retreat time out", AI_MODE_SNIPE_RETREAT, -1, 100 * F1_0, 1, AI_MODE_SNIPE_WAIT, 5 * F1_0},
      {"retreat, unseen", AI_MODE_SNIPE_RETREAT, F1_0, 100 * F1_0, 0, AI_MODE_SNIPE_RETREAT_PATH,
       -1},
      {"retreat, seen early", AI_MODE_SNIPE_RETREAT, 3 * F1_0, 100 * F1_0, 1,
       AI_MODE_SNIPE_RETREAT_PATH, -1},
      {"retreat, seen late", AI_MODE_SNIPE_RETREAT_PATH, F1_0 * 5 / 2, 100 * F1_0, 1,
       AI_MODE_SNIPE_FIRE, F1_0},
      {"waiting far", AI_MODE_SNIPE_WAIT, F1_0, 100 * F1_0, 0, AI_MODE_SNIPE_WAIT, -1},
      {"waiting near", AI_MODE_SNIPE_WAIT, F1_0, 50 * F1_0, 0, AI_MODE_SNIPE_APPROACH, 10 * F1_0},
      {"waited", AI_MODE_SNIPE_WAIT, 0, 100 * F1_0, 0, AI_MODE_SNIPE_APPROACH, 10 * F1_0},
      {"another mode", AI_MODE_STILL, 7 * F1_0, 100 * F1_0, 0, AI_MODE_SNIPE_APPROACH, F1_0},
      {"too far for anything", AI_MODE_SNIPE_APPROACH, -1, 501 * F1_0, 1, AI_MODE_SNIPE_APPROACH,
       -1},
  };
  for (const Case& c : cases) {
    object* r = sniper();
    ai(r).mode = c.mode;
    ai(r).action_timer = c.timer;
    const vector to = {0, 0, F1_0};
    ai_snipe_frame(r, c.dist, c.visible, &to);
    EXPECT_EQ(ai(r).mode, c.new_mode) << c.what;
    EXPECT_EQ(ai(r).action_timer, c.new_timer == -1 ? c.timer : c.new_timer) << c.what;
    if (c.new_mode == AI_MODE_SNIPE_APPROACH && c.new_timer == 10 * F1_0) {
      // The approach runs along a path to the player.
      EXPECT_LT(Point_segs[r->ctype.ai_info.path_start].segnum, 6) << c.what;
      EXPECT_EQ(Point_segs[r->ctype.ai_info.path_start + r->ctype.ai_info.path_length - 1].segnum,
                Local_player_object->segnum)
          << c.what;
    }
  }
}

TEST_F(Snipe, AWaitingSniperCutOffFromThePlayerKeepsWaiting) {
  minebuild::Mine m = minebuild::corridor(3);
  m.box(0, i2f(30), -i2f(20), i2f(20), i2f(50), 0);
  mine(m, 3);
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_SNIPE);
  ai(r).mode = AI_MODE_SNIPE_WAIT;
  ai(r).action_timer = 0;
  const vector to = {0, F1_0, 0};
  ai_snipe_frame(r, 30 * F1_0, 0, &to);
  EXPECT_EQ(ai(r).mode, AI_MODE_SNIPE_WAIT);
  EXPECT_EQ(ai(r).action_timer, 5 * F1_0);
}

// After firing a sniper retreats along a random path of 10 to 25 segments,
// three times in four in RETREAT, else in RETREAT_PATH.
TEST_F(Snipe, FiringEndsInARetreatAwayFromThePlayer) {
  int retreat = 0, path = 0;
  for (int seed = 1; seed <= 400; seed++) {
    object* r = sniper();
    rand_seed(seed);
    ai(r).mode = AI_MODE_SNIPE_FIRE;
    ai(r).action_timer = -1;
    const vector to = {0, 0, F1_0};
    ai_snipe_frame(r, 100 * F1_0, 1, &to);
    ASSERT_EQ(ai(r).action_timer, 5 * F1_0);
    retreat += ai(r).mode == AI_MODE_SNIPE_RETREAT;
    path += ai(r).mode == AI_MODE_SNIPE_RETREAT_PATH;
    const object_ai_control& a = r->ctype.ai_info;
    ASSERT_GE(a.path_length, 1);
    for (int i = 1; i < a.path_length; i++) {
      EXPECT_NE(Point_segs[a.path_start + i].segnum, 0);
    }
  }
  EXPECT_EQ(retreat + path, 400);
  EXPECT_GT(retreat, 260);
  EXPECT_LT(retreat, 340);
}

// Through whole frames round a bend: a still sniper that sees the ship
// fires, retreats round the corner out of sight, waits and comes back.
TEST_F(Snipe, ASniperRunsItsCycleThroughFrames) {
  mine(aifix::l_bend(6, 6), 0);
  Robot_info[aifix::KIT_DRONE].firing_wait[aifix::SKILL] = F1_0 / 2;
  object* r = robot(aifix::KIT_DRONE, 4, centre(4), AI_BEHAVIOR_SNIPE, {0, 0, F1_0});
  ai(r).alert_level = 4;
  std::vector<int> modes;
  int shots = 0;
  for (int f = 0; f < 30 * 60; f++) {
    frame();
    if (modes.empty() || modes.back() != ai(r).mode) modes.push_back(ai(r).mode);
    shots = std::max(shots, shots_by(object_number(r)));
  }
  auto after = [&](int a, int b) {
    auto ia = std::find(modes.begin(), modes.end(), a);
    return ia != modes.end() && std::find(ia, modes.end(), b) != modes.end();
  };
  EXPECT_TRUE(after(AI_MODE_SNIPE_FIRE, AI_MODE_SNIPE_RETREAT_PATH));
  EXPECT_TRUE(after(AI_MODE_SNIPE_RETREAT_PATH, AI_MODE_SNIPE_WAIT));
  EXPECT_TRUE(after(AI_MODE_SNIPE_WAIT, AI_MODE_SNIPE_APPROACH));
  EXPECT_GT(shots, 0);
}

}  // namespace
