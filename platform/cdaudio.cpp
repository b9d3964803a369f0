#include "platform/cdaudio.h"

#include <SDL.h>

namespace {
// No drive is ever opened: SDL's CD calls are asked about no drive.
SDL_CD* Cd_drive = nullptr;

struct stand_in_disc {
  int tracks = 0;
  int id = 0;
  bool playing = false;
  cdaudio_stand_in_log log{};
};
stand_in_disc Disc;
}  // namespace

int cdaudio_init_stub(int value) { return value; }
int cdaudio_resume_track_stub(int value) { return value; }
int cdaudio_close_stub(int value) {
  Disc.playing = false;
  return value;
}

int cdaudio_set_volume_stub(int volume) {
  Disc.log.volume = volume;
  return volume;
}

int cdaudio_pause_stub(int value) { return value; }
int cdaudio_enabled_stub() { return 1; }
int cdaudio_mixer_init_stub() { return 0; }
int cdaudio_resume() { return Cd_drive ? 0 : -1; }

int cdaudio_track_count() {
  if (Disc.tracks > 0) return Disc.tracks;
  return Cd_drive ? Cd_drive->numtracks : -1;
}

int cdaudio_play_tracks(int first, int last) {
  // Counted before the range check, so refused requests show in the log too; the track range is
  // stored for accepted ones alone. On a disc of 10 tracks, 3 to 11 is refused.
  Disc.log.play_requests++;
  if (Disc.tracks <= 0 || first < 1 || first > last || last > Disc.tracks) return 0;
  Disc.log.first_track = first;
  Disc.log.last_track = last;
  Disc.playing = true;
  return 1;
}

int cdaudio_current_track() { return Disc.playing ? Disc.log.first_track : 0; }
int cdaudio_disc_id() { return Disc.tracks > 0 ? Disc.id : 0; }

int cdaudio_is_playing() {
  Disc.log.status_queries++;
  if (Disc.tracks > 0) return Disc.playing ? 1 : 0;
  // SDL reports no playing disc for the drive that was never opened.
  return SDL_CDStatus(Cd_drive) == CD_PLAYING ? 1 : 0;
}

int music_stop_hook_stub(int value) { return value; }
int music_set_volume_stub(int volume) { return volume; }

const char* music_play_file_stub(const char*, const char*, const char*, int) { return nullptr; }

void cdaudio_stand_in_set_disc(int tracks, int disc_id) {
  // Replaces the whole state, so the old disc stops and its log, volume included, returns to zero.
  Disc = {};
  Disc.tracks = tracks > 0 ? tracks : 0;
  Disc.id = disc_id;
}

void cdaudio_stand_in_stop() { Disc.playing = false; }

cdaudio_stand_in_log cdaudio_stand_in_requests() { return Disc.log; }
