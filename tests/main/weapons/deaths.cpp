// Deaths in two phases, frame by frame through the object pass: the timer,
// the second blast with the contents and the debris, the wreck or the
// removal; blasts that walls stop; a blastable wall bursting; every robot
// of a kit level destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "main/mine/wallfx.h"
#include "main/weapons/damage.h"
#include "main/weapons/drops.h"
#include "main/weapons/fireball.h"
#include "scenario.h"

namespace {

using scenario::Scenario;

class Deaths : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(6);
  }
  // The fireballs of that clip now in use.
  static int fireballs(int clip) { return count(OBJECT_TYPE_FIREBALL, clip); }
};

TEST_F(Deaths, AKilledRobotBlowsUpAQuarterSecondLaterAndLeavesItsWreck) {
  object* gunner = robot(scenario::KIT_GUNNER, 3, centre(3));
  const int g = object_number(gunner);
  gunner->contains_type = OBJECT_TYPE_POWERUP;
  gunner->contains_id = POWERUP_VULCAN;
  gunner->contains_count = 1;
  const robot_info& type = Robot_info[scenario::KIT_GUNNER];
  const int sub_models = Polygon_model_table[type.model_num].n_models;
  ASSERT_GT(sub_models, 1);
  ASSERT_NE(Dead_model_nums[type.model_num], -1);

  ASSERT_EQ(damage_robot(gunner, gunner->shields + 1), 1);
  // The first phase: exploding, a timer that draws nothing.
  EXPECT_EQ(fireballs(FIREBALL_ID_TIMER), 1);
  const int second = run_until([&] { return fireballs(type.exp2_vclip) == 1; }, 30);
  // 0.25 s of 1/30 s frames: the eighth frame's count-down passes 0.
  EXPECT_EQ(second, 8);
  EXPECT_EQ(count(OBJECT_TYPE_POWERUP, POWERUP_VULCAN), 1);
  EXPECT_EQ(count(OBJECT_TYPE_DEBRIS), sub_models - 1);
  EXPECT_FALSE(gunner->flags & OBJECT_FLAG_DESTROYED);
  frame();
  EXPECT_EQ(fireballs(FIREBALL_ID_TIMER), 0);  // deleted by the next pass

  // Halfway through the second blast the wreck is shown.
  const fix half = Video_clips[type.exp2_vclip].play_time / 2;
  const int wreck = run_until([&] { return (gunner->flags & OBJECT_FLAG_DESTROYED) != 0; }, 90);
  ASSERT_NE(wreck, -1);
  EXPECT_NEAR((1 + wreck) * scenario::FRAME_TIME, half, 2 * scenario::FRAME_TIME);
  EXPECT_EQ(gunner->rtype.pobj_info.model_num, Dead_model_nums[type.model_num]);

  // The debris bursts within 2.5 s and goes; the blasts fade; the wreck
  // and the vulcan stay.
  run_for(3 * F1_0);
  EXPECT_EQ(count(OBJECT_TYPE_DEBRIS), 0);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 0);
  EXPECT_EQ(Object_table[g].type, OBJECT_TYPE_ROBOT);
  EXPECT_EQ(Object_table[g].signature, gunner->signature);
  EXPECT_EQ(count(OBJECT_TYPE_POWERUP, POWERUP_VULCAN), 1);
  EXPECT_EQ(Debris_object_count, 0);
}

TEST_F(Deaths, ARobotWithoutADeadModelIsRemovedAndItsRobotsFlyOut) {
  object* hulk = robot(scenario::KIT_HULK, 3, centre(3));
  const int h = object_number(hulk);
  const int sig = hulk->signature;
  hulk->contains_type = OBJECT_TYPE_ROBOT;
  hulk->contains_id = scenario::KIT_DRONE;
  hulk->contains_count = 2;
  ASSERT_EQ(damage_robot(hulk, hulk->shields + 1), 1);
  run_until([&] { return count(OBJECT_TYPE_ROBOT, scenario::KIT_DRONE) == 2; }, 30);
  EXPECT_EQ(count(OBJECT_TYPE_ROBOT, scenario::KIT_DRONE), 2);
  // The hulk goes halfway through its second blast.
  run_for(F1_0);
  EXPECT_FALSE(Object_table[h].type == OBJECT_TYPE_ROBOT && Object_table[h].signature == sig);
  for (int n : all(OBJECT_TYPE_ROBOT)) {
    EXPECT_EQ(Object_table[n].id, scenario::KIT_DRONE);
    EXPECT_FALSE(Object_table[n].flags & (OBJECT_FLAG_EXPLODING | OBJECT_FLAG_SHOULD_DIE));
  }
}

