// Gun states and joints: the alert-driven goal table, the per-gun states,
// the next gun of an unseen robot, and the joints' turning rates.
#include "main/ai/aianim.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai_fixture.h"
#include "main/mine/robot.h"

namespace {

using aifix::Harness;

class GunStates : public Harness {
 protected:
  // A robot of the kit's hulk type (two guns on arms) out of the ship's
  // sight: the stage runs without seeing anything.
  object* unseen(int guns, int secondary) {
    minebuild::Mine m = minebuild::corridor(2);
    m.box(0, i2f(100), -i2f(20), i2f(20), i2f(120), 0);
    mine(m, 2);
    robot_info& t = Robot_info[aifix::KIT_HULK];
    t.n_guns = static_cast<int8_t>(guns);
    t.weapon_type2 = static_cast<uint8_t>(secondary);
    return robot(aifix::KIT_HULK, 0, centre(0), AI_BEHAVIOR_STILL);
  }
  ai_pass pass(object* r) {
    return ai_pass{
        r, object_number(r), &ai(r), &Robot_info[r->id], 100 * F1_0, -1, 0, {}, r->pos, {}, 0, 1, 0,
        1};
  }
};

TEST_F(GunStates, TheGoalTableByAlertLevel) {
  object* r = unseen(2, 255);
  struct Case {
    int alert, current, goal, new_goal, new_alert;
  } cases[] = {
      // Alert 4 turns every goal but NONE into FLINCH and drops to 3.
      {4, AI_STATE_REST, AI_STATE_AIM, AI_STATE_FLINCH, 3},
      {4, AI_STATE_FIRE, AI_STATE_RECOIL, AI_STATE_FLINCH, 3},
      {4, AI_STATE_ALERT, AI_STATE_NONE, AI_STATE_REST, 3},
      // Flinching at rest-goal: rest at alert 1, aim at 2 and 3.
      {1, AI_STATE_FLINCH, AI_STATE_REST, AI_STATE_REST, 1},
      {2, AI_STATE_FLINCH, AI_STATE_REST, AI_STATE_AIM, 2},
      {3, AI_STATE_FLINCH, AI_STATE_REST, AI_STATE_FLINCH, 3},
      {3, AI_STATE_FLINCH, AI_STATE_FLINCH, AI_STATE_AIM, 3},
      // A goal of NONE is INVALID, which is REST.
      {2, AI_STATE_AIM, AI_STATE_NONE, AI_STATE_REST, 2},
      // Firing at alert 1 with a rest goal fires again.
      {1, AI_STATE_FIRE, AI_STATE_REST, AI_STATE_FIRE, 1},
  };
  for (const Case& c : cases) {
    ai(r).alert_level = c.alert;
    ai(r).alert_timer = 0;
    flag(r, AI_FLAG_CURRENT_STATE) = static_cast<int8_t>(c.current);
    flag(r, AI_FLAG_GOAL_STATE) = static_cast<int8_t>(c.goal);
    ai(r).next_fire_time = F1_0;  // not ready, so FIRE is not forced
    ai_pass p = pass(r);
    ai_gun_state_stage(&p);
    EXPECT_EQ(flag(r, AI_FLAG_GOAL_STATE), c.new_goal)
        << c.alert << " " << c.current << " " << c.goal;
    EXPECT_EQ(ai(r).alert_level, c.new_alert);
    if (c.alert == 4) {
      EXPECT_EQ(ai(r).alert_timer, 3 * F1_0);
    }
  }
}

TEST_F(GunStates, AFireGoalSetsEveryGunsGoalAndAReadyRobotFires) {
  object* r = unseen(2, 255);
  ai(r).alert_level = 0;
  Ai_target_error = 1000 * F1_0;  // nowhere near: the firing stage does nothing
  flag(r, AI_FLAG_GOAL_STATE) = AI_STATE_FIRE;
  ai(r).next_fire_time = 0;
  ai_pass p = pass(r);
  p.animating = 1;
  ai_gun_state_stage(&p);
  EXPECT_EQ(ai(r).gun_goal_state[0], AI_STATE_FIRE);
  EXPECT_EQ(ai(r).gun_goal_state[1], AI_STATE_FIRE);
  EXPECT_EQ(ai(r).gun_goal_state[2], 0);
  EXPECT_EQ(flag(r, AI_FLAG_CURRENT_STATE), AI_STATE_FIRE);
}

TEST_F(GunStates, AnUnseenRobotCyclesItsGuns) {
  struct Case {
    int guns, secondary;
    std::vector<int> cycle;
  } cases[] = {
      {3, 5, {1, 2, 1, 2, 1}},
      {3, 255, {1, 2, 0, 1, 2}},
      {1, 255, {0, 0, 0}},
      {1, 5, {0, 0}},
  };
  for (const Case& c : cases) {
    object* r = unseen(c.guns, c.secondary);
    flag(r, AI_FLAG_CURRENT_GUN) = 0;
    std::vector<int> got;
    for (size_t k = 0; k < c.cycle.size(); k++) {
      ai(r).alert_level = 0;
      ai_pass p = pass(r);
      p.vis = 0;
      p.vis_computed = 1;
      ai_gun_state_stage(&p);
      got.push_back(flag(r, AI_FLAG_CURRENT_GUN));
    }
    EXPECT_EQ(got, c.cycle) << c.guns << " " << c.secondary;
  }
}

TEST_F(GunStates, WithoutGunsTheBodyFollowsItsGoalAtOnce) {
  object* r = unseen(2, 255);
  Robot_info[aifix::KIT_HULK].n_guns = 0;
  flag(r, AI_FLAG_GOAL_STATE) = AI_STATE_AIM;
  EXPECT_EQ(ai_animate_toward_states(r), 0);
  ai_pass p = pass(r);
  p.animating = 0;
  ai_gun_state_stage(&p);
  EXPECT_EQ(flag(r, AI_FLAG_CURRENT_STATE), AI_STATE_AIM);
}

TEST_F(GunStates, AnUnknownStateIsLoggedAndRests) {
  object* r = unseen(2, 255);
  flag(r, AI_FLAG_CURRENT_STATE) = 9;
  flag(r, AI_FLAG_GOAL_STATE) = 9;
  ai_pass p = pass(r);
  p.animating = 1;
  const std::string log = logged([&] { ai_gun_state_stage(&p); });
  EXPECT_EQ(count_of(log, "Unknown mode for AI object #"), 1);
  EXPECT_EQ(flag(r, AI_FLAG_CURRENT_STATE), AI_STATE_REST);
  EXPECT_EQ(flag(r, AI_FLAG_GOAL_STATE), AI_STATE_REST);
}

class Joints : public Harness {};

TEST_F(Joints, RatesByStateAndTypeAndTheShorterWay) {
  mine(minebuild::corridor(2));
  object* r = robot(aifix::KIT_HULK, 0, centre(0), AI_BEHAVIOR_STILL);
  const robot_joint* poses;
  // The kit poses gun 0's arm in every state.
  ASSERT_GT(robot_anim_state_joints(&poses, aifix::KIT_HULK, 0, 1), 0);
  const int joint = poses[0].jointnum;
  struct Case {
    int goal_state, attack, rate;
  } cases[] = {
      {AI_STATE_REST, 0, 256},    {AI_STATE_ALERT, 0, 256}, {AI_STATE_FLINCH, 0, 1024},
      {AI_STATE_RECOIL, 0, 1024}, {AI_STATE_FIRE, 0, 256},  {AI_STATE_AIM, 1, 6144},
  };
  for (const Case& c : cases) {
    Robot_info[aifix::KIT_HULK].attack_type = static_cast<int8_t>(c.attack);
    const int anim = Ai_anim_state_of_state[c.goal_state];
    robot_anim_state_joints(&poses, aifix::KIT_HULK, 0, anim);
    // Put the joint a little short of its pose, on the positive side.
    angles& cur = r->rtype.pobj_info.anim_angles[joint];
    cur = poses[0].pose;
    cur.pitch = static_cast<fixang>(cur.pitch - 0x100);
    flag(r, AI_FLAG_GOAL_STATE) = static_cast<int8_t>(c.goal_state);
    flag(r, AI_FLAG_CURRENT_STATE) = AI_STATE_NONE;
    EXPECT_EQ(ai_animate_toward_states(r), 1);
    EXPECT_EQ(ai(r).angle_rates[joint].pitch, c.rate) << c.goal_state;
    EXPECT_EQ(ai(r).goal_angles[joint].pitch, poses[0].pose.pitch);
    EXPECT_EQ(flag(r, AI_FLAG_CURRENT_STATE), AI_STATE_NONE) << "not there yet";
  }
  Robot_info[aifix::KIT_HULK].attack_type = 0;
  // Exactly half a turn off: the negative way.
  robot_anim_state_joints(&poses, aifix::KIT_HULK, 0, 0);
  angles& cur = r->rtype.pobj_info.anim_angles[joint];
  cur = poses[0].pose;
  cur.pitch = static_cast<fixang>(poses[0].pose.pitch - 0x8000);
  flag(r, AI_FLAG_GOAL_STATE) = AI_STATE_REST;
  ai_animate_toward_states(r);
  EXPECT_EQ(ai(r).angle_rates[joint].pitch, -256);
  // At the pose every gun takes its goal state and the body too.
  cur = poses[0].pose;
  for (int g = 0; g < 2; g++) {
    const robot_joint* gp;
    const int n = robot_anim_state_joints(&gp, aifix::KIT_HULK, g, 0);
    for (int k = 0; k < n; k++) r->rtype.pobj_info.anim_angles[gp[k].jointnum] = gp[k].pose;
  }
  ai(r).gun_goal_state[0] = AI_STATE_RECOIL;
  ai(r).gun_goal_state[1] = AI_STATE_FLINCH;
  ai_animate_toward_states(r);
  EXPECT_EQ(ai(r).gun_state[0], AI_STATE_RECOIL);
  EXPECT_EQ(ai(r).gun_goal_state[0], AI_STATE_FIRE);
  EXPECT_EQ(ai(r).gun_state[1], AI_STATE_FLINCH);
  EXPECT_EQ(ai(r).gun_goal_state[1], AI_STATE_AIM);
  EXPECT_EQ(flag(r, AI_FLAG_CURRENT_STATE), AI_STATE_REST);
}

TEST_F(Joints, EasingTurnsASixteenthOfATurnASecondTimesTheMultiplier) {
  mine(minebuild::corridor(2));
  object* r = robot(aifix::KIT_HULK, 0, centre(0), AI_BEHAVIOR_STILL);
  const int joint = 1;
  angles& cur = r->rtype.pobj_info.anim_angles[joint];
  cur = {0, 0, 0};
  ai(r).goal_angles[joint] = {0x4000, 0, 0};
  ai(r).angle_rates[joint] = {256, 0, 0};
  Last_frame_time = F1_0 / 32;
  // A quarter turn at 1/16 turn a second takes 4 s: 128 frames of 1/32 s.
  int frames = 0;
  while (cur.pitch != 0x4000 && frames < 1000) {
    ai_animate_joints_frame(r);
    frames++;
  }
  EXPECT_EQ(frames, 128);
  // Once within a step it snaps and stays.
  ai_animate_joints_frame(r);
  EXPECT_EQ(cur.pitch, 0x4000);
  // Joint 0, the root, never turns.
  ai(r).goal_angles[0] = {0x1000, 0, 0};
  ai(r).angle_rates[0] = {256, 0, 0};
  r->rtype.pobj_info.anim_angles[0] = {0, 0, 0};
  ai_animate_joints_frame(r);
  EXPECT_EQ(r->rtype.pobj_info.anim_angles[0].pitch, 0);
}

}  // namespace
