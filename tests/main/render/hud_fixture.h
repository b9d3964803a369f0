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
#include "main/game/renderbuf.h"
#include "support/args.h"
#include "support/cfile.h"

namespace hudfix {

struct screen_buffer {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200, 0);
  screen scr{};
  screen_buffer() {
    canvas_init(&scr.cv, pixels.data(), BITMAP_LINEAR, 320, 200);
    scr.width = 320;
    scr.height = 200;
    scr.mode = (320 << 16) | 200;
    scr.aspect = 0x13333;
  }
};

class KitScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cfile_set_hog_dir(KVX_DATA_DIR);
    char prog[] = "kvx";
    char* argv[] = {prog};
    args_init(1, argv);
    ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
    game_text_load();
    palette_load_file("default.256");
    static screen_buffer loading;  // the fonts are loaded into a current canvas
    canvas_select(&loading.scr.cv);
    game_fonts_load();
  }
  void SetUp() override {
    Screen = &screen_.scr;
    render_buffers_create(Screen->mode, 320, 200, 0, 0);
    std::memset(Render_buffer_canvas->bm.data, 0,
                static_cast<size_t>(Render_buffer_canvas->bm.row_size) * 200);
    canvas_select(Game_window_canvas);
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
