// The whole frame on a kit level: a fixed camera path through the kit's
// largest level (seeded), rendered headless and uncapped through the scene
// render and the frame composition and presented to the device display (SDL's
// dummy driver), after a warm-up pass over the path. Per frame and per stage
// (traversal, object lists, lighting, drawing, present: the HUD, the copy to
// the page and the presentation) the median and the 95th percentile, for
// the perspective and the linear mapper and for 0 and 2 extra views (the
// cockpit windows' size). In the same run a naive textured loop over the
// whole canvas (one texel and one fade-table lookup a pixel) is timed: the
// floor. Every figure is also given as a ratio to the floor per canvas
// pixel (x_floor: the frame's mean over the path; the target is at most
// 5). Also the CRC of the path's frames (equal for any speed-up that keeps
// the output) and the allocations made per frame (the game's own code, by
// the linker's malloc wrap; the target is 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/texmap.h"
#include "kit_scene_start.h"
#include "main/render/render.h"
#include "platform/display.h"
#include "tools/frameview/kit_scene.h"

// Counts the allocations of the game's code (linked with --wrap).
namespace {
long Allocations = 0;
}
extern "C" {
void* __real_malloc(size_t n);
void* __real_calloc(size_t n, size_t k);
void* __real_realloc(void* p, size_t n);
void* __wrap_malloc(size_t n) {
  Allocations++;
  return __real_malloc(n);
}
void* __wrap_calloc(size_t n, size_t k) {
  Allocations++;
  return __real_calloc(n, k);
}
void* __wrap_realloc(void* p, size_t n) {
  Allocations++;
  return __real_realloc(p, n);
}
}

