// Visibility, turning and movement: sight in a straight corridor and round
// a bend, the field of view and agitation, a gun inside a wall, turning
// rates, the speed caps, the evasion schedule at several frame times,
// threats, and robots stuck outside the mine.
#include "main/ai/aimove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "ai_fixture.h"
#include "main/mine/fvi.h"

namespace {

using aifix::Harness;

class Sight : public Harness {
 protected:
  int sight(object* r, const vector* eye = nullptr) {
    int vis, computed = 0;
    vector to;
    const vector e = eye ? *eye : r->pos;
    update_player_visibility(r, &e, &ai(r), &to, &vis, &Robot_info[r->id], &computed);
    EXPECT_EQ(computed, 1);
    return vis;
  }
};

TEST_F(Sight, AStraightCorridorByFieldOfView) {
  mine(minebuild::corridor(6));
  // The ship at segment 0's centre; the robot four cubes down facing it,
  // sideways, and away.
  const vector facing[] = {{0, 0, F1_0}, {F1_0, 0, 0}, {0, 0, -F1_0}};
  const int expected[] = {2, 1, 1};
  for (int i = 0; i < 3; i++) {
    object* r = robot(aifix::KIT_DRONE, 4, centre(4), AI_BEHAVIOR_STILL, facing[i]);
    EXPECT_EQ(sight(r), expected[i]) << i;
    EXPECT_EQ(Ai_sight_hit_kind, FVI_HIT_NONE);
    object_delete(object_number(r));
  }
  // An alert robot counts a sideways sight as in view; the seen time is
  // kept.
  object* r = robot(aifix::KIT_DRONE, 4, centre(4), AI_BEHAVIOR_STILL, {F1_0, 0, 0});
  ai(r).alert_level = 1;
  GameTime += F1_0;
  EXPECT_EQ(sight(r), 2);
  EXPECT_EQ(ai(r).player_seen_time, GameTime);
  EXPECT_EQ(ai(r).previous_visibility, 1) << "the raw value is remembered";
  // A closed wall in between blocks it; other objects do not.
  robot(aifix::KIT_HULK, 2, centre(2), AI_BEHAVIOR_STILL);
  EXPECT_EQ(sight(r), 2);
  minebuild::add_door(1, 5, WALL_TYPE_CLOSED);
  EXPECT_EQ(sight(r), 0);
  EXPECT_EQ(Ai_sight_hit_kind, FVI_HIT_WALL);
}

TEST_F(Sight, RoundABendThePlayerIsHidden) {
  mine(aifix::l_bend(3, 3), 5);
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_STILL, {0, 0, -F1_0});
  EXPECT_EQ(sight(r), 0);
  // In the corner segment it sees down the branch.
  object_relink(object_number(r), 2);
  r->pos = centre(2);
  vector f = {F1_0, 0, 0};
  vector_to_matrix(&r->orient, &f, nullptr, nullptr);
  EXPECT_EQ(sight(r), 2);
}

TEST_F(Sight, AgitationWidensTheFieldOfView) {
  mine(minebuild::corridor(6));
  // 60 degrees off the line: cosine 0.5, above a view of 0.4 but not -0.3.
  const vector f = {fl2f(std::sqrt(0.75)), 0, F1_0 / 2};
  Robot_info[aifix::KIT_DRONE].field_of_view[aifix::SKILL] = fl2f(0.6);
  object* r = robot(aifix::KIT_DRONE, 4, centre(4), AI_BEHAVIOR_STILL, f);
  EXPECT_EQ(sight(r), 1);
  Ai_agitation = 100;  // the threshold drops by 100 / 128
  EXPECT_EQ(sight(r), 2);
}

TEST_F(Sight, AGunInsideAWallSeesFromTheCentreAndPushesTheRobotIn) {
  mine(minebuild::corridor(4));
  object* r = robot(aifix::KIT_DRONE, 2, at(2, 0, 0, 0), AI_BEHAVIOR_STILL, {0, 0, F1_0});
  r->pos = at(2, 9 * F1_0, 0, 0);  // near the +x wall
  const vector gun = at(2, 14 * F1_0, 0, 0);
  ASSERT_EQ(find_point_segment(&gun, 2), -1);
  int vis = -1;
  const std::string log = logged([&] { vis = sight(r, &gun); });
  EXPECT_EQ(count_of(log, "gun is outside mine, moving towards center"), 1);
  EXPECT_EQ(vis, 2);
  EXPECT_LT(r->pos.x, at(2, 9 * F1_0, 0, 0).x) << "moved toward the centre";
  // A gun in the next segment sets the sub-flag.
  const vector ahead = at(1, 0, 0, 0);
  sight(r, &ahead);
  EXPECT_EQ(flag(r, AI_FLAG_SUB) & AI_SUB_GUN_OTHER_SEGMENT, AI_SUB_GUN_OTHER_SEGMENT);
  sight(r);
  EXPECT_EQ(flag(r, AI_FLAG_SUB) & AI_SUB_GUN_OTHER_SEGMENT, 0);
}

