// Powerups: every id's rule against the player's record, the HUD, the
// flash and the sounds; when nothing can be taken; the ejected powerup's
// delay; the clip's turning; the text of a full quantity.
#include "main/weapons/powerup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "main/game/controls.h"
#include "main/game/kconfig.h"
#include "main/menus/options.h"
#include "main/mine/soundobj.h"
#include "main/weapons/omega.h"
#include "main/weapons/select.h"
#include "pickup_fixture.h"
#include "platform/key.h"

namespace {

using pickup::Pickup;

// Kit sounds of the pickups.
constexpr int S_LIFE = 56, S_ENERGY = 52, S_SHIELD = 53, S_KEY = 54, S_ITEM = 55;

// Calls the pickup code directly on a powerup lying in the corridor, without flying the ship into
// it. The tests change global tables, texts and options, so everything they touch here is saved
// before the test and put back after it.
class Powerups : public Pickup {
 protected:
  void SetUp() override {
    Pickup::SetUp();
    corridor(3);
    // The whole table is copied, because a test overwrites a sound in it and the change would
    // otherwise reach later tests.
    std::memcpy(saved_info_, Powerup_info, sizeof saved_info_);
    saved_headlight_ = Headlight_on_pickup;
    fresh();
  }
  void TearDown() override {
    std::memcpy(Powerup_info, saved_info_, sizeof saved_info_);
    Headlight_on_pickup = saved_headlight_;
    // Tests point this entry at their own literals; the game's text goes back before the next
    // fixture object reads it.
    Game_text[TXT_ALREADY_FULL] = saved_full_;
    Primary_weapon_selected = 0;
    Omega_charge_level = 0;
    Pickup::TearDown();
  }
  // The record as a new ship has it: the laser, 100.0 energy and shields.
  static void fresh() {
    player& p = Player_records[0];
    p = player{};
    p.objnum = 0;
    p.lives = 3;
    p.energy = p.shields = 100 * F1_0;
    p.primary_weapon_flags = 1;
    // Shields are kept twice, in the record and in the ship's object, and the two must start out
    // equal.
    Local_player_object->shields = p.shields;
    // One test turns the ship into a ghost; without this line later pickups would be refused.
    Local_player_object->type = OBJECT_TYPE_PLAYER;
    Skill_level = scenario::SKILL;
    Game_mode_flags = 0;
    Player_dying = 0;
    Primary_weapon_selected = 0;
  }
  object* lying(int id, int count = 1) { return powerup(id, 1, centre(1), count); }

