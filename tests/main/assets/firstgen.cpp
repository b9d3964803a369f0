// The first game's bitmap archive: the refusals of its reader (lengths,
// counts past their tables, indices past the map, cut files, a full block),
// the replacement of the textures that take the first game's pictures (an
// animation's frames all showing a still picture), the kit's archive in both
// colour orders and its palette, one bitmap by name, and the kit's
// first-generation level drawn with the first game's pictures.
#include "main/assets/firstgen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "graphics/rle.h"
#include "main/assets/exitmodels.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/texmerge.h"
#include "main/mine/mine_reader.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "tools/frameview/kit_scene.h"

namespace {

// First-generation texture numbers of the kit's level and the current
// textures they become with the first game's archive.
constexpr int WALL = 12, FLOOR = 21;
constexpr int WALL_SLOT = 140, FLOOR_SLOT = 143;

struct fg_bitmap {
  std::string name;
  int w = 64, h = 64;
  uint8_t flags = 0;
  std::vector<uint8_t> pixels;  // raw rows
  uint8_t frame = 0;
};

std::vector<uint8_t> pattern(int w, int h, int seed) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint8_t>((i * 7 + seed) % 250 + 1);
  return px;
}

// Run-length data of raw rows: a literal per pixel below 0xE0, a run of one
// for the others, an end code per line.
std::vector<uint8_t> run_length(const fg_bitmap& bm) {
  std::vector<std::vector<uint8_t>> lines;
  for (int y = 0; y < bm.h; y++) {
    std::vector<uint8_t> line;
    for (int x = 0; x < bm.w; x++) {
      const uint8_t p = bm.pixels[static_cast<size_t>(y * bm.w + x)];
      if (p >= 0xe0) line.push_back(0xe1);
      line.push_back(p);
    }
    line.push_back(0xe0);
    lines.push_back(line);
  }
  fixture::Bytes b;
  size_t total = 4 + lines.size();
  for (const auto& l : lines) total += l.size();
  b.i32(static_cast<int64_t>(total));
  for (const auto& l : lines) b.u8(static_cast<int>(l.size()));
  for (const auto& l : lines) b.b.insert(b.b.end(), l.begin(), l.end());
  return b.b;
}

// The positions of a built archive's fields, for the refusal cases.
struct archive {
  std::vector<uint8_t> bytes;
  size_t directory = 0, headers = 0, data_area = 0;
};

// An archive in the supported layout: texture t of the table names bitmap
// index i; `sounds` sound headers; zeros to `length` (0: none).
archive make_archive(const std::vector<fg_bitmap>& bitmaps,
                     const std::vector<std::pair<int, int>>& table, int sounds = 1,
                     size_t length = FIRST_GEN_PIG_LENGTHS_PLAIN[1]) {
  fixture::Bytes f;
  f.i32(0).zeros(4);
  std::vector<int> entries(FIRST_GEN_TEXTURES, 0);
  for (const auto& [t, i] : table) entries[static_cast<size_t>(t)] = i;
  for (int e : entries) f.u16(e);
  archive a;
  a.directory = f.size();
  f.poke(0, 4, static_cast<int64_t>(a.directory));
  f.i32(static_cast<int64_t>(bitmaps.size())).i32(sounds);
  a.headers = f.size();
  fixture::Bytes data;
  for (const fg_bitmap& bm : bitmaps) {
    f.str(bm.name.c_str(), 8).u8(bm.frame).u8(bm.w).u8(bm.h).u8(bm.flags).u8(1);
    f.i32(static_cast<int64_t>(data.size()));
    if (bm.flags & BITMAP_RLE) {
      const std::vector<uint8_t> rle = run_length(bm);
      data.b.insert(data.b.end(), rle.begin(), rle.end());
    } else {
      data.b.insert(data.b.end(), bm.pixels.begin(), bm.pixels.end());
    }
  }
  for (int s = 0; s < sounds; s++) f.str("snd", 8).i32(0).i32(0).i32(0);
  a.data_area = f.size();
  f.append(data);
  if (length) {
    if (f.size() > length) ADD_FAILURE() << "the archive outgrows its length";
    f.zeros(length - f.size());
  }
  a.bytes = f.b;
  return a;
}

