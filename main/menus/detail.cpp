#include "main/menus/detail.h"

#include "graphics/texmap.h"
#include "main/assets/polymodel.h"
#include "main/mine/object.h"
#include "main/render/render.h"
#include "main/render/renderlist.h"

int Config_detail_level = 4;
int Custom_detail_values[CUSTOM_DETAIL_COUNT] = {2, 2, 2, 2, 2, 2};

namespace {

// The rendering limits of presets 0..4.
constexpr int Preset_perspective_depth[5] = {1, 2, 3, 5, 8};
constexpr int Preset_flat_depth[5] = {3, 5, 7, 10, 50};
constexpr int Preset_flat_depth_objects[5] = {1, 2, 3, 7, 20};
constexpr int Preset_simpler_model_scale[5] = {2, 4, 8, 16, 50};
constexpr int Preset_render_depth[5] = {6, 9, 12, 15, 50};
constexpr int Preset_debris_limit[5] = {2, 4, 7, 10, 15};

}  // namespace

void detail_level_apply_preset(int level) {
  if (level < 0 || level > 4) return;
  for (int& v : Custom_detail_values) v = level;
  Tmap_perspective_depth = Preset_perspective_depth[level];
  Tmap_flat_depth = Preset_flat_depth[level];
  Tmap_flat_depth_objects = Preset_flat_depth_objects[level];
  Simpler_model_threshold_scale = Preset_simpler_model_scale[level];
  Render_depth = Preset_render_depth[level];
  Debris_object_limit = Preset_debris_limit[level];
}

void custom_detail_apply() {}
