// The texture mapper against an independent double-precision rasteriser,
// the guard band around the canvas at every depth mode, and the span
// set-up's clamps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graphics/flat.h"
#include "p3d_fixture.h"
#include "tmap_reference.h"

using namespace p3d;

namespace {

// Canvas size shared by the tests and by the reference image. Coordinates such as W + 50.5 or H +
// 10.0 below are built from it, so they stay outside the canvas if it changes.
constexpr int W = 320, H = 200;

ref_polygon build(const case_def& k) {
  return make_screen_polygon(W, H, k.screen, k.z, k.uv, k.light);
}

// Turns the canvas into a 0/1 mask and hands it to the mask overload. A pixel counts as drawn when
// it differs from the background, so the background must be a value the mapper cannot write in
// that test; a texel of the same value would look like a hole.
void expect_coverage(guarded_canvas& c, const ref_image& ref, uint8_t background,
                     const std::string& what) {
  std::vector<uint8_t> mine(static_cast<size_t>(W) * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) mine[static_cast<size_t>(y) * W + x] = c.at(x, y) != background;
  expect_coverage(mine, ref, what);
}

class ReferenceTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // The variant is chosen after the reset, so nothing the reset does to the scanline pointers
    // can undo the choice.
    reset_mapper_state();
    tmap_select_scanlines(GetParam());
  }
  void TearDown() override { reset_mapper_state(); }
};

