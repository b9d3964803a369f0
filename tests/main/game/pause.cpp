// The pause screen, its text and times, the keys help and screenshots read
// back by netpbm.
#include "main/game/pause.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/pcx.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/render/frame.h"
#include "platform/key.h"
#include "screen_fixture.h"

namespace {

using screen_test::GameScreen;

// Drives the pause screen, the keys help and the screenshot code through the same globals the game
// uses. SetUp fixes the player record, demo state and screenshot count, because the functions
// under test read them directly. Keys are scripted before a screen is opened, since the call
// returns only once a key closes it. Screenshots land in the fixture's own folder and are decoded
// by an outside program, so the picture is not judged by the code that wrote it.
class Pause : public GameScreen {
 protected:
  void SetUp() override {
    GameScreen::SetUp();
    game_screen(0, COCKPIT_FULL_SCREEN);
    Demo_state = DEMO_STATE_NONE;
    Skill_level = 2;
    Main_loop_mode = MAIN_MODE_GAME;
    Screenshot_count = 0;
    player& p = Player_records[Player_num];
    p.hostages_on_board = 3;
    p.hours_level = 1;
    // With the hour above this is 3600 + 125 = 3725 whole seconds, shown as 1:02:05; the half
    // second must be dropped, not rounded up.
    p.time_level = 125 * F1_0 + F1_0 / 2;
    p.hours_total = 0;
    p.time_total = 59 * F1_0;
  }
  void TearDown() override {
    Skill_level = 0;
    Game_paused = 0;
    GameScreen::TearDown();
  }
  // The file as netpbm reads it: width, height and RGB bytes.
  static std::string ppm_of(const std::string& pcx, int* w, int* h) {
    // If the converter fails, its output has no P6 header, so the scan below falls short and the
    // caller gets an empty string and untrusted sizes.
    const auto r = kvx_test::run_command("pcxtoppm '" + pcx + "' 2>/dev/null");
    int maxval = 0, used = 0;
    // %n stores how many characters were read but does not count as a conversion, so a good header
    // gives 3, not 4.
    if (std::sscanf(r.out.c_str(), "P6 %d %d %d%n", w, h, &maxval, &used) != 3 || maxval != 255)
      return "";
    // Exactly one whitespace byte parts the header from the pixels; skipping more could swallow a
    // first pixel whose value looks like a space.
    return r.out.substr(static_cast<size_t>(used) + 1);
  }
};

TEST(TimeFormat, HoursMinutesSeconds) {
  struct time_case {
    int seconds;
    const char* text;
  };
  // Hours are not padded and may have two digits, minutes and seconds always have two, and a
  // negative time counts as 0.
  const time_case cases[] = {
      {3725, "1:02:05"}, {0, "0:00:00"}, {59, "0:00:59"}, {36000, "10:00:00"}, {-7, "0:00:00"}};
  for (const time_case& c : cases) {
    char out[16];
    time_format(out, sizeof out, c.seconds);
    EXPECT_STREQ(out, c.text) << c.seconds;
  }
  // A short buffer is cut, never overrun.
  char small[5] = "xxxx";
  // The size passed is one less than the array, leaving room for three characters and the NUL; a
  // write one character too long would read "1:02".
  time_format(small, 4, 3725);
  EXPECT_STREQ(small, "1:0");
}

TEST_F(Pause, TheBoxTextWithAndWithoutADemo) {
  char text[PAUSE_TEXT_SIZE];
  pause_text_format(text, sizeof text);
  EXPECT_EQ(std::string(text), std::string("PAUSE\n\nSkill level:  ") +
                                   Game_text[TXT_SKILL_TRAINEE + 2] +
                                   "\nHostages on board:  3\nTime on level: 1:02:05\nTotal time in "
                                   "game: 0:00:59");
  // During playback both time lines go, while the hostages line keeps its line end.
  Demo_state = DEMO_STATE_PLAYBACK;
  pause_text_format(text, sizeof text);
  EXPECT_EQ(std::string(text), std::string("PAUSE\n\nSkill level:  ") +
                                   Game_text[TXT_SKILL_TRAINEE + 2] + "\nHostages on board:  3\n");
  Demo_state = DEMO_STATE_NONE;
  // A skill level from outside (a saved game) names no text past the five.
  for (int skill : {9, -1}) {
    Skill_level = skill;
    pause_text_format(text, sizeof text);
    EXPECT_NE(std::strstr(text, Game_text[skill < 0 ? TXT_SKILL_TRAINEE : TXT_SKILL_INSANE]),
              nullptr)
        << skill;
  }
}

TEST_F(Pause, ThePauseKeyAndEscapeResume) {
  // The second script types a plain key first, which must not end the pause; the key returned is
  // the one that did.
  for (const char* script : {"<PAUSE>", "<A><ESC>"}) {
    key_script_set(script);
    const int key = pause_screen();
    EXPECT_EQ(key, std::strcmp(script, "<PAUSE>") == 0 ? KEY_PAUSE : KEY_ESC) << script;
    EXPECT_EQ(Game_paused, 0);
    // A depth of 0 shows that each stop of the game clock was matched by a start.
    EXPECT_EQ(Game_time_pause_depth, 0);
    // Escape in the pause does not ask to leave the game.
    EXPECT_EQ(Main_loop_mode, MAIN_MODE_GAME);
    EXPECT_STREQ(Boxed_message.text, Pause_text);
  }
}

TEST_F(Pause, AScreenshotIsTheCanvasWithItsPalette) {
  canvas_select(nullptr);
  canvas* screen = Current_canvas;
  // The index moves by 7 per column and 3 per row, so a shifted or swapped row or column shows up
  // as wrong colours.
  for (int y = 0; y < screen->bm.h; ++y)
    for (int x = 0; x < screen->bm.w; ++x)
      bitmap_put_pixel(&screen->bm, x, y, (x * 7 + y * 3) & 0xff);
  const std::vector<uint8_t> before(screen->bm.data,
                                    screen->bm.data + screen->bm.row_size * screen->bm.h);
  uint8_t palette[PALETTE_SIZE];
  // Palette entries stay within 0 to 63, the range of the six-bit levels that the file scales up
  // by 4.
  for (int i = 0; i < PALETTE_SIZE; ++i) palette[i] = static_cast<uint8_t>((i * 5) % 64);
  screen_palette_set(palette);

  // The screen's own font and colours, which the message borrows.
  font* const own_font = Game_fonts[8];
  canvas_set_font(own_font);
  canvas_set_font_colors(17, 23);
  canvas_set_color(42);

  ASSERT_EQ(screenshot_save(0), PCX_ERROR_NONE);
  EXPECT_EQ(std::string(Screenshot_message),
            std::string(Game_text[TXT_SCREENSHOT_SAVED_AS]) + " 'screen00.pcx'");
  EXPECT_EQ(Game_time_pause_depth, 0);
  // The message is gone from the screen again, and what draws on the
  // screen next draws as it did before.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screen->bm.data));
  EXPECT_EQ(Current_canvas, screen);
  EXPECT_EQ(screen->cur_font, own_font);
  EXPECT_EQ(screen->font_fg, 17);
  EXPECT_EQ(screen->font_bg, 23);
  EXPECT_EQ(screen->color, 42);

  int w = 0, h = 0;
  const std::string rgb = ppm_of(files.file("screen00.pcx"), &w, &h);
  ASSERT_EQ(w, screen->bm.w);
  ASSERT_EQ(h, screen->bm.h);
  ASSERT_EQ(rgb.size(), static_cast<size_t>(w * h * 3));
  // Mismatches are counted and checked once, so a bad picture gives one failure and not one per
  // pixel.
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = bitmap_get_pixel(&screen->bm, x, y);
      // Each level is four times the palette's: entry 20 holds 100 % 64 = 36 and must read back as
      // 144.
      for (int k = 0; k < 3; ++k)
        wrong += static_cast<uint8_t>(rgb[static_cast<size_t>((y * w + x) * 3 + k)]) !=
                 palette[c * 3 + k] * 4;
    }
  EXPECT_EQ(wrong, 0);
  screen_palette_set(Game_palette);
}

