// Run-length bitmaps: encoding, bounded decoding, colour rewriting and the
// expanded-texture cache.
#include "graphics/rle.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/bytes.h"

// Stores bitmaps as a 32-bit total size, a table of line lengths (one byte each, or two with
// BITMAP_RLE_BIG) and then the encoded lines. Line offsets are not stored, so readers go through a
// cursor that adds up lengths and keeps every line within the total. Encoding and recolouring
// measure first, build the result in a scratch block and copy it over the bitmap's data only on
// success. The cache keeps expanded copies for callers that need plain pixels, reusing the least
// recently requested slot.
uint8_t Rle_row_buffer[RLE_ROW_BUFFER_SIZE];

namespace {

uint32_t header_size(int h, bool big) { return 4 + static_cast<uint32_t>(h) * (big ? 2 : 1); }

uint32_t line_length(const uint8_t* data, int n, bool big) {
  if (big) return byte_load_u16(data + 4 + 2 * n);
  return data[4 + n];
}

void set_line_length(uint8_t* data, int n, bool big, uint32_t len) {
  if (big) {
    byte_store_u16(data + 4 + 2 * n, static_cast<uint16_t>(len));
  } else {
    data[4 + n] = static_cast<uint8_t>(len);
  }
}

// Writes (or only counts, with a null dst) the pending part of an encoding.
template <bool Write>
void emit_pending(uint8_t* dst, int& out, int count, uint8_t color) {
  // A zero count is normal: a run was just flushed at full length and the colour changed or the
  // row ended. A single pixel of 0xE0 or above cannot be a literal, as it would read as a code, so
  // 0xF0 alone becomes 0xE1 0xF0.
  if (count == 0) return;
  if (count == 1 && color < RLE_CODE) {
    if (Write) dst[out] = color;
    out += 1;
  } else {
    if (Write) {
      dst[out] = static_cast<uint8_t>(RLE_CODE | count);
      dst[out + 1] = color;
    }
    out += 2;
  }
}

// Measuring and writing share this body, so a measured size matches what is later written. The row
// 5 5 5 7 becomes 0xE3 5 7 0xE0, size 4; an empty row is just the end code, size 1.
template <bool Write>
int encode_line(int n, const uint8_t* src, uint8_t* dst) {
  int out = 0;
  if (n <= 0) {
    if (Write) dst[0] = RLE_CODE;
    return 1;
  }
  uint8_t color = src[0];
  int count = 1;
  for (int i = 1; i < n; i++) {
    uint8_t q = src[i];
    if (q != color) {
      emit_pending<Write>(dst, out, count, color);
      count = 0;
      color = q;
    }
    // Counts the current pixel both for a continued run and for a new colour, whose count was just
    // set to 0. After a flush at full length the colour stays, so a longer run simply continues in
    // a second code.
    if (++count == RLE_MAX_RUN) {
      emit_pending<Write>(dst, out, count, color);
      count = 0;
    }
  }
  emit_pending<Write>(dst, out, count, color);
  if (Write) dst[out] = RLE_CODE;
  return out + 1;
}

// Calls store(offset from x1, count, colour) for the pixels of columns x1..x2
// of a line, in order.
template <class Store>
void walk_segment(rle_line line, int x1, int x2, Store store) {
  if (x2 < x1 || x1 < 0) return;
  const uint8_t* p = line.start;
  const uint8_t* e = line.end;
  int pos = 0;
  while (p < e && pos <= x2) {
    uint8_t b = *p++;
    if (b == RLE_CODE) return;
    int n = 1;
    uint8_t c = b;
    if (b > RLE_CODE) {
      // A run code whose colour byte lies beyond the line's end is dropped rather than read.
      if (p >= e) return;
      n = b & RLE_MAX_RUN;
      c = *p++;
    }
    // Keeps the overlap of run and segment: a run of 5 starting at column 3 covers 3..7, so for
    // the segment 5..10 it stores 3 pixels at offset 0.
    int a = std::max(pos, x1);
    int z = std::min(pos + n - 1, x2);
    if (a <= z) store(a - x1, z - a + 1, c);
    pos += n;
  }
}

// Translates the codes of one line through a colour table; returns the new
// size, writing it when dst is not null. A literal whose new colour is 0xE0
// or above becomes a run of one; a line without its end code gets one.
int translate_line(rle_line line, const uint8_t* table, uint8_t* dst) {
  int out = 0;
  const uint8_t* p = line.start;
  while (p < line.end) {
    uint8_t b = *p++;
    if (b == RLE_CODE) break;
    if (b > RLE_CODE) {
      if (p >= line.end) break;
      // Only the colour byte goes through the table; the run code keeps its count, so a run never
      // changes size.
      uint8_t c = table[*p++];
      if (dst) {
        dst[out] = b;
        dst[out + 1] = c;
      }
      out += 2;
    } else {
      uint8_t c = table[b];
      if (c >= RLE_CODE) {
        if (dst) {
          dst[out] = RLE_CODE | 1;
          dst[out + 1] = c;
        }
        out += 2;
      } else {
        if (dst) dst[out] = c;
        out += 1;
      }
    }
  }
  if (dst) dst[out] = RLE_CODE;
  return out + 1;
}

// Recolouring can change line sizes, so one pass measures and a second writes. A return of 0
// leaves the bitmap as it was.
int rewrite_colors(bitmap* bm, const uint8_t* table) {
  uint32_t total = rle_data_size(bm);
  if (total == 0) return 0;
  const int h = bm->h;
  const bool old_big = bm->flags & BITMAP_RLE_BIG;
  // Measure first: the new lines, and whether they still fit 8-bit lengths.
  std::vector<uint32_t> sizes(static_cast<std::size_t>(h));
  bool big = old_big;
  rle_line_cursor cur = rle_cursor_start(bm, 0);
  for (int n = 0; n < h; n++) {
    sizes[n] = static_cast<uint32_t>(translate_line(rle_cursor_next(&cur), table, nullptr));
    // A line of 200 literals that all map to 0xE0 or above grows to 401 bytes and forces 16-bit
    // lengths for the whole bitmap. Lengths that were already 16-bit stay so, even if the lines
    // shrink.
    if (sizes[n] > 255) big = true;
    if (sizes[n] > 65535) return 0;
  }
  uint64_t new_total = header_size(h, big);
  for (uint32_t s : sizes) new_total += s;
  if (new_total > UINT32_MAX) return 0;
  // The source lines are still being read from bm->data, so the new ones cannot be written there
  // directly.
  auto* work = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(new_total)));
  if (!work) return 0;
  uint32_t offset = header_size(h, big);
  cur = rle_cursor_start(bm, 0);
  for (int n = 0; n < h; n++) {
    translate_line(rle_cursor_next(&cur), table, work + offset);
    set_line_length(work, n, big, sizes[n]);
    offset += sizes[n];
  }
  byte_store_u32(work, offset);
  std::memcpy(bm->data, work, offset);
  std::free(work);
  // Set only after the copy, because the flag decides how the length table is read.
  if (big) bm->flags |= BITMAP_RLE_BIG;
  return 1;
}

