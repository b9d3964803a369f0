// The terrain outside the mine's exit.
#include "main/render/terrain.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "graphics/draw3d.h"
#include "graphics/iff.h"
#include "graphics/texmap.h"
#include "main/mine/object.h"
#include "main/render/exitdata.h"
#include "main/render/render.h"
#include "support/error.h"
#include "support/vecmat.h"

// Turns a square grid of height bytes into lit, textured triangles, with the mine drawn partway
// through. Setting the heights also works out a light for each point, and both tables are then
// reused from frame to frame. terrain_render clears the cached height offsets, rotates the start
// of each row, then builds two neighbouring rows at a time and passes their cells to
// terrain_draw_cell. The order of the cells does the work of depth sorting, so far cells must come
// before near ones.
std::vector<uint8_t> Terrain_heights;
std::vector<uint8_t> Terrain_lights;
int Terrain_size;
int Terrain_exit_cells_drawn;

namespace {

int Exit_row, Exit_column;

// The rotated offset of each height value, filled as the frame needs them.
struct height_delta {
  vector delta;
  bool valid;
};
std::array<height_delta, 256> Height_deltas;

// Rows of rotated grid points kept between frames so that a frame allocates
// nothing once the grid's size is known.
std::vector<point3d> Row_starts, Row_a, Row_b;

uint8_t height_at(int i, int j) {
  return Terrain_heights[static_cast<size_t>(i) * static_cast<size_t>(Terrain_size) +
                         static_cast<size_t>(j)];
}

fix light_at(int i, int j) {
  return static_cast<fix>(
             Terrain_lights[static_cast<size_t>(i) * static_cast<size_t>(Terrain_size) +
                            static_cast<size_t>(j)])
         << 8;
}

// In the grid's own axes, without Surface_orient: only the light calculation uses these points,
// while drawing works from rotated ones.
vector grid_point(int i, int j) { return {i2f(i) * 40, i2f(height_at(i, j)), i2f(j) * 40}; }

// The points of row i from its rotated start.
void build_row(int i, point3d* out, const vector& delta_j) {
  // ground walks along the row at height 0 and each height goes into a copy; stepping from out[j -
  // 1] would carry one point's height into the next.
  point3d ground = Row_starts[static_cast<size_t>(i)];
  for (int j = 0; j < Terrain_size; j++) {
    if (j > 0) {
      point3d next;
      point3d_add_delta(&next, &ground, &delta_j);
      ground = next;
    }
    point3d_add_delta(&out[j], &ground, terrain_height_delta(height_at(i, j)));
  }
}

}  // namespace

int terrain_set_heights(const uint8_t* heights, int size) {
  if (size < TERRAIN_MIN_SIZE) return 0;
  const size_t n = static_cast<size_t>(size) * static_cast<size_t>(size);
  Terrain_heights.assign(heights, heights + n);
  Terrain_size = size;
  const uint8_t least = *std::min_element(Terrain_heights.begin(), Terrain_heights.end());
  // Heights of 12, 20 and 15 become 0, 8 and 3.
  for (uint8_t& h : Terrain_heights) h = static_cast<uint8_t>(h - least);
  terrain_build_lights();
  return 1;
}

int terrain_load_heights(const char* filename) {
  bitmap bm;
  const int result = iff_load(filename, &bm, BITMAP_LINEAR, nullptr);
  if (result != IFF_NO_ERROR) {
    debug_log(0, "File %s - IFF error: %s", filename, iff_error_text(result));
    error_fatal("File %s - IFF error: %s", filename, iff_error_text(result));
  }
  int loaded = 0;
  if (bm.w != bm.h || bm.w < TERRAIN_MIN_SIZE) {
    warning("Exit terrain heights %s are %dx%d: a square of %d or more points is needed", filename,
            bm.w, bm.h, TERRAIN_MIN_SIZE);
  } else {
    // Lines may be padded: the square is copied line by line.
    std::vector<uint8_t> square(static_cast<size_t>(bm.w) * static_cast<size_t>(bm.w));
    for (int i = 0; i < bm.h; i++)
      std::copy_n(bm.data + static_cast<size_t>(i) * static_cast<size_t>(bm.row_size), bm.w,
                  square.begin() + static_cast<ptrdiff_t>(i) * bm.w);
    loaded = terrain_set_heights(square.data(), bm.w);
  }
  bitmap_free_data(&bm);
  return loaded;
}

