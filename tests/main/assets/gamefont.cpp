// Game fonts and level palettes.
#include "main/assets/gamefont.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "asset_fixture.h"
#include "graphics/font.h"
#include "graphics/gr.h"
#include "main/assets/piggy.h"
#include "main/assets/text.h"

using fixture::DataDir;

namespace {

// Fonts are loaded into the current canvas.
void select_canvas() {
  // Both objects are static because the canvas stays selected after this function returns, and the
  // tests go on reading it through `Current_canvas`. The pixels also survive from one call to the
  // next, so a test that inspects them has to clear them first.
  static uint8_t pixels[320 * 200];
  static canvas cv;
  canvas_init(&cv, pixels, BITMAP_LINEAR, 320, 200);
  canvas_select(&cv);
}

// Even indices hold the low-resolution fonts, and each odd index holds the high-resolution partner
// of the one before. The tests use the same index here and in `Game_fonts`, so the order matters:
// leaving out entry 5, font2-2h.fnt, must leave `Game_fonts[5]` null.
const char* const Fonts[] = {"font1-1.fnt", "font1-1h.fnt", "font2-1.fnt", "font2-1h.fnt",
                             "font2-2.fnt", "font2-2h.fnt", "font2-3.fnt", "font2-3h.fnt",
                             "font3-1.fnt", "font3-1h.fnt"};

TEST(GameFonts, KitFontsLoadInPairs) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  select_canvas();
  game_fonts_load();
  for (font* f : Game_fonts) EXPECT_NE(f, nullptr);
  EXPECT_EQ(Game_fonts_hires_available, 1);
  font* first = Game_fonts[0];
  game_fonts_load();  // once only
  // An unchanged pointer shows that the second call kept the font already loaded.
  EXPECT_EQ(Game_fonts[0], first);
  game_fonts_free();
  for (font* f : Game_fonts) EXPECT_EQ(f, nullptr);
}

TEST(GameFonts, MissingHighResolutionFontKeepsTheLowOnes) {
  DataDir dir;
  for (int i = 0; i < 10; i++)
    if (i != 5) dir.copy_from_kit(Fonts[i]);
  select_canvas();
  game_fonts_load();
  for (int i = 0; i < 10; i += 2) EXPECT_NE(Game_fonts[i], nullptr);
  EXPECT_EQ(Game_fonts[5], nullptr);
  // A single missing high-resolution font clears the flag for the whole set, while the five
  // low-resolution fonts stay usable.
  EXPECT_EQ(Game_fonts_hires_available, 0);
  game_fonts_free();
}

TEST(GameFontsDeathTest, MissingLowResolutionFontIsFatal) {
  DataDir dir;
  for (int i = 0; i < 10; i++)
    if (i != 4) dir.copy_from_kit(Fonts[i]);
  // The statement runs in a child process, so neither the exit nor the changed error handling
  // reaches the tests that follow.
  EXPECT_EXIT(
      {
        fixture::fatal_to_stderr();
        select_canvas();
        game_fonts_load();
      },
      ::testing::ExitedWithCode(1), "Cannot load the game font <font2-2.fnt>");
}

// Counts calls of the palette change hook. The hook is a lambda without captures, so its counter
// must have static storage.
int Changes = 0;

class LevelPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f :
         {"durozi.pig", "karvane2.ham", "karvane2.s11", "durozi.256", "default.256"})
      dir.copy_from_kit(f);
    dir.copy_from_kit("default.256");
    // These copies form a second level palette with an archive of its own. Being a copy of
    // durozi.pig, other.pig holds the same number of bitmaps, which an archive switch requires.
    std::filesystem::copy_file(dir.path() + "/default.256", dir.path() + "/other.256");
    std::filesystem::copy_file(dir.path() + "/durozi.pig", dir.path() + "/other.pig");
    fixture::set_args({});
    fixture::count_warnings();
    ASSERT_EQ(piggy_startup(), 1);
    // Forgetting both names after start-up makes the first load of a test count as a new palette,
    // even if start-up had already loaded that one.
    palette_forget_last_loaded();
    palette_forget_archive_name();
    palette_add_change_hook([] { Changes++; });
    // Zeroed last, so that changes made during start-up or by an earlier test are not counted.
    Changes = 0;
  }
  void TearDown() override {
    piggy_shutdown();
    clear_warning_hook();
  }
  DataDir dir;
};

