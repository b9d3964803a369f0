#pragma once
// Run-length bitmaps.
//
// Data of a bitmap with BITMAP_RLE: a 32-bit little-endian total size (the
// field included), then one length per line (a byte each, or 16-bit
// little-endian values with BITMAP_RLE_BIG), then the lines. Codes of a line:
// 0x00..0xDF one pixel of that colour, 0xE0 end of line, 0xE1..0xFF a run of
// (code & 0x1F) pixels of the colour in the next byte.
//
// Every decoder is bounded twice: by the end of the line's bytes (from its
// stored length, never beyond the total size) and by the width it writes.
#include <cstdint>

#include "graphics/gr.h"

constexpr uint8_t RLE_CODE = 0xE0;  // end of line; codes above are runs
constexpr int RLE_MAX_RUN = 31;
constexpr int RLE_ROW_BUFFER_SIZE = 640;
constexpr int RLE_CACHE_SIZE = 32;

// One decoded line for the scaled blits.
extern uint8_t Rle_row_buffer[RLE_ROW_BUFFER_SIZE];

// The bytes of one encoded line; start == end for a line that does not exist.
struct rle_line {
  const uint8_t* start = nullptr;
  const uint8_t* end = nullptr;
};

// Walks the lines of a run-length bitmap in order without summing the length
// table again for each line.
struct rle_line_cursor {
  const uint8_t* data = nullptr;
  uint32_t total = 0;   // bytes of data, from its header
  uint32_t offset = 0;  // where line `next` starts
  int h = 0;
  int next = 0;
  bool big = false;
};

// Encodes n >= 1 pixels as one line, end code included; returns its size.
int rle_encode_line(int n, const uint8_t* src, uint8_t* dst);
int rle_line_size(int n, const uint8_t* src);
// Encodes a raw packed bitmap in place; 0 leaves it raw and unchanged.
int rle_compress_bitmap(bitmap* bm);

// Total size of the run-length data of a bitmap, 0 when its header is not
// sane (shorter than its own length table).
uint32_t rle_data_size(const bitmap* bm);
rle_line_cursor rle_cursor_start(const bitmap* bm, int first_line);
rle_line rle_cursor_next(rle_line_cursor* cur);
rle_line rle_find_line(const bitmap* bm, int n);

// Decodes up to the end code, at most width pixels, into dst; returns the
// byte after the end code (or the end of the line's bytes).
const uint8_t* rle_decode_line(const uint8_t* src, const uint8_t* src_end, uint8_t* dst, int width);
void rle_fill_bytes(uint8_t* dst, int n, int color);
// Columns x1..x2 of a line to dst[0 .. x2 - x1] (x1 >= 0).
void rle_decode_segment(uint8_t* dst, rle_line line, int x1, int x2);
// The same, leaving dst unchanged where the colour is 255.
void rle_decode_segment_masked(uint8_t* dst, rle_line line, int x1, int x2);
// The same as rle_decode_segment, each pixel through bitmap_put_pixel at
// (x + k, y).
void rle_decode_segment_generic(bitmap* bm, int x, int y, rle_line line, int x1, int x2);
// Decodes line n into Rle_row_buffer; 0 (nothing decoded) for a bitmap wider
// than the buffer or a line that does not exist.
int rle_row_start(const bitmap* bm, int n);

// Rewrite the encoded data in place with colours 0 and 255 exchanged, or with
// every colour c replaced by table[c]. The data can grow (a literal that
// becomes 0xE0 or above turns into a run of one; a line that outgrows its
// 8-bit length switches the bitmap to 16-bit lengths): the caller provides
// room after the data. 0 when the work area cannot be allocated (the data
// stays as it was).
int rle_exchange_colors_0_255(bitmap* bm);
int rle_recolor(bitmap* bm, const uint8_t* table);

// A raw copy of a run-length bitmap from the expanded-texture cache.
bitmap* rle_cache_get_expanded(const bitmap* bm);
// Decodes all lines of src into the raw dst (rows dst->row_size apart, within
// dst's size); dst's flags become src's without the run-length ones.
void rle_expand_into(const bitmap* src, bitmap* dst);
void rle_cache_create();
void rle_cache_release();
void rle_cache_clear();
