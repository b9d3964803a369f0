// Bitmap blits.
#include "graphics/blit.h"

#include <algorithm>
#include <cstring>

#include "graphics/palette.h"
#include "graphics/rle.h"

// Copies rectangles of pixels between bitmaps, either all of them or all but colour 255. The
// public functions end in blit_opaque, blit_masked or blit_generic; the first two pick run-length
// decoding, raw row access or a per-pixel loop from the types and flags of both bitmaps. Raw row
// access has no bounds checks, so the clipped functions trim the rectangle first, and callers of
// the unclipped ones must pass one that fits both bitmaps.
const uint8_t* Blit_row_fade_table = nullptr;

namespace {

bool linear_raw_target(const bitmap* bm) {
  return bm->type == BITMAP_LINEAR && bm->data && !(bm->flags & (BITMAP_RLE | BITMAP_PAGED_OUT));
}

// A source without data, or paged out, makes the blits return without drawing.
bool drawable_source(const bitmap* bm) { return bm->data && !(bm->flags & BITMAP_PAGED_OUT); }

// Widening y before the multiplication keeps the offset of a far row from overflowing an int.
// Neither coordinate is checked.
uint8_t* row_ptr(const bitmap* bm, int y, int x) {
  return bm->data + static_cast<std::ptrdiff_t>(y) * bm->row_size + x;
}

// Per-pixel path for bitmaps of other types: bitmap_get_pixel and
// bitmap_put_pixel do the bounds checks.
void blit_generic(int w, int h, int dx, int dy, int sx, int sy, const bitmap* src, bitmap* dst,
                  bool masked) {
  for (int row = 0; row < h; row++)
    for (int col = 0; col < w; col++) {
      const int u = sx + col, v = sy + row;
      // Skipped before the read, so the destination keeps its pixel there.
      if (u < 0 || v < 0 || u >= src->w || v >= src->h) continue;  // outside the source
      int c = bitmap_get_pixel(src, u, v);
      if (masked && c == 255) continue;
      bitmap_put_pixel(dst, dx + col, dy + row, c);
    }
}

void blit_opaque(int w, int h, int dx, int dy, int sx, int sy, const bitmap* src, bitmap* dst) {
  if (w <= 0 || h <= 0 || !drawable_source(src)) return;
  if (src->type != BITMAP_LINEAR || !linear_raw_target(dst)) {
    // A run-length source can still be decoded line by line for such a destination; the generic
    // decoder takes the bitmap and coordinates instead of a row pointer.
    if (src->type == BITMAP_LINEAR && (src->flags & BITMAP_RLE)) {
      rle_line_cursor cur = rle_cursor_start(src, sy);
      for (int row = 0; row < h; row++)
        rle_decode_segment_generic(dst, dx, dy + row, rle_cursor_next(&cur), sx, sx + w - 1);
      return;
    }
    blit_generic(w, h, dx, dy, sx, sy, src, dst, false);
    return;
  }
  if (src->flags & BITMAP_RLE) {
    // The cursor starts at line sy and moves on one line per call, so rows must be taken in order.
    // The last column is inclusive: sx 3 and w 5 decode columns 3 to 7.
    rle_line_cursor cur = rle_cursor_start(src, sy);
    for (int row = 0; row < h; row++)
      rle_decode_segment(row_ptr(dst, dy + row, dx), rle_cursor_next(&cur), sx, sx + w - 1);
    return;
  }
  // A view and its parent can share rows: memmove copes with the overlap.
  for (int row = 0; row < h; row++)
    std::memmove(row_ptr(dst, dy + row, dx), row_ptr(src, sy + row, sx),
                 static_cast<std::size_t>(w));
}

void blit_masked(int w, int h, int dx, int dy, int sx, int sy, const bitmap* src, bitmap* dst) {
  if (w <= 0 || h <= 0 || !drawable_source(src)) return;
  // Unlike in blit_opaque, a run-length source also goes pixel by pixel when the destination is
  // not raw.
  if (src->type != BITMAP_LINEAR || !linear_raw_target(dst)) {
    blit_generic(w, h, dx, dy, sx, sy, src, dst, true);
    return;
  }
  if (src->flags & BITMAP_RLE) {
    rle_line_cursor cur = rle_cursor_start(src, sy);
    for (int row = 0; row < h; row++)
      rle_decode_segment_masked(row_ptr(dst, dy + row, dx), rle_cursor_next(&cur), sx, sx + w - 1);
    return;
  }
  for (int row = 0; row < h; row++) {
    const uint8_t* s = row_ptr(src, sy + row, sx);
    uint8_t* d = row_ptr(dst, dy + row, dx);
    if (Blit_row_fade_table) {
      // The table is indexed by destination row, so it needs an entry for each row reached. The
      // clamp keeps the lookup inside Fade_table. Transparency is tested on the source colour,
      // before fading.
      const int level = std::min<int>(Blit_row_fade_table[dy + row], FADE_LEVEL_COUNT - 1);
      const uint8_t* fade = Fade_table + level * 256;
      for (int col = 0; col < w; col++)
        if (s[col] != 255) d[col] = fade[s[col]];
    } else {
      // Branch-free, so that the compiler can work on many pixels at once.
      for (int col = 0; col < w; col++) d[col] = s[col] != 255 ? s[col] : d[col];
    }
  }
}

// The rectangle of a whole bitmap at (x, y) that lies on the canvas.
struct clip_rect {
  // Both corners name the same pixel: dx - sx equals the x asked for, and dy - sy the y.
  int w, h, dx, dy, sx, sy;
};

// With x = -3, a bitmap 10 wide and a canvas 320 wide, right is 6, so dx = 0, sx = 3 and w = 7. An
// empty bitmap gives w or h of 0 and returns false.
bool clip_to_canvas(int x, int y, const bitmap* bm, const bitmap* canvas_bm, clip_rect* r) {
  const long long W = canvas_bm->w, H = canvas_bm->h;
  const long long right = static_cast<long long>(x) + bm->w - 1;
  const long long bottom = static_cast<long long>(y) + bm->h - 1;
  if (x >= W || right < 0 || y >= H || bottom < 0) return false;
  r->dx = std::max(x, 0);
  r->dy = std::max(y, 0);
  r->sx = x < 0 ? -x : 0;
  r->sy = y < 0 ? -y : 0;
  r->w = static_cast<int>(std::min(right, W - 1) - r->dx + 1);
  r->h = static_cast<int>(std::min(bottom, H - 1) - r->dy + 1);
  return r->w > 0 && r->h > 0;
}

}  // namespace

