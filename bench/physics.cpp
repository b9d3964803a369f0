// Movement on the kit's largest level: one intersection query for short and
// long rays (a point and a ship-sized sphere), a whole object pass with the
// table full of moving objects, and one physics step of the flying ship.
#include "main/mine/physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "kit_data.h"
#include "main/assets/texmerge.h"
#include "main/game/controls.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/flight.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/objpass.h"
#include "main/weapons/collide.h"

namespace {

void load_largest_level() {
  bench_load_largest_level();
  // The intersection query reads a wall's merged texture where a wall may
  // be seen through.
  static const int cache = texture_cache_init(10);
  (void)cache;
  collision_table_init();
  Last_frame_time = F1_0 / 30;
}

struct ray {
  vector p0, p1;
  int segnum;
};

// From random points in random segments, in random directions.
std::vector<ray> random_rays(int n, double length) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> which(0, Highest_segment_index);
  std::normal_distribution<double> g;
  std::vector<ray> rays;
  for (int i = 0; i < n; i++) {
    ray r;
    r.segnum = which(rng);
    segment_center_point(&r.p0, &Segment_table[r.segnum]);
    double d[3] = {g(rng), g(rng), g(rng)};
    const double k = length / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    r.p1 = {r.p0.x + fl2f(d[0] * k), r.p0.y + fl2f(d[1] * k), r.p0.z + fl2f(d[2] * k)};
    rays.push_back(r);
  }
  return rays;
}

// range(0): length of the ray; range(1): radius (fix).
void BM_FindIntersection(benchmark::State& state) {
  load_largest_level();
  const std::vector<ray> rays = random_rays(1024, static_cast<double>(state.range(0)));
  size_t i = 0;
  int walls = 0;
  for (auto _ : state) {
    const ray& r = rays[i];
    const fvi_request q{&r.p0,
                        &r.p1,
                        r.segnum,
                        static_cast<fix>(state.range(1)),
                        -1,
                        nullptr,
                        FVI_FLAG_CHECK_OBJECTS};
    fvi_result hit;
    walls += fvi_find_intersection(&q, &hit) == FVI_HIT_WALL;
    i = (i + 1) % rays.size();
  }
  state.counters["walls"] = benchmark::Counter(walls, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindIntersection)
    ->Args({5, 0})
    ->Args({5, 5 * F1_0})
    ->Args({150, 0})
    ->Args({150, 5 * F1_0});

// Every slot of the object table taken by robots and weapons that thrust
// in random directions against drag (no AI), so that they keep moving and
// pressing against walls: one pass moves them all.
void BM_ObjectPassFullTable(benchmark::State& state) {
  load_largest_level();
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> which(0, Highest_segment_index);
  std::uniform_int_distribution<int> speed(-40, 40);
  for (;;) {
    const int seg = which(rng);
    vector c;
    segment_center_point(&c, &Segment_table[seg]);
    const bool weapon = rng() % 2;
    const int n =
        object_create(weapon ? OBJECT_TYPE_WEAPON : OBJECT_TYPE_ROBOT, 0, seg, &c, nullptr,
                      2 * F1_0, CONTROL_TYPE_NONE, MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
    if (n == -1) break;
    object* o = &Object_table[n];
    movement_physics& pi = o->mtype.phys_info;
    pi.velocity = {i2f(speed(rng)), i2f(speed(rng)), i2f(speed(rng))};
    pi.thrust = {i2f(speed(rng)) / 8, i2f(speed(rng)) / 8, i2f(speed(rng)) / 8};
    pi.mass = F1_0;
    pi.drag = F1_0 / 16;
    pi.flags = PHYSICS_FLAG_USES_THRUST | (weapon ? PHYSICS_FLAG_BOUNCE : 0);
  }
  // Objects pressed into corners come to rest: each pass starts them off at
  // their first speeds again, so that every pass moves the whole table.
  std::vector<vector> start_velocity;
  for (int i = 0; i <= Highest_object_index; i++)
    start_velocity.push_back(Object_table[i].mtype.phys_info.velocity);
  int moving = 0;
  for (auto _ : state) {
    state.PauseTiming();
    moving = 0;
    for (int i = 0; i <= Highest_object_index; i++) {
      Object_table[i].mtype.phys_info.velocity = start_velocity[i];
      moving +=
          Object_table[i].type != OBJECT_TYPE_NONE && vec_magnitude(&start_velocity[i]) > F1_0;
    }
    state.ResumeTiming();
    objects_do_frame();
  }
  state.counters["objects"] = Highest_object_index + 1;
  state.counters["moving"] = moving;
}
BENCHMARK(BM_ObjectPassFullTable)->Unit(benchmark::kMicrosecond);

// The ship under full forward thrust, turning: its control step and
// physics step, started again from its place when it has stopped.
void BM_ShipPhysicsStep(benchmark::State& state) {
  load_largest_level();
  object* ship = Local_player_object;
  Player_num = 0;
  Player_records[0].objnum = 0;
  ship->control_type = CONTROL_TYPE_FLYING;
  const vector home = ship->pos;
  const int home_seg = ship->segnum;
  Current_controls = control_state{};
  Current_controls.forward_thrust_time = Last_frame_time;
  Current_controls.heading_time = Last_frame_time / 3;
  int frames = 0;
  for (auto _ : state) {
    flight_controls_frame(ship);
    physics_simulate_object(ship);
    if (++frames % 300 == 0) {
      object_relink(0, home_seg);
      ship->pos = home;
    }
  }
}
BENCHMARK(BM_ShipPhysicsStep);

}  // namespace
