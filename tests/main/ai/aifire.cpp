// Robot firing: the burst timeline, the cases that fire nothing, which gun
// fires which weapon, facing, the aim error and the lead, the claw, and the
// firing override.
#include "main/ai/aifire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "ai_fixture.h"
#include "main/mine/robot.h"

namespace {

using aifix::Harness;

constexpr int PRIMARY = 4;    // robot laser
constexpr int SECONDARY = 5;  // robot laser, strong

class Firing : public Harness {
 protected:
  // A robot of the drone's type four cubes down a corridor from the ship,
  // facing it, with `guns` guns (the hulk's model for 2) and the given
  // secondary weapon (255 none).
  object* gunner(int guns, int secondary = 255) {
    mine(minebuild::corridor(6));
    robot_info& t = Robot_info[aifix::KIT_DRONE];
    t.weapon_type = PRIMARY;
    t.weapon_type2 = static_cast<uint8_t>(secondary);
    t.n_guns = static_cast<int8_t>(guns);
    t.firing_wait[aifix::SKILL] = F1_0;
    t.firing_wait2[aifix::SKILL] = 2 * F1_0;
    t.rapidfire_count[aifix::SKILL] = 1;
    object* r = robot(aifix::KIT_DRONE, 4, centre(4), AI_BEHAVIOR_STILL, {0, 0, F1_0});
    return r;
  }
  // The pass a full frame would hand the firing stage: the ship seen in the
  // field of view, the gun point taken.
  ai_pass pass(object* r) {
    ai_pass p{r, object_number(r), &ai(r), &Robot_info[r->id], 0, 2, 1, {}, r->pos, {}, 0, 0, 2, 0};
    p.dist = vec_normalized_dir_quick(&p.vec_to_target, &Local_player_object->pos, &r->pos);
    robot_gun_point(&p.gun_point, r, 0);
    p.has_gun_point = 1;
    Ai_target_position = Local_player_object->pos;
    return p;
  }
  // Weapon ids of the shots fired since the last call; they are taken out of
  // the way of the next.
  std::vector<int> new_shots() {
    std::vector<int> ids;
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if (o.type == OBJECT_TYPE_WEAPON && o.ctype.laser_info.parent_type == OBJECT_TYPE_ROBOT &&
          seen_.insert(o.signature).second)
        ids.push_back(o.id);
    }
    clear_shots();
    return ids;
  }

 private:
  std::set<int> seen_;
};

TEST_F(Firing, ABurstOfThreeThenTheFullWait) {
  object* r = gunner(1);
  robot_info& t = Robot_info[r->id];
  t.rapidfire_count[aifix::SKILL] = 3;
  // The waits a shot leaves: two of a burst (the shorter of half the wait
  // and 1/8 s), then the full wait.
  for (int round = 0; round < 2; round++) {
    for (int shot = 0; shot < 3; shot++) {
      robot_set_next_fire_time(r, &ai(r), &t, 0);
      EXPECT_EQ(ai(r).next_fire_time, shot < 2 ? F1_0 / 8 : F1_0) << round << shot;
    }
    EXPECT_EQ(ai(r).burst_count, 0);
  }
  // Through whole frames of 1/8 s: shots on frames 0, 1, 2, then 8 frames
  // later.
  ai(r).next_fire_time = 0;
  ai(r).alert_level = 3;
  ai(r).alert_timer = 1000 * F1_0;
  Last_frame_time = F1_0 / 8;
  std::vector<int> frames_fired;
  for (int f = 0; f < 40; f++) {
    frame();
    if (!new_shots().empty()) frames_fired.push_back(f);
  }
  ASSERT_GE(frames_fired.size(), 6u);
  const int gaps[] = {1, 1, 8, 1, 1};
  for (int k = 0; k < 5; k++) {
    EXPECT_EQ(frames_fired[k + 1] - frames_fired[k], gaps[k]) << k;
  }
}

