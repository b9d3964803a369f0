// The game screen of the screen-mode and cockpit tests: the menus' test
// screen (headless 320 x 200, the kit's palette and fonts) with the kit's
// status-bar background, and a data folder of its own for the files the
// window keys write.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "../menus/menu_fixture.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "kvx_test.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/menus/options.h"
#include "main/render/cockpit.h"
#include "platform/display.h"
#include "support/args.h"
#include "support/cfile.h"

namespace screen_test {

class GameScreen : public menu_test::MenuScreen {
 protected:
  static void SetUpTestSuite() {
    MenuScreen::SetUpTestSuite();
    background_bitmap_load();
    ASSERT_GT(Background_bitmap.w, 0);
  }
  void SetUp() override {
    MenuScreen::SetUp();
    // No pilot: the window keys write the configuration only, here.
    cfile_set_hog_dir(files.str().c_str());
    Player_records[0].callsign[0] = 0;
    Screen_mode_index = 0;
    Rear_view_active = 0;
    Cockpit_mode_saved = -1;
  }
  void TearDown() override {
    MenuScreen::TearDown();
    cfile_set_hog_dir(KVX_DATA_DIR);
  }
  // The game screen with these flags and the cockpit mode, laid out anew.
  static void game_screen(int flags, int mode, int w = 320, int h = 200) {
    render_buffers_create(SCREEN_MODE_320x200, 320, 200, 0, flags);
    Cockpit_mode = mode;
    Game_window_width = w;
    Game_window_height = h;
    Screen_mode_current = -1;
    screen_mode_set(SCREEN_MODE_GAME);
  }
  kvx_test::scratch_dir files;
};

struct window_rect {
  int x, y, w, h;
  bool operator==(const window_rect&) const = default;
};
inline window_rect game_window() {
  return {Game_window_left, Game_window_top, Game_window_width, Game_window_height};
}
inline std::ostream& operator<<(std::ostream& o, const window_rect& r) {
  return o << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

// The window canvases agree with the recorded window.
inline void expect_window_canvases(const window_rect& r) {
  for (const canvas& c : Game_window_canvases) {
    EXPECT_EQ(c.bm.w, r.w);
    EXPECT_EQ(c.bm.h, r.h);
    EXPECT_EQ(c.bm.data, Render_canvas->bm.data + r.y * Render_canvas->bm.row_size + r.x);
  }
}

}  // namespace screen_test
