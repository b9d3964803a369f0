// The AI record and set-up, and the per-robot frame: behaviours and type
// overrides, level preparation, the skip count, sleeping and the stagger,
// agitation, the retry table, robot makers, station robots going home,
// unknown modes, door openers, nearby snipers, and the guards on indexes
// that saved games and levels may bring.
#include "main/ai/ai.h"

#include <gtest/gtest.h>

#include "ai_fixture.h"
#include "main/game/mission.h"
#include "main/mine/station.h"
#include "main/weapons/damage.h"

namespace {

using aifix::Harness;

// Places a few robots in small mines built on the spot and checks what the AI leaves in their
// records. The Setup tests cover the choice of behaviour and start mode and the preparation of a
// level; the Frame tests run robot_ai_frame on one robot and read back its mode, timers and flags.
// Much of the input is shared state (robot types, stations, walls, the path-point pool, skill and
// level), so a test changes Robot_info before it calls robot(), which already runs the set-up.
// Several tests prove that a frame ended early by finding a timer untouched that a full frame
// would have changed.
class Setup : public Harness {};

TEST_F(Setup, BehavioursGiveTheirStartModes) {
  // Pairs of behaviour number and expected mode. 0 and 200 lie outside 128 to 134 and must fall
  // back to STILL instead of indexing past a table.
  const int modes[][2] = {{128, AI_MODE_STILL}, {129, AI_MODE_CHASE}, {130, AI_MODE_BEHIND},
                          {131, AI_MODE_FLEE},  {132, AI_MODE_STILL}, {133, AI_MODE_STILL},
                          {134, AI_MODE_PATH},  {0, AI_MODE_STILL},   {200, AI_MODE_STILL}};
  for (const auto& m : modes) {
    EXPECT_EQ(ai_behavior_start_mode(m[0]), m[1]) << m[0];
  }
}

TEST_F(Setup, BehaviourZeroIsNormalAndAStoredBadOneIsLoggedOnce) {
  mine(minebuild::corridor(3));
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), 0);
  EXPECT_EQ(r->ctype.ai_info.behavior, AI_BEHAVIOR_NORMAL);
  EXPECT_EQ(ai(r).mode, AI_MODE_CHASE);
  // 140 is no behaviour. With -1 as its argument the set-up takes the stored value, so this one
  // reaches the check, as one from a level or a saved game would.
  r->ctype.ai_info.behavior = 140;
  r->ctype.ai_info.hide_segment = 2;
  const std::string log = logged([&] { ai_setup_object(object_number(r), -1, 2); });
  EXPECT_EQ(count_of(log, "[obj " + std::to_string(object_number(r)) + " -> normal] "), 1);
  EXPECT_EQ(r->ctype.ai_info.behavior, AI_BEHAVIOR_NORMAL);
  // The behaviour becomes NORMAL, yet the mode is STILL and not the CHASE seen above: the outcome
  // matches the start mode of an unknown number, not that of the replacement.
  EXPECT_EQ(ai(r).mode, AI_MODE_STILL);
  EXPECT_EQ(r->ctype.ai_info.hide_segment, 2);
  // The call before passed 2 with 2 already stored, which could not tell a write from none.
  // Passing 0 does: the 2 has to survive.
  ai_setup_object(object_number(r), -1, 0);
  EXPECT_EQ(r->ctype.ai_info.hide_segment, 2) << "-1 never sets the hide segment";
}

