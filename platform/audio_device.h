#pragma once
// The raw audio output device, for code outside the platform layer that
// plays its own stream (the movie decoder opens it while the game's mixer is
// closed). One device exists at a time; its callback runs on the audio
// thread.

using audio_device_callback = void (*)(void* userdata, unsigned char* stream, int length);

// The stream the device plays: its format and the callback that fills it.
struct audio_format {
  int freq;      // samples per second
  int bits;      // 8 (unsigned) or 16 (signed, little-endian)
  int channels;  // 1 or 2
  int samples;   // samples per callback buffer
  audio_device_callback callback;
  void* userdata;
};

// Opens the device; 1 on success, 0 on failure (audio_device_error tells why).
// It starts paused.
int audio_device_open(const audio_format* format);
const char* audio_device_error();
void audio_device_pause(int pause_on);
void audio_device_lock();
void audio_device_unlock();
void audio_device_close();
