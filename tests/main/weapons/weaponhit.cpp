// Weapon hits on objects: robots to the kill with the score, persistent
// weapons, parents, the guide-bot, the boss rules with the back spot and
// its hints, smart blobs knocked out of robots, the ship, the reactor,
// props, debris and weapon pairs.
#include "main/weapons/weaponhit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "main/ai/ai.h"
#include "main/ai/boss.h"
#include "main/assets/polymodel.h"
#include "main/game/cheats.h"
#include "main/weapons/laser.h"
#include "main/weapons/reactor.h"
#include "scenario.h"
#include "weapon_fixture.h"

namespace {

using scenario::Scenario;

using weapontest::FACING_DOWN_THE_CORRIDOR;

class WeaponHits : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(6);
    Local_player_object->orient = FACING_DOWN_THE_CORRIDOR;
    Viewer_object = Local_player_object;
    Boss_hint_time = 0;
    Boss_hints_left = 5;
    Boss_back_dot = 0;
  }
  void TearDown() override {
    Cheat_robots_fight_robots = 0;
    Scenario::TearDown();
  }
  // A weapon of id fired by parent from pos down the corridor.
  static object* shot(int id, int parent = 0, const vector* pos = nullptr) {
    const vector dir = {0, 0, -F1_0};
    const vector p = pos ? *pos : Object_table[parent].pos;
    const int n = weapon_create(&dir, &p, find_point_segment(&p, 0), parent, id, 0);
    return n < 0 ? nullptr : &Object_table[n];
  }
  static bool dying(const object* o) { return o->flags & OBJECT_FLAG_SHOULD_DIE; }
};

TEST_F(WeaponHits, LaserShotsTakeTheirStrengthToTheKillAndScore) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  const fix strength = Weapon_info[0].strength[scenario::SKILL];
  const int hits = r->shields / strength + 1;
  int score = 0;
  for (int i = 0; i < hits; i++) {
    const fix before = r->shields;
    object* w = shot(0);
    robot_weapon_collision(r, w, &r->pos);
    EXPECT_TRUE(dying(w));
    if (i < hits - 1) {
      EXPECT_EQ(r->shields, before - strength) << i;
      EXPECT_EQ(Player_records[0].score, score);
    }
  }
  EXPECT_TRUE(r->flags & OBJECT_FLAG_EXPLODING);
  score += Robot_info[scenario::KIT_DRONE].score_value;
  EXPECT_EQ(Player_records[0].score, score);
  EXPECT_EQ(Player_records[0].num_kills_level, 1);
  // A spark rides on the robot.
  EXPECT_NE(r->attached_obj, -1);
}

TEST_F(WeaponHits, APersistentWeaponHitsEachObjectOnceAndNoWeaponItsParent) {
  object* a = robot(scenario::KIT_DRONE, 1, centre(1));
  object* b = robot(scenario::KIT_DRONE, 2, centre(2));
  a->shields = b->shields = 1000 * F1_0;
  object* w = shot(0);
  w->mtype.phys_info.flags |= PHYSICS_FLAG_PERSISTENT;
  robot_weapon_collision(a, w, &a->pos);
  robot_weapon_collision(a, w, &a->pos);
  EXPECT_EQ(a->shields, 1000 * F1_0 - w->shields);
  EXPECT_FALSE(dying(w));
  robot_weapon_collision(b, w, &b->pos);
  EXPECT_EQ(b->shields, 1000 * F1_0 - w->shields);
  // A robot's own shot passes through it and flies on.
  object* own = shot(4, object_number(a));
  robot_weapon_collision(a, own, &a->pos);
  EXPECT_FALSE(dying(own));
  EXPECT_EQ(a->shields, 1000 * F1_0 - w->shields);
  // Another robot's shot ends on it but hurts no robot.
  object* other = shot(4, object_number(b));
  robot_weapon_collision(a, other, &a->pos);
  EXPECT_TRUE(dying(other));
  EXPECT_EQ(a->shields, 1000 * F1_0 - w->shields);
  // Unless robots fight robots.
  Cheat_robots_fight_robots = 1;
  object* fight = shot(4, object_number(b));
  robot_weapon_collision(a, fight, &a->pos);
  EXPECT_EQ(a->shields, 1000 * F1_0 - w->shields - fight->shields);
}