// Texels within one (modulo the wrap) and light rows within one of the
// reference, on every pixel both cover.
TEST_P(ReferenceTest, TexelsAndLightMatchTheGeometry) {
  // Outside both ranges that can be painted here, texels 0..63 and light rows 0..31, so a drawn
  // pixel is not mistaken for an empty one.
  constexpr uint8_t BG = 254;
  coord_texture tex_u(0), tex_v(1);
  for (const case_def& k : reference_cases()) {
    SCOPED_TRACE(k.name);
    const ref_polygon rp = build(k);
    const ref_image ref = ref_render(rp, W, H);
    // The canvas holds one byte per pixel, so u, v and light are checked in separate drawings:
    // pass 0 paints the texel's column, pass 1 its row, pass 2 the light row.
    for (int pass = 0; pass < 3; pass++) {
      guarded_canvas c(W, H, BG);
      if (pass < 2) {
        // With the identity table and lighting off the texel number itself reaches the canvas. The
        // other table writes the light row instead, whatever the texel is.
        fade_table_identity();
        Tmap_lighting_on = 0;
      } else {
        fade_table_light_rows();
        Tmap_lighting_on = 1;
      }
      draw_ref_polygon(c, rp, pass == 1 ? &tex_v.bm : &tex_u.bm);
      Tmap_lighting_on = 1;
      // Fatal, unlike the checks after it: once the guard border has been written to, the pixel
      // comparison says little.
      ASSERT_EQ(c.border_damage(), 0);
      expect_coverage(c, ref, BG, std::string(k.name) + " pass " + std::to_string(pass));
      int worst = 0, compared = 0;
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
          const ref_pixel& r = ref.px[static_cast<size_t>(y) * W + x];
          const uint8_t got = c.at(x, y);
          // A pixel painted by only one side has nothing to compare with; such edge differences
          // are left to expect_coverage above.
          if (!r.covered || got == BG) continue;
          compared++;
          // Texels are compared around the wrap, so 63 and 0 are one apart. Light rows do not
          // wrap, hence the plain difference in the last pass.
          int d;
          if (pass == 0)
            d = texel_distance(got, ref_texel(r.u));
          else if (pass == 1)
            d = texel_distance(got, ref_texel(r.v));
          else
            d = std::abs(got - ref_light_row(r.l));
          // Reports a pixel only when it is worse than the ones before it. Errors of 1, 2, 2, 5
          // give two messages, for the first 2 and for the 5, which keeps a broken case readable.
          if (d > worst) {
            worst = d;
            if (d > 1)
              ADD_FAILURE() << "pass " << pass << " pixel (" << x << ", " << y << ") got "
                            << int(got) << " u " << r.u << " v " << r.v << " l " << r.l;
          }
        }
      // Without this a case that paints almost nothing would pass, as worst would stay 0.
      EXPECT_GT(compared, 1000);
      EXPECT_LE(worst, 1) << "pass " << pass;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scanlines, ReferenceTest, ::testing::Values("c", "fp"));

// Linear interpolation is exact for a polygon of one depth, also where the
// texture coordinates in texels (u x 64) run past 32 bits: u and v wrap by
// whole textures.
TEST(TexmapLinear, MatchesTheReferenceAtOneDepth) {
  // In 16.16 the texel numbers of the second offset run from 32752 to 32816 and cross the signed
  // limit of 32767 inside the polygon. The third starts at -32800, below -32768. The last,
  // 32000.25, still fits as a texture coordinate, but its 2048016 texels do not.
  for (const double offset : {0.0, 511.75, -512.5, 32000.25}) {
    SCOPED_TRACE(offset);
    reset_mapper_state();
    Tmap_interpolation_mode = 1;
    Tmap_lighting_on = 0;
    fade_table_identity();
    // Puts the top and bottom edges 1/256 of a pixel short of the half: 20.49609375 and
    // 180.49609375.
    const double e = 0.5 - 1.0 / 256;
    const double z[3] = {4.0, 4.0, 4.0};
    // Three corners are given for a four-cornered polygon, since they already fix the plane of u
    // and v. The fourth corner follows as (offset, offset + 1).
    const double uv[3][2] = {
        {offset, offset}, {offset + 1.0, offset}, {offset + 1.0, offset + 1.0}};
    const ref_polygon rp = make_screen_polygon(
        W, H, {{50.5, 20 + e}, {270.5, 20 + e}, {270.5, 180 + e}, {50.5, 180 + e}}, z, uv,
        {1, 1, 1, 1});
    const ref_image ref = ref_render(rp, W, H);
    coord_texture tex_u(0), tex_v(1);
    for (coord_texture* tex : {&tex_u, &tex_v}) {
      guarded_canvas c(W, H, 254);
      draw_ref_polygon(c, rp, &tex->bm);
      EXPECT_EQ(c.border_damage(), 0);
      expect_coverage(c, ref, 254, "linear");
      int worst = 0;
      // Stays about five pixels inside the edges, where both images must be painted, so no test
      // for covered pixels is needed here.
      for (int y = 25; y < 175; y++)
        for (int x = 55; x < 265; x++) {
          const ref_pixel& r = ref.px[static_cast<size_t>(y) * W + x];
          worst = std::max(worst, texel_distance(c.at(x, y), ref_texel(tex == &tex_u ? r.u : r.v)));
        }
      EXPECT_LE(worst, 1) << (tex == &tex_u ? "u" : "v");
    }
  }
  reset_mapper_state();
}

// The two perspective variants give the same texel except at texel
// boundaries, where they may differ by one.
TEST(TexmapVariants, IntegerAndFloatAgree) {
  fade_table_identity();
  coord_texture tex_u(0), tex_v(1);
  for (const case_def& k : reference_cases()) {
    SCOPED_TRACE(k.name);
    const ref_polygon rp = build(k);
    for (bitmap* bm : {&tex_u.bm, &tex_v.bm}) {
      guarded_canvas a(W, H, 254), b(W, H, 254);
      // Both drawings start from one reset and differ only in the scanline choice made between
      // them, so a differing pixel comes from the scanlines and not from left-over state.
      reset_mapper_state();
      Tmap_lighting_on = 0;
      tmap_select_scanlines("c");
      draw_ref_polygon(a, rp, bm);
      tmap_select_scanlines("fp");
      draw_ref_polygon(b, rp, bm);
      int differ = 0, total = 0;
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
          // Where the first variant leaves the background the second must too. Such pixels are
          // left out of the total.
          if (a.at(x, y) == 254) {
            EXPECT_EQ(b.at(x, y), 254);
            continue;
          }
          total++;
          const int d = texel_distance(a.at(x, y), b.at(x, y));
          EXPECT_LE(d, 1);
          differ += d != 0;
        }
      // Fewer than one pixel in fifty may differ: of 10000 pixels 199 pass and 200 do not. An
      // empty drawing fails as well, because 0 < 0 is false.
      EXPECT_LT(differ * 50, total) << differ << " of " << total;
    }
  }
  reset_mapper_state();
}

