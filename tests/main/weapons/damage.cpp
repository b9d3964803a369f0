// Damage and bumps: kills counted once, the boss's rules, the ship's and
// the reactor's damage, bumps between moving and still objects, and the
// boss's delayed end of the level.
#include "main/weapons/damage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "main/ai/ai.h"
#include "main/ai/boss.h"
#include "main/game/cheats.h"
#include "main/menus/demo.h"
#include "platform/display.h"
#include "scenario.h"

namespace {

using scenario::Scenario;

// Fixture for tests that call the damage functions directly on a five-segment corridor and read
// the shared game state afterwards. No frames are run, so each check sees the effect of the call
// itself. TearDown still runs when an ASSERT ends a test early, which makes it the place to clear
// the boss and cheat globals.
class Damage : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(5);
  }
  void TearDown() override {
    Cheat_monster_mode = 0;
    Boss_killed = 0;
    Boss_killed_delay = 0;
    Scenario::TearDown();
  }
  // The timer fireball armed for the object, or null.
  static object* timer_of(const object* obj) {
    // The bound is inclusive because Highest_object_index is itself a slot to look at. The timer
    // holds its victim by object number in delete_objnum, so the match is by number and not by
    // pointer.
    for (int i = 0; i <= Highest_object_index; i++) {
      object& f = Object_table[i];
      if (f.type == OBJECT_TYPE_FIREBALL && f.id == FIREBALL_ID_TIMER &&
          f.ctype.expl_info.delete_objnum == object_number(obj))
        return &f;
    }
    return nullptr;
  }
};

// A robot dies when its shields go below zero, not at zero: 5.0 minus 5.0 leaves 0 and returns 0,
// and one more raw unit of damage returns 1. The return value tells the caller whether this very
// hit killed.
TEST_F(Damage, ARobotAtZeroShieldsLivesAndItsKillIsCountedOnce) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  r->shields = 5 * F1_0;
  EXPECT_EQ(damage_robot(r, 5 * F1_0), 0);
  EXPECT_EQ(r->shields, 0);
  EXPECT_FALSE(r->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(damage_robot(r, 1), 1);
  EXPECT_EQ(Player_records[0].num_kills_level, 1);
  EXPECT_EQ(Player_records[0].num_kills_total, 1);
  // The robot explodes a quarter of a second later through a timer.
  EXPECT_TRUE(r->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(r->control_type, CONTROL_TYPE_NONE);
  // The pointer is kept for the three checks below, so a missing timer has to end the test here.
  const object* t = timer_of(r);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->lifeleft, F1_0 / 4);
  EXPECT_EQ(t->ctype.expl_info.spawn_time, 0);
  EXPECT_EQ(t->render_type, RENDER_TYPE_NONE);
  // A second hit, of any size, kills nothing more.
  EXPECT_EQ(damage_robot(r, 100 * F1_0), 0);
  EXPECT_EQ(Player_records[0].num_kills_total, 1);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
}

// Two robots of one type die under two settings of that type: kamikaze gives a timer of one raw
// time unit, while death_roll gives no timer and starts the dying clock.
TEST_F(Damage, SuicideRobotsExplodeAtOnceAndDeathRollsRoll) {
  robot_info& claw = Robot_info[scenario::KIT_CLAW];
  // Robot_info is shared by all robots of the type, so the entry is copied before the edits and
  // put back at the end.
  const robot_info saved = claw;
  claw.kamikaze = 1;
  object* a = robot(scenario::KIT_CLAW, 1, centre(1));
  EXPECT_EQ(damage_robot(a, a->shields + 1), 1);
  ASSERT_NE(timer_of(a), nullptr);
  EXPECT_EQ(timer_of(a)->lifeleft, 1);
  // Cleared before the second robot is hit, so that only the death roll can decide how it dies.
  claw.kamikaze = 0;
  claw.death_roll = 3;
  object* b = robot(scenario::KIT_CLAW, 2, centre(2));
  // Any value but 0 would do: the check below can then tell that the kill reset the count.
  b->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT] = 9;
  EXPECT_EQ(damage_robot(b, b->shields + 1), 1);
  // No explosion yet: the roll decides when.
  EXPECT_FALSE(b->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(timer_of(b), nullptr);
  EXPECT_EQ(b->ctype.ai_info.dying_start_time, GameTime);
  EXPECT_EQ(b->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT], 0);
  claw = saved;
}