  powerup_info saved_info_[MAX_POWERUP_TYPES];
  int saved_headlight_ = 0;
  // Read when the fixture object is built, which is after SetUpTestSuite has made sure that the
  // texts are loaded.
  const char* saved_full_ = Game_text[TXT_ALREADY_FULL];
};

// One row of the table below: the state before, the expected return value, a check of the record
// afterwards, and the messages, flash and sounds that go with it. Rows are filled in by position,
// so one that gives a count must also spell out `exact`.
struct Rule {
  const char* what;
  int id;
  std::function<void(player&)> before;
  // What powerup_pick_up returns: 1 when the powerup is used up, 0 when it stays where it is. 0
  // does not mean that nothing was taken, as the row with 168 rounds taken shows.
  int used;
  std::function<void(const player&)> check;
  // HUD messages in order; with `exact` false the rule also calls a weapon
  // pickup, whose own messages, flash and sounds may come between.
  std::vector<std::string> hud;
  // Red, green and blue as added to the palette effect; the cloak's values are negative and darken
  // the screen.
  std::array<int, 3> flash;
  // With `exact` false only the last entry is compared with the last sound heard, and an empty
  // list means that the item sound was not heard.
  std::vector<int> played;
  bool exact = true;
  // For a gun with ammunition this is its number of rounds, for the omega its charge in fixed
  // point.
  int count = 1;  // the powerup's count
};

void nothing(player&) {}
// Compares with the 100.0 that fresh() sets, so it suits only rows that leave energy and shields
// at that value beforehand.
void unchanged(const player& p) {
  EXPECT_EQ(p.energy, 100 * F1_0);
  EXPECT_EQ(p.shields, 100 * F1_0);
}

const Rule Rules[] = {
    {"extra life",
     POWERUP_EXTRA_LIFE,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.lives, 4); },
     {"Extra life!"},
     {15, 15, 15},
     {S_LIFE}},
    {"energy",
     POWERUP_ENERGY,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.energy, 112 * F1_0); },
     {"Energy now at 112"},
     {15, 15, 7},
     {S_ENERGY}},
    {"energy at skill 0",
     POWERUP_ENERGY,
     [](player&) { Skill_level = 0; },
     1,
     [](const player& p) { EXPECT_EQ(p.energy, 127 * F1_0); },
     {"Energy now at 127"},
     {15, 15, 7},
     {S_ENERGY}},
    {"energy at skill 4",
     POWERUP_ENERGY,
     [](player&) { Skill_level = 4; },
     1,
     [](const player& p) { EXPECT_EQ(p.energy, 106 * F1_0); },
     {"Energy now at 106"},
     {15, 15, 7},
     {S_ENERGY}},
    {"energy full",
     POWERUP_ENERGY,
     [](player& p) { p.energy = 200 * F1_0; },
     0,
     [](const player& p) { EXPECT_EQ(p.energy, 200 * F1_0); },
     {"Your Energy is already full!"},
     {0, 0, 0},
     {}},
    {"energy near full",
     POWERUP_ENERGY,
     [](player& p) { p.energy = 199 * F1_0 + 1; },
     1,
     [](const player& p) { EXPECT_EQ(p.energy, 200 * F1_0); },
     {"Energy now at 200"},
     {15, 15, 7},
     {S_ENERGY}},
    {"shield at 195",
     POWERUP_SHIELD_BOOST,
     [](player& p) { p.shields = 195 * F1_0; },
     1,
     [](const player& p) {
       // Only 5.0 fit under the limit of 200.0; the rest of the gain is lost and the powerup is
       // still used up.
       EXPECT_EQ(p.shields, 200 * F1_0);
       // The ship's object has to follow the record, or the two shield values would drift apart.
       EXPECT_EQ(Local_player_object->shields, 200 * F1_0);
     },
     {"Shield now at 200"},
     {0, 0, 15},
     {S_SHIELD}},
    {"shield at 200 stays, without energy",
     POWERUP_SHIELD_BOOST,
     [](player& p) { p.shields = 200 * F1_0; },
     0,
     [](const player& p) { EXPECT_EQ(p.energy, 100 * F1_0); },
     {"Your Shield is already full!"},
     {0, 0, 0},
     {}},
    {"laser level",
     POWERUP_LASER,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.laser_level, 1); },
     {"Laser now at 2"},
     {10, 0, 10},
     {S_ITEM},
     false},
    {"laser at 3 gives energy",
     POWERUP_LASER,
     [](player& p) { p.laser_level = 3; },
     1,
     [](const player& p) {
       // Level 3 is as far as the ordinary laser powerup goes; beyond that it gives energy, here
       // 100.0 + 12.0.
       EXPECT_EQ(p.laser_level, 3);
       EXPECT_EQ(p.energy, 112 * F1_0);
     },
     {"Your Laser is already full!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"laser at 3, energy full",
     POWERUP_LASER,
     [](player& p) {
       // With the laser at its limit and no room for energy either, there is nothing left to give
       // and the powerup stays.
       p.laser_level = 3;
       p.energy = 200 * F1_0;
     },
     0,
     [](const player&) {},
     {"Your Laser is already full!", "Your Energy is already full!"},
     {0, 0, 0},
     {}},
    {"blue key",
     POWERUP_KEY_BLUE,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_BLUE_KEY); },
     {"Blue access key"},
     {0, 0, 15},
     {S_KEY, S_KEY}},
    {"red key",
     POWERUP_KEY_RED,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_RED_KEY); },
     {"Red access key"},
     {15, 0, 0},
     {S_KEY, S_KEY}},
    {"yellow key",
     POWERUP_KEY_GOLD,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_GOLD_KEY); },
     {"Yellow access key"},
     {15, 15, 7},
     {S_KEY, S_KEY}},
    {"key owned",
     POWERUP_KEY_RED,
     [](player& p) { p.flags = PLAYER_FLAG_RED_KEY; },
     0,
     unchanged,
     {},
     {0, 0, 0},
     {}},
    {"unused id 7", 7, nothing, 0, unchanged, {}, {0, 0, 0}, {}},
    {"unused id 9", 9, nothing, 0, unchanged, {}, {0, 0, 0}, {}},
    {"unused id 24", 24, nothing, 0, unchanged, {}, {0, 0, 0}, {}},
    {"unused id 26", 26, nothing, 0, unchanged, {}, {0, 0, 0}, {}},
    {"id 46", 46, nothing, 0, unchanged, {}, {0, 0, 0}, {}},
    {"id 255", 255, nothing, 0, unchanged, {}, {0, 0, 0}, {}},
    {"quad lasers",
     POWERUP_QUAD_LASER,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_QUAD_LASERS); },
     {"Quad lasers!"},
     {15, 15, 7},
     {S_ITEM}},
    {"quad lasers owned",
     POWERUP_QUAD_LASER,
     [](player& p) { p.flags = PLAYER_FLAG_QUAD_LASERS; },
     1,
     [](const player& p) { EXPECT_EQ(p.energy, 112 * F1_0); },
     {"You already carry Quad lasers!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"vulcan gun with 400 rounds",
     POWERUP_VULCAN,
     nothing,
     1,
     [](const player& p) {
       // The shift binds tighter than the `&`, so this tests the one bit of the vulcan's slot.
       EXPECT_TRUE(p.primary_weapon_flags & 1 << PRIMARY_SLOT_VULCAN);
       EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 400);
     },
     {},
     {0, 0, 0},
     {S_ITEM},
     false,
     400},
    {"vulcan gun without rounds",
     POWERUP_VULCAN,
     nothing,
     1,
     [](const player& p) {
       EXPECT_TRUE(p.primary_weapon_flags & 1 << PRIMARY_SLOT_VULCAN);
       // The gun itself is reason enough to use up the powerup, even when it brings no rounds.
       EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 0);
     },
     {},
     {0, 0, 0},
     {S_ITEM},
     false,
     0},
    {"vulcan gun owned, 1400 of 1568 rounds: 168 taken, it stays",
     POWERUP_VULCAN,
     [](player& p) {
       p.primary_weapon_flags |= 1 << PRIMARY_SLOT_VULCAN;
       // Room for 1568 - 1400 = 168 of the 400 rounds. An owned gun is used up only when its last
       // rounds are taken, so this one stays.
       p.primary_ammo[PRIMARY_SLOT_VULCAN] = 1400;
     },
     0,
     [](const player& p) { EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 1568); },
     {"You already have the Vulcan Cannon!", "Vulcan ammo!"},
     {7, 14, 21},
     {57},
     true,
     400},
    {"vulcan gun owned takes its last 100 rounds and goes",
     POWERUP_VULCAN,
     [](player& p) {
       p.primary_weapon_flags |= 1 << PRIMARY_SLOT_VULCAN;
       // All 100 rounds fit, which empties the gun on the floor, and only then does it go.
       p.primary_ammo[PRIMARY_SLOT_VULCAN] = 1000;
     },
     1,
     [](const player& p) { EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 1100); },
     {"You already have the Vulcan Cannon!", "Vulcan ammo!"},
     {7, 14, 21},
     {57},
     true,
     100},
    {"vulcan gun new, 1400 rounds on board: 168 taken, it goes",
     POWERUP_VULCAN,
     [](player& p) { p.primary_ammo[PRIMARY_SLOT_VULCAN] = 1400; },
     1,
     [](const player& p) {
       EXPECT_TRUE(p.primary_weapon_flags & 1 << PRIMARY_SLOT_VULCAN);
       // Here too just 168 of 400 rounds fit, but the gun is new to the ship, so the powerup goes
       // whatever is left in it.
       EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 1568);
     },
     {},
     {0, 0, 0},
     {S_ITEM},
     false,
     400},
    {"vulcan gun owned and full",
     POWERUP_VULCAN,
     [](player& p) {
       p.primary_weapon_flags |= 1 << PRIMARY_SLOT_VULCAN;
       // No round fits, so there is no flash and no sound. Unlike the plasma cannon, a vulcan
       // already owned does not turn into energy.
       p.primary_ammo[PRIMARY_SLOT_VULCAN] = 1568;
     },
     0,
     unchanged,
     {"You already have the Vulcan Cannon!"},
     {0, 0, 0},
     {},
     true,
     400},
    {"rail gun fills the vulcan's rounds",
     POWERUP_GAUSS,
     nothing,
     1,
     [](const player& p) {
       EXPECT_TRUE(p.primary_weapon_flags & 1 << PRIMARY_SLOT_RAIL);
       // The rail gun has no rounds of its own: it draws on the vulcan's slot, and its powerup
       // fills that slot.
       EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 196);
     },
     {},
     {0, 0, 0},
     {S_ITEM},
     false,
     196},
    {"vulcan ammo",
     POWERUP_VULCAN_AMMO,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 98); },
     {"Vulcan ammo!"},
     {7, 14, 21},
     {57},
     false},
    {"vulcan ammo for an empty vulcan keeps the laser selected",
     POWERUP_VULCAN_AMMO,
     [](player& p) { p.primary_weapon_flags |= 1 << PRIMARY_SLOT_VULCAN; },
     1,
     [](const player& p) {
       EXPECT_EQ(p.primary_ammo[PRIMARY_SLOT_VULCAN], 98);
       // New rounds make the empty vulcan usable again, but must not take the selection away from
       // the laser.
       EXPECT_EQ(Primary_weapon_selected, 0);
     },
     {"Vulcan ammo!"},
     {7, 14, 21},
     {57},
     false},
    {"vulcan ammo full",
     POWERUP_VULCAN_AMMO,
     [](player& p) { p.primary_ammo[PRIMARY_SLOT_VULCAN] = 1568; },
     0,
     unchanged,
     {"You already carry 20000 rounds!"},
     {0, 0, 0},
     {}},
    {"vulcan ammo full with the ammo rack",
     POWERUP_VULCAN_AMMO,
     [](player& p) {
       p.flags = PLAYER_FLAG_AMMO_RACK;
       // The ammo rack doubles the limit, 2 * 1568 = 3136, and the message doubles with it.
       p.primary_ammo[PRIMARY_SLOT_VULCAN] = 3136;
     },
     0,
     unchanged,
     {"You already carry 40000 rounds!"},
     {0, 0, 0},
     {}},
    {"scatter cannon",
     POWERUP_SCATTER,
     nothing,
     1,
     [](const player& p) { EXPECT_TRUE(p.primary_weapon_flags & 1 << 2); },
     {},
     {0, 0, 0},
     {S_ITEM},
     false},
    {"plasma cannon owned gives energy",
     POWERUP_PLASMA,
     [](player& p) { p.primary_weapon_flags |= 1 << 3; },
     1,
     [](const player& p) { EXPECT_EQ(p.energy, 112 * F1_0); },
     {"Energy now at 112"},
     {15, 15, 7},
     {S_ITEM},
     false},
    {"charge cannon",
     POWERUP_CHARGE,
     nothing,
     1,
     [](const player& p) { EXPECT_TRUE(p.primary_weapon_flags & 1 << 4); },
     {},
     {0, 0, 0},
     {S_ITEM},
     false},
    {"helix cannon",
     POWERUP_HELIX,
     nothing,
     1,
     [](const player& p) { EXPECT_TRUE(p.primary_weapon_flags & 1 << 7); },
     {},
     {0, 0, 0},
     {S_ITEM},
     false},
    {"ember cannon owned, energy full",
     POWERUP_EMBER,
     [](player& p) {
       p.primary_weapon_flags |= 1 << 8;
       // An owned cannon would turn into energy, but there is no room for it, so the powerup stays
       // and its sound must not be heard.
       p.energy = 200 * F1_0;
     },
     0,
     [](const player&) {},
     {"Your Energy is already full!"},
     {0, 0, 0},
     {},
     false},
    {"omega cannon keeps its charge",
     POWERUP_OMEGA,
     nothing,
     1,
     [](const player& p) {
       EXPECT_TRUE(p.primary_weapon_flags & 1 << PRIMARY_SLOT_OMEGA);
       // The charge comes from the powerup's count, so a half-charged omega stays half charged
       // when it changes hands.
       EXPECT_EQ(Omega_charge_level, F1_0 / 2);
     },
     {},
     {0, 0, 0},
     {S_ITEM},
     false,
     F1_0 / 2},
    {"omega cannon owned gives energy",
     POWERUP_OMEGA,
     [](player& p) { p.primary_weapon_flags |= 1 << PRIMARY_SLOT_OMEGA; },
     1,
     [](const player& p) { EXPECT_EQ(p.energy, 112 * F1_0); },
     {"Energy now at 112"},
     {15, 15, 7},
     {S_ITEM},
     false},
    {"cloak",
     POWERUP_CLOAK,
     nothing,
     1,
     [](const player& p) {
       EXPECT_EQ(p.flags, PLAYER_FLAG_CLOAKED);
       // Pickups are called without running frames, so the clock still stands at its start and the
       // cloak is timed from there.
       EXPECT_EQ(p.cloak_time, scenario::START_TIME);
     },
     {"Cloaking device!"},
     {-10, -10, -10},
     {S_ITEM}},
    {"cloak when cloaked",
     POWERUP_CLOAK,
     [](player& p) { p.flags = PLAYER_FLAG_CLOAKED; },
     0,
     unchanged,
     {"You are already Cloaked!"},
     {0, 0, 0},
     {}},
    {"invulnerability",
     POWERUP_INVULNERABILITY,
     nothing,
     1,
     [](const player& p) {
       EXPECT_EQ(p.flags, PLAYER_FLAG_INVULNERABLE);
       EXPECT_EQ(p.invulnerable_time, scenario::START_TIME);
     },
     {"Invulnerability!"},
     {7, 14, 21},
     {S_ITEM}},
    {"invulnerability when invulnerable",
     POWERUP_INVULNERABILITY,
     [](player& p) { p.flags = PLAYER_FLAG_INVULNERABLE; },
     0,
     unchanged,
     {"You are already Invulnerable!"},
     {0, 0, 0},
     {}},
    {"everything",
     POWERUP_EVERYTHING,
     [](player& p) { p.laser_level = 1; },
     1,
     [](const player& p) {
       // All sixteen bits but bit 5.
       EXPECT_EQ(p.primary_weapon_flags, 0xFFDF);
       EXPECT_EQ(p.secondary_weapon_flags, 0xFFFF);
       // Every primary slot gets the full 1568, including those of weapons that fire on energy.
       for (uint16_t a : p.primary_ammo) EXPECT_EQ(a, 1568);
       // The first three secondary slots are filled to 50, the others to 10.
       for (int i = 0; i < MAX_SECONDARY_WEAPONS; i++)
         EXPECT_EQ(p.secondary_ammo[i], i < 3 ? 50 : 10) << i;
       EXPECT_EQ(p.energy, 200 * F1_0);
       EXPECT_EQ(p.shields, 200 * F1_0);
       // An exact comparison: keys, map and the other equipment are not part of the gift.
       EXPECT_EQ(p.flags, PLAYER_FLAG_QUAD_LASERS);
       EXPECT_EQ(p.laser_level, 5);
       EXPECT_EQ(p.score, 1);
     },
     {"MEGA-WOWIE-ZOWIE!"},
     {30, 0, 30},
     {S_ITEM}},
    {"super laser from level 1",
     POWERUP_SUPER_LASER,
     [](player& p) { p.laser_level = 1; },
     1,
     [](const player& p) { EXPECT_EQ(p.laser_level, 4); },
     {"Super Boost to Laser level 5"},
     {10, 0, 10},
     {S_ITEM}},
    {"super laser from level 4",
     POWERUP_SUPER_LASER,
     [](player& p) { p.laser_level = 4; },
     1,
     [](const player& p) { EXPECT_EQ(p.laser_level, 5); },
     {"Super Boost to Laser level 6"},
     {10, 0, 10},
     {S_ITEM}},
    {"super laser at 5 gives energy",
     POWERUP_SUPER_LASER,
     [](player& p) { p.laser_level = 5; },
     1,
     [](const player& p) {
       EXPECT_EQ(p.laser_level, 5);
       // At the top level the powerup is still used up, for 12.0 of energy.
       EXPECT_EQ(p.energy, 112 * F1_0);
     },
     {"SUPER LASER MAXED OUT!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"super laser beyond 5 is 5",
     POWERUP_SUPER_LASER,
     [](player& p) { p.laser_level = 9; },
     1,
     [](const player& p) { EXPECT_EQ(p.laser_level, 5); },
     {"SUPER LASER MAXED OUT!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"full map",
     POWERUP_FULL_MAP,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_MAP_ALL); },
     {"FULL MAP!"},
     {15, 0, 15},
     {S_ITEM}},
    {"full map owned",
     POWERUP_FULL_MAP,
     [](player& p) { p.flags = PLAYER_FLAG_MAP_ALL; },
     1,
     [](const player& p) { EXPECT_EQ(p.energy, 112 * F1_0); },
     {"You already carry the FULL MAP!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"converter owned",
     POWERUP_CONVERTER,
     [](player& p) { p.flags = PLAYER_FLAG_CONVERTER; },
     1,
     [](const player&) {},
     {"You already carry the Converter!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"ammo rack",
     POWERUP_AMMO_RACK,
     nothing,
     1,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_AMMO_RACK); },
     {"AMMO RACK!"},
     {15, 0, 15},
     {S_ITEM, S_ITEM}},
    {"ammo rack owned",
     POWERUP_AMMO_RACK,
     [](player& p) { p.flags = PLAYER_FLAG_AMMO_RACK; },
     1,
     [](const player&) {},
     {"You already carry the Ammo rack!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"afterburner",
     POWERUP_AFTERBURNER,
     [](player&) { Afterburner_fuel = 0; },
     1,
     [](const player& p) {
       EXPECT_EQ(p.flags, PLAYER_FLAG_AFTERBURNER);
       // The tank was emptied beforehand, so a full one can only come from the pickup.
       EXPECT_EQ(Afterburner_fuel, F1_0);
     },
     {"AFTERBURNER!"},
     {15, 15, 15},
     {S_ITEM, S_ITEM}},
    {"afterburner owned",
     POWERUP_AFTERBURNER,
     [](player& p) { p.flags = PLAYER_FLAG_AFTERBURNER; },
     1,
     [](const player&) {},
     {"You already carry the Afterburner!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"headlight, on when taken",
     POWERUP_HEADLIGHT,
     [](player&) { Headlight_on_pickup = 1; },
     1,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON); },
     {"HEADLIGHT BOOST! (Headlight is ON)"},
     {15, 0, 15},
     {S_ITEM, S_ITEM}},
    {"headlight, off when taken",
     POWERUP_HEADLIGHT,
     [](player&) { Headlight_on_pickup = 0; },
     1,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_HEADLIGHT); },
     {"HEADLIGHT BOOST! (Headlight is OFF)"},
     {15, 0, 15},
     {S_ITEM, S_ITEM}},
    {"headlight owned",
     POWERUP_HEADLIGHT,
     [](player& p) { p.flags = PLAYER_FLAG_HEADLIGHT; },
     1,
     [](const player&) {},
     {"You already carry the Headlight boost!", "Energy now at 112"},
     {15, 15, 7},
     {S_ITEM}},
    {"multiplayer: a key stays for the others",
     POWERUP_KEY_BLUE,
     [](player&) { Game_mode_flags = GAME_MODE_COOP | 0x04; },
     0,
     [](const player& p) { EXPECT_EQ(p.flags, PLAYER_FLAG_BLUE_KEY); },
     {"Blue access key"},
     {0, 0, 15},
     {S_KEY}},
    {"multiplayer: no energy for what is owned",
     POWERUP_QUAD_LASER,
     [](player& p) {
       // The row outside multiplayer ends at 112.0 of energy for the same pickup; here an owned
       // item gives nothing and stays for the other players.
       Game_mode_flags = 0x04;
       p.flags = PLAYER_FLAG_QUAD_LASERS;
     },
     0,
     unchanged,
     {"You already carry Quad lasers!"},
     {0, 0, 0},
     {}},
};

