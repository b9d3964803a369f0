// The game clock and the frame timer.
#include "main/game/gametime.h"

#include <algorithm>

#include "main/game/startup.h"
#include "platform/timer.h"
#include "support/console.h"

fix GameTime;
fix Last_frame_time;
fix Real_frame_time;
fix Last_frame_timer;
int Game_time_pause_depth;
fix Homing_view_cosine;

fix homing_view_cosine_for(fix f) {
  if (f <= 1024) return 0xE000;
  if (f < 2048) return (0x7200 - f) * 2;
  if (f < 16384) return 0xD400 - f;
  return 0xC400;
}

void frame_time_update() {
  const fix least = F1_0 / std::clamp(Max_framerate, 1, 80);
  fix now, elapsed;
  for (;;) {
    const uint32_t ms = timer_milliseconds();
    now = timer_ms_to_fix(ms);
    elapsed = timer_since(now, Last_frame_timer);
    if (elapsed >= least) break;
    // One sleep to the first millisecond at which the frame has lasted long
    // enough: a sleep of k ms ends with the counter k or more further on.
    uint32_t due = ms + std::max<uint32_t>(1, timer_fix_to_ms(least - elapsed));
    for (int k = 0; k < 3 && timer_since(timer_ms_to_fix(due), Last_frame_timer) < least; k++)
      due++;
    timer_sleep_ms(due - ms);
  }
  Last_frame_timer = now;
  Real_frame_time = elapsed;
  Last_frame_time = std::clamp(elapsed, FRAME_TIME_MIN, FRAME_TIME_MAX);
  Homing_view_cosine = homing_view_cosine_for(Last_frame_time);
}

void frame_timer_reset() { Last_frame_timer = timer_get_fix_seconds(); }

int game_time_pause() {
  if (Game_time_pause_depth == 0)
    Last_frame_timer = timer_since(timer_get_fix_seconds(), Last_frame_timer);
  return ++Game_time_pause_depth;
}

int game_time_resume() {
  if (Game_time_pause_depth <= 0) {
    console_print(LOG_DEBUG, "game_time_resume without a pause\n");
    return 0;
  }
  if (--Game_time_pause_depth == 0)
    Last_frame_timer = static_cast<fix>(static_cast<uint32_t>(timer_get_fix_seconds()) -
                                        static_cast<uint32_t>(Last_frame_timer));
  return Game_time_pause_depth;
}
