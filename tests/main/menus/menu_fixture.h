// The screen the menu tests draw on: the display headless at 320 x 200, the
// kit's palette and fonts, a clock that moves only when read and keys typed
// by a script.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/startup.h"
#include "main/menus/menu.h"
#include "platform/display.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/args.h"
#include "support/cfile.h"

namespace menu_test {

// One millisecond passes at every reading.
inline uint32_t Fake_ms = 1000;
inline uint32_t fake_clock() { return Fake_ms++; }

// Keys the script gives before a pass finds none: the menu is stuck.
inline int Idle_passes = 0;

class MenuScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char arg0[] = "kvx";
    char* argv[] = {arg0};
    args_init(1, argv);
    cfile_set_hog_dir(KVX_DATA_DIR);
    game_text_load();
    // The display sets no 640 x 480 mode: menus are low resolution.
    Menu_hires = Art_hires = 0;
    if (!Screen) {
      ASSERT_EQ(video_init(), 0);
      ASSERT_EQ(video_set_mode(SCREEN_MODE_320x200), 0);
    }
    palette_load_file("default.256");
    canvas_select(nullptr);
    game_fonts_load();
    screen_palette_set(Game_palette);
  }
  // A dialog that waits for keys the script does not give would hang the
  // test: it ends instead.
  static void hung(int) {
    static const char text[] = "\nthe test waited for keys that never came\n";
    if (write(2, text, sizeof text - 1) < 0) _exit(3);
    _exit(3);
  }
  void SetUp() override {
    std::signal(SIGALRM, hung);
    alarm(60);
    cfile_set_hog_dir(KVX_DATA_DIR);
    timer_set_clock(fake_clock);
    key_script_set("");
    key_clear_all();
    Menu_allowed_chars = nullptr;
    Menu_reorder_mode = 0;
    Menu_picture_mode = 0;
    canvas_select(nullptr);
  }
  void TearDown() override {
    alarm(0);
    EXPECT_EQ(key_script_pending(), 0) << "keys left over";
    key_script_set("");
    timer_set_clock(nullptr);
  }
  // The keys the next dialogs read.
  static void keys(const char* script) { ASSERT_GE(key_script_set(script), 0) << script; }
};

// The screen with the kit's main hog open as well (texts, briefings and
// subtitles that live in it).
class KitHogScreen : public MenuScreen {
 protected:
  static void SetUpTestSuite() {
    MenuScreen::SetUpTestSuite();
    ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
  }
};

// The command line: "kvx" and the options.
inline void set_options(std::vector<std::string> list) {
  static std::vector<std::string> keep;
  static std::vector<char*> argv;
  keep = std::move(list);
  keep.insert(keep.begin(), "kvx");
  argv.clear();
  for (std::string& s : keep) argv.push_back(s.data());
  args_init(static_cast<int>(argv.size()), argv.data());
}

// A menu_callback that ends a menu whose script is used up and that has had
// no key for many passes (so that a test fails instead of hanging), after
// calling the test's own callback.
inline menu_callback Inner_callback = nullptr;
inline void guard_callback(int n, menu_item* items, int* key, int citem) {
  if (Inner_callback) Inner_callback(n, items, key, citem);
  if (*key == 0 && key_script_pending() == 0) {
    if (++Idle_passes > 2000) {
      ADD_FAILURE() << "the menu waited for more keys";
      *key = MENU_KEY_CLOSE;
    }
  } else {
    Idle_passes = 0;
  }
}

// Runs a menu through the guard.
inline int run_menu(const char* script, int n, menu_item* items, int first = 0,
                    menu_callback cb = nullptr, const char* title = nullptr,
                    const char* subtitle = nullptr, int tiny = 0) {
  EXPECT_GE(key_script_set(script), 0) << script;
  Inner_callback = cb;
  Idle_passes = 0;
  const int r =
      menu_run_full(title, subtitle, n, items, guard_callback, first, nullptr, -1, -1, tiny);
  Inner_callback = nullptr;
  return r;
}

}  // namespace menu_test
