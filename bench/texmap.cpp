// Texture-mapper throughput: pixels per second for each scanline kind,
// polygons per second for a 64 x 64-textured quad covering a quarter of the
// 320 x 200 canvas through the whole 3D path, a whole-canvas wall of the
// kit's texture 0 in every kind against a naive textured loop over the same
// canvas (the floor, timed in the same run), and the kit's model draws.
#include "graphics/texmap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/draw3d.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "graphics/rle.h"
#include "graphics/scanline.h"
#include "kit_data.h"
#include "main/assets/gamedata.h"

namespace {

constexpr int W = 320, H = 200;

struct bench_target {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(W * H);
  uint8_t texels[64 * 64];
  bitmap tex{};
  canvas cv{};
  bench_target() {
    bitmap_init(&cv.bm, BITMAP_LINEAR, 0, 0, W, H, W, pixels.data());
    for (int i = 0; i < 64 * 64; i++)
      texels[i] = static_cast<uint8_t>((i * 7 + (i >> 6) * 13) % 254);
    // Every fourth texel see-through, for the transparent kinds.
    for (int i = 0; i < 64 * 64; i += 4) texels[i] = 255;
    bitmap_init(&tex, BITMAP_LINEAR, 0, 0, 64, 64, 64, texels);
    for (int n = 0; n < FADE_LEVEL_COUNT; n++)
      for (int c = 0; c < 256; c++)
        Fade_table[n * 256 + c] = static_cast<uint8_t>(c == 255 ? 255 : (c * n) / 33);
    canvas_select(&cv);
    render3d_frame_start();
  }
};

bench_target& target() {
  static bench_target t;
  return t;
}

const scanline_fn KINDS[] = {scanline_flat,
                             scanline_shaded,
                             scanline_linear_unlit,
                             scanline_linear_lit,
                             scanline_perspective_unlit,
                             scanline_perspective_lit,
                             scanline_perspective_float_unlit,
                             scanline_perspective_float_lit};
const char* const KIND_NAMES[] = {"flat",          "shaded",      "linear_unlit",   "linear_lit",
                                  "persp_c_unlit", "persp_c_lit", "persp_fp_unlit", "persp_fp_lit"};

// Whole-canvas spans (320 pixels) of one kind, row after row.
void BM_Scanline(benchmark::State& state) {
  bench_target& t = target();
  const scanline_fn fn = KINDS[state.range(0)];
  Tmap_transparent = static_cast<int>(state.range(1));
  Span_texels = t.texels;
  Span_flat_color = 17;
  Span_shade_level = 20;
  for (auto _ : state) {
    for (int y = 0; y < H; y++) {
      Span_y = y;
      Span_x_left = 0;
      Span_x_right = W - 1;
      Span_u = 3 * F1_0 * 12;  // u x z' for a receding span
      Span_v = y * 0x3000;
      Span_z = 12 * F1_0;
      Span_du_dx = 0x2800;
      Span_dv_dx = 0x0700;
      Span_dz_dx = -0x600;
      Span_l = 28 * F1_0;
      Span_dl_dx = -0x1400;
      fn();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * W * H);
  state.SetLabel(std::string(KIND_NAMES[state.range(0)]) + (state.range(1) ? " transparent" : ""));
  Tmap_transparent = 0;
}
BENCHMARK(BM_Scanline)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0}})
    ->ArgsProduct({{2, 3, 4, 5, 6, 7}, {1}});

// A quad covering columns 0..160 and rows 0..100 of the canvas, its left
// edge nearer than its right so that perspective matters, drawn
// through draw3d_tmap: interpolation (0 perspective, 1 linear), variant
// (0 "c", 1 "fp"), lighting.
void BM_QuarterScreenQuad(benchmark::State& state) {
  bench_target& t = target();
  const int linear = static_cast<int>(state.range(0));
  tmap_select_scanlines(state.range(1) ? "fp" : "c");
  Tmap_interpolation_mode = linear ? 1 : 2;
  Tmap_lighting_on = static_cast<int>(state.range(2));
  Render_segment_depth = 0;
  render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
  // View-space corners on the left and top planes and the view axis.
  const fix zn = 4 * F1_0, zf = 6 * F1_0;
  point3d pts[4];
  const fix corner[4][3] = {{-zn, zn, zn}, {0, zf, zf}, {0, 0, zf}, {-zn, 0, zn}};
  const uvl uvls[4] = {
      {0, 0, F1_0}, {F1_0, 0, F1_0 / 2}, {F1_0, F1_0, F1_0 / 4}, {0, F1_0, 3 * F1_0 / 4}};
  point3d* list[4] = {&pts[0], &pts[1], &pts[2], &pts[3]};
  for (auto _ : state) {
    for (int i = 0; i < 4; i++) {
      pts[i].x = corner[i][0];
      pts[i].y = corner[i][1];
      pts[i].z = corner[i][2];
      pts[i].flags = 0;
      point3d_code(&pts[i]);
    }
    draw3d_tmap(4, list, uvls, &t.tex);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::string(linear           ? "linear"
                             : state.range(1) ? "persp_fp"
                                              : "persp_c") +
                 (state.range(2) ? " lit" : " unlit"));
  tmap_select_scanlines(nullptr);
  Tmap_interpolation_mode = 0;
  Tmap_lighting_on = 1;
}
BENCHMARK(BM_QuarterScreenQuad)
    ->ArgsProduct({{0}, {0, 1}, {0, 1}})
    ->ArgsProduct({{1}, {0}, {0, 1}});