// One slot: source is the lookup key, compared by address, expanded is owned by the cache, and
// stamp is the request number of the last use, 0 for an empty slot.
struct cache_entry {
  const bitmap* source = nullptr;
  bitmap* expanded = nullptr;
  int32_t stamp = 0;
};

cache_entry Rle_cache[RLE_CACHE_SIZE];
int32_t Rle_cache_counter = 0;
int Rle_cache_next = 0;
bool Rle_cache_created = false;
bool Rle_cache_release_registered = false;

}  // namespace

// dst needs room for rle_line_size bytes, at worst 2n + 1, when no two neighbours match and all
// colours are 0xE0 or above.
int rle_encode_line(int n, const uint8_t* src, uint8_t* dst) {
  return encode_line<true>(n, src, dst);
}

int rle_line_size(int n, const uint8_t* src) { return encode_line<false>(n, src, nullptr); }

// Succeeds only if the encoding is no larger than the w x h pixels it overwrites; otherwise
// returns 0 with the bitmap unchanged. Rows must be contiguous, since they are addressed at n x w.
int rle_compress_bitmap(bitmap* bm) {
  const int w = bm->w;
  const int h = bm->h;
  if (bm->type != BITMAP_LINEAR || !bm->data || (bm->flags & BITMAP_RLE) || w <= 0 || h <= 0 ||
      bm->row_size != w)
    return 0;
  // The width of the length table must be known before the first line is placed, because it sets
  // where the lines begin. One long line is enough to decide.
  bool big = false;
  for (int n = 0; n < h && !big; n++)
    big = rle_line_size(w, bm->data + static_cast<std::ptrdiff_t>(n) * w) > 255;
  const uint32_t limit = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
  uint32_t total = header_size(h, big);
  if (total > limit) return 0;
  auto* work = static_cast<uint8_t*>(std::malloc(bitmap_block_size(w, h)));
  if (!work) return 0;
  for (int n = 0; n < h; n++) {
    const uint8_t* row = bm->data + static_cast<std::ptrdiff_t>(n) * w;
    uint32_t size = static_cast<uint32_t>(rle_line_size(w, row));
    // For 64 x 64 with 8-bit lengths the limit is 4096 and the header takes 68, so the lines may
    // use 4028 bytes in total.
    if (total + size > limit || size > (big ? 32767u : 255u)) {
      std::free(work);
      return 0;
    }
    rle_encode_line(w, row, work + total);
    set_line_length(work, n, big, size);
    total += size;
  }
  byte_store_u32(work, total);
  std::memcpy(bm->data, work, total);
  std::free(work);
  bm->flags |= BITMAP_RLE;
  if (big) bm->flags |= BITMAP_RLE_BIG;
  return 1;
}

