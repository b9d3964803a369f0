#pragma once
// The scanline routines: each fills one span described by the span state of
// graphics/texmap.h (and the flat colour and shade row below). They trust
// the span set-ups, which keep every span inside the canvas, the inverse
// depth at least 1 and the light within fade rows 0..31.
//
// The integer perspective kinds take trunc(p / w) and trunc(q / w) per pixel
// with p = u x z', q = v x z' x 64 and w = z' stepped without wrapping (q
// needs more than 32 bits): exact while |p| and |q| stay below 2^44 over the
// span, which they do for every span the set-up makes. The floating-point
// kinds write aligned runs of 8 pixels as two 32-bit words.
#include <cstdint>

#include "graphics/texmap.h"

extern uint8_t Span_flat_color;
extern uint8_t Span_shade_level;

extern scanline_fn Tmap_flat_scanline;
extern scanline_fn Tmap_shaded_scanline;

// "fp" (case ignored) selects the floating-point perspective scanlines, "c"
// or null the integer ones; anything else prints a note and uses "c".
void tmap_select_scanlines(const char* name);

void scanline_flat();
void scanline_shaded();
void scanline_linear_unlit();
void scanline_linear_lit();
void scanline_perspective_unlit();
void scanline_perspective_lit();
void scanline_perspective_float_unlit();
void scanline_perspective_float_lit();
