// Weapon slots and selection.
#include "main/weapons/select.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>

#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/framestep.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/menus/demo.h"
#include "main/menus/menu.h"
#include "main/render/hud.h"
#include "main/weapons/omega.h"
#include "platform/digi.h"
#include "support/console.h"
#include "support/error.h"

// Every table here is indexed by slot and must keep its ten entries in step with the others.
// weapon_availability looks up volley costs through this one, so the laser is judged by weapon 0's
// cost at any laser level.
const uint8_t Primary_slot_weapon_id[WEAPON_SLOTS] = {0, 11, 12, 13, 14, 30, 32, 33, 34, 35};
// Slots with 0 take no rounds: primary_ammo_pickup sees 0 held against a limit of 0 and returns at
// once. Slot 6 lists a limit too, but weapon_availability counts slot 1's rounds for it.
const int32_t Primary_slot_max_ammo[WEAPON_SLOTS] = {0, 1568, 0, 0, 0, 0, 1568, 0, 0, 0};
const uint8_t Primary_slot_powerup_id[WEAPON_SLOTS] = {3, 13, 14, 15, 16, 3, 28, 29, 30, 31};
const uint8_t Secondary_slot_weapon_id[WEAPON_SLOTS] = {8, 15, 16, 17, 18, 36, 37, 38, 39, 40};
const uint8_t Secondary_slot_gun[WEAPON_SLOTS] = {4, 4, 7, 7, 7, 4, 4, 7, 4, 7};
const uint8_t Secondary_slot_max_ammo[WEAPON_SLOTS] = {20, 10, 10, 5, 5, 20, 20, 15, 10, 10};
const uint8_t Secondary_slot_powerup_id[WEAPON_SLOTS] = {10, 18, 17, 20, 21, 38, 40, 42, 43, 45};

uint8_t Primary_weapon_selected;
uint8_t Secondary_weapon_selected;
// weapon_make_current writes entry slot % 5, so only entries 0..4 change.
uint8_t Primary_key_prefers_super[WEAPON_SLOTS];
uint8_t Secondary_key_prefers_super[WEAPON_SLOTS];
uint8_t Cycling_weapon;

namespace {

// The divider comes last, so every primary may be selected automatically. These values must match
// the initial values of Primary_autoselect_order below.
constexpr uint8_t Default_primary_order[AUTOSELECT_ORDER_SIZE] = {9, 8, 7, 6, 5,  4,
                                                                  3, 2, 1, 0, 255};
// The divider stands at index 7, which keeps slots 7, 6 and 2 from being selected by a pickup.
constexpr uint8_t Default_secondary_order[AUTOSELECT_ORDER_SIZE] = {9, 8,   4, 3, 1, 5,
                                                                    0, 255, 7, 6, 2};

constexpr int SOUND_ALREADY_SELECTED = 155;
constexpr int SOUND_BAD_SELECTION = 156;
constexpr int SOUND_PRIMARY_CHANGE = 153;
constexpr int SOUND_SECONDARY_CHANGE = 154;
constexpr fix REARM_TIME = F1_0;

const char Divider_text[] =
    "\x88\x88\x88\x88\x88\x88\x88 Never autoselect \x88\x88\x88\x88\x88\x88\x88";

const char* primary_name(int slot) { return Game_text[TXT_LASER_CANNON + slot]; }
const char* secondary_name(int slot) { return Game_text[TXT_CONCUSSION_MISSILE + slot]; }
// The names of each kind must lie in slot order in Game_text, since the slot is simply added to
// the first name's index.
const char* slot_name(int slot, int secondary) {
  return secondary ? secondary_name(slot) : primary_name(slot);
}

player& me() { return Player_records[Player_num]; }

int ammo_limit(int max) { return me().flags & PLAYER_FLAG_AMMO_RACK ? max * 2 : max; }

// s ranks above the divider and above the slot `than` in the order.
bool ranks_above(int s, int than, int secondary) {
  // A lower position is a better rank. In the default primary order slot 6 (index 3) ranks above
  // slot 1 (index 8); a slot never ranks above itself, because the comparison is strict.
  const int pos = secondary ? secondary_order_position(s) : primary_order_position(s);
  const int divider = secondary ? secondary_order_position(AUTOSELECT_DIVIDER)
                                : primary_order_position(AUTOSELECT_DIVIDER);
  const int other = secondary ? secondary_order_position(than) : primary_order_position(than);
  return pos < divider && pos < other;
}

// The current primary as the order knows it: the laser at levels 4 and 5
// is the super laser.
int current_primary_rank_slot() {
  // laser_level counts from 0, so values above 3 are the super laser. By default that lifts the
  // rank from index 9 to index 4.
  return Primary_weapon_selected == PRIMARY_SLOT_LASER && me().laser_level > 3
             ? PRIMARY_SLOT_SUPER_LASER
             : Primary_weapon_selected;
}

bool is_mine_slot(int s) {
  return s == SECONDARY_SLOT_PROXIMITY_BOMB || s == SECONDARY_SLOT_SMART_MINE;
}

// The flag makes weapon_select_next_usable move on even from a usable weapon, and makes
// weapon_make_current answer with a sound when nothing else is found. It must be cleared
// afterwards, or later automatic selections would act like key presses.
void cycle(int secondary) {
  Cycling_weapon = 1;
  weapon_select_next_usable(secondary);
  Cycling_weapon = 0;
}

// Edits the order in place: each row carries its slot number as the value, so moving rows moves
// the numbers with them. The divider is a row like the others, with 255 as its value.
void order_menu(uint8_t* order, const char* title, int secondary) {
  menu_item items[AUTOSELECT_ORDER_SIZE] = {};
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++) {
    items[i].type = MENU_ITEM_CHOICE;
    items[i].value = order[i];
    items[i].text = const_cast<char*>(
        order[i] == AUTOSELECT_DIVIDER ? Divider_text : slot_name(order[i], secondary));
  }
  // The mode is global and is on just for this one menu.
  Menu_reorder_mode = 1;
  menu_run(title, "Shift+Up/Down arrow to move item", AUTOSELECT_ORDER_SIZE, items, nullptr);
  Menu_reorder_mode = 0;
  // The rows are written back whatever menu_run returns, so leaving the menu in any way keeps the
  // new order.
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++) order[i] = static_cast<uint8_t>(items[i].value);
}

}  // namespace

