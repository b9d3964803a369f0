/*
 * Checks the search for the window in a mask and the four rotated texture merges, each against
 * positions worked out by hand.
 */
#include "graphics/overlay.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Overlay, WindowBounds) {
  bitmap* mask = bitmap_create(100, 80);
  std::memset(mask->data, 3, 8000);
  int x0, y0, x1, y1;
  // Without any 255 in the mask the bounds come back inverted, so a loop from minimum to maximum
  // runs zero times.
  EXPECT_EQ(mask_runs_find_bounds(mask, &x0, &y0, &x1, &y1), 0);
  EXPECT_GT(x0, x1);
  EXPECT_GT(y0, y1);
  for (int y = 30; y <= 39; y++) std::memset(mask->data + y * 100 + 10, 255, 10);
  EXPECT_EQ(mask_runs_find_bounds(mask, &x0, &y0, &x1, &y1), 1);
  EXPECT_EQ(x0, 10);
  EXPECT_EQ(y0, 30);
  EXPECT_EQ(x1, 19);
  EXPECT_EQ(y1, 39);
  bitmap_free(mask);
}

TEST(Overlay, MergeOrientations) {
  uint8_t base[64 * 64], over[64 * 64], dest[64 * 64];
  for (int i = 0; i < 64 * 64; i++) base[i] = static_cast<uint8_t>(i % 200);
  std::memset(over, 255, sizeof over);
  // The one opaque texel, in the top right corner. Each merge must move it to a different corner,
  // and 255 elsewhere lets the base through.
  over[63] = 77;  // column 63, row 0
  struct Case {
    void (*merge)(const uint8_t*, const uint8_t*, uint8_t*);
    int x, y;
  };
  for (Case c : {Case{texture_merge_rot0, 63, 0}, Case{texture_merge_rot90, 0, 0},
                 Case{texture_merge_rot180, 0, 63}, Case{texture_merge_rot270, 63, 63}}) {
    c.merge(base, over, dest);
    for (int i = 0; i < 64 * 64; i++) {
      if (i == c.y * 64 + c.x)
        ASSERT_EQ(dest[i], 77);
      else
        ASSERT_EQ(dest[i], base[i]);
    }
  }
}
