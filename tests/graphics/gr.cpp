/*
 * Checks bitmap and canvas records against bytes and offsets worked out by hand. Most tests fill
 * the pixels directly through data and then read them back through the accessors, so an accessor
 * is never checked only against itself. Views made from a bitmap or canvas share the parent's
 * pixels, so they are released before it. The canvas test also swaps the global Screen for a local
 * one and puts it back.
 */
#include "graphics/gr.h"

#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "graphics/rle.h"

TEST(Bitmap, CreateRejectsBadSizes) {
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {32768, 1}, {1, 32768}}) {
    EXPECT_EQ(bitmap_create(w, h), nullptr) << w << "x" << h;
    EXPECT_EQ(canvas_create(w, h), nullptr) << w << "x" << h;
  }
  bitmap* bm = bitmap_create(7, 3);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->row_size, 7);
  EXPECT_EQ(bm->type, BITMAP_LINEAR);
  EXPECT_EQ(bm->flags, 0);
  bitmap_free(bm);
}

TEST(Bitmap, PixelAccessIsBounded) {
  bitmap* bm = bitmap_create(4, 3);
  // Values run from 1 to 12, so no stored pixel is 0 and a read of 0 can only mean "outside".
  // Pixel (1, 2) is at 2 * 4 + 1 = 9 and holds 10.
  for (int i = 0; i < 12; i++) bm->data[i] = static_cast<uint8_t>(i + 1);
  EXPECT_EQ(bitmap_get_pixel(bm, 1, 2), 10);
  // One step past each edge. Without a check on x, (4, 0) would land on data[4], the first pixel
  // of row 1; the loop below proves that no 99 got in.
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 3}, {0, -1}}) {
    EXPECT_EQ(bitmap_get_pixel(bm, x, y), 0);
    bitmap_put_pixel(bm, x, y, 99);
  }
  for (int i = 0; i < 12; i++) EXPECT_EQ(bm->data[i], i + 1);
  bitmap_put_pixel(bm, 3, 2, 0x1FF);  // the low byte is stored
  EXPECT_EQ(bm->data[11], 0xFF);
  bm->type = 1;  // another layout: nothing is read or written
  bitmap_put_pixel(bm, 0, 0, 50);
  EXPECT_EQ(bitmap_get_pixel(bm, 0, 0), 0);
  EXPECT_EQ(bm->data[0], 1);
  bitmap_free(bm);
}

TEST(Bitmap, SubBitmapsNestAndNeverFreeTheParent) {
  bitmap* parent = bitmap_create(40, 30);
  for (int i = 0; i < 40 * 30; i++) parent->data[i] = static_cast<uint8_t>(i);
  // Offsets add up through the nesting: 5 + 2 = 7 and 7 + 3 = 10, while the row size stays that of
  // the outermost parent.
  bitmap* a = bitmap_create_sub(parent, 5, 7, 20, 20);
  bitmap* b = bitmap_create_sub(a, 2, 3, 4, 4);
  EXPECT_EQ(b->x, 7);
  EXPECT_EQ(b->y, 10);
  EXPECT_EQ(b->row_size, 40);
  EXPECT_EQ(bitmap_get_pixel(b, 0, 0), bitmap_get_pixel(parent, 7, 10));
  bitmap_put_pixel(b, 1, 1, 200);
  EXPECT_EQ(bitmap_get_pixel(parent, 8, 11), 200);
  // Freeing the views releases their records only; ASan would report a
  // double free or a use after free of the parent's pixels.
  bitmap_free(b);
  bitmap_free_data(a);
  EXPECT_EQ(a->data, nullptr);
  bitmap_free(a);
  EXPECT_EQ(bitmap_get_pixel(parent, 8, 11), 200);
  bitmap_free(parent);
}

TEST(Bitmap, TransparencyFlagsLeaveOtherBits) {
  bitmap bm{};
  bm.flags = BITMAP_NO_LIGHTING;
  bitmap_set_transparent(&bm, 1);
  bitmap_set_super_transparent(&bm, 7);
  EXPECT_EQ(bm.flags, BITMAP_NO_LIGHTING | BITMAP_TRANSPARENT | BITMAP_SUPER_TRANSPARENT);
  bitmap_set_transparent(&bm, 0);
  bitmap_set_super_transparent(&bm, 0);
  EXPECT_EQ(bm.flags, BITMAP_NO_LIGHTING);
}

TEST(Bitmap, GetPixelOfRunLengthBitmapDecodes) {
  bitmap* bm = bitmap_create(64, 4);
  // 100 = 64 + 36, so the value changes at x = 36 of row 1, in the middle of an encoded row.
  for (int i = 0; i < 64 * 4; i++) bm->data[i] = static_cast<uint8_t>(i < 100 ? 9 : 0xE7);
  ASSERT_EQ(rle_compress_bitmap(bm), 1);
  EXPECT_EQ(bitmap_get_pixel(bm, 10, 0), 9);
  EXPECT_EQ(bitmap_get_pixel(bm, 35, 1), 9);
  EXPECT_EQ(bitmap_get_pixel(bm, 36, 1), 0xE7);
  EXPECT_EQ(bitmap_get_pixel(bm, 63, 3), 0xE7);
  bitmap_put_pixel(bm, 0, 0, 1);  // encoded data is never written as pixels
  EXPECT_EQ(bitmap_get_pixel(bm, 0, 0), 9);
  bitmap_free(bm);
}

TEST(Canvas, CreateSubAndSelect) {
  canvas* cv = canvas_create(50, 40);
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(cv->cur_font, nullptr);
  EXPECT_EQ(cv->font_fg, 0);
  EXPECT_EQ(cv->font_bg, 0);
  EXPECT_EQ(cv->color, 0);
  cv->color = 12;
  cv->font_bg = -1;
  canvas* sub = canvas_create_sub(cv, 10, 5, 20, 10);
  EXPECT_EQ(sub->color, 12);
  EXPECT_EQ(sub->font_bg, -1);
  EXPECT_EQ(sub->bm.data, cv->bm.data + 5 * 50 + 10);
  cv->color = 3;  // the sub-canvas keeps its own copy
  EXPECT_EQ(sub->color, 12);
  EXPECT_EQ(canvas_select(sub), sub);
  canvas_set_color(77);
  EXPECT_EQ(sub->color, 77);

  screen scr{};
  // Screen is global, so it is saved here and restored once the null selection has been checked.
  screen* old = Screen;
  Screen = &scr;
  EXPECT_EQ(canvas_select(nullptr), &scr.cv);
  // Compared as plain addresses, which holds only while the canvas sits at the very start of
  // screen.
  EXPECT_EQ(static_cast<void*>(Current_canvas), static_cast<void*>(Screen));
  Screen = old;
  EXPECT_EQ(canvas_show_page(cv), cv);
  canvas_free_sub(sub);
  canvas_free(cv);
}