// Returns 0 for a bitmap that is not run-length encoded, has no data or states a size smaller than
// its own header. Callers take 0 as "nothing to decode".
uint32_t rle_data_size(const bitmap* bm) {
  if (!(bm->flags & BITMAP_RLE) || !bm->data || bm->h < 0) return 0;
  uint32_t total = byte_load_u32(bm->data);
  if (total < header_size(bm->h, bm->flags & BITMAP_RLE_BIG)) return 0;
  return total;
}

rle_line_cursor rle_cursor_start(const bitmap* bm, int first_line) {
  rle_line_cursor cur;
  cur.total = rle_data_size(bm);
  if (cur.total == 0) return cur;
  cur.data = bm->data;
  cur.h = bm->h;
  cur.big = bm->flags & BITMAP_RLE_BIG;
  cur.offset = header_size(cur.h, cur.big);
  first_line = std::clamp(first_line, 0, cur.h);
  // Reaching line n means summing the n lengths before it, so reading successive lines from one
  // cursor is much cheaper than calling rle_find_line for each.
  for (int n = 0; n < first_line && cur.offset < cur.total; n++)
    cur.offset += line_length(cur.data, n, cur.big);
  cur.next = first_line;
  return cur;
}

rle_line rle_cursor_next(rle_line_cursor* cur) {
  rle_line line;
  if (!cur->data || cur->next >= cur->h) return line;
  uint32_t len = line_length(cur->data, cur->next, cur->big);
  cur->next++;
  // Both ends are cut at the total: with total 100, offset 90 and length 20, the line ends at 100
  // and later lines come back unset. The 64-bit sum keeps a large offset from wrapping.
  if (cur->offset < cur->total) {
    line.start = cur->data + cur->offset;
    line.end = cur->data + std::min<uint64_t>(static_cast<uint64_t>(cur->offset) + len, cur->total);
  }
  cur->offset = static_cast<uint32_t>(
      std::min<uint64_t>(static_cast<uint64_t>(cur->offset) + len, cur->total));
  return line;
}

rle_line rle_find_line(const bitmap* bm, int n) {
  if (n < 0 || n >= bm->h) return {};
  rle_line_cursor cur = rle_cursor_start(bm, n);
  return rle_cursor_next(&cur);
}

// Pixels beyond width are skipped but their codes are still read, so the returned pointer is just
// past the end code. A short line leaves the rest of dst untouched.
const uint8_t* rle_decode_line(const uint8_t* src, const uint8_t* src_end, uint8_t* dst,
                               int width) {
  int pos = 0;
  while (src < src_end) {
    uint8_t b = *src++;
    if (b == RLE_CODE) return src;
    if (b < RLE_CODE) {
      if (pos < width) dst[pos] = b;
      pos++;
      continue;
    }
    if (src >= src_end) break;
    int n = b & RLE_MAX_RUN;
    uint8_t c = *src++;
    // Negative once pos has passed width, which the next test turns into no write.
    int k = std::min(n, width - pos);
    if (k > 0) std::memset(dst + pos, c, static_cast<std::size_t>(k));
    pos += n;
  }
  return src;
}

void rle_fill_bytes(uint8_t* dst, int n, int color) {
  if (n > 0) std::memset(dst, static_cast<uint8_t>(color), static_cast<std::size_t>(n));
}

void rle_decode_segment(uint8_t* dst, rle_line line, int x1, int x2) {
  walk_segment(line, x1, x2, [dst](int at, int n, uint8_t c) {
    if (n == 1)
      dst[at] = c;
    else
      std::memset(dst + at, c, static_cast<std::size_t>(n));
  });
}

void rle_decode_segment_masked(uint8_t* dst, rle_line line, int x1, int x2) {
  walk_segment(line, x1, x2, [dst](int at, int n, uint8_t c) {
    // Colour 255 is transparent here: the destination keeps its pixels.
    if (c == 255) return;
    if (n == 1)
      dst[at] = c;
    else
      std::memset(dst + at, c, static_cast<std::size_t>(n));
  });
}

// Goes pixel by pixel through bitmap_put_pixel, so the target need not be addressable as plain
// bytes. Column x1 of the line lands at x.
void rle_decode_segment_generic(bitmap* bm, int x, int y, rle_line line, int x1, int x2) {
  walk_segment(line, x1, x2, [=](int at, int n, uint8_t c) {
    for (int k = 0; k < n; k++) bitmap_put_pixel(bm, x + at + k, y, c);
  });
}

