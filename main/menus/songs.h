#pragma once
// Songs and music: the title, credits and level songs, asked of the CD
// layer (which finds no disc) or the music hook.

inline constexpr int MAX_SONGS = 30;
inline constexpr int SONG_NAME_SIZE = 16;

struct song_info {
  char filename[SONG_NAME_SIZE];
  char melodic_bank[SONG_NAME_SIZE];
  char drum_bank[SONG_NAME_SIZE];
};
// The song list; song 0 is the title song. Holds no songs: the device
// plays no music.
extern song_info Song_list[MAX_SONGS];
extern int Song_count;

// CD music wanted (configuration "RedbookEnabled").
extern int Redbook_enabled;
// CD volume 0..8 (configuration "RedbookVolume").
extern int Config_cd_music_volume;
// The first CD track of what plays, 0 while no CD music plays (always: the
// device has no drive).
extern int Cd_track_playing;

// Plays song n of the song list, looping or once. Plays nothing: the device
// has no music.
void songs_play(int song, int loop);
// The CD volume, 0..8.
void songs_set_redbook_volume(int level);
// Stops the music.
void songs_stop();
// Called on every pass of every waiting loop: restarts CD music that ended.
void songs_check_repeat();
// Plays the level's song (negative: a secret level). Plays nothing.
void songs_play_for_level(int level);
// The previous and the next level song (in-game keys). Play nothing.
void songs_previous();
void songs_next();
