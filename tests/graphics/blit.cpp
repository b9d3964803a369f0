/*
 * Checks bitmap copying by drawing small known or random images into guarded canvases, then
 * comparing the pixels and the border around them. Raw and run-length sources go through the same
 * calls, because both must give the same picture except under row fading. The bitmap_draw calls
 * name no destination and write to the canvas selected last, so select() has to come before each
 * of them.
 */
#include "graphics/blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "canvas_fixture.h"
#include "graphics/palette.h"

namespace {

// Each value encodes its position, so a wrong offset shows up in the result. Values repeat beyond
// 16 columns: (16, 0) equals (0, 1). The caller frees the bitmap.
bitmap* numbered(int w, int h) {
  bitmap* bm = bitmap_create(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) bm->data[y * w + x] = static_cast<uint8_t>(x + 16 * y);
  return bm;
}

}  // namespace

TEST(Blit, DrawClippedAtTheEdges) {
  bitmap* bm = numbered(10, 4);
  struct Case {
    int x, first_col, last_col, src_col;
  };
  // Drawn at -3, the ten columns lose three, so canvas columns 0 to 6 show source 3 to 9; at 315
  // five columns fit. A first_col of -1 means nothing may be drawn.
  for (Case c : {Case{-3, 0, 6, 3}, Case{315, 315, 319, 0}, Case{320, -1, -1, 0}}) {
    guarded_canvas g(320, 8, 200);
    g.select();
    bitmap_draw_clipped(c.x, 2, bm);
    EXPECT_EQ(g.border_damage(), 0);
    for (int x = 0; x < 320; x++) {
      bool in = c.first_col >= 0 && x >= c.first_col && x <= c.last_col;
      // Canvas row 3 is source row 1, as the bitmap is drawn at y 2; hence the 16.
      int want = in ? (c.src_col + x - c.first_col) + 16 : 200;
      ASSERT_EQ(g.at(x, 3), want) << "x=" << c.x << " col " << x;
    }
  }
  bitmap_free(bm);
}

TEST(Blit, ClippedRectIsMovedNotShortened) {
  bitmap* src = numbered(100, 100);
  guarded_canvas g(320, 200, 0);
  // Five columns hang off the left. The source start moves to column 5 but the width stays 20, so
  // the copy reaches canvas column 19 and not 14.
  bitmap_blit_rect_clipped(20, 10, -5, 0, 0, 0, src, g.bm());
  EXPECT_EQ(g.border_damage(), 0);
  for (int x = 0; x < 25; x++) EXPECT_EQ(g.at(x, 1), x < 20 ? static_cast<uint8_t>(x + 5 + 16) : 0);
  bitmap_free(src);
}

TEST(Blit, OpaqueCopies255AndMaskedSkipsIt) {
  std::vector<uint8_t> px(40, 255);
  px[30] = 6;
  px[31] = 7;
  bitmap* src = bitmap_create(40, 1);
  std::memcpy(src->data, px.data(), 40);
  bitmap* enc = rle_copy(src);
  ASSERT_NE(enc, nullptr);
  // 9 is the canvas fill, which must show through wherever the source is 255.
  std::vector<uint8_t> masked(40, 9);
  masked[30] = 6;
  masked[31] = 7;
  for (bitmap* b : {src, enc}) {
    guarded_canvas g(40, 1, 9);
    g.select();
    bitmap_draw(0, 0, b);
    EXPECT_EQ(g.pixels(), px);
    guarded_canvas m(40, 1, 9);
    m.select();
    bitmap_draw_masked(0, 0, b);
    EXPECT_EQ(m.pixels(), masked);
  }
  bitmap_free(enc);
  bitmap_free(src);
}

