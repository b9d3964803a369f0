#pragma once
// The game palette, the fade table, the closest-colour search with its cache,
// picture remapping and the gamma level.
#include <cstdint>

#include "graphics/gr.h"

constexpr int FADE_LEVEL_COUNT = 34;  // rows of Fade_table; 34 = no darkening
constexpr int PALETTE_SIZE = 768;     // 256 x (red, green, blue), 6-bit each
constexpr int FADE_TABLE_SIZE = FADE_LEVEL_COUNT * 256;
constexpr int GAMMA_LEVEL_MAX = 16;
constexpr int COLOR_CACHE_SIZE = 32;

// Entry i is the colour of pixel value i: red, green, blue at 3i .. 3i + 2.
extern uint8_t Game_palette[PALETTE_SIZE];
// Row n, column c: colour c at light level n (0 darkest). Column 255 is 255.
extern uint8_t Fade_table[FADE_TABLE_SIZE];
// Below 34, spans, rectangles, discs and flat polygons darken what they cover
// through this row of Fade_table instead of filling it.
extern int Darkening_level;
// Added to every colour component by the display (0..16).
extern int Gamma_level;
// The palette last sent to the display, and whether the screen is faded out
// (both written by the display, platform/display.h).
extern uint8_t Screen_palette[PALETTE_SIZE];
extern int Palette_faded_out;

struct color_cache_entry {
  uint8_t r, g, b, index;  // r = 255: the entry never matches
};
extern color_cache_entry Color_cache[COLOR_CACHE_SIZE];
extern int Color_cache_count;

// Reads Game_palette and Fade_table from a palette file (768 + 8704 bytes);
// a missing or short file (or a name with a directory part) falls back to
// "durozi.256", and without that the program ends. Empties the cache.
void palette_load_file(const char* name);
void palette_copy(uint8_t* dest, const uint8_t* src, int length);
// The colour of Game_palette (0..253) closest to a 6-bit colour; components
// are clamped to 0..63.
int palette_closest_color(int r, int g, int b);
int palette_closest_color_15bpp(int color);
int palette_closest_screen_color(int r, int g, int b);
void color_cache_add(int r, int g, int b, int index);
void color_cache_clear();
// map[i] = closest colour of source colour i; counters (256) become 0.
void palette_build_color_map(const uint8_t* src_palette, uint8_t* map, int* counters);
void bitmap_remap_bytes(uint8_t* bytes, int n, const uint8_t* map, int* counters);
// Converts a raw linear bitmap drawn against src_palette to Game_palette;
// transparent and hole are colours 0..255, anything else means none.
void bitmap_remap(bitmap* bm, const uint8_t* src_palette, int transparent, int hole);
// Clamps the level to 0..16 and, when it changed while the screen is not
// faded out, sends Game_palette to the screen again through the hook below.
void gamma_set_level(int level);
int gamma_get_level();
// The display's palette send (screen_palette_set), which sits above this
// library: video_init registers it. Null: a gamma change only stores the level.
void palette_set_screen_hook(void (*send)(const uint8_t* palette));
