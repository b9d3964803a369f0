// The bitmap archive and the bitmap cache, on hand-made archives.
#include "main/assets/piggy.h"

#include "asset_fixture.h"
#include "main/game/gametime.h"

using fixture::Bytes;
using fixture::DataDir;

namespace {

// Builds small bitmap archives in memory, writes them to a temporary directory and checks how the
// archive reader and the bitmap cache treat them. A test describes its bitmaps as entries,
// `pig_file` turns these into the bytes of an archive, and the fixture's `open` writes and opens
// it. Opening only registers names, sizes and flags; pixels arrive in the cache when a bitmap is
// made resident. The tables and the cache are globals, so each fixture test starts with
// `piggy_tables_init` and ends with `piggy_shutdown`.
struct PigEntry {
  const char* name;
  int frame_byte;  // animation byte
  int w, h;
  int flags;
  std::vector<uint8_t> data;  // raw pixels or run-length data with its size
  int offset = -1;            // -1: where the data lies
};

// Lays out a 12-byte header of signature, version and count, then one 18-byte record per entry,
// then all bitmap data. The signature and version can be replaced to make archives that must be
// refused.
std::vector<uint8_t> pig_file(std::vector<PigEntry> entries, const char* sig = "TPIG",
                              int version = 2) {
  Bytes head, data;
  head.str(sig, 4).i32(version).i32(static_cast<int>(entries.size()));
  for (PigEntry& e : entries) {
    // The fourth byte after the name carries the high bits of both sizes, width in the low half
    // and height in the high half. A size of 640 x 300 is stored as 0x80, 0x2c and 0x12, so
    // neither may exceed 4095.
    head.str(e.name, 8)
        .u8(e.frame_byte)
        .u8(e.w & 0xff)
        .u8(e.h & 0xff)
        .u8((e.w >> 8) | ((e.h >> 8) << 4));
    // The 7 is the average colour that the tests expect back. Offsets count from the start of the
    // bitmap data, so by default an entry begins where the data gathered so far ends.
    head.u8(e.flags).u8(7).i32(e.offset >= 0 ? e.offset : static_cast<int>(data.size()));
    data.b.insert(data.b.end(), e.data.begin(), e.data.end());
  }
  head.append(data);
  return head.b;
}

std::vector<uint8_t> raw(int w, int h, int seed) {
  std::vector<uint8_t> v(static_cast<size_t>(w) * h);
  // Each byte depends only on its index and the seed. A different seed thus shows which bitmap was
  // loaded, and `raw(1, 1, 3)[0]` equals the first byte of a far larger bitmap of seed 3.
  for (size_t i = 0; i < v.size(); i++) v[i] = static_cast<uint8_t>((i * 7 + seed) % 200);
  return v;
}

// Run-length data of h lines, each of n literal pixels (n <= 254), with its
// total size in front.
std::vector<uint8_t> rle_lines(int n, int h, int colour) {
  Bytes b;
  // The size counts itself, one length byte per line, and n literals plus an end code per line: 6
  // pixels by 2 lines give 4 + 2 + 14 = 20.
  b.i32(4 + h + static_cast<int64_t>(h) * (n + 1));
  for (int y = 0; y < h; y++) b.u8(n + 1);
  for (int y = 0; y < h; y++) {
    // Literals stay below 0xe0, because bytes from there on are run or end codes.
    for (int x = 0; x < n; x++) b.u8((colour + x) % 0xe0);
    b.u8(0xe0);
  }
  return b.b;
}

class Piggy : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::set_args({});
    piggy_tables_init();
  }
  void TearDown() override { piggy_shutdown(); }
  void open(const std::vector<PigEntry>& entries) {
    dir.write("durozi.pig", pig_file(entries));
    piggy_open_pigfile("durozi.pig");
  }
  DataDir dir;
};

