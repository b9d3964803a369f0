// Spans, pixels, rectangles, discs and lines.
#include "graphics/draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/palette.h"

namespace {

// Draws spans, pixels, rectangles, discs and lines into the bitmap of Current_canvas with the
// canvas colour. Filled shapes end in draw_span, which darkens what is there instead of painting
// when Darkening_level is below FADE_LEVEL_COUNT; pixels, boxes and lines store the colour
// directly. Clipped functions trim their coordinates and pass them to unclipped ones, which
// address memory unchecked and need coordinates on the canvas. A canvas that is not linear, raw
// and in memory is left unchanged.
bitmap& target() { return Current_canvas->bm; }

bool linear_target() {
  const bitmap& bm = target();
  return bm.type == BITMAP_LINEAR && bm.data && !(bm.flags & (BITMAP_RLE | BITMAP_PAGED_OUT));
}

uint8_t* pixel_ptr(int x, int y) {
  bitmap& bm = target();
  return bm.data + static_cast<std::ptrdiff_t>(y) * bm.row_size + x;
}

uint8_t canvas_color() { return static_cast<uint8_t>(Current_canvas->color); }

// a * b / c without overflow for any 32-bit fix values; truncates toward 0.
long long mul_div(long long a, long long b, long long c) {
  return static_cast<long long>(static_cast<__int128>(a) * b / c);
}

}  // namespace

void draw_span(int x1, int x2, int y) {
  if (!linear_target() || x2 < x1) return;
  uint8_t* p = pixel_ptr(x1, y);
  const int n = x2 - x1 + 1;
  // Here the canvas colour is ignored and each pixel is remapped: at level 3 a pixel of 20 becomes
  // Fade_table[788]. Negative levels count as 0.
  if (Darkening_level < FADE_LEVEL_COUNT) {
    const uint8_t* fade = Fade_table + std::max(Darkening_level, 0) * 256;
    for (int i = 0; i < n; i++) p[i] = fade[p[i]];
  } else {
    std::memset(p, canvas_color(), static_cast<std::size_t>(n));
  }
}

void draw_span_clipped(int x1, int x2, int y) {
  // Ends may come in either order here, while draw_span takes a reversed pair as empty.
  if (x1 > x2) std::swap(x1, x2);
  const int W = target().w, H = target().h;
  if (y < 0 || y > H - 1 || x1 > W - 1 || x2 < 0) return;
  draw_span(std::max(x1, 0), std::min(x2, W - 1), y);
}

void draw_pixel(int x, int y) {
  if (linear_target()) *pixel_ptr(x, y) = canvas_color();
}

void draw_pixel_clipped(int x, int y) {
  if (x >= 0 && y >= 0 && x < target().w && y < target().h) draw_pixel(x, y);
}

void draw_rect_unclipped(int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; y++) draw_span(x1, x2, y);
}

// x1 and x2 may be swapped, but y1 > y2 draws nothing.
void draw_rect(int x1, int y1, int x2, int y2) {
  // Rows outside the canvas draw nothing: skip them at once.
  const int top = std::max(y1, 0);
  const int bottom = std::min(y2, target().h - 1);
  for (int y = top; y <= bottom; y++) draw_span_clipped(x1, x2, y);
}

// The colour stays set on the canvas afterwards. The fill goes through draw_span, so it paints
// only while darkening is off.
void canvas_clear(int color) {
  Current_canvas->color = static_cast<int16_t>(color);
  draw_rect(0, 0, target().w - 1, target().h - 1);
}

void draw_box(int x1, int y1, int x2, int y2) {
  if (!linear_target()) return;
  const uint8_t c = canvas_color();
  for (int y = y1; y <= y2; y++) {
    *pixel_ptr(x1, y) = c;
    *pixel_ptr(x2, y) = c;
  }
  // The columns above already hold the corners, so the rows leave them out.
  for (int x = x1 + 1; x <= x2 - 1; x++) {
    *pixel_ptr(x, y1) = c;
    *pixel_ptr(x, y2) = c;
  }
}

