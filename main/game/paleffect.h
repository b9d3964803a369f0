#pragma once
// The palette effect: a red, green and blue offset added to every colour of
// the screen palette. Damage, pickups, explosions and the charging cannon
// push it up; each frame lets it decay back toward 0. Units are 6-bit
// colour steps.
#include "support/fix.h"

// Within -30 .. 30, or -60 .. 60 while a flash runs.
extern int Palette_effect_red;
extern int Palette_effect_green;
extern int Palette_effect_blue;
// The copies kept while a menu or box is up.
extern int Palette_effect_saved_red;
extern int Palette_effect_saved_green;
extern int Palette_effect_saved_blue;
// Time left of a flash (explosions set it; saved games keep it). While it
// runs the limits are 60 and the effect does not decay.
extern fix Palette_flash_time;
// Game time of the last flash sound, 0 none.
extern fix Palette_flash_sound_time;

inline constexpr int PALETTE_EFFECT_LIMIT = 30;
inline constexpr int PALETTE_FLASH_LIMIT = 60;
// The sound of a running flash.
inline constexpr int SOUND_PALETTE_FLASH = 161;

// Adds to the three components, each clamped to the limit in both
// directions.
void palette_effect_add(int red, int green, int blue);
// All three components 0.
void palette_effects_clear();
void palette_effect_save();
// The components from the saved copies, shown; the flash sound time 0.
void palette_effect_restore();
// Saves the effect, clears it and shows Game_palette: before a menu, a box
// or the pause screen, with palette_effect_restore after it.
void palette_effect_reset();
// The per-frame decay (rand_next decides the fractions) and the showing of
// the offsets; while a demo is recorded a non-zero effect is recorded.
void palette_effect_frame();
