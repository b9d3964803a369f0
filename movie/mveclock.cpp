// Millisecond tick and sleep of the movie decoder.
#include "movie/mveclock.h"

#include "platform/standins/wince.h"

namespace {
// Routes tick and sleep through two replaceable function pointers, each falling back on its own to
// GetTickCount or Sleep while it is null.
mve_tick_fn Mve_tick = nullptr;
mve_sleep_fn Mve_sleep = nullptr;
}  // namespace

uint32_t mve_tick_count() { return Mve_tick ? Mve_tick() : GetTickCount(); }

void mve_sleep(uint32_t milliseconds) {
  if (Mve_sleep)
    Mve_sleep(milliseconds);
  else
    Sleep(milliseconds);
}

void mve_set_clock(mve_tick_fn tick, mve_sleep_fn sleep) {
  Mve_tick = tick;
  Mve_sleep = sleep;
}
