#include "platform/cdaudio.h"

#include <SDL.h>

namespace {
// No drive is ever opened, so the handle and the remembered track stay 0.
SDL_CD* Cd_drive = nullptr;
int Cd_track = 0;
}  // namespace

int cdaudio_init_stub(int value) { return value; }
int cdaudio_resume_track_stub(int value) { return value; }
int cdaudio_close_stub(int value) { return value; }
int cdaudio_set_volume_stub(int volume) { return volume; }
int cdaudio_pause_stub(int value) { return value; }
int cdaudio_enabled_stub() { return 1; }
int cdaudio_mixer_init_stub() { return 0; }
int cdaudio_resume() { return Cd_drive ? 0 : -1; }
int cdaudio_track_count() { return Cd_drive ? Cd_drive->numtracks : -1; }
int cdaudio_play_tracks(int, int) { return 0; }
int cdaudio_current_track() { return Cd_track; }
int cdaudio_disc_id() { return 0; }

int cdaudio_is_playing() {
  // SDL reports no playing disc for the drive that was never opened.
  return SDL_CDStatus(Cd_drive) == CD_PLAYING ? 1 : 0;
}

int music_stop_hook_stub(int value) { return value; }
int music_set_volume_stub(int volume) { return volume; }

const char* music_play_file_stub(const char*, const char*, const char*, int) {
  return nullptr;
}