fix terrain_point_light(int i, int j) {
  const vector p = grid_point(i, j);
  // The neighbours go round the point in order, so each pair in turn makes with p one of the six
  // triangles meeting there, split along the same p1-p3 diagonal as in terrain_draw_cell. The
  // modulo below closes the ring.
  const std::array<vector, 6> q = {grid_point(i - 1, j),     grid_point(i, j - 1),
                                   grid_point(i + 1, j - 1), grid_point(i + 1, j),
                                   grid_point(i, j + 1),     grid_point(i - 1, j + 1)};
  fix sum = 0;
  for (size_t k = 0; k < q.size(); k++) {
    vector n;
    vec_normal(&n, &p, &q[k], &q[(k + 1) % q.size()]);
    sum -= vec_dot(&n, &Terrain_light_vector);
  }
  return sum / 6;
}

void terrain_build_lights() {
  const int n = Terrain_size;
  Terrain_lights.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
  std::vector<fix> lights(Terrain_lights.size(), 0);
  fix least = INT_MAX, greatest = 0;
  for (int i = 1; i < n - 1; i++)
    for (int j = 1; j < n - 1; j++) {
      const fix l = terrain_point_light(i, j);
      lights[static_cast<size_t>(i * n + j)] = l;
      least = std::min(least, l);
      greatest = std::max(greatest, l);
    }
  for (int i = 1; i < n - 1; i++)
    for (int j = 1; j < n - 1; j++) {
      fix l = lights[static_cast<size_t>(i * n + j)];
      // With lights from 0x4000 to 0xc000, a light of 0x8000 scales to 0x8000 and is stored as
      // 128. The greatest scales to F1_0, one step too many for a byte, hence 0xff00. Equal lights
      // leave no range to divide by and are stored unscaled.
      if (least != greatest) {
        l = fix_div(l - least, greatest - least);
        if (l >= F1_0) l = 0xff00;
      }
      Terrain_lights[static_cast<size_t>(i * n + j)] =
          static_cast<uint8_t>(std::clamp(l >> 8, 0, 255));
    }
}

const vector* terrain_height_delta(int height) {
  // Each height is rotated at its first use in a frame and then shared. Without the clearing in
  // terrain_render, points would keep offsets from an earlier view.
  height_delta& d = Height_deltas[static_cast<size_t>(height & 0xff)];
  if (!d.valid) {
    vector up;
    vec_copy_scale(&up, &Surface_orient.up, i2f(height & 0xff));
    point3d_rotate_delta(&d.delta, &up);
    d.valid = true;
  }
  return &d.delta;
}

void terrain_draw_cell(int i, int j, point3d* p0, point3d* p1, point3d* p2, point3d* p3) {
  // The picture spans four cells: row 5 runs from u = 1.25 to 1.5. Both triangles list their
  // corners in the same turning sense, which the facing test depends on.
  const fix u0 = i2f(i) / 4, u1 = i2f(i + 1) / 4, v0 = i2f(j) / 4, v1 = i2f(j + 1) / 4;
  point3d* first[3] = {p0, p1, p3};
  const uvl first_uvl[3] = {
      {u0, v0, light_at(i, j)}, {u0, v1, light_at(i, j + 1)}, {u1, v0, light_at(i + 1, j)}};
  draw3d_tmap_if_facing(3, first, first_uvl, &Terrain_picture, nullptr, nullptr);
  point3d* second[3] = {p1, p2, p3};
  const uvl second_uvl[3] = {
      {u0, v1, light_at(i, j + 1)}, {u1, v1, light_at(i + 1, j + 1)}, {u1, v0, light_at(i + 1, j)}};
  draw3d_tmap_if_facing(3, second, second_uvl, &Terrain_picture, nullptr, nullptr);

  // A cell's bit is set even if its triangles faced away. The four may come in any order, and all
  // exist only when the exit is an inner grid point.
  if (Terrain_exit_cells_drawn < 0) return;
  if (i == Exit_row && j == Exit_column) Terrain_exit_cells_drawn |= 1;
  if (i == Exit_row - 1 && j == Exit_column) Terrain_exit_cells_drawn |= 2;
  if (i == Exit_row && j == Exit_column - 1) Terrain_exit_cells_drawn |= 4;
  if (i == Exit_row - 1 && j == Exit_column - 1) Terrain_exit_cells_drawn |= 8;
  if (Terrain_exit_cells_drawn == 15) {
    mine_render(Exit_segment, 0, 0);
    Terrain_exit_cells_drawn = -1;
  }
}

