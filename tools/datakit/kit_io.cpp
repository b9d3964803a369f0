// Output, the scrambler byte and the colour quantiser of the data kit.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kit.h"

namespace kit {

bool write_file(const std::string& dir, const std::string& name, const std::vector<uint8_t>& data) {
  std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "kvx-datakit: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "kvx-datakit: short write on %s\n", path.c_str());
  return ok;
}

void die(const std::string& msg) {
  std::fprintf(stderr, "kvx-datakit: %s\n", msg.c_str());
  std::exit(1);
}

// The game decodes a byte by rotating left, combining with the fixed byte and
// rotating left again; the kit does the inverse.
uint8_t text_scramble_byte(uint8_t c) {
  auto ror = [](uint8_t v) { return static_cast<uint8_t>((v >> 1) | (v << 7)); };
  return ror(static_cast<uint8_t>(ror(c) ^ TEXT_SCRAMBLE_BYTE));
}

namespace {
std::array<Rgb, 256> Palette;
bool Palette_ready = false;
std::array<int, 1 << 18> Quantise_cache;

// The kit's own palette when no palette file is there: index 0 black, then
// sixteen ramps of sixteen shades from dark to light.
void build_ramp_palette() {
  static const Rgb hues[16] = {{63, 63, 63}, {63, 10, 8},  {63, 36, 8},  {63, 60, 12},
                               {20, 60, 16}, {12, 56, 56}, {14, 24, 63}, {44, 18, 60},
                               {44, 30, 16}, {40, 44, 48}, {36, 40, 30}, {63, 30, 40},
                               {48, 52, 63}, {60, 48, 36}, {24, 40, 24}, {30, 22, 14}};
  Palette[0] = {0, 0, 0};
  for (int i = 1; i < 256; i++) {
    int ramp = (i - 1) / 16, shade = (i - 1) % 16 + 1;
    const Rgb& h = hues[ramp % 16];
    Palette[i] = {h.r * shade / 16, h.g * shade / 16, h.b * shade / 16};
  }
}
}  // namespace

void palette_use(const std::string& dir, const std::string& name) {
  build_ramp_palette();
  std::ifstream in(dir + "/" + name, std::ios::binary);
  uint8_t raw[768];
  if (in && in.read(reinterpret_cast<char*>(raw), 768)) {
    for (int i = 0; i < 256; i++)
      Palette[i] = {raw[3 * i] & 63, raw[3 * i + 1] & 63, raw[3 * i + 2] & 63};
  }
  Quantise_cache.fill(-1);
  Palette_ready = true;
}

Rgb palette_color(int index) {
  if (!Palette_ready) palette_use(".");
  return Palette[static_cast<std::size_t>(index & 255)];
}

uint8_t quantise(Rgb c) {
  if (!Palette_ready) palette_use(".");
  auto clamp = [](int v) { return v < 0 ? 0 : v > 63 ? 63 : v; };
  c = {clamp(c.r), clamp(c.g), clamp(c.b)};
  int key = (c.r << 12) | (c.g << 6) | c.b;
  if (Quantise_cache[key] >= 0) return static_cast<uint8_t>(Quantise_cache[key]);
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < 254; i++) {
    int dr = Palette[i].r - c.r, dg = Palette[i].g - c.g, db = Palette[i].b - c.b;
    int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  Quantise_cache[key] = best;
  return static_cast<uint8_t>(best);
}

}  // namespace kit