TEST_F(LevelPalette, LoadsOnceAndKeepsTheArchiveOfItsName) {
  ASSERT_EQ(palette_load_named("durozi.256", 1, 1), 1);
  EXPECT_STREQ(Palette_last_loaded, "durozi.256");
  EXPECT_STREQ(Palette_archive_name, "durozi.256");
  EXPECT_STREQ(Piggy_pig_name, "durozi.pig");
  EXPECT_EQ(Changes, 1);
  std::vector<uint8_t> file = fixture::read_file(dir.path() + "/durozi.256");
  EXPECT_EQ(std::memcmp(Game_palette, file.data(), PALETTE_SIZE), 0);
  EXPECT_EQ(std::memcmp(Palette_derived_copy, Game_palette, PALETTE_SIZE), 0);
  // The same name again changes nothing.
  palette_load_named("DUROZI.256", 1, 1);
  // Names are compared without regard to case, so the upper-case spelling counts as already
  // loaded.
  EXPECT_EQ(Changes, 1);
  // Another palette without the archive flag keeps the archive.
  palette_load_named("default.256", 0, 1);
  EXPECT_EQ(Changes, 2);
  EXPECT_STREQ(Palette_archive_name, "durozi.256");
  // A null name means the archive's palette.
  palette_load_named(nullptr, 0, 1);
  EXPECT_STREQ(Palette_last_loaded, "durozi.256");
  EXPECT_EQ(fixture::Warnings, 0);
}

TEST_F(LevelPalette, AnotherLevelPaletteSwitchesToItsArchive) {
  palette_load_named("durozi.256", 1, 1);
  // Bitmap 1 is made resident first; otherwise the paged-out check below would hold even if the
  // switch had evicted nothing.
  piggy_make_bitmap_resident(1);
  palette_load_named("other.256", 1, 1);
  EXPECT_STREQ(Piggy_pig_name, "other.pig");
  EXPECT_STREQ(Palette_archive_name, "other.256");
  EXPECT_EQ(Piggy_bitmaps[1].flags, BITMAP_PAGED_OUT);
  // -2 only records the archive's palette name.
  palette_load_named("durozi.256", -2, 1);
  EXPECT_STREQ(Palette_archive_name, "durozi.256");
  // The recorded name and the open archive now differ: -2 changes the first and leaves the second
  // alone.
  EXPECT_STREQ(Piggy_pig_name, "other.pig");
}

TEST_F(LevelPalette, PathsAreRefusedForTheLevelPalette) {
  palette_load_named("../etc/passwd.256", 1, 1);
  EXPECT_EQ(fixture::Warnings, 1);
  EXPECT_STREQ(Palette_last_loaded, "durozi.256");
  palette_load_named("a_very_long_palette_name.256", 0, 1);
  // The count is cumulative, so this is one further warning. The 28-character name is refused
  // although the archive flag is 0.
  EXPECT_EQ(fixture::Warnings, 2);
}

