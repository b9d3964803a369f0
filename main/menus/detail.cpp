/*
 * Turns a detail level into the limits that rendering, debris and sound work with. Presets and
 * custom levels share one path: six values each name a column, and apply_columns looks the seven
 * settings up in the tables. A preset first fills all six values with its own number. The menus
 * only change those values and Config_detail_level, then have the settings applied.
 */
#include "main/menus/detail.h"

#include <algorithm>

#include "graphics/texmap.h"
#include "main/assets/polymodel.h"
#include "main/assets/text.h"
#include "main/game/startup.h"
#include "main/menus/menu.h"
#include "main/mine/object.h"
#include "main/render/render.h"
#include "main/render/renderlist.h"
#include "platform/digi.h"
#include "support/console.h"

int Config_detail_level = 4;
int Custom_detail_values[CUSTOM_DETAIL_COUNT] = {2, 2, 2, 2, 2, 2};

namespace {

// The settings of each column 0..4.
constexpr int Preset_render_depth[DETAIL_LEVEL_COUNT] = {6, 9, 12, 15, 50};
constexpr int Preset_perspective_depth[DETAIL_LEVEL_COUNT] = {1, 2, 3, 5, 8};
constexpr int Preset_flat_depth[DETAIL_LEVEL_COUNT] = {3, 5, 7, 10, 50};
constexpr int Preset_flat_depth_objects[DETAIL_LEVEL_COUNT] = {1, 2, 3, 7, 20};
constexpr int Preset_debris_limit[DETAIL_LEVEL_COUNT] = {2, 4, 7, 10, 15};
constexpr int Preset_simpler_model_scale[DETAIL_LEVEL_COUNT] = {2, 4, 8, 16, 50};
constexpr int Preset_sound_channels[DETAIL_LEVEL_COUNT] = {2, 4, 8, 12, 16};

// The custom value that picks each setting's column.
enum {
  // These index Custom_detail_values and also follow the order of the slider captions from
  // TXT_OBJECT_COMPLEXITY on, so a reordering has to change both.
  CUSTOM_OBJECT_COMPLEXITY = 0,
  CUSTOM_OBJECT_DETAIL = 1,
  CUSTOM_WALL_DETAIL = 2,
  CUSTOM_WALL_DEPTH = 3,
  CUSTOM_DEBRIS = 4,
  CUSTOM_SOUND_CHANNELS = 5,
};

// Each value is held to 0..4 before the lookup, so a bad one cannot read past a table. With {2, 2,
// 2, 4, 2, 2} the render depth is 50 while the rest stay in the middle column, such as 7 debris
// objects and 8 channels.
void apply_columns(const int* column) {
  auto at = [&](int group) { return std::clamp(column[group], 0, DETAIL_LEVEL_COUNT - 1); };
  Render_depth = Preset_render_depth[at(CUSTOM_WALL_DEPTH)];
  Tmap_perspective_depth = Preset_perspective_depth[at(CUSTOM_WALL_DETAIL)];
  Tmap_flat_depth = Preset_flat_depth[at(CUSTOM_WALL_DETAIL)];
  Tmap_flat_depth_objects = Preset_flat_depth_objects[at(CUSTOM_OBJECT_DETAIL)];
  Debris_object_limit = Preset_debris_limit[at(CUSTOM_DEBRIS)];
  Simpler_model_threshold_scale = Preset_simpler_model_scale[at(CUSTOM_OBJECT_COMPLEXITY)];
  sound_set_max_channels(Preset_sound_channels[at(CUSTOM_SOUND_CHANNELS)]);
}

// Row 5 is the blank line under the presets, so the custom row is 6 although DETAIL_LEVEL_CUSTOM
// is 5.
constexpr int ITEM_CUSTOM = 6;
constexpr int ITEM_MOVIES = 7;
constexpr int DETAIL_ITEM_COUNT = 8;

}  // namespace

void detail_level_apply_preset(int level) {
  if (level < 0 || level >= DETAIL_LEVEL_COUNT) return;
  // Custom sliders opened later therefore start from the last preset applied.
  for (int& v : Custom_detail_values) v = level;
  apply_columns(Custom_detail_values);
}

void custom_detail_apply() { apply_columns(Custom_detail_values); }

void detail_level_menu() {
  static char empty[] = "";
  menu_item items[DETAIL_ITEM_COUNT] = {};
  for (int i = 0; i < DETAIL_LEVEL_COUNT; i++) {
    items[i].type = MENU_ITEM_CHOICE;
    items[i].text = const_cast<char*>(Game_text[TXT_DETAIL_LOWEST + i]);
  }
  items[5].type = MENU_ITEM_TEXT;
  items[5].text = empty;
  items[ITEM_CUSTOM].type = MENU_ITEM_CHOICE;
  items[ITEM_CUSTOM].text = const_cast<char*>(Game_text[TXT_DETAIL_CUSTOM]);
  items[ITEM_MOVIES].type = MENU_ITEM_CHECKBOX;
  items[ITEM_MOVIES].text = const_cast<char*>("Show High Res movies");
  items[ITEM_MOVIES].value = Movie_hires != 0;
  const int r = menu_run_from_item(nullptr, Game_text[TXT_DETAIL_LEVEL], DETAIL_ITEM_COUNT, items,
                                   nullptr, Config_detail_level);
  // The first five rows match the preset numbers, so the row is the level. A negative result
  // leaves the level alone.
  if (r >= 0 && r < DETAIL_LEVEL_COUNT) {
    Config_detail_level = r;
    console_print(LOG_INFO, "Detail level set to %i\n", r);
    detail_level_apply_preset(r);
  } else if (r == ITEM_CUSTOM) {
    Config_detail_level = DETAIL_LEVEL_CUSTOM;
    custom_detail_menu();
  }
  Movie_hires = items[ITEM_MOVIES].value;
}

void custom_detail_menu_callback(int, menu_item* items, int*, int) {
  for (int i = 0; i < CUSTOM_DETAIL_COUNT; i++) Custom_detail_values[i] = items[i].value;
}

void custom_detail_menu() {
  static int last = 0;
  // Choosing a row only reopens the menu on that row, with sliders rebuilt from the values the
  // callback stored; a negative result is the one way out.
  for (;;) {
    menu_item items[CUSTOM_DETAIL_COUNT + 1] = {};
    for (int i = 0; i < CUSTOM_DETAIL_COUNT; i++) {
      items[i].type = MENU_ITEM_SLIDER;
      items[i].text = const_cast<char*>(Game_text[TXT_OBJECT_COMPLEXITY + i]);
      items[i].min_value = 0;
      items[i].max_value = DETAIL_LEVEL_COUNT - 1;
      items[i].value = std::clamp(Custom_detail_values[i], 0, DETAIL_LEVEL_COUNT - 1);
    }
    items[CUSTOM_DETAIL_COUNT].type = MENU_ITEM_TEXT;
    items[CUSTOM_DETAIL_COUNT].text = const_cast<char*>(Game_text[TXT_LOWER_RUNS_FASTER]);
    const int r = menu_run_from_item(nullptr, Game_text[TXT_CUSTOM_DETAIL], CUSTOM_DETAIL_COUNT + 1,
                                     items, custom_detail_menu_callback, last);
    if (r < 0) break;
    last = r;
  }
  // There is no cancel: slider moves are already stored, and leaving applies them.
  custom_detail_apply();
}