void poke(archive& a, size_t at, int size, int64_t v) {
  for (int i = 0; i < size; i++)
    a.bytes[at + i] = static_cast<uint8_t>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
}

// Pixel strings compared without printing them.
::testing::AssertionResult same(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  return ::testing::AssertionFailure()
         << "sizes " << a.size() << " and " << b.size() << ", first difference at " << i;
}

std::string pixels_of(const bitmap& bm) {
  if (!bm.data) return {};
  std::string out;
  for (int y = 0; y < bm.h; y++)
    out.append(reinterpret_cast<const char*>(bm.data + y * bm.row_size), static_cast<size_t>(bm.w));
  return out;
}

// The raw pixels of a (possibly run-length) bitmap.
std::string raw_pixels(const bitmap& bm) {
  if (!(bm.flags & BITMAP_RLE)) return pixels_of(bm);
  std::vector<uint8_t> px(static_cast<size_t>(bm.w) * bm.h);
  bitmap out{};
  out.w = bm.w;
  out.h = bm.h;
  out.row_size = bm.w;
  out.data = px.data();
  rle_expand_into(&bm, &out);
  return std::string(px.begin(), px.end());
}

class FirstGen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Screen) Screen = &screen_->scr;
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  }
  void SetUp() override {
    cfile_set_hog_dir(dir_.path().c_str());
    Have_first_gen_archive = 1;
    Level_new_layout = 1;
    warnings_.clear();
    set_warning_hook([](const char* t) { warnings_.emplace_back(t); });
    wall_ = Texture_bitmaps[WALL_SLOT];
    floor_ = Texture_bitmaps[FLOOR_SLOT];
    kept_wall_ = pixels_of(archive_bitmap(wall_));
  }
  void TearDown() override {
    set_warning_hook(nullptr);
    piggy_free_first_gen_texture_map();
    // The archive switched back, as the next level's palette load does.
    cfile_set_hog_dir(KVX_DATA_DIR);
    piggy_switch_pigfile(Piggy_pig_name[0] ? Piggy_pig_name : "durozi.pig");
    piggy_free_replacements();
    piggy_flush_bitmap_cache();
    gamedata_free_extra_bitmaps();
  }
  static const bitmap& archive_bitmap(bitmap_ref ref) {
    piggy_make_bitmap_resident(ref);
    return Piggy_bitmaps[ref];
  }
  void install(const std::vector<uint8_t>& bytes) const { dir_.write("karvane.pig", bytes); }
  static bool replaced(bitmap_ref ref) { return Piggy_bitmap_offsets[ref] == 0; }
  static bool warned(const std::string& text) {
    return std::any_of(warnings_.begin(), warnings_.end(),
                       [&](const std::string& w) { return w.find(text) != std::string::npos; });
  }

  static inline kitscene::headless_screen* screen_ = new kitscene::headless_screen;
  static inline std::vector<std::string> warnings_;
  fixture::DataDir dir_;
  bitmap_ref wall_ = 0, floor_ = 0;
  std::string kept_wall_;
};

// Two bitmaps, the first (raw) for the wall, the second (run-length) for
// the floor.
std::vector<fg_bitmap> two_bitmaps() {
  fg_bitmap a{"brick", 64, 64, 0, pattern(64, 64, 3)};
  fg_bitmap b{"check", 64, 64, BITMAP_RLE, pattern(64, 64, 90)};
  b.pixels[5] = 255;  // a pixel that takes a run of its own
  return {a, b};
}

