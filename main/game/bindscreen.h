#pragma once
// The binding screen: the items of one binding table with their bound keys,
// buttons and axes, where the player moves a cursor through the items and
// binds, unbinds or resets them.
//
// Keys: Enter binds the current item (a key, a button or an axis, by the
// item's kind; Escape keeps the old binding), the arrows move by the item's
// links, Space picks the next free joystick axis, Del or Ctrl+D unbinds,
// Ctrl+R resets the table to the defaults, Print Screen saves a screenshot,
// DEL+F12 writes "kconfig.cod", Escape leaves. A value bound to an item is
// taken from every other item of its kind in the table, and Escape is never
// bound.
#include "main/game/kconfig.h"

// The binding screen of one table (0 keyboard, 1 joystick, 2 mouse, 3 the
// second joystick table; any other number returns at once) with that title,
// on the menu screen; afterwards the tables go back into Kconfig_settings
// and the screen is restored.
void controls_configure(int table, const char* title);
// The screen itself over count items of a table. The title is copied (its
// first line end shown as a blank). Returns when Escape is pressed or the
// close box clicked.
void kc_binding_screen(kc_item* items, int count, const char* title);
// Width in the current font of the name of the item's binding.
int kc_binding_text_width(const kc_item* item);
