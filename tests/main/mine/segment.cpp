// Segments and sides: side types and normals, the containment test against
// an exact plane test, pass flags and centres.
#include "main/mine/segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "graphics/gr.h"
#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/mine/wall.h"
#include "mine_builder.h"

namespace {

using minebuild::EDGE;

// The distance plane_distance gives, computed exactly: the products are
// exact in a double (each below 2^49) and the sum is floored like the fix
// accumulator.
int64_t exact_plane_distance(const vector& p, const vector& n, const vector& q) {
  double s = static_cast<double>(p.x - q.x) * n.x + static_cast<double>(p.y - q.y) * n.y +
             static_cast<double>(p.z - q.z) * n.z;
  return static_cast<int64_t>(std::floor(s / 65536.0));
}

// The containment rules, written from the geometry: which faces the point
// (sphere) lies behind and whether each two-face side bends toward the
// inside.
segment_masks reference_masks(const vector& p, int segnum, fix r) {
  const segment& seg = Segment_table[segnum];
  segment_masks m{0, 0, 0};
  for (int k = 0; k < 6; k++) {
    const side& s = seg.sides[k];
    int v[6];
    int faces;
    side_face_vertex_lists(&faces, v, segnum, k);
    int pp;
    if (faces == 2) {
      pp = std::min(v[0], v[2]);
    } else {
      int16_t q[4];
      side_vertex_numbers(q, segnum, k);
      pp = *std::min_element(q, q + 4);
    }
    const vector& q = Mine_vertices[pp];
    int centre = 0, sphere = 0;
    for (int f = 0; f < faces; f++) {
      int64_t d = exact_plane_distance(p, s.normals[f], q);
      if (d < -250) centre++;
      if (d - r < -250) {
        m.face_mask |= static_cast<uint16_t>(1 << (2 * k + f));
        sphere++;
      }
    }
    int need = 1;
    if (faces == 2) {
      int64_t bend = v[4] < v[1] ? exact_plane_distance(Mine_vertices[v[4]], s.normals[0], q)
                                 : exact_plane_distance(Mine_vertices[v[1]], s.normals[1], q);
      need = bend > 250 ? 1 : 2;
    }
    if (sphere >= need) m.side_mask |= static_cast<uint8_t>(1 << k);
    if (centre >= need) m.center_mask |= static_cast<uint8_t>(1 << k);
  }
  return m;
}

// Every normal is a unit vector pointing into the segment: the segment's
// centre lies in front of every face.
void expect_inward_unit_normals(int segnum) {
  vector c;
  segment_center_point(&c, &Segment_table[segnum]);
  for (int k = 0; k < 6; k++) {
    const side& s = Segment_table[segnum].sides[k];
    vector sc;
    side_center_point(&sc, &Segment_table[segnum], k);
    for (int f = 0; f < side_num_faces(&s); f++) {
      const vector& n = s.normals[f];
      double len = std::sqrt(f2fl(n.x) * f2fl(n.x) + f2fl(n.y) * f2fl(n.y) + f2fl(n.z) * f2fl(n.z));
      EXPECT_NEAR(len, 1.0, 1e-4) << "segment " << segnum << " side " << k;
      EXPECT_GT(plane_distance(&c, &n, &sc), 0) << "segment " << segnum << " side " << k;
    }
  }
}

TEST(Segment, CubeSidesAreQuadsWithAxisNormalsPointingInward) {
  minebuild::corridor(1).install();
  const vector expected[6] = {{F1_0, 0, 0}, {0, -F1_0, 0}, {-F1_0, 0, 0},
                              {0, F1_0, 0}, {0, 0, -F1_0}, {0, 0, F1_0}};
  for (int k = 0; k < 6; k++) {
    const side& s = Segment_table[0].sides[k];
    EXPECT_EQ(s.type, SIDE_TYPE_QUAD);
    for (int f = 0; f < 2; f++) {
      EXPECT_EQ(s.normals[f].x, expected[k].x) << k;
      EXPECT_EQ(s.normals[f].y, expected[k].y) << k;
      EXPECT_EQ(s.normals[f].z, expected[k].z) << k;
    }
  }
  vector c;
  segment_center_point(&c, &Segment_table[0]);
  EXPECT_EQ(c.x, EDGE / 2);
  EXPECT_EQ(c.y, EDGE / 2);
  EXPECT_EQ(c.z, -EDGE / 2);
  side_center_point(&c, &Segment_table[0], 4);
  EXPECT_EQ(c.z, 0);
  EXPECT_EQ(c.x, EDGE / 2);
}

TEST(Segment, ToleranceOfFacePlanesIsExact) {
  minebuild::corridor(1).install();
  struct Case {
    fix x;
    fix radius;
    uint8_t center, side;
    uint16_t face;
  } cases[] = {
      {0, 0, 0, 0, 0},         // on the plane of side 0
      {-250, 0, 0, 0, 0},      // within the tolerance outside
      {-251, 0, 1, 1, 1},      // just past it
      {EDGE / 2, 0, 0, 0, 0},  // the centre
      {100, 350, 0, 0, 0},     // the sphere reaches 250 past the plane
      {100, 351, 0, 1, 1},     // and one more: side and face bit, not the centre
  };
  for (const Case& c : cases) {
    vector p = {c.x, EDGE / 2, -EDGE / 2};
    segment_masks m;
    get_seg_masks(&m, &p, 0, c.radius);
    EXPECT_EQ(m.center_mask, c.center) << c.x << " r " << c.radius;
    EXPECT_EQ(m.side_mask, c.side) << c.x << " r " << c.radius;
    EXPECT_EQ(m.face_mask, c.face) << c.x << " r " << c.radius;
  }
}

// Whether a two-face side bends toward the inside: the off-diagonal corner
// of one face lies more than the tolerance in front of the other face.
bool side_is_convex(int segnum, int sidenum) {
  int faces, v[6];
  side_face_vertex_lists(&faces, v, segnum, sidenum);
  const side& s = Segment_table[segnum].sides[sidenum];
  const vector& q = Mine_vertices[std::min(v[0], v[2])];
  int64_t bend = v[4] < v[1] ? exact_plane_distance(Mine_vertices[v[4]], s.normals[0], q)
                             : exact_plane_distance(Mine_vertices[v[1]], s.normals[1], q);
  return bend > 250;
}

TEST(Segment, PointBehindOneFaceOfBentSideIsOutsideOnlyWhenConvex) {
  // A bent side between two segments bends toward the inside of one of them
  // and away from the other. Each shared corner moved 3.0 either way.
  int convex = 0, bent_out = 0;
  for (int corner = 0; corner < 4; corner++)
    for (fix dz : {i2f(3), -i2f(3)})
      for (auto [segnum, sidenum] : {std::pair{0, 5}, std::pair{1, 4}}) {
        minebuild::Mine m = minebuild::corridor(2);
        m.move_vertex(m.corner(0, corner), 0, 0, dz);
        ASSERT_EQ(m.install(), 0);
        const side& s = Segment_table[segnum].sides[sidenum];
        ASSERT_NE(s.type, SIDE_TYPE_QUAD);
        expect_inward_unit_normals(segnum);
        // A point behind exactly one face: 1.0 behind the middle of a face
        // (where the side bends toward the inside), or just in front of one
        // face at its off-diagonal corner (where it bends away: that corner
        // lies behind the other face).
        int faces, v[6];
        side_face_vertex_lists(&faces, v, segnum, sidenum);
        const vector& q = Mine_vertices[std::min(v[0], v[2])];
        vector p{};
        int face = -1;
        auto consider = [&](const vector& cand) {
          for (int f = 0; f < 2 && face < 0; f++)
            if (exact_plane_distance(cand, s.normals[f], q) < -250 &&
                exact_plane_distance(cand, s.normals[1 - f], q) >= -250) {
              p = cand;
              face = f;
            }
        };
        for (int f = 0; f < 2; f++) {
          vector c = {0, 0, 0};
          for (int i = 0; i < 3; i++) vec_add_to(&c, &Mine_vertices[v[3 * f + i]]);
          c = {c.x / 3, c.y / 3, c.z / 3};
          vec_scale_add_to(&c, &s.normals[f], -F1_0);
          consider(c);
          vector corner_point = Mine_vertices[v[f ? 4 : 1]];
          vec_scale_add_to(&corner_point, &s.normals[f], F1_0 / 64);
          consider(corner_point);
        }
        ASSERT_GE(face, 0) << corner << " " << dz << " " << segnum;
        bool is_convex = side_is_convex(segnum, sidenum);
        (is_convex ? convex : bent_out)++;
        segment_masks mk;
        get_seg_masks(&mk, &p, segnum, 0);
        int bit = 1 << sidenum;
        EXPECT_EQ(mk.center_mask & bit, is_convex ? bit : 0)
            << corner << " " << dz << " " << segnum;
        EXPECT_EQ((mk.face_mask >> (2 * sidenum)) & 3, 1 << face)
            << corner << " " << dz << " " << segnum;
        fix dist[6];
        EXPECT_EQ(get_seg_dists(&p, segnum, dist), mk.center_mask);
        if (is_convex) {
          EXPECT_LT(dist[sidenum], -250);
        }
      }
  EXPECT_GT(convex, 0);
  EXPECT_GT(bent_out, 0);
}

TEST(Segment, MasksAndDistancesMatchExactPlaneTestOnRandomPoints) {
  // A grid whose vertices are shaken, so that many sides bend either way.
  minebuild::Mine m = minebuild::grid(3);
  std::mt19937 rng(7);
  std::uniform_int_distribution<fix> shake(-i2f(4), i2f(4));
  for (size_t i = 0; i < m.verts.size(); i += 2)
    m.move_vertex(static_cast<int>(i), shake(rng), shake(rng), shake(rng));
  ASSERT_EQ(m.install(), 0);
  int two_face = 0, quads = 0;
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int k = 0; k < 6; k++)
      (Segment_table[s].sides[k].type == SIDE_TYPE_QUAD ? quads : two_face)++;
  EXPECT_GT(two_face, 20);
  EXPECT_GT(quads, 0);
  std::uniform_int_distribution<fix> coord(-i2f(5), 3 * EDGE + i2f(5));
  std::uniform_int_distribution<fix> radius(0, i2f(3));
  std::uniform_int_distribution<int> which(0, Highest_segment_index);
  int inside = 0;
  for (int i = 0; i < 20000; i++) {
    vector p = {coord(rng), coord(rng), coord(rng)};
    int s = which(rng);
    fix r = i % 4 ? radius(rng) : 0;
    segment_masks got;
    get_seg_masks(&got, &p, s, r);
    segment_masks want = reference_masks(p, s, r);
    ASSERT_EQ(got.face_mask, want.face_mask) << "point " << i;
    ASSERT_EQ(got.side_mask, want.side_mask) << "point " << i;
    ASSERT_EQ(got.center_mask, want.center_mask) << "point " << i;
    fix dist[6];
    ASSERT_EQ(get_seg_dists(&p, s, dist), got.center_mask);
    for (int k = 0; k < 6; k++)
      if (got.center_mask & (1 << k)) {
        ASSERT_LT(dist[k], -250) << "point " << i << " side " << k;
      }
    inside += got.center_mask == 0;
  }
  EXPECT_GT(inside, 100);
  for (int s = 0; s <= Highest_segment_index; s++) expect_inward_unit_normals(s);
}

