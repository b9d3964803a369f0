// Robot AI on the kit's largest level: one AI frame of 50 awake robots
// (every robot's full pass: sight, movement, firing, paths), and building
// one path 20 segments deep with side centres.
#include "main/ai/ai.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kit_data.h"
#include "main/assets/gamedata.h"
#include "main/assets/texmerge.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/render/frame.h"
#include "main/weapons/collide.h"

namespace {

constexpr int ROBOTS = 50;

void load_largest_level() {
  bench_load_largest_level();
  static bool cache = false;
  if (!cache) texture_cache_init(10);
  cache = true;
  collision_table_init();
  Skill_level = 2;
  Last_frame_time = F1_0 / 30;
  GameTime = 100 * F1_0;
  Player_num = 0;
  Player_records[0].objnum = 0;
  Player_records[0].flags = PLAYER_FLAG_INVULNERABLE;
  ai_reset_level_state();
  ai_prepare_level();
}

// The level's own robots and more of the kit's types at segment centres
// until there are 50, every one alert.
std::vector<object*> awake_robots() {
  std::vector<object*> robots;
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_ROBOT) robots.push_back(&Object_table[i]);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> seg(0, Highest_segment_index);
  const int types[] = {0, 1, 2, 3, 8, 9};
  for (int k = 0; static_cast<int>(robots.size()) < ROBOTS; k++) {
    const int s = seg(rng), type = types[k % 6];
    vector c;
    segment_center_point(&c, &Segment_table[s]);
    const robot_info& r = Robot_info[type];
    const int n = object_create(OBJECT_TYPE_ROBOT, static_cast<uint8_t>(type), s, &c, nullptr,
                                Polygon_model_table[r.model_num].rad, CONTROL_TYPE_AI,
                                MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_MODEL);
    if (n == -1) break;
    object& o = Object_table[n];
    o.rtype.pobj_info.model_num = r.model_num;
    o.mtype.phys_info.mass = r.mass;
    o.mtype.phys_info.drag = r.drag;
    o.shields = r.strength;
    ai_setup_object(n, r.behavior, s);
    robots.push_back(&o);
  }
  return robots;
}

void BM_AiFrame50AwakeRobots(benchmark::State& state) {
  load_largest_level();
  std::vector<object*> robots = awake_robots();
  rand_seed(3);
  for (auto _ : state) {
    GameTime += Last_frame_time;
    Frames_rendered++;
    ai_track_player_position();
    for (object* o : robots) {
      robot_ai_state& s = Robot_ai_state[object_number(o)];
      s.alert_level = 3;
      s.alert_timer = 100 * F1_0;
      robot_ai_frame(o);
    }
    ai_frame_bookkeeping();
    // Robots stay where they are: the frame, not physics, is measured.
    for (object* o : robots) o->mtype.phys_info.velocity = Zero_vector;
    benchmark::ClobberMemory();
  }
  state.counters["robots"] = static_cast<double>(robots.size());
  state.counters["pool"] = Point_segs_next_free;
}
BENCHMARK(BM_AiFrame50AwakeRobots)->Unit(benchmark::kMicrosecond);

// From the segments 20 or more sides from somewhere, for a sniper (which
// passes doors) while the player holds every key.
void BM_PathBuildDepth20(benchmark::State& state) {
  load_largest_level();
  Player_records[0].flags |= PLAYER_FLAG_ALL_KEYS;
  std::vector<object*> robots = awake_robots();
  object* r = robots.front();
  r->ctype.ai_info.behavior = AI_BEHAVIOR_SNIPE;
  static path_point out[MAX_POINT_SEGS];
  std::vector<int> starts;
  for (int s = 0; s <= Highest_segment_index; s++) {
    int16_t count = 0;
    path_build(r, s, -2, out, &count, 20, 0, 0, -1, MAX_POINT_SEGS);
    if (count == 21) starts.push_back(s);
  }
  if (starts.empty()) {
    state.SkipWithError("no segment lies 20 sides from another");
    return;
  }
  long points = 0, paths = 0;
  rand_seed(9);
  size_t i = 0;
  for (auto _ : state) {
    int16_t count = 0;
    Point_segs_next_free = 0;
    path_build(r, starts[i++ % starts.size()], -2, out, &count, 20, 1, 1, -1, MAX_POINT_SEGS);
    benchmark::DoNotOptimize(out[0]);
    points += count;
    paths++;
  }
  state.counters["points"] = paths ? static_cast<double>(points) / static_cast<double>(paths) : 0;
  state.counters["starts"] = static_cast<double>(starts.size());
}
BENCHMARK(BM_PathBuildDepth20)->Unit(benchmark::kMicrosecond);

}  // namespace
