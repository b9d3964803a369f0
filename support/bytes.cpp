/*
 * Decodes and encodes little-endian values over bytes in memory. Typed reads go through take,
 * which checks the bounds, advances the position and sets the failed flag; they turn its null into
 * zero, and the vector, angles and matrix readers chain them in stored order. The writers append
 * in that same order, so a change to one side needs the matching change on the other.
 */
#include "support/bytes.h"

#include <cstring>

namespace {
// The next n bytes, or null (flag set) when fewer are left.
const uint8_t* take(byte_reader* r, size_t n) {
  // pos stays at or below size, so the subtraction cannot wrap, whereas pos + n could for a huge
  // n. A failed take leaves pos where it was.
  if (r->failed || n > r->size - r->pos) {
    r->failed = 1;
    return nullptr;
  }
  const uint8_t* p = r->data + r->pos;
  r->pos += n;
  return p;
}
}  // namespace

byte_reader byte_reader_over(const void* data, size_t size) {
  // Null data gets size 0, so a later read fails instead of dereferencing it.
  byte_reader r{static_cast<const uint8_t*>(data), data ? size : 0, 0, 0};
  return r;
}

uint8_t byte_read_u8(byte_reader* r) {
  const uint8_t* p = take(r, 1);
  return p ? p[0] : 0;
}

int8_t byte_read_s8(byte_reader* r) { return static_cast<int8_t>(byte_read_u8(r)); }

uint16_t byte_read_u16(byte_reader* r) {
  const uint8_t* p = take(r, 2);
  return p ? byte_load_u16(p) : 0;
}

int16_t byte_read_s16(byte_reader* r) { return static_cast<int16_t>(byte_read_u16(r)); }

uint32_t byte_read_u32(byte_reader* r) {
  const uint8_t* p = take(r, 4);
  return p ? byte_load_u32(p) : 0;
}

int32_t byte_read_s32(byte_reader* r) { return static_cast<int32_t>(byte_read_u32(r)); }

void byte_read_vector(byte_reader* r, vector* v) {
  v->x = byte_read_fix(r);
  v->y = byte_read_fix(r);
  v->z = byte_read_fix(r);
}

void byte_read_angles(byte_reader* r, angles* a) {
  a->pitch = byte_read_fixang(r);
  a->bank = byte_read_fixang(r);
  a->heading = byte_read_fixang(r);
}

void byte_read_matrix(byte_reader* r, matrix* m) {
  byte_read_vector(r, &m->right);
  byte_read_vector(r, &m->up);
  byte_read_vector(r, &m->forward);
}

void byte_read_bytes(byte_reader* r, void* out, size_t n) {
  const uint8_t* p = take(r, n);
  if (p)
    std::memcpy(out, p, n);
  else if (n)
    std::memset(out, 0, n);
}

void byte_skip(byte_reader* r, size_t n) { take(r, n); }

void byte_seek(byte_reader* r, size_t pos) {
  // A seek cannot clear an earlier failure. A pos equal to size is accepted and leaves nothing to
  // read.
  if (r->failed || pos > r->size)
    r->failed = 1;
  else
    r->pos = pos;
}

void byte_read_cstring(byte_reader* r, char* out, size_t size) {
  size_t n = 0;
  for (;;) {
    const uint8_t* p = take(r, 1);
    if (!p || *p == 0) break;
    // Characters that do not fit are still consumed, so the position ends just after the NUL: with
    // size 4, HELLO stores HEL and advances 6 bytes.
    if (n + 1 < size) out[n++] = static_cast<char>(*p);
  }
  if (size) out[n] = 0;
}

void byte_read_field_string(byte_reader* r, size_t field, char* out, size_t size) {
  const uint8_t* p = take(r, field);
  size_t n = 0;
  if (p)
    while (n < field && p[n] && n + 1 < size) {
      out[n] = static_cast<char>(p[n]);
      n++;
    }
  if (size) out[n] = 0;
}

void byte_write_u8(byte_writer* w, uint8_t v) { w->bytes.push_back(v); }

void byte_write_u16(byte_writer* w, uint16_t v) {
  w->bytes.push_back(static_cast<uint8_t>(v));
  w->bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void byte_write_u32(byte_writer* w, uint32_t v) {
  for (int i = 0; i < 4; i++) w->bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void byte_write_vector(byte_writer* w, const vector* v) {
  byte_write_fix(w, v->x);
  byte_write_fix(w, v->y);
  byte_write_fix(w, v->z);
}

void byte_write_angles(byte_writer* w, const angles* a) {
  byte_write_fixang(w, a->pitch);
  byte_write_fixang(w, a->bank);
  byte_write_fixang(w, a->heading);
}

void byte_write_matrix(byte_writer* w, const matrix* m) {
  byte_write_vector(w, &m->right);
  byte_write_vector(w, &m->up);
  byte_write_vector(w, &m->forward);
}

void byte_write_bytes(byte_writer* w, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // data must not point into this writer's own vector, because insert may reallocate it.
  w->bytes.insert(w->bytes.end(), p, p + n);
}

// A nonzero field keeps at least one NUL: ABCD in a field of 4 is written as A, B, C, 0. A null s
// gives a field of zeros.
void byte_write_field_string(byte_writer* w, const char* s, size_t field) {
  size_t n = 0;
  if (field) {
    while (s && s[n] && n + 1 < field) n++;
    byte_write_bytes(w, s, n);
  }
  w->bytes.insert(w->bytes.end(), field - n, 0);
}
