#pragma once
// Menus and message boxes: the item record that menus are built from and
// the boxes that the platform modules show.

#include <cstdint>

inline constexpr int MENU_ITEM_CHOICE = 0;
inline constexpr int MENU_ITEM_INPUT = 1;
inline constexpr int MENU_ITEM_CHECKBOX = 2;
inline constexpr int MENU_ITEM_RADIO = 3;
inline constexpr int MENU_ITEM_TEXT = 4;
inline constexpr int MENU_ITEM_NUMBER = 5;
inline constexpr int MENU_ITEM_INPUT_MENU = 6;
inline constexpr int MENU_ITEM_SLIDER = 7;

// One line of a menu. The caller owns the array and the text buffers.
struct menu_item {
  int32_t type;       // MENU_ITEM_*
  int32_t value;      // radio or checkbox state, number or slider position
  int32_t min_value;  // number or slider
  int32_t max_value;
  int32_t group;      // radio group
  int32_t text_len;   // input fields: characters accepted
  char* text;
  int16_t x, y, w, h;
  int16_t right_offset;
  uint8_t redraw;
  char saved_text[51];
};

// Called on every pass of a running menu: item count, items, the last key
// (which it may replace) and the current item.
using menu_callback = void (*)(int nitems, menu_item* items, int* last_key, int citem);

// Runs a menu starting on item first_item, calling the callback (when given)
// on every pass: the chosen item's index, or a negative value when the menu
// was left with Escape.
int menu_run_from_item(const char* title, const char* subtitle, int nitems, menu_item* items,
                       menu_callback callback, int first_item);
// Shows a box with the text made from the format and the choices; returns
// the chosen index, -1 on Escape.
int message_box(const char* title, int nchoices, ...);

// After a palette change: the menu-box background is remapped to the new
// palette from its pristine copy (nothing to do while no background is
// loaded).
void menu_background_remap();
