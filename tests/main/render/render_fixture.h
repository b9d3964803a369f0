// Shared set-up of the renderer tests: plain textures registered as wall
// textures, a viewer in a mine, a canvas to render into, an ID render that
// records which side covers each pixel through the 3D library's textured
// drawing hook, and a double-precision ray cast through the mine that says
// which side each pixel should show.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/draw3d.h"
#include "graphics/flat.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "graphics/texmap.h"
#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/render/frame.h"
#include "main/render/render.h"
#include "main/render/renderlist.h"

namespace rfix {

constexpr int W = 320, H = 200;

// A canvas of its own (the render target of a test).
struct target {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(W * H, 0);
  canvas cv{};
  target() { canvas_init(&cv, pixels.data(), BITMAP_LINEAR, W, H); }
};

// n plain 64 x 64 wall textures, texture i of colour 10 + i.
struct plain_textures {
  std::vector<std::unique_ptr<std::vector<uint8_t>>> pixels;
  explicit plain_textures(int n) {
    piggy_tables_init();
    NumTextures = 0;
    for (int i = 0; i < n; i++) {
      pixels.push_back(
          std::make_unique<std::vector<uint8_t>>(64 * 64, static_cast<uint8_t>(10 + i)));
      bitmap bm{};
      bm.w = bm.h = bm.row_size = 64;
      bm.avg_color = static_cast<uint8_t>(10 + i);
      bm.data = pixels.back()->data();
      const bitmap_ref ref = piggy_add_bitmap(&bm, kvx_test::numbered("plain", i).c_str());
      Piggy_bitmap_offsets[ref] = 0;
      Texture_bitmaps[NumTextures++] = ref;
    }
  }
  ~plain_textures() { NumTextures = 0; }
};

// The local ship as the viewer, at a place of a segment, not linked to it.
inline void place_viewer(int segnum, const vector& pos, const matrix& orient) {
  object& o = *Local_player_object;
  o = object{};
  o.type = OBJECT_TYPE_PLAYER;
  o.render_type = RENDER_TYPE_NONE;
  o.segnum = static_cast<int16_t>(segnum);
  o.next = o.prev = -1;
  o.attached_obj = -1;
  o.pos = pos;
  o.orient = orient;
  Viewer_object = &o;
}

inline matrix identity() { return matrix{{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}}; }

// Renders the viewer's view into the target through the scene render.
inline void render_view(target& t) {
  canvas_select(&t.cv);
  render_scene(0, 0);
}

// ---- ID render --------------------------------------------------------

// Per pixel: 0 nothing, else segment x 6 + side + 1 of the face drawn last.
inline std::vector<uint16_t> Id_pixels(W* H, 0);

inline int id_row(int y, fix xl, fix xr) {
  if (xr < xl || y < Tmap_clip_top || y > Tmap_clip_bottom || y < 0 || y >= H) return 0;
  int x1 = xl >> 16, x2 = xr >> 16;
  if (x1 < Tmap_clip_left) x1 = Tmap_clip_left;
  if (x2 > Tmap_clip_right) x2 = Tmap_clip_right;
  if (x1 < 0) x1 = 0;
  if (x2 > W - 1) x2 = W - 1;
  const uint16_t id = static_cast<uint16_t>(Render_face_segment * 6 + Render_face_side + 1);
  for (int x = x1; x <= x2; x++) Id_pixels[static_cast<size_t>(y * W + x)] = id;
  return 0;
}

inline void id_tmap(bitmap*, int n, point3d** points) {
  if (Render_face_segment < 0) return;  // objects are not part of the ID picture
  fix pts[2 * TMAP_MAX_VERTICES];
  for (int i = 0; i < n; i++) {
    pts[2 * i] = points[i]->sx;
    pts[2 * i + 1] = points[i]->sy;
  }
  flat_fill_polygon_rows(n, pts, id_row);
}

// Renders the view as IDs: every face drawn in its own "colour".
inline void render_ids(target& t) {
  std::fill(Id_pixels.begin(), Id_pixels.end(), uint16_t{0});
  render3d_set_hooks(id_tmap, nullptr, nullptr);
  render_view(t);
  render3d_set_hooks(nullptr, nullptr, nullptr);
}

// ---- The ray oracle ---------------------------------------------------

struct dvec {
  double x, y, z;
};
inline dvec dv(const vector& v) { return {v.x / 65536.0, v.y / 65536.0, v.z / 65536.0}; }
inline dvec operator-(dvec a, dvec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline dvec operator+(dvec a, dvec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline dvec operator*(dvec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double dot(dvec a, dvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline dvec cross(dvec a, dvec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Distance along the ray to the triangle, or -1.
inline double ray_triangle(dvec o, dvec d, dvec a, dvec b, dvec c) {
  const dvec e1 = b - a, e2 = c - a, p = cross(d, e2);
  const double det = dot(e1, p);
  if (std::fabs(det) < 1e-12) return -1;
  const double inv = 1.0 / det;
  const dvec s = o - a;
  const double u = dot(s, p) * inv;
  if (u < -1e-9 || u > 1 + 1e-9) return -1;
  const dvec q = cross(s, e1);
  const double v = dot(d, q) * inv;
  if (v < -1e-9 || u + v > 1 + 1e-9) return -1;
  return dot(e2, q) * inv;
}

// The ID of the first side the ray from the eye meets that is drawn,
// passing through the sides that can be seen past; 0 when that is a side
// not drawn, -1 when the ray is lost (it grazes an edge or leaves the
// render list's reach).
inline int ray_first_side(int start, dvec eye, dvec d, int max_segments = 500) {
  int seg = start, entry_side = -1;
  double t_in = 0;
  for (int steps = 0; steps < max_segments; steps++) {
    double best = 1e300;
    int best_side = -1;
    for (int s = 0; s < 6; s++) {
      if (s == entry_side) continue;
      const side& sd = Segment_table[seg].sides[s];
      int16_t v[4];
      side_vertex_numbers(v, seg, s);
      dvec p[4];
      for (int i = 0; i < 4; i++) p[i] = dv(Mine_vertices[v[i]]);
      const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
      const int tri13[2][3] = {{0, 1, 3}, {1, 2, 3}};
      const auto& tt = sd.type == SIDE_TYPE_TRI_13 ? tri13 : tri;
      for (const auto& f : tt) {
        const double t = ray_triangle(eye, d, p[f[0]], p[f[1]], p[f[2]]);
        if (t > t_in + 1e-7 && t < best) {
          best = t;
          best_side = s;
        }
      }
    }
    if (best_side < 0) return -1;
    const int flags = side_pass_flags(&Segment_table[seg], best_side);
    if (flags & PASS_FLAG_DRAW) return seg * 6 + best_side + 1;
    if (!(flags & PASS_FLAG_SEE_PAST)) return 0;
    const int child = Segment_table[seg].children[best_side];
    entry_side = find_connecting_side(&Segment_table[seg], &Segment_table[child]);
    seg = child;
    t_in = best;
  }
  return -1;
}

// The oracle's picture of the view last rendered (its eye, orientation and
// projection as the 3D library set them).
inline std::vector<int> oracle_ids(int start) {
  std::vector<int> ids(W * H, -1);
  const object& v = *Viewer_object;
  const dvec eye = dv(View_position);
  const dvec right = dv(v.orient.right), up = dv(v.orient.up), fwd = dv(v.orient.forward);
  const double sx = Render3d_matrix_scale.x / 65536.0, sy = Render3d_matrix_scale.y / 65536.0,
               sz = Render3d_matrix_scale.z / 65536.0;
  const double hw = Render3d_half_width / 65536.0, hh = Render3d_half_height / 65536.0;
  for (int py = 0; py < H; py++)
    for (int px = 0; px < W; px++) {
      const double a = (px + 0.5 - hw) / hw, b = (hh - (py + 0.5)) / hh;
      const dvec d = right * (a / sx) + up * (b / sy) + fwd * (1.0 / sz);
      ids[static_cast<size_t>(py * W + px)] = ray_first_side(start, eye, d);
    }
  return ids;
}

struct comparison {
  int checked = 0, wrong = 0, first_x = -1, first_y = -1, want = 0, got = 0;
};

// Pixels whose 3 x 3 neighbourhood shows one side in the oracle's picture
// must show that side in the ID picture.
inline comparison compare_ids(const std::vector<int>& oracle) {
  comparison c;
  for (int y = 1; y < H - 1; y++)
    for (int x = 1; x < W - 1; x++) {
      const int want = oracle[static_cast<size_t>(y * W + x)];
      if (want < 0) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; dy++)
        for (int dx = -1; dx <= 1; dx++)
          if (oracle[static_cast<size_t>((y + dy) * W + x + dx)] != want) edge = true;
      if (edge) continue;
      c.checked++;
      const int got = Id_pixels[static_cast<size_t>(y * W + x)];
      if (got != want) {
        if (c.wrong++ == 0) {
          c.first_x = x;
          c.first_y = y;
          c.want = want;
          c.got = got;
        }
      }
    }
  return c;
}

}  // namespace rfix
