// A frame with 100 weapons in flight on the kit's largest level: the ship
// at its start keeps firing a mix of blob, clip and model weapons (lasers,
// vulcan rounds, plasma, helix shots, missiles, homing missiles) in a cone
// ahead, so that about 100 are in the air while the older ones hit walls.
// Timed: the object pass alone (the weapons' steps, homing, physics and
// their wall hits), and the pass with the frame drawn from the ship
// (render and present headless); each also with no weapons at all, the
// floor the weapons' share is read against. The refill between frames is
// not timed; the weapons in flight are given as a counter.
#include <benchmark/benchmark.h>

#include <random>

#include "kit_scene_start.h"
#include "main/game/gametime.h"
#include "main/mine/objpass.h"
#include "main/render/frame.h"
#include "main/weapons/laser.h"

namespace {

const int Mix[] = {0, 3, 11, 13, 30, 33, 8, 15};

struct weapons_scene {
  bool ok = false;
  std::mt19937 rng{5};
};

weapons_scene& scene() {
  static weapons_scene s;
  static bool done = false;
  if (done) return s;
  done = true;
  if (!bench_kit_scene_start()) return s;
  kitscene::place(kitscene::camera_path(1)[0]);
  GameTime = 100 * F1_0;
  s.ok = true;
  return s;
}

int weapons_in_flight() {
  int n = 0;
  for (int i = 0; i <= Highest_object_index; i++)
    n += Object_table[i].type == OBJECT_TYPE_WEAPON &&
         !(Object_table[i].flags & OBJECT_FLAG_SHOULD_DIE);
  return n;
}

// Fires from the ship until `target` weapons fly.
void refill(weapons_scene& s, int target) {
  std::uniform_int_distribution<int> spread(-0x2000, 0x2000);
  const object* ship = Local_player_object;
  for (int n = weapons_in_flight(); n < target; n++) {
    vector dir = ship->orient.forward;
    vec_scale_add_to(&dir, &ship->orient.right, spread(s.rng));
    vec_scale_add_to(&dir, &ship->orient.up, spread(s.rng));
    const int w = Mix[static_cast<size_t>(s.rng() % std::size(Mix))];
    if (weapon_create(&dir, &ship->pos, ship->segnum, 0, w, 0) < 0) break;
  }
}

void run(benchmark::State& state, bool draw) {
  weapons_scene& s = scene();
  if (!s.ok) {
    state.SkipWithError("the kit scene could not start");
    return;
  }
  const int target = static_cast<int>(state.range(0));
  // Every run starts from an empty mine and warms up to a steady mix of
  // ages.
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_WEAPON) object_delete(i);
  for (int i = 0; i < 30; i++) {
    refill(s, target);
    GameTime += Last_frame_time;
    objects_do_frame();
  }
  double flying = 0;
  for (auto _ : state) {
    state.PauseTiming();
    refill(s, target);
    flying += weapons_in_flight();
    state.ResumeTiming();
    GameTime += Last_frame_time;
    objects_do_frame();
    if (draw) frame_render_and_show();
    Frames_rendered++;
  }
  state.counters["in_flight"] = benchmark::Counter(flying, benchmark::Counter::kAvgIterations);
}

void BM_WeaponsObjectPass(benchmark::State& state) { run(state, false); }
void BM_WeaponsPassAndFrame(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_WeaponsObjectPass)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeaponsPassAndFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);
