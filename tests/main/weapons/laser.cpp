// Weapon objects: which weapon pairs may not collide, what a new weapon
// takes from its parent and its record, its frame (the end of its life,
// slow shots, constant and clamped speeds) and the gun flashes.
#include "main/weapons/laser.h"

#include <gtest/gtest.h>

#include "kvx_test.h"
#include "main/game/cheats.h"
#include "main/game/framestep.h"
#include "main/mine/objpass.h"
#include "main/render/frame.h"
#include "main/weapons/omega.h"
#include "scenario.h"
#include "weapon_fixture.h"

namespace {

using scenario::Scenario;

using weapontest::FACING_DOWN_THE_CORRIDOR;

class Weapons : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(5);
    Local_player_object->orient = FACING_DOWN_THE_CORRIDOR;
    Viewer_object = Local_player_object;
  }
  void TearDown() override {
    Cheat_bouncing_weapons = 0;
    Charge_cannon_charge = 0;
    Laser_start_offset = 0;
    Scenario::TearDown();
  }
  static object* fire(int id, int parent = 0, const vector* pos = nullptr,
                      vector dir = {0, 0, -F1_0}) {
    const vector p = pos ? *pos : Object_table[parent].pos;
    const int n = weapon_create(&dir, &p, Object_table[parent].segnum, parent, id, 0);
    return n < 0 ? nullptr : &Object_table[n];
  }
};

TEST_F(Weapons, WhoMayNotHitWhomAsATable) {
  object* r = robot(scenario::KIT_DRONE, 2, centre(2));
  const int ship = 0, bot = object_number(r);
  const int laser = object_number(fire(0));
  const int laser2 = object_number(fire(0));
  const int mine = object_number(fire(WEAPON_ID_PROXIMITY_BOMB));
  const int mine2 = object_number(fire(WEAPON_ID_SMART_MINE));
  const int ember = object_number(fire(WEAPON_ID_EMBER));
  const int guided = object_number(fire(WEAPON_ID_GUIDED_MISSILE));
  const int robot_shot = object_number(fire(4, bot));
  const int robot_mine = object_number(fire(WEAPON_ID_ROBOT_SMART_MINE, bot));
  const int level_mine = object_number(fire(WEAPON_ID_LEVEL_MINE, bot));
  const fix t0 = GameTime;
  struct row {
    int a, b;
    fix after;  // game time since the weapons were made
    int exempt;
  } rows[] = {
      {laser, ship, 0, 1},
      {ship, laser, 100 * F1_0, 1},
      {mine, ship, 4 * F1_0, 1},
      {ship, mine, 4 * F1_0 + 1, 0},
      {ember, ship, F1_0 / 4, 1},
      {ember, ship, F1_0 / 4 + 1, 0},
      {guided, ship, 2 * F1_0, 1},
      {guided, ship, 2 * F1_0 + 1, 0},
      {laser, laser2, 100 * F1_0, 1},
      {laser, robot_shot, 0, 1},
      {laser, robot_mine, 0, 0},
      {robot_mine, laser, 0, 0},
      {mine, robot_shot, 0, 0},
      {laser, level_mine, 0, 0},
      {mine, mine2, F1_0 / 2, 1},
      {mine2, mine, F1_0 / 2 + 1, 0},
      {laser, bot, 0, 0},
      {robot_shot, bot, 100 * F1_0, 1},
      {-1, laser, 0, 0},
      {laser, -1, 0, 0},
      {bot, ship, 0, 0},
  };
  for (const row& c : rows) {
    GameTime = t0 + c.after;
    EXPECT_EQ(weapon_collision_exempt(c.a, c.b), c.exempt)
        << c.a << " vs " << c.b << " after " << c.after / 65536.0;
  }
  // Sibling mines meet once either of them is past its first half second.
  Object_table[mine2].ctype.laser_info.creation_time = t0 + F1_0;
  GameTime = t0 + F1_0 / 2 + 1;
  EXPECT_EQ(weapon_collision_exempt(mine, mine2), 0);
  EXPECT_EQ(weapon_collision_exempt(mine2, mine), 0);
}

