#include "main/game/screenmode.h"

#include "main/render/cockpit.h"

int Game_window_width = 320;
int Game_window_height = 200;
int Cockpit_mode_saved = -1;

int screen_mode_set(int) { return 1; }

void screen_mode_menu_if_needed() { screen_mode_set(SCREEN_MODE_MENU); }

int cockpit_redraw_request() { return 1; }

int Page_cockpit_mode[2] = {-1, -1};
int Screen_mode_current = -1;

void cockpit_window_setup() {}
void cockpit_set_mode(int mode) {
  if (mode != Cockpit_mode) Cockpit_mode = mode;
}