// --- Guard band ----------------------------------------------------------

struct depth_mode {
  const char* name;
  int interpolation;
  int segment_depth;  // above Tmap_flat_depth: flat substitute
  const char* scanlines;
};

// The first row reaches the flat substitute only while Tmap_flat_depth is below 20. Raise that
// setting to 20 or more and the row silently repeats the perspective run, since its interpolation
// mode is 2.
const depth_mode DEPTH_MODES[] = {
    {"flat", 2, 20, "c"},
    {"linear", 1, 0, "c"},
    {"perspective_c", 2, 0, "c"},
    {"perspective_fp", 2, 0, "fp"},
};

// View-space polygons reaching past each side plane, so that clipping puts
// vertices on x = w, y = h, x = 0 and y = 0; and the same placed beyond.
std::vector<std::vector<point3d>> edge_polygons() {
  // A point is on screen when |x| and |y| do not exceed z. The first polygon leaves by the right
  // and bottom, the second by the left and top, the third by all four sides. The fourth and fifth
  // have their corners exactly on the side planes. The sixth runs from depth 0.01 to 8, and the
  // last has two corners behind the eye.
  return {
      {view_point(0.2, 0.9, 1), view_point(1.5, 0.9, 1), view_point(1.5, -1.5, 1),
       view_point(0.2, -1.5, 1)},
      {view_point(-1.5, 1.5, 1), view_point(-0.3, 1.5, 1), view_point(-0.3, -0.2, 1),
       view_point(-1.5, -0.2, 1)},
      {view_point(-3, 3, 2), view_point(3, 3, 2), view_point(3, -3, 2), view_point(-3, -3, 2)},
      {view_point(1.0, 1.0, 1), view_point(1.0, -1.0, 1), view_point(-1.0, -1.0, 1)},
      {view_point(-0.5, 0.5, 0.5), view_point(0.5, 0.5, 0.5), view_point(0.5, -0.5, 0.5),
       view_point(-0.5, -0.5, 0.5)},
      {view_point(-2, 0.5, 0.01), view_point(2, 0.5, 8), view_point(2, -0.5, 8),
       view_point(-2, -0.5, 0.01)},
      {view_point(-1, 1, 1), view_point(1, 1, 1), view_point(1, -1, -1), view_point(-1, -1, -1)},
  };
}

TEST(TexmapGuardBand, EveryDepthModeStaysInsideTheCanvas) {
  fade_table_light_rows();
  coord_texture tex(0);
  coord_texture see_through(1);
  // Every third texel becomes the transparent colour, so drawn and skipped pixels alternate within
  // a span.
  for (int i = 0; i < 64 * 64; i += 3) see_through.pixels[i] = 255;
  see_through.bm.flags = BITMAP_TRANSPARENT;
  // Light runs from 0 to 3.0, and the last value is beyond full light, so the clamping of light is
  // exercised along with the edges. Triangles use the first three entries.
  const uvl corners[4] = {{0, 0, F1_0}, {F1_0, 0, F1_0 / 2}, {F1_0, F1_0, 0}, {0, F1_0, 3 * F1_0}};
  // Four modes, lit and unlit, opaque and transparent, two canvas sizes and seven polygons make
  // 224 drawings. The polygon is taken by value, so each drawing gets fresh points whatever the
  // clipper writes into them.
  for (const depth_mode& m : DEPTH_MODES)
    for (int lit = 0; lit < 2; lit++)
      for (bitmap* bm : {&tex.bm, &see_through.bm})
        for (const int size : {0, 1})
          for (auto poly : edge_polygons()) {
            SCOPED_TRACE(std::string(m.name) + (lit ? " lit" : " unlit"));
            // The small canvas has odd sides, so its centre falls inside a pixel and its edges on
            // other fractions than those of the large one.
            const int w = size ? W : 37, h = size ? H : 23;
            guarded_canvas c(w, h, 0);
            reset_mapper_state();
            tmap_select_scanlines(m.scanlines);
            Tmap_interpolation_mode = m.interpolation;
            Render_segment_depth = m.segment_depth;
            Tmap_lighting_on = lit;
            std::vector<point3d*> list;
            for (point3d& p : poly) list.push_back(&p);
            c.begin();
            draw3d_tmap(static_cast<int>(list.size()), list.data(), corners, bm);
            // Points that clipping borrows from the shared pool must be back by the time the call
            // returns, also for polygons it rejects or cuts several times.
            EXPECT_EQ(Temp_points_taken, 0);
            render3d_frame_end();
            EXPECT_EQ(c.border_damage(), 0);
          }
  reset_mapper_state();
}