// The boss may not die while the player is dead or dying: a fatal hit then leaves it at 1 raw unit
// of shields and returns 0. Once the player lives, the same kind of hit kills it, and the player
// is lifted to at least 1 and made invulnerable.
TEST_F(Damage, ABossOutlivesADeadPlayerAndItsDeathSparesTheLivingOne) {
  object* boss = robot(scenario::KIT_BOSS, 2, centre(2));
  // Moves the clock on, so that a hit time recorded before this moment could not equal GameTime.
  GameTime += F1_0;
  Player_records[0].shields = -1;
  EXPECT_EQ(damage_robot(boss, boss->shields + 10 * F1_0), 0);
  EXPECT_EQ(boss->shields, 1);
  EXPECT_EQ(Boss_last_hit_time, GameTime);
  EXPECT_EQ(Boss_killed, 0);

  // Zero shields still count as alive, so from here Player_dying alone decides. The spared boss
  // has 1 left and a hit of 2 would take it to -1; being spared puts it back to 1, so the same hit
  // can be repeated.
  Player_records[0].shields = 0;
  Player_dying = 1;
  EXPECT_EQ(damage_robot(boss, 2), 0);  // still dying: spared again
  Player_dying = 0;
  EXPECT_EQ(damage_robot(boss, 2), 1);
  EXPECT_EQ(Boss_killed, 1);
  EXPECT_EQ(Player_records[0].shields, 1);
  EXPECT_TRUE(Player_records[0].flags & PLAYER_FLAG_INVULNERABLE);
  EXPECT_EQ(Player_records[0].invulnerable_time, GameTime);
  EXPECT_EQ(Boss_death_roll_on, 1);
  EXPECT_FALSE(boss->flags & OBJECT_FLAG_EXPLODING);
  // The death roll was started by the kill and the fixture does not stop it.
  Boss_death_roll_on = 0;
}