// Raw and run-length sources give the same destination for every path and
// every position, and nothing is written outside the destination.
TEST(Blit, RawAndRunLengthSourcesAgreeOnEveryClippedPath) {
  std::mt19937 rng(11);
  // The ranges pass the 61 x 47 canvas on all sides and include zero and negative sizes.
  std::uniform_int_distribution<int> pos(-70, 100), size(-3, 70);
  for (int trial = 0; trial < 300; trial++) {
    bitmap* raw =
        random_bitmap(rng, 1 + static_cast<int>(rng() % 60), 1 + static_cast<int>(rng() % 40));
    bitmap* enc = rle_copy(raw);
    if (!enc) {
      bitmap_free(raw);
      continue;
    }
    const int x = pos(rng), y = pos(rng), w = size(rng), h = size(rng), sx = pos(rng) / 3,
              sy = pos(rng) / 3;
    for (int op = 0; op < 4; op++) {
      guarded_canvas a(61, 47, 3), b(61, 47, 3);
      const bitmap* sources[2] = {raw, enc};
      guarded_canvas* targets[2] = {&a, &b};
      for (int k = 0; k < 2; k++) {
        targets[k]->select();
        switch (op) {
          case 0: bitmap_draw_clipped(x, y, sources[k]); break;
          case 1: bitmap_draw_masked_clipped(x, y, sources[k]); break;
          case 2: bitmap_blit_rect_clipped(w, h, x, y, sx, sy, sources[k], targets[k]->bm()); break;
          case 3:
            bitmap_blit_rect_masked_generic(w, h, x, y, sx, sy, sources[k], targets[k]->bm());
            break;
        }
        ASSERT_EQ(targets[k]->border_damage(), 0) << "op " << op << " trial " << trial;
      }
      ASSERT_EQ(a.pixels(), b.pixels()) << "op " << op << " trial " << trial;
    }
    bitmap_free(enc);
    bitmap_free(raw);
  }
}

TEST(Blit, RowFadeDarkensRawMaskedSourcesOnly) {
  // Each table entry is its level, whatever the colour, and levels maps a row to its own number. A
  // darkened pixel therefore shows its canvas row, while an untouched one stays 100.
  for (int i = 0; i < FADE_TABLE_SIZE; i++) Fade_table[i] = static_cast<uint8_t>(i / 256);
  uint8_t levels[20];
  for (int i = 0; i < 20; i++) levels[i] = static_cast<uint8_t>(i);
  bitmap* raw = bitmap_create(40, 2);
  std::memset(raw->data, 100, 80);
  bitmap* enc = rle_copy(raw);
  ASSERT_NE(enc, nullptr);
  guarded_canvas g(40, 20, 0), h(40, 20, 0);
  Blit_row_fade_table = levels;
  g.select();
  bitmap_draw_masked(0, 10, raw);
  h.select();
  bitmap_draw_masked(0, 10, enc);
  g.select();
  bitmap_draw(0, 0, raw);  // opaque: never darkened
  // levels is local, so the global pointer must be cleared before the test returns.
  Blit_row_fade_table = nullptr;
  EXPECT_EQ(g.at(3, 10), 10);
  EXPECT_EQ(g.at(3, 11), 11);
  EXPECT_EQ(g.at(3, 0), 100);
  EXPECT_EQ(h.at(3, 10), 100);
  bitmap_free(enc);
  bitmap_free(raw);
}

TEST(Blit, OverlappingRowsOfAViewAndItsParent) {
  bitmap* parent = numbered(32, 4);
  bitmap* view = bitmap_create_sub(parent, 1, 0, 30, 4);
  // The view starts one pixel into the parent's memory, so source and destination overlap. A plain
  // ascending byte copy would smear pixel 0 along the row.
  bitmap_blit_rect(20, 1, 0, 0, 0, 0, parent, view);  // shift row 0 right by one
  for (int x = 0; x < 20; x++) EXPECT_EQ(parent->data[x + 1], x);
  bitmap_free(view);
  bitmap_free(parent);
}

TEST(Blit, GenericMaskedSkipsPixelsOutsideEitherBitmap) {
  bitmap* src = numbered(4, 4);
  guarded_canvas g(6, 6, 50);
  // Canvas (x, y) takes source (x - 5, y - 5), so on a 6 x 6 canvas just the pixel (5, 5) has a
  // source.
  bitmap_blit_rect_masked_generic(10, 10, 3, 3, -2, -2, src, g.bm());
  EXPECT_EQ(g.border_damage(), 0);
  EXPECT_EQ(g.at(4, 4), 50);  // source (-1, -1) does not exist
  EXPECT_EQ(g.at(5, 5), 0);   // source (0, 0)
  EXPECT_EQ(g.at(3, 5), 50);
  bitmap_free(src);
}
