// The high-score list: its file (the kit's fixtures, a round trip, broken
// files), the insertion of a result, the columns, and the screens after a
// game and from the main menu, run with typed keys.
#include "main/menus/scores.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../game/device_frames.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "kvx_test.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/menu_fixture.h"
#include "platform/standins/wince.h"
#include "support/cfile.h"

using menu_test::MenuScreen;

namespace {

// The text is copied byte for byte into unsigned bytes, so tests can patch single offsets and
// compare the result with what high_scores_bytes returns.
std::vector<uint8_t> kit_fixture(const char* name) {
  const std::string s = kvx_test::read_file(std::string(KVX_DATA_DIR) + "/fixtures/" + name);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Each test gets its own scratch directory as the device root. put_file and saved work on
// karvane.hi there directly, so a test can set up or check the file apart from the table in
// memory.
class HighScores : public MenuScreen {
 protected:
  // RIZEZ is cleared because it changes where the score file is looked for. Mode flags of 0 let
  // high_scores_offer_entry run, and the blank record keeps scores of earlier tests out.
  void SetUp() override {
    MenuScreen::SetUp();
    wince_set_device_root(root.str().c_str());
    unsetenv("RIZEZ");
    Player_records[Player_num] = player{};
    std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "pilot");
    Game_mode_flags = 0;
    Skill_level = 1;
  }
  // The device root is released here, while the scratch directory still exists. That directory is
  // a member and goes only with the fixture object, after TearDown.
  void TearDown() override {
    wince_set_device_root(nullptr);
    Player_records[Player_num] = player{};
    Game_mode_flags = GAME_MODE_OVER;
    MenuScreen::TearDown();
  }
  void put_file(const std::vector<uint8_t>& bytes) {
    kvx_test::write_file(root.file("karvane.hi"), std::string(bytes.begin(), bytes.end()));
  }
  // Reads the file back instead of using High_scores, so the checks see what was really written.
  // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value.
  high_score_file saved() {
    const std::string s = kvx_test::read_file(root.file("karvane.hi"));
    high_score_file t;
    EXPECT_TRUE(high_scores_parse(reinterpret_cast<const uint8_t*>(s.data()), s.size(), &t));
    return t;
  }
  kvx_test::scratch_dir root;
};

TEST_F(HighScores, TheKitsFileReadsFieldByFieldAndWritesBackTheSame) {
  const std::vector<uint8_t> bytes = kit_fixture("karvane.hi");
  // Four bytes come before the saying, which takes 50, and the ten rows take 24 each: 4 + 50 + 240
  // = 294.
  ASSERT_EQ(bytes.size(), 294u);
  high_score_file t;
  ASSERT_TRUE(high_scores_parse(bytes.data(), bytes.size(), &t));
  EXPECT_STREQ(t.saying, "Fly the mine, mind the reactor.");
  const high_score& r0 = t.rows[0];
  EXPECT_STREQ(r0.callsign, "Tamberly");
  EXPECT_EQ(r0.score, 1234567);
  EXPECT_EQ(r0.starting_level, 1);
  EXPECT_EQ(r0.ending_level, 3);
  EXPECT_EQ(r0.difficulty, 4);
  EXPECT_EQ(r0.kill_ratio, 77);
  EXPECT_EQ(r0.hostage_ratio, 100);
  EXPECT_EQ(r0.seconds, 3602);
  // Negative level numbers are secret levels, shown with an "S" by high_score_format_levels, so
  // the sign has to survive reading.
  EXPECT_EQ(t.rows[1].ending_level, -1);
  EXPECT_EQ(t.rows[2].starting_level, -1);
  // Eight characters are the longest callsign; the ninth byte of the field holds the NUL.
  EXPECT_STREQ(t.rows[5].callsign, "12345678");
  // A callsign with percent signs has to come through as plain text and never be taken as a
  // format.
  EXPECT_STREQ(t.rows[6].callsign, "%s%n%x");
  EXPECT_STREQ(t.rows[7].callsign, "");
  EXPECT_EQ(high_scores_bytes(t), bytes);
  // Through the game's own load and save.
  put_file(bytes);
  high_scores_load();
  EXPECT_EQ(High_scores.rows[3].score, 9000);
  ASSERT_EQ(high_scores_save(), 0);
  EXPECT_EQ(kvx_test::read_file(root.file("karvane.hi")), std::string(bytes.begin(), bytes.end()));
}

TEST_F(HighScores, MissingBrokenAndStrangeFiles) {
  // No file: the defaults.
  high_scores_load();
  EXPECT_STREQ(High_scores.saying, Game_text[TXT_DEFAULT_SAYING]);
  EXPECT_STREQ(High_scores.rows[0].callsign, "Tamberly");
  for (int i = 0; i < HIGH_SCORE_ROWS; i++) {
    // The defaults fall from 10000 in row 0 to 1000 in row 9. Later tests rely on these steps to
    // work out where a score lands.
    EXPECT_EQ(High_scores.rows[i].score, (10 - i) * 1000);
    EXPECT_NE(High_scores.rows[i].callsign[0], 0);
  }
  // A file one byte short or long, or with another signature or version:
  // an empty table.
  std::vector<uint8_t> longer = kit_fixture("karvane.hi");
  longer.push_back(0);
  // High_scores still holds the defaults when the first of these files is loaded, so a refused
  // file must clear the table and not merely leave it alone.
  for (const std::vector<uint8_t>& bytes :
       {kit_fixture("short.hi"), longer, kit_fixture("badsig.hi"), kit_fixture("badver.hi")}) {
    put_file(bytes);
    high_scores_load();
    EXPECT_STREQ(High_scores.saying, "") << bytes.size();
    for (const high_score& r : High_scores.rows) {
      EXPECT_STREQ(r.callsign, "");
      EXPECT_EQ(r.score, 0);
    }
  }
  // Strings without their NUL stay within their fields; a difficulty past
  // the last becomes the first.
  std::vector<uint8_t> bytes = kit_fixture("karvane.hi");
  // Bytes 4 to 53 are the whole saying and 54 to 62 the whole first callsign. With no NUL in
  // either, the parser has to give up the last byte of each to end the string, leaving 49 and 8
  // characters.
  for (int i = 4; i < 54; i++) bytes[i] = 'x';
  for (int i = 54; i < 63; i++) bytes[i] = 'y';
  // Offset 15 within a row is the difficulty.
  bytes[54 + 15] = 200;
  high_score_file t;
  ASSERT_TRUE(high_scores_parse(bytes.data(), bytes.size(), &t));
  EXPECT_EQ(std::string(t.saying), std::string(49, 'x'));
  EXPECT_EQ(std::string(t.rows[0].callsign), std::string(8, 'y'));
  EXPECT_EQ(t.rows[0].difficulty, 0);
}

TEST_F(HighScores, ResultsEnterBelowEqualScores) {
  high_score_file t;
  high_scores_defaults(&t);
  const struct {
    int32_t score;
    int row;
  } cases[] = {{10001, 0}, {10000, 1}, {7000, 4}, {6999, 4}, {1001, 9}, {1000, -1}, {0, -1}};
  // A result takes the first row with a strictly lower score. 7000 ties with row 3 and so goes to
  // row 4, as does 6999, which beats the 6000 there. 1000 only ties with the last row and gets -1.
  for (const auto& c : cases) EXPECT_EQ(high_scores_entry_row(t, c.score), c.row) << c.score;
  high_score e{};
  std::snprintf(e.callsign, sizeof e.callsign, "%s", "new");
  e.score = 7000;
  // Rows 4 to 8 move down by one, so the 2000 of row 8 ends in row 9 and the old 1000 is lost.
  high_scores_insert(&t, 4, e);
  EXPECT_STREQ(t.rows[3].callsign, "Halden");
  EXPECT_STREQ(t.rows[4].callsign, "new");
  EXPECT_STREQ(t.rows[5].callsign, "Mireth");
  EXPECT_EQ(t.rows[9].score, 2000) << "the last row fell out";
  // Row 10 is one past the end; the call must leave the table as it was.
  high_scores_insert(&t, 10, e);
  EXPECT_EQ(t.rows[9].score, 2000) << "no row past the table";
}

TEST_F(HighScores, ARowFromThePlayersRecord) {
  player& p = Player_records[Player_num];
  p.score = 4321;
  p.starting_level = 1;
  p.level = -2;
  p.num_kills_total = 7;
  p.num_robots_total = 9;
  p.hostages_rescued_total = 1;
  p.hostages_total = 3;
  p.hours_total = 1;
  // This is 2.75 seconds in fixed point. With the one hour it makes 3600 + 2 = 3602, as the
  // fraction is dropped.
  p.time_total = 2 * F1_0 + 3 * F1_0 / 4;
  Skill_level = 3;
  // This row number fills High_score_current, not a row of the table. The ratios are whole
  // percentages rounded down: 7 of 9 gives 77 and 1 of 3 gives 33.
  high_score_fill(HIGH_SCORE_CURRENT_ROW);
  const high_score& r = High_score_current;
  EXPECT_STREQ(r.callsign, "pilot");
  EXPECT_EQ(r.score, 4321);
  EXPECT_EQ(r.starting_level, 1);
  EXPECT_EQ(r.ending_level, -2);
  EXPECT_EQ(r.difficulty, 3);
  EXPECT_EQ(r.kill_ratio, 77);
  EXPECT_EQ(r.hostage_ratio, 33);
  EXPECT_EQ(r.seconds, 3602);
  // A level set without robots or hostages must give a ratio of 0 and not divide by zero.
  p.num_robots_total = p.hostages_total = 0;
  high_score_fill(HIGH_SCORE_CURRENT_ROW);
  EXPECT_EQ(High_score_current.kill_ratio, 0);
  EXPECT_EQ(High_score_current.hostage_ratio, 0);
}

TEST_F(HighScores, ScoreAndLevelColumns) {
  // The minus sign does not count as a digit when groups of three are split off: -450 gets no
  // comma, -4500 gets one.
  const struct {
    int32_t score;
    const char* text;
  } scores[] = {{0, "0"},          {999, "999"},        {1000, "1,000"},
                {10000, "10,000"}, {123456, "123,456"}, {1234567, "1,234,567"},
                {-4500, "-4,500"}, {-450, "-450"}};
  char out[32];
  for (const auto& c : scores) {
    high_score_format_score(c.score, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.score;
  }
  // Each end gets its own "S" when negative. Level 0 at either end leaves the whole column empty.
  const struct {
    int start, end;
    const char* text;
  } levels[] = {{1, 3, "1-3"},     {1, -2, "1-S2"}, {-1, 2, "S1-2"},
                {-1, -3, "S1-S3"}, {0, 2, ""},      {1, 0, ""}};
  for (const auto& c : levels) {
    high_score_format_levels(c.start, c.end, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.start << " " << c.end;
  }
}

TEST_F(HighScores, AFirstPlaceLeavesASaying) {
  Player_records[Player_num].score = 20000;
  // 20000 beats the default 10000, so the saying is asked for first. Enter ends the typing and
  // Escape closes the list that follows.
  keys("Up high<ENTER><ESC>");
  high_scores_offer_entry(0);
  high_score_file t = saved();
  EXPECT_STREQ(t.saying, "Up high");
  EXPECT_STREQ(t.rows[0].callsign, "pilot");
  EXPECT_EQ(t.rows[0].score, 20000);
  EXPECT_STREQ(t.rows[1].callsign, "Tamberly");
  // An empty saying is "No Comment".
  Player_records[Player_num].score = 30000;
  keys("<ENTER><ESC>");
  high_scores_offer_entry(0);
  t = saved();
  EXPECT_STREQ(t.saying, "No Comment");
  EXPECT_EQ(t.rows[0].score, 30000);
  EXPECT_EQ(t.rows[1].score, 20000);
}

TEST_F(HighScores, LowerPlacesAndResultsThatDoNotEnter) {
  // Fourth place: a message, the list with the row pulsing.
  Player_records[Player_num].score = 7500;
  // 7500 lies between the 8000 of row 2 and the 7000 of row 3. Enter closes the message and Escape
  // the list; no saying is asked for, so the default one stays.
  keys("<ENTER><ESC>");
  high_scores_offer_entry(0);
  high_score_file t = saved();
  EXPECT_STREQ(t.rows[3].callsign, "pilot");
  EXPECT_EQ(t.rows[3].score, 7500);
  EXPECT_STREQ(t.saying, Game_text[TXT_DEFAULT_SAYING]);
  // A result below the last row: the list with the result under it; the
  // file is not written again.
  std::filesystem::remove(root.path / "karvane.hi");
  Player_records[Player_num].score = 500;
  keys(" ");
  high_scores_offer_entry(0);
  EXPECT_FALSE(std::filesystem::exists(root.path / "karvane.hi"));
  EXPECT_EQ(High_score_current.score, 500);
  // A multiplayer game that is not co-operative offers nothing.
  Game_mode_flags = 0x02;
  // This score would take first place, so only the game mode can keep it out. No keys are queued,
  // as no screen should open.
  Player_records[Player_num].score = 50000;
  high_scores_offer_entry(0);
  EXPECT_FALSE(std::filesystem::exists(root.path / "karvane.hi"));
}

TEST_F(HighScores, AFileThatCannotBeWrittenIsReported) {
  // The folder the environment names does not exist.
  setenv("RIZEZ", (root.str() + "/none").c_str(), 1);
  EXPECT_EQ(std::string(high_scores_file_name()), root.str() + "/none\\game\\karvane.hi");
  high_scores_defaults(&High_scores);
  // The failed save shows a message, and this Enter closes it. The later save that succeeds needs
  // no key.
  keys("<ENTER>");
  EXPECT_EQ(high_scores_save(), 1);
  unsetenv("RIZEZ");
  std::filesystem::create_directories(root.path / "there" / "game");
  setenv("RIZEZ", (root.str() + "/there").c_str(), 1);
  EXPECT_EQ(high_scores_save(), 0);
  EXPECT_TRUE(std::filesystem::exists(root.path / "there" / "game" / "karvane.hi"));
  // The environment belongs to the whole process, so the variable would otherwise reach later
  // tests and the programs they start.
  unsetenv("RIZEZ");
}

TEST_F(HighScores, TheMenusListCanBeReset) {
  put_file(kit_fixture("karvane.hi"));
  // Ctrl+R, "No": the list stays; Ctrl+R, "Yes": the file goes and the
  // defaults show; Escape leaves.
  keys("<C-R><ENTER><C-R><DOWN><ENTER><ESC>");
  high_scores_show(-1);
  EXPECT_FALSE(std::filesystem::exists(root.path / "karvane.hi"));
  EXPECT_STREQ(High_scores.rows[0].callsign, "Tamberly");
  // The kit's file also has "Tamberly" in first place, but with 1234567 points, so it is the score
  // that shows the defaults are back.
  EXPECT_EQ(High_scores.rows[0].score, 10000);
  // Ctrl+R does nothing on the list after a game.
  put_file(kit_fixture("karvane.hi"));
  keys("<C-R><ESC>");
  high_scores_show(3);
  EXPECT_TRUE(std::filesystem::exists(root.path / "karvane.hi"));
}

}  // namespace

namespace {

// The real program on a copy of the kit's data set: a new pilot, the
// high-score list from the main menu (reset with Ctrl+R), then the credits
// until a key, then Quit.
TEST(MainMenuScreens, TheRealProgramShowsTheListAndTheCredits) {
  kvx_test::scratch_dir root;
  kvx_test::copy_kit_data(root.path / "data");
  // The score file goes into the root, not the data folder, because the program looks for it under
  // KVX_ROOT. Its disappearance then proves the reset.
  std::filesystem::copy_file(root.path / "data" / "fixtures" / "karvane.hi",
                             root.path / "karvane.hi");
  // The first wait leaves the credits running long enough to present the picture and scroll text
  // over it before the x ends them.
  const std::string keys =
      "kvx<ENTER><ENTER><DOWN><DOWN><DOWN><DOWN><DOWN><ENTER><C-R><DOWN><ENTER><ESC>"
      "<DOWN><ENTER><WAIT 3000>x<WAIT 500>q<ENTER>";
  // KVX_NO_REDIRECT is removed from the environment so that the program's output lands in
  // stdout.txt, which is printed on failure. The timeout turns a hang into a failed status.
  const kvx_test::command_result r = kvx_test::run_command(
      "cd '" + root.str() + "' && env -u KVX_NO_REDIRECT KVX_ROOT='" + root.str() +
      "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KVX_KEYS='" + keys + "' KVX_FRAME_DUMP='" +
      root.file("frame") + "' timeout 120 '" KVX_BINARY_DIR "/kvx' -hogdir '" + root.file("data") +
      "' -notitles 2>&1");
  ASSERT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  EXPECT_FALSE(std::filesystem::exists(root.path / "karvane.hi")) << "the list was not reset";

  // The star picture in the credits palette, as the device shows it.
  cfile_set_hog_dir(KVX_DATA_DIR);
  uint8_t credits_palette[PALETTE_SIZE];
  const std::string pal = kvx_test::read_file(std::string(KVX_DATA_DIR) + "/credits.256");
  ASSERT_GE(pal.size(), sizeof credits_palette);
  std::memcpy(credits_palette, pal.data(), sizeof credits_palette);
  // The credits colours must be in Game_palette before the remap, which is passed only the
  // picture's own palette.
  std::memcpy(Game_palette, credits_palette, sizeof credits_palette);
  bitmap stars;
  bitmap_clear_data_ptr(&stars);
  uint8_t stars_palette[PALETTE_SIZE];
  ASSERT_EQ(pcx_load("stars.pcx", &stars, BITMAP_LINEAR, stars_palette), PCX_ERROR_NONE);
  bitmap_remap(&stars, stars_palette, -1, -1);
  const device_frames::frame shown =
      device_frames::shown_on_device(stars.data, stars.row_size, credits_palette);
  bitmap_free_data(&stars);

  const auto frames = device_frames::read_frames(root.path);
  // The frame count stands for "not found"; the loop stops at the first match, where the credits
  // begin.
  size_t first = frames.size();
  for (size_t i = 0; i < frames.size() && first == frames.size(); i++)
    if (frames[i] == shown) first = i;
  ASSERT_LT(first, frames.size()) << "the credits' star picture was never presented";
  // Then the text scrolls in over it: frames of the picture with more.
  size_t with_text = 0;
  // A frame counts when it differs from the bare picture yet agrees with it in over nine tenths,
  // which leaves out both repeats of the picture and unrelated menu screens.
  for (size_t i = first + 1; i < frames.size(); i++)
    with_text += frames[i] != shown && device_frames::colours_alike(frames[i], shown) > 0.9;
  EXPECT_GT(with_text, 20u);
}

}  // namespace
