// The movie layer on the kit's libraries and on libraries made here: the
// directory readers, the lookup order, the resolution letter, full-screen
// movies with their keys and the looping robot movie.
#include "main/menus/movie.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "kvx_test.h"
#include "main/game/startup.h"
#include "menu_fixture.h"
#include "support/error.h"

namespace {

using kvx_test::le32;
using kvx_test::scratch_dir;

std::vector<std::string> Warnings;
void keep_warning(const char* text) { Warnings.emplace_back(text); }

std::string kmvl(const std::vector<std::pair<std::string, std::string>>& movies, int count = -1) {
  std::string out = "KMVL" + le32(count >= 0 ? count : static_cast<int>(movies.size()));
  for (const auto& [name, data] : movies) {
    std::string field = name;
    field.resize(13, '\0');
    out += field + le32(static_cast<int32_t>(data.size()));
  }
  for (const auto& m : movies) out += m.second;
  return out;
}

class Movie : public menu_test::KitHogScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    Movie_hires = Menu_hires = 0;
    Warnings.clear();
    set_warning_hook(keep_warning);
    menu_test::set_options({"-nosound"});
  }
  void TearDown() override {
    movie_libraries_close_all();
    clear_warning_hook();
    cfile_set_hog_dir(KVX_DATA_DIR);
    menu_test::set_options({});
    MenuScreen::TearDown();
  }
  static void open_standard() {
    std::strcpy(Movie_library_names[0], "intro-l.mvl");
    std::strcpy(Movie_library_names[1], "other-l.mvl");
    std::strcpy(Movie_library_names[2], "robots-l.mvl");
    movie_libraries_init();
  }
};

