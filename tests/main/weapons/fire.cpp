// Player firing: the volley of every primary slot as the shots leave the
// ship's guns, the fire loop's timing, energy and ammunition with
// autoselection, secondaries with the guided missile's release, flares.
#include "main/weapons/fire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/framestep.h"
#include "main/weapons/laser.h"
#include "main/weapons/omega.h"
#include "main/weapons/select.h"
#include "scenario.h"
#include "weapon_fixture.h"

namespace {

using scenario::Scenario;

using weapontest::FACING_DOWN_THE_CORRIDOR;

// A shot as the ship's frame sees it: its spread right and up (the shot's
// sideways speed over its forward speed) and whether it makes a sound.
struct shot {
  int id;
  double right, up;
  bool sound;
};

// Shots are told from older objects by signature. mark() notes the next signature to be given out,
// and shots() gathers the weapons made from there on. Most tests mark, fire, then read the volley
// back as spreads relative to the ship.
class Firing : public Scenario {
 protected:
  static void SetUpTestSuite() {
    Scenario::SetUpTestSuite();
    game_text_load();
  }
  void SetUp() override {
    Scenario::SetUp();
    corridor(5);
    object* ship = Local_player_object;
    ship->orient = FACING_DOWN_THE_CORRIDOR;
    ship->pos = at(0, 0, 0, 5 * F1_0);
    Viewer_object = ship;
    player& p = Player_records[0];
    p.primary_weapon_flags = 1;
    p.laser_level = 0;
    Primary_weapon_selected = 0;
    Secondary_weapon_selected = 0;
    Primary_fire_count = Secondary_fire_count = 0;
    // The next shot is due now and the last one was also now, so the fire loop sees neither a
    // backlog nor a pause and gives one volley on its first call.
    Next_primary_fire_time = GameTime;
    Next_secondary_fire_time = 0;
    Last_primary_fire_time = GameTime;
    Missile_view_object = nullptr;
    Guided_missile_objects[0] = nullptr;
    // These carry the alternation from one shot to the next. Starting them at 0 fixes which fan,
    // helix turn and missile gun comes first.
    Spreader_alternate = helix_orientation = Missile_gun_toggle = 0;
    Omega_charge_level = F1_0;
    // The autoselection tests count on this order, for instance on the laser following the vulcan.
    weapon_order_reset();
    mark();
  }
  // SetUp does not set the cheat or the cannon's charge, so a value left here would carry over
  // into the next test.
  void TearDown() override {
    Cheat_rapid_fire = 0;
    Charge_cannon_charge = 0;
    Scenario::TearDown();
  }
  // Shots made since the last mark, in the order they were made.
  void mark() { last_signature = Next_object_signature; }
  // Reading also marks, so a second call returns only what was made after the first.
  std::vector<shot> shots() {
    std::vector<const object*> made;
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if (o.type == OBJECT_TYPE_WEAPON && o.signature >= last_signature) made.push_back(&o);
    }
    // A new object may take any free slot, so table order says nothing about age. The signature
    // does, and the tests rely on it when they index v[0], v[1] and so on.
    std::sort(made.begin(), made.end(),
              [](const object* a, const object* b) { return a->signature < b->signature; });
    std::vector<shot> out;
    for (const object* o : made) {
      const vector& v = o->mtype.phys_info.velocity;
      // The ship looks along -z with its right towards -x, hence the turned signs. A velocity of
      // (-1, 0, -16) reads as 1/16 to the right. A shot with no forward speed gets a spread of 0
      // instead of a division by zero.
      const double fwd = -v.z;
      out.push_back(
          {o->id, fwd ? -v.x / fwd : 0, fwd ? v.y / fwd : 0, !(o->flags & OBJECT_FLAG_SILENT)});
    }
    mark();
    return out;
  }
  // This goes straight to fire_primary_weapon and past the fire loop, so the caller picks level,
  // flags and the number of volleys. The return value counts volleys, not shots: a laser pair
  // still returns 1.
  std::vector<shot> volley(int slot, int level = 0, int flags = 0, int n = 1) {
    mark();
    EXPECT_EQ(fire_primary_weapon(0, slot, level, flags, n), n);
    return shots();
  }
  static int sounding(const std::vector<shot>& v) {
    return static_cast<int>(
        std::count_if(v.begin(), v.end(), [](const shot& s) { return s.sound; }));
  }
  static void all_of_id(const std::vector<shot>& v, int id) {
    for (const shot& s : v) EXPECT_EQ(s.id, id);
  }
  int32_t last_signature = 0;
};