TEST_F(Powerups, EveryIdFollowsItsRule) {
  // The sound that goes with ammunition taken from a gun is id 22's.
  Powerup_info[POWERUP_VULCAN_AMMO].hit_sound = 57;
  for (const Rule& r : Rules) {
    SCOPED_TRACE(r.what);
    // The ship is reset first, then given the row's own starting state; the other way round the
    // reset would wipe it out.
    fresh();
    r.before(Player_records[0]);
    // The helper looks up size and clip by id, so an id outside the table is created as an energy
    // powerup and gets its real number afterwards.
    object* o = lying(r.id < POWERUP_ID_COUNT ? r.id : POWERUP_ENERGY, r.count);
    ASSERT_NE(o, nullptr);
    o->id = static_cast<uint8_t>(r.id);
    // Clears messages, sounds and flash right before the pickup, so that what is compared below
    // comes from this row alone.
    clear_feedback();
    EXPECT_EQ(powerup_pick_up(o), r.used);
    // The flag has to be back at 1 after every pickup, or the messages of the next one would be
    // lost.
    EXPECT_EQ(Pickup_messages_allowed, 1);
    r.check(Player_records[0]);
    const std::vector<std::string> shown = messages();
    const std::vector<int> heard = sounds();
    if (r.exact) {
      EXPECT_EQ(shown, r.hud);
      EXPECT_EQ(Palette_effect_red, r.flash[0]);
      EXPECT_EQ(Palette_effect_green, r.flash[1]);
      EXPECT_EQ(Palette_effect_blue, r.flash[2]);
      EXPECT_EQ(heard, r.played);
    } else {
      // The weapon pickup adds messages of its own, so the expected ones may stand anywhere in the
      // list.
      for (const std::string& m : r.hud)
        EXPECT_NE(std::find(shown.begin(), shown.end(), m), shown.end()) << m;
      // The pickup's own sound comes last.
      if (r.played.empty()) {
        EXPECT_EQ(std::count(heard.begin(), heard.end(), S_ITEM), 0);
      } else {
        // Asking an empty list for its last element is undefined, hence the hard check first.
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back(), r.played.back());
      }
    }
    // A return value of 1 leaves the object in place; removing it is up to the caller.
    object_delete(object_number(o));
  }
}

