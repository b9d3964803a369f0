#include "main/weapons/select.h"

#include <algorithm>
#include <iterator>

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