TEST_F(Weapons, AShotCarriesItsParentStrengthLifeAndSpeed) {
  object* w = fire(1);
  ASSERT_NE(w, nullptr);
  const weapon_info& wi = Weapon_info[1];
  EXPECT_EQ(w->ctype.laser_info.parent_type, OBJECT_TYPE_PLAYER);
  EXPECT_EQ(w->ctype.laser_info.parent_num, 0);
  EXPECT_EQ(w->ctype.laser_info.parent_signature, Local_player_object->signature);
  EXPECT_EQ(w->shields, wi.strength[scenario::SKILL]);
  EXPECT_EQ(w->lifeleft, wi.lifetime);
  EXPECT_EQ(w->ctype.laser_info.multiplier, F1_0);
  EXPECT_EQ(w->mtype.phys_info.velocity.z, -wi.speed[scenario::SKILL]);
  EXPECT_EQ(w->render_type, RENDER_TYPE_WEAPON);
  EXPECT_EQ(w->size, wi.bitmap_size);
  // Ids outside the table fire weapon 0.
  for (int id : {-1, Num_weapon_types, 200}) {
    object* z = fire(id);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->id, 0);
  }
}

TEST_F(Weapons, ShipDamageMultipliers) {
  EXPECT_EQ(fire(3)->ctype.laser_info.multiplier, F1_0);
  Player_records[0].flags |= PLAYER_FLAG_QUAD_LASERS;
  for (int id = 0; id <= 5; id++)
    EXPECT_EQ(fire(id)->ctype.laser_info.multiplier, 3 * F1_0 / 4) << id;
  EXPECT_EQ(fire(WEAPON_ID_SUPER_LASER)->ctype.laser_info.multiplier, F1_0);
  struct {
    fix charge, multiplier;
  } charges[] = {{0, F1_0},
                 {-F1_0, F1_0},
                 {F1_0 / 2, 5 * F1_0 / 4},
                 {2 * F1_0, 2 * F1_0},
                 {4 * F1_0, 3 * F1_0},
                 {6 * F1_0, 4 * F1_0}};
  for (const auto& c : charges) {
    Charge_cannon_charge = c.charge;
    EXPECT_EQ(fire(WEAPON_ID_CHARGE_CANNON)->ctype.laser_info.multiplier, c.multiplier) << c.charge;
  }
  // A robot's shot is never multiplied.
  object* r = robot(scenario::KIT_DRONE, 2, centre(2));
  EXPECT_EQ(fire(WEAPON_ID_CHARGE_CANNON, object_number(r))->ctype.laser_info.multiplier, F1_0);
}

TEST_F(Weapons, ChildrenBelongToTheShooterThroughTheirParents) {
  object* missile = fire(WEAPON_ID_SMART_MISSILE);
  object* child = fire(WEAPON_ID_SMART_BLOB, object_number(missile));
  object* grandchild = fire(WEAPON_ID_SMART_BLOB, object_number(child));
  for (object* w : {child, grandchild}) {
    EXPECT_EQ(w->ctype.laser_info.parent_type, OBJECT_TYPE_PLAYER);
    EXPECT_EQ(w->ctype.laser_info.parent_num, 0);
    EXPECT_EQ(w->ctype.laser_info.parent_signature, Local_player_object->signature);
  }
  // A parent whose own parent is gone keeps the walk where it is.
  missile->ctype.laser_info.parent_signature = 12345;
  object* orphan = fire(WEAPON_ID_SMART_BLOB, object_number(missile));
  EXPECT_EQ(orphan->ctype.laser_info.parent_type, OBJECT_TYPE_WEAPON);
  EXPECT_EQ(orphan->ctype.laser_info.parent_num, object_number(missile));
  // A weapon naming itself as its parent ends the walk too.
  missile->ctype.laser_info.parent_num = static_cast<int16_t>(object_number(missile));
  missile->ctype.laser_info.parent_signature = missile->signature;
  EXPECT_EQ(fire(WEAPON_ID_SMART_BLOB, object_number(missile))->ctype.laser_info.parent_num,
            object_number(missile));
}