class Move : public Harness {};

TEST_F(Move, TurningByTheTurnTime) {
  mine(minebuild::corridor(3));
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL, {0, 0, F1_0});
  const vector goal = {F1_0, 0, 0};
  ai_turn_towards_vector(&goal, r, 0);
  EXPECT_EQ(r->orient.forward.z, F1_0) << "a turn time of 0 never turns";
  // A quarter turn away at turn time 1.0 and 1/30 s frames: new = goal x
  // (1/30) + forward, normalised.
  ai_turn_towards_vector(&goal, r, F1_0);
  const double angle = std::atan2(f2fl(r->orient.forward.x), f2fl(r->orient.forward.z));
  EXPECT_NEAR(angle, std::atan(1.0 / 30), 0.003);
  // Within the frame-time margin it snaps to the goal.
  const vector near = {fl2f(std::sin(0.1)), 0, fl2f(std::cos(0.1))};
  vector n = near;
  vector_to_matrix(&r->orient, &n, nullptr, nullptr);
  const vector close = {fl2f(std::sin(0.2)), 0, fl2f(std::cos(0.2))};
  ai_turn_towards_vector(&close, r, F1_0);
  EXPECT_NEAR(r->orient.forward.x, close.x, 64);
  EXPECT_NEAR(r->orient.forward.z, close.z, 64);
  // A shake kicks the heading, by 2 x the pitch sum over the mass; a type
  // without mass is left alone.
  Shake_pitch_sum = F1_0 / 4;
  Robot_info[aifix::KIT_DRONE].mass = 0;
  vector_to_matrix(&r->orient, &n, nullptr, nullptr);
  ai_turn_towards_vector(&close, r, F1_0);
  EXPECT_NEAR(r->orient.forward.x, close.x, 64);
  Robot_info[aifix::KIT_DRONE].mass = F1_0;
  vector_to_matrix(&r->orient, &n, nullptr, nullptr);
  ai_turn_towards_vector(&close, r, F1_0);
  EXPECT_GT(std::abs(r->orient.forward.x - close.x) + std::abs(r->orient.forward.y - close.y),
            F1_0 / 8);
  Shake_pitch_sum = 0;
}

TEST_F(Move, SpeedCapsAreThreeQuartersAboveTheMaximum) {
  mine(minebuild::corridor(3));
  robot_info& t = Robot_info[aifix::KIT_DRONE];
  t.max_speed[aifix::SKILL] = 10 * F1_0;
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL, {0, 0, F1_0});
  const vector dir = {0, 0, F1_0};
  // Speeding up along the facing direction: 64 x frame time x 7/4 a frame.
  r->mtype.phys_info.velocity = {0, 0, 0};
  ai_move_towards_vector(r, &dir, 0);
  EXPECT_EQ(r->mtype.phys_info.velocity.z, fix_mul(F1_0, Last_frame_time * 64) * 7 / 4);
  r->mtype.phys_info.velocity = {0, 0, 12 * F1_0};
  ai_move_towards_vector(r, &dir, 0);
  EXPECT_EQ(r->mtype.phys_info.velocity.z,
            (12 * F1_0 + fix_mul(F1_0, Last_frame_time * 64) * 7 / 4) * 3 / 4);
  // Claw types may go twice as fast.
  t.attack_type = 1;
  r->mtype.phys_info.velocity = {0, 0, 12 * F1_0};
  ai_move_towards_vector(r, &dir, 0);
  EXPECT_EQ(r->mtype.phys_info.velocity.z, 12 * F1_0 + fix_mul(F1_0, Last_frame_time * 64) * 7 / 4);
  t.attack_type = 0;
  // Limited, moving across the facing: half the speed plus a nudge.
  r->mtype.phys_info.velocity = {8 * F1_0, 0, 0};
  ai_move_towards_vector_turn_limited(r, &dir);
  EXPECT_EQ(r->mtype.phys_info.velocity.x, 4 * F1_0);
  EXPECT_EQ(r->mtype.phys_info.velocity.z, fix_mul(F1_0, Last_frame_time * 32));
}

