#pragma once
// Scaled blits: whole raw bitmaps scaled by integer stepping, and bitmaps
// stretched into a rectangle of the current canvas given in fix coordinates.
#include <cstdint>

#include "graphics/gr.h"
#include "support/fix.h"

void bitmap_scale_to_canvas(const bitmap* src, bitmap* dst);
void bitmap_scale_row(const uint8_t* src, uint8_t* dst, int src_w, int dst_w);
void bitmap_show_fullscreen(const bitmap* bm);
// corners: three points of (x, y) fix; the first is the top-left corner, the
// third the bottom-right one, the second is not read. Colour 255 is
// transparent; clipped to the canvas.
void bitmap_draw_scaled(const bitmap* bm, const fix* corners);
