/*
 * Plays the game's sounds by mixing sample channels on SDL's audio thread. A play call resolves
 * its game sound number to a sample, sound_channel_start finds a channel through the ring,
 * fill_locked sets it up, and sound_mix_callback adds it to each buffer until the sample ends or
 * the channel is stopped. Helpers ending in _locked expect the caller to hold the audio lock.
 * Sound_initialised gates both sides: while it is clear, no channel starts and the callback
 * returns at once.
 */
#include "platform/digi.h"

#include <SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/cdaudio.h"
#include "support/console.h"
#include "support/error.h"

int Sound_sample_rate = 11025;
sound_channel Sound_channels[SOUND_MAX_CHANNELS];
fix Digital_volume = SOUND_DIGITAL_VOLUME_MAX;
int Sound_max_channels = SOUND_RING_MAX;
int Sound_ring[SOUND_MAX_CHANNELS];
int Sound_ring_pos;
int Sound_initialised;
int Sound_use_alt_table;
game_sound Piggy_sounds[MAX_SOUND_FILES];
uint8_t Sound_map[MAX_GAME_SOUNDS];
uint8_t Alt_sound_map[MAX_GAME_SOUNDS];

namespace {

bool Sound_exit_registered;
void (*Record_sound_hook)(int game_sound) = nullptr;
void (*Record_sound_3d_hook)(int game_sound, fix pan, fix volume) = nullptr;
void (*Volume_changed_hook)() = nullptr;

// Holds SDL's audio lock for a scope. The audio thread mixes with the same
// lock held, so a channel is never mixed half-written. Without an open
// device the lock does nothing.
struct audio_lock {
  audio_lock() { SDL_LockAudio(); }
  ~audio_lock() { SDL_UnlockAudio(); }
  audio_lock(const audio_lock&) = delete;
  audio_lock& operator=(const audio_lock&) = delete;
};

fix clamp_pan(fix pan) { return std::clamp(pan, SOUND_PAN_LEFT, SOUND_PAN_RIGHT); }

// Gains are kept below 128.0 so that a sample (-128..127) times a gain
// fits in 32 bits.
constexpr fix MAX_GAIN = 0x7fffff;

fix gain_of(int64_t factor, fix volume) {
  // A factor of 0x10000 leaves the volume unchanged and 0x8000 halves it. The product is taken in
  // 64 bits and then limited.
  int64_t g = (factor * volume) >> 16;
  return static_cast<fix>(std::clamp<int64_t>(g, 0, MAX_GAIN));
}

// A sample that can be played: data present and a sane length. A looping
// sample needs at least one byte, else it would wrap onto nothing.
bool sample_playable(int sound_index, int looping) {
  if (sound_index < 0 || sound_index >= MAX_SOUND_FILES) return false;
  const game_sound& s = Piggy_sounds[sound_index];
  if (s.data == nullptr || s.data == SOUND_NO_DATA || s.length < 0) return false;
  return !(looping && s.length == 0);
}

// Mixes one channel into the buffer: the whole buffer, or up to the end of
// a one-shot sample.
void mix_channel(sound_channel& ch, uint8_t* out, int frames) {
  fix left, right;
  // The side the sound leans to keeps the full volume and the other fades to nothing. A pan of
  // 0xC000 gives the left a factor of 0x4000 * 2 = 0x8000, half, and the right all; the centre
  // gives both all.
  if (ch.pan >= SOUND_PAN_CENTRE) {
    left = gain_of(int64_t{SOUND_PAN_RIGHT - ch.pan} * 2, ch.volume);
    right = gain_of(0x10000, ch.volume);
  } else {
    left = gain_of(0x10000, ch.volume);
    right = gain_of(int64_t{ch.pan} * 2, ch.volume);
  }
  const uint8_t* data = ch.data;
  int32_t pos = ch.position;
  const int32_t length = ch.length;
  while (frames > 0) {
    // At its end a one-shot sample frees the channel, while a looping one starts again. A one-shot
    // that ends exactly with the buffer is marked finished in the next callback.
    if (pos >= length) {
      if (!ch.looping) {
        ch.playing = 0;
        break;
      }
      pos = 0;
    }
    // Each run stops at the end of the buffer or of the sample, whichever is nearer, so the inner
    // loop needs no bounds test.
    int n = static_cast<int>(std::min<int32_t>(frames, length - pos));
    const uint8_t* src = data + pos;
    for (int i = 0; i < n; i++) {
      // Samples are unsigned with silence at 128. A sample of 192 is 64 above it; at gain 0x8000
      // it adds 32, turning a silent 128 into 160. Sums are clamped after each channel, so loud
      // mixes flatten instead of wrapping around.
      int32_t s = int32_t{src[i]} - 128;
      int32_t l = out[2 * i] + ((s * left) >> 16);
      int32_t r = out[2 * i + 1] + ((s * right) >> 16);
      out[2 * i] = static_cast<uint8_t>(std::clamp(l, 0, 255));
      out[2 * i + 1] = static_cast<uint8_t>(std::clamp(r, 0, 255));
    }
    out += 2 * n;
    pos += n;
    frames -= n;
  }
  ch.position = pos;
}

void ring_advance() {
  Sound_ring_pos++;
  if (Sound_ring_pos >= Sound_max_channels) Sound_ring_pos = 0;
}

void stop_all_locked() {
  for (sound_channel& ch : Sound_channels) ch.playing = 0;
  // Clears the slots beyond Sound_max_channels as well, so a ring made longer later finds them
  // empty.
  std::fill(std::begin(Sound_ring), std::end(Sound_ring), -1);
  Sound_ring_pos = 0;
}

int fill_locked(int channel, int sound_index, fix volume, fix pan, int looping) {
  sound_channel& ch = Sound_channels[channel];
  const game_sound& s = Piggy_sounds[sound_index];
  ch.playing = 0;
  ch.sound_index = sound_index;
  // The pointer and length are copied, so the mixer does not go back to Piggy_sounds while the
  // channel plays.
  ch.data = s.data;
  ch.length = s.length;
  ch.volume = std::max(fix_mul(Digital_volume, volume), fix{0});
  ch.pan = clamp_pan(pan);
  ch.looping = looping ? 1 : 0;
  ch.position = 0;
  ch.playing = 1;
  return channel;
}

bool channel_valid(int channel) { return channel >= 0 && channel < SOUND_MAX_CHANNELS; }

int find_free_locked() {
  for (int i = 0; i < SOUND_MAX_CHANNELS; i++)
    if (!Sound_channels[i].playing) return i;
  return -1;
}

// A channel must not stay in an old slot after it is given to a new sound, or that slot's turn
// would cut the new sound off.
void forget_locked(int channel) {
  for (int i = 0; i < Sound_max_channels; i++)
    if (Sound_ring[i] == channel) Sound_ring[i] = -1;
}

}  // namespace

