// Explosions: area damage by distance and kind of object, stuns and
// blinding, chain reactions, a full table; objects exploding now or later
// with their debris, contents and wrecks; exploding walls and trails.
#include "main/weapons/fireball.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "main/mine/physics.h"
#include "main/weapons/damage.h"
#include "main/weapons/drops.h"
#include "scenario.h"

namespace {

using scenario::Scenario;

class Explosions : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(6);
  }
  // A drone that survives any blast of these tests.
  object* target(int segnum, const vector& pos) {
    object* r = robot(scenario::KIT_DRONE, segnum, pos);
    r->shields = 1000 * F1_0;
    return r;
  }
  static fix taken(const object* r) { return 1000 * F1_0 - r->shields; }
  // Fills the table but for `left` slots.
  static void fill_table(int left) {
    const vector p = centre(5);
    while (MAX_OBJECTS - Objects_in_use > left)
      ASSERT_NE(object_create(OBJECT_TYPE_LIGHT, 0, 5, &p, nullptr, 0, CONTROL_TYPE_NONE,
                              MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE),
                -1);
  }
};

TEST_F(Explosions, DamageFallsWithDistanceToNothingAtTheRadius) {
  const vector blast = centre(1);
  const fix radius = 40 * F1_0, max = 40 * F1_0;
  struct Case {
    fix dist;
    fix damage;
  } cases[] = {
      {0, max}, {radius / 2, max / 2}, {radius / 4, max * 3 / 4}, {radius, 0}, {radius + F1_0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dist);
    object* r = target(1, blast);
    r->pos.z -= c.dist;  // along the corridor: the quick distance is exact
    object_relink(object_number(r), find_point_segment(&r->pos, 1));
    object* fb =
        obj(object_create_explosion_sub(nullptr, 1, &blast, F1_0, 2, max, radius, 10 * F1_0, -1));
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->lifeleft, Video_clips[2].play_time);
    EXPECT_EQ(taken(r), c.damage);
    object_delete(object_number(r));
    object_delete(object_number(fb));
  }
}

TEST_F(Explosions, TheShipsBlastShowsItToAReactorInsideTheRadiusOnly) {
  // Damage is 0 at the radius itself, but a reactor reached by the ship's
  // blast would still start shooting back.
  const vector blast = centre(1);
  const fix radius = 40 * F1_0;
  for (const auto& [dist, seen] : {std::pair{radius - F1_0, 1}, {radius, 0}}) {
    SCOPED_TRACE(dist);
    Reactor_player_seen = 0;
    vector p = blast;
    p.z -= dist;
    const int seg = find_point_segment(&p, 1);
    object* reactor = obj(object_create(OBJECT_TYPE_REACTOR, 0, seg, &p, nullptr, 5 * F1_0,
                                        CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE, RENDER_TYPE_MODEL));
    ASSERT_NE(reactor, nullptr);
    reactor->shields = 1000 * F1_0;
    object* fb = obj(
        object_create_explosion_sub(nullptr, 1, &blast, F1_0, 2, 40 * F1_0, radius, 10 * F1_0, 0));
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(Reactor_player_seen, seen);
    object_delete(object_number(reactor));
    object_delete(object_number(fb));
  }
  Reactor_player_seen = 0;
}

TEST_F(Explosions, AHarmlessBlastIsOnlyAFireball) {
  object* r = target(1, centre(1));
  const int before = Objects_in_use;
  object* fb = obj(explosion_create(1, &r->pos, 3 * F1_0, 0));
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(Objects_in_use, before + 1);
  EXPECT_EQ(fb->type, OBJECT_TYPE_FIREBALL);
  EXPECT_EQ(fb->id, 0);
  EXPECT_EQ(fb->size, 3 * F1_0);
  EXPECT_EQ(fb->control_type, CONTROL_TYPE_EXPLOSION);
  EXPECT_EQ(fb->render_type, RENDER_TYPE_FIREBALL);
  EXPECT_EQ(fb->ctype.expl_info.delete_objnum, -1);
  EXPECT_EQ(fb->ctype.expl_info.spawn_time, -1);
  EXPECT_EQ(taken(r), 0);
  // A clip the table does not have plays for no time.
  EXPECT_EQ(obj(explosion_create(1, &r->pos, F1_0, Num_vclips))->lifeleft, 0);
}

