#pragma once
// Weapon slots and selection: the autoselect orders.
#include <cstdint>

inline constexpr int AUTOSELECT_ORDER_SIZE = 11;
// Slots 0..9 from most to least preferred, with the divider 255 among them:
// slots after it are never chosen automatically. Stored in the pilot file.
inline constexpr uint8_t AUTOSELECT_DIVIDER = 255;
extern uint8_t Primary_autoselect_order[AUTOSELECT_ORDER_SIZE];
extern uint8_t Secondary_autoselect_order[AUTOSELECT_ORDER_SIZE];

// Both orders back to their defaults.
void weapon_order_reset();
