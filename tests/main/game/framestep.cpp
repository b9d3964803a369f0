// The frame step on a kit level with the kit's cockpit pictures: frames
// presented at the frame-rate cap under a test clock, F3 changing the
// cockpit, Escape leaving through the play loop, the Accelerate key flying
// the ship; and the step's own services of the player's ship.
#include "main/game/framestep.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "../../../tools/datakit/cockpits.h"
#include "../menus/menu_fixture.h"
#include "graphics/render3d.h"
#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/game/config.h"
#include "main/game/gametime.h"
#include "main/game/kconfig.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/mine/level.h"
#include "main/render/cockpit.h"
#include "main/render/frame.h"
#include "main/weapons/select.h"
#include "platform/key.h"
#include "support/error.h"
#include "support/vecmat.h"

namespace {

uint32_t Now_ms = 10000;
uint32_t kit_clock() { return Now_ms; }
void kit_sleep(uint32_t ms) { Now_ms += ms ? ms : 1; }

class KitFlight : public menu_test::MenuScreen {
 protected:
  static void SetUpTestSuite() {
    MenuScreen::SetUpTestSuite();
    ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
    polymodel_table_init();
    ASSERT_EQ(piggy_startup(), 1);
    render3d_init();
    texture_cache_init(10);
    background_bitmap_load();
  }
  // Each suite reads the game data again: the models of the last read go.
  static void TearDownTestSuite() {
    piggy_shutdown();
    polymodel_free_all();
  }
  void SetUp() override {
    MenuScreen::SetUp();
    ASSERT_EQ(read_level_file("k2kit-1.rl2"), LEVEL_READ_OK);
    // The cockpit key writes the (pilot-less) configuration: here.
    cfile_set_hog_dir(files.str().c_str());
    timer_set_clock(kit_clock);
    timer_set_clock_sleep(kit_sleep);
    Player_records[0] = {};
    Player_records[0].energy = Player_records[0].shields = 100 * F1_0;
    Main_loop_mode = MAIN_MODE_GAME;
    Game_mode_flags = 0;
    GameTime = 0;
  }
  void TearDown() override {
    timer_set_clock_sleep(nullptr);
    game_play_set_frame_step(nullptr);
    cfile_set_hog_dir(KVX_DATA_DIR);
    Max_framerate = 80;
    MenuScreen::TearDown();
  }
  kvx_test::scratch_dir files;
};

struct presented {
  fix real_frame_time;
  int cockpit_mode;
  std::vector<uint8_t> screen;
};
std::vector<presented> Presented;

std::vector<uint8_t> screen_pixels() {
  const bitmap& s = Screen->cv.bm;
  std::vector<uint8_t> out;
  for (int y = 0; y < s.h; y++)
    out.insert(out.end(), s.data + y * s.row_size, s.data + y * s.row_size + s.w);
  return out;
}

// The real frame step; F3 in frame 4, Escape and "yes" in frame 8.
void flight_step(int render, int read) {
  const size_t n = Presented.size();
  if (n == 3) key_script_set("<F3>");
  if (n == 7) key_script_set("<ESC>");
  game_frame_step(render, read);
  Presented.push_back({Real_frame_time, Cockpit_mode, screen_pixels()});
  if (n == 7) key_script_set("<ENTER>");
}

TEST_F(KitFlight, FramesAtTheCapF3ChangesTheCockpitAndEscapeLeaves) {
  render_buffers_create(SCREEN_MODE_320x200, 320, 200, 0,
                        SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT);
  Cockpit_mode = COCKPIT_FULL;
  Max_framerate = 30;
  Presented.clear();
  const int rendered = Frames_rendered;
  game_play_set_frame_step(flight_step);
  game_play();
  ASSERT_EQ(Presented.size(), 8u);
  EXPECT_EQ(Frames_rendered - rendered, 8);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  // Every frame but the first (measured from the set-up) waited for the
  // cap of 30 frames a second.
  for (size_t f = 1; f < Presented.size(); f++) {
    EXPECT_GE(Presented[f].real_frame_time, F1_0 / 30) << f;
    EXPECT_LT(Presented[f].real_frame_time, F1_0 / 30 + F1_0 / 200) << f;
  }
  // The full cockpit; F3 read in frame 4 after its picture was presented,
  // the status bar shown from frame 5 on. The 3D view moves with the world;
  // what surrounds it stays from frame to frame within a mode.
  const kit::Cockpit_set& kit_set = kit::Cockpit_sets[0];
  EXPECT_EQ(Presented[2].cockpit_mode, COCKPIT_FULL);
  EXPECT_EQ(Presented[3].cockpit_mode, COCKPIT_STATUS_BAR);
  const kit::Cockpit_window& win = kit_set.full;
  auto around = [&](const std::vector<uint8_t>& screen) {
    std::vector<uint8_t> out;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++)
        if (x < win.x0 - 12 || x > win.x1 + 12 || y > win.y1 + 12)
          out.push_back(screen[y * 320 + x]);
    return out;
  };
  EXPECT_EQ(around(Presented[1].screen), around(Presented[2].screen));
  EXPECT_EQ(around(Presented[3].screen), around(Presented[2].screen));
  EXPECT_NE(around(Presented[4].screen), around(Presented[3].screen));
  // (The gauges repaint in a mode's first frame, and the bomb count once
  // more in its second, after the secondary weapon box drawn over it.)
  EXPECT_EQ(around(Presented[6].screen), around(Presented[5].screen));
  // In the cockpit the 3D window is the picture's window, the panel around
  // it. The status bar keeps that window's size, centred above the bar,
  // with the background around it.
  const auto& full = Presented[2].screen;
  const int w = kit_set.full.x1 - kit_set.full.x0 + 1, h = kit_set.full.y1 - kit_set.full.y0 + 1;
  EXPECT_NE(full[199 * 320 + 0], full[kit_set.full.y0 * 320 + kit_set.full.x0]);
  EXPECT_EQ(Game_window_width, w);
  EXPECT_EQ(Game_window_height, h);
  EXPECT_EQ(Game_window_left, (320 - w) / 2);
  EXPECT_EQ(Game_window_top, (200 - kit_set.status_bar_height - h) / 2);
  const auto& bar = Presented[4].screen;
  const bitmap& tile = Background_bitmap;
  EXPECT_EQ(bar[0], tile.data[0]);
}

