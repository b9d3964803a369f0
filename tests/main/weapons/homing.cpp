// Homing: the search cone, range and line of sight, what is never a target
// (cloaked ships and robots, the guide-bot for a player), mines preferred,
// targets from the rendered view, keeping a target, stale targets, and the
// steering with its cost in life.
#include "main/weapons/homing.h"

#include <gtest/gtest.h>

#include <utility>

#include "main/ai/ai.h"
#include "main/game/gametime.h"
#include "main/render/frame.h"
#include "main/render/render.h"
#include "main/weapons/laser.h"
#include "scenario.h"
#include "weapon_fixture.h"

namespace {

using scenario::Scenario;

using weapontest::FACING_DOWN_THE_CORRIDOR;

class Homing : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(15);
    Local_player_object->orient = FACING_DOWN_THE_CORRIDOR;
    for (rendered_window& r : Rendered_windows) r = rendered_window{};
    Frames_rendered = 100;
    Homing_view_cosine = HOMING_CONE;
  }
  void TearDown() override {
    Homing_view_cosine = HOMING_CONE;
    Scenario::TearDown();
  }
  // A homing missile of the parent at pos heading down the corridor.
  static object* missile(int parent, const vector& pos, vector dir = {0, 0, -F1_0}) {
    const int seg = find_point_segment(&pos, 0);
    const int n = weapon_create(&dir, &pos, seg, parent, WEAPON_ID_HOMING_MISSILE, 0);
    return n < 0 ? nullptr : &Object_table[n];
  }
  // A drone d ahead of the ship's position, x to the side.
  object* drone(fix ahead, fix side = 0) {
    vector p = Local_player_object->pos;
    p.z -= ahead;
    p.x += side;
    return robot(scenario::KIT_DRONE, find_point_segment(&p, 0), p);
  }
  // The same relative to a shot.
  static vector ahead_of(const object* w, fix ahead, fix side) {
    vector p = w->pos;
    p.z -= ahead;
    p.x += side;
    return p;
  }
  static object* near(const object* w, fix ahead, fix side) {
    const vector p = ahead_of(w, ahead, side);
    return robot(scenario::KIT_DRONE, find_point_segment(&p, 0), p);
  }
  static void move(object* o, const object* w, fix ahead, fix side) {
    o->pos = ahead_of(w, ahead, side);
    object_update_segment(o);
  }
};

TEST_F(Homing, TheSearchTakesTheBestAlignedRobotInItsConeRangeAndSight) {
  object* m = missile(0, Local_player_object->pos);
  ASSERT_NE(m, nullptr);
  const vector& pos = m->pos;
  object* wide = near(m, 10 * F1_0, 9 * F1_0);  // cosine 0.74: outside the cone
  EXPECT_EQ(homing_best_target(&pos, m, OBJECT_TYPE_ROBOT, -1), -1);
  object* edge = near(m, 20 * F1_0, 5 * F1_0);  // 0.97
  EXPECT_EQ(homing_best_target(&pos, m, OBJECT_TYPE_ROBOT, -1), object_number(edge));
  object* straight = near(m, 60 * F1_0, 0);
  EXPECT_EQ(homing_best_target(&pos, m, OBJECT_TYPE_ROBOT, -1), object_number(straight));
  // At 250.0 and beyond nothing counts.
  move(wide, m, 300 * F1_0, 0);
  move(edge, m, 280 * F1_0, 0);
  move(straight, m, 249 * F1_0, 0);
  EXPECT_EQ(homing_best_target(&pos, m, OBJECT_TYPE_ROBOT, -1), object_number(straight));
  move(straight, m, 251 * F1_0, 0);
  EXPECT_EQ(homing_best_target(&pos, m, OBJECT_TYPE_ROBOT, -1), -1);
}