TEST_F(Piggy, RegistersNamesSizesAndFlagsButNoPixels) {
  // In the animation byte 0x40 marks a frame and the low bits number it, so 0x43 gives the name
  // door01#3. The second entry's 0x03 lacks the mark and keeps the plain name.
  open({{"door01", 0x43, 4, 2, 0x01 | 0x40, raw(4, 2, 1)},
        {"door01", 0x03, 4, 2, 0, raw(4, 2, 2)},
        {"longname", 0, 640, 300, 0x08 | 0x20, {}, 0}});
  EXPECT_EQ(Piggy_bitmap_count, 4);
  EXPECT_STREQ(Piggy_bitmap_names[0], "bogus");
  EXPECT_STREQ(Piggy_bitmap_names[1], "door01#3");
  EXPECT_STREQ(Piggy_bitmap_names[2], "door01");
  EXPECT_STREQ(Piggy_bitmap_names[3], "longname");  // eight characters, no terminator in the file
  EXPECT_EQ(Piggy_bitmaps[3].w, 640);
  EXPECT_EQ(Piggy_bitmaps[3].h, 300);
  for (int i = 1; i < 4; i++) {
    // Until a bitmap is paged in, its live flags say only that it is out. The archive's flags wait
    // in `Piggy_bitmap_stored_flags`.
    EXPECT_EQ(Piggy_bitmaps[i].flags, BITMAP_PAGED_OUT);
    EXPECT_EQ(Piggy_bitmaps[i].data, Piggy_cache);
    EXPECT_EQ(Piggy_bitmaps[i].avg_color, 7);
  }
  EXPECT_EQ(Piggy_bitmap_stored_flags[1], 0x01);  // 0x40 is dropped
  EXPECT_EQ(Piggy_bitmap_stored_flags[3], 0x28);
  // Offsets are kept from the start of the file, here 12 + 54 = 66. A bitmap from an archive
  // therefore never has offset 0, which is left to mean that there is no archive data.
  EXPECT_EQ(Piggy_bitmap_offsets[1], 12 + 3 * 18);
  // The placeholder: 64 x 64 with its two diagonals, resident for good.
  EXPECT_EQ(Piggy_bitmaps[0].w, 64);
  EXPECT_EQ(Piggy_bitmap_offsets[0], 0);
  // Pixel (10, 10) is at 64 * 10 + 10 = 650 and pixel (53, 10) at 693; they lie on the two
  // diagonals and share a colour.
  EXPECT_EQ(Piggy_bitmaps[0].data[65 * 10], Piggy_bitmaps[0].data[63 + 63 * 10]);
}

TEST_F(Piggy, ArchiveFileNamesIgnoreCase) {
  dir.write("Durozi.PIG", pig_file({{"a", 0, 2, 2, 0, raw(2, 2, 1)}}));
  piggy_open_pigfile("durozi.pig");
  EXPECT_EQ(Piggy_bitmap_count, 2);
  piggy_make_bitmap_resident(1);
  EXPECT_EQ(Piggy_bitmaps[1].data[3], raw(2, 2, 1)[3]);
}

TEST_F(Piggy, NamesAreFoundIgnoringCaseAndLeftUnchanged) {
  open({{"door01", 0x43, 4, 2, 0, raw(4, 2, 1)}, {"Rock", 0, 4, 2, 0, raw(4, 2, 2)}});
  // A writable array, so that a lookup which changed the case in place would show up below.
  char name[] = "DOOR01#3";
  EXPECT_EQ(piggy_bitmap_by_name(name), 1);
  EXPECT_STREQ(name, "DOOR01#3");
  EXPECT_EQ(piggy_bitmap_by_name("rock"), 2);
  // An animation frame is found only under its full name with the frame number.
  EXPECT_EQ(piggy_bitmap_by_name("door01"), 0);
  EXPECT_EQ(piggy_bitmap_by_name("a name far too long for the table"), 0);
}

int Clock_pauses = 0, Clock_resumes = 0;

// The game clock stops while a bitmap is read from the archive, and only then.
TEST_F(Piggy, PagingInStopsTheGameClockMeanwhile) {
  open({{"raw", 0, 5, 3, 0x01, raw(5, 3, 9)}});
  Clock_pauses = Clock_resumes = 0;
  piggy_set_clock_hooks([] { return ++Clock_pauses; }, [] { Clock_resumes++; });
  piggy_make_bitmap_resident(1);
  EXPECT_EQ(Clock_pauses, 1);
  EXPECT_EQ(Clock_resumes, 1);
  piggy_make_bitmap_resident(1);  // resident already
  EXPECT_EQ(Clock_pauses, 1);
  // The hooks are globals and would otherwise go on counting in later tests.
  piggy_set_clock_hooks(nullptr, nullptr);
}

