// Polygon models and merged textures on the kit's data set: drawing each
// model into a 320 x 200 canvas, reading a model file, and the merged-
// texture cache's hit (one lookup) and miss (a merge of 4096 pixels).
#include <benchmark/benchmark.h>

#include "graphics/gr.h"
#include "graphics/render3d.h"
#include "kit_data.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/render/frame.h"

namespace {

// The kit's data with the merged-texture cache of start-up.
void use_kit_data() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_use_kit_data();
  texture_cache_init(10);
}

// Model n at a distance where it fills about a third of the screen.
void BM_DrawModel(benchmark::State& state) {
  use_kit_data();
  const int n = static_cast<int>(state.range(0));
  if (n >= Num_polygon_models) {
    state.SkipWithError("no such model");
    return;
  }
  canvas* cv = canvas_create(320, 200);
  canvas_select(cv);
  const vector pos{0, 0, 3 * Polygon_model_table[n].rad};
  angles turn{0x1000, 0, 0x2000};
  for (auto _ : state) {
    matrix orient;
    angles_to_matrix(&orient, &turn);
    turn.heading = static_cast<fixang>(turn.heading + 0x100);
    render3d_frame_start();
    render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
    polymodel_draw(&pos, &orient, nullptr, n, 0, F1_0, nullptr, nullptr, 0);
    render3d_frame_end();
  }
  canvas_select(nullptr);
  canvas_free(cv);
}
BENCHMARK(BM_DrawModel)->DenseRange(0, 15, 1)->Unit(benchmark::kMicrosecond);

void BM_LoadModelFile(benchmark::State& state) {
  use_kit_data();
  const int saved = Num_polygon_models;
  for (auto _ : state) {
    const int n = polymodel_load("exit01.tof", 3, 0, nullptr);
    polymodel_free(&Polygon_model_table[n]);
    Num_polygon_models = saved;
  }
}
BENCHMARK(BM_LoadModelFile)->Unit(benchmark::kMicrosecond);

// The first texture with transparent pixels, laid over texture 0.
int kit_overlay() {
  for (int t = 1; t < NumTextures; t++)
    if (Piggy_bitmap_stored_flags[Texture_bitmaps[t]] & BITMAP_TRANSPARENT) return t;
  return 1;
}

void BM_MergedTextureHit(benchmark::State& state) {
  use_kit_data();
  const int overlay = kit_overlay();
  texture_cache_flush();
  for (auto _ : state) {
    benchmark::DoNotOptimize(texture_cache_get_merged(0, overlay));
    Frames_rendered++;
  }
}
BENCHMARK(BM_MergedTextureHit);

// Eleven triples cycled through ten entries: every request merges.
void BM_MergedTextureMiss(benchmark::State& state) {
  use_kit_data();
  const int overlay = kit_overlay();
  texture_cache_flush();
  const int before = Texture_cache_merges;
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(texture_cache_get_merged(k % 11, overlay | (k % 4) << 14));
    Frames_rendered++;
    k++;
  }
  state.counters["merges_per_request"] =
      static_cast<double>(Texture_cache_merges - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MergedTextureMiss);

}  // namespace