// The ship's positions, frame by frame; Accelerate (the A key) held from
// frame 3 to frame 20, then Escape and "yes".
std::vector<vector> Positions;
void thrust_step(int render, int read) {
  const size_t n = Positions.size();
  if (n == 2) key_handle_event('a', 1);
  if (n == 20) {
    key_handle_event('a', 0);
    key_script_set("<ESC>");
  }
  game_frame_step(render, read);
  Positions.push_back(Local_player_object->pos);
  if (n == 20) key_script_set("<ENTER>");
}

TEST_F(KitFlight, HoldingAccelerateFliesTheShipForward) {
  render_buffers_create(SCREEN_MODE_320x200, 320, 200, 0,
                        SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT);
  Cockpit_mode = COCKPIT_FULL_SCREEN;
  Max_framerate = 30;
  // A new pilot's keyboard controls.
  Config_control_type = 0;
  std::memcpy(Kconfig_settings, default_kconfig_settings, sizeof Kconfig_settings);
  kc_tables_load_settings();
  Positions.clear();
  game_play_set_frame_step(thrust_step);
  const matrix start = Local_player_object->orient;
  game_play();
  ASSERT_EQ(Positions.size(), 21u);
  // At rest the ship only bobs; held, the thrust carries it along its nose.
  vector rest, flown;
  vec_sub(&rest, &Positions[2], &Positions[0]);
  vec_sub(&flown, &Positions[20], &Positions[2]);
  EXPECT_LT(vec_magnitude(&rest), F1_0 / 4);
  EXPECT_GT(vec_dot(&flown, &start.forward), 2 * F1_0);
  EXPECT_GT(vec_dot(&flown, &start.forward), 4 * std::abs(vec_dot(&flown, &start.right)));
}