TEST_F(Firing, CasesThatFireNothing) {
  struct Case {
    const char* what;
    std::function<void(object*)> set;
    bool waits;  // the fire time is set all the same
  };
  const std::vector<Case> cases = {
      {"woken by the remote viewer",
       [](object* r) { r->ctype.ai_info.flags[AI_FLAG_SUB] |= AI_SUB_REMOTE_WOKEN; }, false},
      {"robots may not fire", [](object*) { Robots_may_fire = 0; }, false},
      {"morphing", [](object* r) { r->control_type = CONTROL_TYPE_MORPH; }, false},
      {"the ship exploded", [](object*) { Player_ship_exploded = 1; }, false},
      {"dying", [](object* r) { r->ctype.ai_info.dying_start_time = GameTime; }, false},
      {"a boss in the death roll",
       [](object* r) {
         Robot_info[r->id].boss_flag = 21;
         Boss_death_roll_start = GameTime;
       },
       false},
      {"a stale cloak guess",
       [](object* r) {
         // 10 s old: no shot when a draw exceeds 10 / 30 / 2.
         Player_records[0].flags |= PLAYER_FLAG_CLOAKED;
         Cloak_guesses[object_number(r) & 7].time = GameTime - 10 * F1_0;
         static const int high[] = {32767};
         rand_script(high, 1);
       },
       true},
  };
  for (const Case& c : cases) {
    object* r = gunner(1);
    ai(r).next_fire_time = -F1_0;
    c.set(r);
    const vector gun = r->pos;
    robot_fire_at_player(r, &gun, 0, &Local_player_object->pos);
    EXPECT_TRUE(new_shots().empty()) << c.what;
    EXPECT_EQ(ai(r).next_fire_time != -F1_0, c.waits) << c.what;
    Robots_may_fire = 1;
    Player_ship_exploded = 0;
    Boss_death_roll_start = 0;
    Player_records[0].flags = 0;
    Robot_info[r->id].boss_flag = 0;
    r->control_type = CONTROL_TYPE_AI;
    clear_shots();
  }
  // The control case fires.
  object* r = gunner(1);
  const vector gun = r->pos;
  robot_fire_at_player(r, &gun, 0, &Local_player_object->pos);
  EXPECT_EQ(new_shots().size(), 1u);
  EXPECT_EQ(ai(r).next_fire_time, F1_0);
}

TEST_F(Firing, AGunInAnotherSegmentFiresOnlyThroughAnOpenSide) {
  object* r = gunner(1);
  flag(r, AI_FLAG_SUB) |= AI_SUB_GUN_OTHER_SEGMENT;
  // Through the open side into segment 3.
  const vector ahead = at(3, 0, 0, -8 * F1_0);
  robot_fire_at_player(r, &ahead, 0, &Local_player_object->pos);
  EXPECT_EQ(new_shots().size(), 1u);
  // A closed wall on that side.
  minebuild::add_door(3, 5, WALL_TYPE_CLOSED);
  robot_fire_at_player(r, &ahead, 0, &Local_player_object->pos);
  EXPECT_TRUE(new_shots().empty());
  // A gun point outside the mine counts as blocked.
  const vector outside = at(4, 30 * F1_0, 0, 0);
  robot_fire_at_player(r, &outside, 0, &Local_player_object->pos);
  EXPECT_TRUE(new_shots().empty());
  EXPECT_EQ(r->segnum, 4);
}

TEST_F(Firing, WithoutAFiringPointNoShot) {
  object* r = gunner(1);
  ai_pass p = pass(r);
  p.has_gun_point = 0;
  robot_firing_frame(&p, 0);
  EXPECT_TRUE(new_shots().empty());
  // Unseen and far, a homing type blind-fires only from a gun point.
  Robot_info[r->id].weapon_type = 21;  // robot homing missile
  Ai_target_error = 100 * F1_0;
  p.vis = 0;
  Ai_sight_hit_point = Local_player_object->pos;
  robot_firing_frame(&p, 0);
  EXPECT_TRUE(new_shots().empty());
}

