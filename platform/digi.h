#pragma once
// The sound mixer. SDL's audio device is opened for unsigned 8-bit stereo;
// on SDL's audio thread sound_mix_callback adds the playing channels, each
// a mono 8-bit sample placed by its pan and scaled by its volume, into
// every output buffer. The main thread starts, changes and stops channels,
// always under SDL's audio lock, so the mixer never sees a half-written
// channel.

#include <cstdint>

#include "support/fix.h"

inline constexpr int SOUND_MAX_CHANNELS = 32;
// Longest ring of one-shot channels (the largest Sound_max_channels).
inline constexpr int SOUND_RING_MAX = 16;
// Sample frames per output buffer.
inline constexpr int SOUND_BUFFER_FRAMES = 512;
inline constexpr fix SOUND_PAN_LEFT = 0;
inline constexpr fix SOUND_PAN_CENTRE = 0x8000;
inline constexpr fix SOUND_PAN_RIGHT = 0x10000;
// Loudest setting of Digital_volume.
inline constexpr fix SOUND_DIGITAL_VOLUME_MAX = 0x8000;

// ---- The sample table ------------------------------------------------------
// The loaded sounds and the maps from game sound numbers to them, filled by
// the asset store (main/assets/sounddata.h) on the main thread at start-up,
// before any sound plays; afterwards the mixer only reads them.

// Capacity of the sound table.
inline constexpr int MAX_SOUND_FILES = 254;
// Entries of the game-sound maps.
inline constexpr int MAX_GAME_SOUNDS = 254;
// A map entry that names no loaded sound.
inline constexpr uint8_t SOUND_MAP_NONE = 255;

// One loaded sound: unsigned 8-bit mono samples at the output rate.
struct game_sound {
  uint8_t reserved[8];
  int32_t length;  // bytes
  uint8_t* data;
};

// The data pointer of a registered sound whose data were not loaded
// (low-memory mode): all bits set. It is never read.
inline uint8_t* const SOUND_NO_DATA = reinterpret_cast<uint8_t*>(~uintptr_t{0});

extern game_sound Piggy_sounds[MAX_SOUND_FILES];
// Game sound number -> index into Piggy_sounds (SOUND_MAP_NONE: none), and
// the map that low-memory mode applies first.
extern uint8_t Sound_map[MAX_GAME_SOUNDS];
extern uint8_t Alt_sound_map[MAX_GAME_SOUNDS];

// ---- Channels --------------------------------------------------------------

struct sound_channel {
  int32_t sound_index;  // into Piggy_sounds
  int32_t playing;      // non-zero while the mixer uses it
  int32_t looping;
  fix pan;              // 0 left only, 0x8000 centre, 1.0 right only
  fix volume;           // already scaled by Digital_volume
  const uint8_t* data;  // unsigned 8-bit samples
  int32_t length;       // bytes
  int32_t position;     // bytes
};

// Output rate in Hz (11025 or 22050); the loaded samples are made for it.
extern int Sound_sample_rate;
extern sound_channel Sound_channels[SOUND_MAX_CHANNELS];
extern fix Digital_volume;
extern int Sound_max_channels;
// Channels of the latest one-shot sounds, -1 for an empty slot; only the
// first Sound_max_channels slots are used.
extern int Sound_ring[SOUND_MAX_CHANNELS];
extern int Sound_ring_pos;
// Set while the audio device is open; the mixer leaves buffers untouched
// while it is clear.
extern int Sound_initialised;
// Low-memory mode: game sound numbers go through Alt_sound_map first.
extern int Sound_use_alt_table;

// Opens the audio device and starts playback: 0 on success, 1 when the
// device cannot be opened (sound then stays off).
int sound_init();
// Closes the audio device (at exit, and before a movie opens its own).
void sound_close();
// The audio callback: mixes every playing channel into the buffer.
void sound_mix_callback(void* userdata, uint8_t* stream, int len);

// Game sound number -> index into Piggy_sounds, -1 for none.
int sound_resolve_index(int game_sound);
// Starts a one-shot or looping sound through the ring of one-shot
// channels; the channel, or -1.
int sound_channel_start(int sound_index, fix volume, fix pan, int looping);
// Fills a channel (volume scaled by Digital_volume) and starts it, outside
// the ring; the channel, or -1 when the sound cannot play. For the
// positional sounds, which take a channel with sound_find_free_channel.
int sound_channel_fill(int channel, int sound_index, fix volume, fix pan, int looping);
// Changes the volume (already scaled) or the pan of a playing channel.
void sound_channel_set_volume(int channel, fix volume);
void sound_channel_set_pan(int channel, fix pan);
int sound_channel_is_playing(int channel);
int sound_find_free_channel();
void sound_ring_forget_channel(int channel);

// Each first hands the game sound to the demo recording (the hooks below),
// then plays it.
int sound_play(int game_sound, fix volume);
void sound_play_once(int game_sound, fix volume);
void sound_play_panned(int game_sound, fix pan, fix volume);
// Demo recording sits above this library: the game registers at start-up
// what records a centred and a panned sound while a demo is recorded.
void sound_set_record_hooks(void (*record)(int game_sound),
                            void (*record_3d)(int game_sound, fix pan, fix volume));
int sound_stop_channel(int channel);
void sound_stop_all_channels();
void sound_set_max_channels(int count);
// Digital_volume from a setting (level x 4096 for the levels 0..8); while
// sound is initialised the playing sound objects then take the new volume
// through the hook below.
void sound_set_digital_volume(fix volume);
// The sound objects sit above this library: the game registers at start-up
// what brings their playing channels to a new Digital_volume. Without it a
// change of volume reaches only the channels started after it.
void sound_set_volume_hook(void (*volume_changed)());
void sound_set_volumes(fix digital_volume, int music_volume);

void sound_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

int sound_debug_key_stub(int value);
int sound_pause_stub(int value);
int sound_resume_stub(int value);
// Called beside game_time_pause / game_time_resume when a menu, the automap
// or the guide-bot screen opens and closes during play.
int menu_sound_pause_stub(int value);
int menu_sound_resume_stub(int value);