// Returns 1 when the disc's bounding square misses the canvas, otherwise 0.
int draw_disc(fix x, fix y, fix r) {
  const int cx = f2i(x), cy = f2i(y), R = f2i(r);
  const int W = target().w, H = target().h;
  if (cx + R < 0 || cx - R > W || cy + R < 0 || cy - R > H) return 1;
  int a = 0, b = R;
  // The integer circle walk: a climbs from 0 while b falls from R, and the sign of d decides when
  // b drops. For R = 3, d runs -3, 3, 5 and the rows at distance 0, 1, 2, 3 get half-widths 3, 3,
  // 2, 1.
  long long d = 3 - 2LL * R;
  while (a < b) {
    draw_span_clipped(cx - b, cx + b, cy - a);
    draw_span_clipped(cx - b, cx + b, cy + a);
    if (d < 0) {
      d += 4LL * a + 6;
    } else {
      // The outer rows are drawn just before b drops, when a is the widest they get; d must be
      // updated with the old b.
      draw_span_clipped(cx - a, cx + a, cy - b);
      draw_span_clipped(cx - a, cx + a, cy + b);
      d += 4LL * (a - b) + 10;
      b--;
    }
    a++;
  }
  // When the two meet, the row at b has not been drawn yet. This also draws the single pixel of R
  // = 0.
  if (a == b) {
    draw_span_clipped(cx - a, cx + a, cy - b);
    draw_span_clipped(cx - a, cx + a, cy + b);
  }
  return 0;
}

void draw_line_unclipped(int x1, int y1, int x2, int y2) {
  if (x1 == x2) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); y++) draw_pixel(x1, y);
    return;
  }
  if (y1 == y2) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); x++) draw_pixel(x, y1);
    return;
  }
  // From here both differences are nonzero, since vertical and horizontal lines have returned.
  const bool x_major = std::abs(x2 - x1) >= std::abs(y2 - y1);
  // Start and end in (major, minor) coordinates, start at the smaller major.
  int sm, u, em, v;
  if (x_major) {
    if (x1 < x2) {
      sm = x1;
      u = y1;
      em = x2;
      v = y2;
    } else {
      sm = x2;
      u = y2;
      em = x1;
      v = y1;
    }
  } else {
    if (y1 < y2) {
      sm = y1;
      u = x1;
      em = y2;
      v = x2;
    } else {
      sm = y2;
      u = x2;
      em = y1;
      v = x1;
    }
  }
  auto plot = [x_major](int major, int minor) {
    if (x_major)
      draw_pixel(major, minor);
    else
      draw_pixel(minor, major);
  };
  const long long L = em - sm;
  const long long M = std::abs(v - u);
  const int c = v > u ? 1 : -1;
  plot(sm, u);
  plot(em, v);
  // Both ends are plotted, leaving L - 1 pixels; each step places two from the start and two
  // mirrored from the end. L = 10 gives 2 steps and 1 left over.
  const long long steps = (L - 1) / 4;
  const int left = static_cast<int>((L - 1) % 4);
  int s = sm, e = em;
  // Places the pixels of one double step (or the leftover pixels, at most
  // `count` of them) with start-side minors a1, a2 and end-side minors b1, b2.
  auto place = [&](int count, int a1, int a2, int b1, int b2) {
    if (count > 0) plot(s + 1, a1);
    if (count > 1) plot(s + 2, a2);
    if (count > 2) plot(e - 1, b1);
    if (count > 3) plot(e - 2, b2);
  };
  long long D;
  if (2 * M < L) {
    // D is 2L times the line's offset from u two pixels ahead, less L. D < 0 keeps both pixels on
    // u, D < 2M moves only the second, otherwise the first moves already. For L = 10, M = 3, D
    // runs 2, -6, 6 and the minors are 0 0 1 1 1 2 2 2 2 3 3.
    D = 4 * M - L;
    for (long long i = 0; i < steps; i++) {
      if (D < 0) {
        place(4, u, u, v, v);
        D += 4 * M;
      } else if (D < 2 * M) {
        place(4, u, u + c, v, v - c);
        u += c;
        v -= c;
        D += 4 * M - 2 * L;
      } else {
        place(4, u + c, u + c, v - c, v - c);
        u += c;
        v -= c;
        D += 4 * M - 2 * L;
      }
      s += 2;
      e -= 2;
    }
    // At most three pixels remain, so the last argument is never plotted.
    if (D < 0)
      place(left, u, u, v, v);
    else if (D < 2 * M)
      place(left, u, u + c, v, v);
    else
      place(left, u + c, u + c, v - c, v);
  } else {
    // At this slope two pixels ahead move at least one minor step, so D is measured against one
    // and a half: D > 0 means both pixels move. The test against 2 * (M - L) asks whether the
    // first one stays on u.
    D = 4 * M - 3 * L;
    for (long long i = 0; i < steps; i++) {
      if (D > 0) {
        place(4, u + c, u + 2 * c, v - c, v - 2 * c);
        u += 2 * c;
        v -= 2 * c;
        D += 4 * (M - L);
      } else if (D < 2 * (M - L)) {
        place(4, u, u + c, v, v - c);
        u += c;
        v -= c;
        D += 4 * M - 2 * L;
      } else {
        place(4, u + c, u + c, v - c, v - c);
        u += c;
        v -= c;
        D += 4 * M - 2 * L;
      }
      s += 2;
      e -= 2;
    }
    // On an exact tie, D == 2 * (M - L), the start side moves but the end side keeps v.
    if (D > 0)
      place(left, u + c, u + 2 * c, v - c, v);
    else if (D < 2 * (M - L))
      place(left, u, u + c, v, v);
    else if (D == 2 * (M - L))
      place(left, u + c, u + c, v, v);
    else
      place(left, u + c, u + c, v - c, v);
  }
}