TEST_F(WeaponHits, TheShipsShotsPassThroughTheGuideBotAndRobotsShotsStopOnIt) {
  object* guide = robot(scenario::KIT_GUIDE, 1, centre(1));
  const fix shields = guide->shields;
  object* w = shot(0);
  robot_weapon_collision(guide, w, &guide->pos);
  EXPECT_FALSE(dying(w));
  object* r = robot(scenario::KIT_DRONE, 3, centre(3));
  object* rw = shot(4, object_number(r));
  robot_weapon_collision(guide, rw, &guide->pos);
  EXPECT_TRUE(dying(rw));
  EXPECT_EQ(guide->shields, shields);
}

TEST_F(WeaponHits, TheBossTable) {
  weapontest::patched<robot_info> patch(Robot_info[scenario::KIT_BOSS]);
  // Energy: laser 0; matter: vulcan.
  struct row {
    int kind, weapon;
    bool damaged;
  } rows[] = {
      {21, 0, true},
      {21, WEAPON_ID_VULCAN, true},
      {23, 0, false},
      {23, WEAPON_ID_VULCAN, true},
      {24, 0, false},
      {25, WEAPON_ID_VULCAN, false},
      {25, 0, true},
      {27, WEAPON_ID_VULCAN, false},
      {28, WEAPON_ID_VULCAN, true},  // the back spot only: hit from behind
      {20, 0, true},
      {29, 0, true},
      {1, WEAPON_ID_VULCAN, true},
  };
  for (const row& c : rows) {
    Robot_info[scenario::KIT_BOSS].boss_flag = static_cast<int8_t>(c.kind);
    object* boss = robot(scenario::KIT_BOSS, 2, centre(2));
    boss->orient = FACING_DOWN_THE_CORRIDOR;  // the ship sees its back
    boss->shields = 1000 * F1_0;
    object* w = shot(c.weapon);
    vector point = boss->pos;
    point.z += boss->size / 2;
    Boss_last_hit_time = 0;
    robot_weapon_collision(boss, w, &point);
    EXPECT_EQ(boss->shields < 1000 * F1_0, c.damaged)
        << "kind " << c.kind << " weapon " << c.weapon;
    EXPECT_EQ(Boss_last_hit_time, GameTime);
    EXPECT_TRUE(dying(w));
    object_delete(object_number(boss));
  }
}