TEST_F(Piggy, PageInRawAndRunLengthAndFlush) {
  std::vector<uint8_t> pixels = raw(5, 3, 9);
  std::vector<uint8_t> rle = rle_lines(6, 2, 40);
  open({{"raw", 0, 5, 3, 0x01, pixels}, {"rle", 0, 6, 2, 0x08 | 0x02, rle}});
  int depth = Game_time_pause_depth;
  piggy_make_bitmap_resident(1);
  piggy_make_bitmap_resident(2);
  EXPECT_EQ(Game_time_pause_depth, depth);  // the clock was paused and resumed
  EXPECT_EQ(Piggy_bitmaps[1].flags, 0x01);
  EXPECT_EQ(std::vector<uint8_t>(Piggy_bitmaps[1].data, Piggy_bitmaps[1].data + 15), pixels);
  EXPECT_EQ(Piggy_bitmaps[2].flags, 0x0a);
  // Bitmaps are packed without gaps: the 5 x 3 raw one takes 15 bytes, and the 20 bytes of
  // run-length data follow at once.
  EXPECT_EQ(Piggy_bitmaps[2].data, Piggy_cache + 15);
  EXPECT_EQ(std::vector<uint8_t>(Piggy_bitmaps[2].data, Piggy_bitmaps[2].data + rle.size()), rle);
  EXPECT_EQ(Piggy_cache_next, static_cast<int>(15 + rle.size()));
  int flushes = Piggy_cache_flush_count;
  piggy_flush_bitmap_cache();
  EXPECT_EQ(Piggy_cache_flush_count, flushes + 1);
  EXPECT_EQ(Piggy_cache_next, 0);
  for (int i = 1; i < 3; i++) EXPECT_EQ(Piggy_bitmaps[i].flags, BITMAP_PAGED_OUT);
  // The placeholder has no archive data to reload from, so a flush must leave it resident.
  EXPECT_EQ(Piggy_bitmaps[0].flags & BITMAP_PAGED_OUT, 0);
  piggy_make_bitmap_resident(2);  // reloads at the front
  EXPECT_EQ(Piggy_bitmaps[2].data, Piggy_cache);
  EXPECT_EQ(Piggy_bitmaps[2].flags, 0x0a);
}

TEST_F(Piggy, IndicesWithoutArchiveDataAreLeftAlone) {
  open({{"raw", 0, 2, 2, 0, raw(2, 2, 1)}});
  bitmap extra{};
  extra.w = extra.h = 1;
  bitmap_ref e = piggy_add_bitmap(&extra, "extra");
  Piggy_bitmap_offsets[e] = 0;
  // These are the placeholder, a bitmap added without archive data, the first unused index, the
  // last slot of the table and a number far beyond it.
  for (int i : {0, static_cast<int>(e), Piggy_bitmap_count, MAX_BITMAP_FILES - 1, 65535})
    piggy_make_bitmap_resident(static_cast<bitmap_ref>(i));
  EXPECT_EQ(Piggy_cache_next, 0);
  EXPECT_EQ(Piggy_bitmaps[1].flags, BITMAP_PAGED_OUT);
}

TEST_F(Piggy, FullCacheIsFlushedAndTheLoadStartsOver) {
  // Three raw bitmaps of 1,000,000 bytes: the third does not fit.
  open({{"a", 0, 1000, 1000, 0, raw(1000, 1000, 1)},
        {"b", 0, 1000, 1000, 0, raw(1000, 1000, 2)},
        {"c", 0, 1000, 1000, 0, raw(1000, 1000, 3)}});
  piggy_make_bitmap_resident(1);
  piggy_make_bitmap_resident(2);
  // Zeroed here so that only flushes caused by the third load are counted.
  Piggy_cache_flush_count = 0;
  piggy_make_bitmap_resident(3);
  EXPECT_EQ(Piggy_cache_flush_count, 1);
  EXPECT_EQ(Piggy_bitmaps[3].data, Piggy_cache);
  EXPECT_EQ(Piggy_bitmaps[3].data[0], raw(1, 1, 3)[0]);
  // The flush drops the two earlier bitmaps as well, so pixel pointers taken before a load may be
  // stale after it.
  EXPECT_EQ(Piggy_bitmaps[1].flags, BITMAP_PAGED_OUT);
  EXPECT_EQ(Piggy_bitmaps[2].flags, BITMAP_PAGED_OUT);
}

TEST_F(Piggy, RunLengthBitmapStaysOnlyWithRoomForAnotherOfItsSize) {
  // Each about 921,000 bytes: after the second the free room is smaller
  // than its size, so the second is loaded again at the front.
  std::vector<uint8_t> a = rle_lines(254, 3600, 1), b = rle_lines(254, 3600, 2);
  open({{"a", 0, 254, 3600, 0x08, a}, {"b", 0, 254, 3600, 0x08, b}});
  piggy_make_bitmap_resident(1);
  // One bitmap takes 4 + 3600 + 3600 * 255 = 921,604 bytes, and the first stays because at least
  // as much room is left. With the second, 1,843,208 bytes are in use and the remainder is too
  // small.
  EXPECT_EQ(Piggy_cache_next, static_cast<int>(a.size()));
  Piggy_cache_flush_count = 0;
  piggy_make_bitmap_resident(2);
  EXPECT_EQ(Piggy_cache_flush_count, 1);
  EXPECT_EQ(Piggy_bitmaps[2].data, Piggy_cache);
  EXPECT_EQ(Piggy_bitmaps[1].flags, BITMAP_PAGED_OUT);
}

