// The merged-texture cache: orientations, holes, least-recently-used
// replacement, flushes, and sources it must not trust.
#include "main/assets/texmerge.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/rle.h"
#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/game/hooks.h"
#include "main/render/frame.h"
#include "support/args.h"
#include "support/cfile.h"

namespace {

constexpr int N = 64;
constexpr uint8_t BASE_COLOR = 100;

struct Marker {
  int r, c;
  uint8_t color;
};
// One marked pixel in each quadrant of the overlay.
constexpr std::array<Marker, 4> Markers = {{{5, 10, 1}, {5, 50, 2}, {50, 50, 3}, {50, 10, 4}}};

class TexMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    game_hooks_register();  // the frame counter of the entries
    piggy_tables_init();
    NumTextures = 0;
    Frames_rendered = 0;
    ASSERT_EQ(texture_cache_init(10), 1);
    Texture_cache_merges = 0;
  }
  void TearDown() override {
    texture_cache_release();
    for (bitmap* bm : owned_) bitmap_free(bm);
    NumTextures = 0;
  }

  // A resident archive entry over the given pixels, made wall texture n.
  int add_texture(const bitmap& record) {
    const bitmap_ref ref = piggy_add_bitmap(&record, kvx_test::numbered("t", NumTextures).c_str());
    Piggy_bitmap_offsets[ref] = 0;
    Texture_bitmaps[NumTextures] = ref;
    return NumTextures++;
  }
  int add_texture(std::vector<uint8_t> pixels, int w, int h, uint8_t flags = 0, uint8_t avg = 0) {
    pixels_.push_back(std::make_unique<std::vector<uint8_t>>(std::move(pixels)));
    bitmap bm{};
    bm.w = static_cast<int16_t>(w);
    bm.h = static_cast<int16_t>(h);
    bm.row_size = static_cast<int16_t>(w);
    bm.flags = flags;
    bm.avg_color = avg;
    bm.data = pixels_.back()->data();
    return add_texture(bm);
  }
  int add_plain(uint8_t color, uint8_t flags = 0) {
    return add_texture(std::vector<uint8_t>(N * N, color), N, N, flags, color);
  }
  // An overlay of 255 everywhere but the four markers.
  int add_marked_overlay(uint8_t flags = 0) {
    std::vector<uint8_t> px(N * N, 255);
    for (const Marker& m : Markers) px[static_cast<size_t>(m.r * N + m.c)] = m.color;
    return add_texture(std::move(px), N, N, flags, 77);
  }
  bitmap* keep(bitmap* bm) {
    owned_.push_back(bm);
    return bm;
  }

 private:
  std::vector<std::unique_ptr<std::vector<uint8_t>>> pixels_;
  std::vector<bitmap*> owned_;
};

TEST_F(TexMerge, EachOrientationTurnsTheOverlayByQuarterTurns) {
  const int base = add_plain(BASE_COLOR, BITMAP_NO_LIGHTING);
  const int overlay = add_marked_overlay();
  // Where the marker at (row 5, column 10) lands, turned clockwise in
  // quarter steps; the other markers follow the same turn.
  struct Case {
    int orient;
    int r, c;
  };
  const Case cases[] = {{0, 5, 10}, {1, 53, 5}, {2, 58, 53}, {3, 10, 58}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.orient);
    const bitmap* m = texture_cache_get_merged(base, overlay | k.orient << 14);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->w, N);
    EXPECT_EQ(m->h, N);
    EXPECT_EQ(m->flags, BITMAP_NO_LIGHTING);
    EXPECT_EQ(m->avg_color, BASE_COLOR);
    EXPECT_EQ(m->data[k.r * N + k.c], 1);
    std::array<uint8_t, 4> seen{};
    int marked = 0;
    for (int i = 0; i < N * N; i++)
      if (m->data[i] != BASE_COLOR) {
        marked++;
        seen[static_cast<size_t>(m->data[i] - 1)] = 1;
      }
    EXPECT_EQ(marked, 4);
    EXPECT_EQ(seen, (std::array<uint8_t, 4>{1, 1, 1, 1}));
  }
  // Marker 3 (row 50, column 50) under a half turn lands at (13, 13).
  EXPECT_EQ(texture_cache_get_merged(base, overlay | 2 << 14)->data[13 * N + 13], 3);
  // Marker 2 (row 5, column 50) under a quarter turn lands at (13, 5).
  EXPECT_EQ(texture_cache_get_merged(base, overlay | 1 << 14)->data[13 * N + 5], 2);
  // Marker 4 (row 50, column 10) under three quarter turns lands at (10, 13).
  EXPECT_EQ(texture_cache_get_merged(base, overlay | 3 << 14)->data[10 * N + 13], 4);
}