TEST_F(FirstGen, TheFirstGamesPicturesReplaceTheirTexturesForTheLevel) {
  // No palette file: the pixels stay as they are, the transparent one too.
  std::vector<fg_bitmap> bms = two_bitmaps();
  bms[0].pixels[7] = 255;
  bms[1].flags |= BITMAP_NO_LIGHTING;
  install(make_archive(bms, {{WALL, 1}, {FLOOR, 2}, {1, 1}}).bytes);
  // The wall shown before under a transparent overlay, and the archive's
  // palette set as a level sets it.
  int overlay = -1;
  for (int t = 1; t < NumTextures && overlay < 0; t++) {
    const int flags = Piggy_bitmap_stored_flags[Texture_bitmaps[t]];
    if ((flags & BITMAP_TRANSPARENT) && !(flags & BITMAP_SUPER_TRANSPARENT)) overlay = t;
  }
  ASSERT_GT(overlay, 0);
  texture_cache_get_merged(WALL_SLOT, overlay);
  palette_load_named("durozi.256", -2, 1);
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  ASSERT_TRUE(replaced(wall_));
  ASSERT_TRUE(replaced(floor_));
  const bitmap& w = Piggy_bitmaps[wall_];
  EXPECT_EQ(w.w, 64);
  EXPECT_EQ(w.flags & BITMAP_PAGED_OUT, 0);
  EXPECT_TRUE(same(pixels_of(w), std::string(bms[0].pixels.begin(), bms[0].pixels.end())));
  ASSERT_TRUE(Piggy_bitmaps[floor_].flags & BITMAP_RLE);
  EXPECT_TRUE(same(raw_pixels(Piggy_bitmaps[floor_]),
                   std::string(bms[1].pixels.begin(), bms[1].pixels.end())));
  EXPECT_EQ(Piggy_bitmap_stored_flags[floor_], BITMAP_RLE | BITMAP_NO_LIGHTING);
  // Merged again with the first game's wall.
  piggy_make_bitmap_resident(Texture_bitmaps[overlay]);
  uint8_t merged[64 * 64];
  texture_cache_merge_plain(0, &Piggy_bitmaps[wall_], &Piggy_bitmaps[Texture_bitmaps[overlay]],
                            merged);
  EXPECT_EQ(std::memcmp(texture_cache_get_merged(WALL_SLOT, overlay)->data, merged, sizeof merged),
            0);
  // Both live in the replacement block and survive a flush.
  EXPECT_GE(w.data, Piggy_replacement_data);
  EXPECT_LT(w.data, Piggy_replacement_data + FIRST_GEN_REPLACEMENT_SIZE);
  piggy_flush_bitmap_cache();
  EXPECT_TRUE(same(pixels_of(Piggy_bitmaps[wall_]),
                   std::string(bms[0].pixels.begin(), bms[0].pixels.end())));
  // Texture 1 (current texture 0) keeps its own picture, and so does every
  // texture the table does not name.
  EXPECT_FALSE(replaced(Texture_bitmaps[0]));
  EXPECT_EQ(Palette_archive_name[0], '\0') << "the next level switches the archive back";
  // The next level's palette load switches the archive back: the pictures
  // are this game's again.
  cfile_set_hog_dir(KVX_DATA_DIR);
  piggy_switch_pigfile(Piggy_pig_name);
  EXPECT_FALSE(replaced(wall_));
  EXPECT_TRUE(same(pixels_of(archive_bitmap(wall_)), kept_wall_));
}