// Screen points far outside the canvas handed straight to the mapper (as a
// caller that skips clipping would) are clamped in the span set-up.
TEST(TexmapGuardBand, UnclippedScreenPointsAreClamped) {
  fade_table_light_rows();
  coord_texture tex(0);
  // The first shape overlaps all four sides and the second has edges exactly on x = W and y = H,
  // one past the last column and row. In the third, 30000 fits a 16.16 number, but the 60000
  // between its left and right corners does not. The fourth has no area at all.
  const double shapes[][4][2] = {
      {{-40, -30}, {W + 50.5, -10}, {W + 60, H + 40}, {-70, H + 25}},
      {{-1.5, 5}, {W + 0.0, 5}, {W + 0.0, H + 0.0}, {-1.5, H + 0.0}},
      {{100, -500}, {30000, 50}, {100, 30000}, {-30000, 60}},
      {{10, 10}, {10, 10}, {10, 10}, {10, 10}},
  };
  for (const depth_mode& m : DEPTH_MODES)
    for (const auto& s : shapes) {
      SCOPED_TRACE(m.name);
      guarded_canvas c(W, H, 0);
      reset_mapper_state();
      tmap_select_scanlines(m.scanlines);
      Tmap_interpolation_mode = m.interpolation;
      Render_segment_depth = m.segment_depth;
      c.begin();
      point3d pts[4];
      point3d* list[4];
      for (int i = 0; i < 4; i++) {
        pts[i].sx = to_fix(s[i][0]);
        pts[i].sy = to_fix(s[i][1]);
        pts[i].z = to_fix(1.0 + i);
        pts[i].u = to_fix(i * 0.7);
        pts[i].v = to_fix(i * 0.3);
        // Gives -0.2, 0.2, 0.6 and 1.0, so the light also starts below zero.
        pts[i].l = to_fix(i * 0.4 - 0.2);
        list[i] = &pts[i];
      }
      tmap_draw_polygon(&tex.bm, 4, list);
      EXPECT_EQ(c.border_damage(), 0);
      render3d_frame_end();
    }
  reset_mapper_state();
}

// --- Span set-up ---------------------------------------------------------

struct captured_span {
  int y, x1, x2;
  fix u, v, z, l, du, dv, dz, dl;
};
std::vector<captured_span> Captured;
// Takes the place of a scanline function, which has no parameters and reads its span from globals.
// It paints nothing; a span that the set-up drops shows only as a missing entry, which is why the
// tests check the size first.
void capture_span() {
  Captured.push_back({Span_y, Span_x_left, Span_x_right, Span_u, Span_v, Span_z, Span_l, Span_du_dx,
                      Span_dv_dx, Span_dz_dx, Span_dl_dx});
}

class SpanSetup : public ::testing::Test {
 protected:
  guarded_canvas c{W, H, 0};
  coord_texture tex{0};
  void SetUp() override {
    reset_mapper_state();
    c.begin();
    Captured.clear();
    // Hooks go in after the reset. Lit and unlit pointers are both replaced, so a span is recorded
    // whichever one the set-up picks.
    Tmap_perspective_lit_scanline = capture_span;
    Tmap_perspective_unlit_scanline = capture_span;
    Tmap_linear_lit_scanline = capture_span;
    Tmap_linear_unlit_scanline = capture_span;
    // Set directly because these tests enter below tmap_draw_polygon.
    Tmap_lighting_enabled = 1;
  }
  void TearDown() override {
    // Takes the hooks out again; PolygonEntry draws after a reset without selecting scanlines and
    // would otherwise paint nothing.
    reset_mapper_state();
    render3d_frame_end();
  }
  // Runs u and v from 0 to 1 across the span. Light comes before depth in this list, while the
  // mapper takes depth first.
  void persp(int y, double xl, double xr, fix ll = F1_0, fix lr = F1_0, fix zl = F1_0,
             fix zr = F1_0) {
    tmap_span_perspective(&tex.bm, y, to_fix(xl), to_fix(xr), 0, F1_0, 0, F1_0, zl, zr, ll, lr);
  }
};