TEST_F(Powerups, EachMissileAndMineKindFillsItsOwnSlot) {
  struct Kind {
    int id, slot, rounds;
  };
  // Powerup id, secondary slot and rounds. Several kinds come singly and in fours and share a
  // slot: ids 10 and 11 both fill slot 0, with 1 and 4 rounds.
  const Kind kinds[] = {{10, 0, 1}, {11, 0, 4}, {17, 2, 4}, {18, 1, 1}, {19, 1, 4},
                        {20, 3, 1}, {21, 4, 1}, {38, 5, 1}, {39, 5, 4}, {40, 6, 1},
                        {41, 6, 4}, {42, 7, 4}, {43, 8, 1}, {44, 8, 4}, {45, 9, 1}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.id);
    fresh();
    object* o = lying(k.id);
    ASSERT_NE(o, nullptr);
    clear_feedback();
    EXPECT_EQ(powerup_pick_up(o), 1);
    const player& p = Player_records[0];
    // Looks at every slot, so that rounds which land in a wrong one are noticed as well. The
    // ammunition starts at 0 because of the reset above.
    for (int s = 0; s < MAX_SECONDARY_WEAPONS; s++)
      EXPECT_EQ(p.secondary_ammo[s], s == k.slot ? k.rounds : 0) << s;
    const std::vector<int> heard = sounds();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), S_ITEM);
    object_delete(object_number(o));
  }
}

