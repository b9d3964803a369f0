// Briefings: the two forms of the file, its messages, the interpreter's
// codes and pages, the typing, the built-in screens of first-generation
// missions, broken scripts, and the real program showing the kit's first
// level briefing.
#include "main/menus/briefing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/pcx.h"
#include "kvx_test.h"
#include "main/game/device_frames.h"
#include "main/game/mission.h"
#include "main/menus/movie.h"
#include "menu_fixture.h"

namespace {

using kvx_test::scratch_dir;
namespace fs = std::filesystem;

class Briefing : public menu_test::KitHogScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    Mission_current_index = -1;
    Skip_briefings = 0;
    for (const char* p : {"brief01.pcx", "brief02.pcx"})
      fs::copy_file(fs::path(KVX_DATA_DIR) / p, dir.path / p);
    cfile_set_hog_dir(dir.str().c_str());
  }
  void TearDown() override {
    Mission_current_index = -1;
    Mission_list[0].generation = 2;
    cfile_set_hog_dir(KVX_DATA_DIR);
    MenuScreen::TearDown();
  }
  // Runs the text as the briefing of level 1 (message 1) with the keys
  // (by default: Space, asked for after the picture's code, turns the
  // typing off, Enter ends the message); the screen it leaves.
  std::vector<uint8_t> run(const std::string& page, const char* script = "<SPC><ENTER>") {
    kvx_test::write_file(dir.file("test.tex"), "$S 1\n$Z brief01.pcx\n" + page + "$S 2\n");
    keys(script);
    briefing_run("test.tex", 1);
    EXPECT_EQ(key_script_pending(), 0) << "keys left after " << page;
    return screen();
  }
  static std::vector<uint8_t> screen() {
    const bitmap& bm = Screen->cv.bm;
    std::vector<uint8_t> px;
    for (int y = 0; y < bm.h; y++)
      for (int x = 0; x < bm.w; x++)
        px.push_back(static_cast<uint8_t>(bitmap_get_pixel(&bm, x, y)));
    return px;
  }
  static int count(const std::vector<uint8_t>& px, int colour) {
    int n = 0;
    for (uint8_t p : px) n += p == colour;
    return n;
  }
  scratch_dir dir;
};

TEST_F(Briefing, BothFormsOfTheFileAndItsMessages) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  std::string text;
  ASSERT_EQ(briefing_load_text("robot.tex", &text), 1);
  const char* m1 = briefing_find_message(text, 1);
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(std::string(m1).rfind("$Z brief01.pcx\n", 0), 0u);
  const char* m3 = briefing_find_message(text, 3);
  ASSERT_NE(m3, nullptr);
  EXPECT_NE(std::string(m3).find("LEVEL 3"), std::string::npos);
  EXPECT_EQ(briefing_find_message(text, 0), text.c_str());
  EXPECT_EQ(briefing_find_message(text, 9), nullptr);
  // The kit's ending comes only scrambled: the twin of "ending2.tex".
  ASSERT_EQ(briefing_load_text("ending2.tex", &text), 1);
  EXPECT_NE(text.find("$S 1\n$Z brief02.pcx\n"), std::string::npos);
  EXPECT_NE(text.find("THE MINES ARE QUIET"), std::string::npos);
  EXPECT_EQ(briefing_load_text("nothere.tex", &text), 0);
  // Carriage returns go.
  kvx_test::write_file(dir.file("cr.tex"), "a\r\n$S 1\r\nb\r\n");
  cfile_set_hog_dir(dir.str().c_str());
  ASSERT_EQ(briefing_load_text("cr.tex", &text), 1);
  EXPECT_EQ(text, "a\n$S 1\nb\n");
  EXPECT_STREQ(briefing_find_message(text, 1), "b\n");
}