TEST_F(Homing, CloakedRobotsAndShipsAndTheGuideBotAreNoTargets) {
  object* m = missile(0, Local_player_object->pos);
  object* r = drone(40 * F1_0);
  r->ctype.ai_info.flags[AI_FLAG_CLOAKED] = 1;
  EXPECT_EQ(homing_best_target(&m->pos, m, OBJECT_TYPE_ROBOT, -1), -1);
  r->ctype.ai_info.flags[AI_FLAG_CLOAKED] = 0;
  vector p = r->pos;
  p.z -= 10 * F1_0;
  object* guide = robot(scenario::KIT_GUIDE, find_point_segment(&p, 0), p);
  r->pos.x += 6 * F1_0;  // the guide-bot is now the better aligned
  EXPECT_EQ(homing_best_target(&m->pos, m, OBJECT_TYPE_ROBOT, -1), object_number(r));
  // A robot's weapon may home on the guide-bot, and on the ship unless it
  // is cloaked.
  vector far = Local_player_object->pos;
  far.z -= 100 * F1_0;
  object* shooter = robot(scenario::KIT_DRONE, find_point_segment(&far, 0), far);
  object* rm = missile(object_number(shooter), far, {0, 0, F1_0});
  EXPECT_EQ(homing_best_target(&rm->pos, rm, OBJECT_TYPE_ROBOT, -1), object_number(guide));
  EXPECT_EQ(homing_best_target(&rm->pos, rm, OBJECT_TYPE_PLAYER, -1), 0);
  Player_records[0].flags |= PLAYER_FLAG_CLOAKED;
  EXPECT_EQ(homing_best_target(&rm->pos, rm, OBJECT_TYPE_PLAYER, -1), -1);
  EXPECT_EQ(homing_target_find(&rm->pos, rm), -1);
  Player_records[0].flags &= ~PLAYER_FLAG_CLOAKED;
  EXPECT_EQ(homing_target_find(&rm->pos, rm), 0);
}

TEST_F(Homing, AMineOfAnotherShooterIsPreferredByANinthOfItsCosine) {
  object* m = missile(0, Local_player_object->pos);
  object* r = near(m, 40 * F1_0, 2 * F1_0);           // cosine 0.99
  const vector p = ahead_of(m, 40 * F1_0, 9 * F1_0);  // 0.97, times 9/8
  const int seg = find_point_segment(&p, 0);
  ASSERT_NE(seg, -1);
  object* mine = weapon(WEAPON_ID_PROXIMITY_BOMB, seg, p, object_number(r));
  EXPECT_EQ(homing_best_target(&m->pos, m, OBJECT_TYPE_ROBOT, -1), object_number(mine));
  // One's own mines are never homed on.
  mine->ctype.laser_info.parent_signature = Local_player_object->signature;
  EXPECT_EQ(homing_best_target(&m->pos, m, OBJECT_TYPE_ROBOT, -1), object_number(r));
}

TEST_F(Homing, WallsHideTargets) {
  minebuild::t_junction().install();
  objects_init();
  player_object_init();
  Local_player_object->control_type = CONTROL_TYPE_NONE;
  Local_player_object->pos = centre(0);
  play();
  object* r = robot(scenario::KIT_DRONE, 6, centre(6));
  vector dir;
  vec_normalized_dir(&dir, &r->pos, &Local_player_object->pos);
  object* m = missile(0, Local_player_object->pos, dir);
  EXPECT_EQ(homing_best_target(&m->pos, m, OBJECT_TYPE_ROBOT, -1), -1);
  object* seen = robot(scenario::KIT_DRONE, 2, centre(2));
  vec_normalized_dir(&dir, &seen->pos, &m->pos);
  vector_to_matrix(&m->orient, &dir, nullptr, nullptr);
  EXPECT_EQ(homing_best_target(&m->pos, m, OBJECT_TYPE_ROBOT, -1), object_number(seen));
}