// A robot type can overrule the behaviour asked for, while the hide segment still goes by the
// behaviour in the argument. The thief asks for NORMAL and gets SNIPE, with its hide segment
// untouched; the claw asks for STATION and gets NORMAL, but keeps the segment 2 that STATION
// stored.
TEST_F(Setup, TypeOverridesAndTheHideSegmentFollowTheArgument) {
  mine(minebuild::corridor(4));
  // The type has to be changed before robot() is called, since the overrides are applied while the
  // robot is being set up.
  Robot_info[aifix::KIT_HULK].thief = 1;
  object* thief = robot(aifix::KIT_HULK, 1, centre(1), AI_BEHAVIOR_NORMAL);
  EXPECT_EQ(thief->ctype.ai_info.behavior, AI_BEHAVIOR_SNIPE);
  EXPECT_EQ(ai(thief).mode, AI_MODE_THIEF_WAIT);
  EXPECT_EQ(thief->ctype.ai_info.hide_segment, 0) << "129 leaves the hide segment as it was";
  Robot_info[aifix::KIT_DRONE].attack_type = 1;
  object* claw = robot(aifix::KIT_DRONE, 2, centre(2), AI_BEHAVIOR_STATION);
  EXPECT_EQ(claw->ctype.ai_info.behavior, AI_BEHAVIOR_NORMAL);
  EXPECT_EQ(ai(claw).mode, AI_MODE_CHASE);
  EXPECT_EQ(claw->ctype.ai_info.hide_segment, 2);
  EXPECT_EQ(ai(claw).goal_segment, 2);
  EXPECT_EQ(claw->ctype.ai_info.path_start, -1);
  Robot_info[aifix::KIT_GUIDE].companion = 1;
  // Any value other than -1 will do here: it shows that setting up a companion clears the spare
  // goal.
  Escort_goal_spare = 5;
  object* guide = robot(aifix::KIT_GUIDE, 3, centre(3), AI_BEHAVIOR_NORMAL);
  EXPECT_EQ(ai(guide).mode, AI_MODE_GUIDE_RETURN);
  EXPECT_EQ(Escort_goal_spare, -1);
}

TEST_F(Setup, TheRecordStartsAtRestAndAlert) {
  mine(minebuild::corridor(3));
  Robot_info[aifix::KIT_DRONE].cloak_type = 1;
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL);
  // Velocity and skip count are dirtied after the first set-up, so that the second one has
  // something to clear. Without this the zeros checked below could be mere starting values.
  r->mtype.phys_info.velocity = {F1_0, 0, 0};
  flag(r, AI_FLAG_SKIP_COUNT) = 3;
  ai_setup_object(object_number(r), AI_BEHAVIOR_STILL, 1);
  EXPECT_EQ(flag(r, AI_FLAG_CURRENT_STATE), AI_STATE_REST);
  EXPECT_EQ(flag(r, AI_FLAG_GOAL_STATE), AI_STATE_ALERT);
  EXPECT_EQ(flag(r, AI_FLAG_SKIP_COUNT), 0);
  EXPECT_EQ(flag(r, AI_FLAG_CLOAKED), 1);
  EXPECT_EQ(flag(r, AI_FLAG_SETUP_MARK), -1);
  EXPECT_EQ(r->mtype.phys_info.velocity.x, 0);
  EXPECT_EQ(r->mtype.phys_info.flags & (PHYSICS_FLAG_TURN_ROLL | PHYSICS_FLAG_BOUNCE),
            PHYSICS_FLAG_TURN_ROLL | PHYSICS_FLAG_BOUNCE);
  EXPECT_EQ(ai(r).player_seen_time, GameTime);
  EXPECT_EQ(ai(r).alert_level, 0);
}

