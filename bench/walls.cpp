// The per-frame services of the mine's things: 90 doors in motion, every
// effect clip, and 16 sound objects on the kit's largest level.
#include <benchmark/benchmark.h>

#include <random>

#include "kit_data.h"
#include "main/assets/gamedata.h"
#include "main/game/gametime.h"
#include "main/mine/effects.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/mine/soundobj.h"
#include "main/mine/wall.h"
#include "main/mine/wallfx.h"
#include "platform/digi.h"
#include "tests/main/mine/mine_builder.h"

namespace {

// A 5 x 5 x 5 grid with a door on 90 of its openings, all opening over a
// play time long enough never to end while measured.
void BM_WallsPerFrame(benchmark::State& state) {
  minebuild::grid(5).install();
  objects_init();
  stuck_objects_init();
  Num_fading_walls = 0;
  Num_moving_doors = 0;
  NumTextures = 100;
  Num_wall_anims = 1;
  Wall_animations[0] = wall_anim{};
  Wall_animations[0].play_time = 30000 * F1_0;
  Wall_animations[0].num_frames = 8;
  for (int f = 0; f < 8; f++) Wall_animations[0].frames[f] = static_cast<int16_t>(20 + f);
  Wall_animations[0].open_sound = Wall_animations[0].close_sound = -1;
  int doors = 0;
  for (int s = 0; s < Num_segments && doors < MAX_DOORS; s++)
    for (int k = 0; k < 6 && doors < MAX_DOORS; k++) {
      const int c = Segment_table[s].children[k];
      if (c <= s || Segment_table[s].sides[k].wall != -1) continue;
      minebuild::add_door(s, k, WALL_TYPE_DOOR);
      Wall_table[Num_walls - 1].clip_num = Wall_table[Num_walls - 2].clip_num = 0;
      Wall_table[Num_walls - 1].linked_wall = Wall_table[Num_walls - 2].linked_wall = -1;
      doors++;
    }
  for (int i = 0; i < Num_walls; i += 2)
    door_start_opening(&Segment_table[Wall_table[i].segnum], Wall_table[i].sidenum);
  Last_frame_time = F1_0 / 30;
  for (auto _ : state) walls_per_frame();
  state.counters["doors"] = Num_moving_doors;
}
BENCHMARK(BM_WallsPerFrame);

// All 110 effect clips, each animating a wall texture and an object bitmap.
void BM_AnimateEffectClips(benchmark::State& state) {
  Num_effects = MAX_EFFECTS;
  for (int i = 0; i < MAX_EFFECTS; i++) {
    effect_clip& e = Effect_clips[i];
    e = effect_clip{};
    e.vc.num_frames = 4 + i % 8;
    e.vc.frame_time = F1_0 / (8 + i % 5);
    for (int f = 0; f < e.vc.num_frames; f++) e.vc.frames[f] = static_cast<bitmap_ref>(i * 10 + f);
    e.changing_wall_texture = static_cast<int16_t>(i);
    e.changing_object_texture = static_cast<int16_t>(i);
    e.critical_clip = i % 3 == 0 ? (i + 1) % MAX_EFFECTS : -1;
    e.segment = -1;
  }
  init_effect_clip_timers();
  Last_frame_time = F1_0 / 30;
  for (auto _ : state) animate_effect_clips();
  state.counters["clips"] = Num_effects;
}
BENCHMARK(BM_AnimateEffectClips);

// 16 looping sounds on random sides of the kit's largest level within
// 200.0 of its start, heard from there: each update finds the way to every
// one through the mine.
void BM_SoundObjectsUpdate(benchmark::State& state) {
  bench_use_kit_data();
  cfile_init_main_hog("karvane2.hog");
  const char* largest = nullptr;
  int most = -1;
  for (const char* name : {"k2kit-1.rl2", "k2kit-2.rl2", "k2kit-3.rl2", "k2kit-s.rl2"})
    if (read_level_file(name) == LEVEL_READ_OK && Num_segments > most) {
      most = Num_segments;
      largest = name;
    }
  read_level_file(largest);
  static uint8_t samples[2000];
  Piggy_sounds[0].data = samples;
  Piggy_sounds[0].length = sizeof samples;
  Sound_map[1] = 0;
  Sound_initialised = 1;
  sound_reset_all();
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> seg(0, Highest_segment_index), side(0, 5);
  Viewer_object = Local_player_object;
  while (Sound_objects[MAX_SOUND_OBJECTS - 1].flags == 0) {
    const int s = seg(rng), k = side(rng);
    vector p;
    side_center_point(&p, &Segment_table[s], k);
    if (vec_distance(&p, &Viewer_object->pos) < 200 * F1_0)
      sound_link_to_position_simple(1, s, k, &p, 1, F1_0);
  }
  for (auto _ : state) sound_objects_update();
  int heard = 0;
  for (const sound_object& so : Sound_objects) heard += so.volume > 0;
  state.SetLabel(largest);
  state.counters["heard"] = heard;
  state.counters["segments"] = Num_segments;
  sound_reset_all();
  Sound_initialised = 0;
}
BENCHMARK(BM_SoundObjectsUpdate);

}  // namespace