TEST_F(Explosions, ARobotsBlastSparesItsOwnKindAndSkillZeroSparesTheShip) {
  object* parent = robot(scenario::KIT_DRONE, 1, centre(1));
  object* same = target(1, at(1, 0, 0, -2 * F1_0));
  object* other = robot(scenario::KIT_HULK, 1, at(1, 0, 0, 2 * F1_0));
  other->shields = 1000 * F1_0;
  Local_player_object->pos = at(1, 0, 3 * F1_0, 0);
  object_relink(0, 1);
  const fix d = vec_distance_quick(&Local_player_object->pos, &parent->pos);
  const fix expected = 20 * F1_0 - fix_mul_div(d, 20 * F1_0, 30 * F1_0);
  object_create_explosion_sub(parent, 1, &parent->pos, F1_0, 2, 20 * F1_0, 30 * F1_0, F1_0,
                              object_number(parent));
  EXPECT_EQ(taken(same), 0);
  EXPECT_GT(1000 * F1_0 - other->shields, 0);
  EXPECT_EQ(scenario::PLAYER_SHIELDS - Player_records[0].shields, expected);
  Player_records[0].shields = Local_player_object->shields = scenario::PLAYER_SHIELDS;
  Skill_level = 0;
  object_create_explosion_sub(parent, 1, &parent->pos, F1_0, 2, 20 * F1_0, 30 * F1_0, F1_0,
                              object_number(parent));
  EXPECT_EQ(scenario::PLAYER_SHIELDS - Player_records[0].shields, expected / 4);
}

TEST_F(Explosions, AnotherRobotsBlastKicksTheShipsRotationLess) {
  // The push is across the ship's heading, so it turns; a weaker kick
  // turns it more slowly. Without a parent and from the ship's own shot the
  // kick is half the push, from another robot a quarter.
  object* ship = Local_player_object;
  object* other = target(1, at(1, 0, 0, 4 * F1_0));
  const vector blast = centre(1);
  const fix force = 16 * ship->mtype.phys_info.mass;
  auto turn_rate = [&](int parent) {
    ship->pos = at(1, 0, 3 * F1_0, 0);
    ship->mtype.phys_info.velocity = ship->mtype.phys_info.rotvel = {0, 0, 0};
    object_relink(0, 1);
    object_delete(object_create_explosion_sub(nullptr, 1, &blast, F1_0, 2, F1_0 / 4, 30 * F1_0,
                                              force, parent));
    return std::abs(ship->mtype.phys_info.rotvel.x) + std::abs(ship->mtype.phys_info.rotvel.y);
  };
  const fix none = turn_rate(-1), own = turn_rate(0), robot_kick = turn_rate(object_number(other));
  // Half the push, given straight to the ship.
  const fix dist = vec_distance_quick(&ship->pos, &blast);
  vector half;
  vec_normalized_dir_quick(&half, &ship->pos, &blast);
  vec_scale(&half, (force - fix_mul_div(dist, force, 30 * F1_0)) / 2);
  ship->mtype.phys_info.rotvel = {0, 0, 0};
  physics_apply_rotation(ship, &half);
  EXPECT_EQ(none,
            std::abs(ship->mtype.phys_info.rotvel.x) + std::abs(ship->mtype.phys_info.rotvel.y));
  EXPECT_GT(none, 0);
  EXPECT_EQ(own, none);
  EXPECT_LT(robot_kick, none * 3 / 4);
  EXPECT_GT(robot_kick, none / 4);
}