TEST_F(KitFlight, TheKitsCockpitWindowsAreFound) {
  const kit::Cockpit_set& kit_set = kit::Cockpit_sets[0];
  struct window_case {
    int mode;
    kit::Cockpit_window window;
  } cases[] = {{COCKPIT_FULL, kit_set.full}, {COCKPIT_REAR_VIEW, kit_set.rear}};
  for (const window_case& c : cases) {
    render_buffers_create(SCREEN_MODE_320x200, 320, 200, 0,
                          SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT);
    Cockpit_mode = c.mode;
    Screen_mode_current = -1;
    screen_mode_set(SCREEN_MODE_GAME);
    EXPECT_EQ(Cockpit_mode, c.mode);
    EXPECT_EQ(Game_window_left, c.window.x0);
    EXPECT_EQ(Game_window_top, c.window.y0);
    EXPECT_EQ(Game_window_width, c.window.x1 - c.window.x0 + 1);
    EXPECT_EQ(Game_window_height, c.window.y1 - c.window.y0 + 1);
    // Both windows fit above the status bar.
    EXPECT_LE(Game_window_top + Game_window_height, 200 - kit_set.status_bar_height);
  }
  ASSERT_EQ(Num_cockpits, 6);
  const bitmap* bar = cockpit_picture(COCKPIT_STATUS_BAR);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->h, kit_set.status_bar_height);
}

// The frame step's own services, without rendering.
class ShipServices : public KitFlight {
 protected:
  void SetUp() override {
    KitFlight::SetUp();
    Last_frame_timer = timer_get_fix_seconds();
    frames(1);  // a frame time measured
  }
  static player& me() { return Player_records[0]; }
  static void frames(int n) {
    for (int i = 0; i < n; i++) game_frame_step(0, 0);
  }
};

TEST_F(ShipServices, TheGameClockAdvancesAndWraps) {
  for (int i = 0; i < 3; i++) {
    const fix before = GameTime;
    frames(1);
    EXPECT_EQ(GameTime, before + Last_frame_time);
  }
  GameTime = GAME_TIME_LIMIT - 10;
  frames(1);
  EXPECT_EQ(GameTime, Last_frame_time);
}

TEST_F(ShipServices, PowersRunOutAfterThirtySeconds) {
  me().flags = PLAYER_FLAG_CLOAKED | PLAYER_FLAG_INVULNERABLE;
  me().cloak_time = me().invulnerable_time = 0;
  GameTime = 30 * F1_0 - Last_frame_time - 819;  // the next frame reaches 30.0 at most
  frames(1);
  EXPECT_EQ(me().flags & PLAYER_FLAG_CLOAKED, PLAYER_FLAG_CLOAKED);
  frames(2);
  EXPECT_EQ(me().flags & (PLAYER_FLAG_CLOAKED | PLAYER_FLAG_INVULNERABLE), 0u);
}

TEST_F(ShipServices, TheHeadlightDrainsAndGoesOutOnce) {
  me().flags = PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON;
  me().energy = 10 * F1_0 + 100;
  Headlight_low_energy_off = 0;
  frames(1);
  EXPECT_LT(me().energy, 10 * F1_0);
  EXPECT_EQ(me().flags & PLAYER_FLAG_HEADLIGHT_ON, 0u);
  // Switched on again below 10.0 it stays on until the energy is gone.
  me().flags |= PLAYER_FLAG_HEADLIGHT_ON;
  frames(1);
  EXPECT_NE(me().flags & PLAYER_FLAG_HEADLIGHT_ON, 0u);
  me().energy = 1;
  frames(1);
  EXPECT_EQ(me().energy, 0);
  EXPECT_EQ(me().flags & PLAYER_FLAG_HEADLIGHT_ON, 0u);
}

TEST(FireReadiness, ByTheNextFireTimes) {
  GameTime = 100 * F1_0;
  Player_dying = 0;
  struct fire_case {
    fix next;
    int primary, secondary;
  } cases[] = {{0, 1, 1},
               {100 * F1_0, 1, 1},
               {100 * F1_0 + 1, 0, 0},
               {102 * F1_0, 1, 0},  // 2.0 s or more ahead: a stale time, ready
               {105 * F1_0, 1, 1}};
  for (const fire_case& c : cases) {
    Next_primary_fire_time = Next_secondary_fire_time = c.next;
    EXPECT_EQ(primary_fire_ready(), c.primary) << c.next;
    EXPECT_EQ(secondary_fire_ready(), c.secondary) << c.next;
  }
  Player_dying = 1;
  Next_primary_fire_time = 0;
  EXPECT_EQ(primary_fire_ready(), 0);
  Player_dying = 0;
  // A flare books the next one a quarter second on.
  Flare_next_fire_time = 0;
  Player_records[Player_num].energy = 100 * F1_0;
  EXPECT_EQ(flare_fire_ready(), 1);
  EXPECT_EQ(Flare_next_fire_time, GameTime + F1_0 / 4);
  EXPECT_EQ(flare_fire_ready(), 0);
}

}  // namespace
