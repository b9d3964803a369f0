// The credits: the roles of lines, the fade of the rows, the scrolling and
// its paging after spacer lines on small files and on the kit's text, the
// built-in and scrambled files, and the music around them.
#include "main/menus/credits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "kvx_test.h"
#include "main/assets/asset_fixture.h"
#include "main/assets/text.h"
#include "main/menus/menu_fixture.h"
#include "main/menus/songs.h"
#include "support/cfile.h"

using fixture::DataDir;
using menu_test::MenuScreen;

namespace {

class Credits : public MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    for (const char* f : {"stars.pcx", "credits.256", "default.256", "font1-1.fnt", "font2-2.fnt",
                          "font2-3.fnt", "font3-1.fnt"})
      dir.copy_from_kit(f);
    cfile_set_hog_dir(dir.path().c_str());
    Main_hog.in_use = 0;
    songs_reset();
  }
  void TearDown() override {
    songs_reset();
    MenuScreen::TearDown();
  }
  // A scrambled twin of the lines, as mission credits are stored.
  void write_scrambled(const std::string& name, const std::string& text) {
    std::string out;
    for (char c : text)
      out += c == '\n' ? '\n' : static_cast<char>(text_scramble_byte(static_cast<uint8_t>(c)));
    dir.write(name, out);
  }
  DataDir dir;
};

TEST(CreditsLines, RolesAndShownText) {
  const struct {
    const char* line;
    credits_line_kind kind;
    const char* shown;
  } cases[] = {
      {"; a comment", CREDITS_SKIPPED, nullptr},
      {"%Rkept", CREDITS_NORMAL, "kept"},
      {"%Xgone", CREDITS_SKIPPED, nullptr},
      {"%", CREDITS_SKIPPED, nullptr},
      {"$Title", CREDITS_TITLE, "Title"},
      {"$", CREDITS_TITLE, ""},
      {"*Heading", CREDITS_HEADING, "Heading"},
      {"!", CREDITS_SPACER, ""},
      {"!gap", CREDITS_SPACER, "gap"},
      {"name\tjob", CREDITS_NORMAL, "name\tjob"},
      {"", CREDITS_NORMAL, ""},
  };
  for (const auto& c : cases) {
    const char* shown = nullptr;
    EXPECT_EQ(credits_line_role(c.line, &shown), c.kind) << c.line;
    if (c.shown) {
      EXPECT_STREQ(shown, c.shown) << c.line;
    }
  }
}

TEST(CreditsLines, RowsFadeTowardsTheEdges) {
  EXPECT_EQ(credits_row_fade(0, 200), 1);
  EXPECT_EQ(credits_row_fade(199, 200), 1);
  EXPECT_EQ(credits_row_fade(100, 200), 31);
  EXPECT_EQ(credits_row_fade(240, 480), 31);
  EXPECT_LT(credits_row_fade(20, 200), credits_row_fade(60, 200));
}

TEST_F(Credits, AnEmptyFileScrollsOneScreenOfEmptyLines) {
  write_scrambled("empty.ctb", "");
  credits_screen("empty.ctb");
  EXPECT_EQ(Credits_last_run.cycles, CREDITS_LINES_LOW + 1);
  EXPECT_EQ(Credits_last_run.lines_read, CREDITS_LINES_LOW + 1);
  EXPECT_EQ(Credits_last_run.ended_by_key, 0);
  // Eleven steps of a pixel for each line, the last cycle ends at its first.
  EXPECT_EQ(Credits_last_run.steps, CREDITS_LINES_LOW * 11 + 1);
  // The credits song played, the title song follows.
  EXPECT_EQ(Song_playing, -1) << "no song list here";
}

TEST_F(Credits, SkippedLinesAreNotReadAndSpacersPageOnwards) {
  // Three shown lines: the file gives 3 and then N + 1 empty lines.
  write_scrambled("three.ctb", "; comment\nfirst\n%Xhidden\n%Rshown\n$Title\n");
  credits_screen("three.ctb");
  EXPECT_EQ(Credits_last_run.lines_read, 3 + CREDITS_LINES_LOW + 1);
  EXPECT_EQ(Credits_last_run.cycles, Credits_last_run.lines_read);
  // Two spacers leaving the top take back a whole pitch: one refill reads
  // two lines, so the text runs out a cycle sooner.
  write_scrambled("spacers.ctb", "!\n!\nthird\n");
  credits_screen("spacers.ctb");
  EXPECT_EQ(Credits_last_run.lines_read, 3 + CREDITS_LINES_LOW + 1);
  EXPECT_EQ(Credits_last_run.cycles, Credits_last_run.lines_read - 1);
}

