#pragma once
// A double-precision rasteriser written from the geometry, for comparing
// the texture mapper with: polygons are given in view space, projected onto
// a w x h canvas (x = w/2 + X/Z x w/2, y = h/2 - Y/Z x h/2); a pixel (X, Y)
// is covered when its centre (X + 0.5, Y + 0.5) lies inside the projected
// polygon, its texture
// coordinates come from intersecting the eye ray with the polygon's plane,
// and its light is interpolated linearly in screen space (Gouraud).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "p3d_fixture.h"

namespace p3d {

struct ref_vertex {
  double X, Y, Z;  // view space
  double u, v, l;
};

struct ref_polygon {
  std::vector<ref_vertex> v;
};

struct ref_pixel {
  bool covered = false;
  double u = 0, v = 0, l = 0;
};

struct ref_image {
  int w = 0, h = 0;
  std::vector<ref_pixel> px;
  ref_pixel& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
};

inline double dot3(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Builds a planar polygon from screen positions: depths of the first three
// vertices, u and v of the first three (the rest follow from the plane's
// affine texture map) and a light per vertex.
inline ref_polygon make_screen_polygon(int w, int h,
                                       const std::vector<std::pair<double, double>>& screen,
                                       const double z[3], const double uv[3][2],
                                       const std::vector<double>& light) {
  const double hw = w / 2.0, hh = h / 2.0;
  ref_polygon p;
  auto dir = [&](double sx, double sy, double* d) {
    d[0] = (sx - hw) / hw;
    d[1] = (hh - sy) / hh;
    d[2] = 1.0;
  };
  double P[3][3];
  for (int i = 0; i < 3; i++) {
    double d[3];
    dir(screen[i].first, screen[i].second, d);
    for (int k = 0; k < 3; k++) P[i][k] = d[k] * z[i];
  }
  double e1[3], e2[3], n[3];
  for (int k = 0; k < 3; k++) {
    e1[k] = P[1][k] - P[0][k];
    e2[k] = P[2][k] - P[0][k];
  }
  n[0] = e1[1] * e2[2] - e1[2] * e2[1];
  n[1] = e1[2] * e2[0] - e1[0] * e2[2];
  n[2] = e1[0] * e2[1] - e1[1] * e2[0];
  const double c = dot3(n, P[0]);
  const double a11 = dot3(e1, e1), a12 = dot3(e1, e2), a22 = dot3(e2, e2),
               det = a11 * a22 - a12 * a12;
  for (size_t i = 0; i < screen.size(); i++) {
    double d[3];
    dir(screen[i].first, screen[i].second, d);
    const double t = c / dot3(n, d);
    double Q[3] = {d[0] * t, d[1] * t, d[2] * t}, wv[3];
    for (int k = 0; k < 3; k++) wv[k] = Q[k] - P[0][k];
    const double b1 = dot3(wv, e1), b2 = dot3(wv, e2);
    const double al = (a22 * b1 - a12 * b2) / det, be = (a11 * b2 - a12 * b1) / det;
    ref_vertex rv;
    rv.X = Q[0];
    rv.Y = Q[1];
    rv.Z = Q[2];
    rv.u = uv[0][0] + al * (uv[1][0] - uv[0][0]) + be * (uv[2][0] - uv[0][0]);
    rv.v = uv[0][1] + al * (uv[1][1] - uv[0][1]) + be * (uv[2][1] - uv[0][1]);
    rv.l = light[i];
    p.v.push_back(rv);
  }
  return p;
}

inline ref_image ref_render(const ref_polygon& poly, int w, int h) {
  ref_image img;
  img.w = w;
  img.h = h;
  img.px.assign(static_cast<size_t>(w) * h, ref_pixel{});
  const double hw = w / 2.0, hh = h / 2.0;
  const size_t n = poly.v.size();
  std::vector<double> sx(n), sy(n);
  for (size_t i = 0; i < n; i++) {
    sx[i] = hw + poly.v[i].X / poly.v[i].Z * hw;
    sy[i] = hh - poly.v[i].Y / poly.v[i].Z * hh;
  }
  // Plane and affine texture map of the polygon in view space.
  const ref_vertex &A = poly.v[0], &B = poly.v[1], &C = poly.v[2];
  double e1[3] = {B.X - A.X, B.Y - A.Y, B.Z - A.Z}, e2[3] = {C.X - A.X, C.Y - A.Y, C.Z - A.Z},
         nrm[3];
  nrm[0] = e1[1] * e2[2] - e1[2] * e2[1];
  nrm[1] = e1[2] * e2[0] - e1[0] * e2[2];
  nrm[2] = e1[0] * e2[1] - e1[1] * e2[0];
  const double P0[3] = {A.X, A.Y, A.Z};
  const double c = dot3(nrm, P0);
  const double a11 = dot3(e1, e1), a12 = dot3(e1, e2), a22 = dot3(e2, e2),
               det = a11 * a22 - a12 * a12;
  for (int y = 0; y < h; y++) {
    const double ys = y + 0.5;
    double xa = 1e30, xb = -1e30;
    for (size_t i = 0; i < n; i++) {
      const size_t j = (i + 1) % n;
      const double y0 = sy[i], y1 = sy[j];
      if ((ys < std::min(y0, y1)) || (ys > std::max(y0, y1)) || y0 == y1) continue;
      const double x = sx[i] + (ys - y0) / (y1 - y0) * (sx[j] - sx[i]);
      xa = std::min(xa, x);
      xb = std::max(xb, x);
    }
    if (xa > xb) continue;
    for (int x = 0; x < w; x++) {
      const double xs = x + 0.5;
      if (xs < xa || xs > xb) continue;
      ref_pixel& p = img.at(x, y);
      p.covered = true;
      const double d[3] = {(xs - hw) / hw, (hh - ys) / hh, 1.0};
      const double t = c / dot3(nrm, d);
      const double wv[3] = {d[0] * t - A.X, d[1] * t - A.Y, d[2] * t - A.Z};
      const double b1 = dot3(wv, e1), b2 = dot3(wv, e2);
      const double al = (a22 * b1 - a12 * b2) / det, be = (a11 * b2 - a12 * b1) / det;
      p.u = A.u + al * (B.u - A.u) + be * (C.u - A.u);
      p.v = A.v + al * (B.v - A.v) + be * (C.v - A.v);
      // Light: screen-space barycentric coordinates of the first triangle.
      const double den = (sy[1] - sy[2]) * (sx[0] - sx[2]) + (sx[2] - sx[1]) * (sy[0] - sy[2]);
      const double w0 = ((sy[1] - sy[2]) * (xs - sx[2]) + (sx[2] - sx[1]) * (ys - sy[2])) / den;
      const double w1 = ((sy[2] - sy[0]) * (xs - sx[2]) + (sx[0] - sx[2]) * (ys - sy[2])) / den;
      p.l = w0 * A.l + w1 * B.l + (1 - w0 - w1) * C.l;
    }
  }
  return img;
}

// Texel of a coordinate: floor(c x 64) modulo 64.
inline int ref_texel(double c) {
  const long t = static_cast<long>(std::floor(c * 64.0));
  return static_cast<int>(((t % 64) + 64) % 64);
}
inline int texel_distance(int a, int b) {
  const int d = std::abs(a - b) % 64;
  return std::min(d, 64 - d);
}
inline int ref_light_row(double l) {
  const int r = static_cast<int>(std::floor(l * 32.0));
  return std::clamp(r, 0, 31);
}

// Screen-space test polygons (clockwise, y down). The mapper starts its
// edges at each vertex's integer row without sub-pixel correction, so the
// vertices sit just above pixel centres (k + 0.5 - 1/256): there the
// mapper's edges and the geometry's agree.
struct case_def {
  const char* name;
  std::vector<std::pair<double, double>> screen;
  double z[3];
  double uv[3][2];
  std::vector<double> light;
};

inline std::vector<case_def> reference_cases() {
  const double e = 0.5 - 1.0 / 256;
  return {
      {"tilted_triangle",
       {{20.3, 10 + e}, {300.7, 40 + e}, {120.2, 190 + e}},
       {2.0, 5.0, 3.0},
       {{0.0, 0.0}, {1.0, 0.2}, {0.3, 1.0}},
       {1.0, 0.2, 0.6}},
      {"receding_triangle",
       {{40.5, 30 + e}, {280.5, 30 + e}, {160.5, 180 + e}},
       {8.0, 8.0, 1.5},
       {{0.0, 0.0}, {1.0, 0.0}, {0.5, 1.0}},
       {0.1, 0.9, 0.5}},
      {"wrapping_triangle",
       {{60.0, 5 + e}, {250.0, 100 + e}, {10.0, 150 + e}},
       {3.0, 2.0, 4.0},
       {{0.5, 0.25}, {1.75, 0.5}, {0.75, 1.5}},
       {0.0, 0.5, 1.0}},
      {"floor_quad",
       {{100.2, 60 + e}, {220.8, 60 + e}, {310.4, 195 + e}, {9.6, 195 + e}},
       {10.0, 10.0, 2.0},
       {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}},
       {0.5, 0.5, 0.5, 0.5}},
      {"wall_quad",
       {{30.1, 20 + e}, {200.9, 50 + e}, {200.9, 150 + e}, {30.1, 180 + e}},
       {2.0, 6.0, 6.0},
       {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}},
       {0.8, 0.8, 0.8, 0.8}},
      // A wall seen up close over the whole canvas: v x z' x 64 runs past
      // 32 bits wherever v is above 8 / z' textures (2/3 at z = 1).
      {"near_wall",
       {{0.2, 0 + e}, {319.8, 0 + e}, {319.8, 199 + e}, {0.2, 199 + e}},
       {0.5, 1.5, 1.5},
       {{0.0, 0.0}, {1.5, 0.0}, {1.5, 2.5}},
       {1.0, 0.25, 0.25, 1.0}},
  };
}

