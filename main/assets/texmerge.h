#pragma once
// The merged-texture cache: a mine side may carry an overlay texture (a
// switch, a sign, a grate) laid over its base texture in one of four
// orientations. Such a side is drawn with one 64 x 64 bitmap in which the
// overlay is already merged; these bitmaps are built on demand and kept in a
// small cache with least-recently-used replacement by frame number.
//
// Overlay word of a side: bits 0-13 the overlay's wall texture number,
// bits 14-15 the orientation (quarter turns).
#include <cstdint>

#include "graphics/gr.h"

inline constexpr int TEXTURE_CACHE_MAX = 50;
inline constexpr int TEXTURE_OVERLAY_MASK = 0x3fff;

struct texture_cache_entry {
  bitmap* bm = nullptr;       // the entry's own 64 x 64 linear bitmap
  bitmap* base = nullptr;     // Piggy_bitmaps record of the base merged into it
  bitmap* overlay = nullptr;  // Piggy_bitmaps record of the overlay
  int32_t orient = -1;        // 0..3, -1 when empty
  int32_t last_used = -1;     // frame counter when last returned, -1 when empty
};

extern texture_cache_entry Texture_cache[TEXTURE_CACHE_MAX];
extern int Texture_cache_count;
// Merges done since start-up (each miss merges once).
extern int Texture_cache_merges;

// Creates min(n, 50) empty entries with their bitmaps; registers the release
// at exit and the flush with the bitmap cache. Returns 1.
int texture_cache_init(int n);
// Every entry empty.
void texture_cache_flush();
// The frame counter that stamps the entries: the renderer's Frames_rendered,
// which sits above the asset store and is lent by the game at start-up.
// Without it every entry is stamped 0.
void texture_cache_set_frame_counter(const int* frames);
// Frees the entries' bitmaps (safe to call more than once).
void texture_cache_release();
// The merged bitmap of base wall texture t under the overlay word w. A
// texture number outside the texture table stands for the placeholder.
bitmap* texture_cache_get_merged(int t, int w);

// The two merges into 4096 destination pixels (row size 64). A run-length
// source is expanded first; a source that is not a resident 64 x 64 bitmap
// with rows of 64 bytes is replaced by the placeholder. An orientation
// outside 0..3 merges nothing.
// Plain: overlay pixels of 255 show the base.
void texture_cache_merge_plain(int orient, const bitmap* base, const bitmap* overlay,
                               uint8_t* dest);
// Holes: as plain, and overlay pixels of 254 become 255 (holes through the
// base too).
void texture_cache_merge_holes(int orient, const bitmap* base, const bitmap* overlay,
                               uint8_t* dest);
