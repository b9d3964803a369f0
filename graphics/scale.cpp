// Scaled blits.
#include "graphics/scale.h"

#include <algorithm>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/rle.h"

namespace {

// The product is formed in 128 bits, so it cannot overflow before the division. The quotient
// truncates toward zero, and c must not be zero.
long long mul_div(long long a, long long b, long long c) {
  return static_cast<long long>(static_cast<__int128>(a) * b / c);
}

// Source row n of a raw or run-length bitmap; run-length rows are decoded
// into Rle_row_buffer (null when the bitmap is too wide for it).
const uint8_t* source_row(const bitmap* bm, int n) {
  if (bm->flags & BITMAP_RLE) {
    // Run-length rows all share one buffer, so the returned pointer holds row n only until the
    // next such row is decoded.
    if (bm->w > RLE_ROW_BUFFER_SIZE) return nullptr;
    // Pixels that a short line does not reach stay 255, which bitmap_draw_scaled skips.
    std::memset(Rle_row_buffer, 255, static_cast<std::size_t>(bm->w));
    return rle_row_start(bm, n) ? Rle_row_buffer : nullptr;
  }
  return bm->data + static_cast<std::ptrdiff_t>(n) * bm->row_size;
}

}  // namespace

void bitmap_scale_row(const uint8_t* src, uint8_t* dst, int src_w, int dst_w) {
  if (src_w <= 0 || dst_w <= 0) return;
  // Each source pixel is written q times, and once more whenever the accumulated remainder reaches
  // src_w. Scaling 3 pixels to 5 gives q = 1, r = 2 and runs of 1, 2 and 2. When shrinking, q is 0
  // and only the pixels that carry are kept.
  const int q = dst_w / src_w, r = dst_w % src_w;
  int acc = 0, out = 0;
  for (int i = 0; i < src_w && out < dst_w; i++) {
    const uint8_t p = src[i];
    acc += r;
    if (acc >= src_w) {
      acc -= src_w;
      dst[out++] = p;
    }
    const int n = std::min(q, dst_w - out);
    if (n > 0) {
      std::memset(dst + out, p, static_cast<std::size_t>(n));
      out += n;
    }
  }
}

// Applies the stepping of bitmap_scale_row to rows. The source may be run-length, but the
// destination must be raw because it is addressed by row_size.
void bitmap_scale_to_canvas(const bitmap* src, bitmap* dst) {
  const int w = src->w, h = src->h, W = dst->w, H = dst->h;
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0 || !src->data || !dst->data) return;
  if (src->type != BITMAP_LINEAR || dst->type != BITMAP_LINEAR || (dst->flags & BITMAP_RLE)) return;
  const int q = H / h, r = H % h;
  int acc = 0, out = 0;
  for (int n = 0; n < h && out < H; n++) {
    const uint8_t* row = source_row(src, n);
    acc += r;
    int copies = q;
    if (acc >= h) {
      acc -= h;
      copies++;
    }
    copies = std::min(copies, H - out);
    if (copies <= 0 || !row) {
      // An unreadable row still takes up its share of the height, so later rows land in their
      // proper place.
      out += std::max(copies, 0);
      continue;
    }
    uint8_t* first = dst->data + static_cast<std::ptrdiff_t>(out) * dst->row_size;
    bitmap_scale_row(row, first, w, W);
    // Repeated rows copy the finished first one, W bytes each, leaving any padding up to row_size
    // alone.
    for (int k = 1; k < copies; k++)
      std::memcpy(first + static_cast<std::ptrdiff_t>(k) * dst->row_size, first,
                  static_cast<std::size_t>(W));
    out += copies;
  }
}

void bitmap_show_fullscreen(const bitmap* bm) {
  bitmap& target = Current_canvas->bm;
  if (target.type == BITMAP_LINEAR) {
    bitmap_scale_to_canvas(bm, &target);
    return;
  }
  // Other canvas types get the picture through a temporary bitmap of the canvas size; if that
  // cannot be created, nothing is drawn.
  bitmap* tmp = bitmap_create(target.w, target.h);
  if (!tmp) return;
  bitmap_scale_to_canvas(bm, tmp);
  bitmap_draw_clipped(0, 0, tmp);
  bitmap_free(tmp);
}