TEST(Segment, SharedBentSideHasOneDiagonalAndOppositeNormals) {
  // Every ordering of the corner numbers: rebuild the pair with the bent
  // corner given each of the four shared positions.
  for (int corner = 0; corner < 4; corner++) {
    minebuild::Mine m = minebuild::corridor(2);
    m.move_vertex(m.corner(0, corner), i2f(2), -i2f(3), i2f(1));
    ASSERT_EQ(m.install(), 0);
    // Side 5 of segment 0 is side 4 of segment 1.
    const side& a = Segment_table[0].sides[5];
    const side& b = Segment_table[1].sides[4];
    ASSERT_NE(a.type, SIDE_TYPE_QUAD) << corner;
    ASSERT_NE(b.type, SIDE_TYPE_QUAD) << corner;
    int fa, fb, va[6], vb[6];
    side_face_vertex_lists(&fa, va, 0, 5);
    side_face_vertex_lists(&fb, vb, 1, 4);
    std::array<int, 2> diag_a = {std::min(va[0], va[2]), std::max(va[0], va[2])};
    std::array<int, 2> diag_b = {std::min(vb[0], vb[2]), std::max(vb[0], vb[2])};
    EXPECT_EQ(diag_a, diag_b) << corner;
    // The face of a holding vertex a.v[1] is the face of b holding it too.
    for (int f = 0; f < 2; f++) {
      int off = va[f ? 4 : 1];
      int g = vb[1] == off ? 0 : 1;
      ASSERT_EQ(vb[g ? 4 : 1], off) << corner;
      EXPECT_EQ(a.normals[f].x, -b.normals[g].x) << corner;
      EXPECT_EQ(a.normals[f].y, -b.normals[g].y) << corner;
      EXPECT_EQ(a.normals[f].z, -b.normals[g].z) << corner;
    }
  }
}

