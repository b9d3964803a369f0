// Helpers of the movie tests: an in-memory reader, a counting allocator, a
// clock that only moves when the player sleeps, and a builder of movie bytes
// written by hand from the file layout.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "movie/mveclock.h"
#include "movie/mveplay.h"

namespace mvetest {

using Bytes = std::vector<uint8_t>;

struct Reader {
  const Bytes* data;
  size_t pos = 0;
};

inline int read_memory(void* handle, void* destination, unsigned count) {
  auto* r = static_cast<Reader*>(handle);
  if (r->pos + count > r->data->size()) {
    r->pos = r->data->size();
    return 0;
  }
  if (count) std::memcpy(destination, r->data->data() + r->pos, count);
  r->pos += count;
  return 1;
}

inline std::atomic<int> Live_blocks{0};
inline std::atomic<int> Allocations_left{-1};  // -1: no failure

inline void* counting_alloc(unsigned size) {
  if (Allocations_left.load() == 0) return nullptr;
  if (Allocations_left.load() > 0) Allocations_left--;
  Live_blocks++;
  return std::malloc(size ? size : 1);
}

inline void counting_free(void* p) {
  if (!p) return;
  Live_blocks--;
  std::free(p);
}

inline uint32_t Fake_tick = 0;
inline uint64_t Slept_ms = 0;
inline int Sleeps = 0;
inline uint32_t fake_tick() { return Fake_tick; }
inline void fake_sleep(uint32_t ms) {
  Fake_tick += ms;
  Slept_ms += ms;
  Sleeps++;
}

// Registers the test callbacks and the fake clock.
inline void use_test_callbacks() {
  mve_set_reader(read_memory);
  mve_set_allocator(counting_alloc, counting_free);
  mve_set_clock(fake_tick, fake_sleep);
  Allocations_left = -1;
}

inline void put16(Bytes& b, unsigned v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

inline Bytes header() {
  const char sig[] = "Ostravine MVE File\x1a";
  Bytes b(sig, sig + 20);
  put16(b, 26);
  put16(b, 0x0100);
  put16(b, 0x1133);
  return b;
}

inline Bytes segment(int opcode, int version, const Bytes& payload) {
  Bytes b;
  // Sized first: growing from empty through the insert below is reported as
  // an overread by GCC 12 at -O3, falsely.
  b.reserve(4 + payload.size());
  put16(b, unsigned(payload.size()));
  b.push_back(uint8_t(opcode));
  b.push_back(uint8_t(version));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

inline Bytes chunk(std::initializer_list<Bytes> segments, int type = 0) {
  Bytes body;
  for (const Bytes& s : segments) body.insert(body.end(), s.begin(), s.end());
  Bytes b;
  put16(b, unsigned(body.size()));
  put16(b, unsigned(type));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes words(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) put16(b, unsigned(v) & 0xffff);
  return b;
}

inline Bytes timer(uint32_t rate, int subdivision) {
  Bytes b;
  put32(b, rate);
  put16(b, unsigned(subdivision) & 0xffff);
  return segment(MVE_OP_CREATE_TIMER, 0, b);
}
inline Bytes init_video(int blocks_wide, int blocks_high, int true_colour = 0) {
  return segment(MVE_OP_INIT_VIDEO, 2, words({blocks_wide, blocks_high, 0, true_colour}));
}
inline Bytes video_mode(int width, int height) {
  return segment(MVE_OP_INIT_VIDEO_MODE, 0, words({width, height, 0}));
}
inline Bytes show() { return segment(MVE_OP_SHOW_FRAME, 0, words({0, 0})); }
inline Bytes end_of_chunk() { return segment(MVE_OP_END_OF_CHUNK, 0, {}); }
inline Bytes end_of_stream() { return segment(MVE_OP_END_OF_STREAM, 0, {}); }
inline Bytes decoding_map(const Bytes& map) { return segment(MVE_OP_SET_DECODING_MAP, 0, map); }
inline Bytes video_data(const Bytes& blocks, int flags = 0) {
  Bytes b = words({0, 0, 0, 0, 0, 0, flags});
  b.insert(b.end(), blocks.begin(), blocks.end());
  return segment(MVE_OP_VIDEO_DATA, 0, b);
}
inline Bytes palette(int first, int count, const Bytes& rgb) {
  Bytes b = words({first, count});
  b.insert(b.end(), rgb.begin(), rgb.end());
  return segment(MVE_OP_SET_PALETTE, 0, b);
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// What the frame and palette sinks saw.
struct Seen {
  int frames = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<Bytes> pixels;  // each shown frame, as bytes
  int palette_calls = 0;
  int palette_first = -1, palette_count = -1;
  Bytes palette_entries;  // the valid entries
};
inline Seen Sink;

inline void show_sink(unsigned char* pixels, int bw, int bh, int, int, int, int, int dx, int dy) {
  Sink.frames++;
  Sink.x = dx;
  Sink.y = dy;
  Sink.width = bw;
  Sink.height = bh;
  size_t bytes = size_t(bw) * size_t(bh) * (Mve_true_colour ? 2 : 1);
  Sink.pixels.emplace_back(pixels, pixels + bytes);
}

inline void palette_sink(unsigned char* colours, int first, int count) {
  Sink.palette_calls++;
  Sink.palette_first = first;
  Sink.palette_count = count;
  Sink.palette_entries.assign(colours + 3 * first, colours + 3 * (first + count));
}

inline void use_test_sinks() {
  Sink = Seen{};
  mve_set_frame_sink(show_sink);
  mve_set_palette_sink(palette_sink);
}

// Plays a whole movie; returns the number of advances until the end (or -1
// when it did not open). At most `limit` advances.
inline int play_all(const Bytes& movie, int limit = 10000) {
  Reader r{&movie};
  if (mve_movie_begin(&r, -1, -1, 0) != 0) return -1;
  int n = 0;
  while (n < limit && !mve_movie_advance()) n++;
  mve_movie_finish();
  return n;
}

}  // namespace mvetest
