// libFuzzer target: run-length bitmaps as the bitmap archive hands them to
// the decoders. The input is a 16-bit width, an 8-bit height, a flags byte
// (16-bit line lengths, transparency) and then the run-length data, whose
// leading total size is made the data's own length as the archive's reader
// makes sure it is. Each decoder writes into buffers of exactly the size it
// is given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "graphics/blit.h"
#include "graphics/rle.h"
#include "graphics/scale.h"

namespace {

constexpr size_t PREFIX = 4;

void decode_everywhere(const bitmap& bm) {
  // Whole, into a raw bitmap of its own size and into the cache's.
  std::vector<uint8_t> raw(static_cast<size_t>(bm.w) * bm.h + 1);
  bitmap dst{};
  bitmap_init(&dst, BITMAP_LINEAR, 0, 0, bm.w, bm.h, bm.w, raw.data());
  rle_expand_into(&bm, &dst);
  if (bm.w == 64 && bm.h == 64) rle_cache_get_expanded(&bm);
  // Line by line, whole and in segments.
  std::vector<uint8_t> row(static_cast<size_t>(bm.w) + 1);
  rle_line_cursor cur = rle_cursor_start(&bm, bm.h / 3);
  for (int n = 0; n < bm.h; n++) {
    rle_row_start(&bm, n);
    rle_cursor_next(&cur);
    const rle_line line = rle_find_line(&bm, n);
    if (bm.w > 0) {
      const int x1 = n % bm.w, x2 = bm.w - 1 - (n * 7) % (bm.w - x1);
      rle_decode_segment(row.data(), line, x1, x2);
      rle_decode_segment_masked(row.data(), line, x1, x2);
    }
  }
  // Blitted into a small canvas: clipped on every side, and scaled.
  fuzz::guarded_canvas cv(40, 30);
  canvas_select(cv.get());
  for (int x : {-bm.w / 2, 5, 40 - bm.w / 2}) {
    bitmap_draw_clipped(x, -3, &bm);
    bitmap_draw_masked_clipped(x, 30 - bm.h / 2, &bm);
  }
  if (bm.w > 0 && bm.h > 0) {
    for (int y = 0; y < bm.h && y < 30; y += 5)
      rle_decode_segment_generic(&cv.get()->bm, 0, y, rle_find_line(&bm, y), 0,
                                 std::min<int>(bm.w, 40) - 1);
    bitmap* expanded = rle_cache_get_expanded(&bm);
    const fix corners[6] = {-F1_0 * 3, F1_0 * 2, 0, 0, F1_0 * 50, F1_0 * 33};
    bitmap_draw_scaled(expanded, corners);
  }
  fuzz::require(cv.intact(), "a run-length bitmap drew outside its canvas");
  canvas_select(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::init();
  if (size < PREFIX + 4) return 0;
  const int w = (data[0] | data[1] << 8) % 700, h = data[2];
  const uint8_t flags =
      BITMAP_RLE | (data[3] & (BITMAP_RLE_BIG | BITMAP_TRANSPARENT | BITMAP_SUPER_TRANSPARENT));
  const size_t total = size - PREFIX;
  const size_t table = static_cast<size_t>(h) * (flags & BITMAP_RLE_BIG ? 2 : 1);
  if (total < 4 + table) return 0;  // the archive refuses these
  uint8_t recolour[256];
  for (int c = 0; c < 256; c++) recolour[c] = static_cast<uint8_t>(c * 37 + 11);
  for (int pass = 0; pass < 3; pass++) {
    // The data, and the room a colour rewrite may grow into (as the archive
    // gives it).
    std::vector<uint8_t> bytes(total + 2 * total + table + 8);
    std::memcpy(bytes.data(), data + PREFIX, total);
    for (int k = 0; k < 4; k++)
      bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(total >> (8 * k));
    bitmap bm{};
    bitmap_init(&bm, BITMAP_LINEAR, 0, 0, w, h, w, bytes.data());
    bm.flags = flags;
    fuzz::require(rle_data_size(&bm) == total, "the run-length size is not the data's");
    rle_cache_clear();
    const int rewritten = pass == 0   ? 1
                          : pass == 1 ? rle_exchange_colors_0_255(&bm)
                                      : rle_recolor(&bm, recolour);
    if (!rewritten) continue;
    fuzz::require(rle_data_size(&bm) != 0 && rle_data_size(&bm) <= bytes.size(),
                  "a rewrite outgrew its room");
    decode_everywhere(bm);
  }
  rle_cache_clear();
  return 0;
}
