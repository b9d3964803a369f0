#pragma once
// CD audio and music. The device has no CD drive and no music player: the
// hooks do nothing, and the queries report that no disc plays.

int cdaudio_init_stub(int value);
int cdaudio_resume_track_stub(int value);
int cdaudio_close_stub(int value);
int cdaudio_set_volume_stub(int volume);
int cdaudio_pause_stub(int value);
int cdaudio_enabled_stub();
int cdaudio_mixer_init_stub();
// The drive handle, or -1 when none is open (always).
int cdaudio_resume();
// Number of tracks on the disc, -1 with no disc (always).
int cdaudio_track_count();
// Non-zero when the tracks start playing; 0 here.
int cdaudio_play_tracks(int first_track, int last_track);
int cdaudio_current_track();
int cdaudio_disc_id();
// 1 while the CD plays.
int cdaudio_is_playing();

int music_stop_hook_stub(int value);
int music_set_volume_stub(int volume);
// Plays a song file: null, no song can be played.
const char* music_play_file_stub(const char* song, const char* melodic_bank,
                                 const char* drum_bank, int looping);
