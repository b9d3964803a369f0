// The movie decoder's millisecond tick and sleep. They stand for the
// device's GetTickCount and Sleep; tests may put a clock of their own in
// their place.
#pragma once

#include <cstdint>

using mve_tick_fn = uint32_t (*)();
using mve_sleep_fn = void (*)(uint32_t milliseconds);

uint32_t mve_tick_count();
void mve_sleep(uint32_t milliseconds);
// Null restores the system clock.
void mve_set_clock(mve_tick_fn tick, mve_sleep_fn sleep);