TEST_F(SpanSetup, PerspectiveSpansKeepToTheWindowRightAndTheCanvasLeft) {
  Tmap_clip_left = 100;
  Tmap_clip_right = 200;
  persp(10, 50, 150);
  persp(11, 150, 250);
  persp(12, 20, 80);
  // The third span, 20 to 80, lies wholly left of the window and is dropped. The first also starts
  // left of 100 but reaches into the window, and it keeps its start at 50.
  ASSERT_EQ(Captured.size(), 2u);
  EXPECT_EQ(Captured[0].x1, 50);
  EXPECT_EQ(Captured[0].x2, 150);
  EXPECT_EQ(Captured[1].x1, 150);
  EXPECT_EQ(Captured[1].x2, 200);
  // Starts left of column 0 are clamped on every row, and the values are
  // stepped to column 0.
  Captured.clear();
  Tmap_clip_left = 0;
  Tmap_clip_right = W + 100;  // a window wider than the canvas
  persp(0, -1, 40);
  persp(5, -10, W + 5.0);
  ASSERT_EQ(Captured.size(), 2u);
  EXPECT_EQ(Captured[0].x1, 0);
  EXPECT_EQ(Captured[1].x1, 0);
  EXPECT_EQ(Captured[1].x2, W - 1);
  // The span began at -10 with u = 0, so ten steps bring it to column 0. Clamping x alone would
  // shift the texture by ten pixels.
  EXPECT_EQ(Captured[1].u, Captured[1].du * 10);
  // A one-pixel span uses the reciprocal of 1.0.
  Captured.clear();
  // Both ends fall in one column, so the width is 0 and cannot be divided by; the step is then the
  // whole difference, F1_0.
  persp(7, 30.5, 30.9);
  ASSERT_EQ(Captured.size(), 1u);
  EXPECT_EQ(Captured[0].x1, Captured[0].x2);
  EXPECT_EQ(Captured[0].du, F1_0);
}

TEST_F(SpanSetup, LinearSpansIgnoreTheWindowButNotTheCanvas) {
  Tmap_clip_left = 100;
  Tmap_clip_right = 200;
  // The first three spans are those of the perspective test. Here the third is drawn although it
  // misses the window, and the second runs on to 250.
  for (const auto& s : {std::pair{50.0, 150.0}, {150.0, 250.0}, {20.0, 80.0}, {-5.0, 400.0}})
    tmap_span_linear(&tex.bm, 3, to_fix(s.first), to_fix(s.second), 0, F1_0, 0, F1_0, F1_0, F1_0);
  ASSERT_EQ(Captured.size(), 4u);
  EXPECT_EQ(Captured[0].x2, 150);
  EXPECT_EQ(Captured[1].x2, 250);
  EXPECT_EQ(Captured[2].x1, 20);
  EXPECT_EQ(Captured[3].x1, 0);
  EXPECT_EQ(Captured[3].x2, W - 1);
}

