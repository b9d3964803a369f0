// The asset store on the kit's data set: paging every bitmap into the
// bitmap cache after a flush (what a level start costs), reading the
// game-data file, loading the game texts.
#include <benchmark/benchmark.h>

#include "kit_data.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/text.h"
#include "support/args.h"
#include "support/cfile.h"

namespace {

// Times loading from the kit's data set, each benchmark calling this setup before it uses the
// store. The setup does its work once per process, so later benchmarks share the store and
// whatever earlier ones left in it. The two bitmap benchmarks request the same indexes, one after
// a flush in each pass and one after an untimed pass.
void use_kit_data() { bench_use_kit_data(); }

void BM_PageInEveryBitmap(benchmark::State& state) {
  use_kit_data();
  int64_t bytes = 0;
  for (auto _ : state) {
    piggy_flush_bitmap_cache();
    for (int i = 1; i < Piggy_bitmap_count; i++)
      piggy_make_bitmap_resident(static_cast<bitmap_ref>(i));
    // Read after the last bitmap of the pass, because the flush at the start of the next pass
    // comes before any further sum.
    bytes += Piggy_cache_next;
  }
  state.SetBytesProcessed(bytes);
  state.counters["bitmaps"] = Piggy_bitmap_count - 1;
}
BENCHMARK(BM_PageInEveryBitmap)->Unit(benchmark::kMillisecond);

void BM_PageInResidentBitmaps(benchmark::State& state) {
  use_kit_data();
  // This first pass stays outside the timing, so the loop below measures repeated requests rather
  // than first loads.
  for (int i = 1; i < Piggy_bitmap_count; i++)
    piggy_make_bitmap_resident(static_cast<bitmap_ref>(i));
  for (auto _ : state)
    for (int i = 1; i < Piggy_bitmap_count; i++)
      piggy_make_bitmap_resident(static_cast<bitmap_ref>(i));
  state.SetItemsProcessed(state.iterations() * (Piggy_bitmap_count - 1));
}
BENCHMARK(BM_PageInResidentBitmaps);

void BM_ReadGameData(benchmark::State& state) {
  use_kit_data();
  for (auto _ : state) benchmark::DoNotOptimize(piggy_read_ham());
}
BENCHMARK(BM_ReadGameData)->Unit(benchmark::kMicrosecond);

void BM_LoadGameText(benchmark::State& state) {
  use_kit_data();
  for (auto _ : state) {
    game_text_load();
    benchmark::DoNotOptimize(Game_text[GAME_TEXT_COUNT - 1]);
  }
  game_text_free();
}
BENCHMARK(BM_LoadGameText)->Unit(benchmark::kMicrosecond);

}  // namespace