TEST(Segment, NearlyFlatSidesStayQuads) {
  // 250 out of plane is flat, whichever corner moves; 2.0 out is not. A
  // corner moved along the side's own plane changes nothing.
  for (int corner = 4; corner < 8; corner++) {
    minebuild::Mine m = minebuild::corridor(1);
    m.move_vertex(m.corner(0, corner), 0, 0, 250);
    ASSERT_EQ(m.install(), 0);
    EXPECT_EQ(Segment_table[0].sides[4].type, SIDE_TYPE_QUAD) << corner;
    EXPECT_EQ(Segment_table[0].sides[4].normals[0].z, Segment_table[0].sides[4].normals[1].z);
    m.move_vertex(m.corner(0, corner), 0, 0, i2f(2));
    ASSERT_EQ(m.install(), 0);
    EXPECT_NE(Segment_table[0].sides[4].type, SIDE_TYPE_QUAD) << corner;
  }
}

// Vertices come from level files: a corner 2^31 out of its side's plane
// (the distance wraps to -2^31, which has no negation) is far out of the
// plane, not within it.
TEST(Segment, ACornerAsFarOutAsTheRangeAllowsIsOutOfPlane) {
  for (int corner = 4; corner < 8; corner++) {
    minebuild::Mine m = minebuild::corridor(1);
    const int other = m.corner(0, corner == 4 ? 5 : 4);
    vector& v = m.verts[static_cast<size_t>(m.corner(0, corner))];
    v.z = static_cast<fix>(static_cast<uint32_t>(m.verts[static_cast<size_t>(other)].z) +
                           0x80000000u);
    m.install();
    EXPECT_NE(Segment_table[0].sides[4].type, SIDE_TYPE_QUAD) << corner;
  }
}