// The player's record and the ship object both hold the shields, and a hit has to keep them equal:
// 100.0 minus 5.0 gives 95.0 in each. Death again needs a value below zero, and it only flags the
// ship and records the killer.
TEST_F(Damage, TheShipIsHurtOnlyWhenItCanBe) {
  object* ship = Local_player_object;
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  damage_player(ship, r, 5 * F1_0);
  EXPECT_EQ(Player_records[0].shields, 95 * F1_0);
  EXPECT_EQ(ship->shields, 95 * F1_0);
  EXPECT_EQ(Palette_effect_red, 20);
  EXPECT_EQ(Palette_effect_green, -2);
  EXPECT_EQ(Palette_effect_blue, -2);

  struct Case {
    const char* what;
    void (*set)();
    void (*undo)();
  };
  // Each entry sets one condition that makes the ship immune and can take it back. The lambdas
  // capture nothing, which lets them convert to plain function pointers; they reach the state
  // through globals.
  const Case immune[] = {
      {"invulnerable", [] { Player_records[0].flags |= PLAYER_FLAG_INVULNERABLE; },
       [] { Player_records[0].flags = 0; }},
      {"dying", [] { Player_dying = 1; }, [] { Player_dying = 0; }},
      {"exit sequence", [] { Endlevel_state = 1; }, [] { Endlevel_state = 0; }},
      {"another player's ship", [] { Local_player_object->id = 1; },
       [] { Local_player_object->id = 0; }},
  };
  for (const Case& c : immune) {
    SCOPED_TRACE(c.what);
    c.set();
    damage_player(ship, r, 50 * F1_0);
    // Undone before the next case, so that no case is immune because of an earlier one.
    c.undo();
    EXPECT_EQ(Player_records[0].shields, 95 * F1_0);
  }
  // Takes exactly what is left: 95.0 minus 95.0 is 0 and the ship survives. The single unit after
  // it brings -1 and sets the flag.
  damage_player(ship, r, 95 * F1_0);
  EXPECT_EQ(Player_records[0].shields, 0);
  EXPECT_FALSE(ship->flags & OBJECT_FLAG_SHOULD_DIE);
  damage_player(ship, r, 1);
  EXPECT_TRUE(ship->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(Player_records[0].killer_objnum, object_number(r));
  EXPECT_EQ(ship->shields, -1);
}

TEST_F(Damage, OnlyAShipDamagesTheReactor) {
  const vector p = centre(3);
  const int n = object_create(OBJECT_TYPE_REACTOR, 0, 3, &p, nullptr, 5 * F1_0,
                              CONTROL_TYPE_REACTOR, MOVEMENT_TYPE_NONE, RENDER_TYPE_MODEL);
  object* reactor = &Object_table[n];
  // The wreck's model is looked up by the reactor's model number, so the number must be a real one
  // before the reactor is destroyed.
  reactor->rtype.pobj_info.model_num = Reactor_info[0].model_num;
  reactor->shields = 10 * F1_0;
  object* r = robot(scenario::KIT_DRONE, 2, centre(2));
  // Three sources that are not the ship: a robot, no object at all, and an index just past the
  // last slot in use. None may take shields or count as the player having been seen.
  damage_reactor(reactor, 5 * F1_0, object_number(r));
  damage_reactor(reactor, 5 * F1_0, -1);
  damage_reactor(reactor, 5 * F1_0, Highest_object_index + 1);
  EXPECT_EQ(reactor->shields, 10 * F1_0);
  EXPECT_EQ(Reactor_player_seen, 0);
  // Object 0 is the ship. Its first hit leaves 10.0 - 4.0 = 6.0 and marks the player as seen; the
  // next takes 7.0 from that 6.0, goes below zero and destroys the reactor.
  damage_reactor(reactor, 4 * F1_0, 0);
  EXPECT_EQ(reactor->shields, 6 * F1_0);
  EXPECT_EQ(Reactor_player_seen, 1);
  EXPECT_EQ(Reactor_destroyed, 0);
  damage_reactor(reactor, 7 * F1_0, 0);
  EXPECT_EQ(Reactor_destroyed, 1);
  EXPECT_EQ(Player_records[0].score, 5000);
  EXPECT_TRUE(reactor->flags & OBJECT_FLAG_EXPLODING);
  // The destroyed reactor stays as its wreck.
  EXPECT_TRUE(reactor->flags & OBJECT_FLAG_DESTROYED);
  EXPECT_EQ(reactor->rtype.pobj_info.model_num, Dead_model_nums[Reactor_info[0].model_num]);
  // A hit on the wreck must not pay the 5000 points a second time.
  damage_reactor(reactor, 7 * F1_0, 0);
  EXPECT_EQ(Player_records[0].score, 5000);
  Reactor_player_seen = 0;
}

// Props follow the robots' rule: 1.0 minus 1.0 leaves 0 and the prop stands, one raw unit more
// explodes it, and a hit on an exploding prop returns 0.
TEST_F(Damage, APropExplodesOnceBelowZero) {
  const vector p = centre(2);
  object* prop =
      &Object_table[object_create(OBJECT_TYPE_PROP, 0, 2, &p, nullptr, F1_0, CONTROL_TYPE_NONE,
                                  MOVEMENT_TYPE_NONE, RENDER_TYPE_MODEL)];
  prop->shields = F1_0;
  EXPECT_EQ(damage_clutter(prop, F1_0), 0);
  EXPECT_EQ(damage_clutter(prop, 1), 1);
  EXPECT_TRUE(prop->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(damage_clutter(prop, F1_0), 0);
}

// Adds velocity helpers for collision tests. Velocities are set by hand and the bump is called
// directly, without a physics step. The corridor runs towards negative z, so a negative vz heads
// for higher segment numbers.
class Bumps : public Damage {
 protected:
  static void move(object* o, fix vx, fix vy, fix vz) {
    o->mtype.phys_info.velocity = {vx, vy, vz};
  }
  static fix vz(const object* o) { return o->mtype.phys_info.velocity.z; }
};

TEST_F(Bumps, AStillObjectStopsTheMovingOne) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  const vector p = centre(2);
  object* reactor =
      &Object_table[object_create(OBJECT_TYPE_REACTOR, 0, 2, &p, nullptr, 5 * F1_0,
                                  CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE, RENDER_TYPE_MODEL)];
  move(r, 0, 0, -20 * F1_0);
  const fix shields = r->shields;
  push_objects_apart(reactor, r, 1);
  // The robot loses its whole speed instead of bouncing back; the 2 raw units allow for
  // fixed-point rounding. A bump against something that cannot move costs it no shields.
  EXPECT_LE(std::abs(vz(r)), 2);
  EXPECT_EQ(r->shields, shields);
}

TEST_F(Bumps, TwoRobotsOfEqualMassTradeVelocitiesAndTakeDamage) {
  object* a = robot(scenario::KIT_DRONE, 1, centre(1));
  object* b = robot(scenario::KIT_DRONE, 2, centre(2));
  move(a, 0, 0, -20 * F1_0);
  move(b, 0, 0, 4 * F1_0);
  // The robots close at 20.0 + 4.0 = 24.0. With equal masses each takes over the other's velocity,
  // so a ends at 4.0 and b at -20.0.
  push_objects_apart(a, b, 1);
  EXPECT_NEAR(vz(a), 4 * F1_0, 64);
  EXPECT_NEAR(vz(b), -20 * F1_0, 64);
  // Force 24.0 x 4.0 (the traded momentum) over mass 4.0, / 8, halved.
  const fix mass = Robot_info[scenario::KIT_DRONE].mass;
  const vector traded = {0, 0, 24 * mass};
  // With mass 4.0 the traded momentum is 96.0; divided by the mass that is 24.0, an eighth is 3.0
  // and half of that 1.5. Both robots lose the same, checked to within 2 percent.
  const fix expected = fix_div(vec_magnitude_quick(&traded), mass) / 8 / 2;
  EXPECT_NEAR(Robot_info[scenario::KIT_DRONE].strength - a->shields, expected, expected / 50);
  EXPECT_NEAR(Robot_info[scenario::KIT_DRONE].strength - b->shields, expected, expected / 50);
}

// Damage is force divided by mass, so an object of mass 0 has to be left out before that division.
// Each robot takes a turn as the massless one, against the other robot and against the ship, and
// neither velocities nor shields may change.
TEST_F(Bumps, AMasslessObjectTradesNothing) {
  object* a = robot(scenario::KIT_DRONE, 1, centre(1));
  object* b = robot(scenario::KIT_DRONE, 2, centre(2));
  move(a, 0, 0, -20 * F1_0);
  move(b, 0, 0, 4 * F1_0);
  // Monster mode makes a touch of the ship deadly for a robot, so unchanged shields show that zero
  // mass wins even over the cheat.
  Cheat_monster_mode = 1;
  for (object* massless : {a, b}) {
    massless->mtype.phys_info.mass = 0;
    push_objects_apart(a, b, 1);
    push_objects_apart(Local_player_object, massless, 1);
    EXPECT_EQ(vz(a), -20 * F1_0);
    EXPECT_EQ(vz(b), 4 * F1_0);
    EXPECT_EQ(a->shields, Robot_info[scenario::KIT_DRONE].strength);
    EXPECT_EQ(b->shields, Robot_info[scenario::KIT_DRONE].strength);
    bump_damage(massless, 100 * F1_0, Local_player_object);
    EXPECT_EQ(massless->shields, Robot_info[scenario::KIT_DRONE].strength);
    // Restored so that the next pass has only the other robot massless.
    massless->mtype.phys_info.mass = Robot_info[scenario::KIT_DRONE].mass;
  }
  // Both massless: no push, no spin.
  a->mtype.phys_info.mass = b->mtype.phys_info.mass = 0;
  push_objects_apart(a, b, 1);
  for (const object* o : {a, b}) {
    const vector& spin = o->mtype.phys_info.rotvel;
    // The OR of the three components is 0 only when each of them is 0.
    EXPECT_EQ(spin.x | spin.y | spin.z, 0);
  }
}

TEST_F(Bumps, BossesGuideRobotsAndPersistentObjectsAreSpecial) {
  object* ship = Local_player_object;
  object* boss = robot(scenario::KIT_BOSS, 2, centre(2));
  move(ship, 0, 0, -30 * F1_0);
  // The boss is neither moved nor hurt, yet the ship does feel the bump: its velocity changes and
  // it loses shields.
  push_objects_apart(ship, boss, 1);
  EXPECT_EQ(vz(boss), 0);
  EXPECT_EQ(boss->shields, Robot_info[scenario::KIT_BOSS].strength);
  // The ship bounces off the boss and is hurt by it.
  EXPECT_GT(vz(ship), -30 * F1_0);
  EXPECT_LT(Player_records[0].shields, scenario::PLAYER_SHIELDS);

  // Both copies of the shields are refilled, so the next check sees only what the guide robot
  // does.
  Player_records[0].shields = ship->shields = scenario::PLAYER_SHIELDS;
  object* guide = robot(scenario::KIT_GUIDE, 3, centre(3));
  move(ship, 0, 0, 0);
  move(guide, 0, 0, 30 * F1_0);
  // The guide robot does push the resting ship, but costs it no shields.
  push_objects_apart(guide, ship, 1);
  EXPECT_GT(vz(ship), 0);
  EXPECT_EQ(Player_records[0].shields, scenario::PLAYER_SHIELDS);

  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  r->mtype.phys_info.flags |= PHYSICS_FLAG_PERSISTENT;
  const vector push = {0, 0, 40 * F1_0};
  // bump_object is called directly with a push of 40.0: the persistent flag alone must keep the
  // robot from moving or losing shields.
  bump_object(r, ship, &push, 1);
  EXPECT_EQ(vz(r), 0);
  EXPECT_EQ(r->shields, Robot_info[scenario::KIT_DRONE].strength);
}

// The ship's damage is force / mass / 8, halved at skill 0. Against a robot of attack_type 1 it is
// also scaled by twice the frame time. If the plain damage were 3.0, skill 0 would give 1.5, claws
// at 1/30 s frames 0.2, and both together 0.1.
TEST_F(Bumps, TheShipsBumpDamageFollowsSkillAndClaws) {
  object* ship = Local_player_object;
  object* drone = robot(scenario::KIT_DRONE, 1, centre(1));
  object* claw = robot(scenario::KIT_CLAW, 2, centre(2));
  ASSERT_EQ(Robot_info[scenario::KIT_CLAW].attack_type, 1);
  const fix force = 40 * F1_0;
  const fix plain = fix_div(force, ship->mtype.phys_info.mass) / 8;
  struct Case {
    int skill;
    object* other;
    fix expected;
  } cases[] = {
      {2, drone, plain},
      {0, drone, plain / 2},
      {2, claw, fix_mul(plain, 2 * scenario::FRAME_TIME)},
      {0, claw, fix_mul(plain, 2 * scenario::FRAME_TIME) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    Skill_level = c.skill;
    // Refilled for each case, so the difference below is the damage of one bump.
    Player_records[0].shields = scenario::PLAYER_SHIELDS;
    bump_damage(ship, force, c.other);
    EXPECT_EQ(scenario::PLAYER_SHIELDS - Player_records[0].shields, c.expected);
  }
}

// The same gentle touch is made twice. Without the cheat the hulk keeps its shields at zero or
// above; with it the touch kills, and the kill pays the normal score.
TEST_F(Bumps, InMonsterModeOneTouchOfTheShipKills) {
  object* ship = Local_player_object;
  object* hulk = robot(scenario::KIT_HULK, 1, centre(1));
  move(ship, 0, 0, -F1_0);
  push_objects_apart(ship, hulk, 1);
  EXPECT_GE(hulk->shields, 0);
  Cheat_monster_mode = 1;
  push_objects_apart(ship, hulk, 1);
  EXPECT_LT(hulk->shields, 0);
  EXPECT_TRUE(hulk->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(Player_records[0].score, Robot_info[scenario::KIT_HULK].score_value);
}

TEST_F(Damage, TheBossDelayAsksForTheLevelsEndOnce) {
  Palette_no_fade = 1;
  // The recording serves as the detector: asking for the level's end turns it to paused, which the
  // loop below can see.
  Demo_state = DEMO_STATE_RECORDING;
  // With the ship lost the exit only pauses the recording: the ask is seen.
  Player_is_dead = 1;
  // 2.0 s of 1/30 s frames: the 61st frame's subtraction passes 0. Of
  // 1/16 s frames the 32nd leaves exactly 0, which must not arm it again.
  for (const auto& [frame_time, expected_at] : {std::pair{F1_0 / 30, 61}, {F1_0 / 16, 32}}) {
    SCOPED_TRACE(frame_time);
    Last_frame_time = frame_time;
    Boss_killed = 1;
    // Zero means that the delay is not armed. Arming takes both a killed boss and a destroyed
    // reactor, so the first thirty frames must leave it at zero.
    Boss_killed_delay = 0;
    Reactor_destroyed = 0;
    for (int i = 0; i < 30; i++) boss_killed_delay_frame();
    EXPECT_EQ(Boss_killed_delay, 0);  // waits for the reactor
    Reactor_destroyed = 1;
    int asked_at = -1;
    // 150 frames last 5 s or more, longer than two delays of 2.0 s, so a delay that armed itself
    // again would be caught.
    for (int i = 1; i <= 150; i++) {
      boss_killed_delay_frame();
      if (Demo_state == DEMO_STATE_PAUSED) {
        if (asked_at == -1) asked_at = i;
        EXPECT_EQ(i, asked_at) << "asked again";
        // Back to recording, or a second ask could not be told from the first.
        Demo_state = DEMO_STATE_RECORDING;
      }
    }
    EXPECT_EQ(asked_at, expected_at);
    // The delay must end below zero, since zero would read as not armed. That matters for 1/16 s
    // frames, where 32 steps come to exactly 2.0 s.
    EXPECT_LT(Boss_killed_delay, 0);
  }

  // A running exit sequence is not asked for again.
  Boss_killed_delay = 0;
  Endlevel_state = 1;
  // Ninety frames of 1/16 s are over 5 s, enough for the whole delay to run out while the exit
  // sequence is on.
  for (int i = 0; i < 90; i++) boss_killed_delay_frame();
  EXPECT_EQ(Demo_state, DEMO_STATE_RECORDING);
  Demo_state = DEMO_STATE_NONE;
  Palette_no_fade = 0;
  Player_is_dead = 0;
  Endlevel_state = 0;
  // A new level forgets the boss.
  ai_reset_level_state();
  // Boss_killed was still 1 from the loop, so this zero comes from the level reset.
  EXPECT_EQ(Boss_killed, 0);
  EXPECT_EQ(Boss_killed_delay, 0);
}

}  // namespace
