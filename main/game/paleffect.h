#pragma once
// The palette effect: red, green and blue offsets added to the screen
// palette (damage, pickups, flashes), decaying each frame.

// Offsets in 6-bit palette steps.
extern int Palette_effect_red;
extern int Palette_effect_green;
extern int Palette_effect_blue;
// The effect gone: no offsets, no fading.
void palette_effects_clear();
