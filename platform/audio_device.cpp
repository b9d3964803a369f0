/*
 * Passes the raw audio calls straight to SDL's single audio device, translating the format on
 * opening.
 */
#include "platform/audio_device.h"

#include <SDL.h>

int audio_device_open(const audio_format* format) {
  SDL_AudioSpec want{};
  want.freq = format->freq;
  want.format = format->bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
  want.channels = static_cast<Uint8>(format->channels);
  want.samples = static_cast<Uint16>(format->samples);
  want.callback = format->callback;
  want.userdata = format->userdata;
  // With no place given for an obtained format, SDL converts as needed, so the callback gets the
  // format asked for.
  return SDL_OpenAudio(&want, nullptr) < 0 ? 0 : 1;
}

const char* audio_device_error() { return SDL_GetError(); }
void audio_device_pause(int pause_on) { SDL_PauseAudio(pause_on); }
void audio_device_lock() { SDL_LockAudio(); }
void audio_device_unlock() { SDL_UnlockAudio(); }
void audio_device_close() { SDL_CloseAudio(); }