TEST_F(Piggy, LowMemorySubstitutesGetTheirSubstitutesRecord) {
  open({{"a", 0, 2, 2, 0, raw(2, 2, 1)},
        {"b", 0, 3, 3, 0x01, raw(3, 3, 2)},
        {"c", 0, 2, 2, 0, raw(2, 2, 3)}});
  Piggy_low_memory = 1;
  Piggy_bitmap_substitutes[1] = 2;
  piggy_make_bitmap_resident(1);
  EXPECT_EQ(Piggy_bitmaps[1].w, 3);
  // The whole record is taken over, so both entries share the same pixels in the cache.
  EXPECT_EQ(Piggy_bitmaps[1].data, Piggy_bitmaps[2].data);
  piggy_make_bitmap_resident(3);  // its own substitute: as in normal mode
  EXPECT_EQ(Piggy_bitmaps[3].w, 2);
  Piggy_bitmap_substitutes[3] = 2000;  // out of range: loads itself
  // Bitmap 3 is still resident from the call above; without the flush, the next call would have
  // nothing to load.
  piggy_flush_bitmap_cache();
  piggy_make_bitmap_resident(3);
  EXPECT_EQ(Piggy_bitmaps[3].flags, 0);
  Piggy_low_memory = 0;
}

TEST_F(Piggy, SwitchingArchivesRewritesTheEntries) {
  std::vector<PigEntry> set = {{"a", 0, 2, 2, 0, raw(2, 2, 1)}, {"b", 0, 2, 2, 0, raw(2, 2, 2)}};
  open(set);
  piggy_make_bitmap_resident(1);
  // The names and the count match the first archive, while the flags and pixels of bitmap 1
  // differ, so the checks can tell which archive was read.
  dir.write("other.pig",
            pig_file({{"a", 0, 2, 2, 0x01, raw(2, 2, 5)}, {"b", 0, 2, 2, 0, raw(2, 2, 6)}}));
  piggy_switch_pigfile("durozi.pig");  // the open archive: nothing happens
  // Still resident, which shows that naming the open archive flushed nothing.
  EXPECT_FALSE(Piggy_bitmaps[1].flags & BITMAP_PAGED_OUT);
  char name[] = "OTHER.PIG";
  piggy_switch_pigfile(name);
  EXPECT_STREQ(name, "OTHER.PIG");
  EXPECT_STREQ(Piggy_pig_name, "other.pig");
  EXPECT_EQ(Piggy_bitmaps[1].flags, BITMAP_PAGED_OUT);
  EXPECT_EQ(Piggy_bitmap_count, 3);
  piggy_make_bitmap_resident(1);
  EXPECT_EQ(Piggy_bitmaps[1].flags, 0x01);
  EXPECT_EQ(Piggy_bitmaps[1].data[0], raw(2, 2, 5)[0]);
}

TEST_F(Piggy, ExchangedColourArchivesAreRewrittenOnLoad) {
  fixture::set_args({"-macdata"});
  // Raw 0 255 7, and a run-length line of the literal 0, a run of two 255
  // and the literal 9: the literal 0 grows into a run of one.
  std::vector<uint8_t> rle = {4 + 1 + 5, 0, 0, 0, 5, 0x00, 0xe2, 0xff, 0x09, 0xe0};
  open({{"raw", 0, 3, 1, 0, {0, 255, 7}}, {"rle", 0, 4, 1, 0x08, rle}});
  EXPECT_EQ(Piggy_exchanged_colors, 1);
  piggy_make_bitmap_resident(1);
  piggy_make_bitmap_resident(2);
  EXPECT_EQ(std::vector<uint8_t>(Piggy_bitmaps[1].data, Piggy_bitmaps[1].data + 3),
            (std::vector<uint8_t>{255, 0, 7}));
  const uint8_t* d = Piggy_bitmaps[2].data;
  EXPECT_EQ(d[0], 4 + 1 + 6);
  EXPECT_EQ(d[4], 6);
  EXPECT_EQ(std::vector<uint8_t>(d + 5, d + 11),
            (std::vector<uint8_t>{0xe1, 0xff, 0xe2, 0x00, 0x09, 0xe0}));
  // The cache advances by the size after rewriting, 11 bytes, not by the 10 stored in the archive.
  EXPECT_EQ(Piggy_cache_next, 3 + 11);
  fixture::set_args({});
}

