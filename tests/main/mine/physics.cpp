// Physics: drag against its closed form, thrust, sliding, bouncing, force
// fields, sticking, the try limits and the ignore list, the stuck ship's
// creep, the rescue of lost objects, levelling, turning and the kicks.
#include "main/mine/physics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/fvi.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/mine/wallfx.h"
#include "main/weapons/collide.h"
#include "mine_builder.h"
#include "object_fixture.h"

namespace {

constexpr fix FRAME = F1_0 / 30;

vector v3(double x, double y, double z) { return {fl2f(x), fl2f(y), fl2f(z)}; }
double fl(fix f) { return f2fl(f); }

// Segment i of the corridor spans z from -20(i + 1) to -20i; x and y 0..20.
vector in_corridor(int segnum, double x = 10, double y = 10, double dz = 10) {
  return v3(x, y, -20.0 * segnum - dz);
}

class Physics : public objfix::ObjectTableTest {
 protected:
  void SetUp() override { install(minebuild::corridor(6)); }
  void install(const minebuild::Mine& m) {
    ASSERT_EQ(m.install(), 0);
    NumTextures = 10;
    for (int t = 0; t < NumTextures; t++) Texture_info[t] = texture_info{};
    Texture_info[4].flags = TEXTURE_FORCE_FIELD;
    Player_ship->model_num = 0;
    Player_ship->mass = 4 * F1_0;
    Player_ship->drag = F1_0 / 32;
    objects_init();
    Player_num = 0;
    Player_records[0] = player{};
    Player_records[0].shields = 100 * F1_0;
    Player_records[0].energy = 100 * F1_0;
    Last_frame_time = FRAME;
    GameTime = 10 * F1_0;
    for (stuck_object& s : Stuck_objects) s.wallnum = -1;
    Num_stuck_objects = 0;
  }
  // A moving object of the given type and size at pos, no drag.
  static object* mover(uint8_t type, const vector& pos, int seg, fix size, const vector& velocity,
                       uint8_t id = 0, uint8_t control = CONTROL_TYPE_NONE) {
    const int n = object_create(type, id, seg, &pos, nullptr, size, control, MOVEMENT_TYPE_PHYSICS,
                                RENDER_TYPE_NONE);
    EXPECT_GE(n, 0);
    object* obj = &Object_table[n];
    obj->mtype.phys_info.velocity = velocity;
    obj->mtype.phys_info.mass = F1_0;
    return obj;
  }
  // The ship at pos with the velocity, its flags cleared.
  static object* ship(const vector& pos, int seg, const vector& velocity) {
    object* s = Local_player_object;
    object_relink(0, seg);
    s->pos = s->last_pos = pos;
    s->size = 2 * F1_0;
    s->orient = Identity_matrix;
    s->mtype.phys_info = movement_physics{};
    s->mtype.phys_info.velocity = velocity;
    s->mtype.phys_info.mass = 4 * F1_0;
    return s;
  }
};

// The closed form of the drag step: n whole sixty-fourths, then the rest.
double dragged(double v, double drag, fix frame_time) {
  const int n = frame_time / 1024;
  const double k = (frame_time % 1024) / 1024.0;
  return v * std::pow(1 - drag, n) * (1 - k * drag);
}

TEST_F(Physics, DragFollowsItsClosedFormAtEveryFrameTime) {
  for (fix ft : {fix{436}, FRAME, F1_0 / 60, F1_0 / 20, fix{13107}}) {
    SCOPED_TRACE(ft);
    Last_frame_time = ft;
    object* o = mover(OBJECT_TYPE_ROBOT, in_corridor(2), 2, F1_0, v3(0, 0, -20));
    o->mtype.phys_info.drag = F1_0 / 8;
    physics_simulate_object(o);
    // The velocity kept is the one achieved: the distance moved over the
    // frame time.
    EXPECT_NEAR(fl(o->mtype.phys_info.velocity.z), dragged(-20, 0.125, ft), 0.01);
    EXPECT_NEAR(fl(o->pos.z), -50 + dragged(-20, 0.125, ft) * fl(ft), 1e-3);
    object_delete(object_number(o));
  }
  // 1/30 s is two whole steps and 136/1024 of one.
  EXPECT_EQ(FRAME / 1024, 2);
  EXPECT_EQ(fix_div(FRAME % 1024, 1024), 8704);
}

TEST_F(Physics, DragDoesNotDependOnTheFrameRate) {
  // Half a second in 10 frames and in 40.
  double speed[2];
  for (int i = 0; i < 2; i++) {
    const int frames = i ? 40 : 10;
    Last_frame_time = F1_0 / 2 / frames;
    object* o = mover(OBJECT_TYPE_ROBOT, in_corridor(0, 10, 10, 1), 0, F1_0, v3(0, 0, -30));
    o->mtype.phys_info.drag = F1_0 / 16;
    for (int f = 0; f < frames; f++) physics_simulate_object(o);
    speed[i] = fl(o->mtype.phys_info.velocity.z);
    object_delete(object_number(o));
  }
  EXPECT_NEAR(speed[0], speed[1], 0.1);
  EXPECT_NEAR(speed[0], -30 * std::pow(1 - 1.0 / 16, 32), 0.1);
}

TEST_F(Physics, ThrustAcceleratesByMassOnlyWithDragAndNeverDividesByNoMass) {
  object* o = mover(OBJECT_TYPE_ROBOT, in_corridor(1), 1, F1_0, v3(0, 0, 0));
  movement_physics* pi = &o->mtype.phys_info;
  pi->flags = PHYSICS_FLAG_USES_THRUST;
  pi->thrust = v3(0, 0, -8);
  pi->mass = 2 * F1_0;
  pi->drag = F1_0 / 10;
  physics_simulate_object(o);
  // Two steps of (v + a)(1 - d), then (v + a k)(1 - k d); a = 4.
  double v = 0;
  for (int i = 0; i < 2; i++) v = (v - 4) * 0.9;
  v = (v - 4 * 136 / 1024.0) * (1 - 0.1 * 136 / 1024.0);
  EXPECT_NEAR(fl(pi->velocity.z), v, 0.01);
  // No drag: the thrust does nothing and the velocity stays.
  pi->drag = 0;
  pi->velocity = v3(0, 0, -3);
  physics_simulate_object(o);
  EXPECT_NEAR(fl(pi->velocity.z), -3, 1e-3);
  // No mass: the thrust is left out, the drag still slows.
  pi->drag = F1_0 / 10;
  pi->mass = 0;
  pi->thrust = v3(0, 0, -5);
  pi->velocity = v3(0, 0, -3);
  physics_simulate_object(o);
  EXPECT_NEAR(fl(pi->velocity.z), dragged(-3, 0.1, FRAME), 0.01);
  // No frame time: nothing moves, the velocity is kept.
  Last_frame_time = 0;
  const vector before = o->pos;
  pi->velocity = v3(0, 0, -3);
  physics_simulate_object(o);
  EXPECT_EQ(o->pos.z, before.z);
  EXPECT_NEAR(fl(pi->velocity.z), -3 * (1 - 0.0), 1e-3);
}

TEST_F(Physics, AnObjectSlidesAlongAWallItHitsAtAnAngle) {
  // Toward the +x wall at 45 degrees, 30 a second: in 1/3 s it covers 7.07
  // along each axis; the wall stops x at 20 - size.
  Last_frame_time = F1_0 / 3;
  object* o = mover(OBJECT_TYPE_ROBOT, in_corridor(1, 12, 10, 5), 1, 2 * F1_0, v3(21.2, 0, -21.2));
  physics_simulate_object(o);
  EXPECT_NEAR(fl(o->pos.x), 18, 1e-2);
  EXPECT_NEAR(fl(o->pos.z), -25 - 21.2 / 3, 0.05);
  EXPECT_EQ(o->segnum, 1);
  // The velocity kept is the one achieved over the frame; against the wall
  // only the part along it is left.
  EXPECT_NEAR(fl(o->mtype.phys_info.velocity.x), 18, 0.05);
  EXPECT_NEAR(fl(o->mtype.phys_info.velocity.z), -21.2, 0.05);
  Last_frame_time = FRAME;
  physics_simulate_object(o);
  EXPECT_NEAR(fl(o->mtype.phys_info.velocity.x), 0, 0.05);
  EXPECT_NEAR(fl(o->mtype.phys_info.velocity.z), -21.2, 0.05);
  EXPECT_NEAR(fl(o->pos.x), 18, 1e-2);
}

TEST_F(Physics, BouncingReflectsAndBounceTwiceEndsInASlide) {
  Last_frame_time = F1_0 / 2;
  object* o = mover(OBJECT_TYPE_WEAPON, in_corridor(1, 15, 10, 10), 1, F1_0, v3(40, 0, -4));
  movement_physics* pi = &o->mtype.phys_info;
  pi->flags = PHYSICS_FLAG_BOUNCE | PHYSICS_FLAG_BOUNCE_TWICE;
  physics_simulate_object(o);
  EXPECT_LT(fl(pi->velocity.x), -30);
  EXPECT_TRUE(pi->flags & PHYSICS_FLAG_BOUNCED_ONCE);
  // A bounced weapon faces where it now flies.
  EXPECT_LT(o->orient.forward.x, -F1_0 / 2);
  physics_simulate_object(o);  // off the -x wall
  EXPECT_GT(fl(pi->velocity.x), 30);
  EXPECT_FALSE(pi->flags & (PHYSICS_FLAG_BOUNCE | PHYSICS_FLAG_BOUNCED_ONCE));
  physics_simulate_object(o);  // the third wall: a slide
  EXPECT_NEAR(fl(pi->velocity.x), 0, 0.1);
}

TEST_F(Physics, ABounceFarPastAnyFlyingSpeedIsReflectedWithoutWrapping) {
  // Debris flung by a blast can move at tens of thousands a second: twice
  // its speed into the wall is past the fix range (the sanitizer build
  // stops on the overflow), its reflection is not.
  Last_frame_time = F1_0 / 64;
  object* o = mover(OBJECT_TYPE_WEAPON, in_corridor(1, 15, 10, 10), 1, F1_0, v3(28000, 0, 0));
  o->mtype.phys_info.flags = PHYSICS_FLAG_BOUNCE;
  physics_simulate_object(o);
  EXPECT_NEAR(fl(o->mtype.phys_info.velocity.x), -28000, 1);
  EXPECT_NEAR(fl(o->mtype.phys_info.velocity.y), 0, 1e-3);
}

TEST_F(Physics, AForceFieldThrowsAShipBackFourfoldAtMostAHundredFast) {
  Segment_table[1].sides[2].texture = 4;
  Last_frame_time = F1_0 / 4;
  object* s = ship(in_corridor(1, 14, 10, 10), 1, v3(30, 0, 0));
  physics_simulate_object(s);
  // Into the field at 30: out at 30 - 4 x 30 = -90.
  EXPECT_NEAR(fl(s->mtype.phys_info.velocity.x), -90, 0.5);
  s = ship(in_corridor(1, 14, 10, 10), 1, v3(40, 0, 0));
  physics_simulate_object(s);
  EXPECT_NEAR(fl(s->mtype.phys_info.velocity.x), -100, 1.5);
  // A robot only doubles: out at -30.
  object* r = mover(OBJECT_TYPE_ROBOT, in_corridor(1, 14, 10, 10), 1, 2 * F1_0, v3(30, 0, 0));
  physics_simulate_object(r);
  EXPECT_NEAR(fl(r->mtype.phys_info.velocity.x), -30, 0.5);
}

TEST_F(Physics, AStickingWeaponStaysInAWallButNotInAForceField) {
  const int wallnum = minebuild::add_wall(1, 2, WALL_TYPE_CLOSED);
  Last_frame_time = F1_0 / 4;
  // Flares stick: a ship's weapon with the flag. An energy weapon, so that
  // its wall hit leaves the force field's bounce to the physics.
  Num_weapon_types = WEAPON_ID_FLARE + 1;
  Weapon_info[WEAPON_ID_FLARE] = weapon_info{};
  Weapon_info[WEAPON_ID_FLARE].energy_per_volley = F1_0;
  auto flare = [](object* o) {
    o->id = WEAPON_ID_FLARE;
    o->ctype.laser_info.parent_type = OBJECT_TYPE_PLAYER;
    o->ctype.laser_info.parent_num = 0;
    o->ctype.laser_info.parent_signature = Local_player_object->signature;
    o->mtype.phys_info.flags = PHYSICS_FLAG_STICK;
  };
  object* w = mover(OBJECT_TYPE_WEAPON, in_corridor(1, 15, 10, 10), 1, F1_0, v3(60, 0, 0));
  flare(w);
  physics_simulate_object(w);
  EXPECT_EQ(w->mtype.phys_info.velocity.x, 0);
  EXPECT_NEAR(fl(w->pos.x), 19, 1e-2);
  ASSERT_EQ(Num_stuck_objects, 1);
  EXPECT_EQ(Stuck_objects[0].wallnum, wallnum);
  EXPECT_EQ(Stuck_objects[0].objnum, object_number(w));
  Segment_table[1].sides[0].texture = 4;
  object* f = mover(OBJECT_TYPE_WEAPON, in_corridor(1, 5, 10, 10), 1, F1_0, v3(-60, 0, 0));
  flare(f);
  physics_simulate_object(f);
  EXPECT_GT(fl(f->mtype.phys_info.velocity.x), 50);
  EXPECT_EQ(Num_stuck_objects, 1);
}

TEST_F(Physics, RobotsTryThreeTimesAFrameAndShipsEight) {
  // Objects in a row along the corridor, 4 apart: every one met uses a
  // try (their handlers leave the mover's velocity as it was).
  for (int i = 0; i < 12; i++)
    mover(OBJECT_TYPE_REACTOR, v3(10, 10, -14 - 4.0 * i), (14 + 4 * i) / 20, F1_0 / 2, v3(0, 0, 0));
  Last_frame_time = F1_0;
  object* r = mover(OBJECT_TYPE_ROBOT, in_corridor(0, 10, 10, 8), 0, F1_0 / 2, v3(0, 0, -90), 0,
                    CONTROL_TYPE_AI);
  physics_simulate_object(r);
  // Stopped at the third reactor's surface: 8 + 4 x 2 + 3 - 1.
  EXPECT_NEAR(fl(r->pos.z), -(14 + 8.0) + 1, 1e-2);
  EXPECT_EQ(Robot_ai_state[object_number(r)].retries, 3);
  object_delete(object_number(r));
  // The reactor stops a ship; a powerup the ship cannot use does not.
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_REACTOR) {
      Object_table[i].type = OBJECT_TYPE_POWERUP;
      Object_table[i].id = 7;
    }
  object* s = ship(in_corridor(0, 10, 10, 8), 0, v3(0, 0, -90));
  s->size = F1_0 / 2;
  physics_simulate_object(s);
  EXPECT_NEAR(fl(s->pos.z), -(14 + 4.0 * 7) + 1, 1e-2);
}

