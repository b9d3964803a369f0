// Movie audio: the movie's own audio output, DPCM decompression and the ring
// of decoded buffers that the audio callback drains.
#pragma once

#include <cstdint>

constexpr int MVE_AUDIO_RING = 64;
constexpr int MVE_AUDIO_SAMPLES = 4096;
// Lowest sample rate a movie may ask for, in Hz.
constexpr unsigned MVE_AUDIO_LOWEST_RATE = 4000;

extern int Mve_sound_enabled;
extern int Mve_audio_opened;
extern int Mve_audio_started;
extern int Mve_audio_compressed;
extern int Mve_audio_bits;  // 16 or 8: the format of the queued samples
extern unsigned char* Mve_audio_buffers[MVE_AUDIO_RING];
extern int Mve_audio_lengths[MVE_AUDIO_RING];
extern int Mve_audio_write;
extern int Mve_audio_read;
extern int Mve_audio_position;

// The DPCM step of a code byte.
int16_t mve_audio_delta(unsigned char code);

// Decodes a compressed audio payload of payload_length bytes into output
// (room for output_capacity bytes). Returns the bytes written: the two start
// samples and one sample per code byte that the payload holds, at most the
// count the payload's length field announces.
int mve_audio_decompress(unsigned char* output, int output_capacity, const unsigned char* payload,
                         int payload_length);
// Bytes that mve_audio_decompress writes for this payload (0 when it is too
// short to hold the start samples).
int mve_audio_decompressed_size(const unsigned char* payload, int payload_length);

int mve_audio_handle_init(unsigned char opcode, unsigned char version, unsigned char* payload,
                          int length, void* context);
int mve_audio_handle_start(unsigned char opcode, unsigned char version, unsigned char* payload,
                           int length, void* context);
int mve_audio_handle_data(unsigned char opcode, unsigned char version, unsigned char* payload,
                          int length, void* context);

void mve_audio_callback(void* user_data, unsigned char* output, int byte_count);
// Buffers waiting in the ring.
int mve_audio_pending();
void mve_audio_teardown();
