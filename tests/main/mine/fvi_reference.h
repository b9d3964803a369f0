// A double-precision model of the mine for checking the intersection query:
// each side's faces as planar polygons with inward normals computed from the
// vertices, a point ray walked from cell to cell (it leaves a cell through
// the first boundary face it crosses), a ray against spheres, and distances
// from a swept path to a face.
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "main/mine/segment.h"
#include "support/fix.h"

namespace fviref {

struct D3 {
  double x = 0, y = 0, z = 0;
};
inline D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3 operator*(D3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline D3 cross(D3 a, D3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double len(D3 a) { return std::sqrt(dot(a, a)); }
inline D3 d3(const vector& v) { return {f2fl(v.x), f2fl(v.y), f2fl(v.z)}; }
inline vector fixv(D3 a) { return {fl2f(a.x), fl2f(a.y), fl2f(a.z)}; }

struct Face {
  D3 p[4];
  int n = 0;
  D3 normal;  // unit, into the segment
};

inline D3 segment_centre(int segnum) {
  D3 c;
  for (int16_t v : Segment_table[segnum].verts) c = c + d3(Mine_vertices[v]);
  return c * (1.0 / 8);
}

// The faces of a side as the side's type splits it (one or two).
struct SideFaces {
  Face face[2];
  int count = 0;
  const Face* begin() const { return face; }
  const Face* end() const { return face + count; }
};

inline SideFaces side_faces(int segnum, int sidenum) {
  const segment& seg = Segment_table[segnum];
  D3 c[4];
  for (int i = 0; i < 4; i++) c[i] = d3(Mine_vertices[seg.verts[Side_corner_indices[sidenum][i]]]);
  static constexpr int TRI_02[2][3] = {{0, 1, 2}, {0, 2, 3}};
  static constexpr int TRI_13[2][3] = {{0, 1, 3}, {1, 2, 3}};
  const uint8_t type = seg.sides[sidenum].type;
  const D3 centre = segment_centre(segnum);
  SideFaces out;
  out.count = type == SIDE_TYPE_TRI_02 || type == SIDE_TYPE_TRI_13 ? 2 : 1;
  for (int k = 0; k < out.count; k++) {
    Face& f = out.face[k];
    if (out.count == 1) {
      f.n = 4;
      for (int i = 0; i < 4; i++) f.p[i] = c[i];
    } else {
      f.n = 3;
      for (int i = 0; i < 3; i++) f.p[i] = c[(type == SIDE_TYPE_TRI_02 ? TRI_02 : TRI_13)[k][i]];
    }
    D3 n = cross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
    if (f.n == 4) n = n + cross(f.p[2] - f.p[0], f.p[3] - f.p[0]);
    n = n * (1 / len(n));
    if (dot(n, centre - f.p[0]) < 0) n = n * -1;
    f.normal = n;
  }
  return out;
}

// Signed distance of a point on the face's plane from the face's boundary:
// positive inside.
inline double inside_margin(const Face& f, D3 q) {
  double m = std::numeric_limits<double>::max();
  for (int i = 0; i < f.n; i++) {
    D3 a = f.p[i], b = f.p[(i + 1) % f.n];
    D3 e = b - a;
    D3 inward = cross(f.normal, e);
    m = std::min(m, dot(inward, q - a) / len(inward));
  }
  return m;
}

inline double point_segment_distance(D3 p, D3 a, D3 b) {
  D3 e = b - a;
  double t = std::clamp(dot(p - a, e) / dot(e, e), 0.0, 1.0);
  return len(p - (a + e * t));
}

inline double segment_segment_distance(D3 p0, D3 p1, D3 q0, D3 q1) {
  // Sampled coarse-to-fine along the first segment against the exact
  // distance to the second: ample for the margins the tests use.
  double best = std::numeric_limits<double>::max();
  double lo = 0, hi = 1;
  for (int round = 0; round < 6; round++) {
    double best_t = lo;
    for (int i = 0; i <= 32; i++) {
      double t = lo + (hi - lo) * i / 32;
      double d = point_segment_distance(p0 + (p1 - p0) * t, q0, q1);
      if (d < best) best = d, best_t = t;
    }
    double w = (hi - lo) / 16;
    lo = std::max(0.0, best_t - w);
    hi = std::min(1.0, best_t + w);
  }
  return best;
}

inline double point_face_distance(const Face& f, D3 p) {
  double h = dot(f.normal, p - f.p[0]);
  D3 q = p - f.normal * h;
  if (inside_margin(f, q) >= 0) return std::fabs(h);
  double m = std::numeric_limits<double>::max();
  for (int i = 0; i < f.n; i++)
    m = std::min(m, point_segment_distance(p, f.p[i], f.p[(i + 1) % f.n]));
  return m;
}

// Closest approach of the path p0 -> p1 to the face.
inline double path_face_distance(const Face& f, D3 p0, D3 p1) {
  double h0 = dot(f.normal, p0 - f.p[0]), h1 = dot(f.normal, p1 - f.p[0]);
  if ((h0 > 0) != (h1 > 0) && h0 != h1) {
    D3 q = p0 + (p1 - p0) * (h0 / (h0 - h1));
    if (inside_margin(f, q) >= 0) return 0;
  }
  double m = std::min(point_face_distance(f, p0), point_face_distance(f, p1));
  for (int i = 0; i < f.n; i++)
    m = std::min(m, segment_segment_distance(p0, p1, f.p[i], f.p[(i + 1) % f.n]));
  return m;
}

inline constexpr int REF_NONE = 0;
inline constexpr int REF_WALL = 1;
inline constexpr int REF_OBJECT = 2;

struct Hit {
  int kind = REF_NONE;
  D3 point;
  int seg = -1;   // where the ray ends or stops
  int side = -1;  // of a wall
  double t = 1;   // fraction of the move
  // Nearest the ray came to an edge of a face it crossed, and how far its
  // end lies from the planes of its last cell: small values make the
  // answer depend on rounding.
  double edge_margin = std::numeric_limits<double>::max();
  double end_margin = std::numeric_limits<double>::max();
  std::vector<int> path;  // the cells passed, in order
};

// When set, the pass flags of every side as a test took them at some
// moment, used in place of the sides' present state.
inline const int (*Pass_flags_snapshot)[MAX_SIDES_PER_SEGMENT] = nullptr;

// Can the side be flown through (the game's own pass rule).
inline bool side_open(int segnum, int sidenum) {
  const int flags = Pass_flags_snapshot ? Pass_flags_snapshot[segnum][sidenum]
                                        : side_pass_flags(&Segment_table[segnum], sidenum);
  return flags & PASS_FLAG_FLY;
}

// A point moving from p0 (inside segnum) to p1.
inline Hit ray(D3 p0, D3 p1, int segnum) {
  Hit h;
  const D3 d = p1 - p0;
  const double length = len(d);
  double t_in = 0;
  for (int steps = 0; steps < 4 * MAX_SEGMENTS; steps++) {
    h.path.push_back(segnum);
    double best_t = std::numeric_limits<double>::max();
    int best_side = -1;
    double best_margin = 0;
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      for (const Face& f : side_faces(segnum, k)) {
        const double dn = dot(f.normal, d);
        const double h0 = dot(f.normal, p0 - f.p[0]);
        if (dn >= 0) continue;
        const double t = h0 / -dn;
        if (t < t_in - 1e-9) continue;
        const double margin = inside_margin(f, p0 + d * t);
        if (margin < -1e-7) continue;
        if (t < best_t) best_t = t, best_side = k, best_margin = margin;
      }
    if (best_side == -1 || best_t > 1) {
      for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
        for (const Face& f : side_faces(segnum, k))
          h.end_margin = std::min(h.end_margin, std::fabs(dot(f.normal, p1 - f.p[0])));
      h.kind = REF_NONE;
      h.point = p1;
      h.seg = segnum;
      return h;
    }
    h.edge_margin = std::min(h.edge_margin, best_margin);
    h.end_margin = std::min(h.end_margin, (1 - best_t) * length);
    if (!side_open(segnum, best_side)) {
      h.kind = REF_WALL;
      h.point = p0 + d * best_t;
      h.seg = segnum;
      h.side = best_side;
      h.t = best_t;
      return h;
    }
    segnum = Segment_table[segnum].children[best_side];
    t_in = best_t;
  }
  h.seg = -1;
  return h;
}

// Where the line p0 -> p1 enters the sphere, as a fraction of the move; a
// negative value when it does not within the move.
inline double sphere_entry(D3 p0, D3 p1, D3 centre, double r) {
  D3 d = p1 - p0, w = p0 - centre;
  double a = dot(d, d), b = 2 * dot(w, d), c = dot(w, w) - r * r;
  double disc = b * b - 4 * a * c;
  if (a == 0 || disc < 0) return -1;
  double t = (-b - std::sqrt(disc)) / (2 * a);
  return t >= 0 && t <= 1 ? t : -1;
}

}  // namespace fviref