constexpr double SPREAD = 0x1000 / 65536.0;  // 1/16

TEST_F(Firing, EverySlotsVolley) {
  // The shots and sounds are totals over n volleys. Slot 3 with n of 2 makes 4 shots but 2 sounds,
  // since just one of each pair is heard, while slot 4 sounds on both of its shots.
  struct row {
    int slot, level, flags, n, shots, id, sounds;
  } rows[] = {
      {0, 0, 0, 1, 2, 0, 1},
      {0, 3, FIRE_FLAG_QUAD, 1, 4, 3, 1},
      {0, 4, 0, 1, 2, WEAPON_ID_SUPER_LASER, 1},
      {0, 5, FIRE_FLAG_QUAD, 1, 4, WEAPON_ID_SUPER_LASER + 1, 1},
      {1, 0, 0, 1, 1, WEAPON_ID_VULCAN, 1},
      {1, 0, 0, 3, 3, WEAPON_ID_VULCAN, 3},
      {2, 0, 0, 1, 3, WEAPON_ID_SPREADER, 1},
      {3, 0, 0, 1, 2, WEAPON_ID_PLASMA, 1},
      {3, 0, 0, 2, 4, WEAPON_ID_PLASMA, 2},
      {4, 0, 0, 1, 2, WEAPON_ID_CHARGE_CANNON, 2},
      {5, 0, FIRE_FLAG_QUAD, 1, 4, 3, 1},
      {6, 0, 0, 2, 2, WEAPON_ID_RAIL, 2},
      {7, 0, 0, 1, 5, WEAPON_ID_HELIX, 1},
      {8, 0, 0, 2, 4, WEAPON_ID_EMBER, 2},
  };
  for (const row& r : rows) {
    const std::vector<shot> v = volley(r.slot, r.level, r.flags, r.n);
    EXPECT_EQ(static_cast<int>(v.size()), r.shots) << "slot " << r.slot << " level " << r.level;
    all_of_id(v, r.id);
    EXPECT_EQ(sounding(v), r.sounds) << "slot " << r.slot;
  }
  // Starting from 3 makes the fall back to slot 0 visible. The unknown slot 10 fires nothing, yet
  // volley() still holds it to returning 1.
  Primary_weapon_selected = 3;
  EXPECT_TRUE(volley(10).empty());
  EXPECT_EQ(Primary_weapon_selected, 0);
}

TEST_F(Firing, TheSpreaderFansOneWayThenTheOther) {
  std::vector<shot> v = volley(2);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[0].up, SPREAD, 1e-3);
  EXPECT_NEAR(v[1].up, -SPREAD, 1e-3);
  EXPECT_NEAR(v[2].up, 0, 1e-3);
  for (const shot& s : v) EXPECT_NEAR(s.right, 0, 1e-3);
  EXPECT_TRUE(v[2].sound);
  v = volley(2, 0, FIRE_FLAG_SPREADER_ALTERNATE);
  EXPECT_NEAR(v[0].right, SPREAD, 1e-3);
  EXPECT_NEAR(v[1].right, -SPREAD, 1e-3);
  for (const shot& s : v) EXPECT_NEAR(s.up, 0, 1e-3);
  // Through the fire loop the two kinds alternate.
  Player_records[0].primary_weapon_flags |= 1 << PRIMARY_SLOT_SPREADER;
  Primary_weapon_selected = PRIMARY_SLOT_SPREADER;
  for (int i = 0; i < 4; i++) {
    mark();
    ASSERT_EQ(player_primary_fire_frame(), 1);
    v = shots();
    ASSERT_EQ(v.size(), 3u);
    const bool horizontal = std::abs(v[0].right) > std::abs(v[0].up);
    EXPECT_EQ(horizontal, i % 2 == 1) << i;
    // One reload time further on, exactly one more volley is due, so each pass of the loop sees a
    // single fan.
    GameTime += Weapon_info[WEAPON_ID_SPREADER].reload_time;
  }
}

