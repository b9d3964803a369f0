/*
 * Stretches and shrinks bitmaps through the whole-canvas, corner-placed and single-row scalers and
 * checks which source pixel lands where. Source pixels mostly encode their own position, so a
 * canvas pixel tells which column or row it came from. Guarded canvases are filled with a known
 * colour first, which shows both what was left undrawn and any write outside the border. Raw and
 * run-length sources must give identical pictures.
 */
#include "graphics/scale.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "canvas_fixture.h"

TEST(Scale, WholeBitmapToCanvas) {
  bitmap* src = bitmap_create(64, 64);
  // The first pixel of row y is y x 4, different for all 64 rows, so a canvas row can match only
  // one source row.
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) src->data[y * 64 + x] = static_cast<uint8_t>(x ^ (y << 2));
  guarded_canvas g(320, 200, 0);
  bitmap_scale_to_canvas(src, g.bm());
  EXPECT_EQ(g.border_damage(), 0);
  // Columns: 5 each. Rows: 8 source rows fill 4, the others 3.
  std::map<int, int> rows_per_source;
  for (int y = 0; y < 200; y++) {
    int sy = -1;
    for (int s = 0; s < 64; s++) {
      bool match = true;
      for (int x = 0; x < 320 && match; x++) match = g.at(x, y) == src->data[s * 64 + x / 5];
      if (match) {
        sy = s;
        break;
      }
    }
    ASSERT_GE(sy, 0) << "row " << y;
    rows_per_source[sy]++;
  }
  int fours = 0, threes = 0;
  for (auto [s, n] : rows_per_source) {
    EXPECT_TRUE(n == 3 || n == 4) << s;
    (n == 4 ? fours : threes)++;
  }
  // 200 = 64 x 3 + 8, so eight source rows are drawn a fourth time.
  EXPECT_EQ(fours, 8);
  EXPECT_EQ(threes, 56);
  // Shrinking writes each source pixel once or not at all, filling exactly.
  guarded_canvas s(40, 30, 0);
  bitmap_scale_to_canvas(src, s.bm());
  EXPECT_EQ(s.border_damage(), 0);
  bitmap_free(src);
}

TEST(Scale, DrawScaledClipsTheSourceColumns) {
  bitmap* src = bitmap_create(64, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) src->data[y * 64 + x] = static_cast<uint8_t>(x);
  guarded_canvas g(320, 200, 250);
  g.select();
  // The first and last pairs are opposite corners in 16.16 fixed point. Columns -32 to 32 are 64
  // steps over 63 source steps, so canvas column 0 is 32 steps in: 32 x 63 / 64 = 31.5, shown as
  // 31.
  const fix corners[6] = {i2f(-32), i2f(10), 0, 0, i2f(32), i2f(74)};
  bitmap_draw_scaled(src, corners);
  EXPECT_EQ(g.at(0, 20), 31);
  EXPECT_EQ(g.at(32, 20), 63);
  EXPECT_EQ(g.at(33, 20), 250);
  EXPECT_EQ(g.border_damage(), 0);

  guarded_canvas t(320, 200, 250);
  t.select();
  // Only half a column wide, so nothing is drawn.
  const fix thin[6] = {i2f(10), i2f(10), 0, 0, i2f(10) + 0x8000, i2f(50)};
  bitmap_draw_scaled(src, thin);
  EXPECT_EQ(t.pixels(), std::vector<uint8_t>(320 * 200, 250));
  bitmap_free(src);
}

