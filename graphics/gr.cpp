// Bitmaps, canvases and the current canvas.
#include "graphics/gr.h"

#include <cstdlib>
#include <cstring>

#include "graphics/rle.h"

// canvas_set_color writes through this pointer without testing it, so a canvas must be selected
// before any colour is set.
canvas* Current_canvas = nullptr;
screen* Screen = nullptr;

namespace {

// The upper bound is also what the int16_t size fields can hold: 32768 would be stored as -32768.
bool size_ok(int w, int h) {
  return w > 0 && h > 0 && w <= BITMAP_MAX_SIZE && h <= BITMAP_MAX_SIZE;
}

}  // namespace

// For 320 x 200 this gives 322 * 200 + 4 = 64404. A negative size would wrap to a huge unsigned
// value, so bitmap_init_alloc runs size_ok first.
std::size_t bitmap_block_size(int w, int h) {
  return (static_cast<std::size_t>(w) + 2) * static_cast<std::size_t>(h) + 4;
}

// Sets every field, because records taken from malloc never get the struct's default values.
// owns_data becomes 0 even when data is a fresh block, so a caller handing over ownership must set
// it afterwards.
void bitmap_init(bitmap* bm, int type, int x, int y, int w, int h, int row_size, uint8_t* data) {
  bm->x = static_cast<int16_t>(x);
  bm->y = static_cast<int16_t>(y);
  bm->w = static_cast<int16_t>(w);
  bm->h = static_cast<int16_t>(h);
  bm->type = static_cast<uint8_t>(type);
  bm->flags = 0;
  bm->row_size = static_cast<int16_t>(row_size);
  bm->data = data;
  bm->avg_color = 0;
  bm->owns_data = 0;
}

// The block is sized from w and h alone; row_size is only stored, so rows spaced wider than that
// block allows would run past its end. The creators here pass w.
bool bitmap_init_alloc(bitmap* bm, int type, int x, int y, int w, int h, int row_size) {
  bitmap_init(bm, type, x, y, w, h, row_size, nullptr);
  if (!size_ok(w, h)) return false;
  auto* block = static_cast<uint8_t*>(std::malloc(bitmap_block_size(w, h)));
  if (!block) return false;
  bm->data = block;
  bm->owns_data = 1;
  return true;
}

bitmap* bitmap_create(int w, int h) {
  if (!size_ok(w, h)) return nullptr;
  auto* bm = static_cast<bitmap*>(std::malloc(sizeof(bitmap)));
  if (!bm) return nullptr;
  if (!bitmap_init_alloc(bm, BITMAP_LINEAR, 0, 0, w, h, w)) {
    std::free(bm);
    return nullptr;
  }
  return bm;
}

bitmap* bitmap_create_over_data(int w, int h, uint8_t* data) {
  if (!size_ok(w, h)) return nullptr;
  auto* bm = static_cast<bitmap*>(std::malloc(sizeof(bitmap)));
  if (!bm) return nullptr;
  bitmap_init(bm, BITMAP_LINEAR, 0, 0, w, h, w, data);
  return bm;
}

void bitmap_clear_data_ptr(bitmap* bm) {
  bm->data = nullptr;
  bm->owns_data = 0;
}

// The position adds up through nested views: a view at x = 5 of a parent whose x is 10 stores 15.
// The pixel pointer moves by y rows and x bytes, so (10, 2) with row_size 320 starts at byte 650.
// Nothing is clipped: the rectangle must lie inside the parent, and the parent's pixels must
// outlive the view. Flags are copied once, so later changes to the parent's flags are not seen.
void bitmap_init_sub(bitmap* bm, bitmap* parent, int x, int y, int w, int h) {
  bitmap_init(bm, parent->type, parent->x + x, parent->y + y, w, h, parent->row_size,
              parent->data ? parent->data + static_cast<std::ptrdiff_t>(y) * parent->row_size + x
                           : nullptr);
  bm->flags = parent->flags;
}

bitmap* bitmap_create_sub(bitmap* parent, int x, int y, int w, int h) {
  auto* bm = static_cast<bitmap*>(std::malloc(sizeof(bitmap)));
  if (!bm) return nullptr;
  bitmap_init_sub(bm, parent, x, y, w, h);
  return bm;
}

// Clearing the pointer and the ownership mark makes a second call harmless.
void bitmap_free_data(bitmap* bm) {
  if (bm->owns_data) std::free(bm->data);
  bm->data = nullptr;
  bm->owns_data = 0;
}

