#pragma once
// The terrain outside the mine's exit: a square grid of height samples,
// TERRAIN_GRID_SCALE apart, drawn as lit, textured triangles from the grid's
// edges inward to the viewer's cell, with the mine drawn through its exit
// right after the four cells around the exit point.
//
// Grid point (i, j) lies at start + i x 40.0 x right + j x 40.0 x forward +
// height x up, the vectors those of Surface_orient, start = the ground point
// given to terrain_render less the exit row and column times 40.0 along
// right and forward.
#include <cstdint>
#include <vector>

#include "graphics/render3d.h"
#include "support/fix.h"

inline constexpr fix TERRAIN_GRID_SCALE = 40 * F1_0;
// The smallest height picture: cells need a point on every side of an
// inner one.
inline constexpr int TERRAIN_MIN_SIZE = 3;
inline constexpr vector Terrain_light_vector = {0x2e14, 0xe8f5, 0x5eb8};

// N x N heights (point (i, j) at i x N + j), lowered so that the least is 0,
// and the light of each point, 0..255 (0 on the border, where a point lacks
// neighbours).
extern std::vector<uint8_t> Terrain_heights;
extern std::vector<uint8_t> Terrain_lights;
extern int Terrain_size;
// Bits 1, 2, 4, 8 for the four cells around the exit point drawn this
// frame; -1 once the mine was drawn through them.
extern int Terrain_exit_cells_drawn;

// Reads the height picture (an IFF file, one byte per pixel; pixel j of line
// i is the height of (i, j)), lowers it, takes Terrain_picture as the texture
// and works out the lights. An unreadable picture is fatal ("File %s - IFF
// error: %s"); a picture that is not square or smaller than
// TERRAIN_MIN_SIZE is refused with a warning: 0, the previous terrain kept.
// 1 when loaded.
int terrain_load_heights(const char* filename);
// The heights of a square grid (size x size bytes), lowered, with the lights
// worked out. Sizes below TERRAIN_MIN_SIZE are refused (0).
int terrain_set_heights(const uint8_t* heights, int size);
// The light of an inner grid point (rows and columns 1..N-2) before scaling.
fix terrain_point_light(int i, int j);
void terrain_build_lights();
// The rotated offset of a height (cached per frame).
const vector* terrain_height_delta(int height);
// Draws the grid for the current view with the exit grid point at the
// origin point; the viewer's cell (from Viewer_object, held inside the grid)
// decides the order.
void terrain_render(const vector* origin, int exit_column, int exit_row);
// Two triangles of cell (i, j), each drawn when it faces the viewer; the
// mine is drawn once all four exit cells were.
void terrain_draw_cell(int i, int j, point3d* p0, point3d* p1, point3d* p2, point3d* p3);