TEST_F(Homing, APlayersShotTakesItsTargetFromTheMainView) {
  object* a = drone(50 * F1_0, 6 * F1_0);
  object* b = drone(60 * F1_0, 2 * F1_0);
  object* cloaked = drone(70 * F1_0);
  cloaked->ctype.ai_info.flags[AI_FLAG_CLOAKED] = 1;
  rendered_window& w = Rendered_windows[0];
  w = rendered_window{Frames_rendered - 1, Local_player_object, 0, 0, 4, {}};
  w.objects[0] = 0;
  w.objects[1] = static_cast<int16_t>(object_number(a));
  w.objects[2] = static_cast<int16_t>(object_number(cloaked));
  w.objects[3] = static_cast<int16_t>(object_number(b));
  object* m = missile(0, Local_player_object->pos);
  EXPECT_EQ(homing_target_find(&m->pos, m), object_number(b));
  // Only robots that were drawn: b out of the list, a is the one.
  w.count = 2;
  EXPECT_EQ(homing_target_find(&m->pos, m), object_number(a));
  // A stale entry (the object is gone) is skipped.
  w.objects[1] = 300;
  EXPECT_EQ(homing_target_find(&m->pos, m), -1);
  // A rear view, or one too old, is no view: the whole table is searched.
  w.rear_view = 1;
  EXPECT_EQ(homing_target_find(&m->pos, m), object_number(b));
  w.rear_view = 0;
  w.frame = Frames_rendered - 2;
  EXPECT_EQ(homing_target_find(&m->pos, m), object_number(b));
  // Fired with nothing in view the shot gets no target.
  cloaked->ctype.ai_info.flags[AI_FLAG_CLOAKED] = 0;
  for (object* r : {a, b, cloaked}) r->pos.z += 200 * F1_0, object_update_segment(r);
  w.frame = Frames_rendered;
  EXPECT_EQ(homing_target_find(&m->pos, m), -1);
  // A drawn robot counts only within the range.
  w.count = 1;
  w.objects[0] = static_cast<int16_t>(object_number(a));
  for (const auto& [ahead, found] :
       {std::pair{HOMING_RANGE + 5 * F1_0, false}, std::pair{HOMING_RANGE - 10 * F1_0, true}}) {
    a->pos = ahead_of(m, ahead, 0);
    object_update_segment(a);
    EXPECT_EQ(homing_target_find(&m->pos, m), found ? object_number(a) : -1) << ahead;
  }
}

TEST_F(Homing, ATargetIsKeptWhileInViewAndAStaleOneIsNone) {
  vector far = Local_player_object->pos;
  far.z -= 100 * F1_0;
  object* shooter = robot(scenario::KIT_DRONE, find_point_segment(&far, 0), far);
  object* rm = missile(object_number(shooter), far, {0, 0, F1_0});
  // A robot's weapon keeps the 0 of a new object: the ship.
  EXPECT_EQ(rm->ctype.laser_info.track_goal, 0);
  fix c = 0;
  EXPECT_EQ(homing_target_valid(0, rm, &c), 1);
  EXPECT_GT(c, HOMING_CONE);
  Player_records[0].flags |= PLAYER_FLAG_CLOAKED;
  EXPECT_EQ(homing_target_valid(0, rm, &c), 0);
  Player_records[0].flags &= ~PLAYER_FLAG_CLOAKED;
  // Turned away, it is lost.
  rm->orient.forward = {0, 0, -F1_0};
  EXPECT_EQ(homing_target_valid(0, rm, &c), 0);
  // Every eighth frame a kept target is searched for again; between, a
  // lost target gives nothing three frames in four.
  rm->orient.forward = {0, 0, F1_0};
  const int n = object_number(rm);
  Frames_rendered = n ^ 1;
  EXPECT_EQ(homing_target_track(0, rm, &c), 0);
  Frames_rendered = n ^ 8;
  EXPECT_EQ(homing_target_track(0, rm, &c), 0);  // found again by the search
  rm->orient.forward = {0, 0, -F1_0};
  Frames_rendered = n ^ 1;
  EXPECT_EQ(homing_target_track(0, rm, &c), -1);
  // Stored numbers that name no live target: outside the table, a free
  // slot, a robot gone since (its record still lies in the weapon's path).
  vector ahead = rm->pos;
  ahead.z += 20 * F1_0;
  object* gone = robot(scenario::KIT_DRONE, find_point_segment(&ahead, 0), ahead);
  const int gone_num = object_number(gone);
  object_delete(gone_num);
  rm->orient.forward = {0, 0, F1_0};
  Player_records[0].flags |= PLAYER_FLAG_CLOAKED;  // the ship is no target either
  for (int stale : {-5, 349, 3000, object_number(shooter) + 50, gone_num}) {
    for (int k : {1, 4, 8}) {
      Frames_rendered = n ^ k;
      EXPECT_EQ(homing_target_valid(stale, rm, &c), 0) << stale;
      EXPECT_EQ(homing_target_track(stale, rm, &c), -1) << stale << " " << k;
    }
  }
  Player_records[0].flags &= ~PLAYER_FLAG_CLOAKED;
}