// The reset clears what a former level left behind, so the variables it must clear get non-zero
// values first. The preparation then derives the boss timers, once for a level before the last and
// once for the last.
TEST_F(Setup, LevelTimersBySkillAndLevel) {
  mine(minebuild::corridor(3));
  Skill_level = 3;
  Current_level = 2;
  Mission_last_level = 3;
  Ai_agitation = 50;
  Boss_killed = 1;
  Guidebot_object = 5;
  Escort_may_talk = 1;
  ai_reset_level_state();
  EXPECT_EQ(Ai_agitation, 0);
  EXPECT_EQ(Boss_killed, 0);
  EXPECT_EQ(Escort_may_talk, 0);
  // No guide-bot yet: none, never object 0 (the ship).
  EXPECT_EQ(Guidebot_object, -1);
  ai_prepare_level();
  EXPECT_EQ(Boss_gate_interval, 2 * F1_0);
  EXPECT_EQ(Boss_teleport_period, 7 * F1_0);
  // At skill 3 this is 1/4 - 3/8 = -1/8.
  EXPECT_EQ(Boss_back_dot, -F1_0 / 8);
  // Level 3 equals Mission_last_level, which lengthens the teleport period from 7 to 10.
  Current_level = 3;
  ai_prepare_level();
  EXPECT_EQ(Boss_teleport_period, 10 * F1_0);
  EXPECT_EQ(Boss_cloak_period, 15 * F1_0);
  EXPECT_EQ(Ai_level_prepared, 1);
  // The reset alone sets this threshold, without ai_prepare_level. It falls by 1/8 per skill step:
  // 1/4 at skill 0, 0 at skill 2, -1/4 at skill 4.
  for (int skill = 0; skill < 5; skill++) {
    Skill_level = skill;
    ai_reset_level_state();
    EXPECT_EQ(Boss_back_dot, F1_0 / 4 - skill * F1_0 / 8);
  }
}

TEST_F(Setup, PreparingALevelDropsTheLevelFilesPathRanges) {
  mine(minebuild::corridor(3));
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_NORMAL);
  // A range such as a level file may carry. Preparing the level empties the point pool, so a robot
  // that kept 30 to 34 would later walk along points handed out to another.
  r->ctype.ai_info.path_start = 30;
  r->ctype.ai_info.path_length = 5;
  Point_segs_next_free = 400;
  ai_prepare_level();
  EXPECT_EQ(Point_segs_next_free, 0);
  EXPECT_EQ(r->ctype.ai_info.path_start, -1);
  EXPECT_EQ(r->ctype.ai_info.path_length, 0);
}

// Fixture for the tests of robot_ai_frame. The loops below call its helper once per case, so that
// each case starts from a newly built mine and a newly set-up robot.
class Frame : public Harness {
 protected:
  // A drone of the kit `segs_away` cubes down a straight corridor from the
  // ship, facing it.
  object* drone_in_corridor(int length, int segs_away, int behavior = AI_BEHAVIOR_NORMAL) {
    mine(minebuild::corridor(length));
    return robot(aifix::KIT_DRONE, segs_away, centre(segs_away), behavior, {0, 0, F1_0});
  }
};

TEST_F(Frame, ASkipCountStopsTheRobotAndEasesItsSpinOnlyWhileThrusting) {
  object* r = drone_in_corridor(4, 2);
  flag(r, AI_FLAG_SKIP_COUNT) = 3;
  movement_physics& ph = r->mtype.phys_info;
  ph.flags |= PHYSICS_FLAG_USES_THRUST;
  // The third component is small enough for rounding to show: 160 becomes 150, then 140 (from
  // 140.6), then 131 (from 131.25). The expected values below therefore divide step by step too.
  ph.rotthrust = {16 * F1_0, -16 * F1_0, 160};
  const fix timer = ai(r).next_fire_time = 5 * F1_0;
  for (int i = 1; i <= 3; i++) {
    robot_ai_frame(r);
    EXPECT_EQ(flag(r, AI_FLAG_SKIP_COUNT), 3 - i);
    EXPECT_EQ(ai(r).next_fire_time, timer) << "nothing else runs";
    // The thrust flag goes in the frame that brings the count to 0. That frame still eases the
    // spin, so there are three reductions and not two.
    EXPECT_EQ((ph.flags & PHYSICS_FLAG_USES_THRUST) != 0, i < 3);
  }
  EXPECT_EQ(ph.rotthrust.x, 16 * F1_0 * 15 / 16 * 15 / 16 * 15 / 16);
  EXPECT_EQ(ph.rotthrust.y, -16 * F1_0 * 15 / 16 * 15 / 16 * 15 / 16);
  EXPECT_EQ(ph.rotthrust.z, 160 * 15 / 16 * 15 / 16 * 15 / 16);
  // Without USES_THRUST the spin is left.
  flag(r, AI_FLAG_SKIP_COUNT) = 1;
  robot_ai_frame(r);
  EXPECT_EQ(ph.rotthrust.z, 160 * 15 / 16 * 15 / 16 * 15 / 16);
}

