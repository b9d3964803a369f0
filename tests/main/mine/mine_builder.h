// Test mines built in code: boxes joined side to side, put straight into
// the mine tables or written into level files by the tests' own writer.
//
// A box has the corner and side conventions of the game: corners 0-3 are its
// back (-z) face, 4-7 its front (+z) face; side 0 is -x, 1 +y, 2 +x, 3 -y,
// 4 +z (front), 5 -z (back). A box behind another shares that one's back
// corners as its front corners. Vertices at the same position are shared,
// and two boxes whose sides have the same four vertices are neighbours.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "support/fix.h"

namespace minebuild {

// What a side carries besides its geometry.
struct SideData {
  int16_t texture = 1;
  uint16_t overlay = 0;
  int wall = -1;
  std::array<uvl, 4> corners{{{0, 0, F1_0}, {F1_0, 0, F1_0}, {F1_0, F1_0, F1_0}, {0, F1_0, F1_0}}};
};

struct Seg {
  std::array<int16_t, 8> v{};
  std::array<int16_t, 6> children{-1, -1, -1, -1, -1, -1};
  std::array<SideData, 6> sides{};
  segment_extra extra{0, -1, 0, 0, F1_0};
};

struct Mine {
  std::vector<vector> verts;
  std::vector<Seg> segs;

  int vertex(const vector& p) {
    for (size_t i = 0; i < verts.size(); i++)
      if (verts[i].x == p.x && verts[i].y == p.y && verts[i].z == p.z) return static_cast<int>(i);
    verts.push_back(p);
    return static_cast<int>(verts.size() - 1);
  }

  // An axis-aligned box from lo to hi (fix); its segment number.
  int box(fix x0, fix y0, fix z0, fix x1, fix y1, fix z1) {
    const vector c[8] = {{x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0},
                         {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}};
    Seg s;
    for (int i = 0; i < 8; i++) s.v[static_cast<size_t>(i)] = static_cast<int16_t>(vertex(c[i]));
    segs.push_back(s);
    return static_cast<int>(segs.size() - 1);
  }
  // A cube of the given edge whose low corner lies at grid cell (i, j, k).
  int cell(int i, int j, int k, fix edge) {
    return box(i * edge, j * edge, k * edge, (i + 1) * edge, (j + 1) * edge, (k + 1) * edge);
  }

  // Joins every pair of sides with the same four vertices.
  void connect() {
    std::map<std::array<int16_t, 4>, std::pair<int, int>> open;
    for (size_t s = 0; s < segs.size(); s++)
      for (int k = 0; k < 6; k++) {
        std::array<int16_t, 4> key;
        for (int i = 0; i < 4; i++)
          key[static_cast<size_t>(i)] = segs[s].v[static_cast<size_t>(Side_corner_indices[k][i])];
        std::sort(key.begin(), key.end());
        auto it = open.find(key);
        if (it == open.end()) {
          open[key] = {static_cast<int>(s), k};
        } else {
          segs[s].children[static_cast<size_t>(k)] = static_cast<int16_t>(it->second.first);
          segs[static_cast<size_t>(it->second.first)]
              .children[static_cast<size_t>(it->second.second)] = static_cast<int16_t>(s);
          open.erase(it);
        }
      }
  }

  // The vertex number of corner c of segment s.
  int corner(int s, int c) const { return segs[static_cast<size_t>(s)].v[static_cast<size_t>(c)]; }
  void move_vertex(int n, fix dx, fix dy, fix dz) {
    verts[static_cast<size_t>(n)].x += dx;
    verts[static_cast<size_t>(n)].y += dy;
    verts[static_cast<size_t>(n)].z += dz;
  }

  // Into the mine tables with the sides' textures and corners (no walls:
  // Num_walls is 0), normals and side types computed. Returns
  // segments_validate_all's count.
  int install() const {
    Num_vertices = static_cast<int>(verts.size());
    Highest_vertex_index = Num_vertices - 1;
    std::copy(verts.begin(), verts.end(), Mine_vertices);
    Num_segments = static_cast<int>(segs.size());
    Highest_segment_index = Num_segments - 1;
    for (size_t i = 0; i < segs.size(); i++) {
      segment& seg = Segment_table[i];
      seg = segment{};
      for (int k = 0; k < 6; k++) {
        const SideData& d = segs[i].sides[static_cast<size_t>(k)];
        seg.children[k] = segs[i].children[static_cast<size_t>(k)];
        seg.sides[k].wall = -1;
        seg.sides[k].texture = d.texture;
        seg.sides[k].overlay = d.overlay;
        for (int c = 0; c < 4; c++) seg.sides[k].corners[c] = d.corners[static_cast<size_t>(c)];
      }
      for (int c = 0; c < 8; c++) seg.verts[c] = segs[i].v[static_cast<size_t>(c)];
      seg.objects = -1;
      Segment_extras[i] = segs[i].extra;
    }
    Num_walls = 0;
    return segments_validate_all();
  }
};

inline constexpr fix EDGE = i2f(20);

// n cubes in a row from z = 0 toward -z: segment i + 1 lies behind i.
inline Mine corridor(int n, fix edge = EDGE) {
  Mine m;
  for (int i = 0; i < n; i++) m.box(0, 0, -(i + 1) * edge, edge, edge, -i * edge);
  m.connect();
  return m;
}

// A corridor of 5 cubes along -z with a branch of 3 cubes leaving the
// middle one (segment 2) through its +x side: segments 5, 6, 7.
inline Mine t_junction(fix edge = EDGE) {
  Mine m = corridor(5, edge);
  for (int i = 1; i <= 3; i++) m.box(i * edge, 0, -3 * edge, (i + 1) * edge, edge, -2 * edge);
  m.connect();
  return m;
}

// n x n x n cubes; cell (i, j, k) is segment (i * n + j) * n + k.
inline Mine grid(int n, fix edge = EDGE) {
  Mine m;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int k = 0; k < n; k++) m.cell(i, j, k, edge);
  m.connect();
  return m;
}

// A wall of the given type on one side of an installed mine; its number.
inline int add_wall(int segnum, int sidenum, uint8_t type, uint8_t flags = 0, uint8_t state = 0) {
  int n = Num_walls++;
  wall& w = Wall_table[n];
  w = wall{};
  w.segnum = segnum;
  w.sidenum = sidenum;
  w.type = type;
  w.flags = flags;
  w.state = state;
  w.linked_wall = -1;
  w.trigger = -1;
  w.clip_num = -1;
  w.controlling_trigger = -1;
  Segment_table[segnum].sides[sidenum].wall = static_cast<int16_t>(n);
  return n;
}

// A wall on both faces of the opening between segment s's side k and its
// neighbour.
inline void add_door(int segnum, int sidenum, uint8_t type, uint8_t flags = 0) {
  add_wall(segnum, sidenum, type, flags);
  int other = Segment_table[segnum].children[sidenum];
  int back = find_connecting_side(&Segment_table[segnum], &Segment_table[other]);
  add_wall(other, back, type, flags);
}

}  // namespace minebuild
