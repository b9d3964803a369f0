/*
 * Checks the nearest-colour search with its cache, the remapping of bitmaps and the loading of
 * palette files. All of it works on globals: Game_palette, Fade_table and the colour cache. The
 * search tests start from a grey ramp and an empty cache, and a test that edits the palette must
 * clear the cache before repeating a request. The file tests load into the same globals, from the
 * data directory or from a temporary one.
 */
#include "graphics/palette.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kvx_test.h"
#include "support/cfile.h"

namespace {

// Leaves the cache alone, so a colour already asked for can still get its old answer.
void set_color(int i, int r, int g, int b) {
  Game_palette[i * 3] = static_cast<uint8_t>(r);
  Game_palette[i * 3 + 1] = static_cast<uint8_t>(g);
  Game_palette[i * 3 + 2] = static_cast<uint8_t>(b);
}

// A palette where colour i is (i / 4, i / 4, i / 4) with a few exceptions.
struct PaletteTest : ::testing::Test {
  void SetUp() override {
    // Four neighbouring entries share each grey, for example 40 to 43 at level 10, which shows
    // that the first of equal matches wins.
    for (int i = 0; i < 256; i++) set_color(i, i / 4, i / 4, i / 4);
    palette_copy(Game_palette, Game_palette, 0);  // empties the cache
  }
};

int cache_position(int r, int g, int b) {
  for (int i = 0; i < Color_cache_count; i++)
    if (Color_cache[i].r == r && Color_cache[i].g == g && Color_cache[i].b == b) return i;
  return -1;
}

}  // namespace

TEST_F(PaletteTest, ClosestColourRules) {
  EXPECT_EQ(palette_closest_color(0, 0, 0), 0);
  EXPECT_EQ(palette_closest_color(10, 10, 10), 40);  // the first of 40..43
  // 254 and 255 now match exactly, yet the search must pass over them.
  set_color(254, 63, 0, 0);
  set_color(255, 0, 63, 0);
  EXPECT_NE(palette_closest_color(63, 0, 0), 254);
  EXPECT_NE(palette_closest_color(0, 63, 0), 255);
  // Out-of-range requests are clamped: never a match for an unusable entry.
  EXPECT_EQ(palette_closest_color(255, 255, 255), palette_closest_color(63, 63, 63));
  EXPECT_EQ(palette_closest_color(-5, -5, -5), 0);
  // A cleared entry keeps its green and blue: a red of 255 must not find it.
  const int before = palette_closest_color(10, 20, 30);
  color_cache_clear();
  set_color(200, 63, 20, 30);
  EXPECT_NE(before, 200);
  EXPECT_EQ(palette_closest_color(255, 20, 30), 200);
  // Each 5-bit component is doubled to 6 bits: 5 becomes 10, and grey 10 is entry 40.
  EXPECT_EQ(palette_closest_color_15bpp(5 << 10 | 5 << 5 | 5), 40);
}

TEST_F(PaletteTest, CacheMovesHitsForwardAndStaysFull) {
  // Ten new colours fill positions 0 to 9 in order. A hit at position 7 then moves one place
  // forward, while a hit at position 3 stays where it is.
  for (int i = 0; i < 10; i++) palette_closest_color(i, 0, 0);
  EXPECT_EQ(cache_position(7, 0, 0), 7);
  palette_closest_color(7, 0, 0);
  EXPECT_EQ(cache_position(7, 0, 0), 6);
  palette_closest_color(3, 0, 0);
  EXPECT_EQ(cache_position(3, 0, 0), 3);
  // 30 more colours make 40 requests against 32 places. Once full, the cache takes a new colour by
  // giving up an old one.
  for (int i = 10; i < 40; i++) palette_closest_color(i, 1, 0);
  EXPECT_EQ(Color_cache_count, 32);
  palette_closest_color(50, 50, 1);
  EXPECT_EQ(Color_cache_count, 32);
  EXPECT_GE(cache_position(50, 50, 1), 0);
  // A cleared cache never answers, also not for red 63.
  color_cache_clear();
  set_color(9, 63, 0, 0);
  EXPECT_EQ(palette_closest_color(63, 0, 0), 9);
}