// Lights are clamped to the fade rows at both ends, and the step never
// carries a pixel outside rows 0..31 (as the stepped 8-bit value either).
TEST_F(SpanSetup, LightStaysWithinTheFadeRows) {
  persp(1, 10, 20, 40 * F1_0, 40 * F1_0);
  tmap_span_linear(&tex.bm, 2, to_fix(10), to_fix(20), 0, F1_0, 0, F1_0, 40 * F1_0, 40 * F1_0);
  tmap_span_linear(&tex.bm, 3, to_fix(10), to_fix(20), 0, F1_0, 0, F1_0, 0, 0);
  ASSERT_EQ(Captured.size(), 3u);
  // Lights at this level are 16.16 row numbers. The perspective set-up stops at row 31.5 and the
  // linear one at 31.0, while the linear one lifts 0 to 0.5.
  EXPECT_EQ(Captured[0].l, 0x1f8000);
  EXPECT_EQ(Captured[1].l, 0x1f0000);
  EXPECT_EQ(Captured[2].l, 0x8000);
  Captured.clear();
  // Full falls and rises, values just above row 0, ends outside the range, and a fall of a single
  // unit, where the rounding of the step matters most.
  const fix lights[][2] = {{0x1f8000, 0}, {0, 0x1f8000},     {0x100, 0},
                           {0x1ff, 0},    {-F1_0, 3 * F1_0}, {0x1f8000, 0x1f7fff}};
  for (const auto& l : lights)
    for (const double w : {1.0, 3.0, 17.0, 250.0, 319.0}) {
      persp(4, 0, w, l[0], l[1]);
      tmap_span_linear(&tex.bm, 4, 0, to_fix(w), 0, F1_0, 0, F1_0, l[0], l[1]);
    }
  for (const captured_span& s : Captured) {
    const int n = s.x2 - s.x1;
    for (int k = 0; k <= n; k++) {
      const int64_t l = int64_t(s.l) + int64_t(s.dl) * k;
      EXPECT_GE(l, 0);
      EXPECT_LT(l, 32 * F1_0);
      // Shifting a negative step right rounds it down, so -1 stays -1 and weighs 256 times as
      // much. A light of 0x1ff falling to 0 over 319 pixels would start at 1 and be below zero two
      // pixels later unless the set-up prevents it.
      const int64_t m = (s.l >> 8) + int64_t(s.dl >> 8) * k;
      EXPECT_GE(m, 0);
      EXPECT_LT(m, 32 * 256);
    }
  }
}

// The inverse depth handed to the integer divisions stays at least 1.
TEST_F(SpanSetup, PerspectiveDivisorStaysPositive) {
  // Zero and negative depths first, then a fall from 5 to 2 over 300 pixels, where a step rounded
  // down to -1 would end far below zero. The third span also has to be stepped to column 0.
  persp(1, 0, 300, F1_0, F1_0, 0, -F1_0);
  persp(2, 0, 300, F1_0, F1_0, 5, 2);
  persp(3, -50, 100, F1_0, F1_0, 3, 1);
  ASSERT_EQ(Captured.size(), 3u);
  for (const captured_span& s : Captured) {
    EXPECT_GE(s.z, 1);
    // Depth changes by a constant step, so if both ends are at least 1 the pixels between them are
    // too.
    EXPECT_GE(int64_t(s.z) + int64_t(s.dz) * (s.x2 - s.x1), 1);
  }
}

// --- Polygon entry -------------------------------------------------------

class PolygonEntry : public ::testing::Test {
 protected:
  guarded_canvas c{W, H, 0};
  coord_texture tex{0, 9};
  point3d pts[4];
  point3d* list[4];
  void SetUp() override {
    reset_mapper_state();
    fade_table_light_rows();
    c.begin();
    const double s[4][2] = {{10, 10}, {100, 10}, {100, 50}, {10, 50}};
    for (int i = 0; i < 4; i++) {
      pts[i].sx = to_fix(s[i][0]);
      pts[i].sy = to_fix(s[i][1]);
      pts[i].z = F1_0;
      // With the same u and v at the four corners the whole polygon shows one texel, and a single
      // pixel is enough to tell what was drawn.
      pts[i].u = pts[i].v = 0;
      pts[i].l = F1_0 / 2;
      list[i] = &pts[i];
    }
  }
  void TearDown() override {
    reset_mapper_state();
    render3d_frame_end();
  }
  // Counts pixels that are not 0, so a polygon drawn in colour 0 would count as not drawn.
  int painted() {
    int n = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) n += c.at(x, y) != 0;
    return n;
  }
};

TEST_F(PolygonEntry, NearPointsAreMovedTo1Over256) {
  pts[0].z = 65;  // 1/1000
  tmap_draw_polygon(&tex.bm, 4, list);
  // 256 in 16.16 is 1/256. The raised depth is written back into the caller's point, not kept in a
  // copy.
  EXPECT_EQ(pts[0].z, 256);
}