// The row lands in the shared Rle_row_buffer and lasts until the next successful call. Returns 0
// when the bitmap is wider than the buffer or the line has no data.
int rle_row_start(const bitmap* bm, int n) {
  if (bm->w > RLE_ROW_BUFFER_SIZE) return 0;
  rle_line line = rle_find_line(bm, n);
  if (!line.start) return 0;
  rle_decode_line(line.start, line.end, Rle_row_buffer, bm->w);
  return 1;
}

// Swapping twice restores the colours but not always the size: a literal 0 becomes the two-byte
// run 0xE1 255, which swaps back to a two-byte run of 0.
int rle_exchange_colors_0_255(bitmap* bm) {
  uint8_t table[256];
  for (int c = 0; c < 256; c++) table[c] = static_cast<uint8_t>(c);
  table[0] = 255;
  table[255] = 0;
  return rewrite_colors(bm, table);
}

int rle_recolor(bitmap* bm, const uint8_t* table) { return rewrite_colors(bm, table); }

void rle_expand_into(const bitmap* src, bitmap* dst) {
  const int h = std::min<int>(src->h, dst->h);
  const int w = std::min<int>(src->w, dst->w);
  rle_line_cursor cur = rle_cursor_start(src, 0);
  for (int n = 0; n < h; n++) {
    rle_line line = rle_cursor_next(&cur);
    rle_decode_line(line.start, line.end,
                    dst->data + static_cast<std::ptrdiff_t>(n) * dst->row_size, w);
  }
  // The expanded copy takes over the source's other flags, but must not be read as encoded.
  dst->flags = src->flags & static_cast<uint8_t>(~(BITMAP_RLE | BITMAP_RLE_BIG));
}

void rle_cache_create() {
  for (auto& e : Rle_cache) {
    e.source = nullptr;
    e.stamp = 0;
    // Slots that still hold a bitmap keep it, so a repeated call does not leak.
    if (!e.expanded) e.expanded = bitmap_create(64, 64);
  }
  Rle_cache_created = true;
  if (!Rle_cache_release_registered) {
    std::atexit(rle_cache_release);
    Rle_cache_release_registered = true;
  }
}

void rle_cache_release() {
  if (!Rle_cache_created) return;
  Rle_cache_created = false;
  for (auto& e : Rle_cache) {
    bitmap_free(e.expanded);
    e.expanded = nullptr;
    e.source = nullptr;
    e.stamp = 0;
  }
}

// Forgets the sources but keeps the allocated bitmaps. Needed when a source's pixels change or its
// address is reused, since a lookup compares only addresses.
void rle_cache_clear() {
  for (auto& e : Rle_cache) {
    e.source = nullptr;
    e.stamp = 0;
  }
}

// The result belongs to the cache and holds its pixels only until the slot is given to another
// source, so callers must not free or keep it. Returns null if a slot of the needed size cannot be
// allocated.
bitmap* rle_cache_get_expanded(const bitmap* bm) {
  if (!Rle_cache_created) rle_cache_create();
  if (Rle_cache_counter == INT32_MAX) {
    // Stamps would wrap: start counting again with every entry empty.
    rle_cache_clear();
    Rle_cache_counter = 0;
  }
  const int32_t now = ++Rle_cache_counter;
  const int p = Rle_cache_next;
  Rle_cache_next = (Rle_cache_next + 1) % RLE_CACHE_SIZE;
  // The search for the oldest slot starts at a rotating position and replaces it only for a
  // strictly smaller stamp. With all stamps 0 and p = 3, slot 3 is taken; with stamps 5, 2, 9 the
  // slot stamped 2 is.
  int victim = p;
  int32_t smallest = Rle_cache[p].stamp;
  for (int i = 0; i < RLE_CACHE_SIZE; i++) {
    if (Rle_cache[i].source == bm && Rle_cache[i].expanded) {
      Rle_cache[i].stamp = now;
      return Rle_cache[i].expanded;
    }
    if (Rle_cache[i].stamp < smallest) {
      victim = i;
      smallest = Rle_cache[i].stamp;
    }
  }
  cache_entry& e = Rle_cache[victim];
  if (!e.expanded || e.expanded->w != bm->w || e.expanded->h != bm->h) {
    // Textures are 64 x 64; a source of another size gets a slot of its size.
    bitmap* fitted = bitmap_create(bm->w, bm->h);
    // The old bitmap is freed only after the new one exists, so a failed allocation leaves the
    // slot and its source intact.
    if (!fitted) return nullptr;
    bitmap_free(e.expanded);
    e.expanded = fitted;
  }
  rle_expand_into(bm, e.expanded);
  e.source = bm;
  e.stamp = now;
  return e.expanded;
}
