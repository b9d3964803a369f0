/*
 * Chooses music for a screen or level and starts it from the CD or, failing that, from a song
 * file. A request loads the list if needed, stops both sources and tries the disc; a CD track
 * number still at 0 afterwards sends the request on to the music hook. That number is the shared
 * sign of CD music, and stopping, repeating and stepping through levels depend on it. CD music
 * does not restart by itself, so waiting loops must keep calling the repeat check.
 */
#include "main/menus/songs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "main/game/gametime.h"
#include "platform/cdaudio.h"
#include "platform/timer.h"
#include "support/args.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/fix.h"

song_info Song_list[MAX_SONGS];
int Song_count = 0;
int Redbook_enabled = 1;
int Config_cd_music_volume = 8;
int Cd_track_playing = 0;
int Song_level_current = 0;
int Song_playing = -1;
int Song_playing_loops = 0;
uint32_t Redbook_known_disc_ids[REDBOOK_KNOWN_DISCS];
int Redbook_known_disc_count = 0;

namespace {

constexpr const char* SONG_LIST_FILE = "karvane.sng";
constexpr fix REPEAT_INTERVAL = 2 * F1_0;
constexpr fix FADE_TIME = F1_0 / 2;

bool List_loaded = false;
// Time of the last check that was due, whether or not it restarted anything.
fix Last_repeat_check = 0;

// Maps 0..8 onto the CD's 0..85, rounded down: 4 gives 42 and 8 gives 85.
int cd_volume(int level) { return level * 85 / 8; }

// One line of the song list: three names of at most 15 characters each,
// separated by blanks; further words are ignored.
void parse_song(std::string_view line, int number, song_info* song) {
  char* fields[3] = {song->filename, song->melodic_bank, song->drum_bank};
  size_t pos = 0;
  for (int f = 0; f < 3; f++) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) pos++;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') pos++;
    const size_t n = pos - start;
    if (n == 0) error_fatal("%s: song %d names fewer than three files", SONG_LIST_FILE, number + 1);
    if (n >= SONG_NAME_SIZE)
      error_fatal("%s: song %d: a name longer than %d characters", SONG_LIST_FILE, number + 1,
                  SONG_NAME_SIZE - 1);
    std::memcpy(fields[f], line.data() + start, n);
    fields[f][n] = 0;
  }
}

void read_song_list() {
  std::vector<uint8_t> bytes;
  if (!cfile_read_all(SONG_LIST_FILE, &bytes)) error_fatal("Couldn't open %s", SONG_LIST_FILE);
  byte_reader r = byte_reader_over(bytes);
  std::vector<char> text(byte_reader_left(&r));
  byte_read_bytes(&r, text.data(), text.size());
  const std::string_view all(text.data(), text.size());
  int count = 0;
  size_t at = 0;
  while (at < all.size() && count < MAX_SONGS) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(at, end - at);
    // For a last line without a line feed this lands one past the end, which ends the loop.
    at = end + 1;
    // A line is a C string: a NUL byte ends it.
    line = line.substr(0, line.find('\0'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    parse_song(line, count, &Song_list[count]);
    // Counted only for lines that name a song, so blank lines do not shift the song numbers.
    count++;
  }
  Song_count = count;
  if (Song_count < SONGS_MIN) error_fatal("Must have at least %d songs", SONGS_MIN);
}

void cd_close_at_exit() { cdaudio_close_stub(0); }

void play_song_file(int song, int loop) {
  // With an empty list every song stops here, and the song kept as playing stays as it was.
  if (song < 0 || song >= Song_count) return;
  const song_info& s = Song_list[song];
  Song_playing = song;
  Song_playing_loops = loop;
  music_play_file_stub(s.filename, s.melodic_bank, s.drum_bank, loop);
}

void stop_song_file() {
  music_stop_hook_stub(0);
  Song_playing = -1;
}

bool cd_ready() { return Redbook_enabled && cdaudio_enabled_stub(); }

}  // namespace

void songs_load_list() {
  if (List_loaded) return;
  // Set before the work, so later requests do not open the CD or read the file again, even when
  // there was no list to read.
  List_loaded = true;
  if (!args_find("-nomixer")) cdaudio_mixer_init_stub();
  Song_count = 0;
  if (cfile_exist(SONG_LIST_FILE)) read_song_list();
  if (args_find("-noredbook")) {
    Redbook_enabled = 0;
  } else {
    cdaudio_init_stub(0);
    if (cdaudio_enabled_stub()) {
      cdaudio_set_volume_stub(0);
      cdaudio_set_volume_stub(cd_volume(Config_cd_music_volume));
      cdaudio_resume_track_stub(0);
    }
  }
  // Unlike the list flag this one survives a reset, so loading again does not register the exit
  // handler twice.
  static bool exit_registered = false;
  if (!exit_registered) {
    exit_registered = true;
    std::atexit(cd_close_at_exit);
  }
}

// The CD switch, the volume and the known disc identifiers are kept.
void songs_reset() {
  List_loaded = false;
  Song_count = 0;
  std::memset(Song_list, 0, sizeof Song_list);
  Cd_track_playing = 0;
  Song_level_current = 0;
  Song_playing = -1;
  Song_playing_loops = 0;
  Last_repeat_check = 0;
}

bool songs_play_redbook_track(int first, int to_end) {
  // Cleared first, so a missing disc, a track beyond its end or a refused request all leave 0,
  // which callers read as no CD music.
  Cd_track_playing = 0;
  if (!cd_ready()) return false;
  const int n = cdaudio_track_count();
  if (n >= first && cdaudio_play_tracks(first, to_end ? n : first)) Cd_track_playing = first;
  return Cd_track_playing != 0;
}