TEST_F(Credits, AMissingMissionFileOrStarPictureShowsNothing) {
  credits_screen("none.ctb");
  EXPECT_EQ(Credits_last_run.steps, 0);
  write_scrambled("one.ctb", "line\n");
  std::remove((dir.path() + "/stars.pcx").c_str());
  credits_screen("one.ctb");
  EXPECT_EQ(Credits_last_run.steps, 0);
}

TEST_F(Credits, WithoutAnyBuiltInFileTheGameEnds) {
  EXPECT_EXIT(
      {
        fixture::fatal_to_stderr();
        kvx_test::stdout_to_stderr();
        credits_screen(nullptr);
      },
      ::testing::ExitedWithCode(1), "Missing CREDITS.TEX and CREDITS.TXB file");
}

TEST_F(Credits, ThePlainFileComesFirstThenItsScrambledTwin) {
  write_scrambled("credits.txb", "a\nb\n");
  credits_screen(nullptr);
  EXPECT_EQ(Credits_last_run.lines_read, 2 + CREDITS_LINES_LOW + 1);
  dir.write("credits.tex", std::string("a\nb\nc\nd\n"));
  credits_screen(nullptr);
  EXPECT_EQ(Credits_last_run.lines_read, 4 + CREDITS_LINES_LOW + 1);
  dir.write("ocredits.tex", std::string("o\n"));
  credits_screen(nullptr);
  EXPECT_EQ(Credits_last_run.lines_read, 1 + CREDITS_LINES_LOW + 1);
}

class KitCredits : public Credits {
 protected:
  void SetUp() override {
    Credits::SetUp();
    cfile_set_hog_dir(KVX_DATA_DIR);
    ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
  }
};

TEST_F(KitCredits, TheKitsTextRunsToItsEndWithTheCreditsSong) {
  credits_screen(nullptr);
  // 21 shown lines (a comment and a '%' line are not), then N + 1 empty
  // ones; four spacers leave the top, so two refills read two lines.
  EXPECT_EQ(Credits_last_run.lines_read, 21 + CREDITS_LINES_LOW + 1);
  EXPECT_EQ(Credits_last_run.cycles, Credits_last_run.lines_read - 2);
  EXPECT_EQ(Credits_last_run.ended_by_key, 0);
  EXPECT_EQ(Song_playing, SONG_NUMBER_TITLE) << "the title song after the credits";
  // The default palette is back.
  const std::string def = kvx_test::read_file(std::string(KVX_DATA_DIR) + "/default.256");
  const std::string cred = kvx_test::read_file(std::string(KVX_DATA_DIR) + "/credits.256");
  ASSERT_GE(def.size(), 768u);
  EXPECT_NE(def.substr(0, 768), cred.substr(0, 768));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Game_palette), 768), def.substr(0, 768));
}

TEST_F(KitCredits, AKeyEndsThemAndTheTextIsDarkerAtTheEdges) {
  // Nine seconds in, the screen is full of text.
  keys("<WAIT 9000>x");
  credits_screen(nullptr);
  EXPECT_EQ(Credits_last_run.ended_by_key, 1);
  EXPECT_GT(Credits_last_run.cycles, CREDITS_LINES_LOW - 2);
  EXPECT_LT(Credits_last_run.cycles, 30);
  // The screen keeps the last frame. Its text pixels (those that differ
  // from the star picture in the credits palette) near the middle outshine
  // those near the top and bottom.
  palette_load_file("credits.256");
  bitmap stars;
  bitmap_clear_data_ptr(&stars);
  uint8_t stars_palette[PALETTE_SIZE];
  ASSERT_EQ(pcx_load("stars.pcx", &stars, BITMAP_LINEAR, stars_palette), PCX_ERROR_NONE);
  bitmap_remap(&stars, stars_palette, -1, -1);
  const bitmap& bm = Screen->cv.bm;
  auto brightest_text = [&](int y0, int y1) {
    int best = -1;
    for (int y = y0; y < y1; y++)
      for (int x = 0; x < bm.w; x++) {
        const uint8_t p = bm.data[y * bm.row_size + x];
        if (p == stars.data[y * stars.row_size + x]) continue;
        const uint8_t* c = &Game_palette[p * 3];
        best = std::max(best, c[0] + c[1] + c[2]);
      }
    return best;
  };
  const int middle = brightest_text(80, 120), top = brightest_text(0, 12),
            bottom = brightest_text(188, 200);
  bitmap_free_data(&stars);
  palette_load_file("default.256");
  ASSERT_GE(top, 0) << "no text near the top";
  ASSERT_GE(bottom, 0) << "no text near the bottom";
  EXPECT_GT(middle, top + 30);
  EXPECT_GT(middle, bottom + 30);
}

}  // namespace