TEST_F(Frame, AnUnseenRobotSleepsItsDistanceOver128Seconds) {
  // The ship in a box of its own 127.0 above the robot's centre.
  minebuild::Mine m = minebuild::corridor(2);
  m.box(0, i2f(127), -i2f(20), i2f(20), i2f(147), 0);
  // The box comes after the corridor's segments 0 and 1, so the 2 puts the ship in it.
  mine(m, 2);
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_STILL);
  // Keep the stagger from noticing: prev visibility 0 and a far target.
  const fix d = vec_distance_quick(&Local_player_object->pos, &r->pos);
  ASSERT_EQ(d, 127 * F1_0);
  // The frame adds Last_frame_time before it compares. Starting one unit below that, the sum is (d
  // >> 7) - 1, the longest wait that still sleeps; with d = 127 the limit is 127/128.
  ai(r).time_since_update = (d >> 7) - Last_frame_time - 1;
  robot_ai_frame(r);
  EXPECT_GT(ai(r).time_since_update, 0) << "still asleep one frame short";
  EXPECT_EQ(ai(r).time_since_update, (d >> 7) - 1);
  ai(r).time_since_update = (d >> 7) - Last_frame_time;
  robot_ai_frame(r);
  EXPECT_LE(ai(r).time_since_update, 0) << "a full frame restarts the wait";
  // The wait restarts below zero by an amount taken from the object number, 0, 1/2, 1 or 3/2
  // frames, so that neighbouring robots do not all wake in the same frame.
  EXPECT_EQ(ai(r).time_since_update, -((object_number(r) & 3) * Last_frame_time / 2));
}

// The sight ray starts at the gun only when a gun point is taken: the
// robot sits just short of its segment's end so that its gun reaches into
// the next one, which the sub-flag records.
TEST_F(Frame, TheGunPointWaitsForTheStaggerUnlessThePlayerWasSeen) {
  object* r = drone_in_corridor(5, 3);
  const int n = object_number(r);
  r->pos = at(3, 0, 0, 9 * F1_0);
  struct Case {
    int prev_vis;
    fix next_fire;
  } cases[] = {{0, 0}, {2, 0}, {0, F1_0}};
  for (const Case& c : cases)
    for (int f = 0; f < 4; f++) {
      Frames_rendered = f;
      ai(r).previous_visibility = c.prev_vis;
      // The frame counts the timer down before the gun is considered. The added frame time cancels
      // that, so exactly next_fire is left: 0 is ready to fire, F1_0 is not.
      ai(r).next_fire_time = c.next_fire + Last_frame_time;
      ai(r).alert_level = 3;
      ai(r).alert_timer = 100 * F1_0;
      // The frame before may have moved or turned the robot, and then its gun would no longer
      // reach into the next segment.
      r->pos = at(3, 0, 0, 9 * F1_0);
      r->orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
      robot_ai_frame(r);
      const bool from_gun = (flag(r, AI_FLAG_SUB) & AI_SUB_GUN_OTHER_SEGMENT) != 0;
      // A robot not yet seen takes its turn when the low two bits of frame and object number
      // agree: object 5 in frame 1 of the four. Having seen the player lifts this limit, but a
      // running fire timer blocks both.
      const bool expected = c.next_fire <= 0 && (c.prev_vis != 0 || ((f ^ n) & 3) == 0);
      EXPECT_EQ(from_gun, expected) << "seen " << c.prev_vis << " frame " << f;
    }
}

