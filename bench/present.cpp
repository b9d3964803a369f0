// The window's present: frames of the path through the kit's largest level
// (the device frame buffer, 176 x 220 RGB565) written at scale 1 and 3 into
// off-screen surfaces of 16, 24 and 32 bits a pixel in their own format, and
// in the same run SDL's own ways to the same picture as peers: the 16-bit
// window scaled and then converted by SDL_BlitSurface (what SDL does with a
// 16-bit window on a deeper desktop), and SDL_BlitSurface at scale 1 followed
// by SDL_SoftStretch. Last, the whole frame (render and presentation)
// against the present at scale 3 on 32 bits: the present's share.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "kit_scene_start.h"
#include "platform/display.h"
#include "platform/standins/gapi.h"
#include "tools/frameview/kit_scene.h"

namespace {

constexpr int FRAMES = 32;
using frame_pixels = std::array<uint16_t, GX_WIDTH * GX_HEIGHT>;

struct scene {
  std::vector<kitscene::pose> path;
  std::vector<frame_pixels> frames;
  bool ok = false;
};

// The path's frames as the device frame buffer holds them.
scene& kit_frames() {
  static scene s;
  static bool done = false;
  if (done) return s;
  done = true;
  // The headless window at scale 1: the frames' own presentation is then
  // small beside the present timed after them.
  gx_device_set_scale(1);
  if (!bench_kit_scene_start()) return s;
  s.path = kitscene::camera_path(FRAMES);
  for (int f = 0; f < FRAMES; f++) {
    kitscene::place(s.path[static_cast<size_t>(f)]);
    frame_render_and_show();
    Frames_rendered++;
    frame_pixels p;
    std::memcpy(p.data(), Display_frame_buffer, sizeof p);
    s.frames.push_back(p);
  }
  s.ok = true;
  return s;
}

// A surface of the given depth in the layout of an X visual of that depth.
SDL_Surface* surface_of(int bits, int w, int h) {
  if (bits == 16) return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

void set_label(benchmark::State& state, int bits, int scale) {
  state.SetLabel(std::to_string(bits) + " bits, scale " + std::to_string(scale));
  state.counters["Mpixels_per_s"] =
      benchmark::Counter(static_cast<double>(GX_WIDTH * GX_HEIGHT) * scale * scale * 1e-6,
                         benchmark::Counter::kIsIterationInvariantRate);
}

// Arguments: bits a pixel, scale, surfaces. With one surface it stays in
// this core's caches from one present to the next; with four (more than
// the core's second-level cache at scale 3) each present finds its surface
// gone from them, as the window is after the X server has read it and the
// next frame has been rendered.
void BM_Present(benchmark::State& state) {
  scene& s = kit_frames();
  if (!s.ok) return state.SkipWithError("the kit's data or the dummy display is missing");
  const int bits = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
  std::vector<SDL_Surface*> dst;
  for (int i = 0; i < state.range(2); i++)
    dst.push_back(surface_of(bits, GX_WIDTH * scale, GX_HEIGHT * scale));
  size_t f = 0;
  for (auto _ : state) {
    SDL_Surface* d = dst[f % dst.size()];
    gx_device_present(d, s.frames[f % s.frames.size()].data(), scale);
    benchmark::DoNotOptimize(d->pixels);
    f++;
  }
  set_label(state, bits, scale);
  for (SDL_Surface* d : dst) SDL_FreeSurface(d);
}
BENCHMARK(BM_Present)->ArgsProduct({{16, 24, 32}, {1, 3}, {1, 4}})->Unit(benchmark::kMicrosecond);

// The 16-bit window written at the scale, then converted whole by SDL.
void BM_SdlShadowBlit(benchmark::State& state) {
  scene& s = kit_frames();
  if (!s.ok) return state.SkipWithError("the kit's data or the dummy display is missing");
  const int bits = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
  SDL_Surface* shadow = surface_of(16, GX_WIDTH * scale, GX_HEIGHT * scale);
  SDL_Surface* dst = surface_of(bits, GX_WIDTH * scale, GX_HEIGHT * scale);
  size_t f = 0;
  for (auto _ : state) {
    gx_device_present(shadow, s.frames[f].data(), scale);
    SDL_BlitSurface(shadow, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
    f = (f + 1) % s.frames.size();
  }
  set_label(state, bits, scale);
  SDL_FreeSurface(shadow);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_SdlShadowBlit)->ArgsProduct({{24, 32}, {1, 3}})->Unit(benchmark::kMicrosecond);

// The frame converted by SDL at its own size, then stretched by SDL.
void BM_SdlBlitSoftStretch(benchmark::State& state) {
  scene& s = kit_frames();
  if (!s.ok) return state.SkipWithError("the kit's data or the dummy display is missing");
  const int bits = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
  SDL_Surface* frame = surface_of(16, GX_WIDTH, GX_HEIGHT);
  SDL_Surface* small = surface_of(bits, GX_WIDTH, GX_HEIGHT);
  SDL_Surface* dst = surface_of(bits, GX_WIDTH * scale, GX_HEIGHT * scale);
  size_t f = 0;
  for (auto _ : state) {
    for (int y = 0; y < GX_HEIGHT; y++)
      std::memcpy(static_cast<uint8_t*>(frame->pixels) + y * frame->pitch,
                  s.frames[f].data() + y * GX_WIDTH, GX_WIDTH * 2);
    SDL_BlitSurface(frame, nullptr, small, nullptr);
    SDL_SoftStretch(small, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
    f = (f + 1) % s.frames.size();
  }
  set_label(state, bits, scale);
  SDL_FreeSurface(frame);
  SDL_FreeSurface(small);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_SdlBlitSoftStretch)
    ->ArgsProduct({{16, 24, 32}, {1, 3}})
    ->Unit(benchmark::kMicrosecond);

// A whole frame of the path (render, composition and the headless
// presentation at scale 1) and the present at scale 3 on 32 bits after it.
void BM_FrameThenPresent(benchmark::State& state) {
  scene& s = kit_frames();
  if (!s.ok) return state.SkipWithError("the kit's data or the dummy display is missing");
  using clock_type = std::chrono::steady_clock;
  SDL_Surface* dst = surface_of(32, GX_WIDTH * 3, GX_HEIGHT * 3);
  double frame_ns = 0, present_ns = 0;
  size_t f = 0;
  for (auto _ : state) {
    const auto t0 = clock_type::now();
    kitscene::place(s.path[f]);
    frame_render_and_show();
    Frames_rendered++;
    const auto t1 = clock_type::now();
    gx_device_present(dst, Display_frame_buffer, 3);
    benchmark::DoNotOptimize(dst->pixels);
    const auto t2 = clock_type::now();
    frame_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    present_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    f = (f + 1) % s.path.size();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_us"] = frame_ns / n / 1000;
  state.counters["present_us"] = present_ns / n / 1000;
  state.counters["present_share"] = present_ns / (frame_ns + present_ns);
  SDL_FreeSurface(dst);
}
BENCHMARK(BM_FrameThenPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
