#include "main/game/pause.h"

void screenshot_save(int) {}

void keys_help_show_from_menu() {}