TEST_F(Firing, TheHelixTurnsThroughItsEightOrientationsStartingAtOne) {
  // Each pair is right and up in 1/65536 units, so 0x1000 is 1/16. The entries turn by about 22
  // degrees each and cover half a circle, which is enough because the shots come in opposite
  // pairs.
  const double table[8][2] = {{0x1000, 0}, {0x0F0F, 0x0618},  {0x0BA2, 0x0BA2},  {0x0618, 0x0F0F},
                              {0, 0x1000}, {-0x0618, 0x0F0F}, {-0x0BA2, 0x0BA2}, {-0x0F0F, 0x0618}};
  Player_records[0].primary_weapon_flags |= 1 << PRIMARY_SLOT_HELIX;
  Primary_weapon_selected = PRIMARY_SLOT_HELIX;
  for (int i = 0; i < 8; i++) {
    mark();
    ASSERT_EQ(player_primary_fire_frame(), 1);
    const std::vector<shot> v = shots();
    ASSERT_EQ(v.size(), 5u);
    // The orientation starts at 0 but the first volley already uses entry 1. The eighth, with i at
    // 7, wraps round to entry 0.
    const double r = table[(i + 1) % 8][0] / 65536.0, u = table[(i + 1) % 8][1] / 65536.0;
    // One shot goes straight ahead, then come two opposite pairs, the second at twice the spread
    // of the first.
    const double expect[5][2] = {{0, 0}, {r, u}, {-r, -u}, {2 * r, 2 * u}, {-2 * r, -2 * u}};
    for (int k = 0; k < 5; k++) {
      EXPECT_NEAR(v[k].right, expect[k][0], 1e-3) << "volley " << i << " shot " << k;
      EXPECT_NEAR(v[k].up, expect[k][1], 1e-3) << "volley " << i << " shot " << k;
    }
    GameTime += Weapon_info[WEAPON_ID_HELIX].reload_time;
  }
}

TEST_F(Firing, TheVulcanScattersAndTheRailAFifthAsMuch) {
  double vulcan = 0, rail = 0;
  // The scatter is random, so one shot proves little. The largest deviation of 40 is kept for each
  // gun.
  for (int i = 0; i < 40; i++) {
    for (const shot& s : volley(1)) vulcan = std::max(vulcan, std::abs(s.right) + std::abs(s.up));
    for (const shot& s : volley(6)) rail = std::max(rail, std::abs(s.right) + std::abs(s.up));
  }
  EXPECT_GT(vulcan, 0.01);
  // Each axis may stray by 2047/65536, so the two added together reach at most about 0.0625.
  EXPECT_LE(vulcan, 2 * 2047 / 65536.0 + 1e-3);
  EXPECT_LE(rail, vulcan / 5 + 1e-3);
  EXPECT_GT(rail, 0);
}

TEST_F(Firing, TheChargeCannonEmptiesItsChargeAndKicksTheShipBack) {
  Local_player_object->mtype.phys_info.mass = F1_0;
  Charge_cannon_charge = 3 * F1_0;
  volley(4);
  EXPECT_EQ(Charge_cannon_charge, 0);
  EXPECT_GT(Local_player_object->mtype.phys_info.velocity.z, 0);  // backward: the ship faces -z
}

