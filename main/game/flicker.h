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

// Stops the light listed for that side (its timer FLICKER_DISABLED; it
// keeps its current state); nothing when none is listed. Returns segnum.
int light_flicker_disable(int segnum, int sidenum);
// Restarts it (timer 0: it steps in the next frame). Returns segnum.
int light_flicker_enable(int segnum, int sidenum);
// Once a frame: each enabled light on a drawn side whose textures give
// light counts its timer down by the frame time and, when it runs out,
// rotates its mask and switches the side's light by the new bit 0. A light
// outside the mine or with a delay of 0 or less is disabled (logged).
void flicker_lights_frame();
