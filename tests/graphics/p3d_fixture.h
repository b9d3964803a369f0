#pragma once
// Shared set-up of the 3D pipeline tests: a canvas inside a larger buffer
// whose border holds a sentinel, coordinate textures, and fade tables that
// make the light of every pixel readable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/clip3d.h"
#include "graphics/draw3d.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "graphics/scanline.h"
#include "graphics/texmap.h"

namespace p3d {

constexpr uint8_t SENTINEL = 200;  // no coordinate texture or fade row yields it
constexpr int BORDER = 24;

// A w x h canvas at (BORDER, BORDER) of a buffer BORDER pixels larger on
// every side, the border filled with SENTINEL and the canvas with `fill`.
struct guarded_canvas {
  int w, h, stride, rows;
  std::vector<uint8_t> buffer;
  canvas cv{};

  guarded_canvas(int width, int height, uint8_t fill = 0)
      : w(width),
        h(height),
        stride(width + 2 * BORDER),
        rows(height + 2 * BORDER),
        buffer(static_cast<size_t>(stride) * rows, SENTINEL) {
    uint8_t* origin = buffer.data() + BORDER * stride + BORDER;
    bitmap_init(&cv.bm, BITMAP_LINEAR, 0, 0, w, h, stride, origin);
    cv.color = 0;
    clear(fill);
  }
  void clear(uint8_t fill) {
    for (int y = 0; y < h; y++) std::memset(&at(0, y), fill, static_cast<size_t>(w));
  }
  uint8_t& at(int x, int y) {
    return buffer[static_cast<size_t>(BORDER + y) * stride + BORDER + x];
  }
  // Pixels of the border that are no longer the sentinel.
  int border_damage() const {
    int bad = 0;
    for (int y = 0; y < rows; y++)
      for (int x = 0; x < stride; x++) {
        const bool inside = x >= BORDER && x < BORDER + w && y >= BORDER && y < BORDER + h;
        if (!inside && buffer[static_cast<size_t>(y) * stride + x] != SENTINEL) bad++;
      }
    return bad;
  }
  // Selects the canvas and starts a 3D frame on it.
  void begin() {
    canvas_select(&cv);
    render3d_frame_start();
  }
};

// A 64 x 64 texture whose texel is its column (kind 0) or its row (kind 1).
struct coord_texture {
  uint8_t pixels[64 * 64];
  bitmap bm{};
  explicit coord_texture(int kind, uint8_t avg = 7) {
    for (int r = 0; r < 64; r++)
      for (int c = 0; c < 64; c++) pixels[r * 64 + c] = static_cast<uint8_t>(kind == 0 ? c : r);
    bitmap_init(&bm, BITMAP_LINEAR, 0, 0, 64, 64, 64, pixels);
    bm.avg_color = avg;
  }
};

// Row n maps every colour to n (the light becomes the pixel), or every
// colour to itself (the texel becomes the pixel). Colour 255 stays 255.
inline void fade_table_light_rows() {
  for (int n = 0; n < FADE_LEVEL_COUNT; n++)
    for (int c = 0; c < 256; c++)
      Fade_table[n * 256 + c] = static_cast<uint8_t>(c == 255 ? 255 : n);
}
inline void fade_table_identity() {
  for (int n = 0; n < FADE_LEVEL_COUNT; n++)
    for (int c = 0; c < 256; c++) Fade_table[n * 256 + c] = static_cast<uint8_t>(c);
}

// The texture mapper's globals as a fresh start leaves them.
inline void reset_mapper_state() {
  Tmap_interpolation_mode = 2;
  Render_segment_depth = 0;
  Tmap_flat_depth = 10;
  Tmap_perspective_depth = 5;
  Tmap_lighting_on = 1;
  Darkening_level = FADE_LEVEL_COUNT;
  render3d_set_hooks(nullptr, nullptr, nullptr);
  tmap_select_scanlines(nullptr);
}

inline point3d view_point(double x, double y, double z) {
  point3d p;
  p.x = static_cast<fix>(x * 65536.0);
  p.y = static_cast<fix>(y * 65536.0);
  p.z = static_cast<fix>(z * 65536.0);
  p.flags = 0;
  point3d_code(&p);
  return p;
}

inline fix to_fix(double d) { return static_cast<fix>(d * 65536.0); }

}  // namespace p3d