TEST_F(Firing, AGunInAWallDoesNotFire) {
  // The ship's centre is at x = -8.5, which puts gun 0 at -11.5. Its partner on the other side
  // stays in the open, so the laser pair loses one shot and not both.
  Local_player_object->pos = at(0, -8 * F1_0 - F1_0 / 2, 0, 5 * F1_0);
  // Gun 0 lies 3.0 to the ship's right, which faces -x: in the wall.
  EXPECT_EQ(volley(0).size(), 1u);
  EXPECT_EQ(player_fire_from_gun(Local_player_object, 0, 0, 0, 0, 0, 1, 0), -1);
  EXPECT_NE(player_fire_from_gun(Local_player_object, 0, 1, 0, 0, 0, 1, 0), -1);
}

TEST_F(Firing, NoBacklogAfterAPauseInFiring) {
  const fix wait = Weapon_info[0].reload_time;
  // Held for a while and let go 10 s ago: one volley now, not forty.
  Last_primary_fire_time = GameTime - 10 * F1_0;
  Next_primary_fire_time = GameTime - 10 * F1_0;
  EXPECT_EQ(player_primary_fire_frame(), 1);
  // The new due time counts from now. Had it counted from the old due time, nine or more seconds
  // of volleys would still be owed.
  EXPECT_EQ(Next_primary_fire_time, GameTime + wait);
  EXPECT_EQ(player_primary_fire_frame(), 0);
  // Within two frames the loop catches up.
  GameTime += Last_frame_time;
  Next_primary_fire_time = GameTime - wait;
  // The due times GameTime - wait and GameTime have both come, which makes two volleys.
  EXPECT_EQ(player_primary_fire_frame(), 2);
  // A clock set back (a saved game) restarts the timing.
  Last_primary_fire_time = GameTime + 100 * F1_0;
  Next_primary_fire_time = GameTime - 10 * F1_0;
  // The due time is again 10 seconds behind, but a last shot lying in the future must not let that
  // count as a backlog.
  EXPECT_EQ(player_primary_fire_frame(), 1);
}

// The cheat is compared with one value and not merely tested for being nonzero, so 1 leaves the
// normal reload time in force.
TEST_F(Firing, RapidFireIsOnlyTheNamedValue) {
  Next_primary_fire_time = GameTime;
  Cheat_rapid_fire = CHEAT_RAPID_FIRE_ON;
  player_primary_fire_frame();
  EXPECT_EQ(Next_primary_fire_time, GameTime + RAPID_FIRE_WAIT);
  GameTime = Next_primary_fire_time;
  Cheat_rapid_fire = 1;
  player_primary_fire_frame();
  EXPECT_EQ(Next_primary_fire_time, GameTime + Weapon_info[0].reload_time);
}

TEST_F(Firing, BadRecordsNeitherSpinNorDivideByZero) {
  weapontest::patched<weapon_info> patch(Weapon_info[0]);
  Weapon_info[0].reload_time = 0;
  // The shot is overdue on purpose. With a reload time of 0, a loop that only added it to the due
  // time would never get past GameTime.
  Next_primary_fire_time = GameTime - F1_0 / 8;
  EXPECT_EQ(player_primary_fire_frame(), 1);
  EXPECT_GT(Next_primary_fire_time, GameTime);
  Weapon_info[0].reload_time = -F1_0;
  GameTime += Last_frame_time;
  EXPECT_EQ(player_primary_fire_frame(), 1);
  // The good record is put back first, so the next case has a zero shot count as its only fault.
  Weapon_info[0] = patch.saved;
  Weapon_info[0].shots_per_fire = 0;
  GameTime += Last_frame_time;
  const fix before = Player_records[0].energy;
  EXPECT_EQ(player_primary_fire_frame(), 1);
  // Even with no shots per fire, one whole volley's energy is charged.
  EXPECT_EQ(Player_records[0].energy, before - Weapon_info[0].energy_per_volley);
}