TEST_F(FirstGen, AStillPictureForAnAnimationsFrameShowsInAllItsFrames) {
  const bitmap_ref frames[3] = {piggy_bitmap_by_name("door01#0"), piggy_bitmap_by_name("door01#1"),
                                piggy_bitmap_by_name("door01#4")};
  // The wall's slot shows the first frame of a door for this test.
  const bitmap_ref kept = Texture_bitmaps[WALL_SLOT];
  Texture_bitmaps[WALL_SLOT] = frames[0];
  struct restore {
    bitmap_ref kept;
    ~restore() { Texture_bitmaps[WALL_SLOT] = kept; }
  } restore_slot{kept};
  // A bitmap whose name begins as the frames' names do before their '#'.
  const bitmap_ref other = piggy_bitmap_by_name("door02#3");
  ASSERT_NE(other, 0);
  struct rename {
    char* name;
    std::string kept;
    ~rename() { std::strcpy(name, kept.c_str()); }
  } renamed{Piggy_bitmap_names[other], Piggy_bitmap_names[other]};
  std::strcpy(Piggy_bitmap_names[other], "door01x");
  std::vector<fg_bitmap> bms = {{"door05", 64, 64, 0, pattern(64, 64, 11)}};
  install(make_archive(bms, {{WALL, 1}}).bytes);
  piggy_load_first_gen_textures();
  for (bitmap_ref f : frames) {
    ASSERT_NE(f, 0);
    EXPECT_TRUE(replaced(f)) << Piggy_bitmap_names[f];
    EXPECT_EQ(Piggy_bitmaps[f].data, Piggy_bitmaps[frames[0]].data);
  }
  EXPECT_FALSE(replaced(piggy_bitmap_by_name("door02#1"))) << "another animation";
  EXPECT_FALSE(replaced(other)) << "a name that only begins like the frames'";
  // An animation's frame in the first game's archive replaces its frame only.
  TearDown();
  SetUp();
  bms[0].frame = 0x40;
  install(make_archive(bms, {{WALL, 1}}).bytes);
  piggy_load_first_gen_textures();
  EXPECT_TRUE(replaced(frames[0]));
  EXPECT_FALSE(replaced(frames[1]));
}

TEST_F(FirstGen, ArchivesThatAreRefused) {
  struct refusal {
    const char* what;
    void (*spoil)(archive&);
    const char* warning;
    bool wall_read = false;  // the wall (bitmap 1) comes before the fault
  };
  const refusal cases[] = {
      {"an older layout", [](archive& a) { a.bytes.resize(FIRST_GEN_PIG_LENGTHS_OLDER[2]); },
       "karvane.pig of v1.0 and all PC shareware versions not supported."},
      {"a directory past the end", [](archive& a) { poke(a, 0, 4, 1 << 24); }, "Failed loading"},
      {"a negative directory", [](archive& a) { poke(a, 0, 4, -8); }, "Failed loading"},
      {"bitmaps past the map", [](archive& a) { poke(a, a.directory, 4, FIRST_GEN_MAP_SIZE); },
       "Failed loading"},
      {"a negative bitmap count", [](archive& a) { poke(a, a.directory, 4, -1); },
       "Failed loading"},
      {"sounds past their table",
       [](archive& a) { poke(a, a.directory + 4, 4, FIRST_GEN_MAX_SOUNDS + 1); }, "Failed loading"},
      {"headers past the end",
       [](archive& a) {
         poke(a, a.directory, 4, FIRST_GEN_MAP_SIZE - 1);
         a.bytes.resize(a.directory + 8 + 100);
       },
       "Failed loading"},
      {"a table index past the map",
       [](archive& a) { poke(a, 8 + 2 * 700, 2, FIRST_GEN_MAP_SIZE); }, "Failed loading"},
      {"a negative table index", [](archive& a) { poke(a, 8 + 2 * 5, 2, -2); }, "Failed loading"},
      {"a cut texture table", [](archive& a) { a.bytes.resize(600); }, "Failed loading"},
      {"pixels past the end",
       [](archive& a) { poke(a, a.headers + 13, 4, static_cast<int64_t>(a.bytes.size())); },
       "Failed loading"},
      {"a negative pixel offset", [](archive& a) { poke(a, a.headers + 13, 4, -4); },
       "Failed loading"},
      {"run-length data longer than the file",
       [](archive& a) {
         poke(a, a.headers + 17 + 13, 4, static_cast<int64_t>(a.bytes.size() - 8 - a.data_area));
         poke(a, a.bytes.size() - 8, 4, 4000);
       },
       "Failed loading", true},
      {"a run-length size shorter than its line table",
       [](archive& a) { poke(a, a.data_area + 64 * 64, 4, 10); }, "Failed loading", true},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    archive a = make_archive(two_bitmaps(), {{FLOOR, 2}, {WALL, 1}});
    c.spoil(a);
    install(a.bytes);
    piggy_load_first_gen_textures();
    EXPECT_TRUE(warned(c.warning)) << (warnings_.empty() ? "no warning" : warnings_.front());
    // Nothing half read is shown: the floor (bitmap 2) never, the wall only
    // when it was read whole before the fault.
    EXPECT_FALSE(replaced(floor_));
    EXPECT_EQ(replaced(wall_), c.wall_read);
    if (c.wall_read) {
      const std::vector<uint8_t> px = pattern(64, 64, 3);
      EXPECT_TRUE(same(pixels_of(Piggy_bitmaps[wall_]), std::string(px.begin(), px.end())));
    }
  }
}

