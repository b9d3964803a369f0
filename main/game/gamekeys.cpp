#include "main/game/gamekeys.h"

#include <cstring>

#include "main/game/controls.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/render/cockpit.h"
#include "platform/key.h"

int Cockpit_window_views[2] = {0, 0};

void energy_to_shield_transfer(fix) {}

void game_controls_frame() {
  if (Demo_state == DEMO_STATE_PLAYBACK)
    std::memset(&Current_controls, 0, sizeof Current_controls);
  else
    controls_poll();
  rear_view_frame();
  fix time;
  while (const int key = key_get_buffered_with_time(&time)) game_keys(key);
}

int game_keys(int key) {
  if (!Player_dying && key == KEY_ESC) {
    Main_loop_mode = MAIN_MODE_MENU;
    return 0;
  }
  switch (key) {
    case KEY_F3:
      cockpit_mode_toggle();
      return 1;
    case KEY_MINUS:
    case KEY_MOD_SHIFT + KEY_MINUS:
      game_window_shrink();
      return 1;
    case KEY_EQUAL:
    case KEY_MOD_SHIFT + KEY_EQUAL:
      game_window_grow();
      return 1;
    default:
      return 0;
  }
}
