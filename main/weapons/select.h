#pragma once
// Weapon slots and selection: the slot tables and the autoselect orders.
#include <cstdint>

inline constexpr int AUTOSELECT_ORDER_SIZE = 11;
// Slots 0..9 from most to least preferred, with the divider 255 among them:
// slots after it are never chosen automatically. Stored in the pilot file.
inline constexpr uint8_t AUTOSELECT_DIVIDER = 255;
extern uint8_t Primary_autoselect_order[AUTOSELECT_ORDER_SIZE];
extern uint8_t Secondary_autoselect_order[AUTOSELECT_ORDER_SIZE];

inline constexpr int PRIMARY_SLOT_CHARGE_CANNON = 4;
// The current primary and secondary slot, 0..9.
extern uint8_t Primary_weapon_selected;
extern uint8_t Secondary_weapon_selected;
// Per weapon key, 1 when the stronger weapon of the key was chosen last
// (entries 0..4 are used; entry 2 of the secondary table also picks the
// mine the bomb key drops).
extern uint8_t Primary_key_prefers_super[10];
extern uint8_t Secondary_key_prefers_super[10];
// Weapon id of each slot.
extern const uint8_t Primary_slot_weapon_id[10];
extern const uint8_t Secondary_slot_weapon_id[10];

// Both orders back to their defaults.
void weapon_order_reset();

inline constexpr int WEAPON_SLOTS = 10;
// weapon_availability bits.
inline constexpr int WEAPON_OWNED = 1;

extern const int32_t Primary_slot_max_ammo[WEAPON_SLOTS];
// The powerup of each slot's weapon; a missile's four-pack is the next id.
extern const uint8_t Primary_slot_powerup_id[WEAPON_SLOTS];
extern const uint8_t Secondary_slot_powerup_id[WEAPON_SLOTS];

// Bit 1 owned, bit 2 enough energy, bit 4 enough ammunition.
int weapon_availability(int slot, int secondary);

// When the current weapon of the kind is not usable: the next usable one.
// Selects nothing now.
void weapon_select_next_usable(int secondary);