int draw_line_fix(fix x1, fix y1, fix x2, fix y2) {
  if (target().type != BITMAP_LINEAR) return 2;
  draw_line_unclipped(f2i(x1), f2i(y1), f2i(x2), f2i(y2));
  return 0;
}

// Returns 0 when the line lies wholly inside, 1 when it was shortened and 2 when no part of it is
// on the canvas.
int draw_line_clipped(fix x1, fix y1, fix x2, fix y2) {
  // 64-bit coordinates: differences of values near +-32767.0 do not fit a fix.
  long long xa = x1, ya = y1, xb = x2, yb = y2;
  if (yb < ya) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  const long long bottom = static_cast<long long>(target().h - 1) << 16;
  const long long right = static_cast<long long>(target().w - 1) << 16;
  if (yb < 0 || ya > bottom) return 2;
  bool clipped = false;
  if (xa < xb) {
    if (xb < 0 || xa > right) return 2;
    if (xa < 0) {
      // From (-10, 0) to (10, 20), ya becomes 20 * 10 / 20 = 10, so the line enters at (0, 10). It
      // may enter below the canvas, hence the test that follows.
      ya += mul_div(yb - ya, -xa, xb - xa);
      if (ya > bottom) return 2;
      xa = 0;
      clipped = true;
    }
    if (xb > right) {
      yb -= mul_div(yb - ya, xb - right, xb - xa);
      if (yb < 0) return 2;
      xb = right;
      clipped = true;
    }
    // Both x values are in range now and the y range still meets the canvas, so cutting at top or
    // bottom cannot lose the line.
    if (ya < 0) {
      xa += mul_div(xb - xa, -ya, yb - ya);
      ya = 0;
      clipped = true;
    }
    if (yb > bottom) {
      xb -= mul_div(xb - xa, yb - bottom, yb - ya);
      yb = bottom;
      clipped = true;
    }
  } else {
    // Vertical lines come here too. Passing this test puts their x on the canvas, so neither side
    // cut runs and xa - xb is never a zero divisor.
    if (xa < 0 || xb > right) return 2;
    if (xa > right) {
      ya += mul_div(yb - ya, xa - right, xa - xb);
      if (ya > bottom) return 2;
      xa = right;
      clipped = true;
    }
    if (xb < 0) {
      yb -= mul_div(yb - ya, -xb, xa - xb);
      if (yb < 0) return 2;
      xb = 0;
      clipped = true;
    }
    if (ya < 0) {
      xa -= mul_div(xa - xb, -ya, yb - ya);
      ya = 0;
      clipped = true;
    }
    if (yb > bottom) {
      xb += mul_div(xa - xb, yb - bottom, yb - ya);
      yb = bottom;
      clipped = true;
    }
  }
  // On a canvas of another type nothing is drawn, yet the clipping result is still returned, where
  // draw_line_fix returns 2.
  if (target().type == BITMAP_LINEAR)
    draw_line_unclipped(static_cast<int>(xa >> 16), static_cast<int>(ya >> 16),
                        static_cast<int>(xb >> 16), static_cast<int>(yb >> 16));
  return clipped ? 1 : 0;
}