TEST_F(Frame, AgitationAbove70CanSendARobotToThePlayer) {
  // Both sides of the limit: 70 does nothing, 71 is the first value that can send the robot.
  for (int agitation : {70, 71}) {
    object* r = drone_in_corridor(6, 4);
    Ai_agitation = agitation;
    // Far above distance / 128, so the robot does not sleep and the frame runs in full. Other
    // tests below set it for the same reason.
    ai(r).time_since_update = 100 * F1_0;
    // The two draws: the chance (below the frame time / 4) and the push.
    ai(r).alert_level = 2;
    ai(r).alert_timer = 10 * F1_0;
    const int script[] = {0, 32767};
    rand_script(script, 2);
    robot_ai_frame(r);
    // Ends the scripted draws before the next pass builds its mine and robot.
    rand_script(nullptr, 0);
    // A path to the player ends the frame before the alert decays.
    EXPECT_EQ(ai(r).alert_timer == 10 * F1_0, agitation == 71) << agitation;
    EXPECT_EQ(ai(r).mode == AI_MODE_PATH, agitation == 71) << agitation;
  }
}

// Each frame moves the robot's retries into a running count, and the mode's remedy runs once that
// count exceeds 3, which also clears it. So 4 acts at once, 3 then 3 acts in the second frame with
// 6, and 2 then 1 stops at 3 and stays there.
TEST_F(Frame, RetriesByMode) {
  struct Case {
    int mode, retries_first, retries_second;
    bool acted;
  } cases[] = {
      {AI_MODE_CHASE, 4, 0, true}, {AI_MODE_CHASE, 3, 3, true},     {AI_MODE_CHASE, 2, 1, false},
      {AI_MODE_FLEE, 4, 0, true},  {AI_MODE_OPEN_DOOR, 4, 0, true}, {AI_MODE_BEHIND, 4, 0, true},
  };
  for (const Case& c : cases) {
    object* r = drone_in_corridor(6, 3);
    ai(r).mode = c.mode;
    ai(r).time_since_update = 100 * F1_0;
    r->mtype.phys_info.velocity = {0, 0, F1_0};
    ai(r).retries = c.retries_first;
    robot_ai_frame(r);
    if (c.retries_second) {
      EXPECT_EQ(ai(r).retries_in_a_row, c.retries_first);
      ai(r).retries = c.retries_second;
      robot_ai_frame(r);
    }
    EXPECT_EQ(ai(r).retries, 0);
    EXPECT_EQ(ai(r).retries_in_a_row, c.acted ? 0 : c.retries_first + c.retries_second) << c.mode;
    if (!c.acted) continue;
    if (c.mode == AI_MODE_CHASE || c.mode == AI_MODE_OPEN_DOOR) {
      EXPECT_GT(r->ctype.ai_info.path_length, 0) << c.mode;
    }
    if (c.mode == AI_MODE_FLEE) {
      EXPECT_EQ(ai(r).mode, AI_MODE_FLEE);
    }
  }
  // No retries this frame halves the count.
  object* r = drone_in_corridor(6, 3);
  // 3 halves to 1 in whole numbers.
  ai(r).retries_in_a_row = 3;
  robot_ai_frame(r);
  EXPECT_EQ(ai(r).retries_in_a_row, 1);
  // In a multiplayer game the retries only halve.
  Game_mode_flags = GAME_MODE_COOP | 0x04;
  // Had the 9 been added to the 2, the count would be above 3 and be cleared to 0. The 1 shows
  // that it was only halved.
  ai(r).retries = 9;
  ai(r).retries_in_a_row = 2;
  robot_ai_frame(r);
  EXPECT_EQ(ai(r).retries_in_a_row, 1);
}

TEST_F(Frame, ARobotInAWorkingMakerOnlyLeavesAlongItsPath) {
  object* r = drone_in_corridor(6, 4);
  // The robot stands in segment 4. The maker counts as working through the enabled flag of the
  // station its segment names, here entry 0.
  Segment_extras[4].special = SEGMENT_SPECIAL_ROBOT_MAKER;
  Segment_extras[4].station = 0;
  Station_table[0].enabled = 1;
  ai(r).alert_level = 2;
  const fix timer = ai(r).alert_timer = 10 * F1_0;
  robot_ai_frame(r);
  EXPECT_EQ(ai(r).alert_timer, timer) << "the frame stops before the alert decay";
  EXPECT_EQ(ai(r).mode, AI_MODE_PATH) << "a path out of the maker";
  Station_table[0].enabled = 0;
  Segment_extras[4].special = 0;
}