void bitmap_draw(int x, int y, const bitmap* bm) {
  blit_opaque(bm->w, bm->h, x, y, 0, 0, bm, &Current_canvas->bm);
}

void bitmap_draw_masked(int x, int y, const bitmap* bm) {
  blit_masked(bm->w, bm->h, x, y, 0, 0, bm, &Current_canvas->bm);
}

void bitmap_draw_clipped(int x, int y, const bitmap* bm) {
  clip_rect r;
  if (clip_to_canvas(x, y, bm, &Current_canvas->bm, &r))
    blit_opaque(r.w, r.h, r.dx, r.dy, r.sx, r.sy, bm, &Current_canvas->bm);
}

void bitmap_draw_masked_clipped(int x, int y, const bitmap* bm) {
  clip_rect r;
  if (clip_to_canvas(x, y, bm, &Current_canvas->bm, &r))
    blit_masked(r.w, r.h, r.dx, r.dy, r.sx, r.sy, bm, &Current_canvas->bm);
}

void bitmap_blit_rect(int w, int h, int dx, int dy, int sx, int sy, const bitmap* src,
                      bitmap* dst) {
  blit_opaque(w, h, dx, dy, sx, sy, src, dst);
}

void bitmap_blit_rect_clipped(int w, int h, int dx, int dy, int sx, int sy, const bitmap* src,
                              bitmap* dst) {
  // The extents come from the bitmaps' sizes; a rectangle that starts left of
  // or above a bitmap is moved, not shortened.
  const long long DW = dst->w, DH = dst->h, SW = src->w, SH = src->h;
  long long x = dx, y = dy, u = sx, v = sy;
  if (!(x < DW && x + DW - 1 >= 0 && y < DH && y + DH - 1 >= 0)) return;
  long long dr = x + DW - 1, db = y + DH - 1, sr = u + SW - 1, sb = v + SH - 1;
  // With dx = -4, sx = 0 and w = 10, x becomes 0 and u becomes 4: columns 4 to 13 land on 0 to 9,
  // still 10 wide if the source has them.
  if (x < 0) {
    u -= x;
    x = 0;
  }
  if (y < 0) {
    v -= y;
    y = 0;
  }
  dr = std::min(dr, DW - 1);
  db = std::min(db, DH - 1);
  // Tested only now because the move above may have pushed u or v past the source's far edge.
  if (!(u < SW && sr >= 0 && v < SH && sb >= 0)) return;
  if (u < 0) {
    x -= u;
    u = 0;
  }
  if (v < 0) {
    y -= v;
    v = 0;
  }
  sr = std::min(sr, SW - 1);
  sb = std::min(sb, SH - 1);
  const long long cw = std::min({static_cast<long long>(w), dr - x + 1, sr - u + 1});
  const long long ch = std::min({static_cast<long long>(h), db - y + 1, sb - v + 1});
  // Moving x or y for a negative source start can pass the destination's edge, which shows up here
  // as a size of 0 or less.
  if (cw <= 0 || ch <= 0) return;
  blit_opaque(static_cast<int>(cw), static_cast<int>(ch), static_cast<int>(x), static_cast<int>(y),
              static_cast<int>(u), static_cast<int>(v), src, dst);
}

// Goes pixel by pixel whatever the types, so parts outside either bitmap are skipped and
// Blit_row_fade_table has no effect.
void bitmap_blit_rect_masked_generic(int w, int h, int dx, int dy, int sx, int sy,
                                     const bitmap* src, bitmap* dst) {
  if (w <= 0 || h <= 0 || !drawable_source(src)) return;
  blit_generic(w, h, dx, dy, sx, sy, src, dst, true);
}
