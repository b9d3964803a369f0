// Corrupt level files: each is refused with its result and a warning, and
// leaves nothing half read in use (the sanitizer build catches any read or
// write past a table).
#include <gtest/gtest.h>

#include <functional>

#include "level_fixture.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/wall.h"

namespace {

using levelfix::LevelTest;

// Feeds the level loader a table of damaged levels, one test case to a row. A row does its damage
// at one of two stages: edit changes the sample mine and level before they are turned into bytes,
// while patch overwrites or cuts the finished bytes. The case then compares the loader's result,
// looks for the expected text among the warnings and checks that the global counts show nothing in
// use. It ends by loading the undamaged sample, so state left behind by a refusal would show up
// there.
struct Corruption {
  // Becomes the last part of the test's name, so gtest needs it unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // 2 for damage to the header or mine section, 3 for damage to the game data. A 2 also switches
  // on the check of Highest_segment_index.
  int result;
  // A piece of the warning, not the whole text. Many of its numbers come from the sample level,
  // such as its 8 segments and 36 vertices, so changing the sample means changing these strings.
  const char* reason;
  // Runs before the bytes are built and may be null. It gets both halves because the file is
  // written from the mine and the level together.
  std::function<void(minebuild::Mine&, levelbuild::Level&)> edit;
  // Runs on the finished bytes and may be null. A count changed here no longer agrees with the
  // records that follow it, which stay as they were written.
  std::function<void(std::vector<uint8_t>&)> patch;
};

// Reads low byte first. The top byte is widened to unsigned before its shift, as shifting it into
// the sign bit of an int could overflow; the final cast brings negative values back. There is no
// bounds check: at + 3 must lie inside b.
int32_t read32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}
// Low byte first: 3601 is 0x0e11 and is stored as 11 0e, and -1 as ff ff.
void write16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The value goes to unsigned before the shifts, so a negative count keeps its two's complement
// bytes: -1 becomes ff ff ff ff, and 1 << 24 becomes 00 00 00 01.
void write32(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 4; i++)
    b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}
// The header holds the mine section's start as 32 bits at byte 8, so this works only while the
// header is whole.
size_t mine_at(const std::vector<uint8_t>& b) { return static_cast<size_t>(read32(b, 8)); }
// The game data's start, held the same way at byte 12.
size_t data_at(const std::vector<uint8_t>& b) { return static_cast<size_t>(read32(b, 12)); }

// Offsets of the counts in the game-data header (version 29 and later).
constexpr size_t OBJECT_OFFSET = 35, OBJECTS = 39, WALLS = 51, TRIGGERS = 75, MAKERS = 111,
                 DL_INDICES = 123, DELTA_LIGHTS = 135;
// The flickering-light count of a version 8 header with the palette "groupa.256".
constexpr size_t FLICKERS = 42;

// The offset counts from the start of the game data if in_data is set, otherwise from the start of
// the file. The section is looked up when the patch runs, since the bytes don't exist while the
// table is being built; for the same reason the arguments are captured by value.
auto count_patch(size_t offset, bool in_data, int64_t value) {
  return [=](std::vector<uint8_t>& b) { write32(b, (in_data ? data_at(b) : 0) + offset, value); };
}
// Counts in the mine section are 16 bits wide, unlike the 32-bit ones above: the vertex count is
// at offset 1 and the segment count at offset 3.
auto mine_count_patch(size_t offset, int value) {
  return [=](std::vector<uint8_t>& b) { write16(b, mine_at(b) + offset, value); };
}
// The cut is worked out on the whole file, while its header can still be read. It must fall before
// the end, because resize would otherwise pad the file with zeros.
auto cut_at(std::function<size_t(const std::vector<uint8_t>&)> where) {
  return [=](std::vector<uint8_t>& b) { b.resize(where(b)); };
}

// A mine of 125 segments with the first n segments of the special kind.
auto many_specials(int n, uint8_t kind) {
  return [=](minebuild::Mine& m, levelbuild::Level& lv) {
    // The sample's 8 segments can't hold 71 stations or 21 makers, so a larger mine replaces it. n
    // must not exceed its 125 segments.
    m = minebuild::grid(5);
    for (int i = 0; i < n; i++) m.segs[static_cast<size_t>(i)].extra.special = kind;
    // The sample level was made for the old mine, so a fresh one takes its place, holding just a
    // player at the centre of the new segment 0.
    levelbuild::Level plain;
    plain.objects.push_back(levelbuild::placed(OBJECT_TYPE_PLAYER, 0, 0, levelfix::centre(m, 0)));
    lv = plain;
  };
}