TEST_F(Firing, EnergyAndAmmunitionRunOutIntoAutoselect) {
  player& p = Player_records[0];
  const weapon_info& vulcan = Weapon_info[WEAPON_ID_VULCAN];
  p.primary_weapon_flags |= 1 << PRIMARY_SLOT_VULCAN | 1 << 3;
  // This is enough for two volleys with one round over. The odd round must stay in the count and
  // not be rounded away.
  p.primary_ammo[PRIMARY_SLOT_VULCAN] = static_cast<uint16_t>(2 * vulcan.ammo_per_volley + 1);
  Primary_weapon_selected = PRIMARY_SLOT_VULCAN;
  int fired = 0;
  // The limit of four tries ends the loop even if the selection never changes.
  for (int i = 0; i < 4 && Primary_weapon_selected == PRIMARY_SLOT_VULCAN; i++) {
    fired += player_primary_fire_frame();
    GameTime += vulcan.reload_time;
  }
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 1);
  // The next usable after the vulcan in the order is the laser.
  EXPECT_EQ(Primary_weapon_selected, 0);
  // Plasma with too little energy gives way to the vulcan (filled again).
  p.primary_ammo[PRIMARY_SLOT_VULCAN] = 100;
  Primary_weapon_selected = 3;
  p.energy = Weapon_info[WEAPON_ID_PLASMA].energy_per_volley / 2;
  Next_primary_fire_time = GameTime;
  player_primary_fire_frame();
  EXPECT_EQ(Primary_weapon_selected, PRIMARY_SLOT_VULCAN);
  // Energy is charged per volley and never falls below 0.
  p.energy = Weapon_info[0].energy_per_volley + 1;
  Primary_weapon_selected = 0;
  // Moving the clock and the due time together makes exactly one volley due, whatever the steps
  // before left behind.
  Next_primary_fire_time = GameTime = GameTime + F1_0;
  EXPECT_EQ(player_primary_fire_frame(), 1);
  EXPECT_EQ(p.energy, 1);
  // The laser, now short of energy, gave way to the vulcan.
  EXPECT_EQ(Primary_weapon_selected, PRIMARY_SLOT_VULCAN);
  Primary_weapon_selected = 0;
  Skill_level = 0;
  p.energy = 10 * F1_0;
  Next_primary_fire_time = GameTime = GameTime + F1_0;
  player_primary_fire_frame();
  // At skill 0 a volley costs half its listed energy.
  EXPECT_EQ(p.energy, 10 * F1_0 - Weapon_info[0].energy_per_volley / 2);
  // Two volleys due in one call: the second charges the first again.
  Skill_level = scenario::SKILL;
  const fix e = Weapon_info[0].energy_per_volley;
  // With 3.5 volleys' worth of energy, the first volley costs 1 and the second costs 2, its own
  // and the first again. That leaves the half checked below.
  p.energy = 3 * e + e / 2;
  Primary_weapon_selected = 0;
  GameTime += F1_0;
  // The last shot is set one frame back so that the two volleys count as catching up and not as a
  // pause, which would give only one.
  Last_primary_fire_time = GameTime - Last_frame_time;
  Next_primary_fire_time = GameTime - Weapon_info[0].reload_time;
  EXPECT_EQ(player_primary_fire_frame(), 2);
  EXPECT_EQ(p.energy, e / 2);
}