TEST_F(TexMerge, HolesCutThroughTheBaseAndMakeTheResultTransparent) {
  const int base = add_plain(BASE_COLOR, BITMAP_NO_LIGHTING);
  std::vector<uint8_t> px(N * N, 255);
  px[0] = 254;
  px[1] = 9;
  const int overlay =
      add_texture(std::move(px), N, N, BITMAP_SUPER_TRANSPARENT | BITMAP_TRANSPARENT, 42);
  const bitmap* m = texture_cache_get_merged(base, overlay);
  EXPECT_EQ(m->data[0], 255);  // a hole, not the base
  EXPECT_EQ(m->data[1], 9);
  EXPECT_EQ(m->data[2], BASE_COLOR);
  EXPECT_EQ(m->flags, BITMAP_TRANSPARENT);
  EXPECT_EQ(m->avg_color, 42);

  // Without the hole flag 254 is an ordinary colour.
  uint8_t dest[N * N];
  texture_cache_merge_plain(0, &Piggy_bitmaps[Texture_bitmaps[base]],
                            &Piggy_bitmaps[Texture_bitmaps[overlay]], dest);
  EXPECT_EQ(dest[0], 254);
  EXPECT_EQ(dest[2], BASE_COLOR);
}

TEST_F(TexMerge, AnOrientationOutsideTheFourMergesNothing) {
  const int base = add_plain(BASE_COLOR);
  const int overlay = add_marked_overlay();
  uint8_t dest[N * N];
  std::memset(dest, 7, sizeof dest);
  texture_cache_merge_plain(4, &Piggy_bitmaps[Texture_bitmaps[base]],
                            &Piggy_bitmaps[Texture_bitmaps[overlay]], dest);
  texture_cache_merge_holes(-1, &Piggy_bitmaps[Texture_bitmaps[base]],
                            &Piggy_bitmaps[Texture_bitmaps[overlay]], dest);
  for (uint8_t p : dest) ASSERT_EQ(p, 7);
}

TEST_F(TexMerge, TheEntryUsedLongestAgoIsMergedAnew) {
  // Eleven (base, overlay, orientation) triples for ten entries.
  const int overlay = add_marked_overlay();
  std::vector<int> bases;
  for (int i = 0; i < 11; i++) bases.push_back(add_plain(static_cast<uint8_t>(20 + i)));
  for (Frames_rendered = 0; Frames_rendered < 10; Frames_rendered++)
    texture_cache_get_merged(bases[static_cast<size_t>(Frames_rendered)], overlay);
  EXPECT_EQ(Texture_cache_merges, 10);
  // Ten triples in view: nothing is merged again, frame after frame.
  for (int frame = 0; frame < 3; frame++, Frames_rendered++)
    for (int i = 0; i < 10; i++) texture_cache_get_merged(bases[static_cast<size_t>(i)], overlay);
  EXPECT_EQ(Texture_cache_merges, 10);

  // Base 0 is touched last in this frame; base 1 is then the oldest.
  for (int i = 1; i < 10; i++) texture_cache_get_merged(bases[static_cast<size_t>(i)], overlay);
  Frames_rendered++;
  texture_cache_get_merged(bases[0], overlay);
  Frames_rendered++;
  const bitmap* eleventh = texture_cache_get_merged(bases[10], overlay);
  EXPECT_EQ(Texture_cache_merges, 11);
  EXPECT_EQ(eleventh->data[N * N - 1], 30);
  texture_cache_get_merged(bases[0], overlay);
  EXPECT_EQ(Texture_cache_merges, 11);  // still cached
  texture_cache_get_merged(bases[1], overlay);
  EXPECT_EQ(Texture_cache_merges, 12);  // was evicted
}

TEST_F(TexMerge, OrientationsTakeEntriesOfTheirOwnAndAFlushEmptiesAll) {
  const int base = add_plain(BASE_COLOR);
  const int overlay = add_marked_overlay();
  bitmap* a = texture_cache_get_merged(base, overlay);
  bitmap* b = texture_cache_get_merged(base, overlay | 1 << 14);
  EXPECT_NE(a, b);
  EXPECT_EQ(texture_cache_get_merged(base, overlay), a);
  EXPECT_EQ(Texture_cache_merges, 2);
  // The bitmap cache's flush empties the merged textures too.
  piggy_flush_merged_textures();
  texture_cache_get_merged(base, overlay);
  texture_cache_get_merged(base, overlay | 1 << 14);
  EXPECT_EQ(Texture_cache_merges, 4);
  texture_cache_flush();
  for (int i = 0; i < Texture_cache_count; i++) {
    EXPECT_EQ(Texture_cache[i].last_used, -1);
    EXPECT_EQ(Texture_cache[i].orient, -1);
  }
}

