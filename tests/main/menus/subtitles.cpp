// Movie subtitles: reading the files (plain and scrambled, comments, a
// line cut short), the frames each one shows in, the lines they take, and
// the subtitles over the kit's intro movie.
#include "main/menus/subtitles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/draw.h"
#include "kvx_test.h"
#include "main/menus/movie.h"
#include "menu_fixture.h"

namespace {

using kvx_test::scratch_dir;

class SubtitleFile : public menu_test::KitHogScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    menu_test::set_options({"-subtitles", "-nosound"});
    Movie_hires = 0;
    Game_fonts_hires = 0;
  }
  void TearDown() override {
    subtitles_free();
    movie_libraries_close_all();
    cfile_set_hog_dir(KVX_DATA_DIR);
    menu_test::set_options({});
    MenuScreen::TearDown();
  }
  // Loads the text as a subtitle file of a scratch folder.
  int load_text(const std::string& text, const char* name = "movie.tex") {
    kvx_test::write_file(dir.file(name), text);
    cfile_set_hog_dir(dir.str().c_str());
    return subtitles_load("movie.tex");
  }
  // Pixels of subtitle colour 255 in the rows from y on.
  static int lit_from(int y0, int y1 = 200) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = 0; x < 320; x++) n += bitmap_get_pixel(&Screen->cv.bm, x, y) == 255;
    return n;
  }
  scratch_dir dir;
};

TEST_F(SubtitleFile, TheKitsIntroSubtitlesAreRead) {
  ASSERT_EQ(subtitles_load("intro.tex"), 1);
  ASSERT_EQ(Subtitle_count, 3);
  EXPECT_EQ(Subtitles[0].first_frame, 0);
  EXPECT_EQ(Subtitles[0].last_frame, 11);
  EXPECT_STREQ(Subtitles[0].text, "Far out, the mines of Karvane wake.");
  EXPECT_EQ(Subtitles[2].first_frame, 24);
  EXPECT_STREQ(Subtitles[2].text, "One pilot flies in.");
  // Without "-subtitles" there are none.
  menu_test::set_options({});
  EXPECT_EQ(subtitles_load("intro.tex"), 0);
  EXPECT_EQ(Subtitle_count, 0);
}

TEST_F(SubtitleFile, LinesCommentsAndTheScrambledTwin) {
  struct file_case {
    const char* what;
    std::string text;
    std::vector<std::string> texts;
  };
  const file_case cases[] = {
      {"carriage returns and a last line without a line feed",
       "10 20 Hello world\r\n+30\t40\t  Two  words\r\n50 60 last",
       {"Hello world", "Two  words", "last"}},
      {"comments, whatever follows the ';'", ";0 5 not this\n1 2 this\n; 3 4 nor this\n", {"this"}},
      {"two numbers and no text stop the reading", "1 2 a\n3 4\n5 6 c\n", {"a"}},
      {"a missing last frame stops it too", "1 2 a\n3\n", {"a"}},
  };
  for (const file_case& c : cases) {
    ASSERT_EQ(load_text(c.text), 1) << c.what;
    ASSERT_EQ(Subtitle_count, static_cast<int>(c.texts.size())) << c.what;
    for (size_t i = 0; i < c.texts.size(); i++) EXPECT_EQ(Subtitles[i].text, c.texts[i]) << c.what;
  }
  load_text("10 20 Hello world\n+30\t40\t  x\n");
  EXPECT_EQ(Subtitles[1].first_frame, 30);
  EXPECT_EQ(Subtitles[1].last_frame, 40);
  // Only the scrambled twin: read and decoded line by line.
  std::string twin;
  for (char ch : std::string("; scrambled\n7 9 Twin text\n"))
    twin += ch == '\n' ? '\n' : static_cast<char>(text_scramble_byte(static_cast<uint8_t>(ch)));
  kvx_test::write_file(dir.file("twin.TXB"), twin);
  ASSERT_EQ(subtitles_load("twin.tex"), 1);
  ASSERT_EQ(Subtitle_count, 1);
  EXPECT_EQ(Subtitles[0].first_frame, 7);
  EXPECT_STREQ(Subtitles[0].text, "Twin text");
  // Neither form: none, silently.
  EXPECT_EQ(subtitles_load("none.tex"), 0);
  EXPECT_EQ(Subtitle_count, 0);
  // More than the table holds: the first MAX_SUBTITLES.
  std::string many;
  for (int i = 0; i < MAX_SUBTITLES + 20; i++)
    many += std::to_string(i) + " " + std::to_string(i) + " s\n";
  load_text(many);
  EXPECT_EQ(Subtitle_count, MAX_SUBTITLES);
}