TEST_F(Deaths, ABlastingRobotsSecondBlastHurtsWithinFourTimesItsStrength) {
  // The hulk's blast strength 5: 5.0 damage falling to nothing at 20.0, no
  // parent, so its own kind is hurt too.
  const robot_info& type = Robot_info[scenario::KIT_HULK];
  ASSERT_EQ(type.badass, 5);
  object* hulk = robot(scenario::KIT_HULK, 3, centre(3));
  hulk->contains_count = 0;
  object* near_hulk = robot(scenario::KIT_HULK, 3, at(3, 0, 0, -5 * F1_0));
  object* far_drone = robot(scenario::KIT_DRONE, 4, at(3, 0, 0, -21 * F1_0));
  near_hulk->shields = far_drone->shields = 1000 * F1_0;
  near_hulk->control_type = far_drone->control_type = CONTROL_TYPE_NONE;  // held where they are
  Local_player_object->pos = at(3, 0, 0, 10 * F1_0);
  object_relink(0, 3);
  ASSERT_EQ(damage_robot(hulk, hulk->shields + 1), 1);
  EXPECT_EQ(Player_records[0].shields, scenario::PLAYER_SHIELDS);  // the timer hurts nobody
  ASSERT_NE(run_until([&] { return fireballs(type.exp2_vclip) == 1; }, 30), -1);
  EXPECT_EQ(Player_records[0].shields, scenario::PLAYER_SHIELDS - 5 * F1_0 / 2);
  EXPECT_EQ(1000 * F1_0 - near_hulk->shields, 5 * F1_0 - 5 * F1_0 / 4);
  EXPECT_EQ(far_drone->shields, 1000 * F1_0);
}

TEST_F(Deaths, ARobotWhoseLifeRunsOutExplodesAndDebrisBurstsAtItsEnd) {
  object* r = robot(scenario::KIT_DRONE, 2, centre(2));
  r->lifeleft = F1_0 / 10;
  run_for(F1_0 / 5);
  EXPECT_TRUE(r->flags & OBJECT_FLAG_EXPLODING);
  object* hulk = robot(scenario::KIT_HULK, 4, centre(4));
  object* d = obj(object_create_debris(hulk, 1));
  ASSERT_NE(d, nullptr);
  // Held still: debris that meets a wall bursts there.
  d->mtype.phys_info.velocity = d->mtype.phys_info.rotvel = {0, 0, 0};
  const fix life = d->lifeleft;
  const int n = object_number(d);
  const int burst =
      run_until([&] { return (Object_table[n].flags & OBJECT_FLAG_EXPLODING) != 0; }, 100);
  EXPECT_NEAR(burst * scenario::FRAME_TIME, life, scenario::FRAME_TIME);
}

TEST_F(Deaths, AWallStopsTheBlast) {
  struct Case {
    const char* what;
    int wall;  // WALL_TYPE_* between segments 1 and 2, -1 none
    bool hurt;
  } cases[] = {{"open", -1, true},
               {"closed wall", WALL_TYPE_CLOSED, false},
               {"closed door", WALL_TYPE_DOOR, false},
               {"illusion", WALL_TYPE_ILLUSION, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.wall >= 0) minebuild::add_door(1, 5, static_cast<uint8_t>(c.wall));
    object* r = robot(scenario::KIT_HULK, 2, centre(2));
    r->shields = 1000 * F1_0;
    const vector blast = centre(1);
    object_create_explosion_sub(nullptr, 1, &blast, F1_0, 2, 40 * F1_0, 40 * F1_0, 20 * F1_0, -1);
    EXPECT_EQ(r->shields < 1000 * F1_0, c.hurt);
  }
}

