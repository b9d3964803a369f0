// The HUD and frame tests' set-up: the kit's texts, fonts and palette, a
// 320 x 200 screen record over a buffer of its own, and the render buffers
// with the game window over all of it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/pause.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "support/args.h"
#include "support/cfile.h"
#include "tools/frameview/kit_scene.h"

namespace hudfix {

using screen_buffer = kitscene::headless_screen;

class KitScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static screen_buffer loading;  // the fonts are loaded into a current canvas
    Screen = &loading.scr;
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
    Screen = nullptr;
  }
  void SetUp() override {
    Screen = &screen_.scr;
    render_buffers_create(Screen->mode, 320, 200, 0, 0);
    std::memset(Render_canvas->bm.data, 0, static_cast<size_t>(Render_canvas->bm.row_size) * 200);
    canvas_select(&Game_window_canvases[0]);
  }
  void TearDown() override { Screen = nullptr; }
  // Pixels of a canvas that are not 0 in the rows y0..y1.
  static int painted(const canvas* cv, int y0 = 0, int y1 = -1) {
    if (y1 < 0) y1 = cv->bm.h - 1;
    int n = 0;
    for (int y = y0; y <= y1; y++)
      for (int x = 0; x < cv->bm.w; x++) n += cv->bm.data[y * cv->bm.row_size + x] != 0;
    return n;
  }
  screen_buffer screen_;
};

}  // namespace hudfix
