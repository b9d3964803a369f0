// Clipping against the side planes and the 3D drawing operations: random
// polygons against a double-precision Sutherland-Hodgman reference, the
// temporary-point pool, the bounds of the lists, lines, spheres and rods.
#include "graphics/clip3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "graphics/draw.h"
#include "graphics/draw3d.h"
#include "graphics/flat.h"
#include "p3d_fixture.h"

using namespace p3d;

namespace {

struct dvec {
  double x, y, z, u, v, l;
};

// Clips against x <= z, x >= -z, y <= z, y >= -z in turn (left, right,
// bottom, top as the pipeline orders them).
std::vector<dvec> sutherland_hodgman(std::vector<dvec> poly) {
  auto dist = [](int plane, const dvec& p) {
    switch (plane) {
      case 0: return -p.x - p.z;  // left: outside when > 0
      case 1: return p.x - p.z;
      case 2: return -p.y - p.z;
      default: return p.y - p.z;
    }
  };
  for (int plane = 0; plane < 4; plane++) {
    std::vector<dvec> out;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; i++) {
      const dvec& a = poly[i];
      const dvec& b = poly[(i + 1) % n];
      const double da = dist(plane, a), db = dist(plane, b);
      if (da <= 0) out.push_back(a);
      if ((da <= 0) != (db <= 0)) {
        const double t = da / (da - db);
        out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                       a.u + t * (b.u - a.u), a.v + t * (b.v - a.v), a.l + t * (b.l - a.l)});
      }
    }
    poly = out;
    if (poly.empty()) break;
  }
  return poly;
}

std::vector<dvec> without_repeats(const std::vector<dvec>& in) {
  auto same = [](const dvec& a, const dvec& b) {
    return std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) < 1e-3 &&
           std::fabs(a.z - b.z) < 1e-3;
  };
  std::vector<dvec> out;
  for (const dvec& d : in)
    if (out.empty() || !same(out.back(), d)) out.push_back(d);
  while (out.size() > 1 && same(out.front(), out.back())) out.pop_back();
  return out;
}

// The convex polygon of n random points on an ellipse in a random plane.
std::vector<dvec> random_polygon(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  const double cx = U(rng) * 3, cy = U(rng) * 3, cz = U(rng) * 3 + 2.5;
  const double ax = U(rng) * 3, ay = U(rng) * 3, az = U(rng) * 2;
  const double bx = U(rng) * 3, by = U(rng) * 3, bz = U(rng) * 2;
  std::vector<double> angles;
  for (int i = 0; i < n; i++) angles.push_back((U(rng) + 1) * M_PI);
  std::sort(angles.begin(), angles.end());
  std::vector<dvec> p;
  for (double t : angles) {
    const double c = std::cos(t), s = std::sin(t);
    p.push_back(
        {cx + ax * c + bx * s, cy + ay * c + by * s, cz + az * c + bz * s, c, s, (c + 1) / 2});
  }
  return p;
}

// Captures what reaches the textured hook.
std::vector<point3d> Hook_points;
int Hook_calls;
void capture_tmap(bitmap*, int n, point3d** pts) {
  Hook_calls++;
  Hook_points.clear();
  for (int i = 0; i < n; i++) Hook_points.push_back(*pts[i]);
}
int Flat_calls, Flat_count;
void capture_flat(int n, const fix*) {
  Flat_calls++;
  Flat_count = n;
}
int Line_calls;
int capture_line(fix, fix, fix, fix) {
  Line_calls++;
  return 0x107;
}

class Clip : public ::testing::Test {
 protected:
  guarded_canvas c{320, 200};
  coord_texture tex{0};
  void SetUp() override {
    reset_mapper_state();
    c.begin();
    render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
    render3d_set_hooks(capture_tmap, capture_flat, capture_line);
    Hook_calls = Flat_calls = Line_calls = 0;
  }
  void TearDown() override {
    render3d_set_hooks(nullptr, nullptr, nullptr);
    render3d_frame_end();
  }
  int tmap(std::vector<point3d>& pts) {
    std::vector<point3d*> list;
    std::vector<uvl> uvls;
    for (point3d& p : pts) {
      list.push_back(&p);
      uvls.push_back({p.u, p.v, p.l});
    }
    return draw3d_tmap(static_cast<int>(list.size()), list.data(), uvls.data(), &tex.bm);
  }
};