TEST_F(Physics, MinesCostNoTryAndAFullIgnoreListEndsTheMove) {
  // A corridor long enough for 120 mines 1.0 apart.
  install(minebuild::corridor(10, 20 * F1_0));
  // Another shooter's (the ship's own would be passed for 4 s without a
  // test), without mass so that the hits push nothing, against an
  // invulnerable ship.
  for (int i = 0; i < 120; i++) {
    const double z = -5 - 1.0 * i;
    object* m = mover(OBJECT_TYPE_WEAPON, v3(10, 10, z), static_cast<int>(-z / 20), F1_0 / 8,
                      v3(0, 0, 0), WEAPON_ID_PROXIMITY_BOMB);
    m->ctype.laser_info.parent_num = -1;
    m->ctype.laser_info.parent_signature = -1;
    m->mtype.phys_info.mass = 0;
  }
  Player_records[Player_num].flags |= PLAYER_FLAG_INVULNERABLE;
  Last_frame_time = F1_0;
  object* s = ship(in_corridor(0, 10, 10, 2), 0, v3(0, 0, -170));
  s->size = F1_0 / 8;
  physics_simulate_object(s);
  // A hundred passed; the hundred and first ends the move at its surface.
  EXPECT_NEAR(fl(s->pos.z), -5 - 100.0 + 0.25, 1e-2);
}