void sound_mix_callback(void*, uint8_t* stream, int len) {
  if (!Sound_initialised || len <= 0) return;
  // The channels add to what is in the buffer, so it must start as silence, which is 128 for
  // unsigned samples.
  std::fill(stream, stream + len, uint8_t{128});
  const int frames = len / 2;
  for (sound_channel& ch : Sound_channels)
    if (ch.playing) mix_channel(ch, stream, frames);
}

void sound_close() {
  if (!Sound_initialised) return;
  {
    // The flag is cleared under the lock, so no callback is halfway through mixing. The lock is
    // released before the device closes, because closing waits for the audio thread, which needs
    // the lock to finish.
    audio_lock lock;
    Sound_initialised = 0;
  }
  SDL_CloseAudio();
}

int sound_init() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
    error_fatal("SDL audio initialisation failed: %s.", SDL_GetError());
  {
    audio_lock lock;
    // Sound_ring starts out as zeros, which would name channel 0 in every slot; this sets them to
    // -1 before any sound starts.
    stop_all_locked();
  }
  SDL_AudioSpec want{};
  want.freq = Sound_sample_rate;
  want.format = AUDIO_U8;
  want.channels = 2;
  want.samples = SOUND_BUFFER_FRAMES;
  want.callback = sound_mix_callback;
  want.userdata = nullptr;
  if (SDL_OpenAudio(&want, nullptr) < 0) {
    // One line: the warning prefix starts it, the log adds the line end.
    warning("Error: Couldn't open audio: %s", SDL_GetError());
    return 1;
  }
  SDL_PauseAudio(0);
  // The movie player closes and reopens the device: register once.
  if (!Sound_exit_registered) {
    Sound_exit_registered = true;
    std::atexit(sound_close);
  }
  audio_lock lock;
  // Set last: callbacks already run after SDL_PauseAudio(0), but return early until this flag is
  // on.
  Sound_initialised = 1;
  return 0;
}

void sound_set_record_hooks(void (*record)(int game_sound),
                            void (*record_3d)(int game_sound, fix pan, fix volume)) {
  Record_sound_hook = record;
  Record_sound_3d_hook = record_3d;
}

int sound_resolve_index(int game_sound) {
  if (game_sound < 0 || game_sound >= MAX_GAME_SOUNDS) return -1;
  if (Sound_use_alt_table) {
    game_sound = Alt_sound_map[game_sound];
    // A map byte can be 254, which is not SOUND_MAP_NONE yet lies past the last entry, 253, so
    // both tests are needed.
    if (game_sound == SOUND_MAP_NONE || game_sound >= MAX_GAME_SOUNDS) return -1;
  }
  int index = Sound_map[game_sound];
  if (index == SOUND_MAP_NONE || index >= MAX_SOUND_FILES) return -1;
  return index;
}

int sound_find_free_channel() {
  audio_lock lock;
  return find_free_locked();
}

void sound_ring_forget_channel(int channel) {
  audio_lock lock;
  forget_locked(channel);
}

