// The benchmarks that draw frames on the kit's largest level start the same
// way: the headless display at 320 x 200, the kit's data and that level, the
// highest detail preset, the game palette and a fixed random seed.
#pragma once
#include <cstdlib>

#include "graphics/palette.h"
#include "kit_data.h"
#include "main/menus/detail.h"
#include "platform/display.h"
#include "support/fix.h"
#include "tools/frameview/kit_scene.h"

// false when the display or the kit's level could not start.
inline bool bench_kit_scene_start() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (video_init() != 0 || video_set_mode(SCREEN_MODE_320x200) != 0 || !Screen) return false;
  if (!kitscene::start(bench_kit_data_dir().c_str()) ||
      !kitscene::load_level(kitscene::largest_level()))
    return false;
  detail_level_apply_preset(4);
  screen_palette_set(Game_palette);
  rand_seed(1);
  return true;
}
