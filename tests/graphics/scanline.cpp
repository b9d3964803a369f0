// The textured scanlines against per-pixel models written from their
// definitions: the perspective kinds' quotients over the ranges the span
// set-up produces, and the pixels of every kind at every alignment of a
// span's ends, opaque and transparent, lit and unlit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "p3d_fixture.h"

using namespace p3d;

namespace {

struct span_state {
  int x1, x2;
  fix u, v, z, l, du, dv, dz, dl;
};

void load(const span_state& s, int y, const uint8_t* texels) {
  Span_y = y;
  Span_x_left = s.x1;
  Span_x_right = s.x2;
  Span_u = s.u;
  Span_v = s.v;
  Span_z = s.z;
  Span_l = s.l;
  Span_du_dx = s.du;
  Span_dv_dx = s.dv;
  Span_dz_dx = s.dz;
  Span_dl_dx = s.dl;
  Span_texels = texels;
}

// The integer kinds' texel index of pixel i by their definition: p = u x
// z', q = v x z' x 64 and w = z' stepped per pixel, two signed divisions
// truncating toward zero, in 64 bits so that nothing wraps.
int int_index(const span_state& s, int i) {
  const int64_t p = int64_t(s.u) + int64_t(s.du) * i;
  const int64_t q = (int64_t(s.v) + int64_t(s.dv) * i) * 64;
  const int64_t w = int64_t(s.z) + int64_t(s.dz) * i;
  return static_cast<int>((q / w) & 0xfc0) + static_cast<int>((p / w) & 63);
}

// The floating-point kinds' index: P, Q, W (the span state / 65536, Q x 64)
// advanced by their steps in double precision, R = 1.0 / W, truncation.
struct float_model {
  double P, Q, W, dP, dQ, dW, L, dL;
  explicit float_model(const span_state& s)
      : P(s.u / 65536.0),
        Q(s.v / 65536.0 * 64.0),
        W(s.z / 65536.0),
        dP(s.du / 65536.0),
        dQ(s.dv / 65536.0 * 64.0),
        dW(s.dz / 65536.0),
        L(s.l / 65536.0),
        dL(s.dl / 65536.0) {}
  // Index and fade row offset of the next pixel.
  std::pair<int, int> next() {
    const double R = 1.0 / W;
    const int index = static_cast<int>((static_cast<int64_t>(Q * R) & 0xfc0) +
                                       (static_cast<int64_t>(P * R) & 63));
    const int row = static_cast<int>(std::fabs(L)) * 256;
    P += dP;
    Q += dQ;
    W += dW;
    L += dL;
    return {index, row};
  }
};

// --- Quotients -------------------------------------------------------------

constexpr int QW = 336;  // spans of up to 320 pixels, starting anywhere in 0..15

// Draws the span with the column texture and the row texture and compares
// every pixel's texel column ((p / w) & 63) and row (((q / w) & 0xfc0) / 64)
// with the plain divisions. Returns the number of pixels that differ.
class Quotients : public ::testing::Test {
 protected:
  guarded_canvas c{QW, 1, 0};
  coord_texture columns{0}, rows{1};
  int64_t pixels = 0;
  void SetUp() override {
    reset_mapper_state();
    fade_table_identity();
    c.begin();
    Tmap_transparent = 0;
  }
  void TearDown() override {
    render3d_frame_end();
    reset_mapper_state();
  }
  int check(const span_state& s, scanline_fn fn = scanline_perspective_unlit) {
    int bad = 0;
    for (coord_texture* t : {&columns, &rows}) {
      load(s, 0, t->pixels);
      fn();
      for (int x = s.x1; x <= s.x2; x++) {
        const int want = int_index(s, x - s.x1);
        const int got = c.at(x, 0);
        const int expect = t == &columns ? want & 63 : want >> 6;
        if (got != expect && bad++ < 3)
          ADD_FAILURE() << "pixel " << x - s.x1 << " of u " << s.u << " du " << s.du << " v " << s.v
                        << " dv " << s.dv << " z " << s.z << " dz " << s.dz << ": "
                        << (t == &columns ? "column " : "row ") << got << ", divisions give "
                        << expect;
      }
    }
    pixels += s.x2 - s.x1 + 1;
    return bad;
  }
};

// The hardest quotients are the exact ones and their neighbours, where a
// reciprocal that is a hair low or high changes the whole number. Every w
// from 1 to 4096, with p / w running through -160 .. 160 exactly and one
// unit either side, and v x z' as far from 0 as the 32 bits allow (q about
// 2^37) with its quotient crossing texture rows at every pixel; and the
// same near 0 (quotients within 32 bits, which the scanlines convert two at
// a time).
TEST_F(Quotients, ExactQuotientsForEverySmallInverseDepth) {
  int bad = 0;
  for (int w = 1; w <= 4096; w++)
    for (int d = -1; d <= 1; d++)
      for (const bool far : {true, false}) {
        const int32_t k = far ? (INT32_MAX - 320 * w) / w - 1 : 200;
        span_state s{static_cast<int>(w % 16), 0, -160 * w + d, k * w + d, w, 0, w, w, 0, 0};
        s.x2 = s.x1 + 319;
        if (d != 0) s.v = -s.v;  // the negative side, truncated toward zero
        bad += check(s);
      }
  EXPECT_EQ(bad, 0) << "of " << pixels << " pixels";
}

// Randomised over the whole range the span set-up produces: u x z' and v x
// z' anywhere in 32 bits, steps that carry them up to 2^31 + W further over
// a span of a canvas W wide (the set-up's steps are at most the ends'
// difference, itself below 2^32, over the span's length), and an inverse
// depth from 1 to 2^31 - 1 at every pixel (the set-up keeps both ends
// there). Exact quotients are forced in a third of the spans.
TEST_F(Quotients, RandomSpansOverTheSetUpRange) {
  std::mt19937_64 rng(14);
  auto any32 = [&] { return static_cast<int32_t>(static_cast<uint32_t>(rng())); };
  auto in = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
  };
  int bad = 0;
  for (int n = 0; n < 60000; n++) {
    const int count = static_cast<int>(in(1, 320));
    span_state s{static_cast<int>(in(0, 15)), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    s.x2 = s.x1 + count - 1;
    const int steps = count - 1;
    // Inverse depth: both ends within 1 .. 2^31 - 1, small ones often.
    const int mode = static_cast<int>(n % 3);
    const int64_t zmax = mode == 0 ? INT32_MAX : (n % 2 ? 4096 : 1 << 20);
    const int64_t z0 = in(1, zmax), z1 = in(1, zmax);
    s.z = static_cast<fix>(z0);
    s.dz = steps ? static_cast<fix>((z1 - z0) / steps) : 0;
    if (mode == 2) {
      // Exact quotients: p and v x z' whole multiples of a constant w (one
      // unit off now and then), stepping by multiples of it.
      s.dz = 0;
      const int64_t w = s.z, lim = (int64_t(INT32_MAX) / w);
      const int64_t ku = in(-lim, lim), kv = in(-lim, lim);
      const int64_t ju = steps ? in(-lim / steps, lim / steps) : 0,
                    jv = steps ? in(-lim / steps, lim / steps) : 0;
      const int64_t off = in(-1, 1);
      s.u = static_cast<fix>(std::clamp<int64_t>(ku * w + off, INT32_MIN, INT32_MAX));
      s.v = static_cast<fix>(std::clamp<int64_t>(kv * w - off, INT32_MIN, INT32_MAX));
      s.du = static_cast<fix>(ju * w);
      s.dv = static_cast<fix>(jv * w);
    } else {
      s.u = any32();
      s.v = any32();
      // Steps of at most (2^31 + W) / steps, either way.
      const int64_t lim = steps ? (int64_t(1) << 31) / steps : 0;
      s.du = static_cast<fix>(in(-lim, lim));
      s.dv = static_cast<fix>(in(-lim, lim));
    }
    bad += check(s, n % 5 ? scanline_perspective_unlit : scanline_perspective_lit);
    if (bad > 10) break;
  }
  EXPECT_EQ(bad, 0) << "of " << pixels << " pixels";
  EXPECT_GT(pixels, 3000000);
}

// Spans made by the span set-up itself from random ends, so that the
// scanline sees exactly what the set-up hands it.
TEST_F(Quotients, SpansOfTheSetUp) {
  std::vector<span_state> spans;
  static std::vector<span_state>* sink;
  sink = &spans;
  Tmap_perspective_unlit_scanline = [] {
    sink->push_back({Span_x_left, Span_x_right, Span_u, Span_v, Span_z, Span_l, Span_du_dx,
                     Span_dv_dx, Span_dz_dx, Span_dl_dx});
  };
  Tmap_lighting_enabled = 0;
  Tmap_clip_right = QW - 1;
  std::mt19937_64 rng(1414);
  auto any32 = [&] { return static_cast<int32_t>(static_cast<uint32_t>(rng())); };
  auto in = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
  };
  for (int n = 0; n < 20000; n++) {
    const fix xl = static_cast<fix>(in(-600 * F1_0, 500 * F1_0));
    const fix xr = static_cast<fix>(in(xl, xl + 700 * F1_0));
    const fix z0 = static_cast<fix>(in(n % 2 ? -F1_0 : 1, n % 4 < 2 ? INT32_MAX : 3072 * F1_0));
    const fix z1 = static_cast<fix>(in(n % 2 ? -F1_0 : 1, n % 4 < 2 ? INT32_MAX : 3072 * F1_0));
    tmap_span_perspective(&columns.bm, 0, xl, xr, any32(), any32(), any32(), any32(), z0, z1, 0, 0);
  }
  ASSERT_GT(spans.size(), 10000u);
  int bad = 0;
  for (const span_state& s : spans) {
    bad += check(s);
    if (bad > 10) break;
  }
  EXPECT_EQ(bad, 0) << "of " << pixels << " pixels";
}

