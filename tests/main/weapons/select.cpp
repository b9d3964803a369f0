// Weapon selection: availability, the weapon keys, autoselection through
// the order and its divider, cycling, the orders a pilot file brings, and
// the pickup rules.
#include "main/weapons/select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "kvx_test.h"
#include "main/assets/text.h"
#include "main/game/framestep.h"
#include "main/menus/menu_fixture.h"
#include "main/render/hud.h"
#include "main/weapons/omega.h"
#include "scenario.h"

namespace {

using scenario::Scenario;

class Selection : public Scenario {
 protected:
  static void SetUpTestSuite() {
    Scenario::SetUpTestSuite();
    game_text_load();
  }
  void SetUp() override {
    Scenario::SetUp();
    corridor(2);
    player& p = Player_records[0];
    p.primary_weapon_flags = 1;
    p.secondary_weapon_flags = 0;
    Primary_weapon_selected = Secondary_weapon_selected = 0;
    std::memset(Primary_key_prefers_super, 0, sizeof Primary_key_prefers_super);
    std::memset(Secondary_key_prefers_super, 0, sizeof Secondary_key_prefers_super);
    Omega_charge_level = F1_0;
    weapon_order_reset();
    hud_messages_clear();
  }
  static std::string last_hud() {
    const hud_message_ring& r = Hud_message_ring;
    if (r.count == 0) return "";
    return r.slots[(r.last + HUD_MESSAGE_SLOTS - 1) % HUD_MESSAGE_SLOTS];
  }
  static void own_primary(int s, int ammo = 0) {
    Player_records[0].primary_weapon_flags |= static_cast<uint16_t>(1 << s);
    Player_records[0].primary_ammo[s] = static_cast<uint16_t>(ammo);
  }
  static void own_secondary(int s, int ammo) {
    Player_records[0].secondary_weapon_flags |= static_cast<uint16_t>(1 << s);
    Player_records[0].secondary_ammo[s] = static_cast<uint16_t>(ammo);
  }
};

TEST_F(Selection, AvailabilityBits) {
  player& p = Player_records[0];
  own_primary(PRIMARY_SLOT_VULCAN, 100);
  own_primary(PRIMARY_SLOT_OMEGA);
  EXPECT_EQ(weapon_availability(0, 0), WEAPON_USABLE);
  EXPECT_EQ(weapon_availability(PRIMARY_SLOT_VULCAN, 0), WEAPON_USABLE);
  // The rail shares the vulcan's rounds; not owned it lacks only that bit.
  EXPECT_EQ(weapon_availability(PRIMARY_SLOT_RAIL, 0), WEAPON_HAS_ENERGY | WEAPON_HAS_AMMO);
  p.primary_ammo[PRIMARY_SLOT_VULCAN] = 0;
  EXPECT_EQ(weapon_availability(PRIMARY_SLOT_RAIL, 0), WEAPON_HAS_ENERGY);
  p.energy = -F1_0;
  EXPECT_EQ(weapon_availability(0, 0), WEAPON_OWNED | WEAPON_HAS_AMMO);
  EXPECT_EQ(p.energy, 0);
  // The omega runs on its charge while energy is gone.
  EXPECT_EQ(weapon_availability(PRIMARY_SLOT_OMEGA, 0), WEAPON_USABLE);
  Omega_charge_level = 0;
  EXPECT_EQ(weapon_availability(PRIMARY_SLOT_OMEGA, 0), WEAPON_OWNED | WEAPON_HAS_AMMO);
  own_secondary(0, 0);
  EXPECT_EQ(weapon_availability(0, 1), WEAPON_OWNED | WEAPON_HAS_ENERGY);
  p.secondary_ammo[0] = 1;
  EXPECT_EQ(weapon_availability(0, 1), WEAPON_USABLE);
  EXPECT_EQ(weapon_availability(-1, 0), 0);
  EXPECT_EQ(weapon_availability(WEAPON_SLOTS, 1), 0);
}

TEST_F(Selection, WeaponKeysToggleBetweenAWeaponAndItsStrongerVersion) {
  // The laser's key does nothing at all: the super laser slot is never owned.
  weapon_key_select(0, 0);
  EXPECT_EQ(Primary_weapon_selected, 0);
  EXPECT_EQ(Hud_message_ring.count, 0);
  own_primary(3);
  own_primary(8);
  Next_primary_fire_time = 0;
  weapon_key_select(3, 0);
  EXPECT_EQ(Primary_weapon_selected, 3);
  EXPECT_EQ(Next_primary_fire_time, GameTime + F1_0);
  weapon_key_select(3, 0);
  EXPECT_EQ(Primary_weapon_selected, 8);
  EXPECT_EQ(Primary_key_prefers_super[3], 1);
  weapon_key_select(0, 0);
  EXPECT_EQ(Primary_weapon_selected, 0);
  // Back on the key, the stronger one comes first.
  weapon_key_select(3, 0);
  EXPECT_EQ(Primary_weapon_selected, 8);
  // A weapon not owned is named.
  weapon_key_select(1, 0);
  EXPECT_EQ(Primary_weapon_selected, 8);
  EXPECT_EQ(last_hud(),
            std::string(Game_text[TXT_YOU_DO_NOT_HAVE]) + " " + Game_text[TXT_VULCAN_CANNON] + "!");
  // A secondary key whose two weapons are empty says so.
  own_secondary(1, 0);
  weapon_key_select(1, 1);
  EXPECT_EQ(Secondary_weapon_selected, 0);
  EXPECT_EQ(last_hud(), std::string(Game_text[TXT_YOU_HAVE_NO]) + " " +
                            Game_text[TXT_HOMING_MISSILE] + Game_text[TXT_PLURAL_S]);
  own_secondary(6, 1);
  weapon_key_select(1, 1);
  EXPECT_EQ(Secondary_weapon_selected, 6);
  weapon_key_select(7, 0);
  EXPECT_EQ(Primary_weapon_selected, 8);
}

TEST_F(Selection, AnEmptyWeaponGivesWayToTheNextInTheOrder) {
  own_primary(PRIMARY_SLOT_VULCAN, 0);
  own_primary(3);
  Primary_weapon_selected = PRIMARY_SLOT_VULCAN;
  weapon_select_next_usable(0);
  EXPECT_EQ(Primary_weapon_selected, 0);  // after the vulcan comes the laser
  // With the laser out of energy too, the walk restarts at the top once.
  Primary_weapon_selected = PRIMARY_SLOT_VULCAN;
  Player_records[0].energy = 0;
  Player_records[0].primary_weapon_flags = 1 << PRIMARY_SLOT_VULCAN | 1;
  hud_messages_clear();
  weapon_select_next_usable(0);
  EXPECT_EQ(Primary_weapon_selected, 0);
  EXPECT_EQ(last_hud(), Game_text[TXT_NO_PRIMARY_READY]);
  // The text is shown as it is, never read as a format.
  const char* text = Game_text[TXT_NO_PRIMARY_READY];
  Game_text[TXT_NO_PRIMARY_READY] = "100%% none ready";
  Primary_weapon_selected = PRIMARY_SLOT_VULCAN;
  hud_messages_clear();
  weapon_select_next_usable(0);
  Game_text[TXT_NO_PRIMARY_READY] = text;
  EXPECT_EQ(last_hud(), "100%% none ready");
  // A usable current weapon stays unless cycling.
  Player_records[0].energy = 100 * F1_0;
  own_primary(3);
  Primary_weapon_selected = 3;
  weapon_select_next_usable(0);
  EXPECT_EQ(Primary_weapon_selected, 3);
  weapon_cycle_primary();
  EXPECT_EQ(Primary_weapon_selected, 0);
  weapon_cycle_primary();
  EXPECT_EQ(Primary_weapon_selected, 3);
  EXPECT_EQ(Cycling_weapon, 0);
}

TEST_F(Selection, SecondariesBelowTheDividerAreNeverChosen) {
  // Default order 9 8 4 3 1 5 0 | 7 6 2: the guided missile is below.
  own_secondary(0, 0);
  own_secondary(6, 3);
  weapon_select_next_usable(1);
  EXPECT_EQ(Secondary_weapon_selected, 0);
  EXPECT_EQ(last_hud(), "No secondary weapons available!");
  // From below the divider the walk passes it twice.
  Player_records[0].secondary_ammo[6] = 0;
  Secondary_weapon_selected = 6;
  weapon_select_next_usable(1);
  EXPECT_EQ(Secondary_weapon_selected, 6);
  EXPECT_EQ(last_hud(), "No secondary weapons selected!");
  // Cycling finds the one below when it comes after the current.
  own_secondary(6, 3);
  own_secondary(0, 1);
  Secondary_weapon_selected = 7;
  weapon_cycle_secondary();
  EXPECT_EQ(Secondary_weapon_selected, 6);
}

TEST_F(Selection, OrdersFromAPilotFileMustBePermutations) {
  const uint8_t good[11] = {0, 1, 2, 3, 255, 4, 5, 6, 7, 8, 9};
  struct {
    uint8_t order[11];
    int valid;
  } rows[] = {
      {{0, 1, 2, 3, 255, 4, 5, 6, 7, 8, 9}, 1},   {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255}, 1},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, 0},      // no divider
      {{0, 1, 2, 3, 255, 255, 5, 6, 7, 8, 9}, 0},  // two dividers
      {{0, 1, 2, 3, 255, 4, 5, 6, 7, 8, 10}, 0},   // a slot that does not exist
      {{0, 0, 2, 3, 255, 4, 5, 6, 7, 8, 9}, 0},    // one slot twice
      {{0, 1, 2, 3, 254, 4, 5, 6, 7, 8, 9}, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(weapon_order_valid(r.order), r.valid);
  const uint8_t bad[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  weapon_orders_load(good, bad);
  EXPECT_EQ(std::memcmp(Primary_autoselect_order, good, 11), 0);
  const uint8_t default_secondary[11] = {9, 8, 4, 3, 1, 5, 0, 255, 7, 6, 2};
  EXPECT_EQ(std::memcmp(Secondary_autoselect_order, default_secondary, 11), 0);
  weapon_orders_load(bad, good);
  const uint8_t default_primary[11] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255};
  EXPECT_EQ(std::memcmp(Primary_autoselect_order, default_primary, 11), 0);
  EXPECT_EQ(std::memcmp(Secondary_autoselect_order, good, 11), 0);
  // Positions; one not in the order is fatal.
  EXPECT_EQ(secondary_order_position(255), 4);
  Primary_autoselect_order[0] = 255;
  EXPECT_EXIT((kvx_test::stdout_to_stderr(), primary_order_position(9)),
              ::testing::ExitedWithCode(1), "Primary Weapon is not in order list!!!");
}

TEST_F(Selection, APrimaryPickupIsSelectedWhenItRanksHigher) {
  EXPECT_EQ(primary_weapon_pickup(3), 1);
  EXPECT_EQ(Primary_weapon_selected, 3);
  EXPECT_EQ(last_hud(), std::string(Game_text[TXT_PLASMA_CANNON]) + "!");
  EXPECT_EQ(primary_weapon_pickup(3), 0);
  EXPECT_EQ(last_hud(), std::string(Game_text[TXT_YOU_ALREADY_HAVE]) + " " +
                            Game_text[TXT_PLASMA_CANNON] + "!");
  EXPECT_EQ(primary_weapon_pickup(PRIMARY_SLOT_VULCAN), 1);
  EXPECT_EQ(Primary_weapon_selected, 3);  // the vulcan ranks below the plasma
  // The laser at level 5 counts as the super laser, which outranks the
  // vulcan... but not the helix.
  Primary_weapon_selected = 0;
  Player_records[0].laser_level = 5;
  primary_weapon_pickup(2);
  EXPECT_EQ(Primary_weapon_selected, 0);
  primary_weapon_pickup(PRIMARY_SLOT_HELIX);
  EXPECT_EQ(Primary_weapon_selected, PRIMARY_SLOT_HELIX);
}

TEST_F(Selection, VulcanRoundsSwitchOnlyToAnEmptyHigherSlot) {
  own_primary(PRIMARY_SLOT_VULCAN, 0);
  EXPECT_EQ(primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, 500), 500);
  EXPECT_EQ(Primary_weapon_selected, PRIMARY_SLOT_VULCAN);
  // Not empty before: no switch.
  Primary_weapon_selected = 0;
  primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, 100);
  EXPECT_EQ(Primary_weapon_selected, 0);
  // Up to the limit, doubled by the ammo rack.
  EXPECT_EQ(primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, 5000), 1568 - 600);
  EXPECT_EQ(primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, 1), 0);
  Player_records[0].flags |= PLAYER_FLAG_AMMO_RACK;
  EXPECT_EQ(primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, 5000), 1568);
  // A higher slot number that ranks lower: no switch.
  Player_records[0].primary_ammo[PRIMARY_SLOT_VULCAN] = 0;
  own_primary(3);
  Primary_weapon_selected = 3;
  primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, 10);
  EXPECT_EQ(Primary_weapon_selected, 3);
  // Ranking above the current weapon is not enough: its slot number must
  // be lower too.
  const uint8_t vulcan_first[AUTOSELECT_ORDER_SIZE] = {1, 9, 8, 7, 6, 5, 4, 3, 2, 0, 255};
  std::copy(std::begin(vulcan_first), std::end(vulcan_first), Primary_autoselect_order);
  Player_records[0].primary_ammo[PRIMARY_SLOT_VULCAN] = 0;
  primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, 10);
  EXPECT_EQ(Primary_weapon_selected, 3);
  Player_records[0].primary_ammo[PRIMARY_SLOT_VULCAN] = 0;
  Primary_weapon_selected = 0;
  primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, 10);
  EXPECT_EQ(Primary_weapon_selected, PRIMARY_SLOT_VULCAN);
}

