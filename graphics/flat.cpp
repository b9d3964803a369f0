// Flat polygon filling and the flat-shaded substitute.
#include "graphics/flat.h"

#include "graphics/palette.h"
#include "graphics/scanline.h"

flat_row_fn Flat_row_callback = flat_fill_row;

int flat_fill_row(int y, fix x_left, fix x_right) {
  if (x_right < x_left) return 0;
  // The shift drops the 16 fraction bits, so 0x18000 (1.5) is column 1. Both end columns belong to
  // the span, which is why the right one is clamped to the width less one.
  int x1 = x_left >> 16, x2 = x_right >> 16;
  if (x1 < 0) x1 = 0;
  if (x2 > Tmap_canvas_w - 1) x2 = Tmap_canvas_w - 1;
  if (x2 < x1 || y < 0 || y >= Tmap_canvas_h) return 0;
  Span_y = y;
  Span_x_left = x1;
  Span_x_right = x2;
  if (Darkening_level >= FADE_LEVEL_COUNT) {
    Tmap_flat_scanline();
  } else {
    Span_shade_level = static_cast<uint8_t>(Darkening_level < 0 ? 0 : Darkening_level);
    Tmap_shaded_scanline();
  }
  return 0;
}

int flat_fill_polygon(const tmap_polygon* p, int color) {
  Span_flat_color = static_cast<uint8_t>(color);
  int result = 0;
  if (Tmap_write_buffer == nullptr) return result;
  // The walker carries a single value along the edges, x itself, so l[0] and r[0] are the two ends
  // of the row.
  auto attr = [p](int i, uint32_t* a) { a[0] = static_cast<uint32_t>(p->v[i].x); };
  auto row = [&result](int y, const uint32_t* l, const uint32_t* r) {
    result = Flat_row_callback(y, static_cast<fix>(l[0]), static_cast<fix>(r[0]));
  };
  tmap_detail::walk<1>(p, 0, Tmap_canvas_h - 1, 0, attr, row);
  return result;
}

void flat_fill_polygon_rows(int n, const fix* screen_points, flat_row_fn row) {
  if (n < 1 || n > TMAP_MAX_VERTICES) return;
  tmap_polygon p;
  p.n = n;
  for (int i = 0; i < n; i++) {
    p.v[i].x = screen_points[2 * i];
    p.v[i].y = screen_points[2 * i + 1];
  }
  // The callback stays installed after the call, so a later direct flat_fill_polygon uses the same
  // row function.
  Flat_row_callback = row;
  flat_fill_polygon(&p, Current_canvas->color);
}

void flat_draw_polygon(int n, const fix* screen_points) {
  flat_fill_polygon_rows(n, screen_points, flat_fill_row);
}

void tmap_draw_flat_shaded(bitmap* bm, int n, point3d** points) {
  if (bm == nullptr || n < 1 || n > TMAP_MAX_VERTICES) return;
  int64_t s = 0;
  for (int i = 0; i < n; i++) s += points[i]->l;
  // This averages the light over 32 levels: four points at 0x8000 sum to 0x20000, times 32 over 4
  // is 0x100000, which shifts down to level 16. The canvas colour keeps the shaded value
  // afterwards.
  int64_t level = (s * 32 / n) >> 16;
  if (level < 0) level = 0;
  if (level > 31) level = 31;
  canvas_set_color(Fade_table[level * 256 + bm->avg_color]);
  fix pts[2 * TMAP_MAX_VERTICES];
  for (int i = 0; i < n; i++) {
    pts[2 * i] = points[i]->sx;
    pts[2 * i + 1] = points[i]->sy;
  }
  flat_fill_polygon_rows(n, pts, flat_fill_row);
}