TEST_F(Pause, ScreenshotsTakeTheNextFreeName) {
  // With 01 taken, the two saves must use 00 and 02, and the count ends one past the last number
  // used.
  kvx_test::write_file(files.file("screen01.pcx"), "kept");
  ASSERT_EQ(screenshot_save(0), PCX_ERROR_NONE);
  ASSERT_EQ(screenshot_save(0), PCX_ERROR_NONE);
  EXPECT_TRUE(std::filesystem::exists(files.path / "screen00.pcx"));
  EXPECT_EQ(kvx_test::read_file(files.file("screen01.pcx")), "kept");
  EXPECT_TRUE(std::filesystem::exists(files.path / "screen02.pcx"));
  EXPECT_NE(std::strstr(Screenshot_message, "screen02.pcx"), nullptr);
  EXPECT_EQ(Screenshot_count, 3);
  // Past 99 the numbers start again at 00; with every name taken the
  // count's own is written.
  Screenshot_count = 100;
  // The count wraps to 00 and finds 00, 01 and 02 on disk, so 03 is the first free name.
  ASSERT_EQ(screenshot_save(0), PCX_ERROR_NONE);
  EXPECT_NE(std::strstr(Screenshot_message, "screen03.pcx"), nullptr);
}

TEST_F(Pause, AFailedScreenshotSaysSo) {
  // Screenshots are written under this folder, so a folder that does not exist makes the save
  // fail.
  cfile_set_hog_dir((files.str() + "/missing").c_str());
  const int rc = screenshot_save(0);
  EXPECT_NE(rc, PCX_ERROR_NONE);
  EXPECT_EQ(std::strstr(Screenshot_message, Game_text[TXT_SCREENSHOT_SAVED_AS]), nullptr)
      << Screenshot_message;
  EXPECT_NE(std::strstr(Screenshot_message, pcx_error_text(rc)), nullptr) << Screenshot_message;
}

TEST_F(Pause, KeysHelpClosesOnEscape) {
  key_script_set("<ESC>");
  keys_help_show_from_menu();
  EXPECT_EQ(key_script_pending(), 0);
  EXPECT_EQ(Game_time_pause_depth, 0);
}

}  // namespace