TEST_F(WeaponHits, ABackSpotBossReflectsEnergyFromTheFrontAndHints) {
  weapontest::patched<robot_info> patch(Robot_info[scenario::KIT_BOSS]);
  Robot_info[scenario::KIT_BOSS].boss_flag = 26;
  object* boss = robot(scenario::KIT_BOSS, 2, centre(2));
  boss->orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};  // facing the ship
  boss->shields = 1000 * F1_0;
  vector point = boss->pos;
  point.z += boss->size / 2;
  const int before = count(OBJECT_TYPE_WEAPON);
  object* w = shot(3);
  const fix speed = vec_magnitude(&w->mtype.phys_info.velocity);
  robot_weapon_collision(boss, w, &point);
  EXPECT_EQ(boss->shields, 1000 * F1_0);
  EXPECT_TRUE(dying(w));
  ASSERT_EQ(count(OBJECT_TYPE_WEAPON), before + 2);
  const object* copy = &Object_table[all(OBJECT_TYPE_WEAPON).back()];
  EXPECT_EQ(copy->id, 3);
  // Away from the boss (toward +z) at a quarter of the speed times |v - 2u|.
  EXPECT_GT(copy->mtype.phys_info.velocity.z, 0);
  EXPECT_NEAR(vec_magnitude(&copy->mtype.phys_info.velocity), 3 * (speed / 4), speed / 50);
  // With the table full there is no copy, and nothing else goes wrong.
  {
    object* e = shot(3);
    const vector q = centre(4);
    while (Objects_in_use < MAX_OBJECTS)
      object_create(OBJECT_TYPE_LIGHT, 0, 4, &q, nullptr, 0, CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE,
                    RENDER_TYPE_NONE);
    robot_weapon_collision(boss, e, &point);
    EXPECT_TRUE(dying(e));
    EXPECT_EQ(boss->shields, 1000 * F1_0);
    for (int i : all(OBJECT_TYPE_LIGHT)) object_delete(i);
    object_delete(object_number(e));
  }
  // Matter is not reflected.
  object* m = shot(WEAPON_ID_VULCAN);
  robot_weapon_collision(boss, m, &point);
  EXPECT_EQ(count(OBJECT_TYPE_WEAPON), before + 3);
  // From behind it hurts.
  boss->orient = FACING_DOWN_THE_CORRIDOR;
  robot_weapon_collision(boss, shot(3), &point);
  EXPECT_LT(boss->shields, 1000 * F1_0);
  // Hints: the first hit from the front gave one; at most five in a run,
  // more than 20 s apart.
  EXPECT_EQ(Boss_hints_left, 4);
  boss->orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
  fix last = Boss_hint_time;
  for (int i = 0; i < 40; i++) {
    GameTime += 11 * F1_0;
    const int left = Boss_hints_left;
    robot_weapon_collision(boss, shot(WEAPON_ID_VULCAN), &point);
    if (Boss_hints_left != left) {
      EXPECT_GT(GameTime - last, 20 * F1_0);
      last = GameTime;
    }
  }
  EXPECT_EQ(Boss_hints_left, 0);
  // A reflected model weapon whose record has no length-to-width ratio
  // takes its model's radius as its size.
  weapontest::patched<weapon_info> energy_model(Weapon_info[WEAPON_ID_CONCUSSION_MISSILE]);
  Weapon_info[WEAPON_ID_CONCUSSION_MISSILE].matter = 0;
  Weapon_info[WEAPON_ID_CONCUSSION_MISSILE].length_to_width = 0;
  const std::vector<int> old = all(OBJECT_TYPE_WEAPON);
  object* cm = shot(WEAPON_ID_CONCUSSION_MISSILE);
  robot_weapon_collision(boss, cm, &point);
  int copies = 0;
  for (int i : all(OBJECT_TYPE_WEAPON)) {
    if (i == object_number(cm) || std::find(old.begin(), old.end(), i) != old.end()) continue;
    copies++;
    EXPECT_EQ(Object_table[i].size,
              Polygon_model_table[Weapon_info[WEAPON_ID_CONCUSSION_MISSILE].model].rad);
  }
  EXPECT_EQ(copies, 1);
}

TEST_F(WeaponHits, EnergyShotsKnockSmartBlobsOutOfRobotsInSixtyFourBits) {
  weapontest::patched<robot_info> patch(Robot_info[scenario::KIT_DRONE]);
  Robot_info[scenario::KIT_DRONE].energy_blobs = 10;
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  r->shields = 900 * F1_0;
  object* w = shot(0);
  w->shields = 900 * F1_0;
  w->flags |= OBJECT_FLAG_HARMLESS;
  robot_weapon_collision(r, w, &r->pos);
  // (2 + 2) x 10 x 900.0 / 160 = 225 blobs; the product passes 2^31.
  const int blobs = count(OBJECT_TYPE_WEAPON, WEAPON_ID_ROBOT_SMART_BLOB);
  EXPECT_GE(blobs, 225);
  EXPECT_LE(blobs, 226);
  // Matter weapons knock none out.
  for (int i : all(OBJECT_TYPE_WEAPON)) object_delete(i);
  object* v = shot(WEAPON_ID_VULCAN);
  robot_weapon_collision(r, v, &r->pos);
  EXPECT_EQ(count(OBJECT_TYPE_WEAPON, WEAPON_ID_ROBOT_SMART_BLOB), 0);
}

