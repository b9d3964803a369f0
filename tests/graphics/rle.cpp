/*
 * Checks the run-length bitmap code from single lines up to the cache of expanded textures. Lines
 * are encoded and compared with expected bytes, whole bitmaps are compressed and expanded again,
 * and damaged blocks are decoded next to guard bytes. Encoded blocks start with a four-byte total
 * size, then a table of line lengths, one or two bytes each, then the codes of the lines. The
 * recolouring tests change such a block in place, so they first move it into a larger buffer.
 */
#include "graphics/rle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "canvas_fixture.h"

using bytes = std::vector<uint8_t>;

// The buffer holds the worst case: a lone pixel of 0xE0 or more takes two bytes, and the line ends
// with one more. The returned length must equal what rle_line_size predicts without writing.
static bytes encode(const bytes& px) {
  bytes out(px.size() * 2 + 1);
  int n = rle_encode_line(static_cast<int>(px.size()), px.data(), out.data());
  EXPECT_EQ(n, rle_line_size(static_cast<int>(px.size()), px.data()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

static rle_line line_of(const bytes& b) { return {b.data(), b.data() + b.size()}; }

TEST(Rle, EncodesLines) {
  struct Case {
    bytes pixels, code;
  };
  // A byte of 0xE0 or more is a run, its low five bits the count and the next byte the colour;
  // 0xE0 itself, count zero, ends the line. Runs stop at 31, so 32 sevens become 0xFF 0x07 and a
  // literal 0x07, while 33 leave a run of two. A lone 0xE5 would read as a run code, so it is
  // written as a run of one.
  const Case cases[] = {
      {bytes(31, 7), {0xFF, 0x07, 0xE0}},
      {bytes(32, 7), {0xFF, 0x07, 0x07, 0xE0}},
      {bytes(33, 7), {0xFF, 0x07, 0xE2, 0x07, 0xE0}},
      {{0xE5}, {0xE1, 0xE5, 0xE0}},
      {{0xDF}, {0xDF, 0xE0}},
      {{1, 2, 2, 3, 3, 3, 4, 4}, {0x01, 0xE2, 0x02, 0xE3, 0x03, 0xE2, 0x04, 0xE0}},
      {{0xE0, 0xE0, 5}, {0xE2, 0xE0, 0x05, 0xE0}},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.pixels), c.code);
}

TEST(Rle, CompressGivesUpOrPicksLengthWidth) {
  bitmap* small = bitmap_create(4, 1);
  const uint8_t px[4] = {1, 2, 3, 4};
  std::memcpy(small->data, px, 4);
  // Four literals and the end code already take 5 bytes against 4 raw ones, so the call returns 0
  // and must leave pixels and flags as they were.
  EXPECT_EQ(rle_compress_bitmap(small), 0);
  EXPECT_EQ(small->flags, 0);
  EXPECT_EQ(std::memcmp(small->data, px, 4), 0);
  bitmap_free(small);

  // One line of 150 alternating 0xE0+ colours needs 301 bytes; the other
  // lines are plain runs.
  bitmap* big = bitmap_create(150, 40);
  std::memset(big->data, 3, 150 * 40);
  // Neighbours differ, so no runs form: 150 x 2 + 1 = 301 bytes, too many for a one-byte length.
  for (int x = 0; x < 150; x++) big->data[x] = static_cast<uint8_t>(0xF0 + (x & 1));
  bytes raw(big->data, big->data + 150 * 40);
  ASSERT_EQ(rle_compress_bitmap(big), 1);
  EXPECT_EQ(big->flags, BITMAP_RLE | BITMAP_RLE_BIG);
  // The first length follows the four-byte size, low byte first.
  EXPECT_EQ(big->data[4] | big->data[5] << 8, 301);
  bitmap* out = bitmap_create(150, 40);
  rle_expand_into(big, out);
  EXPECT_EQ(bytes(out->data, out->data + 150 * 40), raw);
  bitmap_free(out);
  bitmap_free(big);
}

TEST(Rle, RoundTripAndSegmentsMatchFullDecode) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 20; trial++) {
    const int w = 1 + static_cast<int>(rng() % 200), h = 1 + static_cast<int>(rng() % 12);
    bitmap* raw = random_bitmap(rng, w, h);
    bitmap* enc = rle_copy(raw);
    // Random pixels may not compress, in which case there is no encoded copy and the trial is
    // skipped.
    if (!enc) {
      bitmap_free(raw);
      continue;
    }
    bitmap* out = bitmap_create(w, h);
    rle_expand_into(enc, out);
    ASSERT_EQ(bytes(out->data, out->data + w * h), bytes(raw->data, raw->data + w * h));
    for (int y = 0; y < h; y++) {
      rle_line line = rle_find_line(enc, y);
      for (int i = 0; i < 30; i++) {
        // Both ends are inclusive and x2 is never below x1: the second draw spans the w - x1
        // columns left, which is at least 1.
        int x1 = static_cast<int>(rng() % w), x2 = x1 + static_cast<int>(rng() % (w - x1));
        bytes seg(static_cast<std::size_t>(x2 - x1 + 1), 0x11);
        rle_decode_segment(seg.data(), line, x1, x2);
        for (int x = x1; x <= x2; x++) ASSERT_EQ(seg[x - x1], raw->data[y * w + x]);
        bytes masked(seg.size(), 0x11);
        rle_decode_segment_masked(masked.data(), line, x1, x2);
        for (int x = x1; x <= x2; x++) {
          uint8_t c = raw->data[y * w + x];
          // Colour 255 is transparent to the masked decoder, so the 0x11 laid down beforehand must
          // show through there.
          ASSERT_EQ(masked[x - x1], c == 255 ? 0x11 : c);
        }
      }
    }
    bitmap_free(out);
    bitmap_free(enc);
    bitmap_free(raw);
  }
}