TEST_F(Explosions, AKillByTheLocalShipsBlastScores) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  r->shields = F1_0;
  object* missile = weapon(WEAPON_ID_SMART_MISSILE, 1, at(1, 0, 0, F1_0));
  explosion_of_weapon(missile, &missile->pos);
  EXPECT_TRUE(r->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(Player_records[0].score, Robot_info[scenario::KIT_DRONE].score_value);
  // Without an exploding object the kill counts but scores nothing.
  object* s = robot(scenario::KIT_DRONE, 2, centre(2));
  s->shields = F1_0;
  object_create_explosion_sub(nullptr, 2, &s->pos, F1_0, 2, 10 * F1_0, 10 * F1_0, F1_0, 0);
  EXPECT_TRUE(s->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(Player_records[0].num_kills_level, 2);
  EXPECT_EQ(Player_records[0].score, Robot_info[scenario::KIT_DRONE].score_value);
}

TEST_F(Explosions, AStunningBlastStopsRobotsWithoutWrapping) {
  object* missile = weapon(WEAPON_ID_SMART_MISSILE, 1, centre(1));
  ASSERT_NE(Weapon_info[WEAPON_ID_SMART_MISSILE].flash_strength, 0);
  // A claw robot: the spin of a blast stuns only robots that do not claw,
  // so what is seen here is the blast's own stun.
  ASSERT_EQ(Robot_info[scenario::KIT_CLAW].attack_type, 1);
  object* r = robot(scenario::KIT_CLAW, 1, at(1, 0, 0, -5 * F1_0));
  r->shields = 1000 * F1_0;
  int8_t& skip = r->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT];
  auto blast = [&](fix force) {
    object_create_explosion_sub(missile, 1, &missile->pos, F1_0, 2, 10 * F1_0, 30 * F1_0, force, 0);
  };
  blast(30 * F1_0);
  EXPECT_GT(skip, 2);
  EXPECT_LT(skip, 100);
  EXPECT_TRUE(r->mtype.phys_info.flags & PHYSICS_FLAG_USES_THRUST);
  // A huge stun stops at the most frames a robot can skip instead of
  // wrapping round to a short one: from a tiny frame time, and from a force
  // whose product with the stun byte passes 32 bits.
  skip = 0;
  Last_frame_time = 1;
  blast(30 * F1_0);
  EXPECT_EQ(skip, 127);
  skip = 0;
  Last_frame_time = scenario::FRAME_TIME;
  blast(30000 * F1_0);
  EXPECT_EQ(skip, 127);
  // Stunned for a second or more already: it gets one frame back instead.
  skip = 40;
  blast(30 * F1_0);
  EXPECT_EQ(skip, 39);
  // A boss is never stunned by a blast (30 frames are too many for the
  // spin's own stun to add to).
  object* boss = robot(scenario::KIT_BOSS, 2, at(1, 0, 0, -8 * F1_0));
  boss->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT] = 30;
  blast(30 * F1_0);
  EXPECT_EQ(boss->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT], 30);
}

TEST_F(Explosions, AStunningBlastBlindsTheShipLessWhenItFiredIt) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  object* theirs = weapon(WEAPON_ID_SMART_MISSILE, 0, at(0, 0, 0, -2 * F1_0), object_number(r));
  object_create_explosion_sub(theirs, 0, &theirs->pos, F1_0, 2, F1_0, 30 * F1_0, 30 * F1_0, -1);
  const fix full = Palette_flash_time;
  EXPECT_GT(full, 0);
  EXPECT_LE(full, 4 * F1_0);
  EXPECT_GT(Palette_effect_red, 1);
  EXPECT_EQ(Palette_effect_red, Palette_effect_blue);
  Palette_flash_time = 0;
  object* mine = weapon(WEAPON_ID_SMART_MISSILE, 0, theirs->pos, 0);
  object_create_explosion_sub(mine, 0, &mine->pos, F1_0, 2, F1_0, 30 * F1_0, 30 * F1_0, 0);
  EXPECT_LT(Palette_flash_time, full);
}