bool songs_redbook_disc_known() {
  if (!Redbook_enabled) return false;
  const uint32_t id = static_cast<uint32_t>(cdaudio_disc_id());
  const int n = Redbook_known_disc_count < REDBOOK_KNOWN_DISCS ? Redbook_known_disc_count
                                                               : REDBOOK_KNOWN_DISCS;
  for (int i = 0; i < n; i++)
    if (Redbook_known_disc_ids[i] == id) {
      std::printf("Found K2 CD! discid: %x\n", id);
      return true;
    }
  std::printf("Unknown CD! discid: %x\n", id);
  return false;
}

void songs_play(int song, int loop) {
  songs_load_list();
  stop_song_file();
  // This also sets the CD track to 0, so songs other than the title and credits go straight to the
  // song file. The loop flag matters only there.
  songs_stop_music();
  if (song == SONG_NUMBER_TITLE)
    songs_play_redbook_track(REDBOOK_TITLE_TRACK, 0);
  else if (song == SONG_NUMBER_CREDITS)
    songs_play_redbook_track(REDBOOK_CREDITS_TRACK, 0);
  if (!Cd_track_playing) play_song_file(song, loop);
}

void songs_play_for_level(int level) {
  songs_load_list();
  stop_song_file();
  songs_stop_music();
  Song_level_current = level;
  // Level 1 has index 0 and level 4 index 3; secret levels -1 and -2 share indices 1 and 2 with
  // levels 2 and 3.
  const int i = level > 0 ? level - 1 : -level;
  if (cd_ready()) {
    const int n = cdaudio_track_count();
    if (n > 1) {
      console_print(LOG_DEBUG, "n_tracks = %d\n", n);
      // On a known disc of 10 tracks 7 belong to levels: level 3 gets track 6, and level 8 wraps
      // to track 4. On another disc of 10 tracks level 8 gets 1 + 7 = 8. The test for more than 3
      // tracks also keeps the divisor above 0.
      const int first =
          songs_redbook_disc_known() && n > 3 ? REDBOOK_FIRST_LEVEL_TRACK + i % (n - 3) : 1 + i % n;
      songs_play_redbook_track(first, 1);
    }
  }
  // With 12 songs 7 are level songs, so level 8 is back at song 5. The count test keeps an empty
  // list from dividing by a negative number.
  if (!Cd_track_playing && Song_count > SONG_NUMBER_FIRST_LEVEL)
    play_song_file(SONG_NUMBER_FIRST_LEVEL + i % (Song_count - SONG_NUMBER_FIRST_LEVEL), 1);
}

void songs_stop_music() {
  if (Cd_track_playing) {
    const int level = cd_volume(Config_cd_music_volume);
    const fix start = timer_get_fix_seconds();
    // Blocks the caller until the volume reaches 0. It follows the time left, not the number of
    // passes: from 85, halfway through gives 42. A volume already at 0 ends it at once.
    for (;;) {
      const fix left = FADE_TIME - timer_elapsed(timer_get_fix_seconds(), start);
      const int volume = left > 0 ? fix_mul_div(level, left, FADE_TIME) : 0;
      cdaudio_set_volume_stub(volume > 0 ? volume : 0);
      if (volume <= 0) break;
    }
  }
  cdaudio_close_stub(0);
  // The fade left the volume at 0. It is restored only after the close, so the old track is not
  // heard again and the next one is audible.
  cdaudio_set_volume_stub(cd_volume(Config_cd_music_volume));
  Cd_track_playing = 0;
}

void songs_stop() {
  stop_song_file();
  songs_stop_music();
}

void songs_check_repeat() {
  // With the volume at 0 ended music is not restarted.
  if (!Cd_track_playing || !Config_cd_music_volume) return;
  const fix now = timer_get_fix_seconds();
  // A clock that went backwards makes the check due.
  if (now >= Last_repeat_check && now - Last_repeat_check < REPEAT_INTERVAL) return;
  if (!cdaudio_is_playing()) {
    // Restarting level music runs the half-second fade, which must not count as game time.
    game_time_pause();
    if (Cd_track_playing == REDBOOK_TITLE_TRACK || Cd_track_playing == REDBOOK_CREDITS_TRACK)
      songs_play_redbook_track(REDBOOK_CREDITS_TRACK, 0);
    else
      songs_play_for_level(1);
    game_time_resume();
  }
  Last_repeat_check = now;
}

void songs_next() {
  if (Cd_track_playing) {
    // The disc may have played on into later tracks, so the level is worked out from the current
    // one. On a known disc track 6 is level 3, and the next request is for level 4, track 7.
    Song_level_current = cdaudio_current_track();
    if (songs_redbook_disc_known()) Song_level_current -= 3;
  }
  songs_play_for_level(Song_level_current + 1);
}

void songs_previous() {
  if (Cd_track_playing) {
    Song_level_current = cdaudio_current_track();
    if (songs_redbook_disc_known()) Song_level_current -= 3;
  }
  // At level 1 or below the music goes on untouched.
  if (Song_level_current > 1) songs_play_for_level(Song_level_current - 1);
}

// Does not store the level. The caller must also set the configured volume, or the next stop
// brings the old one back.
void songs_set_redbook_volume(int level) {
  cdaudio_set_volume_stub(0);
  cdaudio_set_volume_stub(cd_volume(level));
}