TEST(Rle, SegmentEdgeCases) {
  bytes line = {0xEA, 9, 4, 0xE0};  // ten 9s, one 4
  bytes seg(8, 0);
  // Pixels 3 to 5 lie inside the run of ten, so decoding starts and stops mid-run; the fourth byte
  // must stay 0.
  rle_decode_segment(seg.data(), line_of(line), 3, 5);
  EXPECT_EQ(bytes(seg.begin(), seg.begin() + 4), (bytes{9, 9, 9, 0}));
  seg.assign(8, 0);
  // x2 below x1 is an empty segment and writes nothing, which also leaves the zeros that the next
  // call builds on.
  rle_decode_segment(seg.data(), line_of(line), 12, 11);
  EXPECT_EQ(seg, bytes(8, 0));
  rle_decode_segment(seg.data(), line_of(line), 9, 14);  // past the line's pixels
  EXPECT_EQ(seg, (bytes{9, 4, 0, 0, 0, 0, 0, 0}));
}

TEST(Rle, DecodingIsBoundedByWidthAndData) {
  // A line with far too many pixels and no end code, in a block that ends
  // exactly where the data ends (ASan watches the reads).
  bytes codes = {0xFF, 1, 0xFF, 2, 0xFF, 3, 7, 8};
  // Ten pixels are decoded into the middle of twelve bytes; the first and last are guards.
  std::vector<uint8_t> dst(12, 0xA5);
  const uint8_t* next =
      rle_decode_line(codes.data(), codes.data() + codes.size(), dst.data() + 1, 10);
  // The first run of 31 already fills the ten pixels, yet the returned pointer is the end of the
  // data, as no end code comes before it.
  EXPECT_EQ(next, codes.data() + codes.size());
  EXPECT_EQ(dst[0], 0xA5);
  EXPECT_EQ(dst[11], 0xA5);
  EXPECT_EQ(dst[10], 1);

  // Run-length data whose line lengths point past its total size: lines
  // beyond the data are empty, and expanding writes only inside the target.
  auto* data = static_cast<uint8_t*>(std::malloc(4 + 3 + 4));
  const uint8_t header[] = {11, 0, 0, 0, 200, 200, 200, 0xFF, 5, 0xFF, 6};
  std::memcpy(data, header, sizeof header);
  bitmap enc{};
  bitmap_init(&enc, BITMAP_LINEAR, 0, 0, 8, 3, 8, data);
  enc.flags = BITMAP_RLE;
  guarded_canvas out(8, 3, 0);
  rle_expand_into(&enc, out.bm());
  EXPECT_EQ(out.border_damage(), 0);
  EXPECT_EQ(out.pixels(),
            (bytes{5, 5, 5, 5, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rle_find_line(&enc, 1).start, nullptr);
  // A header shorter than its own length table is no data at all.
  data[0] = 5;
  // The size now says 5, but the size field and three lengths alone need 7.
  EXPECT_EQ(rle_data_size(&enc), 0u);
  EXPECT_EQ(bitmap_get_pixel(&enc, 0, 0), 0);
  std::free(data);
}

TEST(Rle, RowStartRefusesWideRows) {
  bitmap* raw = bitmap_create(700, 2);
  std::memset(raw->data, 4, 1400);
  bitmap* enc = rle_copy(raw);
  // The copy must succeed, so that the 0 below comes from the row's width of 700 and not from
  // failed compression.
  ASSERT_NE(enc, nullptr);
  EXPECT_EQ(rle_row_start(enc, 0), 0);
  bitmap_free(enc);
  bitmap_free(raw);
}

TEST(Rle, RecolorAndExchange) {
  std::mt19937 rng(9);
  bitmap* raw = random_bitmap(rng, 64, 64);
  bitmap* enc = rle_copy(raw);
  ASSERT_NE(enc, nullptr);
  // Room for growth after the data, as the bitmap cache provides.
  auto* roomy = static_cast<uint8_t*>(std::malloc(3 * 64 * 64));
  // Copy before freeing, since both the codes and their size are read from the old block. The new
  // one covers the worst case: 64 lines of 129 bytes plus 68 bytes of size and lengths is 8324,
  // below 12288.
  std::memcpy(roomy, enc->data, rle_data_size(enc));
  bitmap_free_data(enc);
  enc->data = roomy;
  enc->owns_data = 1;

  // Exchanging 0 and 255 changes line lengths: a lone 0 is a one-byte literal, a lone 255 needs
  // two bytes.
  ASSERT_EQ(rle_exchange_colors_0_255(enc), 1);
  bitmap* out = bitmap_create(64, 64);
  rle_expand_into(enc, out);
  for (int i = 0; i < 64 * 64; i++) {
    uint8_t c = raw->data[i];
    ASSERT_EQ(out->data[i], c == 0 ? 255 : c == 255 ? 0 : c) << i;
  }
  uint8_t table[256];
  for (int c = 0; c < 256; c++) table[c] = static_cast<uint8_t>(255 - c);
  // Works on the already exchanged pixels, hence the table applied to swapped below. Colours 0 to
  // 31 turn into 0xE0 or more and their literals grow.
  ASSERT_EQ(rle_recolor(enc, table), 1);
  rle_expand_into(enc, out);
  for (int i = 0; i < 64 * 64; i++) {
    uint8_t c = raw->data[i];
    uint8_t swapped = c == 0 ? 255 : c == 255 ? 0 : c;
    ASSERT_EQ(out->data[i], 255 - swapped) << i;
  }
  bitmap_free(out);
  bitmap_free(enc);
  bitmap_free(raw);
}

TEST(Rle, RecolorSwitchesToWideLengthsWhenALineOutgrowsAByte) {
  // 250 literals that all become colours >= 0xE0: the line doubles.
  bitmap* raw = bitmap_create(250, 2);
  for (int x = 0; x < 250; x++) raw->data[x] = static_cast<uint8_t>(x & 1 ? 10 : 11);
  std::memset(raw->data + 250, 10, 250);
  bitmap* enc = rle_copy(raw);
  ASSERT_NE(enc, nullptr);
  // The first line takes 250 literals and an end code, 251 bytes, which still fits a one-byte
  // length.
  ASSERT_EQ(enc->flags & BITMAP_RLE_BIG, 0);
  auto* roomy = static_cast<uint8_t*>(std::malloc(4096));
  std::memcpy(roomy, enc->data, rle_data_size(enc));
  bitmap_free_data(enc);
  enc->data = roomy;
  enc->owns_data = 1;
  uint8_t table[256];
  for (int c = 0; c < 256; c++) table[c] = static_cast<uint8_t>(c + 0xE0);
  // Colours 10 and 11 become 0xEA and 0xEB, so the first line grows to 501 bytes. The length table
  // must widen too, which moves the codes behind it.
  ASSERT_EQ(rle_recolor(enc, table), 1);
  EXPECT_TRUE(enc->flags & BITMAP_RLE_BIG);
  bitmap* out = bitmap_create(250, 2);
  rle_expand_into(enc, out);
  for (int i = 0; i < 500; i++) ASSERT_EQ(out->data[i], raw->data[i] + 0xE0);
  bitmap_free(out);
  bitmap_free(enc);
  bitmap_free(raw);
}

TEST(RleCache, HitsMissesClearAndVictims) {
  std::mt19937 rng(3);
  std::vector<bitmap*> textures;
  for (int i = 0; i < 34; i++) {
    bitmap* raw = random_bitmap(rng, 64, 64);
    textures.push_back(rle_copy(raw));
    ASSERT_NE(textures.back(), nullptr);
    bitmap_free(raw);
  }
  // Starts from an empty cache, so entries left by earlier tests cannot affect the hits or the
  // victim.
  rle_cache_clear();
  bitmap* first = rle_cache_get_expanded(textures[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->flags & (BITMAP_RLE | BITMAP_RLE_BIG), 0);
  EXPECT_EQ(rle_cache_get_expanded(textures[0]), first);  // a hit
  EXPECT_EQ(bitmap_get_pixel(first, 5, 5), bitmap_get_pixel(textures[0], 5, 5));

  // A stale copy shows until the cache is cleared.
  uint8_t table[256];
  // Swaps each even colour with the odd one above it. The mapping is one to one and keeps both on
  // the same side of 0xE0, so runs and sizes stay and the block needs no spare room.
  for (int c = 0; c < 256; c++) table[c] = static_cast<uint8_t>(c ^ 1);
  int before = bitmap_get_pixel(first, 0, 0);
  rle_recolor(textures[0], table);  // same size: no literal crosses 0xE0
  EXPECT_EQ(bitmap_get_pixel(rle_cache_get_expanded(textures[0]), 0, 0), before);
  rle_cache_clear();
  EXPECT_EQ(bitmap_get_pixel(rle_cache_get_expanded(textures[0]), 0, 0),
            bitmap_get_pixel(textures[0], 0, 0));

  // Fill all 32 entries, touch all but texture 5 again, then a 33rd texture
  // takes texture 5's entry (the smallest stamp).
  std::vector<bitmap*> slot(32);
  for (int i = 0; i < 32; i++) slot[i] = rle_cache_get_expanded(textures[i]);
  for (int i = 0; i < 32; i++)
    if (i != 5) {
      EXPECT_EQ(rle_cache_get_expanded(textures[i]), slot[i]);
    }
  // The same pointer comes back with new contents, so a caller's pointer to an expanded texture
  // holds only until its entry is reused.
  EXPECT_EQ(rle_cache_get_expanded(textures[32]), slot[5]);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      ASSERT_EQ(bitmap_get_pixel(slot[5], x, y), bitmap_get_pixel(textures[32], x, y));

  // A source of another size gets a slot of its own size.
  bitmap* raw = random_bitmap(rng, 100, 20);
  bitmap* odd = rle_copy(raw);
  ASSERT_NE(odd, nullptr);
  bitmap* exp = rle_cache_get_expanded(odd);
  ASSERT_NE(exp, nullptr);
  EXPECT_EQ(exp->w, 100);
  EXPECT_EQ(exp->h, 20);
  EXPECT_EQ(bytes(exp->data, exp->data + 2000), bytes(raw->data, raw->data + 2000));
  bitmap_free(odd);
  bitmap_free(raw);
  rle_cache_clear();
  for (bitmap* t : textures) bitmap_free(t);
}
