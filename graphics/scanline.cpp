// Scanline routines and their selection. The innermost loops of the game:
// no checks here, the span set-ups clip.
#include "graphics/scanline.h"

#include <strings.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/palette.h"

uint8_t Span_flat_color;
uint8_t Span_shade_level;

scanline_fn Tmap_flat_scanline = scanline_flat;
scanline_fn Tmap_shaded_scanline = scanline_shaded;

void tmap_select_scanlines(const char* name) {
  bool use_float = false;
  if (name != nullptr) {
    if (strcasecmp(name, "fp") == 0)
      use_float = true;
    else if (strcasecmp(name, "c") != 0)
      std::fputs("unknown tmap requested, using c tmap\n", stdout);
  }
  Tmap_perspective_lit_scanline =
      use_float ? scanline_perspective_float_lit : scanline_perspective_lit;
  Tmap_perspective_unlit_scanline =
      use_float ? scanline_perspective_float_unlit : scanline_perspective_unlit;
  Tmap_linear_lit_scanline = scanline_linear_lit;
  Tmap_linear_unlit_scanline = scanline_linear_unlit;
  Tmap_flat_scanline = scanline_flat;
  Tmap_shaded_scanline = scanline_shaded;
}

namespace {

inline uint8_t* span_dest() { return Tmap_write_buffer + Span_y * Tmap_row_size + Span_x_left; }
inline int span_count() { return Span_x_right - Span_x_left + 1; }

// One pixel of a textured span: its texel (0..255) and, for lit spans, the
// fade row's offset in Fade_table (a multiple of 256).
struct texel_at {
  uint32_t texel, row;
};

// Everything below is inlined into each scanline, so that the span's
// values stay in registers.
#define KVX_INLINE [[gnu::always_inline]] inline

template <bool LIT>
KVX_INLINE uint32_t colour_of(texel_at t, const uint8_t* fade) {
  return LIT ? fade[t.row | t.texel] : t.texel;
}

// Colour 255 is a hole in transparent textures.
template <bool LIT, bool TRANSPARENT>
KVX_INLINE void put_pixel(uint8_t* d, texel_at t, const uint8_t* fade) {
  if (!TRANSPARENT || t.texel != 255) *d = static_cast<uint8_t>(colour_of<LIT>(t, fade));
}

// n pixels byte by byte, in pairs where there are two.
template <bool LIT, bool TRANSPARENT, class Source>
KVX_INLINE void put_bytes(Source& src, uint8_t*& dest, int n, const uint8_t* fade) {
  for (; n >= 2; n -= 2, dest += 2) {
    texel_at a, b;
    src.two(a, b);
    put_pixel<LIT, TRANSPARENT>(dest, a, fade);
    put_pixel<LIT, TRANSPARENT>(dest + 1, b, fade);
  }
  if (n > 0) put_pixel<LIT, TRANSPARENT>(dest++, src.one(), fade);
}

// Four pixels as one 32-bit word, the first at the lowest address; with
// transparency the word is read and only its opaque bytes replaced.
template <bool LIT, bool TRANSPARENT, class Source>
KVX_INLINE void put_word(Source& src, uint8_t* d, const uint8_t* fade) {
  texel_at t[4];
  src.four(t);
  uint32_t w = 0, holes = 0;
#pragma GCC unroll 4
  for (int i = 0; i < 4; i++) {
    const int shift = std::endian::native == std::endian::little ? 8 * i : 24 - 8 * i;
    w |= colour_of<LIT>(t[i], fade) << shift;
    if (TRANSPARENT) holes |= (t[i].texel == 255 ? 0xffu : 0u) << shift;
  }
  if (TRANSPARENT) {
    uint32_t old;
    std::memcpy(&old, d, 4);
    w = (w & ~holes) | (old & holes);
  }
  std::memcpy(d, &w, 4);
}

// Writes the span's pixels from `src`, whose one() yields the next pixel,
// two() the next two and four() the next four, left to right; lit spans go
// through the fade table.
// With WORDS, aligned runs of 8 pixels are written as two 32-bit words and
// the unaligned ends byte by byte; without, every pixel is a byte.
template <bool LIT, bool TRANSPARENT, bool WORDS, class Source>
KVX_INLINE void write_span(Source& src) {
  int count = span_count();
  if (count <= 0) return;
  uint8_t* dest = span_dest();
  const uint8_t* fade = Fade_table;
  if (WORDS) {
    const int head = static_cast<int>(-reinterpret_cast<uintptr_t>(dest) & 7);
    if (count >= head + 8) {
      put_bytes<LIT, TRANSPARENT>(src, dest, head, fade);
      count -= head;
      for (; count >= 8; count -= 8, dest += 8) {
        put_word<LIT, TRANSPARENT>(src, dest, fade);
        put_word<LIT, TRANSPARENT>(src, dest + 4, fade);
      }
    }
  } else {
    for (; count >= 4; count -= 4, dest += 4) {
      texel_at t[4];
      src.four(t);
#pragma GCC unroll 4
      for (int i = 0; i < 4; i++) put_pixel<LIT, TRANSPARENT>(dest + i, t[i], fade);
    }
  }
  put_bytes<LIT, TRANSPARENT>(src, dest, count, fade);
}

// Accumulators are unsigned so that coordinates that run past the 32-bit
// range wrap (the texel is taken modulo 64 anyway) instead of overflowing.
template <bool LIT>
struct linear_source {
  const uint8_t* texels = Span_texels;
  uint32_t u = static_cast<uint32_t>(Span_u), du = static_cast<uint32_t>(Span_du_dx);
  uint32_t v = static_cast<uint32_t>(Span_v) << 6, dv = static_cast<uint32_t>(Span_dv_dx) << 6;
  uint32_t m = static_cast<uint32_t>(Span_l >> 8), dm = static_cast<uint32_t>(Span_dl_dx >> 8);
  KVX_INLINE texel_at one() {
    const texel_at t{texels[((v >> 16) & 0xfc0) | ((u >> 16) & 63)], m & 0x7f00};
    u += du;
    v += dv;
    if (LIT) m += dm;
    return t;
  }
  KVX_INLINE void two(texel_at& a, texel_at& b) {
    a = one();
    b = one();
  }
  KVX_INLINE void four(texel_at t[4]) {
    two(t[0], t[1]);
    two(t[2], t[3]);
  }
};

// Two lanes of doubles: the perspective kinds take the reciprocals of two
// pixels in one division.
using double2 = double __attribute__((vector_size(16)));
using int4 = int32_t __attribute__((vector_size(16)));
using uint4 = uint32_t __attribute__((vector_size(16)));

// The integer kinds' quotients trunc(p / w) and trunc(q / w), where q = v x
// z' x 64 needs more than 32 bits, come exactly from one reciprocal of w.
// p, q and w are whole numbers, held exactly as doubles (below 2^53) and
// stepped exactly. R = fl(K / w) with K = 1 + 2^-45 lies above 1 / w, so
// |fl(n R)| >= |n| / w and an exact quotient is never undershot; with both
// roundings it exceeds |n| / w by less than (|n| / w) 2^-44, which is below
// 1 / w while |n| < 2^44, so it never reaches the next whole number.
// Truncating it gives trunc(n / w). The span set-up keeps 1 <= w < 2^31,
// |Span_u|, |Span_v| < 2^31 and the steps over a span of a canvas W pixels
// wide within 2^31 + W, so |p| <= 2^32 + W and |q| <= 64 (2^32 + W).
constexpr double QUOTIENT_NUMERATOR = 1.0 + 0x1p-45;

// Perspective texels, two pixels a lane: lane 0 is the next pixel, lane 1
// the one after it. The integer kinds hold p, q and w as the whole numbers
// of the span state and divide K by w; the floating-point kinds hold them in
// units of 1.0 (exactly, the same numbers / 65536) and divide 1 by w, as
// their definition has it. Either way a quotient is below 2^39 and fits the
// 64-bit truncation. With NARROW (see perspective_span_is_narrow) every
// quotient of the span is below 2^31, and four() truncates them to 32 bits
// two at a time and forms the four texel indices in vector lanes: the same
// whole numbers, with one packed conversion for two quotients where x86-64
// needs a two-step conversion for each 64-bit one.
template <bool LIT, bool FLOAT, bool NARROW = false>
struct perspective_source {
  static constexpr double SCALE = FLOAT ? 1.0 / 65536.0 : 1.0;
  static constexpr double NUMERATOR = FLOAT ? 1.0 : QUOTIENT_NUMERATOR;
  const uint8_t* texels = Span_texels;
  double2 p, q, w, dp1, dq1, dw1, dp2, dq2, dw2;
  // Integer kinds: the 8-bit-shifted light; floating-point kinds: the
  // light in 16.16, exactly the double L x 65536 of the definition.
  uint32_t l, dl;
  perspective_source() {
    const double ps = Span_u * SCALE, dps = Span_du_dx * SCALE;
    const double qs = Span_v * 64.0 * SCALE, dqs = Span_dv_dx * 64.0 * SCALE;
    const double ws = Span_z * SCALE, dws = Span_dz_dx * SCALE;  // w >= 1 (1/65536) on the span
    p = double2{ps, ps + dps};
    q = double2{qs, qs + dqs};
    w = double2{ws, ws + dws};
    dp1 = double2{dps, dps};
    dq1 = double2{dqs, dqs};
    dw1 = double2{dws, dws};
    dp2 = dp1 + dp1;
    dq2 = dq1 + dq1;
    dw2 = dw1 + dw1;
    l = static_cast<uint32_t>(FLOAT ? Span_l : Span_l >> 8);
    dl = static_cast<uint32_t>(FLOAT ? Span_dl_dx : Span_dl_dx >> 8);
  }
  KVX_INLINE uint32_t row_of_light() {
    uint32_t row;
    if (FLOAT) {
      // trunc(|L|) of the exact L = l / 65536.
      const uint32_t a = static_cast<int32_t>(l) < 0 ? 0u - l : l;
      row = (a >> 16) << 8;
    } else {
      row = l & 0x7f00;
    }
    l += dl;
    return row;
  }
  KVX_INLINE uint32_t index(double c, double r) const {
    return (static_cast<uint32_t>(static_cast<int64_t>(r)) & 0xfc0) |
           (static_cast<uint32_t>(static_cast<int64_t>(c)) & 63);
  }
  KVX_INLINE texel_at one() {
    const double r = NUMERATOR / w[0];
    const texel_at t{texels[index(p[0] * r, q[0] * r)], LIT ? row_of_light() : 0};
    p += dp1;
    q += dq1;
    w += dw1;
    return t;
  }
  KVX_INLINE void two(texel_at& a, texel_at& b) {
    const double2 r = NUMERATOR / w;
    const double2 c = p * r, rr = q * r;
    a.texel = texels[index(c[0], rr[0])];
    b.texel = texels[index(c[1], rr[1])];
    a.row = LIT ? row_of_light() : 0;
    b.row = LIT ? row_of_light() : 0;
    p += dp2;
    q += dq2;
    w += dw2;
  }
  // Lanes 0 and 1 of a and b, truncated to 32 bits (the low bits of the
  // negative ones in two's complement, as the 64-bit truncation gives them).
  KVX_INLINE static uint4 truncate_narrow(double2 a, double2 b) {
    return reinterpret_cast<uint4>(
        __builtin_convertvector(__builtin_shufflevector(a, b, 0, 1, 2, 3), int4));
  }
  KVX_INLINE void four(texel_at t[4]) {
    if constexpr (!NARROW) {
      two(t[0], t[1]);
      two(t[2], t[3]);
    } else {
      // Pixels 2 and 3 from p, q and w stepped exactly as two() steps them.
      const double2 p23 = p + dp2, q23 = q + dq2, w23 = w + dw2;
      const double2 r01 = NUMERATOR / w, r23 = NUMERATOR / w23;
      const uint4 c = truncate_narrow(p * r01, p23 * r23);
      const uint4 rr = truncate_narrow(q * r01, q23 * r23);
      const uint4 at = (rr & 0xfc0) | (c & 63);
#pragma GCC unroll 4
      for (int i = 0; i < 4; i++) {
        t[i].texel = texels[at[i]];
        t[i].row = LIT ? row_of_light() : 0;
      }
      p = p23 + dp2;
      q = q23 + dq2;
      w = w23 + dw2;
    }
  }
};

// Whether every quotient p / w and q / w of the span lies within +-2^30 (and
// so, with the roundings of their computation, below 2^31 in magnitude). w
// keeps its sign along the span, so each quotient runs monotonically from
// one end to the other and the two ends bound it; comparing |p| with 2^30 w
// needs no division.
template <bool FLOAT>
KVX_INLINE bool perspective_span_is_narrow() {
  constexpr double SCALE = FLOAT ? 1.0 / 65536.0 : 1.0, LIMIT = 0x1p30;
  const double n = static_cast<double>(span_count() - 1);
  const double p0 = Span_u * SCALE, q0 = Span_v * 64.0 * SCALE, w0 = Span_z * SCALE;
  const double p1 = p0 + n * (Span_du_dx * SCALE), q1 = q0 + n * (Span_dv_dx * 64.0 * SCALE),
               w1 = w0 + n * (Span_dz_dx * SCALE);
  return std::fabs(p0) < LIMIT * w0 && std::fabs(q0) < LIMIT * w0 && std::fabs(p1) < LIMIT * w1 &&
         std::fabs(q1) < LIMIT * w1;
}

template <bool LIT, bool TRANSPARENT>
KVX_INLINE void linear_span() {
  linear_source<LIT> src;
  write_span<LIT, TRANSPARENT, false>(src);
}

template <bool LIT, bool FLOAT, bool TRANSPARENT>
KVX_INLINE void perspective_span() {
  if (perspective_span_is_narrow<FLOAT>()) {
    perspective_source<LIT, FLOAT, true> src;
    write_span<LIT, TRANSPARENT, FLOAT>(src);
  } else {
    perspective_source<LIT, FLOAT> src;
    write_span<LIT, TRANSPARENT, FLOAT>(src);
  }
}

#undef KVX_INLINE

}  // namespace

