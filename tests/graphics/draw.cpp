/*
 * Checks the span, rectangle, box, disc and line primitives by painting on small canvases and
 * reading the pixels back. A test selects a guarded_canvas so that the drawing calls target it,
 * sets a colour, draws, and compares single pixels or pixel counts. A border_damage() of zero
 * shows that clipping let nothing spill outside. The fixture fills the global Fade_table with
 * predictable values and resets the global Darkening_level around each test, because that level
 * decides whether shapes are filled or darken what lies beneath.
 */
#include "graphics/draw.h"

#include <gtest/gtest.h>

#include <random>

#include "canvas_fixture.h"
#include "graphics/palette.h"

namespace {

int count(guarded_canvas& g, uint8_t c) {
  int n = 0;
  for (uint8_t p : g.pixels()) n += p == c;
  return n;
}

struct DrawTest : ::testing::Test {
  void SetUp() override {
    // Row r maps colour c to c / 2 + r, so an expected value can be worked out by hand: row 0
    // turns 40 into 20.
    for (int i = 0; i < FADE_TABLE_SIZE; i++)
      Fade_table[i] = static_cast<uint8_t>((i % 256) / 2 + i / 256);
    Darkening_level = FADE_LEVEL_COUNT;
  }
  void TearDown() override { Darkening_level = FADE_LEVEL_COUNT; }
};

}  // namespace

TEST_F(DrawTest, ClippedSpans) {
  struct Case {
    int x1, x2, y, first, last;
  };
  // first and last are the columns expected after clipping, -1 when nothing may be drawn. Reversed
  // ends count as the same span: 10..3 paints 3..10, 8 pixels. Row 8 is just below a canvas of
  // height 8.
  for (Case c : {Case{10, 3, 5, 3, 10}, Case{-5, 4, 0, 0, 4}, Case{320, 400, 0, -1, -1},
                 Case{-9, -1, 2, -1, -1}, Case{0, 500, 7, 0, 319}, Case{0, 5, -1, -1, -1},
                 Case{0, 5, 8, -1, -1}}) {
    guarded_canvas g(320, 8, 0);
    g.select();
    canvas_set_color(7);
    draw_span_clipped(c.x1, c.x2, c.y);
    EXPECT_EQ(g.border_damage(), 0);
    EXPECT_EQ(count(g, 7), c.first < 0 ? 0 : c.last - c.first + 1);
    if (c.first >= 0) {
      EXPECT_EQ(g.at(c.first, c.y), 7);
    }
  }
}

TEST_F(DrawTest, DarkeningReplacesFilling) {
  guarded_canvas g(20, 10, 40);
  g.select();
  canvas_set_color(3);
  Darkening_level = 20;
  // Clipped to columns 0..19 and rows 0..4, so row 5 must keep its background.
  draw_rect(-5, -5, 30, 4);
  EXPECT_EQ(g.at(0, 0), Fade_table[20 * 256 + 40]);
  EXPECT_EQ(g.at(0, 5), 40);
  canvas_clear(9);  // darkens the rest, still sets the colour
  EXPECT_EQ(Current_canvas->color, 9);
  EXPECT_EQ(g.at(0, 5), Fade_table[20 * 256 + 40]);
  Darkening_level = -7;  // clamped to the darkest row
  draw_span(0, 0, 9);
  // The inner lookup is what canvas_clear left there; using it as a bare index selects row 0.
  EXPECT_EQ(g.at(0, 9), Fade_table[Fade_table[20 * 256 + 40]]);
  Darkening_level = FADE_LEVEL_COUNT;
  // Back at FADE_LEVEL_COUNT the rectangle is solid again, in the colour 9 that canvas_clear set:
  // 20 * 10 = 200 pixels.
  draw_rect(0, 0, 19, 9);
  EXPECT_EQ(count(g, 9), 200);
  EXPECT_EQ(g.border_damage(), 0);
}

TEST_F(DrawTest, BoxesAndDiscs) {
  guarded_canvas g(30, 30, 0);
  g.select();
  canvas_set_color(5);
  draw_box(5, 5, 5, 5);
  EXPECT_EQ(count(g, 5), 1);
  draw_box(7, 5, 8, 5);
  EXPECT_EQ(count(g, 5), 3);
  draw_box(10, 10, 14, 13);
  // The outline of a 5 by 4 box has 2 * 5 + 2 * 4 - 4 = 14 pixels, the corners counted once.
  EXPECT_EQ(count(g, 5), 3 + 14);

  guarded_canvas d(30, 30, 0);
  d.select();
  canvas_set_color(6);
  EXPECT_EQ(draw_disc(i2f(10), i2f(10), 0), 0);
  EXPECT_EQ(count(d, 6), 1);
  EXPECT_EQ(d.at(10, 10), 6);
  // The centre is off the canvas but the disc reaches x = -3 + 5 = 2, so it is still drawn;
  // centred on -10 it ends at -5 and the call returns 1.
  EXPECT_EQ(draw_disc(i2f(-3), i2f(15), i2f(5)), 0);
  EXPECT_EQ(d.at(0, 15), 6);
  EXPECT_EQ(d.at(2, 15), 6);
  EXPECT_EQ(d.at(3, 15), 0);
  EXPECT_EQ(draw_disc(i2f(-10), i2f(15), i2f(5)), 1);
  EXPECT_EQ(draw_disc(i2f(15), i2f(15), i2f(40)), 0);  // covers everything
  EXPECT_EQ(count(d, 6), 900);
  EXPECT_EQ(d.border_damage(), 0);
}