TEST_F(FirstGen, LengthsAndMissingFiles) {
  // No archive: one warning, the textures stay.
  piggy_load_first_gen_textures();
  EXPECT_EQ(warnings_, std::vector<std::string>{"Warning: Failed loading karvane.pig"});
  EXPECT_FALSE(replaced(wall_));
  EXPECT_EQ(piggy_load_first_gen_bitmap("brick"), 0);
  // A length of no edition is read as the supported layout after a warning.
  warnings_.clear();
  install(make_archive(two_bitmaps(), {{WALL, 1}}, 1, 0).bytes);
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warned("Unknown size for karvane.pig"));
  EXPECT_TRUE(replaced(wall_));
  // The most sounds an archive may hold.
  TearDown();
  SetUp();
  install(make_archive(two_bitmaps(), {{WALL, 1}}, FIRST_GEN_MAX_SOUNDS).bytes);
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warnings_.empty());
  EXPECT_TRUE(replaced(wall_));
  EXPECT_EQ(first_gen_layout_of_length(FIRST_GEN_PIG_LENGTHS_EXCHANGED[1]), FIRST_GEN_EXCHANGED);
  EXPECT_EQ(first_gen_layout_of_length(FIRST_GEN_PIG_LENGTH_EXIT_MODELS), FIRST_GEN_SUPPORTED);
  EXPECT_EQ(first_gen_layout_of_length(FIRST_GEN_PIG_LENGTHS_OLDER[4]), FIRST_GEN_OLDER);
}