TEST_F(PolygonEntry, UnknownInterpolationModeDrawsOnlyTheFlatSubstitute) {
  Tmap_interpolation_mode = 5;
  tmap_draw_polygon(&tex.bm, 4, list);
  EXPECT_EQ(painted(), 0);
  // The flat substitute is chosen before the interpolation mode matters, so even mode 5 paints
  // once the depth is past the limit.
  Render_segment_depth = Tmap_flat_depth + 1;
  tmap_draw_polygon(&tex.bm, 4, list);
  // Mean light 0.5 gives fade row 16 of the average colour.
  EXPECT_EQ(c.at(50, 30), 16);
  // The rectangle is 90 by 40, about 3600 pixels; the lower bound leaves room for how its edges
  // are rounded.
  EXPECT_GT(painted(), 3000);
}

TEST_F(PolygonEntry, TransparentTexturesAreNeverSubstituted) {
  for (const uint8_t flag : {BITMAP_TRANSPARENT, BITMAP_SUPER_TRANSPARENT}) {
    // Without the clear, the pixels of the first flag would satisfy the check for the second.
    c.clear(0);
    tex.bm.flags = flag;
    Render_segment_depth = Tmap_flat_depth + 1;
    Tmap_lighting_on = 0;
    for (uint8_t& t : tex.pixels) t = 5;
    tmap_draw_polygon(&tex.bm, 4, list);
    EXPECT_EQ(c.at(50, 30), 5) << "the texel, not the substitute's row 16";
  }
}

TEST_F(PolygonEntry, SingleRowPolygonDrawsOneRow) {
  // Top and bottom coincide at 20.5: the polygon has no height, yet row 20 must be painted.
  for (point3d& p : pts) p.sy = to_fix(20.5);
  for (uint8_t& t : tex.pixels) t = 5;
  Tmap_lighting_on = 0;
  tmap_draw_polygon(&tex.bm, 4, list);
  int rows = 0;
  for (int y = 0; y < H; y++) {
    int n = 0;
    for (int x = 0; x < W; x++) n += c.at(x, y) != 0;
    rows += n != 0;
  }
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(c.at(10, 20), 5);
}

// The segment's window: perspective polygons keep to its top, bottom and
// right; linear ones only to its bottom (and the canvas).
TEST_F(PolygonEntry, ClipWindowRowsAndColumns) {
  // Reaches ten pixels past the canvas on all sides, so a pixel left empty can only be the work of
  // the window.
  const double s[4][2] = {{-10, -10}, {W + 10.0, -10}, {W + 10.0, H + 10.0}, {-10, H + 10.0}};
  for (int i = 0; i < 4; i++) {
    pts[i].sx = to_fix(s[i][0]);
    pts[i].sy = to_fix(s[i][1]);
  }
  for (uint8_t& t : tex.pixels) t = 5;
  Tmap_lighting_on = 0;
  for (const int mode : {2, 1}) {
    c.clear(0);
    Tmap_interpolation_mode = mode;
    Tmap_clip_left = 40;
    Tmap_clip_top = 50;
    Tmap_clip_right = 200;
    Tmap_clip_bottom = 120;
    tmap_draw_polygon(&tex.bm, 4, list);
    const bool perspective = mode == 2;
    EXPECT_EQ(c.at(100, 49), perspective ? 0 : 5) << mode;
    EXPECT_EQ(c.at(100, 50), 5) << mode;
    EXPECT_EQ(c.at(100, 120), 5) << mode;
    // The bottom and right limits belong to the window: row 120 and column 200 are painted, row
    // 121 is not, and column 201 is not in perspective mode.
    EXPECT_EQ(c.at(100, 121), 0) << mode;
    EXPECT_EQ(c.at(0, 60), 5) << mode;  // the window's left is not a clip
    EXPECT_EQ(c.at(200, 60), 5) << mode;
    EXPECT_EQ(c.at(201, 60), perspective ? 0 : 5) << mode;
    EXPECT_EQ(c.at(W - 1, 60), perspective ? 0 : 5) << mode;
    EXPECT_EQ(c.border_damage(), 0);
  }
}