TEST_F(Physics, AStuckShipThatThrustsCreepsToTheCentreOrFromTheReactor) {
  object* s = ship(in_corridor(2, 18, 10, 10), 2, v3(30, 0, 0));
  s->mtype.phys_info.thrust = v3(5, 0, 0);
  physics_simulate_object(s);
  // Pressed into the +x wall, it moves a fifth of its size toward the
  // centre instead.
  EXPECT_NEAR(fl(s->pos.x), 18 - 0.4, 1e-2);
  // The reactor stands at the centre of its segment: away from it.
  Segment_extras[2].special = SEGMENT_SPECIAL_REACTOR;
  s = ship(in_corridor(2, 18, 10, 10), 2, v3(30, 0, 0));
  s->mtype.phys_info.thrust = v3(5, 0, 0);
  physics_simulate_object(s);
  EXPECT_NEAR(fl(s->pos.x), 18 + 0.4, 1e-2);
  EXPECT_EQ(s->segnum, 2);
}

TEST_F(Physics, AnObjectOutsideItsSegmentIsRelinkedAndOneOutsideTheMineRescued) {
  // Linked to segment 1 but standing in 2: moved nowhere, linked to 2.
  object* r = mover(OBJECT_TYPE_ROBOT, in_corridor(1), 1, F1_0, v3(0, 0, -3));
  r->pos = in_corridor(2);
  physics_simulate_object(r);
  EXPECT_EQ(r->segnum, 2);
  physics_simulate_object(r);
  EXPECT_LT(r->pos.z, in_corridor(2).z);
  // Outside the mine: a robot goes to its segment's centre, shifted by its
  // number; a weapon also dies; a ship goes back to its last position.
  r->pos = v3(10, 50, -50);
  physics_simulate_object(r);
  EXPECT_EQ(r->pos.x, in_corridor(2).x + object_number(r));
  EXPECT_EQ(r->pos.z, in_corridor(2).z);
  object* w = mover(OBJECT_TYPE_WEAPON, in_corridor(3), 3, F1_0, v3(0, 0, -3));
  w->pos = v3(10, 50, -70);
  physics_simulate_object(w);
  EXPECT_TRUE(w->flags & OBJECT_FLAG_SHOULD_DIE);
  object* s = ship(in_corridor(4), 4, v3(0, 0, -3));
  s->last_pos = in_corridor(4, 3, 3, 3);
  s->pos = v3(10, -40, -90);
  Physics_segment_count = 5;
  physics_simulate_object(s);
  EXPECT_EQ(s->pos.x, s->last_pos.x);
  EXPECT_EQ(s->segnum, 4);
  // The query's bad start gave no segments passed.
  EXPECT_EQ(Physics_segment_count, 0);
}