TEST_F(Weapons, MinesTakeTheShipsSpeedAndSlowBouncersAQuarterOfTheirOwn) {
  Local_player_object->mtype.phys_info.velocity = {0, 0, -10 * F1_0};
  object* m = fire(WEAPON_ID_PROXIMITY_BOMB);
  EXPECT_EQ(m->mtype.phys_info.velocity.z, -10 * F1_0);
  Local_player_object->mtype.phys_info.velocity = {0, 0, 10 * F1_0};
  EXPECT_EQ(fire(WEAPON_ID_SMART_MINE)->mtype.phys_info.velocity.z, 10 * F1_0);
  // Other weapons ignore the ship's speed.
  EXPECT_EQ(fire(1)->mtype.phys_info.velocity.z, -Weapon_info[1].speed[scenario::SKILL]);
  for (int id : {WEAPON_ID_SMART_BLOB, WEAPON_ID_ROBOT_SMART_BLOB, WEAPON_ID_SMART_MINE_BLOB,
                 WEAPON_ID_ROBOT_SMART_MINE_BLOB, WEAPON_ID_SHAKER_CHILD}) {
    object* b = fire(id);
    EXPECT_TRUE(b->mtype.phys_info.flags & PHYSICS_FLAG_BOUNCE) << id;
    EXPECT_EQ(b->mtype.phys_info.velocity.z, -(Weapon_info[id].speed[scenario::SKILL] / 4)) << id;
  }
  EXPECT_FALSE(fire(1)->mtype.phys_info.flags & PHYSICS_FLAG_BOUNCE);
  Cheat_bouncing_weapons = 1;
  EXPECT_EQ(fire(1)->mtype.phys_info.flags & (PHYSICS_FLAG_BOUNCE | PHYSICS_FLAG_BOUNCE_TWICE),
            PHYSICS_FLAG_BOUNCE | PHYSICS_FLAG_BOUNCE_TWICE);
}

TEST_F(Weapons, ThrustIsSpeedTimesTheRecordsThrustOverSpeedAndNothingAtRest) {
  weapontest::patched<weapon_info> patch(Weapon_info[WEAPON_ID_PROXIMITY_BOMB]);
  Weapon_info[WEAPON_ID_PROXIMITY_BOMB].thrust = 8 * F1_0;
  Local_player_object->mtype.phys_info.velocity = {};
  object* still = fire(WEAPON_ID_PROXIMITY_BOMB);
  EXPECT_EQ(still->mtype.phys_info.velocity.z, 0);
  EXPECT_EQ(still->mtype.phys_info.thrust.z, 0);
  Local_player_object->mtype.phys_info.velocity = {0, 0, -4 * F1_0};
  object* moving = fire(WEAPON_ID_PROXIMITY_BOMB);
  EXPECT_EQ(moving->mtype.phys_info.thrust.z, -8 * F1_0);
}

TEST_F(Weapons, AModelWeaponsSizeIsItsRadiusOverItsRatio) {
  const weapon_info& wi = Weapon_info[WEAPON_ID_CONCUSSION_MISSILE];
  const fix rad = Polygon_model_table[wi.model].rad;
  object* m = fire(WEAPON_ID_CONCUSSION_MISSILE);
  EXPECT_EQ(m->render_type, RENDER_TYPE_MODEL);
  EXPECT_EQ(m->rtype.pobj_info.model_num, wi.model);
  EXPECT_EQ(m->size, fix_div(rad, wi.length_to_width));
  // Oriented along its flight, and placed ahead of the gun by half its
  // length.
  EXPECT_EQ(m->orient.forward.z, -F1_0);
  EXPECT_EQ(m->pos.z, Local_player_object->pos.z - rad);
  weapontest::patched<weapon_info> patch(Weapon_info[WEAPON_ID_CONCUSSION_MISSILE]);
  Weapon_info[WEAPON_ID_CONCUSSION_MISSILE].length_to_width = 0;
  EXPECT_EQ(fire(WEAPON_ID_CONCUSSION_MISSILE)->size, rad);
}