struct row_span {
  int first = -1, last = -1;
};

// Row-end tolerance: both ends within one pixel. The mapper draws the row
// of its bottom vertex as well, so a row that only one side draws must be
// that side's first or last row, next to a row both draw.
inline void expect_coverage(const std::vector<uint8_t>& mine, const ref_image& ref,
                            const std::string& what) {
  const int W = ref.w, H = ref.h;
  std::vector<row_span> a(H), b(H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      if (mine[static_cast<size_t>(y) * W + x]) {
        if (a[y].first < 0) a[y].first = x;
        a[y].last = x;
      }
      if (ref.px[static_cast<size_t>(y) * W + x].covered) {
        if (b[y].first < 0) b[y].first = x;
        b[y].last = x;
      }
    }
  auto both = [&](int y) { return y >= 0 && y < H && a[y].first >= 0 && b[y].first >= 0; };
  auto drawn = [H](const std::vector<row_span>& s, int y) {
    return y >= 0 && y < H && s[y].first >= 0;
  };
  int bad_rows = 0;
  for (int y = 0; y < H; y++) {
    bool ok;
    if (both(y)) {
      ok = std::abs(a[y].first - b[y].first) <= 1 && std::abs(a[y].last - b[y].last) <= 1;
    } else if (a[y].first < 0 && b[y].first < 0) {
      ok = true;
    } else {
      const std::vector<row_span>& s = a[y].first >= 0 ? a : b;
      const bool edge_row = !drawn(s, y - 1) || !drawn(s, y + 1);
      ok = (edge_row && (both(y - 1) || both(y + 1))) || s[y].last - s[y].first <= 1;
    }
    if (!ok && bad_rows++ < 5)
      ADD_FAILURE() << what << ": row " << y << " mapper " << a[y].first << ".." << a[y].last
                    << " reference " << b[y].first << ".." << b[y].last;
  }
  EXPECT_EQ(bad_rows, 0) << what;
}

// Draws the polygon through the 3D path (draw3d_tmap) into c.
inline void draw_ref_polygon(guarded_canvas& c, const ref_polygon& rp, bitmap* bm) {
  std::vector<point3d> pts;
  std::vector<uvl> uvls;
  for (const ref_vertex& v : rp.v) {
    pts.push_back(view_point(v.X, v.Y, v.Z));
    uvls.push_back({to_fix(v.u), to_fix(v.v), to_fix(v.l)});
  }
  std::vector<point3d*> list;
  for (point3d& p : pts) list.push_back(&p);
  c.begin();
  draw3d_tmap(static_cast<int>(list.size()), list.data(), uvls.data(), bm);
  render3d_frame_end();
}

}  // namespace p3d