// --- Pixels at every alignment ---------------------------------------------

struct kind {
  const char* name;
  scanline_fn fn;
  bool lit, perspective, floating;
};

const kind KINDS[] = {
    {"linear unlit", scanline_linear_unlit, false, false, false},
    {"linear lit", scanline_linear_lit, true, false, false},
    {"perspective unlit", scanline_perspective_unlit, false, true, false},
    {"perspective lit", scanline_perspective_lit, true, true, false},
    {"float unlit", scanline_perspective_float_unlit, false, true, true},
    {"float lit", scanline_perspective_float_lit, true, true, true},
};

// The row as a scanline that writes pixel by pixel would leave it.
void model_span(const kind& k, const span_state& s, const uint8_t* texels, uint8_t* row) {
  float_model fm(s);
  const uint32_t u0 = static_cast<uint32_t>(s.u), v0 = static_cast<uint32_t>(s.v) << 6;
  const uint32_t du = static_cast<uint32_t>(s.du), dv = static_cast<uint32_t>(s.dv) << 6;
  const uint32_t m0 = static_cast<uint32_t>(s.l >> 8), dm = static_cast<uint32_t>(s.dl >> 8);
  for (int i = 0; i <= s.x2 - s.x1; i++) {
    const uint32_t ui = i;
    int index, shade;
    if (!k.perspective) {
      const uint32_t u = u0 + du * ui, v = v0 + dv * ui;
      index = static_cast<int>(((v >> 16) & 0xfc0) + ((u >> 16) & 63));
      shade = static_cast<int>((m0 + dm * ui) & 0x7f00);
    } else if (k.floating) {
      std::tie(index, shade) = fm.next();
    } else {
      index = int_index(s, i);
      shade = static_cast<int>((m0 + dm * ui) & 0x7f00);
    }
    const uint8_t t = texels[index];
    if (Tmap_transparent && t == 255) continue;
    row[s.x1 + i] = k.lit ? Fade_table[shade + t] : t;
  }
}