// A point far behind both faces of a bent side: its distance is the mean of
// the two, though their sum is beyond 32 bits.
TEST(Segment, DistancesFarBehindABentSideAreTheMeanOfItsFaces) {
  minebuild::Mine m = minebuild::corridor(1);
  m.move_vertex(m.corner(0, 4), 0, 0, i2f(2));
  ASSERT_EQ(m.install(), 0);
  ASSERT_NE(Segment_table[0].sides[4].type, SIDE_TYPE_QUAD);
  int behind = 0;
  for (fix z : {i2f(32000), -i2f(32000)}) {
    const vector p{i2f(10), i2f(10), z};
    fix dist[MAX_SIDES_PER_SEGMENT];
    const int mask = get_seg_dists(&p, 0, dist);
    if (!(mask & (1 << 4))) continue;
    behind++;
    EXPECT_LT(dist[4], -i2f(31000)) << f2fl(z);
    EXPECT_GT(dist[4], -i2f(32700)) << f2fl(z);
  }
  EXPECT_EQ(behind, 1);
}

TEST(Segment, TriangulationWhoseCornersAreNotClearlyOnOneSideFallsBackToQuad) {
  // One corner of the front side moved at random, often close to the
  // diagonal: the faces are then of very different sizes, so one
  // off-diagonal corner lies far from the other face's plane and the other
  // within the tolerance. Such a side stays a quad; a two-face side always
  // has both corners clearly on one side.
  std::mt19937 rng(11);
  std::uniform_int_distribution<fix> along(0, EDGE);
  std::uniform_int_distribution<fix> out(-200, 200);
  std::uniform_int_distribution<fix> off(-i2f(1), i2f(1));
  int fallbacks = 0, split = 0;
  for (int i = 0; i < 400; i++) {
    minebuild::Mine m = minebuild::corridor(1);
    int c = m.corner(0, 4 + i % 4);
    fix t = along(rng);
    m.verts[static_cast<size_t>(c)] = {t + off(rng), t, out(rng)};
    if (m.install() != 0) continue;
    const side& s = Segment_table[0].sides[4];
    int16_t q[4];
    side_vertex_numbers(q, 0, 4);
    std::sort(q, q + 4);
    // Whether the side is flat by the first test: the fourth vertex against
    // the plane of the three smallest.
    vector n;
    vec_normal(&n, &Mine_vertices[q[0]], &Mine_vertices[q[1]], &Mine_vertices[q[2]]);
    bool flat =
        std::llabs(exact_plane_distance(Mine_vertices[q[3]], n, Mine_vertices[q[0]])) <= 250;
    if (s.type == SIDE_TYPE_QUAD) {
      if (!flat) fallbacks++;
      EXPECT_EQ(s.normals[0].x, s.normals[1].x);
      EXPECT_EQ(s.normals[0].z, s.normals[1].z);
      continue;
    }
    split++;
    int faces, v[6];
    side_face_vertex_lists(&faces, v, 0, 4);
    const vector& p = Mine_vertices[std::min(v[0], v[2])];
    int64_t ta = exact_plane_distance(Mine_vertices[v[1]], s.normals[1], p);
    int64_t tb = exact_plane_distance(Mine_vertices[v[4]], s.normals[0], p);
    EXPECT_TRUE((ta > 250 && tb > 250) || (ta < -251 && tb < -251)) << i << ": " << ta << " " << tb;
  }
  EXPECT_GT(fallbacks, 0);
  EXPECT_GT(split, 0);
}