TEST_F(Physics, TheShipsPassedSegmentsAreListedAcrossItsTries) {
  Last_frame_time = F1_0;
  object* s = ship(in_corridor(0, 15, 10, 10), 0, v3(20, 0, -55));
  physics_simulate_object(s);
  ASSERT_GE(Physics_segment_count, 3);
  EXPECT_EQ(Physics_segment_list[0], 0);
  EXPECT_EQ(Physics_segment_list[Physics_segment_count - 1], s->segnum);
  for (int i = 0; i + 1 < Physics_segment_count; i++)
    EXPECT_EQ(Physics_segment_list[i + 1], Physics_segment_list[i] + 1);
}

TEST_F(Physics, LevellingRollsTowardTheFloorAtAnEighthTurnASecond) {
  object* s = ship(in_corridor(2), 2, v3(0, 0, 0));
  // Rolled 0.1 turn about the forward axis (-z here).
  const angles roll = {0, 6554, 0};
  angles_to_matrix(&s->orient, &roll);
  auto bank = [&] {
    return vec_delta_angle(&s->orient.up, &Segment_table[2].sides[3].normals[0],
                           &s->orient.forward);
  };
  const fixang before = bank();
  physics_level_object(s);
  EXPECT_NEAR(std::abs(bank() - before), fix_mul(FRAME, 0x2000), 2);
  EXPECT_LT(std::abs(bank()), std::abs(before));
  // Within the dead band nothing moves.
  const angles slight = {0, 1000, 0};
  angles_to_matrix(&s->orient, &slight);
  const matrix m = s->orient;
  physics_level_object(s);
  EXPECT_EQ(s->orient.up.x, m.up.x);
  // Forward 50 degrees from the floor's up, rolled 30 degrees: the floor is
  // still the side most above, but the ship faces it too steeply to level.
  const vector fwd = v3(-0.766, 0.643, 0), up = v3(0.557, 0.663, -0.5);
  vector_to_matrix(&s->orient, &fwd, &up, nullptr);
  const matrix steep = s->orient;
  physics_level_object(s);
  EXPECT_EQ(s->orient.up.x, steep.up.x);
  EXPECT_EQ(s->orient.up.z, steep.up.z);
}

