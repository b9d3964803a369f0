// Golden frames: fixed camera poses in the kit's largest level, rendered
// through the frame composition at each detail preset, written as PPM
// dumps and compared with the pictures in tests/main/render/golden by
// ImageMagick's `compare -metric AE` (the number of differing pixels must
// be 0). KVX_GOLDEN_UPDATE=1 writes the pictures anew (with netpbm's
// pnmtopng) after a change that is meant to alter the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kvx_test.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/mine/dynlight.h"
#include "main/render/gauges.h"
#include "main/weapons/select.h"
#include "platform/display.h"
#include "tools/frameview/kit_scene.h"

namespace {

// Frames of the camera path (at 8 poses between two segment centres).
constexpr int Pose_frames[] = {0, 44, 150, 301};

std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

class Golden : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Screen = &screen_->scr;
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
    level_ = kitscene::largest_level();
  }
  static void TearDownTestSuite() { Screen = nullptr; }
  static inline kitscene::headless_screen* screen_ = new kitscene::headless_screen;
  static inline const char* level_ = nullptr;
  kvx_test::scratch_dir dir_;
  // The screen as NAME.ppm against tests/main/render/golden/NAME.png; with
  // KVX_GOLDEN_UPDATE=1 the picture is written anew instead.
  void check_screen(const std::string& name) {
    const std::string golden_dir = std::string(KVX_SOURCE_DIR) + "/tests/main/render/golden";
    const bool update =
        std::getenv("KVX_GOLDEN_UPDATE") && std::string(std::getenv("KVX_GOLDEN_UPDATE")) == "1";
    const std::string dump = dir_.file(name + ".ppm");
    ASSERT_TRUE(kitscene::write_ppm(dump, &Screen->cv));
    const std::string golden = golden_dir + "/" + name + ".png";
    if (update) {
      ASSERT_EQ(std::system(("pnmtopng " + dump + " > " + golden).c_str()), 0);
      return;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " (KVX_GOLDEN_UPDATE=1 writes it)";
    const std::string ae = run("compare -metric AE " + golden + " " + dump + " null:");
    EXPECT_EQ(ae, "0") << name << ": " << ae << " pixels differ";
  }
};

TEST_F(Golden, KitFramesAtEveryPresetMatchTheirPictures) {
  ASSERT_TRUE(kitscene::load_level(level_));
  const std::vector<kitscene::pose> path =
      kitscene::camera_path(Pose_frames[std::size(Pose_frames) - 1] + 1);
  std::string stem = level_;
  stem = stem.substr(0, stem.find('.'));
  for (int preset = 0; preset <= 4; preset++)
    for (int f : Pose_frames) {
      SCOPED_TRACE("preset " + std::to_string(preset) + " frame " + std::to_string(f));
      detail_level_apply_preset(preset);
      kitscene::place(path[static_cast<size_t>(f)]);
      hud_messages_clear();
      hud_message_add("%s", Current_level_name);
      // Two frames: every visible vertex has its light of this pose, and
      // the objects their segment's light.
      Lighting_viewer = nullptr;
      Frames_rendered = 2 * f;
      frame_render_and_show();
      Frames_rendered++;
      frame_render_and_show();
      check_screen(stem + "-p" + std::to_string(preset) + "-f" + std::to_string(f));
    }
}

// The full cockpit, the status bar and the full-screen HUD with their
// gauges over a kit pose: a ship with keys, a laser at level 2 and quad
// lasers, missiles and bombs, partly spent energy, shields and fuel.
TEST_F(Golden, CockpitModesShowTheirGaugesAsTheirPictures) {
  ASSERT_TRUE(kitscene::load_level(level_));
  background_bitmap_load();
  const std::vector<kitscene::pose> path = kitscene::camera_path(45);
  detail_level_apply_preset(2);
  // The lights that ease from frame to frame start afresh, whatever ran
  // before.
  std::fill(std::begin(Dynamic_light), std::end(Dynamic_light), 0);
  std::fill(std::begin(Object_was_lit), std::end(Object_was_lit), 0);
  std::fill(std::begin(Object_light), std::end(Object_light), 0);
  std::fill(std::begin(Object_light_signature), std::end(Object_light_signature), -1);
  player& p = Player_records[Player_num];
  p.energy = 73 * F1_0;
  p.shields = 58 * F1_0;
  p.lives = 4;
  p.score = 12345;
  p.laser_level = 1;
  p.flags = PLAYER_FLAG_BLUE_KEY | PLAYER_FLAG_RED_KEY | PLAYER_FLAG_QUAD_LASERS |
            PLAYER_FLAG_AFTERBURNER;
  p.primary_weapon_flags = 1;
  p.secondary_weapon_flags = 1 | (1 << SECONDARY_SLOT_PROXIMITY_BOMB);
  p.secondary_ammo[0] = 7;
  p.secondary_ammo[SECONDARY_SLOT_PROXIMITY_BOMB] = 11;
  p.homing_object_dist = -F1_0;
  Afterburner_fuel = F1_0 * 3 / 4;
  Primary_weapon_selected = Secondary_weapon_selected = 0;
  const struct {
    int mode;
    const char* name;
  } modes[] = {{COCKPIT_FULL, "cockpit"},
               {COCKPIT_STATUS_BAR, "statusbar"},
               {COCKPIT_FULL_SCREEN, "fullscreen"}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.name);
    render_buffers_create(SCREEN_MODE_320x200, 320, 200, 0,
                          SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT);
    Cockpit_mode = m.mode;
    cockpit_window_setup();
    Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
    hud_messages_clear();
    kitscene::place(path[44]);
    Lighting_viewer = nullptr;
    for (int f = 0; f < 3; f++) {
      Frames_rendered = 2 * 44 + f;
      cockpit_picture_refresh(0);
      frame_render_and_show();
    }
    check_screen(std::string("gauges-") + m.name);
  }
  Cockpit_mode = COCKPIT_FULL_SCREEN;
  render_buffers_create(Screen->mode, Screen->width, Screen->height, 0, 0);
}

TEST_F(Golden, TheComparisonSeesAChangedPixel) {
  ASSERT_TRUE(kitscene::load_level(level_));
  frame_render_and_show();
  const std::string a = dir_.file("a.ppm"), b = dir_.file("b.ppm");
  ASSERT_TRUE(kitscene::write_ppm(a, &Screen->cv));
  Screen->cv.bm.data[100 * Screen->cv.bm.row_size + 100] ^= 0x55;
  ASSERT_TRUE(kitscene::write_ppm(b, &Screen->cv));
  EXPECT_EQ(run("compare -metric AE " + a + " " + b + " null:"), "1");
}

}  // namespace