TEST(Scale, NarrowBitmapsMagnifyToo) {
  // Two source pixels stretched to ten columns: the left half shows the
  // first pixel, the right half the second.
  bitmap* src = bitmap_create(2, 2);
  src->data[0] = src->data[2] = 1;
  src->data[1] = src->data[3] = 2;
  guarded_canvas g(20, 4, 0);
  g.select();
  // The right corner is inclusive: columns 0 to 9 are drawn and column 10 keeps the background.
  const fix corners[6] = {i2f(0), i2f(0), 0, 0, i2f(9), i2f(3)};
  bitmap_draw_scaled(src, corners);
  EXPECT_EQ(g.at(0, 1), 1);
  EXPECT_EQ(g.at(9, 1), 2);
  EXPECT_EQ(g.at(10, 1), 0);
  bitmap_free(src);
}

TEST(Scale, MagnifiedColumnsShowTheNearestSourceColumn) {
  // Each source pixel holds its column; magnified across dx + 1 columns,
  // column j shows a source column within half a pixel of j * du / dx.
  bitmap* src = bitmap_create(40, 2);
  for (int x = 0; x < 40; x++) src->data[x] = src->data[40 + x] = static_cast<uint8_t>(x);
  for (int w = 3; w <= 40; w++)
    for (int dx = w; dx < 150; dx++) {
      // The fill of 200 is no source column (they end at 39), so a skipped column fails the
      // distance check too.
      guarded_canvas g(200, 3, 200);
      g.select();
      bitmap b;
      // Views the first w columns of src without copying; the row step stays 40. For w = 3 and dx
      // = 3, column 1 falls at 1 x 2 / 3 = 0.67 and must show source column 1.
      bitmap_init(&b, BITMAP_LINEAR, 0, 0, w, 2, 40, src->data);
      const fix corners[6] = {0, 0, 0, 0, i2f(dx), i2f(1)};
      bitmap_draw_scaled(&b, corners);
      const int du = w - 1;
      for (int j = 0; j <= dx; j++)
        ASSERT_LE(std::abs(g.at(j, 0) - static_cast<double>(j) * du / dx), 0.5)
            << "width " << w << " to " << dx + 1 << " at " << j;
      ASSERT_EQ(g.at(dx + 1, 0), 200);
      ASSERT_EQ(g.border_damage(), 0);
    }
  bitmap_free(src);
}

TEST(Scale, RawAndRunLengthAgreeAndStayInside) {
  std::mt19937 rng(8);
  std::uniform_int_distribution<int32_t> coord(-200 << 16, 300 << 16);
  for (int trial = 0; trial < 300; trial++) {
    bitmap* raw =
        random_bitmap(rng, 1 + static_cast<int>(rng() % 64), 1 + static_cast<int>(rng() % 64));
    bitmap* enc = rle_copy(raw);
    if (!enc) {
      bitmap_free(raw);
      continue;
    }
    fix c[6] = {coord(rng), coord(rng), 0, 0, 0, 0};
    // Adds 100 to 350 to the first corner, so the box is never reversed, yet it may hang over any
    // edge of the 100 x 80 canvas or miss it.
    c[4] = c[0] + coord(rng) / 2 + (200 << 16);
    c[5] = c[1] + coord(rng) / 2 + (200 << 16);
    guarded_canvas a(100, 80, 7), b(100, 80, 7);
    a.select();
    bitmap_draw_scaled(raw, c);
    b.select();
    bitmap_draw_scaled(enc, c);
    ASSERT_EQ(a.border_damage(), 0) << trial;
    ASSERT_EQ(b.border_damage(), 0) << trial;
    ASSERT_EQ(a.pixels(), b.pixels()) << trial;
    bitmap_free(enc);
    bitmap_free(raw);
  }
}

TEST(Scale, ZeroSizesReturnEarly) {
  uint8_t src[4] = {1, 2, 3, 4}, dst[4] = {9, 9, 9, 9};
  bitmap_scale_row(src, dst, 0, 4);
  bitmap_scale_row(src, dst, 4, 0);
  EXPECT_EQ(dst[0], 9);
  // Two pixels over four: each fills two, so the source advances halfway.
  bitmap_scale_row(src, dst, 2, 4);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[1], 1);
  EXPECT_EQ(dst[3], 2);
}
