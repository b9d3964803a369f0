// The merged-texture cache.
#include "main/assets/texmerge.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/overlay.h"
#include "graphics/rle.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "support/error.h"

// Keeps wall textures with an overlay merged in, so that a repeated pair costs a linear search
// instead of a new merge. A request becomes two Piggy_bitmaps records and an orientation, which
// together are the key of a slot. A hit restamps its slot; a miss makes both sources resident,
// merges into the slot with the lowest stamp and then rewrites the key. The slots own their
// bitmaps and keep them through a flush, which the bitmap cache can call through a hook. The cache
// must be created before the first request.
texture_cache_entry Texture_cache[TEXTURE_CACHE_MAX];
int Texture_cache_count = 0;
int Texture_cache_merges = 0;

namespace {

constexpr int TEXTURE_PIXELS = TEXTURE_SIZE * TEXTURE_SIZE;
constexpr uint8_t TRANSPARENT_COLOR = 255;
constexpr uint8_t HOLE_COLOR = 254;

bool Release_registered = false;
const int* Frame_counter = nullptr;

int32_t current_frame() { return Frame_counter ? *Frame_counter : 0; }

// Accepts only what the merge loops can index as 4096 consecutive bytes: resident, linear, 64 x 64
// and with no padding between rows.
bool usable_texture(const bitmap* bm) {
  return bm && bm->data && !(bm->flags & (BITMAP_RLE | BITMAP_PAGED_OUT)) &&
         bm->w == TEXTURE_SIZE && bm->h == TEXTURE_SIZE && bm->row_size == TEXTURE_SIZE;
}

// The 64 x 64 pixels a source stands for: its expanded copy when it is
// run-length data, the placeholder when it is not a resident 64 x 64 texture.
const uint8_t* texture_pixels(const bitmap* bm) {
  if (bm && (bm->flags & BITMAP_RLE) && !(bm->flags & BITMAP_PAGED_OUT))
    bm = rle_cache_get_expanded(bm);
  if (usable_texture(bm)) return bm->data;
  // Bitmap 0 is the placeholder. Should it be unusable as well, a static block of zero pixels
  // stands in, so a caller never has to test for null.
  if (usable_texture(&Piggy_bitmaps[0])) return Piggy_bitmaps[0].data;
  static const uint8_t blank[TEXTURE_PIXELS] = {};
  return blank;
}

// Index of the overlay pixel laid over destination (row r, column c).
constexpr int overlay_index(int orient, int r, int c) {
  constexpr int last = TEXTURE_SIZE - 1;
  // With orient 1, destination (0, 0) reads index 63, the overlay's top right pixel, and (0, 63)
  // reads 63 * 64 + 63 = 4095, its bottom right. With orient 3, (0, 0) reads 63 * 64 = 4032, the
  // bottom left.
  switch (orient) {
    case 1: return c * TEXTURE_SIZE + (last - r);
    case 2: return (last - r) * TEXTURE_SIZE + (last - c);
    case 3: return (last - c) * TEXTURE_SIZE + r;
    default: return r * TEXTURE_SIZE + c;
  }
}

// The Piggy_bitmaps record of wall texture t; the placeholder for a number
// outside the texture table or a table entry outside the archive.
bitmap* texture_bitmap(int t) {
  if (t < 0 || t >= NumTextures || t >= MAX_TEXTURES) return &Piggy_bitmaps[0];
  const int ref = Texture_bitmaps[t];
  if (ref >= Piggy_bitmap_count || ref >= MAX_BITMAP_FILES) return &Piggy_bitmaps[0];
  return &Piggy_bitmaps[ref];
}

bitmap_ref ref_of(const bitmap* bm) { return static_cast<bitmap_ref>(bm - Piggy_bitmaps); }

// Makes both sources resident at once (a flush while loading the second
// would page out the first).
void page_in_pair(bitmap* a, bitmap* b) {
  Piggy_cache_flush_count = 0;
  // A pass without a flush leaves both sources in memory and ends the loop. After a flush the
  // second pass reloads whichever source was thrown out. The limit of two passes keeps a pair that
  // cannot fit together from looping forever.
  for (int pass = 0; pass < 2; pass++) {
    if (a->flags & BITMAP_PAGED_OUT) piggy_make_bitmap_resident(ref_of(a));
    if (b->flags & BITMAP_PAGED_OUT) piggy_make_bitmap_resident(ref_of(b));
    if (Piggy_cache_flush_count == 0) break;
    Piggy_cache_flush_count = 0;
  }
}

}  // namespace

