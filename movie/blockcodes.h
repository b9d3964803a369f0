// The block codes shared by the 8-bit and 16-bit video decoders: frames are
// cut into 8 x 8 blocks, the decoding map gives each block one of 16 codes
// and the block data supplies that code's bytes in block order. The two
// decoders differ in their pixel size, in how a pattern variant is chosen
// (comparing two colours, or bit 15 of a colour word) and in where the
// motion bytes of codes 2, 3 and 4 come from; a Traits class gives those.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/bytes.h"

namespace mve_blocks {

struct Motion {
  int8_t dx, dy;
};

// Code 2 (and, negated, code 3): copies from the current frame.
constexpr std::array<Motion, 256> far_table(int sign) {
  std::array<Motion, 256> t{};
  for (int b = 0; b < 256; b++) {
    int dx, dy;
    if (b < 56) {
      dx = 8 + b % 7;
      dy = b / 7;
    } else {
      dx = -14 + (b - 56) % 29;
      dy = 8 + (b - 56) / 29;
    }
    t[size_t(b)] = {int8_t(sign * dx), int8_t(sign * dy)};
  }
  return t;
}

// Code 4: copies from the previous frame, one nibble per axis.
constexpr std::array<Motion, 256> near_table() {
  std::array<Motion, 256> t{};
  for (int b = 0; b < 256; b++) t[size_t(b)] = {int8_t((b & 15) - 8), int8_t((b >> 4) - 8)};
  return t;
}

inline constexpr std::array<Motion, 256> Far_motion = far_table(1);
inline constexpr std::array<Motion, 256> Far_motion_negated = far_table(-1);
inline constexpr std::array<Motion, 256> Near_motion = near_table();

// A byte stream read strictly forward, never past its end.
struct Stream {
  const uint8_t* p;
  size_t left;
  bool has(size_t n) const { return left >= n; }
  void skip(size_t n) {
    p += n;
    left -= n;
  }
};

template <class Traits>
class Decoder {
 public:
  using Pixel = typename Traits::Pixel;
  static constexpr size_t CS = sizeof(Pixel);  // bytes per colour

  Decoder(Pixel* current, Pixel* previous, int width, int height, Stream main, Stream motion)
      : cur_(current),
        prev_(previous),
        w_(width),
        xb_(width / 8),
        yb_(height / 8),
        size_(ptrdiff_t(width) * height),
        main_(main),
        motion_(motion) {}

  // Decodes the frame; false when it stopped early (short map or data, or a
  // block outside the frame).
  bool run(const uint8_t* map, int map_length) {
    if (!cur_ || !prev_ || w_ <= 0 || xb_ <= 0 || yb_ <= 0) return false;
    int index = 0;
    for (int r = 0; r < yb_; r++) {
      for (int p = 0; p < xb_ / 2; p++) {
        if (index >= map_length) return false;
        unsigned m = map[index];
        if (!block(m & 15, p, r) || !position_ok(p, r, m & 15, 1)) return false;
        if (!block(m >> 4, p, r) || !position_ok(p, r, m >> 4, 2)) return false;
        index++;
      }
      pos_ += 7 * ptrdiff_t(w_);
    }
    return true;
  }

  size_t main_left() const { return main_.left; }

 private:
  Pixel* cur_;
  Pixel* prev_;
  int w_, xb_, yb_;
  ptrdiff_t size_;
  ptrdiff_t pos_ = 0;
  Stream main_, motion_;

  static Pixel colour(const uint8_t* p) { return Traits::colour(p); }
  static bool alt(const uint8_t* p) { return Traits::alt(colour(p), colour(p + CS)); }

  // The 8 x 8 block whose top-left pixel is at offset lies inside the frame.
  bool inside(ptrdiff_t offset) const { return offset >= 0 && offset + 7 * w_ + 8 <= size_; }

  bool position_ok(int p, int r, unsigned code, int half) const {
    if (pos_ >= 0 && pos_ < size_) return true;
    std::fprintf(stderr,
                 "danger!  pointing out of bounds %s after dispatch decoder: %d, %d (%d) [%x]\n",
                 pos_ < 0 ? "below" : "above", p, r, half, code);
    return false;
  }

  // Painters write through a local base pointer and stride: with byte
  // pixels, writes through a member would make every member reload.
  Pixel* at(int i, int j) { return cur_ + pos_ + ptrdiff_t(j) * w_ + i; }

  void copy_from(const Pixel* source, ptrdiff_t offset) {
    if (!inside(offset)) return;  // a source outside the frame: the block is skipped
    Pixel* const dst = cur_ + pos_;
    const Pixel* const src = source + offset;
    const ptrdiff_t stride = w_;
    for (int j = 0; j < 8; j++) std::memmove(dst + j * stride, src + j * stride, 8 * sizeof(Pixel));
  }