TEST_F(FirstGen, TheReplacementBlockIsNeverOverrun) {
  // Pictures of 255 x 255 for nine textures: five fit the block, the sixth
  // does not, and the load stops there with a warning.
  std::vector<fg_bitmap> bms;
  std::vector<std::pair<int, int>> table;
  const int textures[] = {12, 21, 25, 28, 0, 9, 11, 17, 20};
  for (int i = 0; i < 9; i++) {
    bms.push_back({"big" + std::to_string(i), 255, 255, 0, pattern(255, 255, i)});
    table.push_back({textures[i], i + 1});
  }
  install(make_archive(bms, table, 0, 0).bytes);
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warned("Failed loading karvane.pig"));
  int in_block = 0;
  for (int t : textures) {
    const bitmap_ref e = Texture_bitmaps[old_texture_convert(static_cast<uint16_t>(t))];
    if (!replaced(e)) continue;
    in_block++;
    EXPECT_LE(Piggy_bitmaps[e].data + 255 * 255,
              Piggy_replacement_data + FIRST_GEN_REPLACEMENT_SIZE);
  }
  EXPECT_EQ(in_block, FIRST_GEN_REPLACEMENT_SIZE / (255 * 255));

  // Five pictures that fill the block to its last byte all fit; a sixth of
  // one pixel does not.
  TearDown();
  SetUp();
  std::vector<bitmap_ref> entries;
  table.clear();
  for (int t = 0; t < FIRST_GEN_TEXTURES && entries.size() < 6; t++) {
    if (!old_texture_uses_old_bitmap(t)) continue;
    const bitmap_ref e = Texture_bitmaps[old_texture_convert(static_cast<uint16_t>(t))];
    if (e <= 0 || std::find(entries.begin(), entries.end(), e) != entries.end()) continue;
    entries.push_back(e);
    table.push_back({t, static_cast<int>(entries.size())});
  }
  ASSERT_EQ(entries.size(), 6u);
  static_assert(4 * 255 * 255 + 210 * 190 == FIRST_GEN_REPLACEMENT_SIZE);
  bms.clear();
  for (int i = 0; i < 4; i++)
    bms.push_back({"big" + std::to_string(i), 255, 255, 0, pattern(255, 255, i)});
  bms.push_back({"last", 210, 190, 0, pattern(210, 190, 4)});
  bms.push_back({"over", 1, 1, 0, pattern(1, 1, 5)});
  install(make_archive(bms, table, 0, 0).bytes);
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warned("Failed loading karvane.pig"));
  for (int i = 0; i < 5; i++) EXPECT_TRUE(replaced(entries[static_cast<size_t>(i)])) << i;
  EXPECT_FALSE(replaced(entries[5]));
}

TEST_F(FirstGen, ReplacementIndices) {
  install(make_archive(two_bitmaps(), {{WALL, 1}, {FLOOR, 2}, {30, 1}}).bytes);
  EXPECT_EQ(piggy_first_gen_replacement_index(1), -1) << "no map yet";
  piggy_load_first_gen_textures();
  ASSERT_NE(Piggy_first_gen_texture_map, nullptr);
  // Bitmap 1 is named by textures 12 and 30; the last one counts, and 30
  // takes its picture from this game.
  EXPECT_EQ(piggy_first_gen_replacement_index(1), -1);
  EXPECT_EQ(piggy_first_gen_replacement_index(2), floor_);
  for (int d : {-1, 0, 3, FIRST_GEN_MAP_SIZE, 40000})
    EXPECT_EQ(piggy_first_gen_replacement_index(d), -1) << d;
  // A converted texture past the game's texture table replaces nothing.
  const int kept = NumTextures;
  NumTextures = FLOOR_SLOT;
  EXPECT_EQ(piggy_first_gen_replacement_index(2), -1);
  NumTextures = kept;
  // Nor does one that shows the placeholder.
  Texture_bitmaps[FLOOR_SLOT] = 0;
  EXPECT_EQ(piggy_first_gen_replacement_index(2), -1);
  Texture_bitmaps[FLOOR_SLOT] = floor_;
}