TEST_F(Physics, RotationTurnsBanksIntoTurnsAndKeepsTheMatrixOrthonormal) {
  object* s = ship(in_corridor(2), 2, v3(0, 0, 0));
  movement_physics* pi = &s->mtype.phys_info;
  pi->rotvel = v3(0, 0.5, 0);  // half a turn a second of heading
  pi->flags = PHYSICS_FLAG_TURN_ROLL;
  physics_rotation_step(s);
  // Turn-roll moves toward -0.154 x 0.5 by at most 1/8 turn a second.
  EXPECT_EQ(pi->turnroll, -fix_mul(0x2000, FRAME));
  const matrix& o = s->orient;
  EXPECT_NEAR(fl(vec_dot(&o.forward, &o.up)), 0, 1e-3);
  EXPECT_NEAR(fl(vec_magnitude(&o.right)), 1, 1e-3);
  // A free-spinning object without thrust keeps its rate; another slows.
  pi->flags = PHYSICS_FLAG_FREE_SPIN;
  pi->drag = F1_0 / 8;
  physics_rotation_step(s);
  EXPECT_EQ(pi->rotvel.y, F1_0 / 2);
  pi->flags = 0;
  physics_rotation_step(s);
  EXPECT_NEAR(fl(pi->rotvel.y), dragged(0.5, 0.125 * 5 / 2, FRAME), 1e-3);
}