  void copy_motion(const Pixel* source, Motion m) {
    copy_from(source, pos_ + ptrdiff_t(m.dy) * w_ + m.dx);
  }

  // Two colours, one bit per pixel, a 4 x 4 quadrant at (qx, qy).
  void quad2(int qx, int qy, const uint8_t* c, unsigned bits) {
    const Pixel c0 = colour(c), c1 = colour(c + CS);
    Pixel* const dst = at(qx, qy);
    const ptrdiff_t stride = w_;
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 4; i++) dst[j * stride + i] = (bits >> (4 * j + i)) & 1 ? c1 : c0;
  }

  // Four colours, two bits per pixel, a 4 x 4 quadrant at (qx, qy).
  void quad4(int qx, int qy, const uint8_t* c, uint32_t bits) {
    const Pixel k[4] = {colour(c), colour(c + CS), colour(c + 2 * CS), colour(c + 3 * CS)};
    Pixel* const dst = at(qx, qy);
    const ptrdiff_t stride = w_;
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 4; i++) dst[j * stride + i] = k[(bits >> (2 * (4 * j + i))) & 3];
  }

  // Two colours, one byte per 8-pixel row, rows y0 .. y0 + count - 1.
  void rows2(int y0, int count, const uint8_t* c, const uint8_t* rows) {
    const Pixel c0 = colour(c), c1 = colour(c + CS);
    Pixel* const dst = at(0, y0);
    const ptrdiff_t stride = w_;
    for (int j = 0; j < count; j++)
      for (int i = 0; i < 8; i++) dst[j * stride + i] = (rows[j] >> i) & 1 ? c1 : c0;
  }

  // Four colours, a 16-bit value per 8-pixel row, rows y0 .. y0 + count - 1,
  // each value painting `repeat` rows.
  void rows4(int y0, int count, int repeat, const uint8_t* c, const uint8_t* rows) {
    const Pixel k[4] = {colour(c), colour(c + CS), colour(c + 2 * CS), colour(c + 3 * CS)};
    Pixel* const dst = at(0, y0);
    const ptrdiff_t stride = w_;
    for (int j = 0; j < count; j++) {
      unsigned v = byte_load_u16(rows + 2 * j);
      for (int i = 0; i < 8; i++) {
        Pixel px = k[(v >> (2 * i)) & 3];
        for (int e = 0; e < repeat; e++) dst[(j * repeat + e) * stride + i] = px;
      }
    }
  }

  void raw(const uint8_t* b) {
    Pixel* const dst = at(0, 0);
    const ptrdiff_t stride = w_;
    for (int j = 0; j < 8; j++) {
      if constexpr (CS == 1)
        std::memcpy(dst + j * stride, b + 8 * j, 8);
      else
        for (int i = 0; i < 8; i++) dst[j * stride + i] = colour(b + CS * (8 * j + i));
    }
  }

  void fill(int x0, int y0, int size_x, int size_y, Pixel px) {
    Pixel* const dst = at(x0, y0);
    const ptrdiff_t stride = w_;
    for (int j = 0; j < size_y; j++) std::fill_n(dst + j * stride, size_x, px);
  }

  // Takes n bytes of the main stream for a painted block; false when the
  // stream is short or the block lies outside the frame.
  bool take(size_t n, const uint8_t** bytes) {
    if (!main_.has(n) || !inside(pos_)) return false;
    *bytes = main_.p;
    main_.skip(n);
    return true;
  }

  // Code 6: the output moves 16 pixels on, twice, with its own row wrap.
  void skip_blocks(int& p, int& r) {
    Traits::note_skip();
    for (int k = 0; k < 2; k++) {
      pos_ += 16;
      if (++p == xb_) {
        pos_ += 7 * ptrdiff_t(w_);
        p = 0;
        if (++r == yb_) return;
      }
    }
  }

  // Codes 8 and 10: K colours (2 or 4) and their patterns for each 4 x 4
  // quadrant or, when the first colours come in the alternate order, for each
  // half block (left and right, or top and bottom when the second half's
  // colours are in the alternate order too).
  template <int K>
  bool split_block() {
    constexpr size_t colours = K * CS;          // colour bytes of one part
    constexpr size_t pattern = K == 2 ? 2 : 4;  // pattern bytes of one quadrant
    auto paint_quad = [this](int x, int y, const uint8_t* c, const uint8_t* bits) {
      if constexpr (K == 2)
        quad2(x, y, c, byte_load_u16(bits));
      else
        quad4(x, y, c, byte_load_u32(bits));
    };
    const uint8_t* b = nullptr;
    if (!main_.has(colours)) return false;
    if (!alt(main_.p)) {
      constexpr size_t part = colours + pattern;
      if (!take(4 * part, &b)) return false;
      static constexpr int qx[4] = {0, 0, 4, 4}, qy[4] = {0, 4, 0, 4};
      for (int q = 0; q < 4; q++) {
        const uint8_t* e = b + q * part;
        paint_quad(qx[q], qy[q], e, e + colours);
      }
      return true;
    }
    constexpr size_t half = colours + 2 * pattern;
    if (!main_.has(half + 2 * CS)) return false;
    bool top_bottom = alt(main_.p + half);
    if (!take(2 * half, &b)) return false;
    for (int h = 0; h < 2; h++) {
      const uint8_t* e = b + h * half;
      if (top_bottom) {
        if constexpr (K == 2)
          rows2(4 * h, 4, e, e + colours);
        else
          rows4(4 * h, 4, 1, e, e + colours);
      } else {
        paint_quad(4 * h, 0, e, e + colours);
        paint_quad(4 * h, 4, e, e + colours + pattern);
      }
    }
    return true;
  }

  bool block(unsigned code, int& p, int& r) {
    const uint8_t* b = nullptr;
    switch (code) {
      case 0:
      case 2:
      case 3:
      case 4:
      case 5: {
        if (!inside(pos_)) return false;
        if (code == 0) {
          copy_from(prev_, pos_);
        } else if (code == 5) {
          if (!main_.has(2)) return false;
          Motion m{int8_t(main_.p[0]), int8_t(main_.p[1])};
          main_.skip(2);
          copy_motion(prev_, m);
        } else {
          Stream& s = Traits::SEPARATE_MOTION ? motion_ : main_;
          if (!s.has(1)) return false;
          uint8_t m = s.p[0];
          s.skip(1);
          if (code == 2)
            copy_motion(cur_, Far_motion[m]);
          else if (code == 3)
            copy_motion(cur_, Far_motion_negated[m]);
          else
            copy_motion(prev_, Near_motion[m]);
        }
        break;
      }
      case 1: break;
      case 6: skip_blocks(p, r); return true;
      case 7: {
        if (!main_.has(2 * CS)) return false;
        if (!alt(main_.p)) {
          if (!take(2 * CS + 8, &b)) return false;
          rows2(0, 8, b, b + 2 * CS);
        } else {
          if (!take(2 * CS + 2, &b)) return false;
          const uint8_t* n = b + 2 * CS;
          Pixel c[2] = {colour(b), colour(b + CS)};
          for (int j = 0; j < 4; j++) {
            unsigned bits = (n[j / 2] >> (4 * (j % 2))) & 15;
            for (int i = 0; i < 4; i++) fill(2 * i, 2 * j, 2, 2, c[(bits >> i) & 1]);
          }
        }
        break;
      }
      case 8:
        if (!split_block<2>()) return false;
        break;
      case 9: {
        if (!main_.has(4 * CS)) return false;
        bool a = alt(main_.p), c = alt(main_.p + 2 * CS);
        size_t n = !a ? (!c ? 16 : 4) : 8;
        if (!take(4 * CS + n, &b)) return false;
        const uint8_t* d = b + 4 * CS;
        if (!a && !c) {
          rows4(0, 8, 1, b, d);
        } else if (!a) {
          for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++)
              fill(2 * k, 2 * j, 2, 2, colour(b + CS * ((d[j] >> (2 * k)) & 3)));
        } else if (!c) {
          for (int j = 0; j < 8; j++)
            for (int k = 0; k < 4; k++)
              fill(2 * k, j, 2, 1, colour(b + CS * ((d[j] >> (2 * k)) & 3)));
        } else {
          rows4(0, 4, 2, b, d);
        }
        break;
      }
      case 10:
        if (!split_block<4>()) return false;
        break;
      case 11:
        if (!take(64 * CS, &b)) return false;
        raw(b);
        break;
      case 12:
        if (!take(16 * CS, &b)) return false;
        for (int k = 0; k < 16; k++) fill(2 * (k % 4), 2 * (k / 4), 2, 2, colour(b + CS * k));
        break;
      case 13:
        if (!take(4 * CS, &b)) return false;
        fill(0, 0, 4, 4, colour(b));
        fill(4, 0, 4, 4, colour(b + CS));
        fill(0, 4, 4, 4, colour(b + 2 * CS));
        fill(4, 4, 4, 4, colour(b + 3 * CS));
        break;
      case 14:
        if (!take(CS, &b)) return false;
        fill(0, 0, 8, 8, colour(b));
        break;
      case 15: {
        if (!take(2 * CS, &b)) return false;
        const Pixel c[2] = {colour(b), colour(b + CS)};
        Pixel* const dst = at(0, 0);
        const ptrdiff_t stride = w_;
        for (int j = 0; j < 8; j++)
          for (int i = 0; i < 8; i++) dst[j * stride + i] = c[(i + j) & 1];
        break;
      }
      default: return false;
    }
    pos_ += 8;
    return true;
  }
};

}  // namespace mve_blocks
