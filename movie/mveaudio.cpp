// Movie audio: opens the movie's own audio output, decodes audio segments into
// freshly allocated buffers and queues them in a ring of 64 that the audio
// callback drains on the audio thread.
#include "movie/mveaudio.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "movie/mvelib.h"
#include "movie/mveplay.h"
#include "platform/audio_device.h"
#include "support/bytes.h"

// Turns audio segments into sample buffers and plays them through a ring shared with the audio
// thread. The init handler sets the sample format and opens the device, the data handler fills
// buffers and advances the write index, and the start handler unpauses the device once something
// is queued. The callback copies from the read index and frees what it has used up. Both sides
// change the ring, so the data handler takes the device lock to queue. Handlers return 1 even on
// failure, so a movie without sound goes on.
int Mve_sound_enabled = 1;
int Mve_audio_opened = 0;
int Mve_audio_started = 0;
int Mve_audio_compressed = 0;
int Mve_audio_bits = 16;
unsigned char* Mve_audio_buffers[MVE_AUDIO_RING];
int Mve_audio_lengths[MVE_AUDIO_RING];
int Mve_audio_write = 0;
int Mve_audio_read = 0;
int Mve_audio_position = 0;

namespace {

audio_format* Mve_audio_format = nullptr;
int Mve_audio_init_seen = 0;
int Mve_audio_frame_bytes = 4;  // bytes per sample frame of the output format

// Codes 0 to 43 step by their own value; 44 to 127 grow exponentially, so 44 gives 47. Codes from
// 129 mirror them with the sign flipped: 212 is 256 - 44 and gives -47. Steps above 32767 wrap,
// which is harmless because the predictor adds modulo 65536: 127 yields 65535, stored as -1.
const std::array<int16_t, 256>& delta_table() {
  static const std::array<int16_t, 256> table = [] {
    std::array<int16_t, 256> t{};
    for (int i = 0; i <= 43; i++) t[i] = int16_t(i);
    for (int i = 44; i <= 127; i++) {
      auto v = static_cast<uint32_t>(std::lround(std::pow(65535.0, i / 127.0)));
      t[i] = static_cast<int16_t>(static_cast<uint16_t>(v));
    }
    for (int i = 1; i <= 127; i++) t[256 - i] = static_cast<int16_t>(-t[i]);
    t[128] = 1;
    return t;
  }();
  return table;
}

// Unsigned 8-bit samples rest at their midpoint, signed 16-bit samples at zero.
unsigned char silence_byte() { return Mve_audio_bits == 8 ? 0x80 : 0x00; }

// Puts a buffer into the ring; a full ring (63 waiting) drops it.
void queue_buffer(unsigned char* buffer, int length) {
  // One slot stays empty so that equal indices can only mean an empty ring.
  int next = (Mve_audio_write + 1) % MVE_AUDIO_RING;
  if (next == Mve_audio_read) {
    std::fprintf(stderr, "d'oh!  buffer ring overrun (%d)\n", Mve_audio_read);
    // The ring owns the buffer from the call on, so a dropped one is freed here.
    mve_free(buffer);
    return;
  }
  Mve_audio_buffers[Mve_audio_write] = buffer;
  Mve_audio_lengths[Mve_audio_write] = length;
  Mve_audio_write = next;
}

void release_slot(int slot) {
  mve_free(Mve_audio_buffers[slot]);
  Mve_audio_buffers[slot] = nullptr;
  Mve_audio_lengths[slot] = 0;
}

// The bytes to queue for one data or silence segment, or null.
unsigned char* make_buffer(unsigned char opcode, const unsigned char* payload, int length,
                           int* size) {
  // Reads up to payload byte 5, so the caller must have checked for a length of at least 6.
  unsigned announced = byte_load_u16(payload + 4);
  *size = 0;
  if (opcode == MVE_OP_AUDIO_SILENCE) {
    *size = int(announced);
  } else if (Mve_audio_compressed) {
    *size = mve_audio_decompressed_size(payload, length);
  } else {
    // Plain samples follow the length field; take whole sample frames only.
    int held = length - 6;
    // With 10 bytes held, 11 announced and 4-byte frames, 10 is cut to 8, which keeps the channels
    // aligned in the next buffer.
    int take = int(announced) < held ? int(announced) : held;
    *size = take - take % Mve_audio_frame_bytes;
  }
  if (*size <= 0) return nullptr;
  auto* buffer = static_cast<unsigned char*>(mve_alloc(unsigned(*size)));
  if (!buffer) return nullptr;
  if (opcode == MVE_OP_AUDIO_SILENCE)
    std::memset(buffer, silence_byte(), size_t(*size));
  else if (Mve_audio_compressed)
    mve_audio_decompress(buffer, *size, payload, length);
  else
    std::memcpy(buffer, payload + 6, size_t(*size));
  return buffer;
}

}  // namespace