TEST_F(Powerups, AnIdPastTheDataSetsTypesIsAppliedWithoutASound) {
  // Game data with fewer powerup types than ids: the rule holds, the
  // missing type's sound is not read.
  const int types = Num_powerup_types;
  // Created while the table still has its full size; only the pickup is meant to see the shorter
  // one.
  object* o = lying(POWERUP_SHAKER);
  // With the count equal to the id, the id is the first one past the end.
  Num_powerup_types = POWERUP_SHAKER;
  clear_feedback();
  const int used = powerup_pick_up(o);
  // Put back before any check, so that a failure cannot leave the short count behind.
  Num_powerup_types = types;
  EXPECT_EQ(used, 1);
  EXPECT_EQ(Player_records[0].secondary_ammo[9], 1);
  const std::vector<int> heard = sounds();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), Powerup_info[POWERUP_SHAKER].hit_sound), 0);
  object_delete(object_number(o));
}

TEST_F(Powerups, TheConverterNamesItsKey) {
  object* o = lying(POWERUP_CONVERTER);
  EXPECT_EQ(powerup_pick_up(o), 1);
  EXPECT_EQ(Player_records[0].flags, PLAYER_FLAG_CONVERTER);
  // The key is asked for at run time, so the test holds for whatever key the control is bound to.
  const std::string expect = std::string("Energy->Shield converter! (Press ") +
                             static_cast<char>(key_to_ascii(kc_key_for_control(KC_ENERGY_SHIELD))) +
                             " to use)";
  EXPECT_EQ(messages(), std::vector<std::string>{expect});
  object_delete(object_number(o));
}

