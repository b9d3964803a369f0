#include "main/menus/songs.h"

song_info Song_list[MAX_SONGS];
int Song_count = 0;
int Redbook_enabled = 1;
int Config_cd_music_volume = 8;

void songs_play(int, int) {}
void songs_stop() {}
void songs_check_repeat() {}

void songs_play_for_level(int) {}

void songs_previous() {}
void songs_next() {}
