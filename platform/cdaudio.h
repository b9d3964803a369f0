#pragma once
// CD audio and music. The device has no CD drive and no music player: the
// hooks do nothing, and the queries report that no disc plays. For tests a
// stand-in disc can be put in the drive (cdaudio_stand_in_set_disc): the
// queries then answer for it and the play requests are recorded.

int cdaudio_init_stub(int value);
int cdaudio_resume_track_stub(int value);
// Stops what the stand-in disc plays.
int cdaudio_close_stub(int value);
// Records the volume (0..255) as the last one set; returns it.
int cdaudio_set_volume_stub(int volume);
int cdaudio_pause_stub(int value);
int cdaudio_enabled_stub();
int cdaudio_mixer_init_stub();
// The drive handle, or -1 when none is open (always).
int cdaudio_resume();
// Number of tracks on the disc, -1 with no disc.
int cdaudio_track_count();
// Non-zero when the tracks first..last (1..track count) start playing; 0
// without a disc or for tracks outside the disc.
int cdaudio_play_tracks(int first_track, int last_track);
// The track playing (the first of the last request on the stand-in disc), 0
// when none plays.
int cdaudio_current_track();
int cdaudio_disc_id();
// 1 while the CD plays.
int cdaudio_is_playing();

int music_stop_hook_stub(int value);
int music_set_volume_stub(int volume);
// Plays a song file: null, no song can be played.
const char* music_play_file_stub(const char* song, const char* melodic_bank, const char* drum_bank,
                                 int looping);

// The stand-in disc: tracks > 0 puts a disc of that many tracks with that
// identifier in the drive, 0 takes it out. Every count of requests restarts.
void cdaudio_stand_in_set_disc(int tracks, int disc_id);
// The disc stops playing, as at the end of its last track.
void cdaudio_stand_in_stop();
// What the drive was asked: play requests, queries of the playing state, the
// range of the last play request (0 when none) and the last volume set.
struct cdaudio_stand_in_log {
  int play_requests, status_queries;
  int first_track, last_track;
  int volume;
};
cdaudio_stand_in_log cdaudio_stand_in_requests();