// Starts out equal to the defaults, so selection works before a pilot file is loaded or
// weapon_order_reset is called.
uint8_t Primary_autoselect_order[AUTOSELECT_ORDER_SIZE] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255};
uint8_t Secondary_autoselect_order[AUTOSELECT_ORDER_SIZE] = {9, 8, 4, 3, 1, 5, 0, 255, 7, 6, 2};

void weapon_select_log(int, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void weapon_order_reset() {
  std::copy(std::begin(Default_primary_order), std::end(Default_primary_order),
            Primary_autoselect_order);
  std::copy(std::begin(Default_secondary_order), std::end(Default_secondary_order),
            Secondary_autoselect_order);
}

int weapon_order_valid(const uint8_t order[AUTOSELECT_ORDER_SIZE]) {
  int seen[WEAPON_SLOTS + 1] = {};
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++) {
    const int v = order[i];
    const int k = v == AUTOSELECT_DIVIDER ? WEAPON_SLOTS : v;
    // The range test must come before the array access, or a byte such as 200 would index past
    // seen. The count is read before it is raised, so the first sight of a value passes and the
    // second one rejects the order.
    if (k > WEAPON_SLOTS || seen[k]++) return 0;
  }
  return 1;
}

// The two orders are judged separately: a bad primary order does not cost the pilot his secondary
// one.
void weapon_orders_load(const uint8_t primary[AUTOSELECT_ORDER_SIZE],
                        const uint8_t secondary[AUTOSELECT_ORDER_SIZE]) {
  const uint8_t* p = weapon_order_valid(primary) ? primary : Default_primary_order;
  const uint8_t* s = weapon_order_valid(secondary) ? secondary : Default_secondary_order;
  std::copy(p, p + AUTOSELECT_ORDER_SIZE, Primary_autoselect_order);
  std::copy(s, s + AUTOSELECT_ORDER_SIZE, Secondary_autoselect_order);
}

// A linear search that also writes a debug line on every hit, so one call of ranks_above logs
// three lines. The divider can be looked up as well, as 255.
int primary_order_position(int slot) {
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++)
    if (Primary_autoselect_order[i] == slot) {
      weapon_select_log(2, "Primary %d has priority of %d!\n", slot, i);
      return i;
    }
  error_fatal("Primary Weapon is not in order list!!!");
}

int secondary_order_position(int slot) {
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++)
    if (Secondary_autoselect_order[i] == slot) {
      weapon_select_log(2, "Secondary %d has priority of %d!\n", slot, i);
      return i;
    }
  weapon_select_log(2, "Error! Secondary Num=%d\n", slot);
  error_fatal("Secondary Weapon is not in order list!!!");
}

