// The song list and the music chosen for the title, the credits and the
// levels: from the kit's song list, from CD tracks of a stand-in disc, and
// the repeat check.
#include "main/menus/songs.h"

#include <gtest/gtest.h>

#include <string>

#include "kvx_test.h"
#include "main/assets/asset_fixture.h"
#include "platform/cdaudio.h"
#include "platform/timer.h"
#include "support/cfile.h"

using fixture::DataDir;

namespace {

// A millisecond passes at every reading (the CD fade waits on the clock).
uint32_t Clock_ms = 1000;
uint32_t test_clock() { return Clock_ms++; }

class Songs : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::set_args({});
    cfile_set_hog_dir(KVX_DATA_DIR);
    ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
    songs_reset();
    cdaudio_stand_in_set_disc(0, 0);
    Redbook_enabled = 1;
    Config_cd_music_volume = 8;
    Redbook_known_disc_count = 0;
    Clock_ms = 1000;
    timer_set_clock(test_clock);
  }
  void TearDown() override {
    timer_set_clock(nullptr);
    cdaudio_stand_in_set_disc(0, 0);
    songs_reset();
  }
};

TEST_F(Songs, TheKitsListIsReadAtTheFirstRequestFromTheHog) {
  songs_play(SONG_NUMBER_TITLE, 1);
  ASSERT_EQ(Song_count, 8);
  EXPECT_STREQ(Song_list[0].filename, "kvxtitle.hmp");
  EXPECT_STREQ(Song_list[0].melodic_bank, "kvxmelo.bnk");
  EXPECT_STREQ(Song_list[0].drum_bank, "kvxdrum.bnk");
  EXPECT_STREQ(Song_list[4].filename, "kvxcreds.hmp");
  EXPECT_EQ(Song_playing, 0);
  EXPECT_EQ(Song_playing_loops, 1);
  songs_play(SONG_NUMBER_CREDITS, 0);
  EXPECT_EQ(Song_playing, 4);
  EXPECT_EQ(Song_playing_loops, 0);
  songs_stop();
  EXPECT_EQ(Song_playing, -1);
}

TEST_F(Songs, LevelSongsRepeatAfterTheLastOne) {
  // Eight songs: levels play 5, 6, 7, 5, ...; secret level n plays the song
  // of level n + 1.
  const struct {
    int level, song;
  } cases[] = {{1, 5}, {2, 6}, {3, 7}, {4, 5}, {7, 5}, {-1, 6}, {-2, 7}, {-3, 5}};
  for (const auto& c : cases) {
    songs_play_for_level(c.level);
    EXPECT_EQ(Song_playing, c.song) << c.level;
    EXPECT_EQ(Song_playing_loops, 1) << c.level;
    EXPECT_EQ(Song_level_current, c.level);
  }
  EXPECT_EQ(Cd_track_playing, 0);
}

TEST_F(Songs, NextAndPreviousStepThroughTheLevelSongs) {
  songs_play_for_level(1);
  songs_previous();
  EXPECT_EQ(Song_level_current, 1) << "no level before the first";
  EXPECT_EQ(Song_playing, 5);
  songs_next();
  songs_next();
  EXPECT_EQ(Song_level_current, 3);
  EXPECT_EQ(Song_playing, 7);
  songs_previous();
  EXPECT_EQ(Song_level_current, 2);
  EXPECT_EQ(Song_playing, 6);
}

TEST_F(Songs, LevelTracksOfKnownAndOtherDiscs) {
  const struct {
    bool known;
    int level, first_track;
  } cases[] = {{true, 1, 4},  {true, 9, 12},   {true, 10, 4}, {true, -1, 5},
               {false, 1, 1}, {false, 12, 12}, {false, 13, 1}};
  for (const auto& c : cases) {
    cdaudio_stand_in_set_disc(12, 0x5a17);
    Redbook_known_disc_ids[0] = 0x5a17;
    Redbook_known_disc_count = c.known ? 1 : 0;
    songs_play_for_level(c.level);
    EXPECT_EQ(Cd_track_playing, c.first_track) << c.level << (c.known ? " known" : " other");
    const cdaudio_stand_in_log log = cdaudio_stand_in_requests();
    EXPECT_EQ(log.first_track, c.first_track);
    EXPECT_EQ(log.last_track, 12) << "a level plays on to the disc's end";
    EXPECT_EQ(Song_playing, -1) << "no song file while the CD plays";
  }
}

TEST_F(Songs, AKnownDiscOfFewTracksPlaysFromItsFirst) {
  // Three tracks leave no level tracks after the title and credits ones.
  cdaudio_stand_in_set_disc(3, 7);
  Redbook_known_disc_ids[0] = 7;
  Redbook_known_disc_count = 1;
  songs_play_for_level(2);
  EXPECT_EQ(Cd_track_playing, 2);
}