TEST_F(Homing, SteeringTurnsTheShotAndTurningCostsLife) {
  object* r = drone(60 * F1_0);
  object* m = missile(0, Local_player_object->pos, {F1_0, 0, 0});  // heading across the corridor
  m->ctype.laser_info.track_goal = static_cast<int16_t>(object_number(r));
  Homing_view_cosine = -F1_0;  // keep a target at any angle
  Frames_rendered = object_number(m) ^ 1;
  const fix life = m->lifeleft;
  const fix speed = vec_magnitude(&m->mtype.phys_info.velocity);
  homing_step(m);
  // Cosine 0: 32 seconds of life per second of turning.
  EXPECT_NEAR(life - m->lifeleft, fix_mul(32 * F1_0, Last_frame_time),
              fix_mul(32 * F1_0, Last_frame_time) / 20);
  EXPECT_LT(m->mtype.phys_info.velocity.z, 0);
  EXPECT_NEAR(vec_magnitude(&m->mtype.phys_info.velocity), speed, speed / 20);
  // A model weapon turns its nose with the flight.
  EXPECT_LT(m->orient.forward.z, 0);
  // Homing on the ship sets the player's lock distance.
  object* rm = missile(object_number(r), r->pos, {0, 0, F1_0});
  Player_records[0].homing_object_dist = -F1_0;
  Frames_rendered = object_number(rm) ^ 1;
  homing_step(rm);
  EXPECT_NEAR(Player_records[0].homing_object_dist,
              vec_distance(&rm->pos, &Local_player_object->pos), 4 * F1_0);
}

TEST_F(Homing, TheSteeredGuidedMissileAndYoungShotsDoNotHome) {
  object* r = drone(60 * F1_0, 8 * F1_0);
  object* m = missile(0, Local_player_object->pos);
  m->ctype.laser_info.track_goal = static_cast<int16_t>(object_number(r));
  Frames_rendered = object_number(m) ^ 1;
  const vector v0 = m->mtype.phys_info.velocity;
  weapon_object_frame(m);
  EXPECT_EQ(m->mtype.phys_info.velocity.x, v0.x);  // younger than 1/8 s
  GameTime += F1_0 / 4;
  weapon_object_frame(m);
  EXPECT_NE(m->mtype.phys_info.velocity.x, v0.x);
  // The guided missile is steered by its pilot, not by homing.
  const vector dir = {0, 0, -F1_0};
  object* g =
      &Object_table[weapon_create(&dir, &Local_player_object->pos, Local_player_object->segnum, 0,
                                  WEAPON_ID_GUIDED_MISSILE, 0)];
  weapontest::patched<weapon_info> patch(Weapon_info[WEAPON_ID_GUIDED_MISSILE]);
  Weapon_info[WEAPON_ID_GUIDED_MISSILE].homing = 1;
  g->ctype.laser_info.track_goal = static_cast<int16_t>(object_number(r));
  g->ctype.laser_info.creation_time = GameTime - F1_0;
  const vector g0 = g->mtype.phys_info.velocity;
  Frames_rendered = object_number(g) ^ 1;
  weapon_object_frame(g);
  EXPECT_EQ(g->mtype.phys_info.velocity.x, g0.x);
  Guided_missile_objects[0] = nullptr;
  weapon_object_frame(g);
  EXPECT_NE(g->mtype.phys_info.velocity.x, g0.x);
}

}  // namespace
