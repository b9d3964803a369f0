#pragma once
// Weapon slots and selection. The player owns up to ten primary and ten
// secondary weapons, one per slot; slot n + 5 is the stronger version on
// the same key as slot n (primary slot 5, the super laser, is laser levels
// 4 and 5 and never owned as a weapon). This module holds the slot tables,
// the availability test, selection by key and by the cycle keys, automatic
// selection by the pilot's ranking (the autoselect orders) when a weapon
// runs dry or a better one is picked up, the two reorder screens, and the
// rules for picking up weapons and ammunition.
#include <cstdint>

inline constexpr int WEAPON_SLOTS = 10;
inline constexpr int AUTOSELECT_ORDER_SIZE = WEAPON_SLOTS + 1;
// Slots 0..9 from most to least preferred, with the divider 255 among them:
// slots after it are never chosen automatically. Stored in the pilot file.
inline constexpr uint8_t AUTOSELECT_DIVIDER = 255;
extern uint8_t Primary_autoselect_order[AUTOSELECT_ORDER_SIZE];
extern uint8_t Secondary_autoselect_order[AUTOSELECT_ORDER_SIZE];

inline constexpr int PRIMARY_SLOT_LASER = 0;
inline constexpr int PRIMARY_SLOT_VULCAN = 1;
inline constexpr int PRIMARY_SLOT_SPREADER = 2;
inline constexpr int PRIMARY_SLOT_CHARGE_CANNON = 4;
inline constexpr int PRIMARY_SLOT_SUPER_LASER = 5;
inline constexpr int PRIMARY_SLOT_RAIL = 6;
inline constexpr int PRIMARY_SLOT_HELIX = 7;
inline constexpr int PRIMARY_SLOT_OMEGA = 9;
inline constexpr int SECONDARY_SLOT_PROXIMITY_BOMB = 2;
inline constexpr int SECONDARY_SLOT_MEGA_MISSILE = 4;
inline constexpr int SECONDARY_SLOT_SMART_MINE = 7;
inline constexpr int SECONDARY_SLOT_SHAKER = 9;

// weapon_availability bits; WEAPON_USABLE is all three.
inline constexpr int WEAPON_OWNED = 1;
inline constexpr int WEAPON_HAS_ENERGY = 2;
inline constexpr int WEAPON_HAS_AMMO = 4;
inline constexpr int WEAPON_USABLE = 7;

// By slot: the weapon id fired (slot 0 fires by laser level), the largest
// ammunition (doubled with the ammo rack; slot 6 shares slot 1's rounds),
// the powerup of the weapon (a secondary's four-pack is the next id), and
// the ship's gun a secondary leaves from (4 alternates with 5).
extern const uint8_t Primary_slot_weapon_id[WEAPON_SLOTS];
extern const int32_t Primary_slot_max_ammo[WEAPON_SLOTS];
extern const uint8_t Primary_slot_powerup_id[WEAPON_SLOTS];
extern const uint8_t Secondary_slot_weapon_id[WEAPON_SLOTS];
extern const uint8_t Secondary_slot_gun[WEAPON_SLOTS];
extern const uint8_t Secondary_slot_max_ammo[WEAPON_SLOTS];
extern const uint8_t Secondary_slot_powerup_id[WEAPON_SLOTS];

// The current primary and secondary slot, 0..9.
extern uint8_t Primary_weapon_selected;
extern uint8_t Secondary_weapon_selected;
// Per weapon key 0..4 (entries 5..9 unused): the stronger version was the
// last chosen on it. Secondary entry 2 also picks the bomb the bomb key
// drops (1: smart mine).
extern uint8_t Primary_key_prefers_super[WEAPON_SLOTS];
extern uint8_t Secondary_key_prefers_super[WEAPON_SLOTS];
// Set while a cycle key is handled.
extern uint8_t Cycling_weapon;

// Both orders back to their defaults.
void weapon_order_reset();
// 1 when the order holds each slot 0..9 and the divider exactly once.
int weapon_order_valid(const uint8_t order[AUTOSELECT_ORDER_SIZE]);
// The orders read from a pilot file: each one that is not valid is
// replaced by its default.
void weapon_orders_load(const uint8_t primary[AUTOSELECT_ORDER_SIZE],
                        const uint8_t secondary[AUTOSELECT_ORDER_SIZE]);
// Index 0..10 of the slot (or the divider) in the order; one not in the
// order is fatal.
int primary_order_position(int slot);
int secondary_order_position(int slot);

// Bits of what the local player has for the slot: WEAPON_OWNED,
// WEAPON_HAS_ENERGY (the omega: energy or charge left), WEAPON_HAS_AMMO. A
// negative energy becomes 0 first. A slot outside 0..9 gives 0.
int weapon_availability(int slot, int secondary);
// Makes the slot current (a new one resets its kind's fire count and, with
// wait, gives 1.0 s to rearm with its sound); with message, a HUD line
// names it.
void weapon_make_current(int slot, int secondary, int message, int wait);
// Weapon key 0..4 of a kind: toggles between the slot and its stronger
// version, preferring the one last chosen; an unusable choice shows why
// (none for the never-owned super laser slot).
void weapon_key_select(int key, int secondary);
void weapon_cycle_primary();
void weapon_cycle_secondary();
// When the current weapon is not usable (or while cycling): the next
// usable slot after it in the order above the divider; with none, the
// laser (primaries) or a HUD message (secondaries).
void weapon_select_next_usable(int secondary);

// Pickups. 1 when the weapon was taken; it is selected when it ranks above
// the current one and the divider.
int primary_weapon_pickup(int slot);
// Adds up to count rounds (to the limit); 0 when full.
int secondary_weapon_pickup(int slot, int count);
// Adds amount rounds to the slot, to its limit; returns the rounds taken.
int primary_ammo_pickup(int unused, int slot, int amount);
// After the super laser powerup: selects the laser when it ranks above the
// current weapon. Returns 1.
int primary_select_after_super_laser(int slot);

// The reorder screens of the options menu.
void weapon_primary_order_menu();
void weapon_secondary_order_menu();
// Debug dump of both kinds: owned, name and ammunition.
void weapon_status_log();
// The module's debug line (level 2); the level argument is ignored.
void weapon_select_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