TEST_F(Powerups, NothingIsTakenByADyingShipAGhostOrAShipWithoutShields) {
  const std::function<void()> states[] = {
      [] { Player_dying = 1; },
      [] { Local_player_object->type = OBJECT_TYPE_GHOST; },
      [] { Player_records[0].shields = -1; },
  };
  for (const auto& state : states) {
    // Undoes the state of the pass before, so that each of the three refuses the powerup on its
    // own.
    fresh();
    state();
    // With shields at 100.0 a healthy ship would take this powerup, so a refusal can only come
    // from the state.
    object* o = lying(POWERUP_SHIELD_BOOST);
    clear_feedback();
    EXPECT_EQ(powerup_pick_up(o), 0);
    // A refusal for this reason is silent; there is not even a message that something is full.
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(sounds().empty());
    object_delete(object_number(o));
  }
  // Leaves a live ship behind, since the last state set the shields to -1.
  fresh();
}

TEST_F(Powerups, AnEjectedPowerupWaitsTwoSecondsBeforeItCanBeTakenBack) {
  object* o = lying(POWERUP_ENERGY);
  powerup_control& pc = o->ctype.powerup_info;
  pc.flags = POWERUP_FLAG_PLAYER_DROPPED;
  pc.creation_time = GameTime;
  // The last time is one fixed-point unit short of 2.0 s. Exactly 2.0 s is long enough, as the
  // check after the loop shows.
  const fix times[] = {0, F1_0, 2 * F1_0 - 1};
  for (fix t : times) {
    GameTime = pc.creation_time + t;
    EXPECT_EQ(powerup_pick_up(o), 0) << t;
  }
  EXPECT_EQ(Player_records[0].energy, 100 * F1_0);
  GameTime = pc.creation_time + 2 * F1_0;
  EXPECT_EQ(powerup_pick_up(o), 1);
  // One the player did not drop is taken at once.
  object* other = lying(POWERUP_ENERGY);
  // Created at this very moment but without the dropped flag, so the wait does not apply.
  other->ctype.powerup_info.creation_time = GameTime;
  EXPECT_EQ(powerup_pick_up(other), 1);
  // A creation time ahead of the clock (the clock was set back) counts as
  // long ago.
  pc.creation_time = GameTime + 10 * F1_0;
  EXPECT_EQ(powerup_pick_up(o), 1);
  // The bad time is replaced with 0 in the object itself, so it cannot delay a later try.
  EXPECT_EQ(pc.creation_time, 0);
  object_delete(object_number(o));
  object_delete(object_number(other));
}