void scanline_flat() {
  const int count = span_count();
  if (count > 0) std::memset(span_dest(), Span_flat_color, static_cast<size_t>(count));
}

void scanline_shaded() {
  int count = span_count();
  if (count <= 0) return;
  uint8_t* dest = span_dest();
  const uint8_t* row = Fade_table + Span_shade_level * 256;
  do {
    *dest = row[*dest];
    dest++;
  } while (--count);
}

void scanline_linear_unlit() {
  if (Tmap_transparent)
    linear_span<false, true>();
  else
    linear_span<false, false>();
}

void scanline_linear_lit() {
  if (Tmap_transparent)
    linear_span<true, true>();
  else
    linear_span<true, false>();
}

void scanline_perspective_unlit() {
  if (Tmap_transparent)
    perspective_span<false, false, true>();
  else
    perspective_span<false, false, false>();
}

void scanline_perspective_lit() {
  if (Tmap_transparent)
    perspective_span<true, false, true>();
  else
    perspective_span<true, false, false>();
}

void scanline_perspective_float_unlit() {
  if (Tmap_transparent)
    perspective_span<false, true, true>();
  else
    perspective_span<false, true, false>();
}

void scanline_perspective_float_lit() {
  if (Tmap_transparent)
    perspective_span<true, true, true>();
  else
    perspective_span<true, true, false>();
}