TEST_F(Weapons, ABadRecordIsFatal) {
  weapontest::patched<weapon_info> patch(Weapon_info[1]);
  Weapon_info[1].render_type = 7;
  const vector p = Local_player_object->pos;
  EXPECT_EXIT((kvx_test::stdout_to_stderr(), Laser_create_new(1, 0, &p)),
              ::testing::ExitedWithCode(1), "Invalid weapon render type in Laser_create_new");
  Weapon_info[1].render_type = WEAPON_RENDER_MODEL;
  Weapon_info[1].model = static_cast<int16_t>(Num_polygon_models);
  EXPECT_EXIT((kvx_test::stdout_to_stderr(), Laser_create_new(1, 0, &p)),
              ::testing::ExitedWithCode(1), "Weapon 1 names model [0-9]+ outside the model table");
  object* w = fire(0);
  weapontest::patched<weapon_info> patch0(Weapon_info[0]);
  Weapon_info[0].render_type = WEAPON_RENDER_CLIP;
  EXPECT_EXIT((kvx_test::stdout_to_stderr(), Laser_render(w)), ::testing::ExitedWithCode(1),
              "Invalid weapon render type in Laser_render");
}

TEST_F(Weapons, AShipsShotStartsAheadOfItsGunAndFlaresStick) {
  Laser_start_offset = 2 * F1_0;
  EXPECT_EQ(fire(1)->pos.z, Local_player_object->pos.z - 2 * F1_0);
  object* f = fire(WEAPON_ID_FLARE);
  EXPECT_EQ(f->pos.z, Local_player_object->pos.z);
  EXPECT_TRUE(f->mtype.phys_info.flags & PHYSICS_FLAG_STICK);
  const fix life = Weapon_info[WEAPON_ID_FLARE].lifetime;
  EXPECT_LE(f->lifeleft, life + F1_0);
  EXPECT_GE(f->lifeleft, life - F1_0);
  // A tip outside the mine leaves the shot at the gun.
  Laser_start_offset = 500 * F1_0;
  EXPECT_EQ(fire(1)->pos.z, Local_player_object->pos.z);
}

TEST_F(Weapons, RobotsGunsFlashAndTheRingWraps) {
  object* r = robot(scenario::KIT_DRONE, 2, centre(2));
  Muzzle_flash_index = 0;
  fire(4, object_number(r));
  EXPECT_EQ(Muzzle_flash_index, 1);
  EXPECT_EQ(Muzzle_flashes[0].segnum, 2);
  EXPECT_NE(Muzzle_flashes[0].create_time, 0);
  fire(1);
  EXPECT_EQ(Muzzle_flash_index, 1);
  for (int i = 0; i < MAX_MUZZLE_FLASHES; i++) muzzle_flash(3, &r->pos);
  EXPECT_EQ(Muzzle_flash_index, 1);
  EXPECT_EQ(Muzzle_flashes[0].segnum, 3);
}

TEST_F(Weapons, ACheckedShotNeedsAClearLineToTheGun) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  const vector dir = {0, 0, F1_0};
  vector gun = r->pos;
  gun.z += 2 * F1_0;
  EXPECT_NE(weapon_create_checked(&dir, &gun, object_number(r), 4, 0), -1);
  gun = r->pos;
  gun.x += 15 * F1_0;  // through the corridor's side wall
  EXPECT_EQ(weapon_create_checked(&dir, &gun, object_number(r), 4, 0), -1);
  object* far = robot(scenario::KIT_DRONE, 4, centre(4));
  EXPECT_TRUE(objects_in_line_of_sight(r, far, 0));
  far->pos.x += 15 * F1_0;
  EXPECT_FALSE(objects_in_line_of_sight(r, far, 0));
}