TEST_F(SubtitleFile, EachShowsFromItsFirstToItsLastFrameAndTheRestMoveUp) {
  ASSERT_EQ(load_text("10 20 Hello world\n15 30 Second line\n"), 1);
  canvas_select(nullptr);
  // The kit's 7-pixel font: lines 8 apart, the first at 200 - 24 - 5.
  subtitles_draw(0);
  EXPECT_EQ(Subtitle_line_step, 8);
  const int top = 200 - 3 * 8 - 5;
  // Each frame draws over a fresh picture, as the movie does.
  auto frame = [&](int n) {
    canvas_clear(7);
    subtitles_draw(n);
  };
  for (int n = 1; n < 10; n++) {
    frame(n);
    EXPECT_EQ(lit_from(0), 0) << n;
  }
  frame(10);
  EXPECT_GT(lit_from(top, top + 8), 0);
  EXPECT_EQ(lit_from(top + 8), 0);
  frame(15);
  const int both_second = lit_from(top + 9, top + 17);
  EXPECT_GT(lit_from(top, top + 8), 0);
  EXPECT_GT(both_second, 0);
  frame(20);
  EXPECT_GT(lit_from(top + 9, top + 17), 0);
  // Frame 21: the first has ended, the area is cleared and the second
  // takes the first line.
  canvas_clear(7);
  subtitles_draw(21);
  EXPECT_EQ(bitmap_get_pixel(&Screen->cv.bm, 0, top), 0);
  EXPECT_EQ(bitmap_get_pixel(&Screen->cv.bm, 319, 199), 0);
  EXPECT_EQ(bitmap_get_pixel(&Screen->cv.bm, 0, top - 1), 7);
  EXPECT_GT(lit_from(top, top + 8), 0);
  EXPECT_EQ(lit_from(top + 9), 0);
  frame(31);
  EXPECT_EQ(lit_from(0), 0);
}

TEST_F(SubtitleFile, FourAtOnceAreFatal) {
  ASSERT_EQ(load_text("0 9 a\n1 9 b\n2 9 c\n3 9 d\n"), 1);
  canvas_select(nullptr);
  subtitles_draw(0);
  subtitles_draw(1);
  subtitles_draw(2);
  EXPECT_DEATH(
      {
        kvx_test::stdout_to_stderr();
        subtitles_draw(3);
      },
      "Too many active subtitles!");
}

TEST_F(SubtitleFile, TheyShowOverTheKitsIntroMovie) {
  // The intro's last frames show its third subtitle at the bottom; without
  // subtitles the movie alone leaves no subtitle colour there.
  movie_libraries_init();
  int lit[2] = {};
  for (int with = 0; with < 2; with++) {
    menu_test::set_options(with ? std::vector<std::string>{"-subtitles", "-nosound"}
                                : std::vector<std::string>{"-nosound"});
    subtitles_load("intro.tex");
    EXPECT_EQ(Subtitle_count, with ? 3 : 0);
    ASSERT_EQ(play_movie("intro.mve", 1), 1);
    lit[with] = lit_from(200 - 29, 200 - 21);
    subtitles_free();
  }
  EXPECT_EQ(lit[0], 0);
  EXPECT_GT(lit[1], 20);
}

}  // namespace