TEST_F(Clip, RandomPolygonsMatchSutherlandHodgman) {
  std::mt19937 rng(1234);
  int clipped = 0, vanished = 0;
  for (int iter = 0; iter < 3000; iter++) {
    const int n = 3 + static_cast<int>(rng() % 10);
    const std::vector<dvec> poly = random_polygon(rng, n);
    std::vector<point3d> pts;
    for (const dvec& d : poly) {
      point3d p = view_point(d.x, d.y, d.z);
      p.u = to_fix(d.u);
      p.v = to_fix(d.v);
      p.l = to_fix(d.l);
      pts.push_back(p);
    }
    uint8_t or_codes = 0;
    for (const point3d& p : pts) or_codes |= p.codes;
    Hook_calls = 0;
    tmap(pts);
    ASSERT_EQ(Temp_points_taken, 0);
    const std::vector<dvec> ref_all = sutherland_hodgman(poly);
    if (Hook_calls == 0) {
      const std::vector<dvec>& ref = ref_all;
      // Nothing drawn: the reference has no area inside the view either
      // (or it touches the eye, where nothing projects).
      double area = 0;
      for (size_t i = 0; i + 2 < ref.size(); i++) {
        const dvec &a = ref[0], &b = ref[i + 1], &c2 = ref[i + 2];
        area += std::fabs((b.x / b.z - a.x / a.z) * (c2.y / c2.z - a.y / a.z) -
                          (b.y / b.z - a.y / a.z) * (c2.x / c2.z - a.x / a.z));
      }
      EXPECT_LT(area, 1e-3) << "iteration " << iter;
      vanished++;
      continue;
    }
    if (or_codes) clipped++;
    // A crossing at the corner of two planes can come out twice (in either
    // clipper): repeated vertices are dropped before comparing.
    std::vector<dvec> got;
    for (const point3d& g : Hook_points)
      got.push_back({g.x / 65536.0, g.y / 65536.0, g.z / 65536.0, g.u / 65536.0, g.v / 65536.0,
                     g.l / 65536.0});
    got = without_repeats(got);
    const std::vector<dvec> ref = without_repeats(ref_all);
    ASSERT_EQ(got.size(), ref.size()) << "iteration " << iter;
    // The same vertices, maybe starting at another one.
    const size_t m = ref.size();
    double best = 1e30;
    for (size_t shift = 0; shift < m; shift++) {
      double worst = 0;
      for (size_t i = 0; i < m; i++) {
        const dvec& g = got[i];
        const dvec& r = ref[(i + shift) % m];
        const double scale = 1.0 + std::fabs(r.z);
        worst = std::max({worst, std::fabs(g.x - r.x) / scale, std::fabs(g.y - r.y) / scale,
                          std::fabs(g.z - r.z) / scale, std::fabs(g.u - r.u), std::fabs(g.v - r.v),
                          std::fabs(g.l - r.l)});
      }
      best = std::min(best, worst);
    }
    EXPECT_LT(best, 2e-3) << "iteration " << iter;
  }
  EXPECT_GT(clipped, 500);
  EXPECT_GT(vanished, 100);
}

TEST_F(Clip, WhollyOutsideTouchesNoTemporaryPoint) {
  std::vector<point3d> tri = {view_point(-5, 0, 1), view_point(-4, 1, 1), view_point(-6, -1, 2)};
  EXPECT_EQ(tmap(tri), 1);
  EXPECT_EQ(Temp_point_stack[0], &Temp_points[0]);
  point3d* list[3] = {&tri[0], &tri[1], &tri[2]};
  EXPECT_EQ(draw3d_poly(3, list), 1);
  EXPECT_EQ(Temp_points_taken, 0);
  EXPECT_EQ(Hook_calls + Flat_calls, 0);
}

TEST_F(Clip, CornerBehindTheEyeIsClippedAway) {
  std::vector<point3d> quad = {view_point(-1, 0.5, 2), view_point(1, 0.5, 2),
                               view_point(1, -0.5, -1), view_point(-1, -0.5, 2)};
  EXPECT_EQ(tmap(quad), 0);
  EXPECT_EQ(Hook_calls, 1);
  for (const point3d& p : Hook_points) EXPECT_GE(p.z, 0);
  EXPECT_EQ(Temp_points_taken, 0);
  point3d* list[4] = {&quad[0], &quad[1], &quad[2], &quad[3]};
  EXPECT_EQ(draw3d_poly(4, list), 0);
  EXPECT_EQ(Flat_calls, 1);
  EXPECT_EQ(Temp_points_taken, 0);
}

TEST_F(Clip, UnprojectablePointInsideThePlanes) {
  // z = 0 with x = y = 0 lies on every plane: codes 0, no projection.
  std::vector<point3d> tri = {view_point(0, 0, 0), view_point(1, 1, 2), view_point(1, -1, 2)};
  EXPECT_EQ(tmap(tri), 255);
  point3d* list[3] = {&tri[0], &tri[1], &tri[2]};
  EXPECT_EQ(draw3d_poly(3, list), 1);
  EXPECT_EQ(Hook_calls + Flat_calls, 0);
  EXPECT_EQ(Temp_points_taken, 0);
}