int texture_cache_init(int n) {
  // Releasing first allows a second call with another size without leaking the earlier bitmaps.
  texture_cache_release();
  Texture_cache_count = std::clamp(n, 0, TEXTURE_CACHE_MAX);
  for (int i = 0; i < Texture_cache_count; i++) {
    Texture_cache[i] = texture_cache_entry{};
    Texture_cache[i].bm = bitmap_create(TEXTURE_SIZE, TEXTURE_SIZE);
    if (!Texture_cache[i].bm) error_fatal("Not enough memory for the merged-texture cache");
  }
  if (!Release_registered) {
    Release_registered = true;
    std::atexit(texture_cache_release);
  }
  piggy_set_cache_flush_hook(texture_cache_flush);
  return 1;
}

void texture_cache_set_frame_counter(const int* frames) { Frame_counter = frames; }

void texture_cache_flush() {
  for (int i = 0; i < Texture_cache_count; i++) {
    texture_cache_entry& e = Texture_cache[i];
    // Only the key and the stamp are cleared; the bitmap stays for the next merge. The stamp of -1
    // makes the lookup skip the slot and puts it ahead of slots stamped 0 or later for
    // replacement.
    e.base = nullptr;
    e.overlay = nullptr;
    e.orient = -1;
    e.last_used = -1;
  }
}

void texture_cache_release() {
  for (int i = 0; i < Texture_cache_count; i++) {
    bitmap_free(Texture_cache[i].bm);
    Texture_cache[i] = texture_cache_entry{};
  }
  Texture_cache_count = 0;
}

void texture_cache_merge_plain(int orient, const bitmap* base, const bitmap* overlay,
                               uint8_t* dest) {
  const uint8_t* o = texture_pixels(overlay);
  const uint8_t* b = texture_pixels(base);
  switch (orient) {
    case 0: texture_merge_rot0(b, o, dest); break;
    case 1: texture_merge_rot90(b, o, dest); break;
    case 2: texture_merge_rot180(b, o, dest); break;
    case 3: texture_merge_rot270(b, o, dest); break;
    default: break;
  }
}

void texture_cache_merge_holes(int orient, const bitmap* base, const bitmap* overlay,
                               uint8_t* dest) {
  // Tested here because overlay_index treats an unknown orientation as 0.
  if (orient < 0 || orient > 3) return;
  const uint8_t* o = texture_pixels(overlay);
  const uint8_t* b = texture_pixels(base);
  for (int r = 0; r < TEXTURE_SIZE; r++) {
    for (int c = 0; c < TEXTURE_SIZE; c++) {
      const int at = r * TEXTURE_SIZE + c;
      const uint8_t p = o[overlay_index(orient, r, c)];
      dest[at] = p == TRANSPARENT_COLOR ? b[at] : p == HOLE_COLOR ? TRANSPARENT_COLOR : p;
    }
  }
}

bitmap* texture_cache_get_merged(int t, int w) {
  bitmap* overlay = texture_bitmap(w & TEXTURE_OVERLAY_MASK);
  bitmap* base = texture_bitmap(t);
  // For w = 0x8005 the overlay is texture 5 and the orientation 2. The mask also drops the sign
  // bits of a word that was widened from a signed 16-bit value.
  const int orient = (w >> 14) & 3;
  if (Texture_cache_count == 0)
    error_fatal("The merged-texture cache is used before it was created");

  int oldest = 0;
  for (int i = 0; i < Texture_cache_count; i++) {
    texture_cache_entry& e = Texture_cache[i];
    if (e.last_used >= 0 && e.overlay == overlay && e.base == base && e.orient == orient) {
      e.last_used = current_frame();
      return e.bm;
    }
    // Stamps of 7, -1 and 3 select slot 1. The comparison is strict, so the lowest index wins
    // among equal stamps.
    if (e.last_used < Texture_cache[oldest].last_used) oldest = i;
  }

  // Paging in can flush the bitmap cache and, through the hook, this one. The chosen slot stays
  // valid, since a flush keeps the bitmaps and the count, and its key is written only after the
  // merge.
  page_in_pair(overlay, base);
  texture_cache_entry& e = Texture_cache[oldest];
  if (overlay->flags & BITMAP_SUPER_TRANSPARENT) {
    texture_cache_merge_holes(orient, base, overlay, e.bm->data);
    e.bm->flags = BITMAP_TRANSPARENT;
    e.bm->avg_color = overlay->avg_color;
  } else {
    texture_cache_merge_plain(orient, base, overlay, e.bm->data);
    // The merged pixels are linear and in memory, so the base's run-length and paged-out bits must
    // not be carried over.
    e.bm->flags =
        base->flags & static_cast<uint8_t>(~(BITMAP_RLE | BITMAP_RLE_BIG | BITMAP_PAGED_OUT));
    e.bm->avg_color = base->avg_color;
  }
  Texture_cache_merges++;
  e.base = base;
  e.overlay = overlay;
  e.orient = orient;
  e.last_used = current_frame();
  return e.bm;
}