// --- Whole-canvas wall against the floor ----------------------------------

// A wall on the plane Z = 1 + 0.8 X, from the left edge of the view (Z about
// 0.56) to its right edge (Z = 5), reaching past the top and bottom: it
// covers the whole canvas. u is X in textures, v runs from 0 at the top to 8
// textures at the bottom, the light from 1.0 on the left to 0.25 on the right.
// The canvases and the texture sit at fixed page offsets, so that the
// timings do not hang on where a build happens to place its buffers (a
// store and a later load 4 KiB apart can stall).
struct wall_scene {
  alignas(4096) uint8_t pixels[W * H];
  alignas(4096) uint8_t floor_pixels[W * H];
  alignas(4096) uint8_t texels[64 * 64];
  canvas cv{};
  bitmap texture{};
  bitmap* tex = &texture;
  point3d pts[4];
  uvl uvls[4];
  wall_scene() {
    bench_use_kit_data();
    bitmap_init(&cv.bm, BITMAP_LINEAR, 0, 0, W, H, W, pixels);
    const bitmap_ref ref = Texture_bitmaps[0];
    piggy_make_bitmap_resident(ref);
    const bitmap* kit = &Piggy_bitmaps[ref];
    if (kit->flags & BITMAP_RLE) kit = rle_cache_get_expanded(kit);
    std::memcpy(texels, kit->data, sizeof texels);
    bitmap_init(&texture, BITMAP_LINEAR, 0, 0, 64, 64, 64, texels);
    texture.flags = kit->flags & ~BITMAP_RLE;
    texture.avg_color = kit->avg_color;
  }
  void draw() {
    const double x0 = -0.6, x1 = 5.5, y0 = 4.5, y1 = -4.5;
    const double corner[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    point3d* list[4];
    for (int i = 0; i < 4; i++) {
      const double x = corner[i][0], y = corner[i][1], z = 1 + 0.8 * x;
      pts[i].x = static_cast<fix>(x * F1_0);
      pts[i].y = static_cast<fix>(y * F1_0);
      pts[i].z = static_cast<fix>(z * F1_0);
      pts[i].flags = 0;
      point3d_code(&pts[i]);
      uvls[i] = {static_cast<fix>(x * F1_0), static_cast<fix>((y0 - y) / (y0 - y1) * 8 * F1_0),
                 i == 0 || i == 3 ? F1_0 : F1_0 / 4};
      list[i] = &pts[i];
    }
    canvas_select(&cv);
    render3d_frame_start();
    render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
    draw3d_tmap(4, list, uvls, tex);
    render3d_frame_end();
  }
};

wall_scene& wall() {
  static wall_scene w;
  return w;
}

// The floor: an affine textured loop over every pixel of the canvas, one
// texel per pixel and nothing else. Its code starts a cache line, so that
// every build times the same loop at the same place in the line.
[[gnu::aligned(64), gnu::noinline]] void naive_textured_canvas(uint8_t* dest,
                                                               const uint8_t* texels) {
  for (int y = 0; y < H; y++) {
    uint32_t u = 0x8000u * static_cast<uint32_t>(y), v = 0x13000u * static_cast<uint32_t>(y);
    uint8_t* row = dest + y * W;
    for (int x = 0; x < W; x++) {
      row[x] = texels[((v >> 10) & 0xfc0) + ((u >> 16) & 63)];
      u += 0x9000;
      v += 0x1100;
    }
  }
}

template <class F>
double timed_ns(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

// Best of the rounds (each round one wall and one floor, alternately, so that
// both see the same machine): ns per pixel and the wall's ratio to the floor.
// Kinds: 0 perspective "c", 1 perspective "fp", 2 linear; lit or unlit.
void BM_Wall(benchmark::State& state) {
  wall_scene& w = wall();
  const int kind = static_cast<int>(state.range(0));
  tmap_select_scanlines(kind == 1 ? "fp" : "c");
  Tmap_interpolation_mode = kind == 2 ? 1 : 2;
  Tmap_lighting_on = static_cast<int>(state.range(1));
  Render_segment_depth = 0;
  double best = 1e30, best_floor = 1e30;
  for (auto _ : state) {
    best = std::min(best, timed_ns([&] { w.draw(); }));
    best_floor =
        std::min(best_floor, timed_ns([&] { naive_textured_canvas(w.floor_pixels, w.texels); }));
    benchmark::ClobberMemory();
  }
  state.counters["ns_px"] = best / (W * H);
  state.counters["floor_ns_px"] = best_floor / (W * H);
  state.counters["x_floor"] = best / best_floor;
  state.SetItemsProcessed(state.iterations() * W * H);
  static const char* const names[] = {"persp_c", "persp_fp", "linear"};
  state.SetLabel(std::string(names[kind]) + (state.range(1) ? " lit" : " unlit"));
  tmap_select_scanlines(nullptr);
  Tmap_interpolation_mode = 0;
  Tmap_lighting_on = 1;
}
BENCHMARK(BM_Wall)->ArgsProduct({{0, 1, 2}, {1, 0}})->MinTime(0.5);

void BM_NaiveFloor(benchmark::State& state) {
  wall_scene& w = wall();
  for (auto _ : state) {
    naive_textured_canvas(w.floor_pixels, w.texels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_NaiveFloor);

// --- Model draws -----------------------------------------------------------

// Every model of the kit once, each at three times its radius (about a
// third of the screen) and turned a little further per draw: the set-up of
// model polygons, their edges and spans, and the spans themselves.
void draw_models(canvas* cv, angles& turn) {
  canvas_select(cv);
  for (int n = 0; n < Num_polygon_models; n++) {
    const vector pos{0, 0, 3 * Polygon_model_table[n].rad};
    matrix orient;
    angles_to_matrix(&orient, &turn);
    turn.heading = static_cast<fixang>(turn.heading + 0x100);
    render3d_frame_start();
    render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
    polymodel_draw(&pos, &orient, nullptr, n, 0, F1_0, nullptr, nullptr, 0);
    render3d_frame_end();
  }
}

// Spans and textured pixels of one round, counted through the hooks.
struct span_tally {
  static inline int64_t spans, pixels;
  static inline scanline_fn lit, unlit;
  static void count() { spans++, pixels += Span_x_right - Span_x_left + 1; }
  static void count_lit() { count(), lit(); }
  static void count_unlit() { count(), unlit(); }
};

// Best of the rounds (each round the models and the floor): time per model
// draw and per textured pixel, and the latter's ratio to the floor's.
void BM_ModelDraws(benchmark::State& state) {
  wall_scene& w = wall();
  tmap_select_scanlines(state.range(0) ? "fp" : "c");
  Render_segment_depth = 0;
  angles turn{0x1000, 0, 0x2000};
  span_tally::lit = Tmap_perspective_lit_scanline;
  span_tally::unlit = Tmap_perspective_unlit_scanline;
  Tmap_perspective_lit_scanline = span_tally::count_lit;
  Tmap_perspective_unlit_scanline = span_tally::count_unlit;
  span_tally::spans = span_tally::pixels = 0;
  angles counted = turn;
  draw_models(&w.cv, counted);
  Tmap_perspective_lit_scanline = span_tally::lit;
  Tmap_perspective_unlit_scanline = span_tally::unlit;
  double best = 1e30, best_floor = 1e30;
  for (auto _ : state) {
    best = std::min(best, timed_ns([&] { draw_models(&w.cv, turn); }));
    best_floor =
        std::min(best_floor, timed_ns([&] { naive_textured_canvas(w.floor_pixels, w.texels); }));
    benchmark::ClobberMemory();
  }
  const double draws = Num_polygon_models;
  const double ns_px = best / static_cast<double>(span_tally::pixels);
  state.counters["us_draw"] = best / draws * 1e-3;
  state.counters["ns_px"] = ns_px;
  state.counters["x_floor"] = ns_px / (best_floor / (W * H));
  state.counters["px_draw"] = static_cast<double>(span_tally::pixels) / draws;
  state.counters["px_span"] =
      static_cast<double>(span_tally::pixels) / static_cast<double>(span_tally::spans);
  state.SetLabel(state.range(0) ? "persp_fp" : "persp_c");
  tmap_select_scanlines(nullptr);
}
BENCHMARK(BM_ModelDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