TEST_F(Deaths, AWallBurstsThroughTheFrameStep) {
  minebuild::add_door(2, 5, WALL_TYPE_BLASTABLE);
  int anim = -1;
  for (int a = 0; a < Num_wall_anims; a++)
    if (Wall_animations[a].flags & WALL_ANIM_FLAG_EXPLODES) anim = a;
  ASSERT_NE(anim, -1);
  Wall_table[0].clip_num = Wall_table[1].clip_num = static_cast<int8_t>(anim);
  wall_destroy(&Segment_table[2], 5);
  ASSERT_EQ(Wall_explosions[0].segnum, 2);
  std::set<int> made;  // signatures of the fireballs seen
  for (int f = 0; f < 45; f++) {
    frame();
    for (int n : all(OBJECT_TYPE_FIREBALL)) made.insert(Object_table[n].signature);
  }
  EXPECT_EQ(made.size(), 32u);
  EXPECT_EQ(Wall_explosions[0].segnum, -1);
  EXPECT_TRUE(Wall_table[0].flags & WALL_FLAG_BLASTED);
  EXPECT_TRUE(Wall_table[1].flags & WALL_FLAG_BLASTED);
  EXPECT_EQ(wall_doorway_flags(&Segment_table[2], 5) & PASS_FLAG_FLY, PASS_FLAG_FLY);
}

class KitDeaths : public Scenario {};

TEST_F(KitDeaths, EveryRobotOfAKitLevelDiesInTwoPhases) {
  kit_level("k2kit-1.rl2");
  std::vector<int> robots = all(OBJECT_TYPE_ROBOT);
  ASSERT_GT(robots.size(), 3u);
  // Robots with a death roll (bosses among them) are not blown up by the
  // kill: their roll does that, after min(roll / 2 + 1, 6) s (6 s for a
  // boss), and those that roll for less than the 4 s run below are gone by
  // its end.
  int wrecks = 0, carried = 0, hatched = 0, rolling = 0, still_rolling = 0;
  for (int n : robots) {
    object& r = Object_table[n];
    const robot_info& ri = Robot_info[r.id];
    if (ri.death_roll || ri.boss_flag) {
      rolling++;
      if (ri.boss_flag || std::min(ri.death_roll / 2 + 1, 6) >= 4)
        still_rolling++;
      else if (Dead_model_nums[r.rtype.pobj_info.model_num] != -1)
        wrecks++;
      continue;
    }
    if (Dead_model_nums[r.rtype.pobj_info.model_num] != -1) wrecks++;
    if (r.contains_type == OBJECT_TYPE_POWERUP) carried += r.contains_count;
    if (r.contains_type == OBJECT_TYPE_ROBOT) hatched += r.contains_count;
  }
  ASSERT_GT(wrecks, 0);
  ASSERT_GT(carried, 0);
  ASSERT_GT(hatched, 0);
  const int powerups_before = count(OBJECT_TYPE_POWERUP);
  Player_records[0].shields = Player_records[0].energy = 50 * F1_0;  // no boost is held back
  for (int n : robots) EXPECT_EQ(damage_robot(&Object_table[n], Object_table[n].shields + 1), 1);
  EXPECT_EQ(Player_records[0].num_kills_level, static_cast<int>(robots.size()));
  // Timers, then blasts and debris.
  frames(9);
  EXPECT_GE(count(OBJECT_TYPE_FIREBALL), static_cast<int>(robots.size()) - rolling);
  EXPECT_GT(count(OBJECT_TYPE_DEBRIS), 0);
  run_for(4 * F1_0);
  EXPECT_EQ(count(OBJECT_TYPE_DEBRIS), 0);
  int destroyed = 0, alive = 0;
  for (int n : all(OBJECT_TYPE_ROBOT)) {
    const object& r = Object_table[n];
    if (r.flags & OBJECT_FLAG_DESTROYED)
      destroyed++;
    else if (!(r.flags & OBJECT_FLAG_EXPLODING))
      alive++;
  }
  EXPECT_EQ(destroyed, wrecks);
  EXPECT_GT(rolling, still_rolling);
  EXPECT_EQ(alive, hatched + still_rolling);
  EXPECT_GE(count(OBJECT_TYPE_POWERUP) - powerups_before, carried);
}

}  // namespace