TEST_F(PolygonEntry, TexturesThatAreNot64By64AreDrawnFlat) {
  // Only 256 bytes: a lookup with 64 by 64 addressing would read past the array.
  uint8_t small[16 * 16] = {};
  bitmap bm{};
  bitmap_init(&bm, BITMAP_LINEAR, 0, 0, 16, 16, 16, small);
  bm.avg_color = 3;
  tmap_draw_polygon(&bm, 4, list);
  EXPECT_EQ(c.at(50, 30), 16);  // the substitute's row 16, never texels past the 16 x 16
  bitmap paged{};
  // Has the right size but no pixels, so reading a single texel would go through a null pointer.
  // The paged-out flag alone must lead to the flat substitute.
  bitmap_init(&paged, BITMAP_LINEAR, 0, 0, 64, 64, 64, nullptr);
  paged.flags = BITMAP_PAGED_OUT;
  c.clear(0);
  tmap_draw_polygon(&paged, 4, list);
  EXPECT_EQ(c.at(50, 30), 16);
}

TEST(TexmapSelection, NamesPickTheScanlines) {
  // Upper case is accepted. Starting from the float pair also means that the null name below has
  // to change the pointers back to pass.
  tmap_select_scanlines("FP");
  EXPECT_EQ(Tmap_perspective_lit_scanline, scanline_perspective_float_lit);
  EXPECT_EQ(Tmap_perspective_unlit_scanline, scanline_perspective_float_unlit);
  tmap_select_scanlines(nullptr);
  EXPECT_EQ(Tmap_perspective_lit_scanline, scanline_perspective_lit);
  // Capture begins after the null call, so the text compared belongs to the unknown name alone.
  testing::internal::CaptureStdout();
  tmap_select_scanlines("x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "unknown tmap requested, using c tmap\n");
  EXPECT_EQ(Tmap_perspective_unlit_scanline, scanline_perspective_unlit);
  EXPECT_EQ(Tmap_linear_lit_scanline, scanline_linear_lit);
  EXPECT_EQ(Tmap_flat_scanline, scanline_flat);
  EXPECT_EQ(Tmap_shaded_scanline, scanline_shaded);
}

// Scanline details on a hand-made span.
TEST(Scanlines, WrapTransparencyAndFadeRows) {
  guarded_canvas c(64, 4, 77);
  c.begin();
  coord_texture tex(0);
  fade_table_light_rows();
  // No set-up runs here, so what the scanline functions read has to be filled in by hand.
  Span_texels = tex.pixels;
  Span_y = 1;
  Span_x_left = 10;
  Span_x_right = 11;
  // At this level u counts texels: the second pixel is at 64.5, which wraps to texel 0.
  Span_u = to_fix(63.5);
  Span_du_dx = F1_0;
  Span_v = Span_dv_dx = 0;
  Span_l = to_fix(31.4);
  // Takes the light from 31.4 to 0.9 in one step. The rows expected below, 31 and 0, show that the
  // fraction is cut off and not rounded.
  Span_dl_dx = to_fix(0.9) - to_fix(31.4);
  Tmap_transparent = 0;
  scanline_linear_unlit();
  EXPECT_EQ(c.at(10, 1), 63);
  EXPECT_EQ(c.at(11, 1), 0);
  scanline_linear_lit();
  EXPECT_EQ(c.at(10, 1), 31);
  EXPECT_EQ(c.at(11, 1), 0);
  // The neighbours on both sides keep the background, so exactly columns 10 and 11 were written.
  EXPECT_EQ(c.at(9, 1), 77);
  EXPECT_EQ(c.at(12, 1), 77);
  // Texel 255: skipped with transparency, written (and never faded) without.
  for (uint8_t& t : tex.pixels) t = 255;
  c.clear(77);
  Tmap_transparent = 1;
  for (auto fn : {scanline_linear_lit, scanline_linear_unlit, scanline_perspective_lit,
                  scanline_perspective_unlit, scanline_perspective_float_lit,
                  scanline_perspective_float_unlit}) {
    // The perspective functions divide by the depth, so it must not be 0. It is set again for each
    // function, as they share these globals.
    Span_z = F1_0;
    Span_dz_dx = 0;
    fn();
  }
  EXPECT_EQ(c.at(10, 1), 77);
  Tmap_transparent = 0;
  scanline_linear_lit();
  EXPECT_EQ(c.at(10, 1), 255);
  render3d_frame_end();
}

}  // namespace