TEST_F(Firing, WhichGunFiresWhichWeapon) {
  // One gun, no secondary: gun 0 with the primary weapon, every time.
  object* one = gunner(1);
  for (int i = 0; i < 3; i++) {
    ai(one).next_fire_time = 0;
    ai_pass p = pass(one);
    robot_firing_frame(&p, flag(one, AI_FLAG_CURRENT_GUN));
    EXPECT_EQ(new_shots(), std::vector<int>{PRIMARY});
    EXPECT_EQ(flag(one, AI_FLAG_CURRENT_GUN), 0);
  }
  // Two guns and a secondary: the primary from gun 1, and the secondary
  // from gun 0 on a pass whose secondary time has run out; the gun cycle
  // skips gun 0.
  gunner(1);
  robot_info& hulk = Robot_info[aifix::KIT_HULK];
  ASSERT_EQ(hulk.n_guns, 2);
  hulk.weapon_type = PRIMARY;
  hulk.weapon_type2 = SECONDARY;
  hulk.firing_wait2[aifix::SKILL] = 2 * F1_0;
  object* two = robot(aifix::KIT_HULK, 4, centre(4), AI_BEHAVIOR_STILL, {0, 0, F1_0});
  flag(two, AI_FLAG_CURRENT_GUN) = 1;
  ai(two).next_fire_time = 0;
  ai(two).next_fire_time2 = 0;
  ai_pass p = pass(two);
  robot_gun_point(&p.gun_point, two, 1);
  robot_firing_frame(&p, 1);
  std::vector<int> fired = new_shots();
  std::sort(fired.begin(), fired.end());
  EXPECT_EQ(fired, (std::vector<int>{PRIMARY, SECONDARY}));
  EXPECT_EQ(flag(two, AI_FLAG_CURRENT_GUN), 1);
  EXPECT_EQ(ai(two).next_fire_time2, 2 * F1_0);
  ai(two).next_fire_time = 0;
  robot_firing_frame(&p, 1);
  EXPECT_EQ(new_shots(), std::vector<int>{PRIMARY});
}

// A one-gun type with a secondary weapon fires it from gun 0 at the
// secondary's own wait, not every pass.
TEST_F(Firing, OneGunWithASecondaryWaitsForTheSecondary) {
  object* r = gunner(1, SECONDARY);
  ai(r).next_fire_time = 0;
  ai(r).next_fire_time2 = 0;
  ai_pass p = pass(r);
  robot_firing_frame(&p, 0);
  EXPECT_EQ(new_shots(), std::vector<int>{SECONDARY});
  for (int i = 0; i < 5; i++) {
    p = pass(r);
    robot_firing_frame(&p, 0);
  }
  EXPECT_TRUE(new_shots().empty());
  EXPECT_EQ(ai(r).next_fire_time2, 2 * F1_0);
}

TEST_F(Firing, OnlyABossFiresSixtyDegreesOff) {
  for (int boss : {0, 21}) {
    object* r = gunner(1);
    Robot_info[r->id].boss_flag = static_cast<int8_t>(boss);
    ai(r).next_fire_time = 0;
    ai_pass p = pass(r);
    // Facing 60 degrees away from the ship.
    p.vec_to_target = {fl2f(0.866), 0, F1_0 / 2};
    robot_firing_frame(&p, 0);
    EXPECT_EQ(new_shots().size(), boss ? 1u : 0u) << boss;
    Robot_info[r->id].boss_flag = 0;
  }
}