TEST_F(LevelPalette, StartUpDrawsTheLoadingLine) {
  for (const char* f : Fonts) dir.copy_from_kit(f);
  dir.copy_from_kit("karvane.tex");
  game_text_load();
  palette_load_named("durozi.256", 1, 1);
  select_canvas();
  // Cleared because the static pixel buffer may still hold what an earlier test drew.
  std::memset(Current_canvas->bm.data, 0, 320 * 200);
  game_fonts_load();
  // The start-up in `SetUp` ran before this test had loaded its texts and fonts. Shutting down and
  // starting again repeats it with both in place and a canvas selected.
  piggy_shutdown();
  ASSERT_EQ(piggy_startup(), 1);
  int grey = palette_closest_color(20, 20, 20), lit = 0, elsewhere = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      bool on = Current_canvas->bm.data[y * 320 + x] == grey;
      if (y >= 180 && y < 200)
        lit += on;
      else
        elsewhere += on;
    }
  // The line may light pixels only in the bottom 20 rows, 180 to 199.
  EXPECT_GT(lit, 20);
  EXPECT_EQ(elsewhere, 0);
  game_fonts_free();
  game_text_free();
}

TEST_F(LevelPalette, RebuildMakesFadeLevelFourteen) {
  palette_load_named("durozi.256", 1, 1);
  palette_update_derived(1);
  // The factor 0.4375 is 14/32, and t rounds halves up: a component of 40 gives 17.5 and becomes
  // 18. Row 14 of the table starts at 14 * 256, and colour c has its three components from byte 3
  // * c on.
  for (int c : {0, 17, 100, 200, 255}) {
    auto t = [](int v) { return static_cast<int>(std::floor(0.4375 * v + 0.5)); };
    int want = palette_closest_color(t(Game_palette[3 * c]), t(Game_palette[3 * c + 1]),
                                     t(Game_palette[3 * c + 2]));
    EXPECT_EQ(Fade_table[14 * 256 + c], want) << c;
  }
}

int Screen_plays = 0;
int Menu_remaps = 0;

// The game's hooks: the screen's pixels follow a new palette only while the
// game says the screen shows play and the caller does not keep the screen;
// every derived update remaps the menu background.
TEST_F(LevelPalette, TheGameDecidesWhetherTheScreenFollowsANewPalette) {
  std::vector<uint8_t> swapped = fixture::read_file(dir.path() + "/durozi.256");
  // Bytes 3 to 5 trade places with 6 to 8. A pixel that keeps its visible colour across the two
  // palettes must therefore change its index from 1 to 2 or back.
  for (int k = 0; k < 3; k++) std::swap(swapped[3 + k], swapped[6 + k]);  // colours 1 and 2
  {
    std::FILE* f = std::fopen((dir.path() + "/swapped.256").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(swapped.data(), 1, swapped.size(), f), swapped.size());
    std::fclose(f);
  }
  uint8_t pixels[2] = {1, 2};
  screen s{};
  canvas_init(&s.cv, pixels, BITMAP_LINEAR, 2, 1);
  // The test screen lives on the stack, so the global pointer is put back before the function
  // ends.
  screen* const saved = Screen;
  Screen = &s;
  palette_set_game_hooks([] { return Screen_plays; }, [] { Menu_remaps++; });
  Menu_remaps = 0;
  Screen_plays = 1;
  palette_load_named("durozi.256", 0, 1);  // the screen is kept
  EXPECT_EQ(pixels[0], 1);
  Screen_plays = 0;
  palette_load_named("swapped.256", 0, 0);  // not in play
  EXPECT_EQ(pixels[0], 1);
  Screen_plays = 1;
  palette_load_named("durozi.256", 0, 0);
  EXPECT_EQ(pixels[0], 2);
  EXPECT_EQ(pixels[1], 1);
  // One remap for each of the three loads, including the two that left the screen's pixels alone.
  EXPECT_EQ(Menu_remaps, 3);
  palette_update_derived(0);
  EXPECT_EQ(Menu_remaps, 4);
  palette_set_game_hooks(nullptr, nullptr);
  palette_load_named("swapped.256", 0, 0);
  // Without hooks a load neither touches the screen's pixels nor remaps the menu background.
  EXPECT_EQ(pixels[0], 2);
  EXPECT_EQ(Menu_remaps, 4);
  Screen = saved;
}

}  // namespace