TEST(PiggyColours, ExchangeZeroAnd255) {
  uint8_t px[6] = {0, 255, 3, 0, 7, 255};
  bitmap bm{};
  bm.w = 3;
  bm.h = 2;
  bm.row_size = 3;
  bm.data = px;
  bitmap_exchange_colors_0_255(&bm);
  EXPECT_EQ(std::vector<uint8_t>(px, px + 6), (std::vector<uint8_t>{255, 0, 3, 255, 7, 0}));
}

// With `resident` 0 the fault must be found while opening; otherwise opening succeeds and paging
// in that bitmap must fail. The message is matched as a regular expression.
struct FatalPig {
  const char* name;
  std::vector<uint8_t> file;
  int resident;  // bitmap to make resident, 0 none
  const char* message;
};

TEST(PiggyDeathTest, BadArchivesAreFatal) {
  std::vector<uint8_t> too_many = pig_file({});
  fixture::Bytes b;
  // Only the count is given, with no records behind it. The placeholder takes one slot of the
  // table, so an archive may hold at most `MAX_BITMAP_FILES` - 1 bitmaps.
  b.str("TPIG", 4).i32(2).i32(MAX_BITMAP_FILES);
  std::vector<uint8_t> cut = pig_file({{"a", 0, 2, 2, 0, raw(2, 2, 1)}});
  // Two of the four pixel bytes are cut off. The start of the data still lies inside the file, so
  // the fault shows only when the bitmap is read.
  cut.resize(cut.size() - 2);
  // A bitmap of four lines needs 4 size bytes and 4 line lengths before any pixel data, so a total
  // of 6 cannot be right.
  std::vector<uint8_t> small_rle = {6, 0, 0, 0, 1, 0xe0};
  const FatalPig cases[] = {
      {"signature", pig_file({}, "GIPT"), 0, "Cannot load required file <durozi.pig>"},
      {"version", pig_file({}, "TPIG", 3), 0, "Cannot load required file <durozi.pig>"},
      {"count", b.b, 0, "holds 2620 bitmaps; at most 2619 fit"},
      {"offset", pig_file({{"a", 0, 2, 2, 0, {}, 100}}), 0,
       "Bitmap 1 of <durozi.pig> lies past the end"},
      {"short", cut, 1, "Bitmap <a> of <durozi.pig> runs past the end of the file"},
      {"rle table", pig_file({{"r", 0, 4, 4, 0x08, small_rle}}), 1,
       "Bitmap <r> of <durozi.pig> has a run-length size too small"},
      {"huge raw", pig_file({{"big", 0, 4095, 4095, 0, {1}}}), 1,
       "Bitmap <big> of <durozi.pig> is too large for the bitmap cache"},
  };
  for (const FatalPig& c : cases) {
    DataDir dir;
    dir.write("durozi.pig", c.file);
    // If no fault is reported, the child exits with 0 and the expected status 1 makes the case
    // fail.
    EXPECT_EXIT(
        {
          fixture::fatal_to_stderr();
          fixture::set_args({});
          piggy_tables_init();
          piggy_open_pigfile("durozi.pig");
          if (c.resident) piggy_make_bitmap_resident(static_cast<bitmap_ref>(c.resident));
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.name;
  }
  {
    // The error here names v2udid.pig, although durozi.pig was asked for.
    DataDir dir;  // no archive at all
    EXPECT_EXIT(
        {
          fixture::fatal_to_stderr();
          piggy_tables_init();
          piggy_open_pigfile("durozi.pig");
        },
        ::testing::ExitedWithCode(1), "Cannot load required file <v2udid.pig>");
  }
  {
    DataDir dir;
    dir.write("durozi.pig", pig_file({{"a", 0, 2, 2, 0, raw(2, 2, 1)}}));
    dir.write("other.pig",
              pig_file({{"a", 0, 2, 2, 0, raw(2, 2, 1)}, {"b", 0, 2, 2, 0, raw(2, 2, 1)}}));
    // A switch rewrites the existing entries in place, so an archive with another number of
    // bitmaps is refused.
    EXPECT_EXIT(
        {
          fixture::fatal_to_stderr();
          piggy_tables_init();
          piggy_open_pigfile("durozi.pig");
          piggy_switch_pigfile("other.pig");
        },
        ::testing::ExitedWithCode(1),
        "Cannot open correct version of <other.pig>: it holds 2 bitmaps, not 1");
  }
}

}  // namespace
