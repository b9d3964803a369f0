// Cost of a frame's 2D work: presenting the 320 x 200 canvas on the
// 176 x 220 RGB565 device, and blitting bitmaps. The counter ns_per_px is the
// time per destination pixel in nanoseconds (the benchmark library prints it
// with a unit of seconds).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "graphics/blit.h"
#include "graphics/rle.h"
#include "graphics/scale.h"
#include "platform/display.h"
#include "platform/standins/gapi.h"

namespace {

// The rate multiplies by the iterations and divides by the time; kInvert turns it over. For 64,000
// pixels in 64 µs, 6.4e-5 / 6.4e-5 = 1, shown as 1 ns per pixel.
void per_pixel(benchmark::State& state, double pixels) {
  state.counters["ns_per_px"] = benchmark::Counter(
      pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<uint8_t> noise(std::size_t n) {
  std::mt19937 rng(1);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

void BM_present_convert(benchmark::State& state) {
  std::vector<uint8_t> canvas = noise(320 * 200);
  std::vector<uint16_t> frame(DEVICE_WIDTH * DEVICE_HEIGHT);
  for (auto _ : state) {
    display_convert(canvas.data(), 320, 320, 200, frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
  // Divided by the device's pixels, not the canvas's 64,000, since the output is what is counted.
  per_pixel(state, DEVICE_WIDTH * DEVICE_HEIGHT);
}
BENCHMARK(BM_present_convert);

// The whole present headless: conversion, the copy into the window at the
// given scale (SDL's dummy driver) and SDL's update.
void BM_present_window(benchmark::State& state) {
  // The last 0 keeps a driver already set in the environment. This must come before video_init, as
  // SDL picks its driver when video starts.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  gx_device_set_scale(static_cast<int>(state.range(0)));
  // Screen outlives the benchmark, so a later scale reuses it and only sets the scale and mode
  // again.
  if (!Screen) video_init();
  video_set_mode(SCREEN_MODE_320x200);
  std::vector<uint8_t> pixels = noise(320 * 200);
  // Copied by row_size, as the screen's rows may be longer than 320 bytes.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++)
      Screen->cv.bm.data[y * Screen->cv.bm.row_size + x] = pixels[y * 320 + x];
  for (auto _ : state) screen_update();
  // The scale is left out of the divisor: at scale 3 the cost of nine window pixels falls on one
  // device pixel.
  per_pixel(state, DEVICE_WIDTH * DEVICE_HEIGHT);
}
BENCHMARK(BM_present_window)->Arg(1)->Arg(3);

// Owns both bitmap and canvas and frees them on every way out, early returns included.
struct blit_setup {
  bitmap* src;
  canvas* dst;
  blit_setup(int w, int h, bool runs) {
    src = bitmap_create(w, h);
    std::mt19937 rng(2);
    // With runs, each colour repeats 1 to 12 times, cut short at the last pixel; without, every
    // pixel is drawn anew. The fill is one unbroken sequence, so it relies on rows of exactly w
    // bytes.
    for (int i = 0; i < w * h;) {
      uint8_t c = static_cast<uint8_t>(rng());
      int n = runs ? 1 + static_cast<int>(rng() % 12) : 1;
      for (int k = 0; k < n && i < w * h; k++) src->data[i++] = c;
    }
    dst = canvas_create(320, 200);
  }
  ~blit_setup() {
    bitmap_free(src);
    canvas_free(dst);
  }
};

void BM_blit_opaque(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  blit_setup s(w, h, false);
  for (auto _ : state) {
    bitmap_blit_rect(w, h, 0, 0, 0, 0, s.src, &s.dst->bm);
    benchmark::DoNotOptimize(s.dst->bm.data);
  }
  per_pixel(state, w * h);
}
// The small sizes show the fixed cost of a call: 16 x 16 spreads it over 256 pixels, 320 x 200
// over 64,000.
BENCHMARK(BM_blit_opaque)->Args({320, 200})->Args({64, 64})->Args({16, 16});

void BM_blit_opaque_rle(benchmark::State& state) {
  // Runs are asked for because single random pixels would leave run-length coding little to
  // shorten.
  blit_setup s(320, 200, true);
  if (!rle_compress_bitmap(s.src)) {
    state.SkipWithError("did not compress");
    return;
  }
  for (auto _ : state) {
    bitmap_blit_rect(320, 200, 0, 0, 0, 0, s.src, &s.dst->bm);
    benchmark::DoNotOptimize(s.dst->bm.data);
  }
  per_pixel(state, 320 * 200);
}
BENCHMARK(BM_blit_opaque_rle);

void BM_blit_masked(benchmark::State& state) {
  blit_setup s(320, 200, true);
  // The masked draw is given no destination; it goes to the selected canvas.
  canvas_select(s.dst);
  for (auto _ : state) {
    bitmap_draw_masked(0, 0, s.src);
    benchmark::DoNotOptimize(s.dst->bm.data);
  }
  // Counts every source pixel, including those the mask leaves out.
  per_pixel(state, 320 * 200);
}
BENCHMARK(BM_blit_masked);

void BM_draw_scaled(benchmark::State& state) {
  blit_setup s(64, 64, true);
  canvas_select(s.dst);
  // Three x, y pairs in 16.16 fixed point. The first and last, (10, 10) and (210, 190), span 201 x
  // 181 pixels with both ends counted, which is the divisor below.
  const fix corners[6] = {10 << 16, 10 << 16, 0, 0, 210 << 16, 190 << 16};
  for (auto _ : state) {
    bitmap_draw_scaled(s.src, corners);
    benchmark::DoNotOptimize(s.dst->bm.data);
  }
  per_pixel(state, 201 * 181);
}
BENCHMARK(BM_draw_scaled);

}  // namespace
