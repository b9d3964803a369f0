#pragma once
// The texture mapper: textured polygons of projected points, walked edge by
// edge into spans that the scanline routines (graphics/scanline.h) fill.
// Textures are 64 x 64 texels; u and v wrap.
//
// Every row and column is kept inside the canvas (and the perspective
// spans inside the clip window's right and top) by the span set-up, so the
// scanlines never see a pixel outside the target.
#include <cstdint>

#include "graphics/clip3d.h"
#include "graphics/gr.h"
#include "graphics/render3d.h"

// A clipped model polygon: 25 vertices and one more per side plane.
constexpr int TMAP_MAX_VERTICES = CLIP_MAX_VERTICES;
constexpr int TMAP_TEXTURE_SIZE = 64;
constexpr int TMAP_RECIPROCAL_COUNT = 641;

// One vertex in the mapper's formats: z' = 12 / z, u and v in texels, x and
// y in pixels, l in fade rows (all 16.16).
struct tmap_vertex {
  fix z, u, v, x, y, l;
};

struct tmap_polygon {
  int n;
  tmap_vertex v[TMAP_MAX_VERTICES];
};

extern fix Tmap_reciprocals[TMAP_RECIPROCAL_COUNT];
extern int Tmap_reciprocals_ready;
extern uint8_t* Tmap_write_buffer;
extern int Tmap_row_size;
// The canvas the mapper draws into, in pixels.
extern int Tmap_canvas_w;
extern int Tmap_canvas_h;
extern int Tmap_clip_left, Tmap_clip_top, Tmap_clip_right, Tmap_clip_bottom;
extern int Tmap_interpolation_mode;
extern int Tmap_perspective_depth;
extern int Tmap_flat_depth;
extern int Render_segment_depth;
extern int Tmap_lighting_on;
extern int Tmap_lighting_enabled;
extern int Tmap_transparent;

// Span state read by the scanlines.
extern int Span_y, Span_x_left, Span_x_right;
extern fix Span_u, Span_v, Span_z, Span_l;
extern fix Span_du_dx, Span_dv_dx, Span_dz_dx, Span_dl_dx;
extern const uint8_t* Span_texels;

using scanline_fn = void (*)();
extern scanline_fn Tmap_perspective_lit_scanline;
extern scanline_fn Tmap_perspective_unlit_scanline;
extern scanline_fn Tmap_linear_lit_scanline;
extern scanline_fn Tmap_linear_unlit_scanline;

void tmap_draw_polygon(bitmap* bm, int n, point3d** points);
void tmap_set_canvas();
void tmap_init_reciprocals();
// 65536 / d by the table (d < 641) or by division; 1.0 for d <= 0.
fix tmap_reciprocal(int d);
int tmap_prev_vertex(int i, int n);
int tmap_next_vertex(int i, int n);
void tmap_find_y_bounds(const tmap_polygon* p, int* left_top, int* left_bottom, int* right_top,
                        int* right_bottom, int* bottom);
fix tmap_edge_dx_dy(const tmap_polygon* p, int top, int bottom, fix reciprocal);
fix tmap_edge_du_dy(const tmap_polygon* p, int top, int bottom, fix reciprocal);
fix tmap_edge_dv_dy(const tmap_polygon* p, int top, int bottom, fix reciprocal);
void tmap_poly_perspective(const bitmap* bm, const tmap_polygon* p);
void tmap_span_perspective(const bitmap* bm, int y, fix xl, fix xr, fix uzl, fix uzr, fix vzl,
                           fix vzr, fix zl, fix zr, fix ll, fix lr);
void tmap_poly_linear(const bitmap* bm, const tmap_polygon* p);
void tmap_span_linear(const bitmap* bm, int y, fix xl, fix xr, fix ul, fix ur, fix vl, fix vr,
                      fix ll, fix lr);
// Whether the mapper can read the bitmap as a 64 x 64 texture.
bool tmap_texture_usable(const bitmap* bm);

// Walks the edges of a polygon row by row. `Attr` fills the K attributes of
// vertex i (attribute 0 is the screen x); `Row` receives (y, left, right) for
// every row from the top row to `bottom_limit`, skipping the loop's rows
// above `top_limit` and a last row above `last_min`.
namespace tmap_detail {

struct edge_state {
  int top, bottom, bottom_row;
};

inline int vertex_row(const tmap_polygon* p, int i) { return p->v[i].y >> 16; }

inline uint32_t wrap_step(uint32_t a, uint32_t b, fix r) {
  return static_cast<uint32_t>(fix_mul(static_cast<fix>(b - a), r));
}

template <int K, class Attr, class Row>
void walk(const tmap_polygon* p, int top_limit, int bottom_limit, int last_min, Attr attr,
          Row row) {
  const int n = p->n;
  if (n < 1 || n > TMAP_MAX_VERTICES) return;
  int lt, lb, rt, rb, bv;
  tmap_find_y_bounds(p, &lt, &lb, &rt, &rb, &bv);
  const int top = vertex_row(p, lt);
  int bottom = vertex_row(p, bv);
  if (top > bottom_limit) return;
  if (bottom > bottom_limit) bottom = bottom_limit;

  uint32_t left[K], right[K], dleft[K], dright[K];
  auto setup = [&](int a, int b, uint32_t* val, uint32_t* step) {
    uint32_t va[K], vb[K];
    attr(a, va);
    attr(b, vb);
    const fix r = tmap_reciprocal(vertex_row(p, b) - vertex_row(p, a));
    for (int k = 0; k < K; k++) {
      val[k] = va[k];
      step[k] = wrap_step(va[k], vb[k], r);
    }
  };
  setup(lt, lb, left, dleft);
  setup(rt, rb, right, dright);

  for (int y = top; y < bottom; y++) {
    if (y == vertex_row(p, lb)) {
      // Each switch moves at most once round the polygon.
      for (int guard = 0; guard < n; guard++) {
        lt = lb;
        lb = tmap_prev_vertex(lb, n);
        if (y != vertex_row(p, lb)) break;
      }
      setup(lt, lb, left, dleft);
    }
    if (y == vertex_row(p, rb)) {
      for (int guard = 0; guard < n; guard++) {
        rt = rb;
        rb = tmap_next_vertex(rb, n);
        if (y != vertex_row(p, rb)) break;
      }
      setup(rt, rb, right, dright);
    }
    if (y >= top_limit) row(y, left, right);
    for (int k = 0; k < K; k++) {
      left[k] += dleft[k];
      right[k] += dright[k];
    }
  }
  if (bottom >= last_min) row(bottom, left, right);
}

}  // namespace tmap_detail