TEST_F(PaletteTest, RemapSetsFlagsOnlyForColoursPresent) {
  uint8_t src_palette[768];
  // The grey ramp reversed: index 0 is white and index 252 is black.
  for (int i = 0; i < 256; i++)
    src_palette[i * 3] = src_palette[i * 3 + 1] = src_palette[i * 3 + 2] =
        static_cast<uint8_t>(63 - i / 4);
  bitmap* bm = bitmap_create(4, 2);
  const uint8_t px[8] = {0, 4, 8, 9, 12, 252, 3, 0};
  std::memcpy(bm->data, px, 8);
  // Index 9 is the transparent colour and is present, so it becomes 255 and sets its flag. Index 5
  // is the super-transparent one but no pixel uses it, so that flag stays clear.
  bitmap_remap(bm, src_palette, 9, 5);
  EXPECT_EQ(bm->flags, BITMAP_TRANSPARENT);
  EXPECT_EQ(bm->data[3], 255);
  EXPECT_EQ(bm->data[0], palette_closest_color(63, 63, 63));
  EXPECT_EQ(bm->data[5], 0);
  bitmap_free(bm);
}

TEST(PaletteFile, LoadsAndForcesColumn255) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  palette_load_file("default.256");
  std::ifstream f(std::string(KVX_DATA_DIR) + "/default.256", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  // 768 palette bytes and 34 fade rows of 256.
  ASSERT_EQ(bytes.size(), 768u + 8704u);
  EXPECT_EQ(std::memcmp(Game_palette, bytes.data(), 768), 0);
  for (int n = 0; n < FADE_LEVEL_COUNT; n++) EXPECT_EQ(Fade_table[n * 256 + 255], 255);
  EXPECT_EQ(Fade_table[20 * 256 + 7], static_cast<uint8_t>(bytes[768 + 20 * 256 + 7]));
  // Lighting darkens: row 0 is the darkest colour of each ramp.
  EXPECT_EQ(Fade_table[0 * 256 + 31], 0);
}

TEST(PaletteFile, ShortMissingOrPathNamesFallBackToTheDefault) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("kvx_palette_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<char> def(768 + 8704, 0);
  for (int i = 0; i < 768; i++) def[i] = static_cast<char>(i % 64);
  std::ofstream(dir / "durozi.256", std::ios::binary)
      .write(def.data(), static_cast<long>(def.size()));
  // Holds a whole palette but only 100 bytes of fade table. Had any of it been kept, entries would
  // read 33.
  std::vector<char> shortfile(768 + 100, 33);
  std::ofstream(dir / "short.256", std::ios::binary)
      .write(shortfile.data(), static_cast<long>(shortfile.size()));
  cfile_set_hog_dir(dir.string().c_str());
  // Overwritten before every load, so that a 5 at index 5 can only come from the load that
  // follows.
  std::memset(Game_palette, 1, 768);
  palette_load_file("short.256");
  EXPECT_EQ(Game_palette[5], 5);  // the default, not half of the short file
  std::memset(Game_palette, 1, 768);
  palette_load_file("../default.256");
  EXPECT_EQ(Game_palette[5], 5);
  std::memset(Game_palette, 1, 768);
  palette_load_file("missing.256");
  EXPECT_EQ(Game_palette[5], 5);
  // With the default gone as well, loading ends the process. EXPECT_EXIT runs it in a child and
  // matches only stderr, so stdout is redirected there first.
  fs::remove(dir / "durozi.256");
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        palette_load_file("missing.256");
      },
      ::testing::ExitedWithCode(1),
      kvx_test::literal(
          "\nError: Can open neither palette file <missing.256> nor default palette file "
          "<durozi.256>.\n\n"));
  fs::remove_all(dir);
}
