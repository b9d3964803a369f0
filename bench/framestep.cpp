// The frame step on a kit level: the step with its services and no
// rendering (a clock that has always reached the cap), and a real run of
// the play loop at a cap of 30 frames a second with the mine rendered, the
// frame composed and presented headless, reporting the CPU time it took
// per second of real time.
#include "main/game/framestep.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "kit_data.h"
#include "main/assets/gamefont.h"
#include "main/assets/texmerge.h"
#include "main/assets/text.h"
#include "main/game/gametime.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/mine/level.h"
#include "main/render/cockpit.h"
#include "platform/display.h"
#include "platform/timer.h"

namespace {

void use_kit_level() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  bench_use_kit_data();
  cfile_init_main_hog("karvane2.hog");
  // The HUD draws texts of the data set in its fonts, which load into the
  // screen's canvas.
  video_init();
  video_set_mode(SCREEN_MODE_320x200);
  game_text_load();
  canvas_select(&Screen->cv);
  game_fonts_load();
  render3d_init();
  texture_cache_init(10);
  read_level_file("k2kit-1.rl2");
  Player_records[0].energy = Player_records[0].shields = 100 * F1_0;
}

// Each reading is a frame of 1/80 s later.
uint32_t Bench_ms = 0;
uint32_t frame_clock() { return Bench_ms += 13; }

void BM_FrameStepWithoutRendering(benchmark::State& state) {
  use_kit_level();
  timer_set_clock(frame_clock);
  Last_frame_timer = timer_get_fix_seconds();
  for (auto _ : state) game_frame_step(0, 0);
  timer_set_clock(nullptr);
}
BENCHMARK(BM_FrameStepWithoutRendering);

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

fix Run_end;
int Run_frames;
void timed_step(int render, int read) {
  game_frame_step(render, read);
  Run_frames++;
  if (timer_elapsed(timer_get_fix_seconds(), Run_end) >= 0) {
    Main_loop_mode = MAIN_MODE_MENU;
    restart_point_jump();
  }
}

// Ten seconds of play in the full cockpit at 30 frames a second.
void BM_PlayAtThirtyFramesASecond(benchmark::State& state) {
  use_kit_level();
  palette_load_file("default.256");
  background_bitmap_load();
  render_buffers_create(SCREEN_MODE_320x200, 320, 200, 0,
                        SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT);
  game_play_set_frame_step(timed_step);
  for (auto _ : state) {
    Cockpit_mode = COCKPIT_FULL;
    Max_framerate = 30;
    Main_loop_mode = MAIN_MODE_GAME;
    Run_frames = 0;
    const double cpu = cpu_seconds();
    const fix start = timer_get_fix_seconds();
    Run_end = start + 10 * F1_0;
    game_play();
    const double wall = timer_since(timer_get_fix_seconds(), start) / 65536.0;
    state.counters["cpu_per_wall"] = (cpu_seconds() - cpu) / wall;
    state.counters["frames_per_second"] = Run_frames / wall;
  }
  game_play_set_frame_step(nullptr);
}
BENCHMARK(BM_PlayAtThirtyFramesASecond)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
