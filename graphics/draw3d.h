#pragma once
// Drawing rotated points: lines, flat and textured polygons, spheres,
// textured rods and camera-facing bitmaps. Each operation rejects what lies
// wholly outside one side plane, projects, and clips against the side planes
// when it must; the pixels are drawn through three replaceable hooks.
#include <cstdint>

#include "graphics/clip3d.h"
#include "graphics/gr.h"
#include "graphics/render3d.h"

// A texture coordinate and light triple as stored with polygons.
struct uvl {
  fix u, v, l;
};

using tmap_drawer_fn = void (*)(bitmap* bm, int n, point3d** points);
using flat_drawer_fn = void (*)(int n, const fix* screen_points);
using line_drawer_fn = int (*)(fix x1, fix y1, fix x2, fix y2);

extern tmap_drawer_fn Tmap_drawer;
extern flat_drawer_fn Flat_drawer;
extern line_drawer_fn Line_drawer;

// (x, y) pairs of the polygon handed to the flat hook.
extern fix Poly_screen_points[2 * CLIP_LIST_SIZE];
extern point3d Rod_points[4];
extern point3d* Rod_point_list[4];
extern uvl Rod_uvls[4];
extern fix Billboard_corners[6];

// NULL puts back the default of that hook.
void render3d_set_hooks(tmap_drawer_fn tmap, flat_drawer_fn flat, line_drawer_fn line);

int draw3d_line(point3d* a, point3d* b);
int draw3d_line_clipped(point3d* a, point3d* b, uint8_t codes);
// 0 drawn, 1 not drawn. A polygon of more than DRAW3D_MAX_VERTICES points
// (or fewer than 1) is not drawn.
int draw3d_poly(int n, point3d** points);
int draw3d_poly_clipped(int n, clip_codes cc);
// 0, 1 (off screen or refused) or 255 (a point cannot be projected).
int draw3d_tmap(int n, point3d** points, const uvl* uvls, bitmap* bm);
int draw3d_tmap_clipped(int n, clip_codes cc, bitmap* bm);
int draw3d_check_facing(const vector* point, const vector* normal);
int draw3d_facing_test(const vector* normal, point3d** points, const vector* point);
int draw3d_poly_if_facing(int n, point3d** points, const vector* normal, const vector* point);
int draw3d_tmap_if_facing(int n, point3d** points, const uvl* uvls, bitmap* bm,
                          const vector* normal, const vector* point);
int draw3d_sphere(point3d* p, fix radius);
int draw3d_rod_corners(point3d* bottom, fix bottom_width, point3d* top, fix top_width);
int draw3d_rod_textured(bitmap* bm, point3d* bottom, fix bottom_width, point3d* top, fix top_width,
                        fix light);
int draw3d_bitmap(const vector* position, fix half_width, fix half_height, bitmap* bm);