TEST_F(Weapons, TheKitsWeaponsAreWhatTheGameExpectsOfThem) {
  for (int w = 0; w < Num_weapon_types; w++) {
    const weapon_info& wi = Weapon_info[w];
    switch (wi.render_type) {
      case WEAPON_RENDER_BLOB: EXPECT_NE(wi.bitmap, 0) << w; break;
      case WEAPON_RENDER_MODEL:
        EXPECT_GE(wi.model, 0) << w;
        EXPECT_LT(wi.model, Num_polygon_models) << w;
        break;
      case WEAPON_RENDER_CLIP:
        EXPECT_GE(wi.weapon_clip, 0) << w;
        EXPECT_LT(wi.weapon_clip, Num_vclips) << w;
        break;
      default: ADD_FAILURE() << "weapon " << w << " render type " << int{wi.render_type};
    }
    for (int clip : {int{wi.flash_clip}, int{wi.hit_object_clip}, int{wi.hit_wall_clip}})
      EXPECT_LT(clip, Num_vclips) << w;
    EXPECT_GT(wi.lifetime, 0) << w;
  }
  // Smart weapons and their children, which home.
  const struct {
    int weapon, child;
  } smart[] = {{WEAPON_ID_SMART_MISSILE, WEAPON_ID_SMART_BLOB},
               {WEAPON_ID_SMART_MINE, WEAPON_ID_SMART_MINE_BLOB},
               {WEAPON_ID_SHAKER, WEAPON_ID_SHAKER_CHILD},
               {46, WEAPON_ID_ROBOT_SMART_BLOB}};
  for (const auto& s : smart) EXPECT_EQ(Weapon_info[s.weapon].child, s.child) << s.weapon;
  for (int w : {WEAPON_ID_HOMING_MISSILE, WEAPON_ID_SMART_BLOB, WEAPON_ID_ROBOT_SMART_BLOB,
                WEAPON_ID_SMART_MINE_BLOB, WEAPON_ID_ROBOT_SMART_MINE_BLOB, WEAPON_ID_SHAKER_CHILD})
    EXPECT_TRUE(Weapon_info[w].homing) << w;
  // Mines lie where they are dropped and can be shot.
  for (int w : {WEAPON_ID_PROXIMITY_BOMB, WEAPON_ID_SMART_MINE, WEAPON_ID_LEVEL_MINE,
                WEAPON_ID_ROBOT_SMART_MINE}) {
    EXPECT_EQ(Weapon_info[w].speed[scenario::SKILL], 0) << w;
    EXPECT_TRUE(Weapon_info[w].destructible) << w;
    EXPECT_GT(Weapon_info[w].blast_radius, 0) << w;
  }
  // The omega's blobs play a clip; big missiles blast.
  EXPECT_EQ(Weapon_info[WEAPON_ID_OMEGA].render_type, WEAPON_RENDER_CLIP);
  for (int w : {WEAPON_ID_CONCUSSION_MISSILE, WEAPON_ID_MEGA_MISSILE, WEAPON_ID_SHAKER})
    EXPECT_GT(Weapon_info[w].blast_radius, 0) << w;
  EXPECT_GT(Weapon_info[WEAPON_ID_MEGA_MISSILE].blast_radius,
            Weapon_info[WEAPON_ID_CONCUSSION_MISSILE].blast_radius);
  EXPECT_GT(Weapon_info[WEAPON_ID_FLARE].energy_per_volley, 0);
  EXPECT_GT(Weapon_info[WEAPON_ID_VULCAN].ammo_per_volley, 0);
  // Every weapon the player can own shows in the weapon box at both
  // resolutions.
  for (int w : {0, 11, 12, 13, 14, 30, 32, 33, 34, 35, 8, 15, 16, 17, 18, 36, 37, 38, 39, 40}) {
    EXPECT_NE(Weapon_info[w].picture, 0) << w;
    EXPECT_NE(Weapon_info[w].picture_high_res, 0) << w;
    EXPECT_NE(Weapon_info[w].picture, Weapon_info[w].picture_high_res) << w;
  }
  // The centre gun sits at the ship's nose, the bomb gun under its middle.
  EXPECT_GT(Player_ship->gun_points[6].z, 0);
  EXPECT_LT(Player_ship->gun_points[7].y, 0);
}

