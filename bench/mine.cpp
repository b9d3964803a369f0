// The mine on the kit's levels: loading each level from the hog, point
// location from a random point (the walk from a nearby segment and the
// search of every segment), the containment masks, and the connected
// distance between random segments of the largest level.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kit_data.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/segment.h"

namespace {

void BM_LoadKitLevel(benchmark::State& state) {
  bench_use_kit_levels();
  const char* name = Bench_kit_levels[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(read_level_file(name));
  state.SetLabel(name);
  state.counters["segments"] = Num_segments;
  state.counters["objects"] = Highest_object_index + 1;
}
BENCHMARK(BM_LoadKitLevel)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Random points inside random segments, with the segment they lie in.
struct located_point {
  vector p;
  int segnum;
};
std::vector<located_point> random_points(int n) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> which(0, Highest_segment_index);
  std::vector<located_point> points;
  for (int i = 0; i < n; i++) {
    located_point lp;
    lp.segnum = which(rng);
    random_point_in_segment(&lp.p, lp.segnum);
    points.push_back(lp);
  }
  return points;
}

// From a neighbour of the point's segment, as an object re-finds its
// segment after a move.
void BM_FindPointSegmentWalk(benchmark::State& state) {
  bench_load_largest_level();
  std::vector<located_point> points = random_points(1024);
  std::vector<int> starts;
  for (const located_point& lp : points) {
    int start = lp.segnum;
    for (int16_t c : Segment_table[lp.segnum].children)
      if (c >= 0) start = c;
    starts.push_back(start);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(find_point_segment(&points[i].p, starts[i]));
    i = (i + 1) % points.size();
  }
  state.counters["segments"] = Num_segments;
}
BENCHMARK(BM_FindPointSegmentWalk);

void BM_FindPointSegmentExhaustive(benchmark::State& state) {
  bench_load_largest_level();
  std::vector<located_point> points = random_points(1024);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(find_point_segment(&points[i].p, -1));
    i = (i + 1) % points.size();
  }
}
BENCHMARK(BM_FindPointSegmentExhaustive);

void BM_SegmentMasks(benchmark::State& state) {
  bench_load_largest_level();
  std::vector<located_point> points = random_points(1024);
  size_t i = 0;
  for (auto _ : state) {
    segment_masks m;
    get_seg_masks(&m, &points[i].p, points[i].segnum, F1_0 * 2);
    benchmark::DoNotOptimize(m);
    i = (i + 1) % points.size();
  }
}
BENCHMARK(BM_SegmentMasks);

void BM_ConnectedDistance(benchmark::State& state) {
  bench_load_largest_level();
  std::vector<located_point> points = random_points(1024);
  size_t i = 0;
  for (auto _ : state) {
    // Every walk from scratch (the cache would answer the long ones),
    // through closed doors too.
    distance_cache_clear();
    const located_point& a = points[i];
    const located_point& b = points[(i + 1) % points.size()];
    benchmark::DoNotOptimize(find_connected_distance(&a.p, a.segnum, &b.p, b.segnum, 62,
                                                     PASS_FLAG_FLY | PASS_FLAG_DRAW));
    i = (i + 2) % points.size();
  }
}
BENCHMARK(BM_ConnectedDistance);

}  // namespace
