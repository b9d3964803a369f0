#pragma once
// Bitmap blits: whole bitmaps into the current canvas and rectangles between
// any two bitmaps, opaque or with colour 255 transparent, from raw or
// run-length sources.
#include <cstdint>

#include "graphics/gr.h"

// One fade level (0..33) per row of the destination, or null. While set, the
// transparent blits of raw sources store Fade_table[level * 256 + c].
extern const uint8_t* Blit_row_fade_table;

void bitmap_draw(int x, int y, const bitmap* bm);
void bitmap_draw_masked(int x, int y, const bitmap* bm);
void bitmap_draw_clipped(int x, int y, const bitmap* bm);
void bitmap_draw_masked_clipped(int x, int y, const bitmap* bm);
void bitmap_blit_rect(int w, int h, int dx, int dy, int sx, int sy, const bitmap* src, bitmap* dst);
void bitmap_blit_rect_clipped(int w, int h, int dx, int dy, int sx, int sy, const bitmap* src,
                              bitmap* dst);
void bitmap_blit_rect_masked_generic(int w, int h, int dx, int dy, int sx, int sy,
                                     const bitmap* src, bitmap* dst);