void bitmap_free(bitmap* bm) {
  if (!bm) return;
  bitmap_free_data(bm);
  std::free(bm);
}

void bitmap_set_transparent(bitmap* bm, int on) {
  if (on)
    bm->flags |= BITMAP_TRANSPARENT;
  else
    bm->flags &= static_cast<uint8_t>(~BITMAP_TRANSPARENT);
}

void bitmap_set_super_transparent(bitmap* bm, int on) {
  if (on)
    bm->flags |= BITMAP_SUPER_TRANSPARENT;
  else
    bm->flags &= static_cast<uint8_t>(~BITMAP_SUPER_TRANSPARENT);
}

int bitmap_get_pixel(const bitmap* bm, int x, int y) {
  if (x < 0 || y < 0 || x >= bm->w || y >= bm->h) return 0;
  if (bm->type != BITMAP_LINEAR || !bm->data || (bm->flags & BITMAP_PAGED_OUT)) return 0;
  if (bm->flags & BITMAP_RLE) {
    uint8_t pixel = 0;
    // Both ends of the range are x, so the one-byte buffer is enough.
    rle_decode_segment(&pixel, rle_find_line(bm, y), x, x);
    return pixel;
  }
  return bm->data[static_cast<std::ptrdiff_t>(y) * bm->row_size + x];
}

void bitmap_put_pixel(bitmap* bm, int x, int y, int color) {
  if (x < 0 || y < 0 || x >= bm->w || y >= bm->h) return;
  // Run-length data has no fixed byte per pixel, so a store at y * row_size + x would corrupt it.
  if (bm->type != BITMAP_LINEAR || !bm->data || (bm->flags & (BITMAP_RLE | BITMAP_PAGED_OUT)))
    return;
  bm->data[static_cast<std::ptrdiff_t>(y) * bm->row_size + x] = static_cast<uint8_t>(color);
}

canvas* canvas_create(int w, int h) {
  if (!size_ok(w, h)) return nullptr;
  auto* cv = static_cast<canvas*>(std::malloc(sizeof(canvas)));
  if (!cv) return nullptr;
  if (!bitmap_init_alloc(&cv->bm, BITMAP_LINEAR, 0, 0, w, h, w)) {
    std::free(cv);
    return nullptr;
  }
  cv->color = 0;
  cv->draw_mode = 0;
  cv->cur_font = nullptr;
  cv->font_fg = 0;
  cv->font_bg = 0;
  return cv;
}

// The drawing state is a snapshot: a colour or font set on the parent later does not reach the
// sub-canvas.
void canvas_init_sub(canvas* cv, canvas* parent, int x, int y, int w, int h) {
  bitmap_init_sub(&cv->bm, &parent->bm, x, y, w, h);
  cv->color = parent->color;
  cv->draw_mode = parent->draw_mode;
  cv->cur_font = parent->cur_font;
  cv->font_fg = parent->font_fg;
  cv->font_bg = parent->font_bg;
}

canvas* canvas_create_sub(canvas* parent, int x, int y, int w, int h) {
  auto* cv = static_cast<canvas*>(std::malloc(sizeof(canvas)));
  if (!cv) return nullptr;
  canvas_init_sub(cv, parent, x, y, w, h);
  return cv;
}

void canvas_init(canvas* cv, uint8_t* data, int type, int w, int h) {
  bitmap_init(&cv->bm, type, 0, 0, w, h, w, data);
  cv->color = 0;
  cv->draw_mode = 0;
  cv->cur_font = nullptr;
  cv->font_fg = 0;
  cv->font_bg = 0;
}

void canvas_free(canvas* cv) {
  if (!cv) return;
  // Falls back to the screen's canvas so that Current_canvas does not keep pointing at freed
  // memory; without a screen it becomes null.
  if (Current_canvas == cv) Current_canvas = Screen ? &Screen->cv : nullptr;
  bitmap_free_data(&cv->bm);
  std::free(cv);
}

// Frees the record alone, since the pixels belong to the parent.
void canvas_free_sub(canvas* cv) {
  if (!cv) return;
  if (Current_canvas == cv) Current_canvas = Screen ? &Screen->cv : nullptr;
  std::free(cv);
}

canvas* canvas_show_page(canvas* cv) { return cv; }

canvas* canvas_select(canvas* cv) {
  Current_canvas = cv ? cv : (Screen ? &Screen->cv : nullptr);
  return Current_canvas;
}

void canvas_set_color(int color) { Current_canvas->color = static_cast<int16_t>(color); }
