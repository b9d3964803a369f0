#include "main/game/gamekeys.h"

#include <cstring>

#include "main/game/controls.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/render/cockpit.h"
#include "main/weapons/select.h"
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

int bomb_kind_select() {
  if (Game_mode_flags & GAME_MODE_GLOWING_PLAYERS) return SECONDARY_SLOT_SMART_MINE;
  const player& p = Player_records[Player_num];
  uint8_t& choice = Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY_BOMB];
  const int kind = choice ? SECONDARY_SLOT_SMART_MINE : SECONDARY_SLOT_PROXIMITY_BOMB;
  const int other = choice ? SECONDARY_SLOT_PROXIMITY_BOMB : SECONDARY_SLOT_SMART_MINE;
  if (p.secondary_ammo[kind] || !p.secondary_ammo[other]) return kind;
  choice = choice ? 0 : 1;
  return other;
}
