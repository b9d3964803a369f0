#pragma once
// Flickering lights: mine sides whose light a rotating bit pattern switches
// off and on. The level reader fills the table.
#include <cstdint>

#include "support/bytes.h"
#include "support/fix.h"

inline constexpr int MAX_FLICKERING_LIGHTS = 100;
inline constexpr int FLICKERING_LIGHT_RECORD_SIZE = 16;
// The timer of a light that is switched off for good.
inline constexpr fix FLICKER_DISABLED = static_cast<fix>(0x80000000u);

struct flickering_light {
  int16_t segnum;
  int16_t sidenum;  // 0..5
  uint32_t mask;    // 32 on/off bits, bit 0 the current state
  fix timer;        // time to the next step
  fix delay;        // time between steps
};

extern flickering_light Flickering_lights[MAX_FLICKERING_LIGHTS];
extern int Num_flickering_lights;

// One 16-byte record (segment, side, mask, timer, delay); a short read sets
// the reader's failure flag.
void light_flicker_read(flickering_light* fl, byte_reader* r);
// The light listed for that side flickers again from the start of its
// pattern (timer 0), or stops for good; nothing for a side not listed.
void light_flicker_enable(int segnum, int sidenum);
void light_flicker_disable(int segnum, int sidenum);