// Works out each bit on its own, so callers can ask for less than WEAPON_USABLE, as
// weapon_key_select does.
int weapon_availability(int s, int secondary) {
  // This comes first because the slot is used below as a shift count and as an index.
  if (s < 0 || s >= WEAPON_SLOTS) return 0;
  player& p = me();
  // This changes the player's record, not a copy. The omega test below asks only for nonzero
  // energy, which a negative value would pass.
  if (p.energy < 0) p.energy = 0;
  int bits = 0;
  if ((secondary ? p.secondary_weapon_flags : p.primary_weapon_flags) & (1 << s))
    bits |= WEAPON_OWNED;
  const int w = secondary ? Secondary_slot_weapon_id[s] : Primary_slot_weapon_id[s];
  const weapon_info& wi = Weapon_info[w];
  // Slot 6 fires from slot 1's rounds, so those are the ones counted.
  const int ammo = secondary                ? p.secondary_ammo[s]
                   : s == PRIMARY_SLOT_RAIL ? p.primary_ammo[PRIMARY_SLOT_VULCAN]
                                            : p.primary_ammo[s];
  // A weapon that uses no rounds has a cost of 0 and passes with 0 rounds held; energy weapons get
  // their ammunition bit this way.
  if (wi.ammo_per_volley <= ammo) bits |= WEAPON_HAS_AMMO;
  if (!secondary && s == PRIMARY_SLOT_OMEGA) {
    // The omega can fire from its stored charge, so a remaining charge counts even with no energy.
    if (p.energy || Omega_charge_level) bits |= WEAPON_HAS_ENERGY;
  } else if (p.energy >= wi.energy_per_volley) {
    bits |= WEAPON_HAS_ENERGY;
  }
  return bits;
}

// Does not check that the slot is owned or loaded; callers decide that first.
void weapon_make_current(int s, int secondary, int message, int wait) {
  // Recorded before the comparison below, so a demo also gets selections that change nothing.
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_player_weapon(secondary, s);
  uint8_t& current = secondary ? Secondary_weapon_selected : Primary_weapon_selected;
  // Selecting the current slot again leaves its fire time and fire count alone. With wait, a
  // secondary picked by its key gives the already-selected sound, while a cycle that found nothing
  // gives the bad-selection sound for either kind.
  if (current == s) {
    // Primaries only complain while cycling; secondaries always answer.
    if (wait && (secondary || Cycling_weapon))
      sound_play_once(Cycling_weapon || !secondary ? SOUND_BAD_SELECTION : SOUND_ALREADY_SELECTED,
                      F1_0);
  } else {
    fix& next = secondary ? Next_secondary_fire_time : Next_primary_fire_time;
    if (wait) sound_play_once(secondary ? SOUND_SECONDARY_CHANGE : SOUND_PRIMARY_CHANGE, F1_0);
    // Without wait the next fire time becomes 0, which also drops any delay left from the previous
    // weapon.
    next = wait ? GameTime + REARM_TIME : 0;
    (secondary ? Secondary_fire_count : Primary_fire_count) = 0;
  }
  current = static_cast<uint8_t>(s);
  uint8_t* prefers = secondary ? Secondary_key_prefers_super : Primary_key_prefers_super;
  // Slot 7 sets entry 2 to 1 and slot 2 sets it back to 0. For secondaries that also changes the
  // bomb the bomb key drops.
  prefers[s % 5] = s > 4;
  if (!message) return;
  if (!secondary && s == PRIMARY_SLOT_LASER)
    hud_message_add("%s Level %d %s", primary_name(s), me().laser_level + 1,
                    Game_text[TXT_SELECTED]);
  else
    hud_message_add("%s %s", slot_name(s, secondary), Game_text[TXT_SELECTED]);
}