TEST_F(Explosions, BigBlastsSetProximityBombsOffInAChain) {
  // Bombs of a strength that reaches the next one.
  weapon_info& bomb = Weapon_info[WEAPON_ID_PROXIMITY_BOMB];
  const weapon_info saved = bomb;
  bomb.strength[scenario::SKILL] = 400 * F1_0;
  bomb.blast_radius = 200 * F1_0;
  object* a = weapon(WEAPON_ID_PROXIMITY_BOMB, 0, at(0, 0, 0, 0));
  object* b = weapon(WEAPON_ID_PROXIMITY_BOMB, 2, at(2, 0, 0, 0));
  object* c = weapon(WEAPON_ID_SMART_MINE, 4, at(4, 0, 0, 0));
  object* robot_mine = weapon(51, 3, at(3, 5 * F1_0, 0, 0));
  a->flags |= OBJECT_FLAG_SHOULD_DIE;
  explosion_of_weapon(a, &a->pos);
  EXPECT_TRUE(b->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_TRUE(c->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_FALSE(robot_mine->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_NE(robot_mine->mtype.phys_info.velocity.x, 0);  // only pushed
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 3);
  // Right at the blast the product of distance and force stays below 8000.0.
  object* near = weapon(WEAPON_ID_PROXIMITY_BOMB, 5, at(5, 0, 0, -F1_0));
  const vector blast = centre(5);
  object_create_explosion_sub(nullptr, 5, &blast, F1_0, 2, 400 * F1_0, 200 * F1_0, 400 * F1_0, -1);
  EXPECT_FALSE(near->flags & OBJECT_FLAG_SHOULD_DIE);
  bomb = saved;
}

TEST_F(Explosions, WithTheTableFullNothingIsMadeAndNobodyHurt) {
  object* r = target(1, centre(1));
  fill_table(0);
  EXPECT_EQ(
      object_create_explosion_sub(nullptr, 1, &r->pos, F1_0, 2, 50 * F1_0, 50 * F1_0, F1_0, -1),
      -1);
  EXPECT_EQ(taken(r), 0);
  EXPECT_EQ(scenario::PLAYER_SHIELDS - Player_records[0].shields, 0);
}

class ObjectExplosions : public Explosions {};

TEST_F(ObjectExplosions, AnExplosionNowBreaksTheModelAndLeavesTheWreckOrNothing) {
  object* hulk = robot(scenario::KIT_HULK, 1, centre(1));
  hulk->mtype.phys_info.velocity = {0, 0, -5 * F1_0};
  object_explode(hulk, 0);
  EXPECT_TRUE(hulk->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(hulk->control_type, CONTROL_TYPE_NONE);
  const std::vector<int> fireballs = all(OBJECT_TYPE_FIREBALL);
  ASSERT_EQ(fireballs.size(), 1u);
  const object& fb = Object_table[fireballs[0]];
  EXPECT_EQ(fb.id, Robot_info[scenario::KIT_HULK].exp1_vclip);
  EXPECT_EQ(fb.size, fix_mul(hulk->size, 5 * F1_0 / 2));
  // The blast drifts with the robot.
  EXPECT_EQ(fb.movement_type, MOVEMENT_TYPE_PHYSICS);
  EXPECT_EQ(fb.mtype.phys_info.velocity.z, -5 * F1_0);
  // The dying model's arms fly off; no dead model: it goes.
  const int model = Robot_info[scenario::KIT_HULK].model_num;
  EXPECT_EQ(hulk->rtype.pobj_info.model_num, Dying_model_nums[model]);
  EXPECT_EQ(count(OBJECT_TYPE_DEBRIS), Polygon_model_table[Dying_model_nums[model]].n_models - 1);
  EXPECT_EQ(hulk->rtype.pobj_info.subobj_flags, 1);
  EXPECT_TRUE(hulk->flags & OBJECT_FLAG_SHOULD_DIE);

  object* gunner = robot(scenario::KIT_GUNNER, 2, centre(2));
  object_explode(gunner, 0);
  const int gmodel = Robot_info[scenario::KIT_GUNNER].model_num;
  EXPECT_FALSE(gunner->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_TRUE(gunner->flags & OBJECT_FLAG_DESTROYED);
  EXPECT_EQ(gunner->rtype.pobj_info.model_num, Dead_model_nums[gmodel]);

  // Exploding twice makes no second blast.
  const int before = Objects_in_use;
  object_explode(gunner, 0);
  object_explode(gunner, F1_0);
  EXPECT_EQ(Objects_in_use, before);
}

TEST_F(ObjectExplosions, DebrisFliesOffAndLivesOneAndAHalfToTwoAndAHalfSeconds) {
  object* hulk = robot(scenario::KIT_HULK, 1, centre(1));
  hulk->mtype.phys_info.velocity = {F1_0, 0, 0};
  for (int i = 0; i < 40; i++) {
    object* d = obj(object_create_debris(hulk, 1 + i % 2));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, OBJECT_TYPE_DEBRIS);
    EXPECT_EQ(d->control_type, CONTROL_TYPE_DEBRIS);
    EXPECT_EQ(d->rtype.pobj_info.subobj_flags, 1 << (1 + i % 2));
    EXPECT_GE(d->lifeleft, 3 * F1_0 / 2);
    EXPECT_LE(d->lifeleft, 5 * F1_0 / 2);
    vector own;
    vec_sub(&own, &d->mtype.phys_info.velocity, &hulk->mtype.phys_info.velocity);
    const fix speed = vec_magnitude(&own);
    // 10 to 40 times a quickly normalised direction.
    EXPECT_GE(speed, 9 * F1_0);
    EXPECT_LE(speed, 45 * F1_0);
    EXPECT_EQ(d->mtype.phys_info.mass,
              fix_mul_div(hulk->mtype.phys_info.mass, d->size, hulk->size));
    EXPECT_EQ(d->mtype.phys_info.drag, 0);
    object_delete(object_number(d));
  }
  // A debris object explodes once its life is over.
  object* d = obj(object_create_debris(hulk, 1));
  object_explode_if_expired(d);
  EXPECT_FALSE(d->flags & OBJECT_FLAG_EXPLODING);
  d->lifeleft = -1;
  object_explode_if_expired(d);
  EXPECT_TRUE(d->flags & OBJECT_FLAG_EXPLODING);
  // The hulk's arms are no model of their own: nothing is left of it.
  EXPECT_TRUE(d->flags & OBJECT_FLAG_SHOULD_DIE);
}

TEST_F(ObjectExplosions, TheTimerMakesTheSecondBlastAndTheWreckComesHalfwayThroughIt) {
  object* gunner = robot(scenario::KIT_GUNNER, 2, centre(2));
  gunner->contains_type = OBJECT_TYPE_POWERUP;
  gunner->contains_id = 13;
  gunner->contains_count = 1;
  object_explode(gunner, F1_0 / 4);
  ASSERT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
  object* timer = &Object_table[all(OBJECT_TYPE_FIREBALL)[0]];
  delayed_explosion_step(timer);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
  // Time is up.
  timer->lifeleft = 0;
  delayed_explosion_step(timer);
  EXPECT_TRUE(timer->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(timer->ctype.expl_info.spawn_time, -1);
  ASSERT_EQ(count(OBJECT_TYPE_FIREBALL), 2);
  object* blast = &Object_table[all(OBJECT_TYPE_FIREBALL)[1]];
  EXPECT_EQ(blast->id, Robot_info[scenario::KIT_GUNNER].exp2_vclip);
  EXPECT_EQ(blast->ctype.expl_info.delete_objnum, object_number(gunner));
  EXPECT_EQ(blast->ctype.expl_info.delete_time, blast->lifeleft / 2);
  // Its vulcan dropped with the ammunition a robot's gun carries.
  ASSERT_EQ(count(OBJECT_TYPE_POWERUP), 1);
  EXPECT_EQ(Object_table[all(OBJECT_TYPE_POWERUP)[0]].ctype.powerup_info.count, 196);
  EXPECT_EQ(count(OBJECT_TYPE_DEBRIS),
            Polygon_model_table[gunner->rtype.pobj_info.model_num].n_models - 1);
  EXPECT_FALSE(gunner->flags & OBJECT_FLAG_DESTROYED);
  // The timer goes off once.
  delayed_explosion_step(timer);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 2);
  blast->lifeleft = blast->ctype.expl_info.delete_time + 1;
  delayed_explosion_step(blast);
  EXPECT_FALSE(gunner->flags & OBJECT_FLAG_DESTROYED);
  blast->lifeleft -= 1;
  delayed_explosion_step(blast);
  EXPECT_TRUE(gunner->flags & OBJECT_FLAG_DESTROYED);
  EXPECT_EQ(blast->ctype.expl_info.delete_time, -1);
}

TEST_F(ObjectExplosions, ATimerWhoseObjectIsGoneOrChangedJustExpires) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  object_explode(r, F1_0);
  object* timer = &Object_table[all(OBJECT_TYPE_FIREBALL)[0]];
  timer->lifeleft = 0;
  struct Case {
    const char* what;
    void (*spoil)(object* robot, object* timer);
  } cases[] = {
      {"left the mine", [](object* o, object*) { o->segnum = -1; }},
      {"became a weapon", [](object* o, object*) { o->type = OBJECT_TYPE_WEAPON; }},
      {"a number past the table",
       [](object*, object* t) { t->ctype.expl_info.delete_objnum = MAX_OBJECTS; }},
      {"a negative number", [](object*, object* t) { t->ctype.expl_info.delete_objnum = -3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const object saved_robot = *r;
    const int16_t saved_number = timer->ctype.expl_info.delete_objnum;
    c.spoil(r, timer);
    delayed_explosion_step(timer);
    EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
    EXPECT_EQ(count(OBJECT_TYPE_POWERUP), 0);
    *r = saved_robot;
    timer->ctype.expl_info.delete_objnum = saved_number;
  }
}

TEST_F(ObjectExplosions, AReactorsSecondBlastLooksUpNoRobotType) {
  // An id far past the robot types: only a robot's id names one.
  const vector p = centre(3);
  object* reactor =
      &Object_table[object_create(OBJECT_TYPE_REACTOR, 200, 3, &p, nullptr, 5 * F1_0,
                                  CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE, RENDER_TYPE_MODEL)];
  reactor->rtype.pobj_info.model_num = Reactor_info[0].model_num;
  object_explode(reactor, F1_0 / 2);
  object* timer = &Object_table[all(OBJECT_TYPE_FIREBALL)[0]];
  timer->lifeleft = 0;
  delayed_explosion_step(timer);
  ASSERT_EQ(count(OBJECT_TYPE_FIREBALL), 2);
  EXPECT_EQ(Object_table[all(OBJECT_TYPE_FIREBALL)[1]].id, VCLIP_SMALL_EXPLOSION);
}

TEST_F(ObjectExplosions, WithTheTableFullTheObjectGoesAtOnce) {
  object* drone = robot(scenario::KIT_DRONE, 1, centre(1));
  object* gunner = robot(scenario::KIT_GUNNER, 2, centre(2));
  fill_table(0);
  object_explode(drone, F1_0 / 4);
  object_explode(gunner, 0);
  EXPECT_TRUE(drone->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_TRUE(gunner->flags & OBJECT_FLAG_DESTROYED);
  EXPECT_FALSE(drone->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 0);
}

TEST_F(ObjectExplosions, AModelNumberOutsideTheTableHasNoDyingOrDeadModel) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  for (int bad : {-1, Num_polygon_models, MAX_POLYGON_MODELS + 5}) {
    SCOPED_TRACE(bad);
    r->rtype.pobj_info.model_num = bad;
    r->flags = 0;
    object_break_into_debris(r);
    EXPECT_EQ(r->rtype.pobj_info.model_num, bad);
    object_set_dead_model(r);
    EXPECT_TRUE(r->flags & OBJECT_FLAG_SHOULD_DIE);
  }
  EXPECT_EQ(count(OBJECT_TYPE_DEBRIS), 0);
}

TEST_F(ObjectExplosions, TrailBlobsSitBehindTheObject) {
  object* ship = Local_player_object;
  ship->pos = centre(1);
  object_relink(0, 1);
  afterburner_trail_create(ship, 2, 5 * F1_0 / 2, -1);
  std::vector<int> blobs = all(OBJECT_TYPE_FIREBALL);
  ASSERT_EQ(blobs.size(), 2u);
  for (int b : blobs) {
    const object& o = Object_table[b];
    EXPECT_EQ(o.id, VCLIP_AFTERBURNER_BLOB);
    EXPECT_EQ(o.lifeleft, Video_clips[VCLIP_AFTERBURNER_BLOB].play_time);
    // Behind: against the forward vector.
    vector d;
    vec_sub(&d, &o.pos, &ship->pos);
    EXPECT_LT(vec_dot(&d, &ship->orient.forward), 0);
    object_delete(b);
  }
  afterburner_trail_create(ship, 1, F1_0, F1_0 / 5);
  blobs = all(OBJECT_TYPE_FIREBALL);
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(Object_table[blobs[0]].lifeleft, F1_0 / 5);
}

class WallExplosions : public Explosions {
 protected:
  void SetUp() override {
    Explosions::SetUp();
    // A blastable grate between segments 1 and 2 with the kit's animation.
    minebuild::add_door(1, 5, WALL_TYPE_BLASTABLE);
    for (int w = 0; w < Num_walls; w++) Wall_table[w].clip_num = static_cast<int8_t>(grate_anim());
  }
  static int grate_anim() {
    for (int a = 0; a < Num_wall_anims; a++)
      if (Wall_animations[a].flags & WALL_ANIM_FLAG_EXPLODES) return a;
    return -1;
  }
  // Every new fireball's size and position while one wall bursts.
  // `first_half` counts those made within its first half second.
  std::vector<std::pair<fix, vector>> burst(fix frame_time, int* first_half) {
    play(frame_time);
    wall_explosion_start(1, 5);
    std::vector<std::pair<fix, vector>> made;
    int seen = Highest_object_index;
    *first_half = 0;
    for (int n = 0; n < 2 * F1_0 / frame_time && Wall_explosions[0].segnum != -1; n++) {
      GameTime += frame_time;
      wall_explosions_step();
      for (int i = seen + 1; i <= Highest_object_index; i++)
        if (Object_table[i].type == OBJECT_TYPE_FIREBALL)
          made.push_back({Object_table[i].size, Object_table[i].pos});
      seen = Highest_object_index;
      if ((n + 1) * frame_time <= F1_0 / 2) *first_half = static_cast<int>(made.size());
    }
    return made;
  }
};

TEST_F(WallExplosions, ABurstMakesTheSameFireballsAtAnyFrameRate) {
  ASSERT_GE(grate_anim(), 0);
  int slow_half, fast_half;
  const auto slow = burst(F1_0 / 30, &slow_half);
  EXPECT_EQ(Wall_explosions[0].segnum, -1);
  EXPECT_TRUE(Wall_table[0].flags & WALL_FLAG_BLASTED);
  EXPECT_TRUE(Wall_table[1].flags & WALL_FLAG_BLASTED);
  const int last =
      Wall_animations[grate_anim()].frames[Wall_animations[grate_anim()].num_frames - 1];
  EXPECT_EQ(side_overlay_texture(&Segment_table[1].sides[5]), last);
  EXPECT_EQ(side_overlay_texture(&Segment_table[2].sides[4]), last);
  // The corridor again, for the second run.
  SetUp();
  const auto fast = burst(F1_0 / 150, &fast_half);
  ASSERT_EQ(slow.size(), 32u);
  ASSERT_EQ(fast.size(), 32u);
  // They come faster towards the end: 32 x t^2 by t, 7 just before 0.5 s.
  EXPECT_EQ(slow_half, 7);
  EXPECT_EQ(fast_half, 7);
  for (size_t e = 0; e < 32; e++) {
    SCOPED_TRACE(e);
    EXPECT_EQ(slow[e].first, 176947 + static_cast<fix>(e) * 353894 / 32);
    EXPECT_EQ(fast[e].first, slow[e].first);
    EXPECT_EQ(fast[e].second.x, slow[e].second.x);
    EXPECT_EQ(fast[e].second.y, slow[e].second.y);
    EXPECT_EQ(fast[e].second.z, slow[e].second.z);
  }
}

TEST_F(WallExplosions, OnlyEveryFourthFireballHurts) {
  // The ship right at the wall takes the eight damaging blasts.
  Local_player_object->pos = at(1, 0, 0, -9 * F1_0);
  object_relink(0, 1);
  wall_explosion_start(1, 5);
  int hurt = 0;
  fix last = Player_records[0].shields;
  for (int n = 0; n < 31; n++) {
    wall_explosions_step();
    hurt += Player_records[0].shields < last;
    last = Player_records[0].shields;
  }
  EXPECT_EQ(hurt, 8);
}

// Read before any test or start-up code runs.
const bool Wall_slots_free_at_load =
    std::all_of(std::begin(Wall_explosions), std::end(Wall_explosions),
                [](const wall_explosion& e) { return e.segnum == -1; });

TEST_F(WallExplosions, SlotsAreFreeBeforeAnyReset) { EXPECT_TRUE(Wall_slots_free_at_load); }

TEST_F(WallExplosions, TheEleventhWallAtOnceIsSkipped) {
  for (int i = 0; i < 11; i++) wall_explosion_start(i % 6, i / 6);
  int used = 0;
  for (const wall_explosion& e : Wall_explosions) used += e.segnum != -1;
  EXPECT_EQ(used, MAX_WALL_EXPLOSIONS);
  for (const wall_explosion& e : Wall_explosions) EXPECT_FALSE(e.segnum == 4 && e.sidenum == 1);
}

TEST_F(WallExplosions, AWallThatIsNotThereOnTheOtherSideIsLeftAlone) {
  // Sides without neighbour and without wall, or whose neighbour does not
  // lead back: the burst still plays.
  wall_explosion_start(0, 0);
  wall_explosion_start(5, 5);
  wall_explosion_start(0, 1);
  Segment_table[5].children[5] = SEGMENT_OUTSIDE;
  Segment_table[0].children[1] = 4;
  for (int n = 0; n < 40; n++) wall_explosions_step();
  Segment_table[0].children[1] = SEGMENT_NONE;
  for (int i = 0; i < 3; i++) EXPECT_EQ(Wall_explosions[i].segnum, -1);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 96);
}

}  // namespace
