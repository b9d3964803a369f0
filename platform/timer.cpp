/*
 * Converts between milliseconds and 16.16 fix seconds, and reads the time and sleeps through SDL
 * unless a replacement clock is set.
 */
#include "platform/timer.h"

#include <SDL.h>

fix timer_ms_to_fix(uint32_t ms) {
  // Splitting off the whole seconds keeps the shifted remainder within 32 bits: 1500 ms gives
  // 65536 + 32768 = 98304, which is 1.5 seconds.
  uint32_t whole = (ms / 1000) << 16;
  uint32_t fraction = ((ms % 1000) << 16) / 1000;
  return static_cast<fix>(whole + fraction);
}

uint32_t timer_fix_to_ms(fix seconds) {
  if (seconds <= 0) return 0;
  return static_cast<uint32_t>((int64_t{seconds} * 1000) >> 16);
}

namespace {
uint32_t (*Clock)() = nullptr;
void (*Clock_sleep)(uint32_t) = nullptr;
}  // namespace

void timer_set_clock_sleep(void (*sleep_ms)(uint32_t)) { Clock_sleep = sleep_ms; }

void timer_set_clock(uint32_t (*milliseconds)()) { Clock = milliseconds; }

uint32_t timer_milliseconds() { return Clock ? Clock() : SDL_GetTicks(); }

fix timer_get_fix_seconds() { return timer_ms_to_fix(timer_milliseconds()); }

fix timer_coarse_seconds() { return static_cast<fix>(timer_milliseconds() << 6); }

void timer_sleep(fix seconds) { timer_sleep_ms(timer_fix_to_ms(seconds)); }

void timer_sleep_ms(uint32_t ms) {
  if (!Clock)
    SDL_Delay(ms);
  else if (Clock_sleep)
    Clock_sleep(ms);
}