TEST_F(WeaponHits, RailShotsHurtBossesLessAndSpinRobots) {
  weapontest::patched<robot_info> patch(Robot_info[scenario::KIT_BOSS]);
  Robot_info[scenario::KIT_BOSS].boss_flag = 21;
  object* boss = robot(scenario::KIT_BOSS, 2, centre(2));
  boss->shields = 1000 * F1_0;
  object* w = shot(WEAPON_ID_RAIL);
  const fix d = w->shields;
  robot_weapon_collision(boss, w, &boss->pos);
  EXPECT_EQ(1000 * F1_0 - boss->shields, (10 - scenario::SKILL) * d / 10);
  object* r = robot(scenario::KIT_DRONE, 3, centre(3));
  r->shields = 1000 * F1_0;
  // Not moved by the shots' bumps, which stun robots too.
  r->movement_type = MOVEMENT_TYPE_NONE;
  for (int i = 1; i <= 3; i++) {
    robot_weapon_collision(r, shot(WEAPON_ID_RAIL), &r->pos);
    EXPECT_EQ(r->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT], i);
  }
  EXPECT_TRUE(r->mtype.phys_info.flags & PHYSICS_FLAG_USES_THRUST);
  // No further once a second's worth of frames is counted, nor past the
  // byte's range.
  r->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT] = 31;  // 31 frames of 1/30 s
  robot_weapon_collision(r, shot(WEAPON_ID_RAIL), &r->pos);
  EXPECT_EQ(r->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT], 31);
  Last_frame_time = 1;
  r->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT] = 127;
  robot_weapon_collision(r, shot(WEAPON_ID_RAIL), &r->pos);
  EXPECT_EQ(r->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT], 127);
}

TEST_F(WeaponHits, TheShipIsHurtDirectlyOnlyByWeaponsWithoutABlast) {
  object* r = robot(scenario::KIT_DRONE, 3, centre(3));
  object* ship = Local_player_object;
  object* w = shot(4, object_number(r), &r->pos);
  robot_weapon_collision(r, w, &r->pos);  // its own: nothing
  player_weapon_collision(ship, w, &ship->pos);
  EXPECT_EQ(Player_records[0].shields, scenario::PLAYER_SHIELDS - w->shields);
  EXPECT_TRUE(dying(w));
  // A missile hitting far from the ship: its blast does not reach, and it
  // does no damage of its own.
  const fix before = Player_records[0].shields;
  object* m = shot(WEAPON_ID_CONCUSSION_MISSILE, object_number(r), &r->pos);
  const int fireballs = count(OBJECT_TYPE_FIREBALL);
  player_weapon_collision(ship, m, &r->pos);
  EXPECT_EQ(Player_records[0].shields, before);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), fireballs + 2);  // the spark and the blast
  // The ship's own smart mine touches it only at its centre.
  object* mine = shot(WEAPON_ID_SMART_MINE);
  vector edge = ship->pos;
  edge.x += ship->size;
  player_weapon_collision(ship, mine, &edge);
  EXPECT_FALSE(dying(mine));
  player_weapon_collision(ship, mine, &ship->pos);
  EXPECT_TRUE(dying(mine));
}