TEST_F(Movie, TheKitLibrariesOpenAndMoviesAreFoundIgnoringCase) {
  open_standard();
  ASSERT_NE(Movie_libraries[0], nullptr);
  ASSERT_NE(Movie_libraries[1], nullptr);
  ASSERT_NE(Movie_libraries[2], nullptr);
  EXPECT_EQ(Movie_libraries[3], nullptr);
  EXPECT_EQ(Robot_movies_resolution, 1);
  EXPECT_EQ(Movie_libraries[1]->count, 2);
  // The first movie starts right after the directory, the next after it.
  const movie_library& other = *Movie_libraries[1];
  EXPECT_EQ(other.entries[0].offset, 8 + 17 * 2);
  EXPECT_EQ(other.entries[1].offset, other.entries[0].offset + other.entries[0].length);
  // The whole file holds the two and nothing after them.
  const std::string file = kvx_test::read_file(KVX_DATA_DIR "/other-l.mvl");
  EXPECT_EQ(static_cast<size_t>(other.entries[1].offset + other.entries[1].length), file.size());
  cfile* fp = movie_open_from_libraries("PLA.MVE", 1);
  ASSERT_NE(fp, nullptr);
  std::string head(static_cast<size_t>(other.entries[0].length), '\0');
  ASSERT_EQ(cfile_read(head.data(), 1, static_cast<int>(head.size()), fp),
            static_cast<int>(head.size()));
  EXPECT_EQ(head, file.substr(static_cast<size_t>(other.entries[0].offset), head.size()));
  EXPECT_EQ(Robot_movie_offset, other.entries[0].offset);
  cfile_close(fp);
  EXPECT_EQ(movie_open_from_libraries("nope.mve", 1), nullptr);
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(Movie, LibrariesMadeHereHogsOrderAndBrokenDirectories) {
  scratch_dir dir;
  cfile_set_hog_dir(dir.str().c_str());
  // The same name in slots 0 and 2: slot 0's is taken.
  kvx_test::write_file(dir.file("intro-l.mvl"), kmvl({{"same.mve", "first"}}));
  kvx_test::write_file(dir.file("other-l.mvl"),
                       "KHF" + kvx_test::hog_entry_bytes("a.mve", "aa") +
                           kvx_test::hog_entry_bytes("Same.MVE", "hogged"));
  kvx_test::write_file(dir.file("robots-l.mvl"), kmvl({{"same.mve", "second"}}));
  open_standard();
  ASSERT_NE(Movie_libraries[1], nullptr);
  EXPECT_EQ(Movie_libraries[1]->count, 2);
  EXPECT_EQ(Movie_libraries[1]->entries[1].offset, 3 + 17 + 2 + 17);
  char got[8] = {};
  cfile* fp = movie_open_from_libraries("SAME.mve", 1);
  ASSERT_NE(fp, nullptr);
  cfile_read(got, 1, 5, fp);
  cfile_close(fp);
  EXPECT_STREQ(got, "first");
  movie_library_close(0);
  fp = movie_open_from_libraries("same.mve", 1);
  ASSERT_NE(fp, nullptr);
  std::memset(got, 0, sizeof got);
  cfile_read(got, 1, 6, fp);
  cfile_close(fp);
  EXPECT_STREQ(got, "hogged");

  // Broken files are refused with a message and leave their slot empty.
  struct broken {
    const char* what;
    std::string bytes;
  };
  const broken cases[] = {
      {"a count larger than the directory", kmvl({{"a.mve", "x"}}, 5)},
      {"a negative count", kmvl({}, -1).substr(0, 4) + le32(-3)},
      {"a movie past the end", kmvl({{"a.mve", "xyz"}}).substr(0, 8 + 17 + 1)},
      {"a hog entry past the end", "KHF" + kvx_test::hog_entry_bytes("a.mve", "abc").substr(0, 19)},
  };
  for (const broken& c : cases) {
    Warnings.clear();
    kvx_test::write_file(dir.file("k2kit-l.mvl"), c.bytes);
    movie_library_init_mission("k2kit-l.mvl");
    EXPECT_EQ(Movie_libraries[MOVIE_LIBRARY_SLOT_MISSION], nullptr) << c.what;
    ASSERT_EQ(Warnings.size(), 1u) << c.what;
    EXPECT_NE(Warnings[0].find("k2kit-"), std::string::npos) << Warnings[0];
  }
  // Neither a library nor a hog: nothing, and no message.
  Warnings.clear();
  kvx_test::write_file(dir.file("k2kit-l.mvl"), "JUNK....");
  movie_library_init_mission("k2kit-l.mvl");
  EXPECT_EQ(Movie_libraries[MOVIE_LIBRARY_SLOT_MISSION], nullptr);
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(Movie, ACutHogLengthIsFatal) {
  scratch_dir dir;
  kvx_test::write_file(dir.file("cut.mvl"),
                       "KHF" + std::string("a.mve\0\0\0\0\0\0\0\0", 13) + "\1\0");
  cfile_set_hog_dir(dir.str().c_str());
  EXPECT_DEATH(
      {
        kvx_test::stdout_to_stderr();
        movie_library_open("cut.mvl");
      },
      "error reading movie library <cut.mvl>");
}

TEST_F(Movie, TheResolutionLetterFallsBackAndNamesTheLibraryItCouldNotOpen) {
  scratch_dir dir;
  cfile_set_hog_dir(dir.str().c_str());
  kvx_test::write_file(dir.file("intro-l.mvl"), kmvl({{"intro.mve", "x"}}));
  Movie_hires = 1;
  char name[MOVIE_NAME_SIZE] = "intro-l.mvl";
  movie_library_init(name, 0, 0, 1);
  ASSERT_NE(Movie_libraries[0], nullptr);
  EXPECT_STREQ(name, "intro-l.mvl");
  EXPECT_TRUE(Warnings.empty());
  char other[MOVIE_NAME_SIZE] = "other-l.mvl";
  movie_library_init(other, 1, 0, 1);
  EXPECT_EQ(Movie_libraries[1], nullptr);
  EXPECT_STREQ(other, "other-*.mvl");
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("Cannot open any movie file <other-*.mvl>"), std::string::npos);
  // Not required: no message.
  Warnings.clear();
  char robots[MOVIE_NAME_SIZE] = "robots-l.mvl";
  movie_library_init(robots, 2, 1, 0);
  EXPECT_TRUE(Warnings.empty());
  EXPECT_EQ(Movie_libraries[2], nullptr);
  // "-nomovies" opens nothing.
  menu_test::set_options({"-nomovies"});
  movie_library_init(name, 0, 0, 1);
  EXPECT_EQ(Movie_libraries[0], nullptr);
}

// Keys typed before a call wait in the buffer (SDL symbols: 27 Escape).
void type_ahead(std::initializer_list<int> symbols) {
  for (int s : symbols) {
    key_handle_event(s, 1);
    key_handle_event(s, 0);
  }
}

TEST_F(Movie, KeysSkipPauseAndEndTheMovie) {
  open_standard();
  // An Escape waiting among other keys skips the movie; the others go.
  type_ahead({'a', 27, 'c'});
  EXPECT_EQ(play_movie("intro", 1), 2);
  EXPECT_FALSE(key_buffer_has_key());
  // Other waiting keys are dropped and the movie (its name found with the
  // ".mve" added) plays to its end.
  type_ahead({'a', 'b'});
  EXPECT_EQ(play_movie("intro", 1), 1);
  EXPECT_FALSE(key_buffer_has_key());
  // Escape while it plays ends it; a key after Pause goes on with it.
  keys("x<ESC>");
  EXPECT_EQ(play_movie("INTRO.MVE", 1), 2);
  keys("<PAUSE>x");
  EXPECT_EQ(play_movie("pla", 1), 1);
  // A movie that is not there, and "-nomovies".
  EXPECT_EQ(play_movie("nothere", 1), 0);
  EXPECT_EQ(play_movie("a-name-too-long", 1), 0);
  menu_test::set_options({"-nosound", "-nomovies"});
  EXPECT_EQ(play_movie("intro", 1), 0);
}

TEST_F(Movie, TheRobotMovieLoopsInItsWindow) {
  open_standard();
  canvas_select(nullptr);
  canvas_clear(0);
  ASSERT_EQ(InitRobotMovie("rba.mve"), 1);
  // Its 12 frames twice over and more, drawn at (140, 80).
  std::vector<std::vector<uint8_t>> window;
  for (int f = 0; f < 30; f++) {
    EXPECT_EQ(robot_movie_step(), 1);
    std::vector<uint8_t>& w = window.emplace_back();
    for (int y = 80; y < 200; y++)
      for (int x = 140; x < 300; x++)
        w.push_back(static_cast<uint8_t>(bitmap_get_pixel(&Screen->cv.bm, x, y)));
  }
  // The step that finds the end shows no new frame: one round is 13 steps.
  EXPECT_NE(window[0], window[6]);
  EXPECT_EQ(window[11], window[12]);
  for (int k = 0; k + 13 < 30; k++) EXPECT_EQ(window[k], window[k + 13]) << k;
  robot_movie_end();
  int outside = 0, inside = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      const bool in = x >= 140 && x < 300 && y >= 80;
      (in ? inside : outside) += bitmap_get_pixel(&Screen->cv.bm, x, y) != 0;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 160 * 120 / 2);
  EXPECT_EQ(InitRobotMovie("rbz.mve"), 0);
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("InitRobotMovie: Cannot open movie file <rbz.mve>"),
            std::string::npos);
}

}  // namespace