TEST_F(FirstGen, TheKitsArchiveInBothColourOrdersAndItsPalette) {
  dir_.copy_from_kit("karvane1.256");
  first_gen_palette pal;
  ASSERT_EQ(piggy_first_gen_palette_load(&pal), 1);
  // The first game's colours are the level palette's in another order: each
  // converts to a colour of the same value.
  int moved = 0;
  for (int c = 0; c < 254; c++) {
    for (int k = 0; k < 3; k++)
      EXPECT_EQ(Game_palette[3 * pal.table[c] + k], pal.colors[3 * c + k]) << c;
    moved += pal.table[c] != c;
  }
  EXPECT_GT(moved, 200);
  EXPECT_EQ(pal.table[255], 255);

  std::vector<uint8_t> plain = fixture::read_file(std::string(KVX_DATA_DIR) + "/karvane.pig");
  ASSERT_EQ(plain.size(), static_cast<size_t>(FIRST_GEN_PIG_LENGTH_EXIT_MODELS));
  install(plain);
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warnings_.empty());
  std::vector<std::string> shown;
  for (int slot : {140, 143, 144, 145}) {
    const bitmap_ref e = Texture_bitmaps[slot];
    ASSERT_TRUE(replaced(e)) << slot;
    shown.push_back(raw_pixels(Piggy_bitmaps[e]));
  }
  EXPECT_TRUE(Piggy_bitmaps[Texture_bitmaps[144]].flags & BITMAP_RLE) << "the ceiling bands";
  // The wall's pixels are the archive's, each in its converted colour.
  byte_reader r = byte_reader_over(plain);
  byte_seek(&r, static_cast<size_t>(byte_read_s32(&r)));
  const int n = byte_read_s32(&r), m = byte_read_s32(&r);
  uint8_t header[PIG_HEADER_SIZE];
  ASSERT_EQ(piggy_read_first_gen_header(header, &r), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 7), "brick12");
  const size_t data = r.pos - FIRST_GEN_HEADER_SIZE +
                      FIRST_GEN_HEADER_SIZE * static_cast<size_t>(n) +
                      FIRST_GEN_SOUND_HEADER_SIZE * static_cast<size_t>(m);
  const size_t at = data + byte_load_u32(header + 14);
  // Its average colour (the flat-shaded substitute's) converted as well.
  ASSERT_NE(pal.table[header[13]], header[13]);
  EXPECT_EQ(Piggy_bitmaps[Texture_bitmaps[140]].avg_color, pal.table[header[13]]);
  int black = 0;
  for (size_t i = 0; i < 64 * 64; i++) {
    EXPECT_EQ(static_cast<uint8_t>(shown[0][i]), pal.table[plain[at + i]]) << i;
    black += plain[at + i] == 0;
  }
  EXPECT_GT(black, 100) << "the mortar is colour 0, the one the other edition exchanges";

  // The edition with exchanged colours shows the same pictures.
  TearDown();
  SetUp();
  dir_.copy_from_kit("karvane1.256");
  install(fixture::read_file(std::string(KVX_DATA_DIR) + "/fixtures/karvanex.pig"));
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warnings_.empty());
  int i = 0;
  for (int slot : {140, 143, 144, 145})
    EXPECT_TRUE(
        same(raw_pixels(Piggy_bitmaps[Texture_bitmaps[slot]]), shown[static_cast<size_t>(i++)]))
        << slot;
}

// Run-length lines that outgrow 8-bit lengths when their colours change: a
// line of 200 literal pixels of colour 0 becomes 200 runs of colour 255 in
// the edition with the colours exchanged.
TEST_F(FirstGen, RunLengthLinesThatGrowPastTheirLengthBytes) {
  fg_bitmap black{"black", 200, 2, BITMAP_RLE, std::vector<uint8_t>(400, 0)};
  install(make_archive({black}, {{WALL, 1}}, 1, FIRST_GEN_PIG_LENGTHS_EXCHANGED[0]).bytes);
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warnings_.empty());
  ASSERT_TRUE(replaced(wall_));
  EXPECT_TRUE(Piggy_bitmaps[wall_].flags & BITMAP_RLE_BIG);
  EXPECT_EQ(raw_pixels(Piggy_bitmaps[wall_]), std::string(400, '\xff'));
}