// Rows for a table's limit use the first value past it. The patched value often comes from a
// constant while the text spells the number out, as with MAX_OBJECTS + 1 and "351 objects (at most
// 350)", so a changed limit needs both brought into line.
const Corruption Corruptions[] = {
    // The header and the mine section.
    {"VerticesPastTable", 2, "3601 vertices (at most 3600)", nullptr, mine_count_patch(1, 3601)},
    {"NegativeVertices", 2, "-1 vertices (at most 3600)", nullptr, mine_count_patch(1, -1)},
    {"SegmentsPastTable", 2, "901 segments (at most 900)", nullptr, mine_count_patch(3, 901)},
    {"NegativeSegments", 2, "-2 segments (at most 900)", nullptr, mine_count_patch(3, -2)},
    {"NeighbourPastMine", 2, "segment 0 side 0: neighbour 8",
     [](auto& m, auto&) { m.segs[0].children[0] = 8; }, nullptr},
    {"NeighbourBelowOutside", 2, "segment 0 side 0: neighbour -3",
     [](auto& m, auto&) { m.segs[0].children[0] = -3; }, nullptr},
    {"VertexPastCount", 2, "segment 2: vertex 36 of 36",
     [](auto& m, auto&) { m.segs[2].v[3] = static_cast<int16_t>(m.verts.size()); }, nullptr},
    {"NegativeVertex", 2, "segment 2: vertex -1 of 36", [](auto& m, auto&) { m.segs[2].v[3] = -1; },
     nullptr},
    {"WallPastTable", 2, "segment 2 side 0: wall 254",
     [](auto& m, auto&) { m.segs[2].sides[0].wall = 254; }, nullptr},
    {"TexturePastTextures", 2, "segment 2 side 0: texture 50, overlay 0 of 50",
     [](auto& m, auto&) { m.segs[2].sides[0].texture = 50; }, nullptr},
    {"OverlayPastTextures", 2, "segment 2 side 0: texture 22, overlay 50 of 50",
     [](auto& m, auto&) { m.segs[2].sides[0].overlay = 0xc000 | 50; }, nullptr},
    {"SideWithoutArea", 2, "1 sides with a face of no area",
     [](auto& m, auto&) {
       // Corner 4 moves onto corner 7 and corner 5 onto corner 6, which squashes the face between
       // these four to a line. Vertices are shared by index, so any other segment using them
       // changes shape too.
       m.verts[static_cast<size_t>(m.corner(0, 4))] = m.verts[static_cast<size_t>(m.corner(0, 7))];
       m.verts[static_cast<size_t>(m.corner(0, 5))] = m.verts[static_cast<size_t>(m.corner(0, 6))];
     },
     nullptr},
    {"SpecialKindPastStations", 2, "segment 2: special kind 7",
     [](auto& m, auto&) { m.segs[2].extra.special = 7; }, nullptr},
    {"MoreStationsThanTable", 2, "more than 70 stations",
     many_specials(MAX_STATIONS + 1, SEGMENT_SPECIAL_FUEL), nullptr},
    {"MoreMakersThanTable", 2, "more than 20 robot makers",
     many_specials(MAX_ROBOT_MAKERS + 1, SEGMENT_SPECIAL_ROBOT_MAKER), nullptr},
    {"FlickersPastTable", 2, "101 flickering lights (at most 100)", nullptr,
     count_patch(FLICKERS, false, MAX_FLICKERING_LIGHTS + 1)},
    {"NegativeFlickers", 2, "-1 flickering lights (at most 100)", nullptr,
     count_patch(FLICKERS, false, -1)},
    {"FlickerSidePastSides", 2, "flickering light 0 on segment 2 side 6",
     [](auto&, auto& lv) { lv.flickers[0].sidenum = 6; }, nullptr},
    {"FlickerSegmentPastMine", 2, "flickering light 0 on segment 8 side 0",
     [](auto&, auto& lv) { lv.flickers[0].segnum = 8; }, nullptr},
    {"SecretReturnPastMine", 2, "secret return segment 8",
     [](auto&, auto& lv) { lv.secret_segment = 8; }, nullptr},
    {"CutHeader", 2, "the header is cut short", nullptr,
     cut_at([](const auto&) { return size_t{30}; })},
    {"CutVertices", 2, "the mine section is cut short", nullptr,
     cut_at([](const auto& b) { return mine_at(b) + 20; })},
    {"CutSegments", 2, "the segment extras are cut short", nullptr,
     cut_at([](const auto& b) { return data_at(b) - 60; })},
    {"CutExtras", 2, "the segment extras are cut short", nullptr,
     cut_at([](const auto& b) { return data_at(b) - 3; })},
    // The game-data section.
    {"WrongSignature", 3, "game data of signature 0x6706, version 32", nullptr,
     [](auto& b) { write16(b, data_at(b), 0x6706); }},
    {"VersionBelow22", 3, "game data of signature 0x6705, version 21",
     [](auto&, auto& lv) { lv.game_version = 21; }, nullptr},
    {"CutGameDataHeader", 3, "the game-data header is cut short", nullptr,
     cut_at([](const auto& b) { return data_at(b) + 20; })},
    {"CutRecords", 3, "the game data are cut short", nullptr,
     cut_at([](const auto& b) { return b.size() - 5; })},
    {"ObjectOffsetPastEnd", 3, "object offset 16777216 is past the file's end", nullptr,
     count_patch(OBJECT_OFFSET, true, 1 << 24)},
    {"ObjectsPastTable", 3, "351 objects (at most 350)", nullptr,
     count_patch(OBJECTS, true, MAX_OBJECTS + 1)},
    {"NegativeObjects", 3, "-1 objects (at most 350)", nullptr, count_patch(OBJECTS, true, -1)},
    {"WallsPastTable", 3, "255 walls (at most 254)", nullptr,
     count_patch(WALLS, true, MAX_WALLS + 1)},
    {"NegativeWalls", 3, "-3 walls (at most 254)", nullptr, count_patch(WALLS, true, -3)},
    {"TriggersPastTable", 3, "101 triggers (at most 100)", nullptr,
     count_patch(TRIGGERS, true, MAX_TRIGGERS + 1)},
    {"NegativeTriggers", 3, "-1 triggers (at most 100)", nullptr, count_patch(TRIGGERS, true, -1)},
    {"MakersPastTable", 3, "21 robot makers (at most 20)", nullptr,
     count_patch(MAKERS, true, MAX_ROBOT_MAKERS + 1)},
    {"LightIndexPastTable", 3, "501 light index entries (at most 500)", nullptr,
     count_patch(DL_INDICES, true, MAX_DL_INDICES + 1)},
    {"DeltaLightsPastTable", 3, "10001 delta lights (at most 10000)", nullptr,
     count_patch(DELTA_LIGHTS, true, MAX_DELTA_LIGHTS + 1)},
    {"NegativeDeltaLights", 3, "-1 delta lights (at most 10000)", nullptr,
     count_patch(DELTA_LIGHTS, true, -1)},
    {"ModelNamesPastTable", 3, "201 model names (at most 200)",
     [](auto&, auto& lv) { lv.model_count_word = MAX_LEVEL_MODEL_NAMES + 1; }, nullptr},
    {"NegativeModelNames", 3, "-5 model names (at most 200)",
     [](auto&, auto& lv) { lv.model_count_word = -5; }, nullptr},
    {"SideWallPastWallCount", 3, "segment 2 side 0: wall 2 of 2",
     [](auto& m, auto&) { m.segs[2].sides[0].wall = 2; }, nullptr},
    {"WallSegmentPastMine", 3, "wall 0 on segment 8 side 5",
     [](auto&, auto& lv) { lv.walls[0].segnum = 8; }, nullptr},
    {"WallSidePastSides", 3, "wall 0 on segment 0 side 6",
     [](auto&, auto& lv) { lv.walls[0].sidenum = 6; }, nullptr},
    {"LinkedWallPastWalls", 3, "wall 0 linked to wall 2",
     [](auto&, auto& lv) { lv.walls[0].linked_wall = 2; }, nullptr},
    {"AnimationPastAnimations", 3, "wall 0 with animation 3",
     [](auto&, auto& lv) { lv.walls[0].clip_num = 3; }, nullptr},
    {"NegativeAnimation", 3, "wall 0 with animation -2",
     [](auto&, auto& lv) { lv.walls[0].clip_num = -2; }, nullptr},
    {"TriggerLinksPastTen", 3, "trigger 0: 11 links, outside the mine",
     [](auto&, auto& lv) { lv.triggers[0].t.num_links = 11; }, nullptr},
    {"NegativeTriggerLinks", 3, "trigger 0: -1 links, outside the mine",
     [](auto&, auto& lv) { lv.triggers[0].t.num_links = -1; }, nullptr},
    {"TriggerTargetPastMine", 3, "trigger 0: 1 links, outside the mine",
     [](auto&, auto& lv) { lv.triggers[0].t.seg[0] = 8; }, nullptr},
    {"TriggerSidePastSides", 3, "trigger 0: 1 links, outside the mine",
     [](auto&, auto& lv) { lv.triggers[0].t.side[0] = 6; }, nullptr},
    {"MakerTriggerTargetPastMine", 3, "trigger 1: 1 links, outside the mine",
     [](auto&, auto& lv) { lv.triggers[1].t.seg[0] = -1; }, nullptr},
    {"ReactorLinksPastTen", 3, "reactor trigger list of 11 links, outside the mine",
     [](auto&, auto& lv) { lv.reactor.num_links = 11; }, nullptr},
    {"ReactorTargetPastMine", 3, "reactor trigger list of 1 links, outside the mine",
     [](auto&, auto& lv) { lv.reactor.seg[0] = -1; }, nullptr},
    {"MakerSegmentPastMine", 3, "robot maker 0 in segment 99 with station 2",
     [](auto&, auto& lv) { lv.makers[0].segnum = 99; }, nullptr},
    {"MakerWithoutStation", 3, "robot maker 1 in segment 7 with station 33",
     [](auto&, auto& lv) { lv.makers.push_back(lv.makers[0]); }, nullptr},
    {"LightRecordsPastCount", 3, "light index 0: segment 3 side 1, records 1..2 of 2",
     [](auto&, auto& lv) { lv.dl_indices[0].index = 1; }, nullptr},
    {"LightIndexSidePastSides", 3, "light index 0: segment 3 side 6, records 0..1 of 2",
     [](auto&, auto& lv) { lv.dl_indices[0].sidenum = 6; }, nullptr},
    {"LightIndexSegmentPastMine", 3, "light index 0: segment 8 side 1, records 0..1 of 2",
     [](auto&, auto& lv) { lv.dl_indices[0].segnum = 8; }, nullptr},
    {"DeltaLightSegmentPastMine", 3, "delta light 1 on segment -1 side 0",
     [](auto&, auto& lv) { lv.delta_lights[1].segnum = -1; }, nullptr},
    {"DeltaLightSidePastSides", 3, "delta light 1 on segment 2 side 200",
     [](auto&, auto& lv) { lv.delta_lights[1].sidenum = 200; }, nullptr},
};

