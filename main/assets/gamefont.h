#pragma once
// The ten game fonts, and the loading of a named palette with the bitmap
// archive made for it and everything that depends on the colours.
#include <cstdint>

#include "graphics/palette.h"

struct font;

inline constexpr int GAME_FONT_COUNT = 10;
inline constexpr int PALETTE_NAME_SIZE = 13;

// Even entries low resolution, each odd entry the high-resolution twin of
// the entry before it.
extern font* Game_fonts[GAME_FONT_COUNT];
// 0 or 1, added to an even Game_fonts index by the code that picks a font.
extern int Game_fonts_hires;
// 1 when every high-resolution font loaded.
extern int Game_fonts_hires_available;

// The palette last loaded and the palette whose bitmap archive is in use
// (empty when none).
extern char Palette_last_loaded[PALETTE_NAME_SIZE];
extern char Palette_archive_name[PALETTE_NAME_SIZE];
// The copy of Game_palette kept by palette_update_derived.
extern uint8_t Palette_derived_copy[PALETTE_SIZE];

// Loads the fonts once (a missing low-resolution font is fatal; a missing
// high-resolution one clears Game_fonts_hires_available).
void game_fonts_load();
void game_fonts_free();

// Loads a palette by name (null: the archive's palette) and with a non-zero
// archive flag switches the bitmap archive to the one of that name; -2 only
// records the name as the archive's. The name must be a plain file name of
// at most 12 characters. Returns 1.
int palette_load_named(const char* name, int archive_flag, int keep_screen);
// After a palette change: the menu background and the colour fonts follow
// it; with rebuild, fade level 14 is made again. Keeps a copy of the palette.
void palette_update_derived(int rebuild);
// Forgets the palette last loaded, so that the next load of any name loads.
void palette_forget_last_loaded();
// Forgets the archive's palette name, so that the next level's palette load
// switches the archive (replacement bitmaps are dropped then).
void palette_forget_archive_name();

// The game above the asset store registers at start-up whether the screen
// shows play (palette_load_named then remaps the screen's pixels to the new
// palette, unless told to keep the screen) and the remap of the menu-box
// background (menu_background_remap) that palette_update_derived runs.
// Without them neither happens.
void palette_set_game_hooks(int (*screen_shows_play)(), void (*menu_background_remap)());

// Code that keeps colours looked up in the palette (the HUD message colour,
// the HUD green, the status-bar background) registers a function that
// palette_load_named calls after every change of palette. At most 8.
void palette_add_change_hook(void (*hook)());