TEST_F(DrawTest, UnclippedLines) {
  guarded_canvas g(40, 40, 0);
  g.select();
  canvas_set_color(1);
  draw_line_unclipped(0, 0, 3, 1);
  EXPECT_EQ(count(g, 1), 4);
  for (int x = 0; x < 4; x++) EXPECT_EQ(g.at(x, 0) + g.at(x, 1), 1) << x;
  draw_line_unclipped(20, 20, 20, 20);
  EXPECT_EQ(count(g, 1), 5);

  // Every line is connected, one pixel per step of the major axis, and
  // starts and ends at its end points, whichever way it is given.
  std::mt19937 rng(2);
  for (int trial = 0; trial < 400; trial++) {
    guarded_canvas l(40, 40, 0);
    l.select();
    canvas_set_color(1);
    int x1 = static_cast<int>(rng() % 40), y1 = static_cast<int>(rng() % 40);
    int x2 = static_cast<int>(rng() % 40), y2 = static_cast<int>(rng() % 40);
    draw_line_unclipped(x1, y1, x2, y2);
    const int L = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    ASSERT_EQ(count(l, 1), L + 1) << x1 << "," << y1 << " " << x2 << "," << y2;
    ASSERT_EQ(l.at(x1, y1), 1);
    ASSERT_EQ(l.at(x2, y2), 1);
    const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
    // A value far outside 0..39 marks that there is no previous pixel to compare with.
    int prev = -100;
    for (int m = std::min(x_major ? x1 : y1, x_major ? x2 : y2);
         m <= std::max(x_major ? x1 : y1, x_major ? x2 : y2); m++) {
      int hits = 0, minor = 0;
      for (int k = 0; k < 40; k++)
        if ((x_major ? l.at(m, k) : l.at(k, m)) == 1) {
          hits++;
          minor = k;
        }
      ASSERT_EQ(hits, 1);
      // Each pixel lies within half a pixel of the ideal line.
      const double ideal = L == 0    ? minor
                           : x_major ? y1 + static_cast<double>(y2 - y1) * (m - x1) / (x2 - x1)
                                     : x1 + static_cast<double>(x2 - x1) * (m - y1) / (y2 - y1);
      ASSERT_LE(std::abs(minor - ideal), 0.5)
          << x1 << "," << y1 << " " << x2 << "," << y2 << " at " << m;
      if (prev != -100) {
        ASSERT_LE(std::abs(minor - prev), 1);
      }
      prev = minor;
    }
    // The same line from the other end covers the same pixels.
    guarded_canvas r(40, 40, 0);
    r.select();
    canvas_set_color(1);
    draw_line_unclipped(x2, y2, x1, y1);
    // Stricter than the half-pixel test: from (0,0) to (2,1) the ideal y at x = 1 is 0.5, which
    // allows either row, yet both directions must choose the same one.
    ASSERT_EQ(r.pixels(), l.pixels());
  }
}

TEST_F(DrawTest, ClippedLines) {
  guarded_canvas g(50, 40, 0);
  g.select();
  canvas_set_color(2);
  // The results tell the cases apart: 2 for a line wholly outside, 1 for one that was cut, 0 for
  // one that fits entirely.
  EXPECT_EQ(draw_line_clipped(i2f(0), i2f(-10), i2f(40), i2f(-1)), 2);
  EXPECT_EQ(count(g, 2), 0);
  EXPECT_EQ(draw_line_clipped(i2f(-10), i2f(5), i2f(20), i2f(5)), 1);
  EXPECT_EQ(g.at(0, 5), 2);
  EXPECT_EQ(g.at(20, 5), 2);
  EXPECT_EQ(count(g, 2), 21);
  EXPECT_EQ(draw_line_clipped(i2f(3), i2f(3), i2f(30), i2f(20)), 0);
  // End points near the limits of fix: no overflow, nothing outside.
  std::mt19937 rng(4);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  for (int i = 0; i < 2000; i++) draw_line_clipped(any(rng), any(rng), any(rng), any(rng));
  const fix big = i2f(32767);
  EXPECT_EQ(draw_line_clipped(-big, -big, big, big), 1);
  // This diagonal meets the canvas only at its corner (0,0), and still counts as cut rather than
  // outside.
  EXPECT_EQ(draw_line_clipped(big, -big, -big, big), 1);
  EXPECT_EQ(g.border_damage(), 0);
}