// The sideways direction holds for blocks of 2^(count + 4) frames, count
// set by the frame time: 128 frames below 1/16 s, 64 up to 1/8 s, 32 up to
// 1/4 s, 16 from there.
TEST_F(Move, EvasionKeepsOneDirectionForABlockOfFrames) {
  mine(minebuild::corridor(3));
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL, {0, 0, F1_0});
  Robot_info[aifix::KIT_DRONE].max_speed[aifix::SKILL] = 1000 * F1_0;
  const vector to = {fl2f(0.48), fl2f(0.6), fl2f(0.64)};
  struct Case {
    fix frame;
    int block;
  } cases[] = {{F1_0 / 60, 128}, {F1_0 / 30, 128}, {F1_0 / 10, 64}, {F1_0 / 5, 32}, {F1_0 / 2, 16}};
  for (const Case& c : cases) {
    Last_frame_time = c.frame;
    std::set<std::tuple<fix, fix, fix>> directions;
    std::vector<int> changes;
    vector last{};
    for (int f = 0; f < 512; f++) {
      Frames_rendered = f;
      r->mtype.phys_info.velocity = {0, 0, 0};
      move_around_player(r, &to, -1);
      const vector e = r->mtype.phys_info.velocity;
      directions.insert({e.x, e.y, e.z});
      if (f > 0 && (e.x != last.x || e.y != last.y || e.z != last.z)) changes.push_back(f);
      last = e;
    }
    EXPECT_EQ(directions.size(), 4u) << c.frame;
    ASSERT_GE(changes.size(), 2u) << c.frame;
    for (size_t k = 1; k < changes.size(); k++) {
      EXPECT_EQ(changes[k] - changes[k - 1], c.block) << c.frame;
    }
  }
}

TEST_F(Move, FacingTheTargetAnEvadingRobotUsesItsEvadeSpeedAndHealth) {
  mine(minebuild::corridor(3));
  robot_info& t = Robot_info[aifix::KIT_DRONE];
  t.max_speed[aifix::SKILL] = 1000 * F1_0;
  t.field_of_view[aifix::SKILL] = 0;
  t.evade_speed[aifix::SKILL] = 2;
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL, {0, 0, F1_0});
  r->shields = t.strength / 2;
  const vector to = {0, 0, F1_0};
  Frames_rendered = 0;
  r->mtype.phys_info.velocity = {0, 0, 0};
  move_around_player(r, &to, -1);
  const fix plain = vec_magnitude(&r->mtype.phys_info.velocity);
  r->mtype.phys_info.velocity = {0, 0, 0};
  move_around_player(r, &to, 2);
  EXPECT_NEAR(vec_magnitude(&r->mtype.phys_info.velocity), fix_mul(plain, F1_0 / 2 + 2 * F1_0), 16);
}

