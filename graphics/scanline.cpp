// Scanline routines and their selection. The innermost loops of the game:
// no checks here, the span set-ups clip.
#include "graphics/scanline.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "graphics/palette.h"

uint8_t Span_flat_color;
uint8_t Span_shade_level;

scanline_fn Tmap_flat_scanline = scanline_flat;
scanline_fn Tmap_shaded_scanline = scanline_shaded;

void tmap_select_scanlines(const char* name)
{
  bool use_float = false;
  if (name != nullptr) {
    if (strcasecmp(name, "fp") == 0)
      use_float = true;
    else if (strcasecmp(name, "c") != 0)
      std::fputs("unknown tmap requested, using c tmap\n", stdout);
  }
  Tmap_perspective_lit_scanline = use_float ? scanline_perspective_float_lit : scanline_perspective_lit;
  Tmap_perspective_unlit_scanline = use_float ? scanline_perspective_float_unlit : scanline_perspective_unlit;
  Tmap_linear_lit_scanline = scanline_linear_lit;
  Tmap_linear_unlit_scanline = scanline_linear_unlit;
  Tmap_flat_scanline = scanline_flat;
  Tmap_shaded_scanline = scanline_shaded;
}

namespace {

inline uint8_t* span_dest() { return Tmap_write_buffer + Span_y * Tmap_row_size + Span_x_left; }
inline int span_count() { return Span_x_right - Span_x_left + 1; }

// Writes one texel and steps on: colour 255 is a hole in transparent
// textures, and lit spans go through the fade table at row offset `shade`.
template <bool LIT, bool TRANSPARENT>
inline void put_texel(uint8_t*& dest, const uint8_t* fade, int shade, uint8_t t)
{
  if (!TRANSPARENT || t != 255)
    *dest = LIT ? fade[shade + t] : t;
  dest++;
}

// Accumulators are unsigned so that coordinates that run past the 32-bit
// range wrap (the texel is taken modulo 64 anyway) instead of overflowing.
template <bool LIT, bool TRANSPARENT>
inline void linear_span()
{
  int count = span_count();
  if (count <= 0)
    return;
  uint8_t* dest = span_dest();
  const uint8_t* texels = Span_texels;
  const uint8_t* fade = Fade_table;
  uint32_t u = static_cast<uint32_t>(Span_u), du = static_cast<uint32_t>(Span_du_dx);
  uint32_t v = static_cast<uint32_t>(Span_v) << 6, dv = static_cast<uint32_t>(Span_dv_dx) << 6;
  int32_t m = Span_l >> 8, dm = Span_dl_dx >> 8;
  do {
    const uint8_t t = texels[((v >> 16) & 0xfc0) + ((u >> 16) & 63)];
    put_texel<LIT, TRANSPARENT>(dest, fade, m & 0x7f00, t);
    u += du;
    v += dv;
    if (LIT)
      m += dm;
  } while (--count);
}

template <bool LIT, bool TRANSPARENT>
inline void perspective_span()
{
  int count = span_count();
  if (count <= 0)
    return;
  uint8_t* dest = span_dest();
  const uint8_t* texels = Span_texels;
  const uint8_t* fade = Fade_table;
  uint32_t p = static_cast<uint32_t>(Span_u), dp = static_cast<uint32_t>(Span_du_dx);
  uint32_t q = static_cast<uint32_t>(Span_v) << 6, dq = static_cast<uint32_t>(Span_dv_dx) << 6;
  uint32_t w = static_cast<uint32_t>(Span_z), dw = static_cast<uint32_t>(Span_dz_dx);  // w >= 1 on the span
  int32_t m = Span_l >> 8, dm = Span_dl_dx >> 8;
  do {
    const int32_t ws = static_cast<int32_t>(w);
    const int32_t c = static_cast<int32_t>(p) / ws;
    const int32_t r = static_cast<int32_t>(q) / ws;
    const uint8_t t = texels[(r & 0xfc0) + (c & 63)];
    put_texel<LIT, TRANSPARENT>(dest, fade, m & 0x7f00, t);
    p += dp;
    q += dq;
    w += dw;
    if (LIT)
      m += dm;
  } while (--count);
}

template <bool LIT, bool TRANSPARENT>
inline void perspective_float_span()
{
  int count = span_count();
  if (count <= 0)
    return;
  uint8_t* dest = span_dest();
  const uint8_t* texels = Span_texels;
  const uint8_t* fade = Fade_table;
  constexpr double K = 1.0 / 65536.0;
  double P = Span_u * K, dP = Span_du_dx * K;
  double Q = Span_v * K * 64.0, dQ = Span_dv_dx * K * 64.0;
  double W = Span_z * K, dW = Span_dz_dx * K;  // W >= 1/65536 over the span
  double L = Span_l * K, dL = Span_dl_dx * K;  // 0 <= L < 32
  do {
    const double R = 1.0 / W;
    // |P|, |Q| < 2^31 and R <= 65536: the products fit in 64 bits.
    const uint8_t t = texels[(static_cast<int64_t>(Q * R) & 0xfc0) + (static_cast<int64_t>(P * R) & 63)];
    put_texel<LIT, TRANSPARENT>(dest, fade, LIT ? static_cast<int>(L < 0 ? -L : L) * 256 : 0, t);
    P += dP;
    Q += dQ;
    W += dW;
    if (LIT)
      L += dL;
  } while (--count);
}

}  // namespace

void scanline_flat()
{
  const int count = span_count();
  if (count > 0)
    std::memset(span_dest(), Span_flat_color, static_cast<size_t>(count));
}

void scanline_shaded()
{
  int count = span_count();
  if (count <= 0)
    return;
  uint8_t* dest = span_dest();
  const uint8_t* row = Fade_table + Span_shade_level * 256;
  do {
    *dest = row[*dest];
    dest++;
  } while (--count);
}

void scanline_linear_unlit()
{
  if (Tmap_transparent) linear_span<false, true>(); else linear_span<false, false>();
}

void scanline_linear_lit()
{
  if (Tmap_transparent) linear_span<true, true>(); else linear_span<true, false>();
}

void scanline_perspective_unlit()
{
  if (Tmap_transparent) perspective_span<false, true>(); else perspective_span<false, false>();
}

void scanline_perspective_lit()
{
  if (Tmap_transparent) perspective_span<true, true>(); else perspective_span<true, false>();
}

void scanline_perspective_float_unlit()
{
  if (Tmap_transparent) perspective_float_span<false, true>(); else perspective_float_span<false, false>();
}

void scanline_perspective_float_lit()
{
  if (Tmap_transparent) perspective_float_span<true, true>(); else perspective_float_span<true, false>();
}