class WeaponFrame : public Weapons {};

TEST_F(WeaponFrame, AWeaponWithADamageRadiusBlowsUpOnceWhenItsLifeEnds) {
  object* m = fire(WEAPON_ID_CONCUSSION_MISSILE);
  ASSERT_GT(Weapon_info[m->id].blast_radius, 0);
  m->lifeleft = -1;
  weapon_object_frame(m);
  EXPECT_TRUE(m->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
  weapon_object_frame(m);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
  object* l = fire(1);
  l->lifeleft = -1;
  weapon_object_frame(l);
  EXPECT_TRUE(l->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), 1);
  // Through the object pass, which sees the expiry too: one blast.
  object* m2 = fire(WEAPON_ID_CONCUSSION_MISSILE);
  m2->lifeleft = Last_frame_time / 2;
  const int fireballs = count(OBJECT_TYPE_FIREBALL);
  objects_do_frame();
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), fireballs + 1);
}

TEST_F(WeaponFrame, ASlowShotGoesWithinFourFramesButAFlareStays) {
  object* l = fire(1);
  object* f = fire(WEAPON_ID_FLARE);
  const int ln = object_number(l), fn = object_number(f);
  const int32_t lsig = l->signature;
  l->mtype.phys_info.velocity = {0, 0, -F1_0};
  f->mtype.phys_info.velocity = {};
  for (int frame = 0; frame < 4; frame++) {
    Frames_rendered = frame;
    if (Object_table[ln].signature == lsig) weapon_object_frame(l);
    weapon_object_frame(f);
  }
  EXPECT_FALSE(Object_table[ln].type == OBJECT_TYPE_WEAPON && Object_table[ln].signature == lsig);
  EXPECT_EQ(Object_table[fn].type, OBJECT_TYPE_WEAPON);
}

TEST_F(WeaponFrame, TheChargeShotKeepsItsSpeedAndEveryShotIsClamped) {
  const fix speed = Weapon_info[WEAPON_ID_CHARGE_CANNON].speed[scenario::SKILL];
  object* c = fire(WEAPON_ID_CHARGE_CANNON);
  c->mtype.phys_info.velocity = {0, 0, -10 * F1_0};
  Frames_rendered = 1 ^ (c->signature & 0xff);
  weapon_object_frame(c);
  EXPECT_NEAR(c->mtype.phys_info.velocity.z, -speed, speed / 100);
  object* l = fire(1);
  l->mtype.phys_info.velocity = {0, 0, -1000 * F1_0};
  weapon_object_frame(l);
  EXPECT_NEAR(l->mtype.phys_info.velocity.z, -Weapon_info[1].speed[scenario::SKILL], F1_0 / 100);
}

TEST_F(WeaponFrame, AnOmegaBlobLastsAFrame) {
  const vector p = Local_player_object->pos;
  const int n = object_create(OBJECT_TYPE_WEAPON, WEAPON_ID_OMEGA, 0, &p, nullptr, F1_0,
                              CONTROL_TYPE_WEAPON, MOVEMENT_TYPE_NONE, RENDER_TYPE_WEAPON_CLIP);
  object* b = &Object_table[n];
  b->lifeleft = OMEGA_BLOB_LIFE;
  weapon_object_frame(b);
  EXPECT_EQ(b->lifeleft, 0);
  EXPECT_EQ(b->render_type, RENDER_TYPE_NONE);
  b->lifeleft = OMEGA_BLOB_LIFE;
  Game_mode_flags = GAME_MODE_MULTI;
  weapon_object_frame(b);
  EXPECT_EQ(b->lifeleft, 0x2AAA);
  Game_mode_flags = 0;
}

}  // namespace
