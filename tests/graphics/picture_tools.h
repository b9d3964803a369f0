#pragma once
// Helpers for tests that check pictures against the standard picture tools
// (netpbm, ImageMagick): a scratch folder that the file layer reads from,
// PPM files in and out, and running a tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/cfile.h"

// An RGB picture, 8 bits a component.
struct rgb_image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w x h x 3
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Binary PPM (P6, maxval 255) as the netpbm tools write it.
inline bool read_ppm(const std::string& path, rgb_image* out) {
  std::string b = read_bytes(path);
  std::istringstream in(b);
  std::string magic;
  int maxval = 0;
  in >> magic >> out->w >> out->h >> maxval;
  if (magic != "P6" || maxval != 255 || out->w <= 0 || out->h <= 0) return false;
  in.get();
  std::size_t n = static_cast<std::size_t>(out->w) * out->h * 3;
  std::size_t at = static_cast<std::size_t>(in.tellg());
  if (b.size() < at + n) return false;
  out->rgb.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                  b.begin() + static_cast<std::ptrdiff_t>(at + n));
  return true;
}

inline void write_ppm(const std::string& path, const rgb_image& im) {
  std::string b = "P6\n" + std::to_string(im.w) + " " + std::to_string(im.h) + "\n255\n";
  b.append(im.rgb.begin(), im.rgb.end());
  write_bytes(path, b);
}

inline int run_tool(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()); }

// A scratch folder, made the data directory of the file layer.
struct scratch_dir {
  std::string path;
  scratch_dir() {
    char tmpl[] = "/tmp/kvx_pictures_XXXXXX";
    path = mkdtemp(tmpl);
    cfile_set_hog_dir(path.c_str());
  }
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// A picture of at most 256 colours whose components are multiples of 4, so
// that they survive the 6-bit palette unchanged: bands, a gradient and noise.
inline rgb_image test_picture(int w, int h, unsigned seed) {
  rgb_image im;
  im.w = w;
  im.h = h;
  im.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  unsigned s = seed;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      s = s * 1103515245u + 12345u;
      int k = (x / 3 + y * 7 + static_cast<int>((s >> 16) % 5)) % 200;
      uint8_t* p = &im.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>((k * 4) % 256);
      p[1] = static_cast<uint8_t>(((k * 12) % 64) * 4);
      p[2] = static_cast<uint8_t>(((k / 5) % 64) * 4);
    }
  return im;
}
