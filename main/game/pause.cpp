#include "main/game/pause.h"

int Pause_box_up = 0;

void screenshot_save(int) {}

void keys_help_show_from_menu() {}
