#pragma once
// Bitmap fonts and text. Mono fonts hold one bit per pixel and are drawn in
// the canvas's font colours; colour fonts hold palette indices (255
// transparent) and are remapped to Game_palette when loaded. Strings may
// carry control bytes:
//   1 c   the font foreground becomes c
//   2 d   d - '0' (0..9) extra pixel rows after this line
//   3 ch  ch is drawn underlined
//   3 n c (transparent mono text) when c != 0 and Font_code_level >= n
//         (n = 1..3), the foreground becomes c - 1
//   4..6  (transparent mono text) when Font_code_level >= byte - 3, the
//         foreground returns to its colour at the start of the call
// and 10 starts a new line. Every other byte, 0x80..0xFF too, is a character.
#include <cstddef>
#include <cstdint>

#include "graphics/gr.h"

constexpr int FONT_COLOR = 1;
constexpr int FONT_PROPORTIONAL = 2;
constexpr int FONT_KERNED = 4;

constexpr int MAX_OPEN_FONTS = 50;
constexpr int FONT_HEADER_SIZE = 28;
// x = FONT_CENTERED centres each line of a string horizontally.
constexpr int FONT_CENTERED = 0x8000;

struct font {
  int16_t width = 0;     // cell width of a fixed font; spacing of missing characters
  int16_t height = 0;    // glyph rows
  int16_t flags = 0;     // FONT_COLOR, FONT_PROPORTIONAL, FONT_KERNED
  int16_t baseline = 0;  // underlines go on rows baseline + 2 and + 3
  uint8_t first = 0;     // first and last character codes
  uint8_t last = 0;
  int16_t bytes_per_row = 0;
  uint8_t* glyph_data = nullptr;     // in the data block
  uint8_t** char_glyphs = nullptr;   // proportional fonts: one glyph per character
  int16_t* char_widths = nullptr;    // proportional fonts: one width per character
  const uint8_t* kerning = nullptr;  // kerned fonts: (first, second, advance) triples up to 255
  uint8_t* data = nullptr;           // the data block
  std::size_t data_size = 0;
};

// The level the conditional colour codes (3 n c, 4..6) are tested against.
extern int Font_code_level;

// Loads a font file, records it in the open-font table and makes it the
// current canvas's font with both font colours 0. Null when the file is
// missing, is not a valid font or the table is full.
font* font_load(const char* filename);
// The same from the bytes of a font file; the name is kept for the remap.
font* font_load_memory(const char* filename, const uint8_t* bytes, std::size_t size);
// Frees a font of the open-font table (null and unknown fonts: nothing).
void font_close(font* f);
// Colour fonts: reads the file again and remaps it to Game_palette. A
// missing or changed file ends the program.
void font_remap_color_font(font* f, const char* filename, uint8_t* data);
void font_remap_color_fonts();

void canvas_set_font(font* f);
void canvas_set_font_colors(int fg, int bg);

// Width of a character's glyph and the advance of the pen after it.
void font_char_width(int c, int next, int* width, int* spacing);
int font_centered_x(const char* s);
void font_string_size(const char* s, int* width, int* height, int* average_width);

// Draws a string with the top left of its first glyph cell at (x, y);
// x = FONT_CENTERED centres each line. Clips what is partly outside the
// canvas and draws nothing of a string wholly outside. Returns 0.
int draw_string(int x, int y, const char* s);
void draw_string_unclipped(int x, int y, const char* s);
int draw_printf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void font_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The renderers draw_string chooses from.
void font_draw_mono(int x, int y, const char* s);
void font_draw_mono_masked(int x, int y, const char* s);
void font_draw_mono_clipped(int x, int y, const char* s);
void font_draw_mono_masked_clipped(int x, int y, const char* s);
void font_draw_color(int x, int y, const char* s);