// Picks one candidate slot for the key, then either selects it or reports why not; the current
// weapon stays when the candidate fails.
void weapon_key_select(int k, int secondary) {
  if (k < 0 || k > 4) return;
  const int c = secondary ? Secondary_weapon_selected : Primary_weapon_selected;
  // An owned primary can be chosen even when it cannot fire for lack of energy or rounds. A
  // secondary also needs a missile.
  const int need = secondary ? WEAPON_OWNED | WEAPON_HAS_AMMO : WEAPON_OWNED;
  auto passes = [&](int s) { return (weapon_availability(s, secondary) & need) == need; };
  int candidate;
  // The key of the current weapon toggles: with slot 1 current, key 1 tries slot 6, and with slot
  // 6 current it tries slot 1. There is no fallback here.
  if (c == k || c == k + 5) {
    candidate = c == k ? k + 5 : k;
  } else {
    const uint8_t* prefers = secondary ? Secondary_key_prefers_super : Primary_key_prefers_super;
    // From another key's weapon, the version last used on this key is tried first and the other
    // one second. If both fail, the first is kept so that the message names it.
    const int first = prefers[k] ? k + 5 : k;
    const int other = first == k ? k + 5 : k;
    candidate = passes(first) ? first : passes(other) ? other : first;
  }
  if (passes(candidate)) {
    weapon_make_current(candidate, secondary, 1, 1);
    return;
  }
  if (!secondary) {
    if (candidate == PRIMARY_SLOT_SUPER_LASER) return;
    hud_message_add("%s %s!", Game_text[TXT_YOU_DO_NOT_HAVE], primary_name(candidate));
  } else {
    hud_message_add("%s %s%s", Game_text[TXT_YOU_HAVE_NO], secondary_name(candidate),
                    Game_text[TXT_PLURAL_S]);
  }
  sound_play(SOUND_BAD_SELECTION, F1_0);
}

void weapon_cycle_primary() {
  weapon_select_log(2, "Cycling primary!\n");
  cycle(0);
}

void weapon_cycle_secondary() {
  weapon_select_log(2, "Cycling secondary!\n");
  cycle(1);
}

// Walks the order from the current slot's position and takes the first usable slot. In the default
// secondary order with slot 8 current, it tries 4, 3, 1, 5 and 0, meets the divider, restarts at
// 9, and stops on coming back to 8.
void weapon_select_next_usable(int secondary) {
  const int cur = secondary ? Secondary_weapon_selected : Primary_weapon_selected;
  if (weapon_availability(cur, secondary) == WEAPON_USABLE && !Cycling_weapon) return;
  const uint8_t* order = secondary ? Secondary_autoselect_order : Primary_autoselect_order;
  int pos = secondary ? secondary_order_position(cur) : primary_order_position(cur);
  bool restarted = false, divider_twice = false;
  for (;;) {
    if (++pos >= AUTOSELECT_ORDER_SIZE) pos = 0;
    if (order[pos] == AUTOSELECT_DIVIDER) {
      // A second meeting with the divider means the current slot lies below it; a slot above it
      // would have been reached first and ended the walk.
      if (restarted) {
        divider_twice = true;
        break;
      }
      restarted = true;
      // Jumps back to the best slot. If the divider itself is at index 0, the test below keeps it
      // from being taken for a slot.
      pos = 0;
    }
    if (order[pos] == cur) break;
    if (order[pos] != AUTOSELECT_DIVIDER &&
        weapon_availability(order[pos], secondary) == WEAPON_USABLE) {
      weapon_make_current(order[pos], secondary, 1, 1);
      return;
    }
  }
  if (Cycling_weapon) {
    // Reselecting the current slot has no effect beyond the bad-selection sound.
    weapon_make_current(cur, secondary, 0, 1);
  } else if (!secondary) {
    hud_message_add("%s", Game_text[TXT_NO_PRIMARY_READY]);
    // The laser is the last resort and is taken without an availability test. The HUD line above
    // has already told the player, so no second message is asked for.
    weapon_make_current(PRIMARY_SLOT_LASER, 0, 0, 1);
  } else {
    hud_message_add(divider_twice ? "No secondary weapons selected!"
                                  : "No secondary weapons available!");
  }
}

// The laser is exempt from the already-owned refusal, so picking it up returns 1 without a HUD
// line.
int primary_weapon_pickup(int s) {
  player& p = me();
  if ((p.primary_weapon_flags & (1 << s)) && s != PRIMARY_SLOT_LASER) {
    hud_message_add("%s %s!", Game_text[TXT_YOU_ALREADY_HAVE], primary_name(s));
    return 0;
  }
  p.primary_weapon_flags = static_cast<uint16_t>(p.primary_weapon_flags | (1 << s));
  // Only the ranking decides, not energy or rounds. By default slot 4 (index 5) replaces a plain
  // laser (index 9) but not a super laser (index 4).
  if (ranks_above(s, current_primary_rank_slot(), 0)) weapon_make_current(s, 0, 0, 1);
  palette_effect_add(7, 14, 21);
  weapon_select_log(2, "Weapon index: %d\n", s);
  if (s != PRIMARY_SLOT_LASER) hud_message_add("%s!", primary_name(s));
  return 1;
}