namespace {

constexpr int W = 320, H = 200;
constexpr int PATH_FRAMES = 240;
constexpr int STAGES = 5;  // traversal, object lists, lighting, drawing, present
const char* const Stage_names[STAGES] = {"traversal", "objlists", "lighting", "drawing", "present"};

using clock_type = std::chrono::steady_clock;

// Nanoseconds of each stage of the frame being timed.
double Stage_ns[STAGES];
clock_type::time_point Stage_mark;

void stage_hook(int stage) {
  const auto now = clock_type::now();
  Stage_ns[stage] += std::chrono::duration<double, std::nano>(now - Stage_mark).count();
  Stage_mark = now;
}

struct scene {
  std::vector<kitscene::pose> path;
  canvas* extra[2] = {nullptr, nullptr};
  bool ok = false;
};

scene& kit_scene() {
  static scene s;
  static bool done = false;
  if (done) return s;
  done = true;
  if (!bench_kit_scene_start()) return s;
  s.path = kitscene::camera_path(PATH_FRAMES);
  // The two cockpit windows' views: a third of the width, half the height.
  s.extra[0] = canvas_create_sub(Render_canvas, 0, H / 2, W / 3, H / 2);
  s.extra[1] = canvas_create_sub(Render_canvas, W - W / 3, H / 2, W / 3, H / 2);
  s.ok = true;
  return s;
}

// One frame of the path: the main view composed and presented, then the
// extra views; the stages' times go into Stage_ns.
double frame(scene& s, int f, int extra_views) {
  kitscene::place(s.path[static_cast<size_t>(f)]);
  std::fill(Stage_ns, Stage_ns + STAGES, 0.0);
  const auto t0 = clock_type::now();
  Stage_mark = t0;
  for (int w = 0; w < extra_views; w++) {
    canvas_select(s.extra[w]);
    rendered_window_begin(w + 1, Viewer_object, w == 1, 3);
    render_scene(0, w + 1);
  }
  frame_render_and_show();
  const auto t1 = clock_type::now();
  Stage_ns[4] += std::chrono::duration<double, std::nano>(t1 - Stage_mark).count();
  Frames_rendered++;
  GameTime += Last_frame_time;
  return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

// Every pass over the path starts from the same game clock, frame count
// and random numbers, so that its frames, and their checksum, are the same.
void path_start() {
  GameTime = 0;
  Frames_rendered = 0;
  rand_seed(1);
}

// The floor: one texel and one fade-table lookup for every canvas pixel.
[[gnu::noinline]] void naive_textured_canvas(uint8_t* dest, const uint8_t* texels,
                                             const uint8_t* fade) {
  for (int y = 0; y < H; y++) {
    uint32_t u = 0x8000u * static_cast<uint32_t>(y), v = 0x13000u * static_cast<uint32_t>(y);
    uint32_t l = 0x40000u + 0x1000u * static_cast<uint32_t>(y);
    uint8_t* row = dest + y * W;
    for (int x = 0; x < W; x++) {
      row[x] = fade[((l >> 8) & 0x1f00) + texels[((v >> 10) & 0xfc0) + ((u >> 16) & 63)]];
      u += 0x9000;
      v += 0x1100;
      l += 0x300;
    }
  }
}

double floor_ns() {
  static std::vector<uint8_t> dest(W * H), texels(64 * 64);
  for (size_t i = 0; i < texels.size(); i++) texels[i] = static_cast<uint8_t>(i * 7 % 251);
  double best = 1e30;
  for (int r = 0; r < 50; r++) {
    const auto t0 = clock_type::now();
    naive_textured_canvas(dest.data(), texels.data(), Fade_table);
    benchmark::DoNotOptimize(dest.data());
    best = std::min(best, std::chrono::duration<double, std::nano>(clock_type::now() - t0).count());
  }
  return best;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// Arguments: the mapper (0 perspective, 1 linear) and the extra views.
void BM_Frame(benchmark::State& state) {
  scene& s = kit_scene();
  if (!s.ok) {
    state.SkipWithError("the kit's data or the dummy display is missing");
    return;
  }
  const int saved_mode = Tmap_interpolation_mode;
  Tmap_interpolation_mode = state.range(0) == 0 ? 2 : 1;
  const int extra = static_cast<int>(state.range(1));
  Mine_render_stage_hook = stage_hook;
  path_start();
  for (int f = 0; f < PATH_FRAMES; f++) frame(s, f, extra);  // warm-up
  std::vector<double> total;
  std::vector<std::vector<double>> stages(STAGES);
  long allocations = 0;
  uint32_t crc = 0;
  bool crc_kept = true;
  double floor = 1e30;
  for (auto _ : state) {
    floor = std::min(floor, floor_ns());
    const uint32_t previous = crc;
    crc = 0;
    path_start();
    const long before = Allocations;
    for (int f = 0; f < PATH_FRAMES; f++) {
      total.push_back(frame(s, f, extra));
      for (int k = 0; k < STAGES; k++) stages[static_cast<size_t>(k)].push_back(Stage_ns[k]);
      crc = crc * 31 + kitscene::canvas_crc(&Screen->cv);
    }
    allocations += Allocations - before;
    crc_kept = crc_kept && (previous == 0 || crc == previous);
  }
  Mine_render_stage_hook = nullptr;
  Tmap_interpolation_mode = saved_mode;
  const double floor_px = floor / (W * H);
  double mean = 0;
  for (double t : total) mean += t;
  mean /= static_cast<double>(total.size());
  state.counters["frame_med_us"] = percentile(total, 0.5) / 1000;
  state.counters["frame_p95_us"] = percentile(total, 0.95) / 1000;
  state.counters["floor_ns_px"] = floor_px;
  state.counters["x_floor"] = mean / (W * H) / floor_px;
  state.counters["x_floor_p95"] = percentile(total, 0.95) / (W * H) / floor_px;
  for (int k = 0; k < STAGES; k++) {
    const std::vector<double>& v = stages[static_cast<size_t>(k)];
    state.counters[std::string(Stage_names[k]) + "_med_us"] = percentile(v, 0.5) / 1000;
    state.counters[std::string(Stage_names[k]) + "_p95_us"] = percentile(v, 0.95) / 1000;
    state.counters[std::string(Stage_names[k]) + "_x"] = percentile(v, 0.5) / (W * H) / floor_px;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations() * PATH_FRAMES);
  char crc_text[16];
  std::snprintf(crc_text, sizeof crc_text, "%08x", crc);
  state.SetLabel(std::string(state.range(0) ? "linear" : "perspective") +
                 (extra ? ", 2 extra views" : "") + ", crc " + crc_text +
                 (crc_kept ? "" : " (differs between passes)"));
}
BENCHMARK(BM_Frame)->ArgsProduct({{0, 1}, {0, 2}})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
