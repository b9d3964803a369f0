// The frames the real program presents, as its frame dumps hold them
// (KVX_FRAME_DUMP: 176 x 220 PPM files), and a 320 x 200 canvas as the
// device would show it, to compare the two.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "platform/display.h"

namespace device_frames {

// 16-bit device colours, row by row.
using frame = std::vector<uint16_t>;

// A dumped frame; empty when it is missing or not a device frame.
inline frame read_frame(const std::filesystem::path& path) {
  const std::string ppm = kvx_test::read_file(path.string());
  const std::string header =
      "P6\n" + std::to_string(DEVICE_WIDTH) + " " + std::to_string(DEVICE_HEIGHT) + "\n255\n";
  if (ppm.size() != header.size() + DEVICE_WIDTH * DEVICE_HEIGHT * 3 ||
      ppm.compare(0, header.size(), header))
    return {};
  frame f(DEVICE_WIDTH * DEVICE_HEIGHT);
  const auto* rgb = reinterpret_cast<const uint8_t*>(ppm.data() + header.size());
  for (size_t p = 0; p < f.size(); p++)
    f[p] = static_cast<uint16_t>((rgb[p * 3] >> 3) << 11 | (rgb[p * 3 + 1] >> 3) << 6 |
                                 rgb[p * 3 + 2] >> 3);
  return f;
}

// The dumps PREFIX000000.ppm, PREFIX000001.ppm, ... in their order.
inline std::vector<frame> read_frames(const std::filesystem::path& dir,
                                      const std::string& prefix = "frame") {
  std::vector<frame> frames;
  for (;;) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%06zu.ppm", prefix.c_str(), frames.size());
    if (!std::filesystem::exists(dir / name)) return frames;
    frames.push_back(read_frame(dir / name));
  }
}

// A 320 x 200 picture of palette indices shown with the palette (6-bit
// components) at full brightness.
inline frame shown_on_device(const uint8_t* pixels, int row_size, const uint8_t* palette) {
  int rows[DEVICE_HEIGHT], cols[DEVICE_WIDTH];
  display_pattern(320, 200, rows, cols);
  frame f;
  for (int y = 0; y < DEVICE_HEIGHT; y++)
    for (int x = 0; x < DEVICE_WIDTH; x++) {
      const uint8_t* c = &palette[pixels[rows[y] * row_size + cols[x]] * 3];
      f.push_back(color_pack_rgb565(uint32_t(c[0] * 4) | uint32_t(c[1] * 4) << 8 |
                                    uint32_t(c[2] * 4) << 16));
    }
  return f;
}

// The number of different colours in the frame.
inline size_t colour_count(const frame& f) {
  std::vector<bool> seen(65536, false);
  size_t n = 0;
  for (uint16_t p : f) {
    n += !seen[p];
    seen[p] = true;
  }
  return n;
}

inline bool all_black(const frame& f) {
  for (uint16_t p : f)
    if (p) return false;
  return !f.empty();
}

// How much the two frames' colours overlap: the sum over the colours of the
// smaller of the two pixel counts, as a share of the pixels (0 for frames
// of different sizes). Moving the view a little keeps it high.
inline double colours_alike(const frame& a, const frame& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  std::vector<int> count(65536, 0);
  for (uint16_t p : a) count[p]++;
  size_t common = 0;
  for (uint16_t p : b)
    if (count[p] > 0) {
      count[p]--;
      common++;
    }
  return static_cast<double>(common) / static_cast<double>(a.size());
}

}  // namespace device_frames