TEST_F(FirstGen, OneBitmapByItsName) {
  dir_.copy_from_kit("karvane1.256");
  install(fixture::read_file(std::string(KVX_DATA_DIR) + "/karvane.pig"));
  const int next = std::max(Extra_bitmap_next, Piggy_bitmap_count);
  const bitmap_ref ref = piggy_load_first_gen_bitmap("RBOT062");
  ASSERT_EQ(ref, next);
  EXPECT_EQ(Extra_bitmap_next, next + 1);
  const bitmap& bm = Piggy_bitmaps[ref];
  EXPECT_EQ(bm.w, 64);
  EXPECT_EQ(bm.avg_color, 0);
  EXPECT_TRUE(bm.flags & BITMAP_RLE);
  EXPECT_EQ(raw_pixels(bm).size(), 64u * 64u);
  EXPECT_EQ(piggy_load_first_gen_bitmap("rbot064"), 0);
  EXPECT_EQ(Extra_bitmap_next, next + 1);
  // No slot left past the table.
  Extra_bitmap_next = MAX_BITMAP_FILES;
  EXPECT_EQ(piggy_load_first_gen_bitmap("RBOT062"), 0);
  Extra_bitmap_next = next + 1;
  // The older layout keeps its directory at the start.
  std::vector<fg_bitmap> bms = {{"steel1", 64, 64, 0, pattern(64, 64, 5)}};
  archive a = make_archive(bms, {}, 0, 0);
  std::vector<uint8_t> older(a.bytes.begin() + static_cast<long>(a.directory), a.bytes.end());
  older.resize(FIRST_GEN_PIG_LENGTHS_OLDER[0]);
  install(older);
  const bitmap_ref old_ref = piggy_load_first_gen_bitmap("steel1");
  ASSERT_EQ(old_ref, next + 1);
  first_gen_palette pal;
  ASSERT_EQ(piggy_first_gen_palette_load(&pal), 1);
  std::string converted;
  for (uint8_t p : bms[0].pixels) converted += static_cast<char>(pal.table[p]);
  EXPECT_TRUE(same(pixels_of(Piggy_bitmaps[old_ref]), converted));
}

TEST_F(FirstGen, TheKitsFirstGenerationLevelShowsTheFirstGamesPictures) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  ASSERT_EQ(cfile_use_mission_hog("missions/kvx1.hog"), 1);
  ASSERT_TRUE(kitscene::load_level("kvx1-1.rkl"));
  EXPECT_EQ(Gamesave_current_version, 1);
  // The level's first-generation numbers became the slots of the first
  // game's pictures.
  std::set<int> textures;
  for (int s = 0; s <= Highest_segment_index; s++)
    for (const side& sd : Segment_table[s].sides) textures.insert(sd.texture);
  for (int t : {140, 143, 144, 145}) EXPECT_TRUE(textures.count(t)) << t;
  auto frame = [] {
    piggy_reload_level_textures();
    frame_render_and_show();
    return std::vector<uint8_t>(Screen->cv.bm.data, Screen->cv.bm.data + 320 * 200);
  };
  const std::vector<uint8_t> before = frame();
  piggy_load_first_gen_textures();
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  const std::vector<uint8_t> after = frame();
  kitscene::write_ppm("/tmp/fg-after.ppm", &Screen->cv);
  // The colours of the first game's bricks at every light level, less those
  // of this game's picture for the slot.
  auto shades = [](const bitmap& bm) {
    // Every row of the fade table a pixel of the picture can take.
    std::set<uint8_t> out;
    for (char p : raw_pixels(bm))
      for (int l = 0; l < 32; l++) out.insert(Fade_table[l * 256 + static_cast<uint8_t>(p)]);
    return out;
  };
  std::set<uint8_t> bricks = shades(Piggy_bitmaps[Texture_bitmaps[WALL_SLOT]]);
  for (char p : kept_wall_)
    for (int l = 0; l < 32; l++) bricks.erase(Fade_table[l * 256 + static_cast<uint8_t>(p)]);
  auto count = [&](const std::vector<uint8_t>& f) {
    return std::count_if(f.begin(), f.end(), [&](uint8_t p) { return bricks.count(p) != 0; });
  };
  EXPECT_GT(count(after), 320 * 200 / 8);
  EXPECT_GT(count(after), 4 * count(before));
  cfile_use_mission_hog(nullptr);
}

}  // namespace