TEST_F(Frame, AStationRobotGoingHomeSleepsBeyond250) {
  for (int extra : {0, 1}) {
    minebuild::Mine m = minebuild::corridor(2);
    // The ship's box centre lies `up` above the robot's.
    const fix up = (250 + extra) * F1_0;
    m.box(0, up, -i2f(20), i2f(20), up + i2f(20), 0);
    mine(m, 2);
    object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_STATION);
    ASSERT_EQ(vec_distance_quick(&r->pos, &Local_player_object->pos), (250 + extra) * F1_0);
    // The robot is in segment 0 and its home is segment 1, so in PATH mode it is on its way there.
    r->ctype.ai_info.hide_segment = 1;
    ai(r).mode = AI_MODE_PATH;
    // Well past the usual limit of about 2 (251 / 128), so that limit cannot be what puts it to
    // sleep. A value still above 0 afterwards means the frame stopped before restarting the wait.
    ai(r).time_since_update = 200 * F1_0;
    robot_ai_frame(r);
    const bool slept = ai(r).time_since_update > 0;
    EXPECT_EQ(slept, extra == 1) << extra;
  }
}

TEST_F(Frame, AnUnknownModeIsLoggedOnceAndBecomesChase) {
  object* r = drone_in_corridor(5, 3);
  ai(r).mode = AI_MODE_UNHANDLED;
  ai(r).time_since_update = 100 * F1_0;
  // Both frames fall into one capture: the first logs and replaces the mode, so the second finds
  // nothing to report.
  const std::string log = logged([&] {
    robot_ai_frame(r);
    robot_ai_frame(r);
  });
  EXPECT_EQ(count_of(log, "Unknown mode = 6 in robot"), 1);
  EXPECT_NE(ai(r).mode, AI_MODE_UNHANDLED);
}

TEST_F(Frame, IndexesFromLevelsAndSavedGamesAreUsedOnlyInRange) {
  object* r = drone_in_corridor(5, 3);
  // The door look-ahead beyond the robot's path and the pool.
  r->ctype.ai_info.path_start = MAX_POINT_SEGS - 1;
  r->ctype.ai_info.path_length = 1;
  r->ctype.ai_info.path_index = 0;
  r->ctype.ai_info.flags[AI_FLAG_PATH_DIR] = 1;
  EXPECT_EQ(ai_path_point_segment(r, 1), -1);
  EXPECT_EQ(ai_path_point_segment(r, -1), -1);
  EXPECT_EQ(ai_path_point_segment(r, 0), -1) << "past the used pool";
  // Within the used pool, but past the robot's own range: another's points.
  Point_segs_next_free = 100;
  r->ctype.ai_info.path_start = 10;
  r->ctype.ai_info.path_length = 3;
  Point_segs[12].segnum = 2;
  // Start 10 plus offset 2 is point 12, the last of the three. Offset 3 would be point 13, which
  // is in use but not this robot's.
  EXPECT_EQ(ai_path_point_segment(r, 2), 2);
  EXPECT_EQ(ai_path_point_segment(r, 3), -1);
  EXPECT_EQ(ai_path_point_segment(r, -1), -1);
  Point_segs_next_free = 0;
  r->ctype.ai_info.path_start = -1;
  EXPECT_EQ(ai_path_point_segment(r, 0), -1);
  EXPECT_EQ(ai_openable_door_in_segment(-1), -1);
  EXPECT_EQ(ai_openable_door_in_segment(Highest_segment_index + 1), -1);
  // A current gun and a threat weapon out of range.
  r->ctype.ai_info.flags[AI_FLAG_CURRENT_GUN] = 100;
  // Object numbers end at MAX_OBJECTS - 1, so this is the first one out of range.
  r->ctype.ai_info.threat_weapon = MAX_OBJECTS;
  r->ctype.ai_info.flags[AI_FLAG_GOAL_SIDE] = 40;
  ai(r).next_fire_time = 0;
  ai(r).previous_visibility = 2;
  const vector before = r->pos;
  ai(r).mode = AI_MODE_OPEN_DOOR;
  ai(r).time_since_update = 100 * F1_0;
  robot_ai_frame(r);
  // With goal side 40 there is no door to head for: the robot keeps its mode and does not move
  // along the corridor.
  EXPECT_EQ(ai(r).mode, AI_MODE_OPEN_DOOR);
  EXPECT_EQ(r->pos.z, before.z);
  for (int mode : {AI_MODE_CHASE, AI_MODE_STILL}) {
    ai(r).mode = mode;
    // The gun is put in range before its point is asked for.
    EXPECT_EQ(count_of(logged([&] { robot_ai_frame(r); }), "Bashing gun num"), 0);
    EXPECT_GE(flag(r, AI_FLAG_CURRENT_GUN), 0);
    EXPECT_LT(flag(r, AI_FLAG_CURRENT_GUN), Robot_info[aifix::KIT_DRONE].n_guns);
  }
}

