#include "main/weapons/select.h"

#include <algorithm>
#include <iterator>

#include "main/game/player.h"

const uint8_t Primary_slot_weapon_id[10] = {0, 11, 12, 13, 14, 30, 32, 33, 34, 35};
const uint8_t Secondary_slot_weapon_id[10] = {8, 15, 16, 17, 18, 36, 37, 38, 39, 40};

namespace {
constexpr uint8_t Default_primary_order[AUTOSELECT_ORDER_SIZE] = {9, 8, 7, 6, 5,  4,
                                                                  3, 2, 1, 0, 255};
constexpr uint8_t Default_secondary_order[AUTOSELECT_ORDER_SIZE] = {9, 8,   4, 3, 1, 5,
                                                                    0, 255, 7, 6, 2};
}  // namespace

uint8_t Primary_autoselect_order[AUTOSELECT_ORDER_SIZE] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255};
uint8_t Secondary_autoselect_order[AUTOSELECT_ORDER_SIZE] = {9, 8, 4, 3, 1, 5, 0, 255, 7, 6, 2};

void weapon_order_reset() {
  std::copy(std::begin(Default_primary_order), std::end(Default_primary_order),
            Primary_autoselect_order);
  std::copy(std::begin(Default_secondary_order), std::end(Default_secondary_order),
            Secondary_autoselect_order);
}

uint8_t Primary_weapon_selected;
uint8_t Secondary_weapon_selected;
uint8_t Primary_key_prefers_super[10];
uint8_t Secondary_key_prefers_super[10];

const int32_t Primary_slot_max_ammo[WEAPON_SLOTS] = {0, 1568, 0, 0, 0, 0, 1568, 0, 0, 0};
const uint8_t Primary_slot_powerup_id[WEAPON_SLOTS] = {3, 13, 14, 15, 16, 3, 28, 29, 30, 31};
const uint8_t Secondary_slot_powerup_id[WEAPON_SLOTS] = {10, 18, 17, 20, 21, 38, 40, 42, 43, 45};

// The owned bit only: energy and ammunition are not weighed.
int weapon_availability(int slot, int secondary) {
  if (slot < 0 || slot >= WEAPON_SLOTS) return 0;
  const player& p = Player_records[Player_num];
  const uint16_t owned = secondary ? p.secondary_weapon_flags : p.primary_weapon_flags;
  return owned & (1 << slot) ? WEAPON_OWNED : 0;
}

void weapon_select_next_usable(int) {}
