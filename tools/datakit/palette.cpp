// Palette files (".256"): 768 bytes of 6-bit colours, then 34 rows of 256
// colour indices, the fade table (row n shows every colour at light n / 32).
//
// The palette is designed for lighting through the fade table: a grey ramp
// and eight hue ramps from near black to a pale highlight, so that every
// colour has darker neighbours of its own hue.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "kit.h"

namespace kit {
namespace {

using palette = std::array<uint8_t, 768>;

constexpr int FADE_LEVELS = 34;
constexpr int GREYS = 32;
constexpr int HUE_STEPS = 27;

struct hue {
  double r, g, b;  // full colour, 0..63
};

void set(palette& p, int i, double r, double g, double b) {
  p[i * 3] = static_cast<uint8_t>(std::clamp(std::lround(r), 0L, 63L));
  p[i * 3 + 1] = static_cast<uint8_t>(std::clamp(std::lround(g), 0L, 63L));
  p[i * 3 + 2] = static_cast<uint8_t>(std::clamp(std::lround(b), 0L, 63L));
}

// Greys at 0..31, eight hue ramps at 32..247, six pure colours at 248..253,
// 254 (holes) and 255 (transparent) in magenta shades that never match.
palette make_palette(const std::array<hue, 8>& hues) {
  palette p{};
  for (int i = 0; i < GREYS; i++) {
    double v = 63.0 * i / (GREYS - 1);
    set(p, i, v, v, v);
  }
  for (int h = 0; h < 8; h++)
    for (int s = 0; s < HUE_STEPS; s++) {
      // The lower three quarters darken the hue; the top blends it toward white.
      double t = (s + 1.0) / HUE_STEPS;
      double k = std::min(t / 0.8, 1.0);
      double w = t > 0.8 ? (t - 0.8) / 0.2 * 0.45 : 0.0;
      const hue& c = hues[h];
      set(p, GREYS + h * HUE_STEPS + s, (c.r * k) * (1 - w) + 63 * w, (c.g * k) * (1 - w) + 63 * w,
          (c.b * k) * (1 - w) + 63 * w);
    }
  const int pure[6][3] = {{63, 0, 0},  {0, 63, 0},  {0, 0, 63},
                          {63, 63, 0}, {0, 63, 63}, {63, 0, 63}};
  for (int i = 0; i < 6; i++) set(p, 248 + i, pure[i][0], pure[i][1], pure[i][2]);
  set(p, 254, 63, 0, 40);
  set(p, 255, 63, 0, 63);
  return p;
}

int closest(const palette& p, int r, int g, int b) {
  int best = 0, best_d = 1 << 30;
  for (int c = 0; c <= 253; c++) {
    int dr = r - p[c * 3], dg = g - p[c * 3 + 1], db = b - p[c * 3 + 2];
    int d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best = c;
      best_d = d;
      if (d == 0) break;
    }
  }
  return best;
}

bool write_palette(const std::string& dir, const std::string& name, const palette& p) {
  std::array<uint8_t, FADE_LEVELS * 256> fade{};
  for (int n = 0; n < FADE_LEVELS; n++)
    for (int c = 0; c < 256; c++) {
      if (c == 255) {
        fade[n * 256 + c] = 255;
        continue;
      }
      auto scaled = [&](int v) {
        return std::min(63, static_cast<int>(std::floor(v * n / 32.0 + 0.5)));
      };
      fade[n * 256 + c] = static_cast<uint8_t>(
          closest(p, scaled(p[c * 3]), scaled(p[c * 3 + 1]), scaled(p[c * 3 + 2])));
    }
  std::vector<uint8_t> data(p.begin(), p.end());
  data.insert(data.end(), fade.begin(), fade.end());
  return write_file(dir, name, data);
}

}  // namespace

bool write_palettes(const std::string& dir) {
  // The default palette: metals, rust, lava, moss, water, sky, violet, gold.
  const std::array<hue, 8> mine = {{{48, 52, 63},
                                    {60, 30, 14},
                                    {63, 20, 4},
                                    {30, 60, 18},
                                    {10, 48, 56},
                                    {22, 36, 63},
                                    {46, 24, 63},
                                    {63, 54, 16}}};
  // The second palette: colder rock, ice and acid, for other levels.
  const std::array<hue, 8> cold = {{{40, 48, 63},
                                    {52, 36, 28},
                                    {63, 12, 24},
                                    {18, 63, 40},
                                    {4, 56, 63},
                                    {12, 24, 63},
                                    {38, 30, 63},
                                    {56, 63, 30}}};
  return write_palette(dir, "default.256", make_palette(mine)) &&
         write_palette(dir, "durozi.256", make_palette(mine)) &&
         write_palette(dir, "frostbit.256", make_palette(cold));
}

// The credits palette: the default palette's ramps tinted towards the night
// sky, so that the star picture and the fonts are remapped to it.
bool write_credits_palette(const std::string& dir) {
  const std::array<hue, 8> night = {{{40, 44, 63},
                                     {56, 30, 30},
                                     {63, 24, 12},
                                     {24, 52, 30},
                                     {10, 40, 63},
                                     {24, 30, 63},
                                     {44, 24, 63},
                                     {63, 52, 24}}};
  return write_palette(dir, "credits.256", make_palette(night));
}

}  // namespace kit
