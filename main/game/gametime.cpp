// The game clock's pause.
#include "main/game/gametime.h"

fix GameTime;
fix Last_frame_time;
fix Frame_time_unclamped;
int Game_time_pause_depth;

int game_time_pause() { return ++Game_time_pause_depth; }

void game_time_resume() {
  if (Game_time_pause_depth > 0) Game_time_pause_depth--;
}

void frame_timer_reset() {}
