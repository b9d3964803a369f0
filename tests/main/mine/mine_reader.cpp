// The mine section: layouts, texture words and first-generation textures.
#include "main/mine/mine_reader.h"

#include <gtest/gtest.h>

#include "level_fixture.h"
#include "main/game/gameseq.h"
#include "main/mine/level.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"

namespace {

using levelfix::LevelTest;

// Converts each word once without and once with the first-generation archive. Only the number
// below the top two bits is looked up, and those bits come back unchanged: 0x4000 + 13 gives
// 0x4000 + 3 either way, while 0xc000 + 9 gives 0xc000 + 62 or 0xc000 + 138.
TEST(OldTextures, Conversion) {
  Level_new_layout = 1;
  Have_first_gen_archive = 0;
  struct Case {
    uint16_t word;
    uint16_t plain, archive;
  } cases[] = {
      {0, 43, 137},
      {1, 0, 0},
      {7, 271, 271},
      {13, 3, 3},
      {0x4000 + 13, 0x4000 + 3, 0x4000 + 3},
      {0xc000 + 9, 0xc000 + 62, 0xc000 + 138},
      {160, 206, 151},
      {370, 392, 195},
      {371, 435, 435},
      {583, 647, 647},
  };
  for (const Case& c : cases) {
    // The conversion depends on this global as well as on the word, so it is set before each
    // expectation.
    Have_first_gen_archive = 0;
    EXPECT_EQ(old_texture_convert(c.word), c.plain) << c.word;
    Have_first_gen_archive = 1;
    EXPECT_EQ(old_texture_convert(c.word), c.archive) << c.word;
  }
  // Shareware levels number the textures above 370 by steps of their own.
  Level_new_layout = 0;
  // The loop leaves the flag at 1, and the shareware numbers below are those without the archive.
  Have_first_gen_archive = 0;
  // The same word differs by layout: 371 gives 439 here but 435 above, and 583 gives 730 instead
  // of 647.
  const uint16_t shareware[][2] = {{371, 439}, {410, 483}, {445, 536}, {452, 556},
                                   {461, 572}, {485, 602}, {493, 634}, {583, 730}};
  for (const auto& s : shareware) EXPECT_EQ(old_texture_convert(s[0]), s[1]) << s[0];
  Level_new_layout = 1;
  std::vector<std::string> warned;
  // The hook is a lambda without captures, so it can reach the local vector only through a static
  // pointer. The hook must be cleared before the vector goes out of scope.
  static std::vector<std::string>* sink;
  sink = &warned;
  set_warning_hook([](const char* t) { sink->emplace_back(t); });
  // An unknown number comes back as it was, top bits included, with one warning per call. The
  // warning names the number without those bits, so both calls report #600.
  EXPECT_EQ(old_texture_convert(600), 600);
  EXPECT_EQ(old_texture_convert(0x4000 + 600), 0x4000 + 600);
  clear_warning_hook();
  ASSERT_EQ(warned.size(), 2u);
  EXPECT_NE(warned[0].find("can't convert unknown karvane 1 texture #600."), std::string::npos);
  EXPECT_NE(warned[1].find("#600."), std::string::npos);
}

// The numbers are not one range: 317 and 319 use the old picture but 318 does not. Both lists
// therefore hold close neighbours, besides -1 and numbers above 370.
TEST(OldTextures, PicturesOfTheFirstArchive) {
  const int old[] = {0,   2,   4,   7,   9,   12,  17,  18,  132, 193,
                     195, 246, 317, 319, 321, 357, 359, 362, 370};
  const int other[] = {-1, 1, 3, 8, 13, 19, 131, 192, 196, 316, 318, 356, 360, 371, 1000};
  for (int n : old) EXPECT_EQ(old_texture_uses_old_bitmap(n), 1) << n;
  for (int n : other) EXPECT_EQ(old_texture_uses_old_bitmap(n), 0) << n;
}

TEST_F(LevelTest, SharewareLayoutHasEveryFieldAndConvertsTextures) {
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  lv.version = 1;
  lv.shareware = true;
  // Shareware texture 400 is this game's 468; the overlay word 0 is no overlay.
  m.segs[2].sides[0].texture = 400;
  // Converted like a base texture, word 0 would become 43 or 137, so the reader has to leave it
  // alone.
  m.segs[2].sides[0].overlay = 0;
  m.segs[2].sides[3].texture = 13;
  // The overlay's number is converted and its top bit kept: 0x8000 | 13 is expected as 0x8000 | 3.
  m.segs[2].sides[3].overlay = 0x8000 | 13;
  NumTextures = 600;
  ASSERT_EQ(load(levelbuild::level_bytes(m, lv), "level02.skl"), LEVEL_READ_OK)
      << levelfix::Warnings.size();
  EXPECT_EQ(Level_new_layout, 0);
  EXPECT_EQ(Segment_table[2].sides[0].texture, 468);
  EXPECT_EQ(Segment_table[2].sides[0].overlay, 0);
  EXPECT_EQ(Segment_table[2].sides[3].texture, 3);
  EXPECT_EQ(Segment_table[2].sides[3].overlay, 0x8000 | 3);
  EXPECT_EQ(Segment_extras[7].special, SEGMENT_SPECIAL_ROBOT_MAKER);
  EXPECT_EQ(Segment_table[0].children[5], 1);
  // The same level named otherwise is read as compact and refused.
  minebuild::Mine m2 = levelfix::sample_mine();
  // This mine has the sample's own textures, so the changes made above play no part in the
  // refusal.
  EXPECT_NE(load(levelbuild::level_bytes(m2, lv), "level02.skl2"), LEVEL_READ_OK);
  EXPECT_NE(load(levelbuild::level_bytes(m2, lv), "level02.SKL"), LEVEL_READ_OK)
      << "compared exactly";
}

TEST_F(LevelTest, CompactTextureWords) {
  // Texture 5 with the overlay bit carries an overlay word; plain 5 none;
  // an open side carries nothing, a side with a wall and a neighbour does.
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  // Both sides have base texture 5 and differ only in the overlay. Taking an overlay word for the
  // plain side too would put the reader out of step with everything after it.
  m.segs[3].sides[0].texture = 5;
  m.segs[3].sides[0].overlay = 0x4000 | 33;
  m.segs[3].sides[1].texture = 5;
  m.segs[3].sides[1].overlay = 0;
  ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << levelfix::Warnings.size();
  EXPECT_EQ(Segment_table[3].sides[0].texture, 5);
  EXPECT_EQ(Segment_table[3].sides[0].overlay, 0x4000 | 33);
  EXPECT_EQ(Segment_table[3].sides[1].texture, 5);
  EXPECT_EQ(Segment_table[3].sides[1].overlay, 0);
  EXPECT_EQ(Segment_table[0].sides[5].texture, m.segs[0].sides[5].texture)
      << "a door on an opening";
  // Nothing is stored for this side, so it reads as 0 even though a built side starts with texture
  // 1.
  EXPECT_EQ(Segment_table[1].sides[5].texture, 0) << "an open side";
}

TEST_F(LevelTest, StationsAndMakersFromSpecialSegments) {
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  m.segs[5].extra = {SEGMENT_SPECIAL_REPAIR, -1, 9, 0, F1_0};
  m.segs[6].extra = {5, -1, 0, 0, F1_0};  // kinds 5 and 6 make no station
  ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK);
  ASSERT_EQ(Num_stations, 4);
  const int kinds[] = {SEGMENT_SPECIAL_FUEL, SEGMENT_SPECIAL_REACTOR, SEGMENT_SPECIAL_REPAIR,
                       SEGMENT_SPECIAL_ROBOT_MAKER};
  // Stations are numbered in segment order without gaps: segment 6 gets none, so segment 7 has
  // station 3.
  const int segs[] = {3, 4, 5, 7};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(Station_table[i].type, kinds[i]);
    EXPECT_EQ(Station_table[i].segnum, segs[i]);
    // The link runs both ways: the station names its segment and the segment its station.
    EXPECT_EQ(Segment_extras[segs[i]].station, i);
    vector c = levelfix::centre(m, segs[i]);
    EXPECT_EQ(Station_table[i].center.x, c.x);
    EXPECT_EQ(Station_table[i].timer, -1);
  }
  EXPECT_EQ(Station_table[0].max_capacity, STATION_MAX_CAPACITY);
  // The robot maker's capacity depends on the skill level: at level 2 it would be i2f(5).
  EXPECT_EQ(Station_table[3].capacity, i2f(Skill_level + 3));
  // The segment keeps its kind even though no station was made for it.
  EXPECT_EQ(Segment_extras[6].special, 5);
}

}  // namespace
