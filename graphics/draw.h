#pragma once
// Spans, pixels, rectangles, discs and lines on the current canvas.
//
// Spans fill with the canvas colour, or, while Darkening_level is below 34,
// darken what they cover through that row of Fade_table; rectangles, canvas
// clearing and discs are made of spans.
#include "graphics/gr.h"
#include "support/fix.h"

void draw_span(int x1, int x2, int y);
void draw_span_clipped(int x1, int x2, int y);
void draw_pixel(int x, int y);
void draw_pixel_clipped(int x, int y);
void draw_rect_unclipped(int x1, int y1, int x2, int y2);
void draw_rect(int x1, int y1, int x2, int y2);
void canvas_clear(int color);
void draw_box(int x1, int y1, int x2, int y2);
// 1 when the disc lies wholly outside the canvas, else 0.
int draw_disc(fix x, fix y, fix r);
void draw_line_unclipped(int x1, int y1, int x2, int y2);
// 2 on a canvas of another type, else 0.
int draw_line_fix(fix x1, fix y1, fix x2, fix y2);
// 0 drawn whole, 1 drawn after clipping, 2 nothing visible.
int draw_line_clipped(fix x1, fix y1, fix x2, fix y2);