TEST_F(Physics, TurningTowardADirection) {
  object* r = mover(OBJECT_TYPE_ROBOT, in_corridor(2), 2, F1_0, v3(0, 0, 0));
  r->orient = Identity_matrix;  // forward +z
  const vector right = v3(1, 0, 0);
  physics_turn_to_direction(&right, r, F1_0);
  // A quarter turn of heading in 1.0 s.
  EXPECT_EQ(std::abs(r->mtype.phys_info.rotvel.y), 16384);
  EXPECT_EQ(r->mtype.phys_info.rotvel.x, 0);
  EXPECT_EQ(r->mtype.phys_info.rotvel.z, 0);
  // Twice the time while morphing; small rates are taken four times.
  r->control_type = CONTROL_TYPE_MORPH;
  physics_turn_to_direction(&right, r, F1_0);
  EXPECT_EQ(std::abs(r->mtype.phys_info.rotvel.y), 8192);
  r->control_type = CONTROL_TYPE_AI;
  const vector slight = v3(0.05, 0, 1);
  physics_turn_to_direction(&slight, r, F1_0);
  const fix small = r->mtype.phys_info.rotvel.y;
  EXPECT_GT(std::abs(small), 4 * 400);
  EXPECT_LT(std::abs(small), 4 * 4096);
  // Against the current turn, a small rate is quartered.
  r->mtype.phys_info.rotvel.y = small > 0 ? -F1_0 : F1_0;
  physics_turn_to_direction(&slight, r, F1_0);
  EXPECT_EQ(r->mtype.phys_info.rotvel.y, small / 4);
  // A zero direction changes nothing.
  physics_turn_to_direction(&Zero_vector, r, F1_0);
  EXPECT_EQ(r->mtype.phys_info.rotvel.y, small / 4);
}

TEST_F(Physics, ForcesAndKicksMoveOnlyPhysicsObjects) {
  object* r = mover(OBJECT_TYPE_ROBOT, in_corridor(2), 2, F1_0, v3(0, 0, 0));
  r->mtype.phys_info.mass = 2 * F1_0;
  const vector push = v3(4, 0, 0);
  physics_apply_force(r, &push);
  EXPECT_EQ(r->mtype.phys_info.velocity.x, 2 * F1_0);
  r->mtype.phys_info.mass = 0;
  physics_apply_force(r, &push);
  EXPECT_EQ(r->mtype.phys_info.velocity.x, 2 * F1_0);
  r->movement_type = MOVEMENT_TYPE_SPIN;
  r->mtype.phys_info.mass = F1_0;
  physics_apply_force(r, &push);
  EXPECT_EQ(r->mtype.phys_info.velocity.x, 2 * F1_0);
  // A kick of a robot that neither steals nor claws stuns it; at a high
  // frame rate the stun count stops at its byte's top.
  r->movement_type = MOVEMENT_TYPE_PHYSICS;
  r->id = 3;
  Num_robot_types = 10;
  Robot_info[3] = robot_info{};
  Last_frame_time = 436;
  const vector kick = v3(0, 400, 0);
  for (int i = 0; i < 20; i++) {
    const int before = r->ctype.ai_info.flags[7];
    physics_apply_rotation(r, &kick);
    EXPECT_GE(r->ctype.ai_info.flags[7], before);
  }
  EXPECT_GE(r->ctype.ai_info.flags[7], 112);
  EXPECT_LE(r->ctype.ai_info.flags[7], 127);
  // From 110 (below its limit of 0.75 s) it would pass 127.
  r->ctype.ai_info.flags[7] = 110;
  physics_apply_rotation(r, &kick);
  EXPECT_EQ(r->ctype.ai_info.flags[7], 127);
  EXPECT_NE(r->mtype.phys_info.rotvel.x, 0);
}

}  // namespace
