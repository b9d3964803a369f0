#pragma once
// Clipping of lines and polygons of rotated points against the four side
// planes of the view pyramid, with new points taken from a fixed pool.
//
// Every operation returns the temporary points it took before it returns;
// render3d_frame_start refills the pool and render3d_frame_end empties it.
// The pool and the lists are bounded: a clipping that would need more points
// than the pool holds, or more vertices than a list holds, gives up cleanly
// (its results say so) and returns everything it took.
#include <cstdint>

#include "graphics/render3d.h"

constexpr int TEMP_POINT_COUNT = 100;
// Vertices a polygon handed to the 3D drawing may have (a model polygon's
// most), and the most a clipped convex one then has: one more per plane.
constexpr int DRAW3D_MAX_VERTICES = 25;
constexpr int CLIP_MAX_VERTICES = DRAW3D_MAX_VERTICES + 4;
// Room of each working list: a pass over a polygon that is not convex can
// add more than one vertex; the two extra entries hold the wrap-around
// copies of a pass's source.
constexpr int CLIP_LIST_SIZE = 64;

// The OR and the AND of the clip codes of a polygon's points.
struct clip_codes {
  uint8_t or_codes;
  uint8_t and_codes;
};

extern point3d Temp_points[TEMP_POINT_COUNT];
extern point3d* Temp_point_stack[TEMP_POINT_COUNT];
extern int Temp_points_taken;

extern point3d* Clip_list_a[CLIP_LIST_SIZE + 2];
extern point3d* Clip_list_b[CLIP_LIST_SIZE + 2];

void clip_init_temp_points();
// A free pool point with flags POINT3D_TEMP only; null when the pool is empty.
point3d* clip_get_temp_point();
// Returns a pool point (a point that is not one, or an empty count, is left
// alone); clears POINT3D_TEMP.
point3d* clip_free_temp_point(point3d* p);
// Frees p when it is a temporary point.
void clip_free_if_temp(point3d* p);
// A new temporary point where the edge from inside to outside meets the
// plane; null when the pool is empty.
point3d* clip_edge_to_plane(int plane, point3d* inside, point3d* outside);
// Replaces the outside ends of the line plane by plane. Returns 0 when a
// needed point could not be had (both ends are then as far as they got).
int clip_line_to_planes(point3d** a, point3d** b, uint8_t codes);
// One pass of the n points of src (which must have room for n + 2) against
// one plane into dest. Returns the new count, or -1 when the pool or the
// destination ran out (every temporary point of both lists is then freed).
int clip_polygon_to_plane(int plane, point3d** src, point3d** dest, int* n, clip_codes* cc);
// All passes. Returns the list holding the result; *n is -1 when clipping
// gave up (nothing is left to free then).
point3d** clip_polygon_to_planes(point3d** a, point3d** b, int* n, clip_codes* cc);
