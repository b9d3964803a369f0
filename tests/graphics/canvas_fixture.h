#pragma once
// A canvas inside a larger block whose border holds a sentinel value, so
// that a write outside the canvas shows up both to the border check and (at
// the block's ends) to AddressSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/gr.h"
#include "graphics/rle.h"

struct guarded_canvas {
  static constexpr uint8_t SENTINEL = 0xA5;
  static constexpr int BORDER = 16;
  int w, h, pitch;
  std::vector<uint8_t> block;
  canvas cv{};

  guarded_canvas(int w_, int h_, uint8_t fill = 0) : w(w_), h(h_), pitch(w_ + 2 * BORDER) {
    block.assign(static_cast<std::size_t>(pitch) * (h + 2 * BORDER), SENTINEL);
    canvas_init(&cv, origin(), BITMAP_LINEAR, w, h);
    cv.bm.row_size = static_cast<int16_t>(pitch);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) at(x, y) = fill;
  }
  uint8_t* origin() { return block.data() + static_cast<std::size_t>(BORDER) * pitch + BORDER; }
  uint8_t& at(int x, int y) { return origin()[static_cast<std::ptrdiff_t>(y) * pitch + x]; }
  bitmap* bm() { return &cv.bm; }
  canvas* select() { return canvas_select(&cv); }
  // Number of border bytes that no longer hold the sentinel.
  int border_damage() const {
    int bad = 0;
    for (int y = 0; y < h + 2 * BORDER; y++)
      for (int x = 0; x < pitch; x++) {
        bool inside = y >= BORDER && y < BORDER + h && x >= BORDER && x < BORDER + w;
        if (!inside && block[static_cast<std::size_t>(y) * pitch + x] != SENTINEL) bad++;
      }
    return bad;
  }
  std::vector<uint8_t> pixels() {
    std::vector<uint8_t> out;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) out.push_back(at(x, y));
    return out;
  }
};

// A raw bitmap with random pixels: mostly runs, some 255, some >= 0xE0.
inline bitmap* random_bitmap(std::mt19937& rng, int w, int h) {
  bitmap* bm = bitmap_create(w, h);
  std::uniform_int_distribution<int> run(1, 40), kind(0, 9), any(0, 255), low(0, 0xDF);
  for (int y = 0; y < h; y++) {
    int x = 0;
    while (x < w) {
      int k = kind(rng);
      int c = k < 2 ? 255 : k < 4 ? any(rng) : low(rng);
      int n = k == 9 ? 1 : run(rng);
      for (int i = 0; i < n && x < w; i++, x++) bm->data[y * w + x] = static_cast<uint8_t>(c);
    }
  }
  return bm;
}

// A copy of a raw bitmap, compressed; null when it does not compress.
inline bitmap* rle_copy(const bitmap* raw) {
  bitmap* bm = bitmap_create(raw->w, raw->h);
  for (int i = 0; i < raw->w * raw->h; i++) bm->data[i] = raw->data[i];
  bm->flags = raw->flags;
  if (!rle_compress_bitmap(bm)) {
    bitmap_free(bm);
    return nullptr;
  }
  return bm;
}