TEST_F(Selection, SecondaryPickupsFillToTheLimitAndSwitch) {
  own_secondary(0, 18);
  EXPECT_EQ(secondary_weapon_pickup(0, 4), 1);
  EXPECT_EQ(Player_records[0].secondary_ammo[0], 20);
  EXPECT_EQ(last_hud(),
            std::string("2 ") + Game_text[TXT_CONCUSSION_MISSILE] + Game_text[TXT_PLURAL_S]);
  EXPECT_EQ(secondary_weapon_pickup(0, 1), 0);
  EXPECT_EQ(last_hud(), std::string(Game_text[TXT_YOU_ALREADY_CARRY]) + " 20 " +
                            Game_text[TXT_CONCUSSION_MISSILE] + "s!");
  // The current secondary is empty: a lower-ranked pickup still switches,
  // but only from above the divider.
  Player_records[0].secondary_ammo[0] = 0;
  Secondary_weapon_selected = 0;
  secondary_weapon_pickup(6, 1);
  EXPECT_EQ(Secondary_weapon_selected, 0);
  secondary_weapon_pickup(1, 1);
  EXPECT_EQ(Secondary_weapon_selected, 1);
  EXPECT_EQ(last_hud(), std::string(Game_text[TXT_HOMING_MISSILE]) + "!");
  // Empty again, it gives way to the missiles that rank below it.
  Player_records[0].secondary_ammo[1] = 0;
  secondary_weapon_pickup(0, 4);
  EXPECT_EQ(Secondary_weapon_selected, 0);
  Player_records[0].secondary_ammo[1] = 1;
  secondary_weapon_pickup(0, 1);
  Secondary_weapon_selected = 1;
  secondary_weapon_pickup(0, 1);
  EXPECT_EQ(Secondary_weapon_selected, 1);
  // A mine picked up while the current secondary is no mine: the bomb key
  // drops the better-ranked kind.
  secondary_weapon_pickup(7, 1);  // smart mines rank above bombs by default
  EXPECT_EQ(Secondary_key_prefers_super[2], 1);
  secondary_weapon_pickup(2, 1);
  EXPECT_EQ(Secondary_key_prefers_super[2], 1);
  std::swap(Secondary_autoselect_order[8], Secondary_autoselect_order[10]);
  secondary_weapon_pickup(2, 1);
  EXPECT_EQ(Secondary_key_prefers_super[2], 0);
}

}  // namespace

namespace {

class OrderMenu : public menu_test::MenuScreen {};

TEST_F(OrderMenu, TheReorderScreensWriteTheNewOrderBack) {
  weapon_order_reset();
  // The cursor follows the item it moves.
  keys("<S-DOWN><DOWN><DOWN><S-UP><ESC>");
  weapon_primary_order_menu();
  const uint8_t primary[AUTOSELECT_ORDER_SIZE] = {8, 9, 6, 7, 5, 4, 3, 2, 1, 0, 255};
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++)
    EXPECT_EQ(Primary_autoselect_order[i], primary[i]) << i;
  EXPECT_EQ(Menu_reorder_mode, 0);
  // The divider moves like any slot.
  keys("<UP><S-UP><ESC>");
  weapon_secondary_order_menu();
  const uint8_t secondary[AUTOSELECT_ORDER_SIZE] = {9, 8, 4, 3, 1, 5, 0, 255, 7, 2, 6};
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++)
    EXPECT_EQ(Secondary_autoselect_order[i], secondary[i]) << i;
  EXPECT_EQ(weapon_order_valid(Secondary_autoselect_order), 1);
}

}  // namespace