// A model polygon of 25 vertices clipped by all four planes still reaches
// the drawer whole (29 vertices); one of 26 is refused.
TEST_F(Clip, ListsAreBoundedForTheWorstCase) {
  // 21 vertices inside and one tip beyond each side plane: each pass
  // cuts one vertex and adds two.
  std::vector<point3d> big;
  for (int i = 0; i < 25; i++) {
    const double t = -2 * M_PI * i / 25;
    const bool tip = i == 0 || i == 6 || i == 13 || i == 19;
    const double r = tip ? 1.1 : 0.9;
    big.push_back(view_point(r * std::cos(t), r * std::sin(t), 1));
  }
  EXPECT_EQ(tmap(big), 0);
  ASSERT_EQ(Hook_calls, 1);
  EXPECT_EQ(Hook_points.size(), size_t(CLIP_MAX_VERTICES));
  EXPECT_EQ(Temp_points_taken, 0);
  big.push_back(view_point(0, 0, 1));
  Hook_calls = 0;
  EXPECT_EQ(tmap(big), 1);
  EXPECT_EQ(Hook_calls, 0);
  // A comb whose 12 teeth cross the right plane makes 37 vertices, more
  // than any drawer holds: refused, every temporary point returned.
  std::vector<point3d> star;
  for (int i = 0; i < 24; i++)
    star.push_back(view_point(i % 2 ? 0.5 : 1.5, 0.9 - i * (1.8 / 23), 1));
  star.push_back(view_point(-0.5, 0, 1));
  Hook_calls = 0;
  tmap(star);
  EXPECT_EQ(Temp_points_taken, 0);
  EXPECT_EQ(Hook_calls, 0);
}

// One pass over a full list whose every other point lies beyond the plane
// would give half as many points again: it stops at the list's end.
TEST_F(Clip, OnePassStopsAtTheEndOfItsList) {
  std::vector<point3d> comb;
  for (int i = 0; i < CLIP_LIST_SIZE; i++)
    comb.push_back(view_point(i % 2 ? 1.5 : 0.5, 0.9 - i * (1.8 / (CLIP_LIST_SIZE - 1)), 1));
  for (int i = 0; i < CLIP_LIST_SIZE; i++) Clip_list_a[i] = &comb[static_cast<size_t>(i)];
  int n = CLIP_LIST_SIZE;
  clip_codes cc = {CLIP_OFF_RIGHT, 0};
  EXPECT_EQ(clip_polygon_to_plane(CLIP_OFF_RIGHT, Clip_list_a, Clip_list_b, &n, &cc), -1);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(Temp_points_taken, 0);
}

TEST_F(Clip, EmptyPoolDropsThePolygonCleanly) {
  for (int i = 0; i < TEMP_POINT_COUNT - 1; i++) ASSERT_NE(clip_get_temp_point(), nullptr);
  std::vector<point3d> quad = {view_point(-3, 0.5, 2), view_point(3, 0.5, 2),
                               view_point(3, -0.5, 2), view_point(-3, -0.5, 2)};
  EXPECT_EQ(tmap(quad), 0);
  EXPECT_EQ(Hook_calls, 0);
  EXPECT_EQ(Temp_points_taken, TEMP_POINT_COUNT - 1);
  point3d* list[4] = {&quad[0], &quad[1], &quad[2], &quad[3]};
  EXPECT_EQ(draw3d_poly(4, list), 1);
  EXPECT_EQ(Temp_points_taken, TEMP_POINT_COUNT - 1);
  EXPECT_EQ(clip_get_temp_point(), Temp_point_stack[TEMP_POINT_COUNT - 1]);
  EXPECT_EQ(clip_get_temp_point(), nullptr);
  render3d_frame_end();
  EXPECT_EQ(Temp_points_taken, 0);
  clip_init_temp_points();
}

