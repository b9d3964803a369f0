// Detail levels: the presets' values, the custom columns, both menus by
// keys, and the configuration file keeping a custom level.
#include "main/menus/detail.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/texmap.h"
#include "kvx_test.h"
#include "main/assets/polymodel.h"
#include "main/game/config.h"
#include "main/game/startup.h"
#include "main/menus/menu_fixture.h"
#include "main/mine/object.h"
#include "main/render/render.h"
#include "main/render/renderlist.h"
#include "platform/digi.h"
#include "support/cfile.h"

namespace {

// The seven settings in the order of the preset table.
struct settings {
  int render_depth, perspective, flat, object_flat, debris, simpler, channels;
  bool operator==(const settings&) const = default;
};
settings now() {
  return {Render_depth,        Tmap_perspective_depth,
          Tmap_flat_depth,     Tmap_flat_depth_objects,
          Debris_object_limit, Simpler_model_threshold_scale,
          Sound_max_channels};
}
std::ostream& operator<<(std::ostream& o, const settings& s) {
  return o << s.render_depth << " " << s.perspective << " " << s.flat << " " << s.object_flat << " "
           << s.debris << " " << s.simpler << " " << s.channels;
}

constexpr settings Presets[5] = {
    {6, 1, 3, 1, 2, 2, 2},      {9, 2, 5, 2, 4, 4, 4},       {12, 3, 7, 3, 7, 8, 8},
    {15, 5, 10, 7, 10, 16, 12}, {50, 8, 50, 20, 15, 50, 16},
};

class Detail : public menu_test::MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    Config_detail_level = 4;
    detail_level_apply_preset(4);
    Movie_hires = 0;
  }
  void TearDown() override {
    Config_detail_level = 4;
    detail_level_apply_preset(4);
    MenuScreen::TearDown();
  }
};

TEST_F(Detail, PresetsSetTheirColumn) {
  for (int level = 0; level < 5; level++) {
    detail_level_apply_preset(level);
    EXPECT_EQ(now(), Presets[level]) << level;
    for (int v : Custom_detail_values) EXPECT_EQ(v, level);
  }
  // A level that is no preset changes nothing.
  detail_level_apply_preset(1);
  for (int level : {5, -1, 9}) {
    detail_level_apply_preset(level);
    EXPECT_EQ(now(), Presets[1]) << level;
    for (int v : Custom_detail_values) EXPECT_EQ(v, 1);
  }
}

TEST_F(Detail, CustomValuesPickEachGroupsColumn) {
  // Object complexity, object detail, wall detail (both mapper depths),
  // wall render depth, debris, sound channels.
  const int values[CUSTOM_DETAIL_COUNT] = {0, 1, 2, 3, 4, 1};
  std::copy(values, values + CUSTOM_DETAIL_COUNT, Custom_detail_values);
  custom_detail_apply();
  EXPECT_EQ(now(), (settings{Presets[3].render_depth, Presets[2].perspective, Presets[2].flat,
                             Presets[1].object_flat, Presets[4].debris, Presets[0].simpler,
                             Presets[1].channels}));
  // Values outside 0..4 are held to it.
  const int wild[CUSTOM_DETAIL_COUNT] = {-3, 9, 9, -1, 7, 5};
  std::copy(wild, wild + CUSTOM_DETAIL_COUNT, Custom_detail_values);
  custom_detail_apply();
  EXPECT_EQ(now(), (settings{Presets[0].render_depth, Presets[4].perspective, Presets[4].flat,
                             Presets[4].object_flat, Presets[4].debris, Presets[0].simpler,
                             Presets[4].channels}));
}

TEST_F(Detail, TheMenuChoosesAPresetAndTakesTheMovieCheckbox) {
  // From "highest" two up: preset 2; the checkbox below is taken too.
  keys("<UP><UP><ENTER>");
  detail_level_menu();
  EXPECT_EQ(Config_detail_level, 2);
  EXPECT_EQ(now(), Presets[2]);
  for (int v : Custom_detail_values) EXPECT_EQ(v, 2);
  // Escape keeps the level but not the checkbox's old value.
  keys("<DOWN><DOWN><DOWN><DOWN><SPC><ESC>");
  detail_level_menu();
  EXPECT_EQ(Config_detail_level, 2);
  EXPECT_EQ(Movie_hires, 1);
}

TEST_F(Detail, CustomSlidersCountOnlyWhenTheMenuIsLeft) {
  // The menu opens on the custom choice when the level is custom: Enter
  // opens the sliders; the first two down, Escape applies.
  Config_detail_level = 5;
  detail_level_apply_preset(2);
  menu_test::Inner_callback = nullptr;
  keys("<ENTER><LEFT><LEFT><DOWN><LEFT><ESC>");
  detail_level_menu();
  EXPECT_EQ(Config_detail_level, 5);
  EXPECT_EQ(Custom_detail_values[0], 0);
  EXPECT_EQ(Custom_detail_values[1], 1);
  EXPECT_EQ(Custom_detail_values[2], 2);
  EXPECT_EQ(Simpler_model_threshold_scale, Presets[0].simpler);
  EXPECT_EQ(Tmap_flat_depth_objects, Presets[1].object_flat);
  // The callback alone copies values without applying them.
  menu_item items[CUSTOM_DETAIL_COUNT + 1] = {};
  for (int i = 0; i < CUSTOM_DETAIL_COUNT; i++) items[i].value = 4;
  custom_detail_menu_callback(CUSTOM_DETAIL_COUNT + 1, items, nullptr, 0);
  EXPECT_EQ(Custom_detail_values[0], 4);
  EXPECT_EQ(Simpler_model_threshold_scale, Presets[0].simpler);
}

TEST_F(Detail, TheConfigurationKeepsACustomLevel) {
  kvx_test::scratch_dir dir;
  cfile_set_hog_dir(dir.str().c_str());
  const int values[CUSTOM_DETAIL_COUNT] = {4, 3, 0, 1, 2, 0};
  std::copy(values, values + CUSTOM_DETAIL_COUNT, Custom_detail_values);
  Config_detail_level = 5;
  custom_detail_apply();
  const settings custom = now();
  ASSERT_EQ(config_write(), 0);
  detail_level_apply_preset(4);
  Config_detail_level = 4;
  config_read();
  EXPECT_EQ(Config_detail_level, 5);
  for (int i = 0; i < CUSTOM_DETAIL_COUNT; i++) EXPECT_EQ(Custom_detail_values[i], values[i]);
  EXPECT_EQ(now(), custom);
  cfile_set_hog_dir(KVX_DATA_DIR);
}

}  // namespace
