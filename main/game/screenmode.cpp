#include "main/game/screenmode.h"

int Game_window_width = 320;
int Game_window_height = 200;
int Cockpit_mode_saved = -1;

int screen_mode_set(int) { return 1; }

void screen_mode_menu_if_needed() { screen_mode_set(SCREEN_MODE_MENU); }

int cockpit_redraw_request() { return 1; }
