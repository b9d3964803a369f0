// Game text: loading, escapes, the older 644-string file, the scrambler and
// the format check of texts used as printf formats.
#include "main/assets/text.h"

#include <set>

#include "asset_fixture.h"

using fixture::DataDir;

namespace {

// Ends the last text with eol as well, so lines(649) holds exactly 649 complete lines and nothing
// after them.
std::string lines(int n, const char* eol = "\n") {
  std::string s;
  for (int i = 0; i < n; i++) s += "text " + std::to_string(i) + eol;
  return s;
}

// Line ends stay raw because they divide the file into texts; every other byte goes through
// text_scramble_byte.
std::string scrambled(const std::string& plain) {
  std::string s;
  for (char c : plain)
    s += c == '\n' ? '\n' : static_cast<char>(text_scramble_byte(static_cast<uint8_t>(c)));
  return s;
}

// Copies the table into strings of its own, so a snapshot stays valid when a later load or free
// changes Game_text. A null entry becomes a visible marker, since a std::string must not be built
// from a null pointer.
std::vector<std::string> loaded() {
  std::vector<std::string> v;
  for (const char* t : Game_text) v.push_back(t ? t : "<null>");
  return v;
}

TEST(GameText, KitFileAndItsScrambledTwinLoadTheSameTexts) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  fixture::set_args({});
  game_text_load();
  std::vector<std::string> plain = loaded();
  EXPECT_EQ(plain[0], "New Game");
  EXPECT_EQ(plain[537], "Loading");
  EXPECT_EQ(std::string(Game_text[197]).find('\n') != std::string::npos,
            true);  // an escaped newline
  // "-text" naming a file that does not exist falls back to the scrambled one.
  fixture::set_args({"-text", "missing.tex"});
  game_text_load();
  EXPECT_EQ(loaded(), plain);
  game_text_free();
}

TEST(GameText, ScramblerIsABijectionAndUndoesItself) {
  // 256 inputs with 256 distinct results leave no two bytes sharing a scrambled value.
  std::set<int> seen;
  for (int b = 0; b < 256; b++) {
    uint8_t s = text_scramble_byte(static_cast<uint8_t>(b));
    seen.insert(s);
    char line[2] = {static_cast<char>(s), 0};
    // A scrambled value of 0 would end the one-character string before it starts, so that byte is
    // counted in the set but not sent through the unscrambler.
    if (s != 0) {
      text_unscramble_line(line);
      EXPECT_EQ(static_cast<uint8_t>(line[0]), b);
    }
  }
  EXPECT_EQ(seen.size(), 256u);
  // No printable character scrambles to a line end or a NUL.
  for (int b = 0x20; b < 0x7f; b++) {
    uint8_t s = text_scramble_byte(static_cast<uint8_t>(b));
    EXPECT_TRUE(s != 0 && s != '\n' && s != '\r') << b;
  }
  // 0x81 is 10000001 in binary: the top bit comes round to the bottom and gives 00000011, where a
  // plain shift would give 0x02.
  uint8_t c = 0x81;
  text_rotate_byte_left(&c);
  EXPECT_EQ(c, 0x03);
}

TEST(GameText, EscapesAndCarriageReturns) {
  DataDir dir;
  // Two lines written out and 647 generated ones make up the 649 texts, so generated text k lands
  // in entry k + 2.
  std::string body =
      "a\\nb\\tc\\\\d\n"
      "x\\\\\\\\n\n" +
      lines(647, "\r\n");
  dir.write("karvane.tex", body);
  fixture::set_args({});
  game_text_load();
  EXPECT_STREQ(Game_text[0], "a\nb\tc\\d");
  EXPECT_STREQ(Game_text[1], "x\\\\n");  // backslash, backslash, n: a backslash then the letter
  EXPECT_STREQ(Game_text[2], "text 0");  // the CR of CR LF is dropped
  EXPECT_STREQ(Game_text[648], "text 646");
  game_text_free();
}

TEST(GameText, TextAfterTheLastLineIsIgnored) {
  DataDir dir;
  dir.write("karvane.tex", lines(649) + "more\nand more");
  fixture::set_args({});
  game_text_load();
  EXPECT_STREQ(Game_text[648], "text 648");
  game_text_free();
}

