// Texture-mapper throughput: pixels per second for each scanline kind, and
// polygons per second for a 64 x 64-textured quad covering a quarter of the
// 320 x 200 canvas through the whole 3D path.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/draw3d.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "graphics/scanline.h"
#include "graphics/texmap.h"

namespace {

constexpr int W = 320, H = 200;

struct bench_target {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(W * H);
  uint8_t texels[64 * 64];
  bitmap tex{};
  canvas cv{};
  bench_target()
  {
    bitmap_init(&cv.bm, BITMAP_LINEAR, 0, 0, W, H, W, pixels.data());
    for (int i = 0; i < 64 * 64; i++) texels[i] = static_cast<uint8_t>((i * 7 + (i >> 6) * 13) % 254);
    // Every fourth texel see-through, for the transparent kinds.
    for (int i = 0; i < 64 * 64; i += 4) texels[i] = 255;
    bitmap_init(&tex, BITMAP_LINEAR, 0, 0, 64, 64, 64, texels);
    for (int n = 0; n < FADE_LEVEL_COUNT; n++)
      for (int c = 0; c < 256; c++) Fade_table[n * 256 + c] = static_cast<uint8_t>(c == 255 ? 255 : (c * n) / 33);
    canvas_select(&cv);
    render3d_frame_start();
  }
};

bench_target& target()
{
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
const char* const KIND_NAMES[] = {"flat",          "shaded",          "linear_unlit",        "linear_lit",
                                  "persp_c_unlit", "persp_c_lit",     "persp_fp_unlit",      "persp_fp_lit"};

// Whole-canvas spans (320 pixels) of one kind, row after row.
void BM_Scanline(benchmark::State& state)
{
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
BENCHMARK(BM_Scanline)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0}})->ArgsProduct({{2, 3, 4, 5, 6, 7}, {1}});

// A quad covering columns 0..160 and rows 0..100 of the canvas, its left
// edge nearer than its right so that perspective matters, drawn
// through draw3d_tmap: interpolation (0 perspective, 1 linear), variant
// (0 "c", 1 "fp"), lighting.
void BM_QuarterScreenQuad(benchmark::State& state)
{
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
  const uvl uvls[4] = {{0, 0, F1_0}, {F1_0, 0, F1_0 / 2}, {F1_0, F1_0, F1_0 / 4}, {0, F1_0, 3 * F1_0 / 4}};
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
  state.SetLabel(std::string(linear ? "linear" : state.range(1) ? "persp_fp" : "persp_c") +
                 (state.range(2) ? " lit" : " unlit"));
  tmap_select_scanlines(nullptr);
  Tmap_interpolation_mode = 0;
  Tmap_lighting_on = 1;
}
BENCHMARK(BM_QuarterScreenQuad)->ArgsProduct({{0}, {0, 1}, {0, 1}})->ArgsProduct({{1}, {0}, {0, 1}});

}  // namespace