int sound_channel_start(int sound_index, fix volume, fix pan, int looping) {
  if (!Sound_initialised || !sample_playable(sound_index, looping)) return -1;
  audio_lock lock;
  // Make room in the ring: cut off the oldest one-shot sound, skipping once
  // around the ring those started louder than the full digital volume.
  for (int looked = 0;; looked++) {
    int ch = Sound_ring[Sound_ring_pos];
    if (ch < 0) break;
    if (!Sound_channels[ch].playing) break;
    // After Sound_max_channels steps the search is back at its first slot, and that sound is cut
    // off however loud it is. This bounds the loop when every slot holds a loud sound.
    if (Sound_channels[ch].volume <= Digital_volume || looked >= Sound_max_channels) {
      Sound_channels[ch].playing = 0;
      Sound_ring[Sound_ring_pos] = -1;
      break;
    }
    ring_advance();
  }
  int channel = find_free_locked();
  // Reached when the ring slot was empty and all channels are busy, since a slot naming a channel
  // leaves that channel free.
  if (channel < 0) return -1;
  fill_locked(channel, sound_index, volume, pan, looping);
  // Old mentions of the channel go before the new slot is written; the other way round would erase
  // the new entry.
  forget_locked(channel);
  Sound_ring[Sound_ring_pos] = channel;
  ring_advance();
  return channel;
}

int sound_channel_fill(int channel, int sound_index, fix volume, fix pan, int looping) {
  if (!Sound_initialised || !channel_valid(channel) || !sample_playable(sound_index, looping))
    return -1;
  audio_lock lock;
  // Whatever the channel was playing is replaced. Ring slots that name it are left alone;
  // sound_ring_forget_channel clears those.
  return fill_locked(channel, sound_index, volume, pan, looping);
}

void sound_channel_set_volume(int channel, fix volume) {
  if (!channel_valid(channel)) return;
  audio_lock lock;
  Sound_channels[channel].volume = std::max(volume, fix{0});
}

void sound_channel_set_pan(int channel, fix pan) {
  if (!channel_valid(channel)) return;
  audio_lock lock;
  Sound_channels[channel].pan = clamp_pan(pan);
}

int sound_channel_is_playing(int channel) {
  if (!channel_valid(channel)) return 0;
  audio_lock lock;
  return Sound_channels[channel].playing;
}

int sound_play(int game_sound, fix volume) {
  // The hook runs before any check, so a demo records the sound even when it cannot be heard here.
  if (Record_sound_hook) Record_sound_hook(game_sound);
  int index = sound_resolve_index(game_sound);
  if (!Sound_initialised || index < 0) return -1;
  return sound_channel_start(index, volume, SOUND_PAN_CENTRE, 0);
}

void sound_play_once(int game_sound, fix volume) {
  if (Record_sound_hook) Record_sound_hook(game_sound);
  int index = sound_resolve_index(game_sound);
  if (!Sound_initialised || index < 0) return;
  {
    audio_lock lock;
    for (sound_channel& ch : Sound_channels)
      if (ch.playing && ch.sound_index == index) ch.playing = 0;
  }
  sound_channel_start(index, volume, SOUND_PAN_CENTRE, 0);
}

void sound_play_panned(int game_sound, fix pan, fix volume) {
  if (Record_sound_3d_hook) Record_sound_3d_hook(game_sound, pan, volume);
  int index = sound_resolve_index(game_sound);
  // Volumes this small are inaudible: a sample of 127 at gain 9 gives 1143 >> 16 = 0. The hook
  // above has already recorded the sound.
  if (!Sound_initialised || index < 0 || volume <= 9) return;
  sound_channel_start(index, volume, pan, 0);
}

int sound_stop_channel(int channel) {
  if (channel_valid(channel)) {
    audio_lock lock;
    Sound_channels[channel].playing = 0;
  }
  return channel;
}

void sound_stop_all_channels() {
  audio_lock lock;
  stop_all_locked();
}

void sound_set_max_channels(int count) {
  audio_lock lock;
  Sound_max_channels = std::clamp(count, 1, SOUND_RING_MAX);
  if (Sound_ring_pos >= Sound_max_channels) Sound_ring_pos = 0;
  // Stopping everything keeps channels from playing on in slots outside a shortened ring.
  if (Sound_initialised) stop_all_locked();
}

void sound_set_digital_volume(fix volume) {
  // Scaled in 64 bits, so that an out-of-range setting clamps instead of
  // wrapping.
  int64_t v = int64_t{volume} * 0x8000 / 0x7fff;
  Digital_volume = static_cast<fix>(std::clamp<int64_t>(v, 0, SOUND_DIGITAL_VOLUME_MAX));
  // The hook runs after Digital_volume is stored, so it can read the new value.
  if (Sound_initialised && Volume_changed_hook) Volume_changed_hook();
}

void sound_set_volume_hook(void (*volume_changed)()) { Volume_changed_hook = volume_changed; }

void sound_set_volumes(fix digital_volume, int music_volume) {
  sound_set_digital_volume(digital_volume);
  music_set_volume_stub(music_volume);
}

// The level is ignored: messages of every level go to the debug console.
void sound_log(int, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

int sound_debug_key_stub(int value) { return value; }
int sound_pause_stub(int value) { return value; }
int sound_resume_stub(int value) { return value; }
int menu_sound_pause_stub(int value) { return value; }
int menu_sound_resume_stub(int value) { return value; }
