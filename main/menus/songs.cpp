#include "main/menus/songs.h"

#include "platform/cdaudio.h"

song_info Song_list[MAX_SONGS];
int Song_count = 0;
int Redbook_enabled = 1;
int Config_cd_music_volume = 8;
int Cd_track_playing = 0;

void songs_play(int, int) {}
void songs_set_redbook_volume(int level) {
  cdaudio_set_volume_stub(0);
  cdaudio_set_volume_stub(level * 85 / 8);
}

void songs_stop() {}
void songs_check_repeat() {}

void songs_play_for_level(int) {}

void songs_previous() {}
void songs_next() {}