TEST_F(Firing, MissilesAlternateGunsAndShowInTheMissileWindow) {
  player& p = Player_records[0];
  p.secondary_weapon_flags = 1;
  p.secondary_ammo[0] = 3;
  std::vector<fix> xs;
  for (int i = 0; i < 3; i++) {
    mark();
    // The clock stands still through all three calls, so this function itself does not wait for
    // Next_secondary_fire_time. It sets the time and leaves the waiting to its caller.
    player_secondary_fire(0);
    EXPECT_EQ(Next_secondary_fire_time,
              GameTime + Weapon_info[WEAPON_ID_CONCUSSION_MISSILE].reload_time);
    int n = -1;
    for (int k = 0; k <= Highest_object_index; k++)
      if (Object_table[k].type == OBJECT_TYPE_WEAPON && Object_table[k].signature >= last_signature)
        n = k;
    ASSERT_NE(n, -1);
    xs.push_back(Object_table[n].pos.x);
    if (i == 0) {
      EXPECT_EQ(Missile_view_object, &Object_table[n]);
      EXPECT_EQ(Last_laser_fired, n);
    }
  }
  EXPECT_EQ(p.secondary_ammo[0], 0);
  EXPECT_NE(xs[0], xs[1]);
  // Two guns take turns, so the third missile leaves from the same place as the first.
  EXPECT_EQ(xs[0], xs[2]);
  mark();
  player_secondary_fire(0);
  EXPECT_TRUE(shots().empty());
}

TEST_F(Firing, FiringAgainReleasesTheGuidedMissileForFree) {
  player& p = Player_records[0];
  p.secondary_weapon_flags = 1 << 6;
  p.secondary_ammo[6] = 2;
  Secondary_weapon_selected = 6;
  player_secondary_fire(0);
  object* g = Guided_missile_objects[0];
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->id, WEAPON_ID_GUIDED_MISSILE);
  EXPECT_EQ(Missile_view_object, nullptr);  // the main view flies it
  // This second call launches nothing. It lets go of the missile in flight, so the count stays at
  // 1 and the missile moves from the main view to the missile window.
  player_secondary_fire(0);
  EXPECT_EQ(p.secondary_ammo[6], 1);
  EXPECT_EQ(Guided_missile_objects[0], nullptr);
  EXPECT_EQ(Missile_view_object, g);
  // A mine is never the shot robots dodge.
  p.secondary_weapon_flags |= 1 << 2;
  p.secondary_ammo[2] = 1;
  Secondary_weapon_selected = 2;
  // Starting from -1 would show any write, since a real shot stores its object number here.
  Last_laser_fired = -1;
  player_secondary_fire(0);
  EXPECT_EQ(Last_laser_fired, -1);
}

TEST_F(Firing, TheMegaMissileKicksTheShipAndTheDeadFireNothing) {
  player& p = Player_records[0];
  p.secondary_weapon_flags = 1 << 4;
  p.secondary_ammo[4] = 2;
  Secondary_weapon_selected = 4;
  Local_player_object->mtype.phys_info.mass = F1_0;
  player_secondary_fire(0);
  EXPECT_GT(Local_player_object->mtype.phys_info.velocity.z, 0);
  // A dying player is refused by both fire functions, and the one missile left is not used up.
  Player_dying = 1;
  mark();
  player_secondary_fire(0);
  EXPECT_EQ(player_primary_fire_frame(), 0);
  EXPECT_TRUE(shots().empty());
  EXPECT_EQ(p.secondary_ammo[4], 1);
}

TEST_F(Firing, AFlareCostsItsEnergyLessAtLowSkill) {
  player& p = Player_records[0];
  const fix cost = Weapon_info[WEAPON_ID_FLARE].energy_per_volley;
  player_fire_flare(Local_player_object);
  EXPECT_EQ(p.energy, scenario::PLAYER_SHIELDS - cost);
  Skill_level = 0;
  p.energy = 10 * F1_0;
  player_fire_flare(Local_player_object);
  EXPECT_EQ(p.energy, 10 * F1_0 - cost / 2);
  // A quarter of the cost is too little at any skill tried here, yet the flare still flies and the
  // energy stops at 0 instead of going negative.
  p.energy = cost / 4;
  Skill_level = 2;
  mark();
  player_fire_flare(Local_player_object);
  EXPECT_EQ(p.energy, 0);
  ASSERT_EQ(shots().size(), 1u);
}

}  // namespace