TEST_F(Briefing, CodesAndLayoutCharacters) {
  // w: the width of an 'x' in the kit's briefing font.
  canvas_set_font(Game_fonts[8]);
  int w = 0, h = 0, average = 0;
  font_string_size("x", &w, &h, &average);
  ASSERT_GT(w, 0);
  const std::string stop = "$T " + std::to_string(8 * w) + "\n";
  // The area is 290 wide from x 13: a character past it goes below.
  const size_t per_line = 290 / w + 1;
  struct same {
    const char* what;
    std::string a, b;
  };
  const same cases[] = {
      {"a backslash joins two lines", "AB\\\nCD\n", "ABCD\n"},
      {"a ';' line is a comment", "A;B\n;hidden\nC\n", "A;B\nC\n"},
      {"$A and unknown codes print nothing", "A$AB$QC\n", "ABC\n"},
  };
  for (const same& c : cases) EXPECT_EQ(run(c.a), run(c.b)) << c.what;
  // Where the text ends (the page's last character is right before "$S").
  struct ends {
    const char* what;
    std::string page;
    int x, y;
  };
  const ends positions[] = {
      {"a tab before the stop moves to it", stop + "\tx", 13 + 9 * w, 132},
      {"a tab from two characters in", stop + "xx\tx", 13 + 9 * w, 132},
      {"a tab past the stop does nothing", stop + "xxxxxxxxx\tx", 13 + 10 * w, 132},
      {"a line longer than the area goes on below", std::string(per_line + 5, 'x'), 13 + 5 * w,
       140},
      {"a line feed", "xx\nx", 13 + w, 140},
      {"a joined line feed", "xx\\\nx", 13 + 3 * w, 132},
  };
  for (const ends& c : positions) {
    run(c.page);
    EXPECT_EQ(Briefing_text_x, c.x) << c.what;
    EXPECT_EQ(Briefing_text_y, c.y) << c.what;
  }
  // ';' inside a line is printed.
  EXPECT_NE(run("A;B\n"), run("AB\n"));
  EXPECT_NE(run("A;B\n"), run("A\n"));
  // $C 3 selects colour pair 2; the text is drawn in it.
  const std::vector<uint8_t> green = run("XXXX\n");
  EXPECT_GT(count(green, Briefing_colors[0]), 20);
  const std::vector<uint8_t> blue = run("$C 3\nXXXX\n");
  EXPECT_EQ(Briefing_color, 2);
  EXPECT_GT(count(blue, Briefing_colors[2]), 20);
  EXPECT_EQ(count(blue, Briefing_colors[0]), count(run(""), Briefing_colors[0]));
  // Out-of-range colours and screens are ignored.
  EXPECT_EQ(run("$C 99\n$U 500\nXXXX\n"), green);
}

TEST_F(Briefing, TypingTakesAFifteenthOfASecondACharacterUnlessSkipped) {
  canvas_select(nullptr);
  canvas_set_font(Game_fonts[8]);
  briefing_put_char('a', BRIEFING_TYPING, -1, 0);
  const uint32_t t0 = menu_test::Fake_ms;
  for (int i = 0; i < 30; i++) briefing_put_char('a', BRIEFING_TYPING, -1, 0);
  const uint32_t typed = menu_test::Fake_ms - t0;
  EXPECT_GE(typed, 1990u);
  EXPECT_LE(typed, 2200u);
  // Without the delay there is no wait.
  const uint32_t t1 = menu_test::Fake_ms;
  for (int i = 0; i < 30; i++) briefing_put_char('a', 0, -1, 0);
  EXPECT_LT(menu_test::Fake_ms - t1, 100u);

  // Space shows the rest of the page at once: the same page, long before
  // the typing would have ended.
  const std::string page = std::string(30, 'x') + "\n";
  uint32_t start = menu_test::Fake_ms;
  const std::vector<uint8_t> typed_page = run(page, "<WAIT 2500><ENTER>");
  const uint32_t slow = menu_test::Fake_ms - start;
  start = menu_test::Fake_ms;
  const std::vector<uint8_t> skipped_page = run(page, "<SPC><ENTER>");
  const uint32_t fast = menu_test::Fake_ms - start;
  EXPECT_EQ(typed_page, skipped_page);
  EXPECT_GT(slow, fast + 1800);
}

TEST_F(Briefing, PagesEndAndEscapeEndsTheBriefing) {
  // $P ends the first page; the second starts on the picture again, at
  // the area's top (a line below where the first began). The typing is on
  // again on the second page: Space is asked for again.
  const std::vector<uint8_t> second = run("XXXX\n$P\nYYYY\n", "<SPC><ENTER><SPC><ENTER>");
  EXPECT_EQ(second, run("\nYYYY\n"));
  // Escape at the first page's end: the second is never shown.
  EXPECT_EQ(run("XXXX\n$P\nYYYY\n", "<SPC><ESC>"), run("XXXX\n"));
  // Escape while typing stops there; Enter while typing shows the page.
  EXPECT_NE(run("XXXXXXXX\n", "<WAIT 200><ESC>"), run("XXXXXXXX\n"));
  EXPECT_EQ(run("XXXXXXXX\n", "<ENTER><ENTER>"), run("XXXXXXXX\n"));
  // A message without "$S" ends with the text.
  kvx_test::write_file(dir.file("open.tex"), "$S 1\n$Z brief01.pcx\nXXXX\n");
  keys("<SPC><ENTER>");
  briefing_run("open.tex", 1);
  EXPECT_EQ(screen(), run("XXXX\n"));
  // "-noscreens", a missing file and a null name show nothing and read no
  // key.
  Skip_briefings = 1;
  keys("");
  briefing_run("test.tex", 1);
  Skip_briefings = 0;
  briefing_run("nothere.tex", 1);
  briefing_run(nullptr, 1);
}

TEST_F(Briefing, ThePageFillsItsAreaThenStartsAgainAtTheTop) {
  // Nine lines fill the kit's area (132 to 196 in steps of 8, its bottom
  // at 199); the tenth starts afresh on the picture at the area's top, 140,
  // without a key.
  std::string nine;
  for (int i = 0; i < 9; i++) {
    nine += 'L';
    nine += std::to_string(i);
    nine += '\n';
  }
  EXPECT_EQ(run(nine + "Z\n"), run("\nZ\n"));
  EXPECT_NE(run(nine.substr(0, 24) + "Z\n"), run("\nZ\n"));
}

