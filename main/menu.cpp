#include "main/menu.h"

// The menu screens are not drawn yet: a box is left at once, as with
// Escape.
int message_box(const char*, int, ...) { return -1; }

void menu_background_remap() {}