TEST_F(Clip, Lines) {
  // Behind the eye on opposite corners: they share CLIP_BEHIND only.
  point3d a = view_point(2, 2, -1), b = view_point(-2, -2, -1);
  EXPECT_EQ(a.codes & b.codes, CLIP_BEHIND);
  EXPECT_EQ(draw3d_line(&a, &b), 0);
  EXPECT_EQ(Line_calls, 0);
  // Leaving a side plane only is left to the 2D clipping of the line hook,
  // whose result's low byte comes back.
  point3d c1 = view_point(0, 0, 1), c2 = view_point(3, 0, 1);
  EXPECT_EQ(draw3d_line(&c1, &c2), 0x07);
  EXPECT_EQ(Line_calls, 1);
  EXPECT_EQ(Temp_points_taken, 0);
  // Through the eye: the clipped ends cannot be projected; nothing drawn
  // and the temporary ends are returned.
  point3d d1 = view_point(-0.5, 0, 1), d2 = view_point(0.5, 0, -1);
  EXPECT_EQ(draw3d_line(&d1, &d2), 0);
  EXPECT_EQ(Temp_points_taken, 0);
  // Both ends at the same distance from a plane the codes name: the plane
  // is skipped, nothing is divided by zero.
  point3d p = view_point(-2, 0, 1), q = view_point(-3, 5, 2);
  point3d* pa = &p;
  point3d* pb = &q;
  EXPECT_EQ(clip_line_to_planes(&pa, &pb, CLIP_OFF_LEFT), 1);
  EXPECT_TRUE((pa == &p && pb == &q) || (pa == &q && pb == &p));
  EXPECT_EQ(Temp_points_taken, 0);
}

// A crossing whose x wraps to the smallest fix: its z on the left plane is
// that value negated as the library's fix values wrap (no overflow).
TEST_F(Clip, ACrossingThatWrapsToTheSmallestFix) {
  point3d inside = view_point(0, 0, 0), outside = view_point(0, 0, 0);
  inside.x = INT32_MAX - 15;
  outside.x = INT32_MIN + 16;  // 32 past inside.x, the way fix subtraction wraps
  point3d* r = clip_edge_to_plane(CLIP_OFF_LEFT, &inside, &outside);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->x, INT32_MIN);
  EXPECT_EQ(r->z, INT32_MIN);
  clip_free_temp_point(r);
}

TEST_F(Clip, SphereWithOverflowDrawsNothing) {
  point3d p = view_point(0, 0, 0);
  EXPECT_EQ(draw3d_sphere(&p, F1_0), 0);
  EXPECT_TRUE(p.flags & POINT3D_OVERFLOW);
}

TEST_F(Clip, Rods) {
  point3d bottom = view_point(0, -1, 5), top = view_point(0, 1, 5);
  EXPECT_EQ(draw3d_rod_textured(&tex.bm, &bottom, F1_0 / 4, &top, F1_0 / 4, F1_0), 0);
  ASSERT_EQ(Hook_calls, 1);
  ASSERT_EQ(Hook_points.size(), 4u);
  // Corners at +-0.25 x the window scale (0.75) around each end.
  EXPECT_NEAR(std::fabs(Hook_points[0].x - Hook_points[1].x), 2 * 0.25 * 0.75 * 65536, 64);
  EXPECT_EQ(Hook_points[0].u, 0x200);
  // No length: nothing.
  Hook_calls = 0;
  point3d same = top;
  EXPECT_EQ(draw3d_rod_textured(&tex.bm, &same, F1_0, &top, F1_0, F1_0), 0);
  EXPECT_EQ(Hook_calls, 0);
  EXPECT_EQ(Temp_points_taken, 0);
}

TEST_F(Clip, SpheresAndBillboardsDrawOnTheCanvas) {
  render3d_set_hooks(nullptr, nullptr, nullptr);
  canvas_set_color(42);
  point3d centre = view_point(0, 0, 10);
  EXPECT_EQ(draw3d_sphere(&centre, F1_0), 0);
  EXPECT_EQ(c.at(160, 100), 42);
  // Radius 1 at depth 10: 16 x 0.75 = 12 pixels.
  EXPECT_EQ(c.at(160 + 11, 100), 42);
  EXPECT_NE(c.at(160 + 14, 100), 42);
  for (uint8_t& t : tex.pixels) t = 43;
  const vector ahead = {0, 0, 10 * F1_0}, behind = {0, 0, -10 * F1_0};
  EXPECT_EQ(draw3d_bitmap(&behind, F1_0, F1_0, &tex.bm), 1);
  EXPECT_EQ(draw3d_bitmap(&ahead, F1_0, F1_0, &tex.bm), 0);
  EXPECT_EQ(c.at(160, 100), 43);
  EXPECT_EQ(c.at(160, 100 - 8), 43);
  EXPECT_NE(c.at(160, 100 - 12), 43);
  EXPECT_EQ(c.border_damage(), 0);
}

TEST_F(Clip, HooksComeBackWithNull) {
  render3d_set_hooks(nullptr, nullptr, nullptr);
  EXPECT_EQ(Tmap_drawer, tmap_draw_polygon);
  EXPECT_EQ(Line_drawer, draw_line_clipped);
}

}  // namespace