// The text serves as a format for one name. A text with no %s would drop the name and one with two
// would read an argument that was not passed, so both give way to the built-in text; %% is
// allowed, since it takes no argument.
TEST_F(Powerups, TheFullTextIsTheGamesOnlyWithOneName) {
  const struct {
    const char* text;
    bool used;
  } cases[] = {
      {"Your %s is already full!", true}, {"%s full", true},    {"Full: %s (100%%)", true},
      {"Already full!", false},           {"%s and %s", false}, {"100%% full", false},
  };
  for (const auto& c : cases) {
    Game_text[TXT_ALREADY_FULL] = c.text;
    EXPECT_STREQ(powerup_full_format(), c.used ? c.text : "Your %s is already full!") << c.text;
  }
  // The same rule seen from the outside: a full energy store reports with the built-in text when
  // the game's has no place for the name.
  Game_text[TXT_ALREADY_FULL] = "No name here";
  Player_records[0].energy = 200 * F1_0;
  EXPECT_EQ(powerup_energy_boost(), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{"Your Energy is already full!"});
}

TEST_F(Powerups, ANoticeIsCutToItsBuffer) {
  // Has to stay longer than the notice buffer, or nothing would be cut.
  const std::string long_name(300, 'x');
  powerup_pickup_notice(1, 2, 3, 0, "%s!", long_name.c_str());
  ASSERT_EQ(messages().size(), 1u);
  // One character of the buffer goes to the terminator. The exclamation mark after the name falls
  // away with the rest of the text.
  EXPECT_EQ(messages()[0], std::string(POWERUP_NOTICE_SIZE - 1, 'x'));
  EXPECT_EQ(Palette_effect_red, 1);
  EXPECT_EQ(Palette_effect_blue, 3);
}