TEST(Segment, SideWithoutAreaIsCounted) {
  // Corners 4 and 5 of the front side moved onto corners 7 and 6: the side
  // is a line and the segment a wedge.
  minebuild::Mine m = minebuild::corridor(1);
  m.move_vertex(m.corner(0, 4), 0, 0, 0);
  m.verts[static_cast<size_t>(m.corner(0, 4))] = m.verts[static_cast<size_t>(m.corner(0, 7))];
  m.verts[static_cast<size_t>(m.corner(0, 5))] = m.verts[static_cast<size_t>(m.corner(0, 6))];
  EXPECT_GT(m.install(), 0);
  EXPECT_TRUE(side_has_degenerate_face(&Segment_table[0].sides[4]));
  EXPECT_FALSE(side_has_degenerate_face(&Segment_table[0].sides[5]));
}

TEST(Segment, ConnectingSides) {
  minebuild::t_junction().install();
  EXPECT_EQ(find_connecting_side(&Segment_table[0], &Segment_table[1]), 4);
  EXPECT_EQ(find_connecting_side(&Segment_table[1], &Segment_table[0]), 5);
  EXPECT_EQ(find_connecting_side(&Segment_table[2], &Segment_table[5]), 0);
  EXPECT_EQ(find_connecting_side(&Segment_table[5], &Segment_table[2]), 2);
  EXPECT_EQ(find_connecting_side(&Segment_table[0], &Segment_table[4]), -1);
  EXPECT_EQ(find_connecting_side(&Segment_table[3], &Segment_table[3]), -1);
  int16_t v[4];
  side_vertex_numbers(v, 0, 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(v[i], Segment_table[0].verts[Side_corner_indices[4][i]]);
}

TEST(Segment, PassFlagsOfSidesAndWalls) {
  minebuild::corridor(2).install();
  Segment_table[1].children[5] = SEGMENT_OUTSIDE;
  EXPECT_EQ(side_pass_flags(&Segment_table[0], 0), PASS_FLAG_DRAW);
  EXPECT_EQ(side_pass_flags(&Segment_table[1], 5), PASS_FLAG_EXIT);
  EXPECT_EQ(side_pass_flags(&Segment_table[0], 5), PASS_FLAG_FLY | PASS_FLAG_SEE_PAST);
  // Texture 1 is a see-through texture, texture 2 an overlay with holes.
  NumTextures = 3;
  Piggy_bitmap_count = 4;
  for (int t = 0; t < 3; t++) Texture_bitmaps[t] = static_cast<bitmap_ref>(t + 1);
  Piggy_bitmaps[1].flags = 0;
  Piggy_bitmaps[2].flags = BITMAP_TRANSPARENT;
  Piggy_bitmaps[3].flags = BITMAP_SUPER_TRANSPARENT;
  struct Case {
    uint8_t type, flags, state;
    int16_t texture;
    uint16_t overlay;
    int expect;
  } cases[] = {
      {WALL_TYPE_OPEN, 0, 0, 0, 0, 5},
      {WALL_TYPE_ILLUSION, 0, 0, 0, 0, 3},
      {WALL_TYPE_ILLUSION, 0, 0, 1, 0, 7},
      {WALL_TYPE_ILLUSION, WALL_FLAG_ILLUSION_OFF, 0, 0, 0, 5},
      {WALL_TYPE_BLASTABLE, 0, 0, 0, 0, 2},
      {WALL_TYPE_BLASTABLE, 0, 0, 0, 2, 6},
      {WALL_TYPE_BLASTABLE, WALL_FLAG_BLASTED, 0, 0, 0, 7},
      {WALL_TYPE_DOOR, 0, WALL_STATE_CLOSED, 0, 0, 2},
      {WALL_TYPE_DOOR, 0, WALL_STATE_OPENING, 0, 0, 6},
      {WALL_TYPE_DOOR, WALL_FLAG_DOOR_OPENED, WALL_STATE_OPEN, 0, 0, 7},
      {WALL_TYPE_DOOR, 0, WALL_STATE_CLOSED, 0, 2, 6},
      // A see-through base texture under an opaque overlay is not seen through.
      {WALL_TYPE_DOOR, 0, WALL_STATE_CLOSED, 1, 0x4000 | 0, 6},
      {WALL_TYPE_CLOSED, 0, 0, 1, 0, 6},
      {WALL_TYPE_CLOAKED, 0, 0, 0, 0, 22},
      {WALL_TYPE_NORMAL, 0, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    Num_walls = 0;
    minebuild::add_wall(0, 5, c.type, c.flags, c.state);
    Segment_table[0].sides[5].texture = c.texture;
    Segment_table[0].sides[5].overlay = c.overlay;
    EXPECT_EQ(side_pass_flags(&Segment_table[0], 5), c.expect)
        << "type " << int(c.type) << " flags " << int(c.flags) << " state " << int(c.state)
        << " texture " << c.texture << " overlay " << c.overlay;
  }
  // A wall on a side without a neighbour changes nothing.
  Segment_table[0].sides[0].wall = 0;
  EXPECT_EQ(side_pass_flags(&Segment_table[0], 0), PASS_FLAG_DRAW);
}

TEST(SegmentDeathTest, CorruptSideTypesAndNoSegmentAreFatal) {
  minebuild::corridor(1).install();
  Segment_table[0].sides[2].type = 7;
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), side_num_faces(&Segment_table[0].sides[2])),
               "Illegal type = 7");
  int faces, v[6];
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), side_face_corner_lists(&faces, v, 0, 2)),
               kvx_test::literal("Illegal side type (2), type = 7, segment # = 0, side # = 2"));
  EXPECT_DEATH(
      (kvx_test::stdout_to_stderr(), side_face_vertex_lists(&faces, v, 0, 2, "caller.cpp", 12)),
      kvx_test::literal(
          "Illegal side type (3), type = 7, segment # = 0, side # = 2 caller:caller.cpp:12"));
  vector p = {0, 0, 0};
  segment_masks m;
  fix d[6];
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), get_seg_masks(&m, &p, -1, 0)),
               "segnum == -1 in get_seg_masks");
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), get_seg_dists(&p, -1, d)),
               "segnum == -1 in get_seg_dists");
}

}  // namespace