TEST(GameText, OlderFileOf644TextsGetsFixedEntries) {
  DataDir dir;
  // Only the scrambled file exists here, so this also covers the older count arriving through the
  // unscrambler.
  dir.write("karvane.txb", scrambled(lines(644)));
  fixture::set_args({});
  game_text_load();
  EXPECT_STREQ(Game_text[643], "text 643");
  const char* fixed[] = {"Z1", "UN", "Y1", "P1", "R1"};
  for (int i = 0; i < 5; i++) EXPECT_STREQ(Game_text[644 + i], fixed[i]);
  // The joystick shift of the next test must not happen here: 644 texts alone do not cause it, the
  // file length must match too.
  EXPECT_STREQ(Game_text[169], "text 169");
  game_text_free();
}

TEST(GameText, OlderEditionLengthShiftsTheJoystickTexts) {
  DataDir dir;
  std::string t = lines(644);
  // The padding lengthens the first text only, so the file still has 644 lines. The generated
  // lines must not be longer than TEXT_OLD_EDITION_LENGTH, or the unsigned subtraction wraps to a
  // huge count.
  t.insert(0, std::string(TEXT_OLD_EDITION_LENGTH - t.size(), 'x'));
  ASSERT_EQ(static_cast<int>(t.size()), TEXT_OLD_EDITION_LENGTH);
  dir.write("karvane.tex", t);
  fixture::set_args({});
  game_text_load();
  EXPECT_STREQ(Game_text[169], "Windows Joystick");
  EXPECT_STREQ(Game_text[170], "text 169");
  EXPECT_STREQ(Game_text[173], "text 172");
  game_text_free();
}

TEST(GameText, NeitherFileLeavesEmptyTextsAndWarns) {
  DataDir dir;
  fixture::set_args({});
  fixture::count_warnings();
  game_text_load();
  EXPECT_EQ(fixture::Warnings, 1);
  EXPECT_NE(fixture::Last_warning.find("Cannot open file KARVANE.TEX or KARVANE.TXB"),
            std::string::npos);
  // Entries without a file point to an empty string instead of being null.
  for (const char* t : Game_text) {
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "");
  }
  clear_warning_hook();
}

// The message is a regular expression matched against the child's error output, which is why the
// backslash in the escape case is doubled once for C++ and once more for the expression.
struct FatalCase {
  const char* name;
  std::string file;
  const char* message;
};

TEST(GameTextDeathTest, BadFilesAreFatal) {
  std::string nine = lines(9) + "Error %s\n" + lines(639);
  std::string twenty_one = lines(21) + "%d is full\n" + lines(627);
  std::string title = lines(199) + "Error %s\n" + lines(449);  // a message box title
  const FatalCase cases[] = {
      {"too few", lines(600), "Not enough strings in text file - expecting 649, found 600"},
      {"escape", "bad \\q here\n" + lines(648),
       "Unsupported key sequence <\\\\q> on line 1 of file <karvane.tex>"},
      {"format 9", nine, "Text on line 10 of <karvane.tex> does not fit its use as a format"},
      {"format 21", twenty_one,
       "Text on line 22 of <karvane.tex> does not fit its use as a format"},
      {"format 199", title, "Text on line 200 of <karvane.tex> does not fit its use as a format"},
  };
  for (const FatalCase& c : cases) {
    DataDir dir;
    dir.write("karvane.tex", c.file);
    // The load runs in a child process, so its exit leaves the test program running and the next
    // case starts from an unchanged parent.
    EXPECT_EXIT(
        {
          fixture::fatal_to_stderr();
          fixture::set_args({});
          game_text_load();
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.name;
  }
}

// Each letter of args stands for one argument passed, d for an int and s for a string, matched to
// the conversions in order. A text may use fewer than are passed but not more, and a star fails
// because it would take an argument itself.
TEST(GameText, FormatCheck) {
  struct Case {
    const char* text;
    const char* args;
    int fits;
  } cases[] = {
      {"plain", "", 1},  {"100%% sure", "", 1},  {"%d left", "d", 1}, {"%5d left", "d", 1},
      {"%-3i", "d", 1},  {"%s and %d", "sd", 1}, {"fewer", "sd", 1},  {"%s", "", 0},
      {"%d", "s", 0},    {"%n", "d", 0},         {"%*d", "d", 0},     {"%ld", "d", 0},
      {"%d %d", "d", 0}, {"cut %", "", 0},       {"%x", "d", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(text_format_fits(c.text, c.args), c.fits) << c.text;
}

}  // namespace
