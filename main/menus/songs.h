#pragma once
// Songs and music: which music belongs to the title, the credits, the end of
// the game and each level. Each request goes first to the CD (tracks of a
// "Redbook" disc) and otherwise to the music hook with a song file of the
// song list "karvane.sng". The device has neither a disc nor a music player,
// so nothing sounds; the requests are still made, and the song chosen last
// is kept (Song_playing) for what a music service would play.
#include <cstdint>

inline constexpr int MAX_SONGS = 30;
inline constexpr int SONG_NAME_SIZE = 16;
// The song list must name at least this many songs.
inline constexpr int SONGS_MIN = 6;
inline constexpr int SONG_NUMBER_TITLE = 0;
inline constexpr int SONG_NUMBER_ENDGAME = 3;
inline constexpr int SONG_NUMBER_CREDITS = 4;
// The first level song.
inline constexpr int SONG_NUMBER_FIRST_LEVEL = 5;
// The CD tracks of the title and credits music, and the first level track
// of a known disc.
inline constexpr int REDBOOK_TITLE_TRACK = 2;
inline constexpr int REDBOOK_CREDITS_TRACK = 3;
inline constexpr int REDBOOK_FIRST_LEVEL_TRACK = 4;
inline constexpr int REDBOOK_KNOWN_DISCS = 11;

struct song_info {
  char filename[SONG_NAME_SIZE];
  char melodic_bank[SONG_NAME_SIZE];
  char drum_bank[SONG_NAME_SIZE];
};
// The song list, read at the first request: song 0 the title song, 3 the end
// of an added mission, 4 the credits, 5 on the levels.
extern song_info Song_list[MAX_SONGS];
extern int Song_count;

// CD music wanted (configuration "RedbookEnabled"; 0 with "-noredbook").
extern int Redbook_enabled;
// CD volume 0..8 (configuration "RedbookVolume").
extern int Config_cd_music_volume;
// The first CD track of what plays, 0 when no CD music plays.
extern int Cd_track_playing;
// The level whose song was asked for last.
extern int Song_level_current;
// The song last handed to the music hook (-1 none since the last stop) and
// whether it loops.
extern int Song_playing;
extern int Song_playing_loops;
// Identifiers of the game's own discs (those whose level tracks start at
// track 4); none are known until set.
extern uint32_t Redbook_known_disc_ids[REDBOOK_KNOWN_DISCS];
extern int Redbook_known_disc_count;

// Reads the song list once per run. "karvane.sng" is plain text, one song a
// line (empty lines skipped; a NUL byte ends a line): the song file,
// melodic bank and drum bank names, separated by white space. Without the file the list stays
// empty. Fatal: a file that cannot be read, a line of fewer than three names or a name of more than
// 15 characters, fewer than SONGS_MIN songs. Lines past MAX_SONGS are not kept.
void songs_load_list();
// Forgets the song list and the run's once flag (tests, a new data set).
void songs_reset();
// Plays song n of the list, looping or once: the title and credits songs
// from their CD tracks when a disc plays them. A song outside the list
// plays no file.
void songs_play(int song, int loop);
// Plays the level's song (negative: a secret level): on a disc from the
// level's track to the last, else song 5 + (index mod (count - 5)),
// looping.
void songs_play_for_level(int level);
// Fades CD music out over half a second and stops it.
void songs_stop_music();
// Stops the music hook's song and the CD music.
void songs_stop();
// Called on every pass of every waiting loop: at most every 2 s, restarts
// CD music that ended (the title or credits track with track 3, the level
// tracks from the first level's).
void songs_check_repeat();
// The previous and the next level's song (in-game keys); the previous one
// only above level 1.
void songs_previous();
void songs_next();
// CD volume 0..8.
void songs_set_redbook_volume(int level);
// Asks the CD to play from the first track (to the disc's end, or that
// track alone). True when it plays.
bool songs_play_redbook_track(int first, int to_end);
// Whether the disc is one of the game's own.
bool songs_redbook_disc_known();
