#pragma once
// The one bounded reader over bytes in memory, and its writer twin. Every
// reader of a file format reads through a byte_reader: little-endian integers,
// fix values, angles, vectors and strings, each within the buffer's end.
//
// A read past the end returns 0 (an empty string, a zero vector), reads
// nothing and sets the sticky `failed` flag; later reads fail too. The caller
// decides what a short read means: test byte_reader_ok() after a record and
// refuse the file, or end the program with error_fatal.
//
// A byte_writer appends the same kinds of value, little-endian, to an owned
// growing buffer; the caller writes the buffer out whole.
//
// byte_load_* and byte_store_* read and write one little-endian value in
// place, without a check: for bytes whose bounds the caller has settled
// already (a record read whole, a model's byte code checked at load, a movie
// chunk of known length, a run-length bitmap's row table).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/fix.h"
#include "support/vecmat.h"

inline uint16_t byte_load_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline int16_t byte_load_s16(const uint8_t* p) { return static_cast<int16_t>(byte_load_u16(p)); }
inline uint32_t byte_load_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t byte_load_s32(const uint8_t* p) { return static_cast<int32_t>(byte_load_u32(p)); }
inline void byte_store_u16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void byte_store_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct byte_reader {
  const uint8_t* data;
  size_t size;
  size_t pos;
  int failed;  // sticky: set by the first read past the end
};

// A reader over size bytes at data (not copied: they must outlive the reader).
byte_reader byte_reader_over(const void* data, size_t size);
inline byte_reader byte_reader_over(const std::vector<uint8_t>& bytes) {
  return byte_reader_over(bytes.data(), bytes.size());
}

// 1 while no read has failed.
inline int byte_reader_ok(const byte_reader* r) { return !r->failed; }
inline size_t byte_reader_left(const byte_reader* r) { return r->failed ? 0 : r->size - r->pos; }

uint8_t byte_read_u8(byte_reader* r);
int8_t byte_read_s8(byte_reader* r);
uint16_t byte_read_u16(byte_reader* r);
int16_t byte_read_s16(byte_reader* r);
uint32_t byte_read_u32(byte_reader* r);
int32_t byte_read_s32(byte_reader* r);
inline fix byte_read_fix(byte_reader* r) { return byte_read_s32(r); }
inline fixang byte_read_fixang(byte_reader* r) { return byte_read_s16(r); }
void byte_read_vector(byte_reader* r, vector* v);
void byte_read_angles(byte_reader* r, angles* a);
void byte_read_matrix(byte_reader* r, matrix* m);
// Copies n bytes to out; on a short read out is zero-filled and the flag set.
void byte_read_bytes(byte_reader* r, void* out, size_t n);
// Moves the position by n bytes (forward only); past the end fails.
void byte_skip(byte_reader* r, size_t n);
// Moves to an absolute position within 0..size; outside it fails.
void byte_seek(byte_reader* r, size_t pos);
// A NUL-terminated string: reads up to and including the NUL and stores at
// most size - 1 characters, always terminated. No NUL before the end fails.
void byte_read_cstring(byte_reader* r, char* out, size_t size);
// A fixed field of `field` bytes holding a NUL-padded string: stores at most
// size - 1 characters of it, always terminated, and consumes the whole field.
void byte_read_field_string(byte_reader* r, size_t field, char* out, size_t size);

struct byte_writer {
  std::vector<uint8_t> bytes;
};

void byte_write_u8(byte_writer* w, uint8_t v);
inline void byte_write_s8(byte_writer* w, int8_t v) { byte_write_u8(w, static_cast<uint8_t>(v)); }
void byte_write_u16(byte_writer* w, uint16_t v);
inline void byte_write_s16(byte_writer* w, int16_t v) {
  byte_write_u16(w, static_cast<uint16_t>(v));
}
void byte_write_u32(byte_writer* w, uint32_t v);
inline void byte_write_s32(byte_writer* w, int32_t v) {
  byte_write_u32(w, static_cast<uint32_t>(v));
}
inline void byte_write_fix(byte_writer* w, fix v) { byte_write_s32(w, v); }
inline void byte_write_fixang(byte_writer* w, fixang v) { byte_write_s16(w, v); }
void byte_write_vector(byte_writer* w, const vector* v);
void byte_write_angles(byte_writer* w, const angles* a);
void byte_write_matrix(byte_writer* w, const matrix* m);
void byte_write_bytes(byte_writer* w, const void* data, size_t n);
// The string's characters (at most field - 1 of them), NUL-padded to field bytes.
void byte_write_field_string(byte_writer* w, const char* s, size_t field);