TEST_F(Firing, TheAimIsExactAtTheTopSkillAndLeadsACrossingPlayer) {
  object* r = gunner(1);
  Skill_level = 4;
  const vector gun = r->pos;
  // The lead draw fails (above 0x3fff): the plain aim, exact at skill 4.
  const int no_lead[] = {0x4000};
  rand_script(no_lead, 1);
  robot_fire_at_player(r, &gun, 0, &Local_player_object->pos);
  // The shot is the last weapon made (its gun flash may follow it).
  int w = Highest_object_index;
  while (w > 0 && Object_table[w].type != OBJECT_TYPE_WEAPON) w--;
  ASSERT_EQ(Object_table[w].type, OBJECT_TYPE_WEAPON);
  // The ship lies straight down the corridor's axis.
  EXPECT_EQ(Object_table[w].mtype.phys_info.velocity.x, 0);
  EXPECT_EQ(Object_table[w].mtype.phys_info.velocity.y, 0);
  EXPECT_GT(Object_table[w].mtype.phys_info.velocity.z, 0);
  // A player crossing the line of fire fast is led.
  vector led;
  Local_player_object->mtype.phys_info.velocity = {40 * F1_0, 0, 0};
  ASSERT_EQ(robot_lead_player(r, &gun, &Local_player_object->pos, 0, &led), 1);
  EXPECT_GT(led.x, F1_0 / 8);
  // Not when he is slow, flies along the line, is cloaked, or the aim
  // point is the gun (no time to lead).
  Local_player_object->mtype.phys_info.velocity = {3 * F1_0, 0, 0};
  EXPECT_EQ(robot_lead_player(r, &gun, &Local_player_object->pos, 0, &led), 0);
  Local_player_object->mtype.phys_info.velocity = {0, 0, 40 * F1_0};
  EXPECT_EQ(robot_lead_player(r, &gun, &Local_player_object->pos, 0, &led), 0);
  Local_player_object->mtype.phys_info.velocity = {40 * F1_0, 0, 0};
  EXPECT_EQ(robot_lead_player(r, &gun, &gun, 0, &led), 0);
  // An aim point so near that the flight takes no time is not led either.
  const vector just_ahead = {gun.x, gun.y, gun.z + 1};
  EXPECT_EQ(robot_lead_player(r, &gun, &just_ahead, 0, &led), 0);
  Player_records[0].flags |= PLAYER_FLAG_CLOAKED;
  EXPECT_EQ(robot_lead_player(r, &gun, &Local_player_object->pos, 0, &led), 0);
  Player_records[0].flags = 0;
  // A matter weapon is not led at the lower skills.
  Robot_info[r->id].weapon_type = 28;  // robot vulcan
  Skill_level = 1;
  EXPECT_EQ(robot_lead_player(r, &gun, &Local_player_object->pos, 0, &led), 0);
  Local_player_object->mtype.phys_info.velocity = {0, 0, 0};
}

TEST_F(Firing, AClawStrikesAtCloseRangeAndDrainsEnergy) {
  object* r = gunner(1);
  robot_info& t = Robot_info[r->id];
  t.attack_type = 1;
  t.energy_drain = 3;
  // Beside the ship.
  r->pos = at(0, 0, 0, -F1_0 * 6);
  ai(r).next_fire_time = 0;
  robot_claw_attack(r, Local_player_object, &r->pos);
  EXPECT_EQ(Player_records[0].energy, 97 * F1_0);
  EXPECT_EQ(flag(r, AI_FLAG_GOAL_STATE), AI_STATE_RECOIL);
  EXPECT_GT(ai(r).next_fire_time, 0);
  // Not ready: nothing.
  robot_claw_attack(r, Local_player_object, &r->pos);
  EXPECT_EQ(Player_records[0].energy, 97 * F1_0);
  // Never below 0.
  Player_records[0].energy = F1_0;
  ai(r).next_fire_time = 0;
  robot_claw_attack(r, Local_player_object, &r->pos);
  EXPECT_EQ(Player_records[0].energy, 0);
}

TEST_F(Firing, TheOverrideSavesOnceAndRestores) {
  robot_info& t = Robot_info[aifix::KIT_HULK];
  t.firing_wait[4] = 5 * F1_0;
  t.firing_wait[1] = 9 * F1_0;
  t.rapidfire_count[4] = 2;
  t.rapidfire_count[1] = 6;
  Skill_level = 2;
  robot_firing_override_on();
  EXPECT_EQ(Skill_level, 4);
  EXPECT_EQ(t.firing_wait[4], 9 * F1_0);
  robot_firing_override_on();
  robot_firing_override_off();
  EXPECT_EQ(t.firing_wait[4], 5 * F1_0);
  EXPECT_EQ(t.rapidfire_count[4], 2);
  EXPECT_EQ(Skill_level, 2);
  EXPECT_EQ(Robot_firing_override, 0);
  // A saved game sets the flag before turning the override on: the values
  // are still saved.
  Robot_firing_override = 1;
  robot_firing_override_on();
  EXPECT_EQ(t.firing_wait[4], 9 * F1_0);
  robot_firing_override_off();
  EXPECT_EQ(t.firing_wait[4], 5 * F1_0);
  // Off without on changes nothing.
  Robot_firing_override = 1;
  robot_firing_override_off();
  EXPECT_EQ(t.firing_wait[4], 5 * F1_0);
  EXPECT_EQ(Skill_level, 2);
}

}  // namespace
