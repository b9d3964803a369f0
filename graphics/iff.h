#pragma once
// IFF pictures (".bbm"): FORM containers of type "PBM " (one byte per pixel)
// or "ILBM" (bit planes), plain or ByteRun1-compressed, read into a linear
// bitmap and a 6-bit palette. Results are the codes below; iff_error_text
// gives their texts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/gr.h"

enum : int {
  IFF_NO_ERROR = 0,
  IFF_NO_MEM = 1,
  IFF_UNKNOWN_FORM = 2,
  IFF_NOT_IFF = 3,
  IFF_NO_FILE = 4,
  IFF_BAD_BM_TYPE = 5,
  IFF_CORRUPT = 6,
  IFF_FORM_ANIM = 7,
  IFF_FORM_BITMAP = 8,
  IFF_TOO_MANY_BMS = 9,
  IFF_UNKNOWN_MASK = 10,
  IFF_READ_ERROR = 11,
  IFF_BM_MISMATCH = 12,
};

enum : int { IFF_TYPE_PBM = 0, IFF_TYPE_ILBM = 1 };
enum : int {
  IFF_MASK_NONE = 0,
  IFF_MASK_PLANE = 1,
  IFF_MASK_TRANSPARENT_COLOR = 2,
  IFF_MASK_LASSO = 3
};
enum : int { IFF_COMPRESS_NONE = 0, IFF_COMPRESS_BYTERUN1 = 1 };

// A whole file in memory; position and length in bytes. The bytes are the
// file's own copy (`bytes`, filled by iff_open_memory_file) or, for bytes
// already in memory, the caller's.
struct iff_memory_file {
  const uint8_t* data = nullptr;
  std::size_t position = 0;
  std::size_t length = 0;
  std::vector<uint8_t> bytes;
};

// The picture as the chunks describe it.
struct iff_header {
  int16_t w = 0, h = 0, x = 0, y = 0;
  int16_t type = IFF_TYPE_PBM;
  int16_t transparent_color = 0;
  int16_t page_w = 0, page_h = 0;
  uint8_t planes = 0, masking = 0, compression = 0, x_aspect = 0, y_aspect = 0;
  uint8_t palette[768] = {};    // 6-bit; entries no CMAP sets stay 0
  uint8_t* raw_data = nullptr;  // the decoded body (planar until converted)
  std::size_t raw_size = 0;     // bytes allocated at raw_data
  bool have_bmhd = false, have_body = false;
};

// Set by every BMHD chunk read: its transparent colour's low byte, and
// whether its masking says that colour is transparent.
extern uint8_t Iff_transparent_color;
extern int Iff_has_transparent_color;

// Reads a picture file into bm (whose data is replaced by a new block that
// bitmap_free_data releases). type must be 0.
int iff_load(const char* filename, bitmap* bm, int type, uint8_t* palette);
const char* iff_error_text(int code);

// The whole file into f: IFF_NO_FILE when it is missing, IFF_READ_ERROR
// (and no bytes) when it cannot be read whole.
int iff_open_memory_file(const char* filename, iff_memory_file* f);
// Drops the bytes (the file's own copy); f is then empty.
void iff_close_memory_file(iff_memory_file* f);
// Parses a FORM at the file's position. When bm has pixels, the picture
// must have its size and is copied into them; otherwise bm gets a block of
// its own.
int iff_decode_bitmap(iff_memory_file* f, bitmap* bm, int type, uint8_t* palette);
int iff_parse_form(iff_memory_file* f, long form_type, iff_header* hdr, std::size_t form_length);
int iff_parse_bmhd(iff_memory_file* f, std::size_t length, iff_header* hdr);
int iff_parse_body(iff_memory_file* f, std::size_t length, iff_header* hdr);
int iff_parse_delta(iff_memory_file* f, std::size_t length, iff_header* hdr);
void iff_skip_chunk(iff_memory_file* f, std::size_t length);
// The next 4 (or 2) bytes, big-endian; -1 when fewer are left.
long iff_get_sig(iff_memory_file* f);
long iff_get_long(iff_memory_file* f);
long iff_get_word(iff_memory_file* f);
int iff_planar_to_chunky(iff_header* hdr);
void iff_header_to_bitmap(bitmap* bm, iff_header* hdr);

constexpr long iff_make_sig(const char (&s)[5]) {
  return (static_cast<long>(static_cast<uint8_t>(s[0])) << 24) |
         (static_cast<uint8_t>(s[1]) << 16) | (static_cast<uint8_t>(s[2]) << 8) |
         static_cast<uint8_t>(s[3]);
}