void terrain_render(const vector* origin, int exit_column, int exit_row) {
  const int n = Terrain_size;
  if (n < TERRAIN_MIN_SIZE) return;
  Terrain_exit_cells_drawn = 0;
  Exit_row = exit_row;
  Exit_column = exit_column;
  for (height_delta& d : Height_deltas) d.valid = false;
  Tmap_interpolation_mode = 1;

  const matrix& s = Surface_orient;
  vector step, delta_i, delta_j;
  vec_copy_scale(&step, &s.right, TERRAIN_GRID_SCALE);
  point3d_rotate_delta(&delta_i, &step);
  vec_copy_scale(&step, &s.forward, TERRAIN_GRID_SCALE);
  point3d_rotate_delta(&delta_j, &step);

  vector start = *origin;
  vec_scale_add_to(&start, &s.right, -i2f(exit_row) * 40);
  vec_scale_add_to(&start, &s.forward, -i2f(exit_column) * 40);
  vector rel;
  vec_sub(&rel, &Viewer_object->pos, &start);
  // Dividing fix by fix leaves a whole cell number: 100.0 along right gives 2. A viewer outside
  // the grid counts as at its nearest edge.
  const int vi = std::clamp(vec_dot(&rel, &s.right) / TERRAIN_GRID_SCALE, 0, n - 1);
  const int vj = std::clamp(vec_dot(&rel, &s.forward) / TERRAIN_GRID_SCALE, 0, n - 1);

  const size_t rows = static_cast<size_t>(n);
  Row_starts.resize(rows);
  Row_a.resize(rows);
  Row_b.resize(rows);
  point3d_rotate(&Row_starts[0], &start);
  for (size_t i = 1; i < rows; i++) point3d_add_delta(&Row_starts[i], &Row_starts[i - 1], &delta_i);

  // Cells from the far edges toward the viewer's column; a row's cells
  // between two rows of points.
  auto draw_row = [&](int i, point3d* near_i, point3d* next_i) {
    // With n = 6 and vj = 2 the columns go 0, 1, 4, 3, 2.
    for (int j = 0; j < vj; j++)
      terrain_draw_cell(i, j, &near_i[j], &near_i[j + 1], &next_i[j + 1], &next_i[j]);
    for (int j = n - 2; j >= vj; j--)
      terrain_draw_cell(i, j, &near_i[j], &near_i[j + 1], &next_i[j + 1], &next_i[j]);
  };
  point3d* a = Row_a.data();
  point3d* b = Row_b.data();
  build_row(0, a, delta_j);
  // a holds row i and b row i + 1; the swap passes the shared row on, so it is not built again.
  for (int i = 0; i < vi; i++) {
    build_row(i + 1, b, delta_j);
    draw_row(i, a, b);
    std::swap(a, b);
  }
  build_row(n - 1, b, delta_j);
  // Coming from the far side, b is the row already built and a the new one, so draw_row still gets
  // row i first.
  for (int i = n - 2; i >= vi; i--) {
    build_row(i, a, delta_j);
    draw_row(i, a, b);
    std::swap(a, b);
  }
}
