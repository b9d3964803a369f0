#include "platform/audio_device.h"

#include <SDL.h>

int audio_device_open(const audio_device_spec* spec) {
  SDL_AudioSpec want{};
  want.freq = spec->freq;
  want.format = spec->bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
  want.channels = static_cast<Uint8>(spec->channels);
  want.samples = static_cast<Uint16>(spec->samples);
  want.callback = spec->callback;
  want.userdata = spec->userdata;
  return SDL_OpenAudio(&want, nullptr) < 0 ? 0 : 1;
}

const char* audio_device_error() { return SDL_GetError(); }
void audio_device_pause(int pause_on) { SDL_PauseAudio(pause_on); }
void audio_device_lock() { SDL_LockAudio(); }
void audio_device_unlock() { SDL_UnlockAudio(); }
void audio_device_close() { SDL_CloseAudio(); }