int16_t mve_audio_delta(unsigned char code) { return delta_table()[code]; }

int mve_audio_decompressed_size(const unsigned char* payload, int payload_length) {
  if (payload_length < 10) return 0;
  // Each code byte expands to one 2-byte sample. With 100 bytes announced and a 40-byte payload,
  // 50 codes are cut to the 30 held, giving 4 + 60 = 64 bytes.
  int codes = int(byte_load_u16(payload + 4) / 2);
  if (codes > payload_length - 10) codes = payload_length - 10;
  return 4 + 2 * codes;
}

int mve_audio_decompress(unsigned char* output, int output_capacity, const unsigned char* payload,
                         int payload_length) {
  int size = mve_audio_decompressed_size(payload, payload_length);
  if (size > output_capacity) size = output_capacity - output_capacity % 2;
  if (size < 4) return 0;
  const auto& table = delta_table();
  uint16_t predictor[2] = {uint16_t(byte_load_u16(payload + 6)),
                           uint16_t(byte_load_u16(payload + 8))};
  std::memcpy(output, payload + 6, 4);
  int codes = (size - 4) / 2;
  for (int i = 0; i < codes; i++) {
    // Two predictors take turns: even codes advance the first, odd codes the second. From a start
    // sample of 1000, code 44 gives 1047 and code 212 two places later returns to 1000.
    uint16_t& p = predictor[i % 2];
    p = uint16_t(p + uint16_t(table[payload[10 + i]]));
    output[4 + 2 * i] = uint8_t(p & 0xff);
    output[5 + 2 * i] = uint8_t(p >> 8);
  }
  return size;
}

int mve_audio_handle_init(unsigned char, unsigned char version, unsigned char* payload, int length,
                          void*) {
  if (!Mve_sound_enabled || Mve_audio_init_seen || length < 6) return 1;
  // Set before anything can fail, so a refused rate or device is not tried again until teardown.
  Mve_audio_init_seen = 1;
  unsigned flags = byte_load_u16(payload + 2);
  unsigned rate = byte_load_u16(payload + 4);
  int stereo = flags & 1;
  int bits16 = (flags >> 1) & 1;
  // The compression bit counts only from segment version 1 on.
  Mve_audio_compressed = version >= 1 && (flags & 4);
  Mve_audio_bits = bits16 ? 16 : 8;
  Mve_audio_frame_bytes = (stereo ? 2 : 1) * (bits16 ? 2 : 1);
  std::fprintf(stderr, "creating audio buffers:\n");
  std::fprintf(stderr, "sample rate = %d, stereo = %d, bitsize = %d, compressed = %d\n", int(rate),
               stereo, bits16 ? 16 : 8, Mve_audio_compressed);
  // At a few hertz one buffer lasts minutes, and closing the device waits
  // for it: such a movie plays silently.
  if (rate < MVE_AUDIO_LOWEST_RATE) {
    std::fprintf(stderr, "   failure : %s\n", "sample rate too low");
    return 1;
  }
  Mve_audio_format = static_cast<audio_format*>(mve_alloc(sizeof(audio_format)));
  if (!Mve_audio_format) {
    std::fprintf(stderr, "   failure : %s\n", "out of memory");
    return 1;
  }
  std::memset(Mve_audio_format, 0, sizeof *Mve_audio_format);
  Mve_audio_format->freq = int(rate);
  Mve_audio_format->bits = bits16 ? 16 : 8;
  Mve_audio_format->channels = stereo ? 2 : 1;
  Mve_audio_format->samples = MVE_AUDIO_SAMPLES;
  Mve_audio_format->callback = mve_audio_callback;
  Mve_audio_format->userdata = nullptr;
  if (!audio_device_open(Mve_audio_format)) {
    std::fprintf(stderr, "   failure : %s\n", audio_device_error());
    Mve_audio_opened = 0;
  } else {
    std::fprintf(stderr, "   success\n");
    Mve_audio_opened = 1;
  }
  for (int i = 0; i < MVE_AUDIO_RING; i++) {
    Mve_audio_buffers[i] = nullptr;
    Mve_audio_lengths[i] = 0;
  }
  Mve_audio_write = Mve_audio_read = Mve_audio_position = 0;
  return 1;
}