TEST_F(Frame, ADoorOpenerHeadsForAnOpenableDoorAndMakesASniper) {
  mine(aifix::door_rooms(), 6);
  minebuild::add_door(aifix::DOOR_SEG, aifix::DOOR_SIDE, WALL_TYPE_DOOR);
  Wall_table[Segment_table[aifix::DOOR_SEG].sides[aifix::DOOR_SIDE].wall].keys = WALL_KEY_NONE;
  EXPECT_EQ(ai_openable_door_in_segment(aifix::DOOR_SEG), aifix::DOOR_SIDE);
  // The opener gets the drone's own data, so what it does differently here can only come from its
  // type number.
  Robot_info[ROBOT_ID_DOOR_OPENER] = Robot_info[aifix::KIT_DRONE];
  object* opener =
      robot(ROBOT_ID_DOOR_OPENER, aifix::DOOR_SEG, centre(aifix::DOOR_SEG), AI_BEHAVIOR_NORMAL);
  object* other = robot(aifix::KIT_DRONE, 7, centre(7), AI_BEHAVIOR_NORMAL);
  ai(opener).time_since_update = 100 * F1_0;
  ai(opener).alert_level = 3;
  ai(opener).alert_timer = 100 * F1_0;
  robot_ai_frame(opener);
  EXPECT_EQ(ai(opener).mode, AI_MODE_OPEN_DOOR);
  EXPECT_EQ(flag(opener, AI_FLAG_GOAL_SIDE), aifix::DOOR_SIDE);
  // A locked or keyed door is not for it.
  Wall_table[Segment_table[aifix::DOOR_SEG].sides[aifix::DOOR_SIDE].wall].flags |=
      WALL_FLAG_DOOR_LOCKED;
  EXPECT_EQ(ai_openable_door_in_segment(aifix::DOOR_SEG), -1);
  // The nearest robot to the player that may snipe becomes a sniper.
  const std::string log = logged([] { ai_make_nearby_robot_snipe(); });
  EXPECT_EQ(other->ctype.ai_info.behavior, AI_BEHAVIOR_SNIPE);
  EXPECT_EQ(ai(other).mode, AI_MODE_SNIPE_APPROACH);
  EXPECT_EQ(count_of(log, "Making robot #" + std::to_string(object_number(other)) +
                              " go into snipe mode!"),
            1);
  // The other robot is a sniper by now and the opener is not eligible, so a second search comes up
  // empty and says so.
  const std::string none = logged([] { ai_make_nearby_robot_snipe(); });
  EXPECT_EQ(count_of(none, "Couldn't find a robot to make snipe!"), 1);
}

}  // namespace