TEST_F(Move, ARobotEvadesAThreatItSeesComing) {
  mine(minebuild::corridor(6));
  robot_info& t = Robot_info[aifix::KIT_DRONE];
  t.max_speed[aifix::SKILL] = 1000 * F1_0;
  t.field_of_view[aifix::SKILL] = 0;
  t.evade_speed[aifix::SKILL] = 1;
  object* r = robot(aifix::KIT_DRONE, 3, centre(3), AI_BEHAVIOR_NORMAL, {0, 0, F1_0});
  const vector wpos = at(1, 0, 0, 0);
  const int w = object_create(OBJECT_TYPE_WEAPON, 0, 1, &wpos, nullptr, F1_0, CONTROL_TYPE_WEAPON,
                              MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
  object& weapon = Object_table[w];
  weapon.mtype.phys_info.velocity = {0, 0, -100 * F1_0};
  r->ctype.ai_info.threat_weapon = static_cast<int16_t>(w);
  r->ctype.ai_info.threat_signature = weapon.signature;
  // Every sideways direction for this target has an x part.
  const vector to = {0, fl2f(0.6), fl2f(0.8)};
  ai_move_relative_to_player(r, &ai(r), 60 * F1_0, &to, 20 * F1_0, 1, 2);
  EXPECT_NE(r->mtype.phys_info.velocity.x, 0) << "sideways";
  EXPECT_EQ(r->ctype.ai_info.threat_weapon, w);
  // Another weapon in the slot (another signature) is not the threat.
  r->mtype.phys_info.velocity = {0, 0, 0};
  r->ctype.ai_info.threat_signature = weapon.signature + 1;
  ai_move_relative_to_player(r, &ai(r), 60 * F1_0, &to, 20 * F1_0, 1, 2);
  EXPECT_EQ(r->mtype.phys_info.velocity.x, 0);
  r->ctype.ai_info.threat_signature = weapon.signature;
  // Flying the other way it is no threat; gone, it is forgotten.
  weapon.mtype.phys_info.velocity = {0, 0, 100 * F1_0};
  r->mtype.phys_info.velocity = {0, 0, 0};
  ai_move_relative_to_player(r, &ai(r), 60 * F1_0, &to, 20 * F1_0, 1, 2);
  EXPECT_EQ(r->mtype.phys_info.velocity.x, 0);
  object_delete(w);
  ai_move_relative_to_player(r, &ai(r), 60 * F1_0, &to, 20 * F1_0, 0, 2);
  EXPECT_EQ(r->ctype.ai_info.threat_weapon, -1);
}

TEST_F(Move, InsideTheCircleARobotBacksAway) {
  mine(minebuild::corridor(6));
  Robot_info[aifix::KIT_DRONE].max_speed[aifix::SKILL] = 1000 * F1_0;
  object* r = robot(aifix::KIT_DRONE, 3, centre(3), AI_BEHAVIOR_NORMAL, {0, 0, F1_0});
  r->ctype.ai_info.threat_weapon = -1;
  const vector to = {0, 0, F1_0};
  ai_move_relative_to_player(r, &ai(r), 10 * F1_0, &to, 20 * F1_0, 0, 2);
  EXPECT_EQ(r->mtype.phys_info.velocity.z, -(Last_frame_time * 16));
  // Well outside and not ready to fire for long: it closes in.
  r->mtype.phys_info.velocity = {0, 0, 0};
  ai(r).next_fire_time = F1_0;
  ai_move_relative_to_player(r, &ai(r), 500 * F1_0, &to, 20 * F1_0, 0, 2);
  EXPECT_GT(r->mtype.phys_info.velocity.z, 0);
}

TEST_F(Move, RandomUnitVectorsAreNeverZero) {
  const int zeros[] = {0x4000, 0x4000, 0x4000};
  rand_script(zeros, 3);
  vector v;
  random_unit_vector(&v);
  EXPECT_NE(v.x, 0);
  EXPECT_GT(vec_magnitude(&v), F1_0 * 9 / 10);
  for (int i = 0; i < 200; i++) {
    const fix len = random_unit_vector(&v);
    EXPECT_GT(len, 0);
    EXPECT_NEAR(vec_magnitude(&v), F1_0, F1_0 / 8);
  }
}

TEST_F(Move, AStuckRobotIsPushedThroughAnOpenSideOrKilled) {
  mine(minebuild::corridor(3));
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL);
  // Off centre by less than its size: it goes to the centre.
  r->pos = at(1, F1_0, 0, 0);
  ai_move_towards_segment_center(r);
  EXPECT_EQ(r->pos.x, centre(1).x);
  // No side to leave through: a robot at 0 shields dies too.
  mine(minebuild::corridor(1));
  object* alone = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_STILL);
  alone->shields = 0;
  const std::string log = logged([&] { ai_unstick_through_side(alone); });
  EXPECT_EQ(count_of(log, "badly stuck outside the mine"), 1);
  EXPECT_LT(alone->shields, 0);
  // With an open side it moves toward the neighbour, out of the wall.
  mine(minebuild::corridor(2));
  object* moved = robot(aifix::KIT_DRONE, 0, at(0, 0, 0, 8 * F1_0), AI_BEHAVIOR_STILL);
  moved->size = 5 * F1_0;
  ASSERT_TRUE(object_intersects_wall(moved));
  ai_unstick_through_side(moved);
  EXPECT_FALSE(object_intersects_wall(moved));
  EXPECT_EQ(moved->shields, Robot_info[aifix::KIT_DRONE].strength);
}

}  // namespace
