#pragma once
// The palette effect: red, green and blue offsets added to the screen
// palette (damage, pickups, flashes), decaying each frame.
#include "support/fix.h"

// Offsets in 6-bit palette steps.
extern int Palette_effect_red;
extern int Palette_effect_green;
extern int Palette_effect_blue;
// Time left of a blinding flash (explosions set it).
extern fix Palette_flash_time;

inline constexpr int PALETTE_EFFECT_LIMIT = 30;

// Adds to the three components, each held within the limit both ways. Shows
// nothing now: the components are kept.
void palette_effect_add(int red, int green, int blue);
// The effect gone: no offsets, no fading.
void palette_effects_clear();