TEST_F(Powerups, ClipsTurnBothWaysAtFourRatesAndBadClipsStandStill) {
  // Object numbers 1..4 (0 is the ship): even ones step forward, odd ones
  // back, each a sixteenth faster per number & 3.
  std::vector<object*> spinning;
  for (int i = 0; i < 4; i++) spinning.push_back(lying(POWERUP_ENERGY));
  const vclip& vc = Video_clips[Powerup_info[POWERUP_ENERGY].vclip];
  // Four passes of an unhurried object use up one clip frame.
  Last_frame_time = vc.frame_time / 4;
  for (object* o : spinning) {
    o->rtype.vclip_info.frametime = vc.frame_time;
    o->rtype.vclip_info.framenum = 0;
  }
  for (int f = 0; f < 40; f++)
    for (object* o : spinning) powerup_animate(o);
  for (object* o : spinning) {
    const int n = object_number(o);
    // Time used in 40 passes. With a frame time T, object 1 spends 40 * 1.0625 * T / 4 = 10.625 T,
    // object 2 11.25 T, object 3 11.875 T and object 4, whose lowest two bits are 0, 10 T.
    const fix spent = 40 * (Last_frame_time + ((n & 3) * Last_frame_time >> 4));
    // A step comes only when more than a whole frame time is spent, hence the -1: exactly 10 T
    // makes 9 steps, while 10.625 T makes 10.
    const int steps = static_cast<int>((spent - 1) / vc.frame_time);
    // In C++ the remainder of a negative number is negative or 0, so the clip length is added
    // before the second remainder. Ten steps back in a clip of eight frames: -10 % 8 = -2, then 6.
    const int expect = (n & 1) ? ((-steps) % vc.num_frames + vc.num_frames) % vc.num_frames
                               : steps % vc.num_frames;
    EXPECT_EQ(o->rtype.vclip_info.framenum, expect) << n;
  }
  // A clip with a frame time of 0, one without frames, one outside the
  // table: the frame stays and the pass ends, though the frame is due.
  object* o = spinning[0];
  // Neither 0 nor left over from the run above, so a reset or a step would show.
  o->rtype.vclip_info.framenum = 1;
  const int clip = o->rtype.vclip_info.clip_num;
  // A copy by value, since the entry in the table itself is about to be changed and every powerup
  // with this clip reads it.
  const vclip saved = Video_clips[clip];
  // With a frame time of 0 a step adds nothing to the time left, so catching up on an overdue
  // frame would never end.
  Video_clips[clip].frame_time = 0;
  o->rtype.vclip_info.frametime = 0;
  powerup_animate(o);
  Video_clips[clip] = saved;
  // Without frames there is nothing to wrap around to, and a remainder by the frame count would
  // divide by zero.
  Video_clips[clip].num_frames = 0;
  o->rtype.vclip_info.frametime = 0;
  powerup_animate(o);
  Video_clips[clip] = saved;
  // The first number past the clips in use.
  o->rtype.vclip_info.clip_num = Num_vclips;
  powerup_animate(o);
  o->rtype.vclip_info.clip_num = clip;
  EXPECT_EQ(o->rtype.vclip_info.framenum, 1);
  for (object* s : spinning) object_delete(object_number(s));
}

TEST_F(Powerups, APowerupWhoseLifeEndsVanishesInItsClip) {
  object* o = lying(POWERUP_SHIELD_BOOST);
  // 0.01 s runs out within the two frames stepped below, and the object is not touched through its
  // pointer after that.
  o->lifeleft = F1_0 / 100;
  // Counted beforehand, so that the check sees just the one fireball that replaces the powerup.
  const int fireballs = count(OBJECT_TYPE_FIREBALL);
  frames(2);
  EXPECT_EQ(count(OBJECT_TYPE_FIREBALL), fireballs + 1);
  EXPECT_EQ(count(OBJECT_TYPE_POWERUP), 0);
  int vanish = -1;
  for (int n : all(OBJECT_TYPE_FIREBALL)) vanish = Object_table[n].id;
  EXPECT_EQ(vanish, VCLIP_POWERUP_DISAPPEARS);
  // The clip's own sound is the only one: a powerup that times out must not sound like one that
  // was picked up.
  EXPECT_EQ(sounds(), std::vector<int>{Video_clips[VCLIP_POWERUP_DISAPPEARS].sound});
}

}  // namespace