TEST_F(Songs, TitleAndCreditsTracksAndTheirRepeat) {
  cdaudio_stand_in_set_disc(12, 1);
  songs_play(SONG_NUMBER_TITLE, 1);
  EXPECT_EQ(Cd_track_playing, REDBOOK_TITLE_TRACK);
  EXPECT_EQ(cdaudio_stand_in_requests().last_track, REDBOOK_TITLE_TRACK) << "the title track alone";
  EXPECT_EQ(Song_playing, -1);

  // Checks closer than 2 s apart do not ask the drive.
  Clock_ms = 10000;
  songs_check_repeat();
  const int queries = cdaudio_stand_in_requests().status_queries;
  EXPECT_EQ(queries, 1);
  Clock_ms += 1900;
  songs_check_repeat();
  EXPECT_EQ(cdaudio_stand_in_requests().status_queries, queries);
  // The title track ended: track 3 follows.
  cdaudio_stand_in_stop();
  Clock_ms += 200;
  songs_check_repeat();
  EXPECT_EQ(cdaudio_stand_in_requests().status_queries, queries + 1);
  EXPECT_EQ(Cd_track_playing, REDBOOK_CREDITS_TRACK);

  // Level tracks that ended start again from the first level's.
  songs_play_for_level(5);
  EXPECT_EQ(Cd_track_playing, 5);
  cdaudio_stand_in_stop();
  Clock_ms += 5000;
  songs_check_repeat();
  EXPECT_EQ(Cd_track_playing, 1);
  EXPECT_EQ(Song_level_current, 1);
  // A clock that went backwards makes the check due.
  cdaudio_stand_in_stop();
  Clock_ms -= 3000;
  songs_check_repeat();
  EXPECT_EQ(cdaudio_stand_in_requests().status_queries, queries + 3);
}

TEST_F(Songs, TheCdFadesOutWhenMusicStops) {
  cdaudio_stand_in_set_disc(12, 1);
  songs_play(SONG_NUMBER_CREDITS, 1);
  ASSERT_EQ(Cd_track_playing, REDBOOK_CREDITS_TRACK);
  // The fade takes half a second.
  const uint32_t start = Clock_ms;
  songs_stop();
  EXPECT_GE(Clock_ms - start, 490u);
  EXPECT_EQ(Cd_track_playing, 0);
  EXPECT_EQ(cdaudio_stand_in_requests().volume, 85) << "the volume is set back";
  EXPECT_EQ(cdaudio_is_playing(), 0);
}

TEST_F(Songs, WithoutRedbookOrADiscTheSongFilesPlay) {
  cdaudio_stand_in_set_disc(12, 1);
  Redbook_enabled = 0;
  songs_play(SONG_NUMBER_TITLE, 1);
  EXPECT_EQ(Cd_track_playing, 0);
  EXPECT_EQ(Song_playing, 0);
  EXPECT_EQ(cdaudio_stand_in_requests().play_requests, 0);
  Redbook_enabled = 1;
  cdaudio_stand_in_set_disc(0, 0);
  songs_play_for_level(2);
  EXPECT_EQ(Song_playing, 6);
}

class SongFiles : public Songs {
 protected:
  void SetUp() override {
    Songs::SetUp();
    cfile_set_hog_dir(dir.path().c_str());
    Main_hog.in_use = 0;
  }
  DataDir dir;
};

TEST_F(SongFiles, WithoutAListNoSongFileIsAskedFor) {
  songs_play_for_level(1);
  EXPECT_EQ(Song_count, 0);
  EXPECT_EQ(Song_playing, -1);
  songs_play(SONG_NUMBER_TITLE, 1);
  EXPECT_EQ(Song_playing, -1);
}

TEST_F(SongFiles, NamesAndLinesAreBounded) {
  // Thirty songs are kept; further lines are ignored. CR line ends, tabs and
  // words after the third are taken as they come.
  std::string text;
  for (int i = 0; i < 34; i++) {
    text += 's';
    text += std::to_string(i);
    text += ".hmp\tm.bnk  d.bnk extra\r\n";
  }
  dir.write("karvane.sng", text);
  songs_load_list();
  EXPECT_EQ(Song_count, MAX_SONGS);
  EXPECT_STREQ(Song_list[29].filename, "s29.hmp");
  EXPECT_STREQ(Song_list[29].drum_bank, "d.bnk");
  songs_play_for_level(26);
  EXPECT_EQ(Song_playing, 5);
}

TEST_F(SongFiles, MalformedListsAreFatal) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"a b c\na b c\na b c\na b c\na b c\n", "Must have at least 6 songs"},
      {"a b c\na b c\nonly-two names\na b c\na b c\na b c\n",
       "karvane.sng: song 3 names fewer than three files"},
      {"a b c\n0123456789abcdef b c\na b c\na b c\na b c\na b c\n",
       "karvane.sng: song 2: a name longer than 15 characters"},
      // A NUL byte ends its line.
      {std::string("a b c\na b c\na b c\na b\0 c\na b c\na b c\n", 37),
       "karvane.sng: song 4 names fewer than three files"},
  };
  for (const auto& c : cases) {
    dir.write("karvane.sng", c.text);
    EXPECT_EXIT(
        {
          fixture::fatal_to_stderr();
          kvx_test::stdout_to_stderr();
          songs_load_list();
        },
        ::testing::ExitedWithCode(1), c.message);
  }
  // Fifteen characters fit.
  dir.write("karvane.sng", std::string("0123456789abcde b c\na b c\na b c\na b c\na b c\na b c\n"));
  songs_load_list();
  EXPECT_STREQ(Song_list[0].filename, "0123456789abcde");
}

}  // namespace