TEST_F(WeaponHits, OnlyTheShipsShotsDamageTheReactor) {
  const vector p = centre(3);
  const int n = object_create(OBJECT_TYPE_REACTOR, 0, 3, &p, nullptr, 5 * F1_0, CONTROL_TYPE_NONE,
                              MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  object* reactor = &Object_table[n];
  reactor->shields = 200 * F1_0;
  Reactor_player_seen = 0;
  object* r = robot(scenario::KIT_DRONE, 2, centre(2));
  object* rw = shot(4, object_number(r));
  weapon_reactor_collision(rw, reactor, &reactor->pos);
  EXPECT_EQ(reactor->shields, 200 * F1_0);
  EXPECT_TRUE(dying(rw));
  object* w = shot(1);
  weapon_reactor_collision(w, reactor, &reactor->pos);
  EXPECT_EQ(reactor->shields, 200 * F1_0 - w->shields);
  EXPECT_EQ(Reactor_player_seen, 1);
}

TEST_F(WeaponHits, PropsDropByTheShotsStrengthAndExplodeOnce) {
  const vector p = centre(2);
  const int n = object_create(OBJECT_TYPE_PROP, 0, 2, &p, nullptr, 3 * F1_0, CONTROL_TYPE_NONE,
                              MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  object* prop = &Object_table[n];
  prop->shields = F1_0;
  object* w = shot(1);
  w->ctype.laser_info.multiplier = 4 * F1_0;  // not applied to props
  weapon_clutter_collision(w, prop, &prop->pos);
  EXPECT_EQ(prop->shields, F1_0 - w->shields);
  EXPECT_TRUE(prop->flags & OBJECT_FLAG_EXPLODING);
  EXPECT_TRUE(dying(w));
}

TEST_F(WeaponHits, ABombOnDebrisWaitsHalfASecond) {
  const vector p = centre(1);
  const int n = object_create(OBJECT_TYPE_DEBRIS, 0, 1, &p, nullptr, F1_0, CONTROL_TYPE_DEBRIS,
                              MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
  object* debris = &Object_table[n];
  object* bomb = shot(WEAPON_ID_PROXIMITY_BOMB);
  weapon_debris_collision(bomb, debris, &debris->pos);
  EXPECT_FALSE(dying(bomb));
  EXPECT_FALSE(debris->flags & OBJECT_FLAG_EXPLODING);
  GameTime += F1_0 / 2;
  weapon_debris_collision(bomb, debris, &debris->pos);
  EXPECT_TRUE(dying(bomb));
  EXPECT_TRUE(debris->flags & OBJECT_FLAG_EXPLODING);
}

TEST_F(WeaponHits, WeaponPairs) {
  object* r = robot(scenario::KIT_DRONE, 4, centre(4));
  // Two missiles of one kind from one ship never destroy each other.
  object* a = shot(WEAPON_ID_CONCUSSION_MISSILE);
  object* b = shot(WEAPON_ID_CONCUSSION_MISSILE);
  weapon_weapon_collision(a, b, &a->pos);
  EXPECT_FALSE(dying(a) || dying(b));
  // A robot's missile close by: both blow up, each once.
  object* c = shot(WEAPON_ID_CONCUSSION_MISSILE, object_number(r), &a->pos);
  const int fireballs = count(OBJECT_TYPE_FIREBALL);
  weapon_weapon_collision(a, c, &a->pos);
  EXPECT_TRUE(dying(a));
  EXPECT_TRUE(dying(c));
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), fireballs + 2);
  // Far apart the shot one waits by the distance.
  object* d = shot(WEAPON_ID_CONCUSSION_MISSILE, object_number(r), &r->pos);
  object* e = shot(1);
  weapon_weapon_collision(e, d, &d->pos);
  EXPECT_FALSE(dying(d));
  EXPECT_EQ(d->lifeleft, F1_0);  // 64.0 or more away: the longest wait
  EXPECT_FALSE(dying(e));
  // Neither shootable: nothing.
  object* f = shot(1, object_number(r), &r->pos);
  weapon_weapon_collision(e, f, &e->pos);
  EXPECT_FALSE(dying(e) || dying(f));
  // Two level mines ignore each other.
  object* m1 = weapon(WEAPON_ID_LEVEL_MINE, 2, centre(2), object_number(r));
  object* m2 = weapon(WEAPON_ID_LEVEL_MINE, 2, centre(2), 0);
  weapon_weapon_collision(m1, m2, &m1->pos);
  EXPECT_FALSE(dying(m1) || dying(m2));
}

TEST_F(WeaponHits, MinesAlwaysEndAndPersistentWeaponsNever) {
  object* w = shot(1);
  w->mtype.phys_info.flags |= PHYSICS_FLAG_PERSISTENT;
  weapon_hit_done(w);
  EXPECT_FALSE(dying(w));
  for (int id : {WEAPON_ID_PROXIMITY_BOMB, WEAPON_ID_SMART_MINE, WEAPON_ID_LEVEL_MINE}) {
    object* m = shot(id);
    m->mtype.phys_info.flags |= PHYSICS_FLAG_PERSISTENT;
    weapon_hit_done(m);
    EXPECT_TRUE(dying(m)) << id;
  }
}

}  // namespace
