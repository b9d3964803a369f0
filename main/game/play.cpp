#include "main/game/play.h"

#include "main/game/controls.h"
#include "main/game/startup.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"

void inputs_flush() {
  key_clear_all();
  joystick_flush_stub(0);
  mouse_flush_stub(0);
  int dx, dy;
  mouse_get_delta_stub(&dx, &dy);
  Current_controls = control_state{};
}

void game_play() { Main_loop_mode = MAIN_MODE_MENU; }

int Game_suspend_flags;