int mve_audio_handle_start(unsigned char, unsigned char, unsigned char*, int, void*) {
  if (!Mve_audio_opened || Mve_audio_started) return 1;
  // An empty ring leaves the device paused and the started flag clear, so a later start segment
  // can try again.
  if (mve_audio_pending() == 0) return 1;
  audio_device_pause(0);
  Mve_audio_started = 1;
  return 1;
}

int mve_audio_handle_data(unsigned char opcode, unsigned char, unsigned char* payload, int length,
                          void*) {
  if (!Mve_audio_opened || length < 6) return 1;
  if (!(byte_load_u16(payload + 2) & 1)) return 1;  // only stream 0 is played
  int size = 0;
  // Decoding happens before the lock is taken, so the audio thread is held up only for the ring
  // update. Buffers may be queued before playback starts.
  unsigned char* buffer = make_buffer(opcode, payload, length, &size);
  if (!buffer) return 1;
  audio_device_lock();
  queue_buffer(buffer, size);
  audio_device_unlock();
  return 1;
}

// Fills the request across buffer borders and keeps the offset for the next call. With two
// 3000-byte buffers and 4096 bytes wanted, it takes 3000, frees that slot, takes 1096 and leaves
// the position at 1096.
void mve_audio_callback(void*, unsigned char* output, int byte_count) {
  while (byte_count > 0 && Mve_audio_read != Mve_audio_write) {
    int slot = Mve_audio_read;
    int left = Mve_audio_lengths[slot] - Mve_audio_position;
    int take = byte_count < left ? byte_count : left;
    std::memcpy(output, Mve_audio_buffers[slot] + Mve_audio_position, size_t(take));
    output += take;
    byte_count -= take;
    Mve_audio_position += take;
    if (Mve_audio_position >= Mve_audio_lengths[slot]) {
      // This frees on the audio thread, so the registered free function must cope with calls from
      // there.
      release_slot(slot);
      Mve_audio_position = 0;
      Mve_audio_read = (Mve_audio_read + 1) % MVE_AUDIO_RING;
    }
  }
  // Audio that ran dry plays silence until new buffers arrive.
  if (byte_count > 0) std::memset(output, silence_byte(), size_t(byte_count));
}

int mve_audio_pending() {
  if (Mve_audio_opened) audio_device_lock();
  // Adding the ring size keeps the difference positive after a wrap: write 2 and read 60 give 6.
  int pending = (Mve_audio_write - Mve_audio_read + MVE_AUDIO_RING) % MVE_AUDIO_RING;
  if (Mve_audio_opened) audio_device_unlock();
  return pending;
}

void mve_audio_teardown() {
  // The device closes before the buffers are freed, since the callback may still be copying from
  // one.
  if (Mve_audio_opened) audio_device_close();
  for (int i = 0; i < MVE_AUDIO_RING; i++) release_slot(i);
  Mve_audio_position = Mve_audio_read = Mve_audio_write = 0;
  Mve_audio_started = Mve_audio_opened = Mve_audio_compressed = 0;
  mve_free(Mve_audio_format);
  Mve_audio_format = nullptr;
  Mve_audio_init_seen = 0;
}

// Any value but -1 enables sound. Only the init handler looks at the flag, so a change leaves an
// open output playing.
void mve_sound_enable(int flag) { Mve_sound_enabled = flag != -1; }