// Every start column 0..15 (each alignment twice, whatever the row's own
// address) and every length 1..40, so that spans with no word, with words
// and with every head and tail are all drawn, on textures with holes.
TEST(ScanlinePixels, EveryAlignmentOfTheEndsMatchesPixelByPixel) {
  constexpr int CW = 64;
  reset_mapper_state();
  guarded_canvas c(CW, 1, 0);
  c.begin();
  std::mt19937 rng(8);
  uint8_t texels[64 * 64];
  for (uint8_t& t : texels) t = rng() % 4 == 0 ? 255 : static_cast<uint8_t>(rng() % 255);
  for (int i = 0; i < FADE_TABLE_SIZE; i++) Fade_table[i] = static_cast<uint8_t>(rng());
  uint8_t background[CW];
  for (uint8_t& b : background) b = static_cast<uint8_t>(rng());
  int bad = 0;
  for (const kind& k : KINDS)
    for (int transparent = 0; transparent < 2; transparent++) {
      Tmap_transparent = transparent;
      for (int x1 = 0; x1 < 16; x1++)
        for (int len = 1; len <= 40; len++) {
          // A receding span crossing texels both ways, light falling from
          // row 29 to about row 2.
          span_state s{x1,
                       x1 + len - 1,
                       7 * 12 * F1_0 + x1 * 977,
                       -3 * 12 * F1_0 + len * 513,
                       12 * F1_0,
                       29 * F1_0,
                       0x2bd00,
                       0x11c00,
                       -0x1800,
                       -0xa000 * 40 / len};
          std::memcpy(&c.at(0, 0), background, CW);
          uint8_t want[CW];
          std::memcpy(want, background, CW);
          model_span(k, s, texels, want);
          load(s, 0, texels);
          k.fn();
          for (int x = 0; x < CW; x++)
            if (c.at(x, 0) != want[x] && bad++ < 5)
              ADD_FAILURE() << k.name << (transparent ? " transparent" : "") << " from " << x1
                            << " length " << len << ": column " << x << " is " << int(c.at(x, 0))
                            << ", pixel by pixel " << int(want[x]);
        }
    }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(c.border_damage(), 0);
  Tmap_transparent = 0;
  render3d_frame_end();
  reset_mapper_state();
}

}  // namespace
