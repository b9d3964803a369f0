// The movie decoder's millisecond tick and sleep: the device's GetTickCount
// and Sleep, unless a test puts a clock of its own in their place.
#pragma once

#include <cstdint>

using mve_tick_fn = uint32_t (*)();
using mve_sleep_fn = void (*)(uint32_t milliseconds);

uint32_t mve_tick_count();
void mve_sleep(uint32_t milliseconds);
// Null restores the device clock.
void mve_set_clock(mve_tick_fn tick, mve_sleep_fn sleep);
