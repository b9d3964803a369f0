// MVE movie files: the header check and the chunk stream. Every read goes
// through the registered read callback and every allocation through the
// registered allocator; this layer never touches a file itself.
#pragma once

#include <cstdint>

// read (handle, destination, byte count): nonzero only when exactly that many
// bytes were read.
using mve_read_fn = int (*)(void* handle, void* destination, unsigned count);
using mve_alloc_fn = void* (*)(unsigned size);
using mve_free_fn = void (*)(void* memory);

void mve_set_reader(mve_read_fn read);
void mve_set_allocator(mve_alloc_fn alloc, mve_free_fn free);

// The registered allocator; null when none is registered (or it fails).
void* mve_alloc(unsigned size);
void mve_free(void* memory);

constexpr int MVE_OP_END_OF_STREAM = 0;
constexpr int MVE_OP_END_OF_CHUNK = 1;
constexpr int MVE_OP_CREATE_TIMER = 2;
constexpr int MVE_OP_INIT_AUDIO = 3;
constexpr int MVE_OP_START_AUDIO = 4;
constexpr int MVE_OP_INIT_VIDEO = 5;
constexpr int MVE_OP_SHOW_FRAME = 7;
constexpr int MVE_OP_AUDIO_DATA = 8;
constexpr int MVE_OP_AUDIO_SILENCE = 9;
constexpr int MVE_OP_INIT_VIDEO_MODE = 10;
constexpr int MVE_OP_SET_PALETTE = 12;
constexpr int MVE_OP_SET_DECODING_MAP = 15;
constexpr int MVE_OP_VIDEO_DATA = 17;

constexpr int MVE_HANDLER_SLOTS = 32;
constexpr int MVE_HEADER_SIZE = 26;
constexpr unsigned MVE_MIN_BUFFER = 1024;
constexpr unsigned MVE_BUFFER_SLACK = 100;

// Returns nonzero to go on with the movie, 0 to stop it. The payload points
// into the chunk buffer and is valid only during the call.
using mve_op_handler = int (*)(unsigned char opcode, unsigned char version, unsigned char* payload,
                               int length, void* context);

struct mve_file {
  void* handle;
  unsigned char* buffer;
  unsigned buffer_size;
  unsigned chunk_length;
  unsigned cursor;
  int ended;  // a failed rewind or buffer growth: no further chunk is read
};

struct mve_stream {
  mve_file* file;
  void* context;
  mve_op_handler handlers[MVE_HANDLER_SLOTS];
};

mve_file* mve_file_open(void* handle);
void mve_file_close(mve_file* file);

mve_stream* mve_stream_open(void* handle);
void mve_stream_set_handler(mve_stream* stream, int opcode, mve_op_handler handler);
// Plays the current chunk's segments and reads the next chunk: 1 while the
// movie goes on, 0 when a handler stopped it or no chunk could be read.
int mve_stream_play_chunk(mve_stream* stream);
// Checks the header again at the handle's position and reads the chunk that
// follows: 1 on success; on failure the stream ends (0).
int mve_stream_rewind(mve_stream* stream);
void mve_stream_close(mve_stream* stream);

// Segment access on the current chunk (no segment: opcode and version 255,
// length -1, payload null).
int mve_file_segment_opcode(const mve_file* file);
int mve_file_segment_version(const mve_file* file);
int mve_file_segment_length(const mve_file* file);
unsigned char* mve_file_segment_payload(const mve_file* file);
void mve_file_segment_next(mve_file* file);