TEST_F(Briefing, APictureThatCannotBeReadIsFatal) {
  kvx_test::write_file(dir.file("bad.tex"), "$S 1\n$Z nothere.pcx\nX\n$S 2\n");
  EXPECT_DEATH(
      {
        kvx_test::stdout_to_stderr();
        briefing_run("bad.tex", 1);
      },
      "Error loading briefing screen <nothere.pcx>");
  // A picture that is not a PCX.
  kvx_test::write_file(dir.file("junk.pcx"), "not a picture");
  kvx_test::write_file(dir.file("bad.tex"), "$S 1\n$Z junk.pcx\nX\n$S 2\n");
  EXPECT_DEATH(
      {
        kvx_test::stdout_to_stderr();
        briefing_run("bad.tex", 1);
      },
      "Error loading briefing screen <junk.pcx>");
}

TEST_F(Briefing, FirstGenerationMissionsUseTheBuiltInScreens) {
  Mission_list[0].generation = 1;
  Mission_current_index = 0;
  std::string text;
  for (int i = 1; i <= 40; i++) text += "$S " + std::to_string(i) + "\nM\n";
  text += "$S 41\n";
  kvx_test::write_file(dir.file("briefing.txt"), text);
  // Only brief01.pcx and brief02.pcx exist: the others are skipped with a
  // message, in the order they are tried.
  auto tried = [&](int level, const char* script) {
    keys(script);
    testing::internal::CaptureStdout();
    briefing_run("briefing.txt", level);
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> names;
    for (size_t at = out.find("File '"); at != std::string::npos; at = out.find("File '", at + 1))
      names.push_back(out.substr(at + 6, out.find('\'', at + 6) - at - 6));
    return names;
  };
  // Level 1: entries 0 to 3 (brief01, brief02 shown, then brief03 and
  // brief02 again), then entry 4.
  EXPECT_EQ(tried(1, "<SPC><ENTER><SPC><ENTER><SPC><ENTER>"),
            (std::vector<std::string>{"brief03.pcx", "moon01.pcx"}));
  EXPECT_EQ(key_script_pending(), 0);
  // Escape on the first screen skips the rest of the level.
  EXPECT_TRUE(tried(1, "<ESC>").empty());
  EXPECT_EQ(tried(-2, ""), (std::vector<std::string>{"aster01.pcx"}));
  EXPECT_EQ(tried(6, ""), (std::vector<std::string>{"brief03.pcx", "merc01.pcx"}));
}

// The real program, headless: a new game on the kit's mission plays the
// first level's movie, then the briefing of robot.tex types its first page
// over brief01.pcx.
TEST(BriefingRealProgram, TheFirstPageShowsBeforeKitLevelOne) {
  scratch_dir root;
  kvx_test::copy_kit_data(root.path / "data");
  // The movie and then the briefing ask for a key after each frame and each
  // character: a hundred keys both pass over ('a') hold the Escape back
  // until the movie has played and the briefing has typed the rest of them,
  // however busy the machine (a wait would give a slow one fewer).
  std::string keys = "kvx<ENTER><ENTER><ENTER><ENTER>";
  keys.append(100, 'a');
  keys += "<ESC><WAIT 3000><ESC><WAIT 500><ENTER><WAIT 500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_command(
      "cd '" + root.str() + "' && env -u KVX_NO_REDIRECT KVX_ROOT='" + root.str() +
      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KVX_KEYS='" + keys + "' KVX_FRAME_DUMP='" +
      root.file("frame") + "' timeout 120 '" KVX_BINARY_DIR "/kvx' -hogdir '" + root.file("data") +
      "' -notitles -nosound -maxfps 30 -debug 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string log = kvx_test::read_file(root.file("stdout.txt"));
  EXPECT_NE(log.find("Playing briefing screen <robot.tex>, level 1"), std::string::npos) << log;
  const std::vector<device_frames::frame> frames = device_frames::read_frames(root.path);
  ASSERT_FALSE(frames.empty());
  // The picture alone, as the device shows it, and the frames over it that
  // carry the briefing's green title and blue text.
  uint8_t palette[PALETTE_SIZE];
  bitmap bm;
  bitmap_clear_data_ptr(&bm);
  cfile_set_hog_dir(KVX_DATA_DIR);
  ASSERT_EQ(pcx_load("brief01.pcx", &bm, BITMAP_LINEAR, palette), 0);
  const device_frames::frame picture =
      device_frames::shown_on_device(bm.data, bm.row_size, palette);
  bitmap_free_data(&bm);
  int over_picture = 0, most_changed = 0;
  for (const device_frames::frame& f : frames) {
    if (f.size() != picture.size()) continue;
    int changed = 0, same = 0;
    for (size_t i = 0; i < f.size(); i++) (f[i] == picture[i] ? same : changed)++;
    // The text changes a small part of the picture and nothing else.
    if (same > static_cast<int>(f.size()) * 9 / 10) {
      over_picture++;
      most_changed = std::max(most_changed, changed);
    }
  }
  EXPECT_GT(over_picture, 20);
  EXPECT_GT(most_changed, 400);
}

}  // namespace
