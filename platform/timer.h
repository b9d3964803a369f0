#pragma once
// The game's clock: seconds as fix from SDL's millisecond counter, and a
// sleep. The counter wraps after 49.7 days; the arithmetic is unsigned, so
// differences of two readings stay right across the wrap.

#include <cstdint>

#include "support/fix.h"

// Exact fix seconds: whole seconds and the exact fraction of the counter.
fix timer_get_fix_seconds();
// Milliseconds << 6: 2.3 percent slower than real seconds; only for the
// main menu's idle check and blinking text cursors.
fix timer_coarse_seconds();
// Sleeps the given time, rounded down to whole milliseconds.
void timer_sleep(fix seconds);
// Sleeps at least ms milliseconds: the millisecond counter has then moved on
// by ms or more.
void timer_sleep_ms(uint32_t ms);

// The millisecond counter the clocks read: SDL's, or the given function
// (null puts SDL's back). Tests drive the game's time with it; while it is
// set, timer_sleep advances nothing and returns at once.
void timer_set_clock(uint32_t (*milliseconds)());
// While the clock above is set, timer_sleep passes the milliseconds to this
// function instead (a test's clock can advance by them); null: it returns at
// once.
void timer_set_clock_sleep(void (*sleep_ms)(uint32_t));
uint32_t timer_milliseconds();

// The conversions behind the clocks, for a given millisecond count.
fix timer_ms_to_fix(uint32_t ms);
uint32_t timer_fix_to_ms(fix seconds);
// later - earlier, modulo 2^32 (a fix difference across a wrap).
inline fix timer_elapsed(fix later, fix earlier) {
  return static_cast<fix>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}
