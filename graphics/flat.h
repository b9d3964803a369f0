#pragma once
// Flat polygons: filled in the canvas colour, or, while Darkening_level is
// below 34, darkening what they cover; and the flat-shaded substitute that
// the texture mapper draws for distant segments. Rows and columns are kept
// inside the canvas.
#include "graphics/gr.h"
#include "graphics/render3d.h"
#include "graphics/texmap.h"

using flat_row_fn = int (*)(int y, fix x_left, fix x_right);

extern flat_row_fn Flat_row_callback;

// Fills the polygon of n (x, y) fix screen points in the canvas colour (the
// default flat hook of the 3D drawing).
void flat_draw_polygon(int n, const fix* screen_points);
void flat_fill_polygon_rows(int n, const fix* screen_points, flat_row_fn row);
// Walks the polygon, calling Flat_row_callback for each row inside the
// canvas; returns the last callback's result (0 when none was called).
int flat_fill_polygon(const tmap_polygon* p, int color);
int flat_fill_row(int y, fix x_left, fix x_right);
void tmap_draw_flat_shaded(bitmap* bm, int n, point3d** points);