int primary_ammo_pickup(int, int s, int a) {
  player& p = me();
  const int max = ammo_limit(Primary_slot_max_ammo[s]);
  const int old = p.primary_ammo[s];
  if (old == max) return 0;
  int now = old + a;
  // Cuts the gain to what fits: 1500 rounds held plus 100, against a limit of 1568, leaves 1568
  // and returns 68.
  if (now > max) {
    a -= now - max;
    now = max;
  }
  p.primary_ammo[s] = static_cast<uint16_t>(now);
  // Switches only when an owned weapon was empty until now and the current slot has a lower
  // number, so topping up a loaded weapon never changes the selection.
  if ((p.primary_weapon_flags & (1 << s)) && Primary_weapon_selected < s && old == 0 &&
      ranks_above(s, current_primary_rank_slot(), 0))
    weapon_make_current(s, 0, 0, 1);
  return a;
}

// The super laser's bit is never set, so for that slot only the ranking matters, and the laser
// slot that fires it is selected instead. By default slot 4 (index 5) gives way and slot 6 (index
// 3) stays.
int primary_select_after_super_laser(int s) {
  if (!(me().primary_weapon_flags & (1 << s)) && ranks_above(s, Primary_weapon_selected, 0))
    weapon_make_current(s == PRIMARY_SLOT_SUPER_LASER ? PRIMARY_SLOT_LASER : s, 0, 0, 1);
  palette_effect_add(7, 14, 21);
  return 1;
}

int secondary_weapon_pickup(int s, int n) {
  player& p = me();
  const int max = ammo_limit(Secondary_slot_max_ammo[s]);
  if (p.secondary_ammo[s] >= max) {
    hud_message_add("%s %i %ss!", Game_text[TXT_YOU_ALREADY_CARRY], p.secondary_ammo[s],
                    secondary_name(s));
    return 0;
  }
  p.secondary_weapon_flags = static_cast<uint16_t>(p.secondary_weapon_flags | (1 << s));
  int now = p.secondary_ammo[s] + n;
  // n becomes the number really taken, which the message below reports: 8 held plus 4, against a
  // limit of 10, gives 10 and n = 2.
  if (now > max) {
    n -= now - max;
    now = max;
  }
  p.secondary_ammo[s] = static_cast<uint16_t>(now);
  const int cur = Secondary_weapon_selected;
  const int pos = secondary_order_position(s);
  // A current weapon that has run empty is replaced even by a lower-ranked one, though never by
  // one below the divider.
  if (pos < secondary_order_position(AUTOSELECT_DIVIDER) &&
      (pos < secondary_order_position(cur) || p.secondary_ammo[cur] == 0)) {
    weapon_make_current(s, 1, 0, 1);
  } else if (is_mine_slot(s) && !is_mine_slot(cur)) {
    // A mine that was not selected can still become the bomb key's choice if it outranks the
    // present one. By default slot 7 (index 8) takes over from slot 2 (index 10), but not the
    // other way round.
    const int m = Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY_BOMB]
                      ? SECONDARY_SLOT_SMART_MINE
                      : SECONDARY_SLOT_PROXIMITY_BOMB;
    if (pos < secondary_order_position(m))
      Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY_BOMB] = s == SECONDARY_SLOT_SMART_MINE;
  }
  if (n < 2) {
    palette_effect_add(10, 10, 10);
    hud_message_add("%s!", secondary_name(s));
  } else {
    palette_effect_add(15, 15, 15);
    hud_message_add("%d %s%s", n, secondary_name(s), Game_text[TXT_PLURAL_S]);
  }
  return 1;
}

void weapon_primary_order_menu() { order_menu(Primary_autoselect_order, "Reorder Primary", 0); }

void weapon_secondary_order_menu() {
  order_menu(Secondary_autoselect_order, "Reorder Secondary", 1);
}

// Prints each slot's own count, so slot 6 does not show the rounds it shares with slot 1.
void weapon_status_log() {
  const player& p = me();
  for (int secondary = 0; secondary < 2; secondary++) {
    for (int s = 0; s < WEAPON_SLOTS; s++) {
      const int owned = (secondary ? p.secondary_weapon_flags : p.primary_weapon_flags) & (1 << s);
      const int ammo = secondary ? p.secondary_ammo[s] : p.primary_ammo[s];
      weapon_select_log(2, "%s  Weapon: %20s, charges: %4i\n", owned ? "HAVE" : "    ",
                        slot_name(s, secondary), ammo);
    }
    weapon_select_log(2, "\n");
  }
}
