// The main menu: its items, Escape, the idle callback, the skill menu, and
// the glyphs the menus draw in the kit's fonts.
#include "main/menus/mainmenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/font.h"
#include "graphics/pcx.h"
#include "main/assets/asset_fixture.h"
#include "main/game/gameseq.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/game/startup.h"
#include "main/menus/menu_fixture.h"
#include "platform/display.h"

using fixture::DataDir;
using menu_test::MenuScreen;

namespace {

class MainMenu : public MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    // The colour fonts are read again when the menu picture's palette comes.
    for (const char* f : {"menu.pcx", "scores.pcx", "default.256", "font1-1.fnt", "font1-1h.fnt",
                          "font2-1.fnt", "font2-1h.fnt", "font2-2.fnt", "font2-2h.fnt",
                          "font2-3.fnt", "font2-3h.fnt", "font3-1.fnt", "font3-1h.fnt"})
      dir.copy_from_kit(f);
    cfile_set_hog_dir(dir.path().c_str());
    std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "menu");
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
  }
  DataDir dir;
};

TEST_F(MainMenu, ItemsWithAndWithoutTheOrderPicture) {
  menu_item items[MAIN_MENU_MAX_ITEMS];
  int codes[MAIN_MENU_MAX_ITEMS], n = 0;
  main_menu_build(items, codes, &n);
  const int plain[] = {OPTION_NEW_GAME,     OPTION_LOAD_GAME, OPTION_OPTIONS,
                       OPTION_CHANGE_PILOT, OPTION_VIEW_DEMO, OPTION_HIGH_SCORES,
                       OPTION_CREDITS,      OPTION_QUIT,      OPTION_LOAD_LEVEL};
  ASSERT_EQ(n, 9);
  for (int i = 0; i < n; i++) EXPECT_EQ(codes[i], plain[i]);
  EXPECT_STREQ(items[0].text, Game_text[TXT_NEW_GAME]);
  EXPECT_STREQ(items[8].text, "  Load level...");
  dir.write("orderk2.pcx", std::string("x"));
  main_menu_build(items, codes, &n);
  ASSERT_EQ(n, 10);
  EXPECT_EQ(codes[6], OPTION_ORDER);
  EXPECT_EQ(codes[7], OPTION_CREDITS);
  // A multiplayer game has no level loading, and still the plain menu.
  Game_mode_flags = 0x20;
  main_menu_build(items, codes, &n);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(codes[8], OPTION_QUIT);
}

TEST_F(MainMenu, EscapeDoesNothingAndQuitEndsTheLoop) {
  keys("<ESC><ESC>q<ENTER>");
  main_menu_loop();
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_QUIT);
  EXPECT_EQ(Main_menu_choice, 7);
}

TEST_F(MainMenu, IdleTimeClosesTheMenuForTheMovie) {
  int key = 0;
  Key_last_time = timer_get_fix_seconds();
  main_menu_idle_callback(0, nullptr, &key, 0);
  EXPECT_EQ(key, 0);
  key = KEY_ESC;
  main_menu_idle_callback(0, nullptr, &key, 0);
  EXPECT_EQ(key, 0);
  // No demos: after 25 seconds the intro movie, and the menu closes
  // without restoring the screen.
  Key_last_time = timer_get_fix_seconds() - 26 * F1_0;
  main_menu_idle_callback(0, nullptr, &key, 0);
  EXPECT_EQ(key, MENU_KEY_CLOSE_NO_RESTORE);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
}

TEST_F(MainMenu, ADifferentSkillIsStoredInThePilot) {
  Skill_level = 1;
  Default_difficulty = 1;
  keys("<DOWN><ENTER>");
  EXPECT_EQ(difficulty_menu(), 1);
  EXPECT_EQ(Skill_level, 2);
  EXPECT_EQ(Default_difficulty, 2);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/menu.plr"));
  keys("<ESC>");
  EXPECT_EQ(difficulty_menu(), 0);
  EXPECT_EQ(Skill_level, 2);
}

TEST_F(MainMenu, UnknownOptionsAreFatal) {
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        do_option(18);
      },
      ::testing::ExitedWithCode(1), "Unknown option 18 in do_option");
}

// Every glyph a menu draws is in the fonts that draw it: the menu glyphs in
// the item fonts, the scroll arrows in the current-item font, the
// characters of the texts the menus show in every menu font.
// The version at the bottom right is drawn whole where the device shows
// it: two columns clear of the last canvas column the device screen takes.
TEST_F(MainMenu, TheVersionStaysOnTheDeviceScreen) {
  keys("q<ENTER>");
  main_menu_loop();
  bitmap picture;
  bitmap_clear_data_ptr(&picture);
  uint8_t palette[768];
  ASSERT_EQ(pcx_load("menu.pcx", &picture, BITMAP_LINEAR, palette), PCX_ERROR_NONE);
  ASSERT_EQ(picture.w, Screen->width);
  int rows[DEVICE_HEIGHT], cols[DEVICE_WIDTH];
  display_pattern(Screen->width, Screen->height, rows, cols);
  const int shown_right = cols[DEVICE_WIDTH - 1] + 1;
  const int h = Game_fonts[0]->height;
  const int top = Screen->height - h - 2;
  int changed_near_edge = 0, changed_in_text = 0;
  for (int y = top; y < top + h; y++) {
    for (int x = Screen->width - 48; x < Screen->width; x++) {
      const bool changed =
          bitmap_get_pixel(&Screen->cv.bm, x, y) != bitmap_get_pixel(&picture, x, y);
      (x >= shown_right - 2 ? changed_near_edge : changed_in_text) += changed;
    }
  }
  bitmap_free_data(&picture);
  EXPECT_GT(changed_in_text, 0) << "no version was drawn";
  EXPECT_EQ(changed_near_edge, 0) << "the version runs past what the device shows";
}

TEST_F(MainMenu, TheKitsFontsHoldTheMenuGlyphs) {
  for (int index : {2, 3, 4, 5, 6, 7}) {
    const font* f = Game_fonts[index];
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->flags & FONT_PROPORTIONAL);
    for (int c = 0x7f; c <= 0x88; c++) {
      ASSERT_GE(c, f->first) << index;
      ASSERT_LE(c, f->last) << index;
      int ink = 0;
      canvas* cv = canvas_create(40, 40);
      canvas* prev = canvas_select(cv);
      canvas_set_font(const_cast<font*>(f));
      canvas_set_font_colors(1, -1);
      const char s[2] = {static_cast<char>(c), 0};
      draw_string(0, 0, s);
      for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) ink += bitmap_get_pixel(&cv->bm, x, y) != 0;
      canvas_select(prev);
      canvas_free(cv);
      EXPECT_GT(ink, 0) << "glyph 0x" << std::hex << c << " of font " << std::dec << index;
    }
  }
}

}  // namespace