void bitmap_draw_scaled(const bitmap* bm, const fix* corners) {
  bitmap& target = Current_canvas->bm;
  const int w = bm->w, h = bm->h;
  if (w <= 0 || h <= 0 || target.w <= 0 || target.h <= 0 || !bm->data ||
      (bm->flags & BITMAP_PAGED_OUT) || bm->type != BITMAP_LINEAR)
    return;
  if (target.type != BITMAP_LINEAR || !target.data || (target.flags & BITMAP_RLE)) return;
  long long x0 = corners[0], y0 = corners[1], x1 = corners[4], y1 = corners[5];
  // Half a pixel inside the edge, so that shifting down gives the last valid column: a width of
  // 320 gives 319.5, hence 319. The loops below include X1 and Y1.
  const long long right = static_cast<long long>(target.w) * 65536 - 32768;
  const long long bottom = static_cast<long long>(target.h) * 65536 - 32768;
  long long ul = 0, ur = static_cast<long long>(w - 1) * 65536;
  long long vt = 0, vb = static_cast<long long>(h - 1) * 65536;
  if (!(y0 < y1 && x0 < x1 && x1 >= 0 && x0 < right && y1 >= 0 && y0 < bottom)) return;
  // Both edges are clipped from the unclipped corners and extents.
  {
    const long long ox0 = x0, ox1 = x1, our = ur;
    if (ox0 < 0) {
      // With x from -10 to 30 and a 41-pixel source, ul becomes 10 * 40 / 40 = 10, so canvas
      // column 0 shows source column 10.
      ul = mul_div(-ox0, our, ox1 - ox0);
      x0 = 0;
    }
    if (ox1 > right) {
      ur = mul_div(right - ox0, our, ox1 - ox0);
      x1 = right;
    }
    const long long oy0 = y0, oy1 = y1, ovb = vb;
    if (oy0 < 0) {
      vt = mul_div(-oy0, ovb, oy1 - oy0);
      y0 = 0;
    }
    if (oy1 > bottom) {
      vb = mul_div(bottom - oy0, ovb, oy1 - oy0);
      y1 = bottom;
    }
  }
  const int X0 = static_cast<int>(x0 >> 16), X1 = static_cast<int>(x1 >> 16);
  const int Y0 = static_cast<int>(y0 >> 16), Y1 = static_cast<int>(y1 >> 16);
  // A rectangle within a single column or row draws nothing, which also keeps the divisors below
  // above zero.
  if (!(X0 < X1 && Y0 < Y1)) return;
  const long long sv = (vb - vt) / (Y1 - Y0);
  const int du = static_cast<int>((ur >> 16) - (ul >> 16));
  const int dx = X1 - X0;
  // Two source pixels (du = 1) magnify as a first and a last run alone.
  const bool magnify = du > 0 && du < dx;
  const long long su = (ur - ul) / dx;
  int last_row = -1;
  const uint8_t* row = nullptr;
  for (int k = 0; k <= Y1 - Y0; k++) {
    const int n = std::clamp(static_cast<int>((vt + k * sv) >> 16), 0, h - 1);
    // Neighbouring canvas rows often share a source row when enlarging, so it is fetched only when
    // n changes.
    if (n != last_row) {
      row = source_row(bm, n);
      last_row = n;
    }
    if (!row) continue;
    uint8_t* d = target.data + static_cast<std::ptrdiff_t>(Y0 + k) * target.row_size;
    if (!magnify) {
      for (int j = 0; j <= dx; j++) {
        const int col = std::clamp(static_cast<int>((ul + j * su) >> 16), 0, w - 1);
        const uint8_t c = row[col];
        if (c != 255) d[X0 + j] = c;
      }
      continue;
    }
    // Run-slice magnification: du + 1 source pixels fill dx + 1 columns.
    const int u0 = static_cast<int>(ul >> 16);
    // The end runs are about half length and the inner ones q or q + 1, as err decides. For du =
    // 3, dx = 10 the runs are 2, 3, 4 and 2, exactly the 11 columns.
    const int q = dx / du, r = dx % du;
    const int first = (r == 0 && q % 2 == 0) ? q / 2 : q / 2 + 1;
    const int last = q / 2 + 1;
    int err = (q % 2) ? r - du : r - 2 * du;
    int pos = X0;
    auto run = [&](int src_col, int len) {
      const uint8_t c = row[std::clamp(src_col, 0, w - 1)];
      const int end = std::min(pos + len, X1 + 1);
      if (c != 255 && end > pos) std::memset(d + pos, c, static_cast<std::size_t>(end - pos));
      // Transparent runs advance too, keeping the following ones aligned.
      pos += len;
    };
    run(u0, first);
    for (int i = 1; i < du; i++) {
      err += 2 * r;
      int len = q;
      if (err > 0) {
        len = q + 1;
        err -= 2 * du;
      }
      run(u0 + i, len);
    }
    run(u0 + du, last);
  }
}