// LevelTest supplies load and warnings, and the second base supplies GetParam.
class LevelRefusals : public LevelTest, public ::testing::WithParamInterface<Corruption> {};

TEST_P(LevelRefusals, RefusedWithAWarning) {
  const Corruption& c = GetParam();
  // Built anew for each row, so one row's edit can't reach the next.
  minebuild::Mine m = levelfix::sample_mine();
  // Made from the mine before the edit, so it fits the undamaged mine.
  levelbuild::Level lv = levelfix::sample_level(m);
  // Calling an empty std::function throws, hence the test here and before the patch.
  if (c.edit) c.edit(m, lv);
  std::vector<uint8_t> bytes = levelbuild::level_bytes(m, lv);
  if (c.patch) c.patch(bytes);
  EXPECT_EQ(load(bytes), c.result);
  EXPECT_NE(warnings().find(c.reason), std::string::npos) << warnings();
  // Rows with result 3 fail after the mine section, and nothing is claimed here about their
  // segments.
  if (c.result == 2) {
    EXPECT_EQ(Highest_segment_index, -1);
  }
  // The sample has two walls, so a 0 here shows that a refused file's count was not kept.
  EXPECT_EQ(Num_walls, 0);
  EXPECT_EQ(Num_triggers, 0);
  EXPECT_EQ(Num_robot_makers, 0);
  // This is an index and not a count: 0 leaves slot 0 as the only one in range.
  EXPECT_EQ(Highest_object_index, 0);
  // The unchanged level still loads after a refused one.
  levelfix::Warnings.clear();
  minebuild::Mine good = levelfix::sample_mine();
  EXPECT_EQ(load(levelbuild::level_bytes(good, levelfix::sample_level(good))), LEVEL_READ_OK)
      << warnings();
  EXPECT_EQ(warnings(), "");
}

// ValuesIn copies the rows, and the lambda names the cases, giving
// Table/LevelRefusals.RefusedWithAWarning/CutHeader for example.
INSTANTIATE_TEST_SUITE_P(Table, LevelRefusals, ::testing::ValuesIn(Corruptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
