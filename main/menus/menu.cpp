#include "main/menus/menu.h"

// The menu screens are not drawn yet: a menu or a box is left at once, as with
// Escape.
int menu_run_from_item(const char*, const char*, int, menu_item*, menu_callback, int) { return -1; }
int message_box(const char*, int, ...) { return -1; }

void menu_background_remap() {}