TEST_F(TexMerge, RunLengthSourcesAreExpandedFirst) {
  bitmap* raw = keep(bitmap_create(N, N));
  std::memset(raw->data, BASE_COLOR, N * N);
  raw->data[N + 3] = 5;
  ASSERT_EQ(rle_compress_bitmap(raw), 1);
  ASSERT_TRUE(raw->flags & BITMAP_RLE);
  raw->avg_color = BASE_COLOR;
  const int base = add_texture(*raw);
  const int overlay = add_marked_overlay();
  const bitmap* m = texture_cache_get_merged(base, overlay);
  EXPECT_EQ(m->data[N + 3], 5);
  EXPECT_EQ(m->data[5 * N + 10], 1);
  EXPECT_EQ(m->data[63 * N + 63], BASE_COLOR);
  EXPECT_EQ(m->flags & (BITMAP_RLE | BITMAP_RLE_BIG), 0);
}

// Level data is outside input: texture numbers past the table and pictures
// of the wrong size stand for the placeholder, never read past their pixels.
TEST_F(TexMerge, UntrustedSourcesUseThePlaceholder) {
  const uint8_t* placeholder = Piggy_bitmaps[0].data;
  ASSERT_NE(placeholder, nullptr);
  const int small = add_texture(std::vector<uint8_t>(16 * 16, 33), 16, 16);
  const int overlay = add_marked_overlay();
  const int clear = add_texture(std::vector<uint8_t>(N * N, 255), N, N);

  const bitmap* m = texture_cache_get_merged(small, overlay);
  EXPECT_EQ(m->data[5 * N + 10], 1);
  EXPECT_EQ(m->data[N * N - 1], placeholder[N * N - 1]);
  EXPECT_EQ(m->data[0], placeholder[0]);

  // A base number past the texture table, an overlay number past it, and
  // a negative base.
  const int past = NumTextures + 5;
  m = texture_cache_get_merged(past, clear);
  EXPECT_EQ(std::memcmp(m->data, placeholder, N * N), 0);
  m = texture_cache_get_merged(-3, clear | 3 << 14);
  EXPECT_EQ(std::memcmp(m->data, placeholder, N * N), 0);
  const int base = add_plain(BASE_COLOR);
  m = texture_cache_get_merged(base, TEXTURE_OVERLAY_MASK);
  EXPECT_EQ(m->data[65], placeholder[65]);  // the placeholder laid over the base
  // A texture table entry beyond the archive's entries.
  Texture_bitmaps[NumTextures] = static_cast<bitmap_ref>(Piggy_bitmap_count + 1);
  m = texture_cache_get_merged(NumTextures++, clear);
  EXPECT_EQ(std::memcmp(m->data, placeholder, N * N), 0);
}

}  // namespace

namespace {

// The kit's overlays from the archive: both sources are paged in by the
// request, and the result is the overlay laid over the base.
TEST(KitTexMerge, MergesPagedOutTexturesOfTheArchive) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  char prog[] = "kvx";
  char* argv[] = {prog};
  args_init(1, argv);
  ASSERT_EQ(piggy_startup(), 1);
  texture_cache_init(10);
  int overlay = -1;
  for (int t = 0; t < NumTextures && overlay < 0; t++)
    if (Piggy_bitmap_stored_flags[Texture_bitmaps[t]] & BITMAP_TRANSPARENT) overlay = t;
  ASSERT_GT(overlay, 0);
  const int base = 0;
  piggy_flush_bitmap_cache();
  bitmap* o = &Piggy_bitmaps[Texture_bitmaps[overlay]];
  bitmap* b = &Piggy_bitmaps[Texture_bitmaps[base]];
  ASSERT_TRUE(o->flags & BITMAP_PAGED_OUT);
  const bitmap* m = texture_cache_get_merged(base, overlay);
  ASSERT_FALSE(o->flags & BITMAP_PAGED_OUT);
  ASSERT_FALSE(b->flags & BITMAP_PAGED_OUT);
  const bitmap* op = (o->flags & BITMAP_RLE) ? rle_cache_get_expanded(o) : o;
  const bitmap* bp = (b->flags & BITMAP_RLE) ? rle_cache_get_expanded(b) : b;
  int from_overlay = 0;
  for (int i = 0; i < N * N; i++) {
    const uint8_t want = op->data[i] == 255 ? bp->data[i] : op->data[i];
    ASSERT_EQ(m->data[i], want) << i;
    from_overlay += op->data[i] != 255;
  }
  EXPECT_GT(from_overlay, 0);
  EXPECT_LT(from_overlay, N * N);
  texture_cache_release();
  piggy_shutdown();
}

}  // namespace
