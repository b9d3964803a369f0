// Level files: every record kind read back, the version table, the
// corrections of the reader and the file-name helpers.
#include "main/mine/level.h"

#include <gtest/gtest.h>

#include "level_fixture.h"
#include "main/game/flicker.h"
#include "main/game/slide.h"
#include "main/mine/lighting.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"

namespace {

using levelfix::LevelTest;

// A failure inside this helper is reported at the helper's own line, so the text passed in is what
// tells one vector from another.
void expect_vector(const vector& got, const vector& want, const char* what) {
  EXPECT_EQ(got.x, want.x) << what;
  EXPECT_EQ(got.y, want.y) << what;
  EXPECT_EQ(got.z, want.z) << what;
}

TEST_F(LevelTest, EveryRecordKindReadsBack) {
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  // Set to a stale value on purpose, so that the 0 expected below shows that loading a level marks
  // the masks as no longer valid.
  Slide_masks_ready = 1;
  ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
  EXPECT_EQ(warnings(), "");
  EXPECT_EQ(Slide_masks_ready, 0);
  EXPECT_STREQ(Level_file_name, "test.rl2");
  EXPECT_EQ(Gamesave_current_version, 8);
  EXPECT_STREQ(Current_level_palette, "groupa.256");
  EXPECT_EQ(Reactor_explosion_time, 45);
  EXPECT_EQ(Reactor_strength, 300);
  ASSERT_EQ(Num_flickering_lights, 1);
  EXPECT_EQ(Flickering_lights[0].segnum, 2);
  EXPECT_EQ(Flickering_lights[0].mask, 0xf0f0f0f0u);
  EXPECT_EQ(Flickering_lights[0].timer, F1_0 / 2);
  EXPECT_EQ(Flickering_lights[0].delay, F1_0 / 4);
  EXPECT_EQ(Secret_return_segment, 3);
  expect_vector(Secret_return_orient.up, {0, F1_0, 0}, "secret up");
  expect_vector(Secret_return_orient.forward, {0, 0, F1_0}, "secret forward");
  EXPECT_STREQ(Current_level_name, "Test level");
  ASSERT_EQ(Num_level_model_names, 2);
  EXPECT_STREQ(Level_model_names[1], "nothing.pof");

  // The mine.
  ASSERT_EQ(Num_vertices, static_cast<int>(m.verts.size()));
  ASSERT_EQ(Num_segments, static_cast<int>(m.segs.size()));
  EXPECT_EQ(Highest_segment_index, Num_segments - 1);
  for (int i = 0; i < Num_vertices; i++)
    expect_vector(Mine_vertices[i], m.verts[static_cast<size_t>(i)], "vertex");
  for (int s = 0; s < Num_segments; s++) {
    const minebuild::Seg& want = m.segs[static_cast<size_t>(s)];
    const segment& seg = Segment_table[s];
    for (int c = 0; c < 8; c++) EXPECT_EQ(seg.verts[c], want.v[static_cast<size_t>(c)]);
    for (int k = 0; k < 6; k++) {
      EXPECT_EQ(seg.children[k], want.children[static_cast<size_t>(k)]) << s << " " << k;
      const minebuild::SideData& d = want.sides[static_cast<size_t>(k)];
      const side& sd = seg.sides[k];
      EXPECT_EQ(sd.wall, d.wall) << s << " " << k;
      // An opening without a wall keeps no texture, overlay or corners. The reader must leave
      // zeros there, whatever the sample mine holds for that side.
      if (want.children[static_cast<size_t>(k)] != -1 && d.wall == -1) {
        EXPECT_EQ(sd.texture, 0);
        EXPECT_EQ(sd.overlay, 0);
        EXPECT_EQ(sd.corners[2].u, 0);
        continue;
      }
      EXPECT_EQ(sd.texture, d.texture) << s << " " << k;
      EXPECT_EQ(sd.overlay, d.overlay) << s << " " << k;
      for (int c = 0; c < 4; c++) {
        EXPECT_EQ(sd.corners[c].u, d.corners[static_cast<size_t>(c)].u);
        EXPECT_EQ(sd.corners[c].v, d.corners[static_cast<size_t>(c)].v);
        EXPECT_EQ(sd.corners[c].l, d.corners[static_cast<size_t>(c)].l);
      }
    }
  }
  EXPECT_EQ(Segment_extras[4].special, SEGMENT_SPECIAL_REACTOR);
  EXPECT_EQ(Segment_extras[4].static_light, F1_0 / 3);
  EXPECT_EQ(Segment_extras[7].special, SEGMENT_SPECIAL_ROBOT_MAKER);
  // Stations in segment order: fuel 0, reactor 1, the maker 2.
  ASSERT_EQ(Num_stations, 3);
  EXPECT_EQ(Station_table[0].segnum, 3);
  EXPECT_EQ(Station_table[1].type, SEGMENT_SPECIAL_REACTOR);
  EXPECT_EQ(Segment_extras[7].station, 2);
  // Makers are numbered on their own, so the first one is maker 0 although its station is number
  // 2.
  EXPECT_EQ(Segment_extras[7].maker, 0);
  // The reactor's segment has no water of its own: ambient flags are computed.
  EXPECT_EQ(Segment_extras[4].ambient, 0);

  // Objects: in file order, linked into their segments, corrected by type.
  EXPECT_EQ(Highest_object_index, 6);
  EXPECT_EQ(Objects_in_use, 7);
  EXPECT_EQ(Level_robot_count, 1);
  EXPECT_EQ(Level_player_starts, 1);
  const object& player = Object_table[0];
  EXPECT_EQ(player.type, OBJECT_TYPE_PLAYER);
  EXPECT_EQ(player.signature, 0);
  EXPECT_EQ(player.segnum, 0);
  EXPECT_EQ(player.control_type, CONTROL_TYPE_SLEW);
  EXPECT_EQ(player.rtype.pobj_info.model_num, 1);
  EXPECT_EQ(player.size, i2f(2)) << "the ship model's radius";
  EXPECT_EQ(player.mtype.phys_info.mass, i2f(4));
  const object& robot = Object_table[1];
  EXPECT_EQ(robot.signature, 1);
  EXPECT_EQ(robot.id, 3);
  EXPECT_EQ(robot.segnum, 2);
  EXPECT_EQ(robot.contains_type, OBJECT_TYPE_POWERUP);
  EXPECT_EQ(robot.contains_id, 2);
  EXPECT_EQ(robot.ctype.ai_info.behavior, 0x80);
  EXPECT_EQ(robot.ctype.ai_info.flags[3], -1);
  EXPECT_EQ(robot.ctype.ai_info.hide_segment, 2);
  EXPECT_EQ(robot.ctype.ai_info.path_start, -1);
  EXPECT_EQ(robot.ctype.ai_info.path_length, 4);
  EXPECT_EQ(robot.ctype.ai_info.path_index, 2);
  EXPECT_EQ(robot.rtype.pobj_info.model_num, 2) << "the robot type's model";
  EXPECT_EQ(robot.size, i2f(3));
  EXPECT_EQ(robot.mtype.phys_info.mass, i2f(4));
  // A negative angle shows that the sign is kept when the stored angle is read.
  EXPECT_EQ(robot.rtype.pobj_info.anim_angles[2].bank, -200);
  EXPECT_EQ(robot.rtype.pobj_info.subobj_flags, 5);
  EXPECT_EQ(robot.lifeleft, OBJECT_LIFE_IMMORTAL);
  const object& powerup = Object_table[2];
  EXPECT_EQ(powerup.ctype.powerup_info.count, 3);
  // In 16.16 fixed point this is 131072 + 4; the small extra would be lost if the size were
  // rounded to whole units.
  EXPECT_EQ(powerup.size, i2f(2) + 4);
  EXPECT_EQ(powerup.rtype.vclip_info.clip_num, 7);
  EXPECT_EQ(powerup.rtype.vclip_info.framenum, 2);
  EXPECT_EQ(Object_table[3].render_type, RENDER_TYPE_HOSTAGE);
  EXPECT_EQ(Object_table[3].control_type, CONTROL_TYPE_POWERUP);
  EXPECT_EQ(Object_table[4].control_type, CONTROL_TYPE_REACTOR);
  const object& prop = Object_table[5];
  EXPECT_EQ(prop.rtype.pobj_info.model_num, 3) << "level model name MODEL3.POF is slot 3";
  expect_vector(prop.mtype.spin_rate.spin_rate, {F1_0, 0, -F1_0}, "spin");
  EXPECT_EQ(Object_table[6].ctype.light_info.intensity, i2f(3));
  for (int i = 0; i < 7; i++) {
    int s = Object_table[i].segnum;
    bool listed = false;
    // Each segment heads a chain of its objects linked by "next", and -1 ends it. An object with
    // the right segment number that was not linked in would be found by no search of that segment.
    for (int o = Segment_table[s].objects; o != -1; o = Object_table[o].next) listed |= o == i;
    EXPECT_TRUE(listed) << "object " << i << " in segment " << s << "'s list";
  }
  // The slot after the last object must be free and not hold something from an earlier level.
  EXPECT_EQ(Object_table[7].type, OBJECT_TYPE_NONE);

  // Walls, triggers, the reactor's list, the maker, the delta lights.
  ASSERT_EQ(Num_walls, 2);
  const wall& door = Wall_table[0];
  EXPECT_EQ(door.segnum, 0);
  EXPECT_EQ(door.sidenum, 5);
  EXPECT_EQ(door.hit_points, i2f(100));
  EXPECT_EQ(door.type, WALL_TYPE_DOOR);
  EXPECT_EQ(door.flags, WALL_FLAG_DOOR_LOCKED);
  EXPECT_EQ(door.trigger, 0);
  EXPECT_EQ(door.clip_num, 2);
  EXPECT_EQ(door.keys, WALL_KEY_BLUE);
  EXPECT_EQ(door.controlling_trigger, -1);
  // Trigger 0 links to segment 1, side 4, which is the door's far side and holds wall 1, so wall 1
  // gets trigger 0. No trigger links to wall 0, which keeps -1.
  EXPECT_EQ(Wall_table[1].controlling_trigger, 0);
  EXPECT_EQ(Wall_table[1].cloak_value, 5);
  EXPECT_EQ(Wall_table[2].clip_num, -1) << "spare walls cleared";
  ASSERT_EQ(Num_triggers, 2);
  EXPECT_EQ(Trigger_table[0].type, TRIGGER_TYPE_OPEN_DOOR);
  EXPECT_EQ(Trigger_table[0].flags, TRIGGER_FLAG_ONE_SHOT);
  EXPECT_EQ(Trigger_table[0].num_links, 1);
  EXPECT_EQ(Trigger_table[0].value, F1_0);
  EXPECT_EQ(Trigger_table[0].time, -1);
  EXPECT_EQ(Trigger_table[0].side[0], 4);
  // A segment has sides 0 to 5, so 99 is no side at all. The reader keeps the link as it stands
  // and does not drop the trigger.
  EXPECT_EQ(Trigger_table[1].side[0], 99);
  EXPECT_EQ(Reactor_triggers.num_links, 1);
  EXPECT_EQ(Reactor_triggers.side[0], 5);
  ASSERT_EQ(Num_robot_makers, 1);
  EXPECT_EQ(Robot_maker_table[0].robot_flags[0], 6);
  EXPECT_EQ(Robot_maker_table[0].robot_flags[1], 1);
  EXPECT_EQ(Robot_maker_table[0].hit_points, i2f(400));
  EXPECT_EQ(Robot_maker_table[0].interval, i2f(6));
  EXPECT_EQ(Robot_maker_table[0].segnum, 7);
  EXPECT_EQ(Robot_maker_table[0].fuelcen_num, 2) << "the maker segment's station";
  ASSERT_EQ(Num_dl_indices, 1);
  EXPECT_EQ(Dl_indices[0].segnum, 3);
  EXPECT_EQ(Dl_indices[0].sidenum, 1);
  EXPECT_EQ(Dl_indices[0].count, 2);
  ASSERT_EQ(Num_delta_lights, 2);
  EXPECT_EQ(Delta_light_table[1].segnum, 2);
  EXPECT_EQ(Delta_light_table[0].vert_light[3], 32);
  EXPECT_EQ(Light_off_sides[3], 0);
}

// What each version has and what it lacks.
struct VersionCase {
  // The two numbers vary apart from each other: the first goes with the level's header and mine,
  // the second with the section of objects, walls, triggers and makers. One file can be new in one
  // and old in the other.
  int version, game_version;
  bool shareware;
};

class LevelVersions : public LevelTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(LevelVersions, ReadWithTheirDefaults) {
  const VersionCase vc = GetParam();
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  lv.version = vc.version;
  lv.game_version = vc.game_version;
  lv.shareware = vc.shareware;
  // Both numbers are among those that conversion changes. A side with texture 7 is written as 14
  // and must read back as 4, so a reader that skipped the conversion would fail.
  if (vc.version <= 1) {
    // First-generation texture numbers: 14 becomes 4, 0 becomes 43 (no
    // first game's archive); the overlay 12 becomes 12 (with rotation).
    for (minebuild::Seg& s : m.segs)
      for (minebuild::SideData& d : s.sides) d.texture = d.texture % 2 ? 14 : 0;
  }
  // Old static light is stored in 1/4096: keep it representable.
  for (minebuild::Seg& s : m.segs) s.extra.static_light &= ~0xf;
  // With no special segment there is no place for a maker, so the maker and the last trigger,
  // which works it, are taken out too; otherwise they would refer to something the file does not
  // have.
  if (vc.version >= 2 && vc.version < 5) {
    // No special data at all in these versions.
    for (minebuild::Seg& s : m.segs) s.extra.special = 0;
    lv.makers.clear();
    lv.triggers.pop_back();
  }
  // The file's extension goes with the generation of the level, so each case is loaded under the
  // kind of name it would have.
  const std::string name = vc.shareware      ? "level01.skl"
                           : vc.version <= 1 ? "level01.rdl"
                                             : "test.rl2";
  int result = load(levelbuild::level_bytes(m, lv), name);
  ASSERT_EQ(result, LEVEL_READ_OK) << warnings();
  // Reads the file that the load just wrote, so finding the segment count without loading is tried
  // on each version too.
  EXPECT_EQ(level_file_segment_count(name.c_str()), Num_segments);
  EXPECT_EQ(warnings(), "");
  EXPECT_EQ(Gamesave_current_version, vc.version);
  EXPECT_STREQ(Current_level_palette, vc.version >= 2 ? "groupa.256" : "durozi.256");
  // A value missing from an older header takes a default. A version 2 file gives 30 although the
  // sample says 45, and version 3 is the first to give 45.
  EXPECT_EQ(Reactor_explosion_time, vc.version >= 3 ? 45 : 30);
  // A strength of -1 means that the file gave none.
  EXPECT_EQ(Reactor_strength, vc.version >= 4 ? 300 : -1);
  EXPECT_EQ(Num_flickering_lights, vc.version >= 7 ? 1 : 0);
  EXPECT_EQ(Secret_return_segment, vc.version >= 6 ? 3 : 0);
  if (vc.version < 6) {
    // The default orientation is not the sample's: here up is along z and forward along y, while
    // the sample has them the other way round. Mixing up the two cases therefore shows.
    expect_vector(Secret_return_orient.up, {0, 0, F1_0}, "default up");
    expect_vector(Secret_return_orient.forward, {0, F1_0, 0}, "default forward");
  }
  // Textures, converted for the first game's levels.
  for (int s = 0; s < Num_segments; s++)
    for (int k = 0; k < 6; k++) {
      const minebuild::SideData& d = m.segs[static_cast<size_t>(s)].sides[static_cast<size_t>(k)];
      // Openings without a wall have no texture in the file, so there is nothing to convert or
      // compare.
      if (m.segs[static_cast<size_t>(s)].children[static_cast<size_t>(k)] != -1 && d.wall == -1)
        continue;
      int want = vc.version <= 1 ? (d.texture == 14 ? 4 : 43) : d.texture;
      EXPECT_EQ(Segment_table[s].sides[k].texture, want) << s << " " << k;
      EXPECT_EQ(Segment_table[s].sides[k].overlay, d.overlay);
    }
  // Division comes before the mask: 65536 / 3 is 21845, or 0x5555, and clearing the low four bits
  // leaves 0x5550. One step of 1/4096 is 16 in this format, so the value survives the old form
  // unchanged.
  EXPECT_EQ(Segment_extras[4].static_light, F1_0 / 3 & ~0xf);
  EXPECT_EQ(Segment_extras[7].special,
            vc.version >= 2 && vc.version < 5 ? 0 : SEGMENT_SPECIAL_ROBOT_MAKER);
  // Game-data versions.
  const int g = vc.game_version;
  EXPECT_STREQ(Current_level_name, "Test level");
  // Powerup counts are read from game data 25 on; before that a powerup counts as one.
  EXPECT_EQ(Object_table[2].ctype.powerup_info.count, g >= 25 ? 3 : 1);
  EXPECT_EQ(Object_table[1].ctype.ai_info.path_length, 4)
      << "the AI record's extra words of old versions";
  EXPECT_EQ(Object_table[5].rtype.pobj_info.model_num, 3);
  EXPECT_EQ(Num_dl_indices, g >= 29 ? 1 : 0);
  EXPECT_EQ(Num_delta_lights, g >= 29 ? 2 : 0);
  EXPECT_EQ(Trigger_table[0].type, TRIGGER_TYPE_OPEN_DOOR);
  EXPECT_EQ(Trigger_table[0].num_links, 1);
  EXPECT_EQ(Trigger_table[0].seg[0], 1);
  // The one-shot flag is known only from 31 on. An older trigger reads as having no flags,
  // although the sample sets the flag.
  EXPECT_EQ(Trigger_table[0].flags, g >= 31 ? TRIGGER_FLAG_ONE_SHOT : 0);
  // False for versions 2 to 4, where the maker and its trigger were taken out above.
  if (!lv.makers.empty()) {
    EXPECT_EQ(Trigger_table[1].type, TRIGGER_TYPE_ROBOT_MAKER);
    // The second word of robot flags is there from game data 27 on; an older maker must read it as
    // 0 and still find the interval after it in the right place.
    EXPECT_EQ(Robot_maker_table[0].robot_flags[1], g >= 27 ? 1 : 0);
    EXPECT_EQ(Robot_maker_table[0].interval, i2f(6));
  }
  // The reactor's model: the first reactor type's in a first-game level,
  // else its level model name (0: MODEL3.POF, slot 3).
  EXPECT_EQ(Object_table[4].rtype.pobj_info.model_num, vc.version <= 1 ? 4 : 3);
}

INSTANTIATE_TEST_SUITE_P(Table, LevelVersions,
                         ::testing::Values(VersionCase{1, 22, true}, VersionCase{1, 25, false},
                                           VersionCase{2, 26, false}, VersionCase{3, 27, false},
                                           VersionCase{4, 28, false}, VersionCase{5, 29, false},
                                           VersionCase{6, 30, false}, VersionCase{7, 31, false},
                                           VersionCase{8, 32, false}, VersionCase{8, 23, false},
                                           VersionCase{8, 24, false}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so the name is put together from the numbers: version 1 with
                           // data 22 becomes "Level1Data22Shareware".
                           return "Level" + std::to_string(info.param.version) + "Data" +
                                  std::to_string(info.param.game_version) +
                                  (info.param.shareware ? "Shareware" : "");
                         });

// The segment count that a saved game is checked against, read from the
// file without loading it; a cut file or a count past the table gives -1.
TEST_F(LevelTest, TheSegmentCountIsReadWithoutLoading) {
  minebuild::Mine m = levelfix::sample_mine();
  const std::vector<uint8_t> good = levelbuild::level_bytes(m, levelfix::sample_level(m));
  // Bytes 8 to 11 of the header hold the offset of the mine, lowest byte first.
  const size_t mine_at = good[8] | good[9] << 8 | good[10] << 16 | good[11] << 24;
  auto count_of = [this](const std::vector<uint8_t>& b) {
    kvx_test::write_file(dir_.file("count.rl2"), std::string(b.begin(), b.end()));
    return level_file_segment_count("count.rl2");
  };
  // A marker value: it must still be there after the call, since reading the count may not touch
  // the loaded level's tables.
  Highest_segment_index = -1;
  EXPECT_EQ(count_of(good), static_cast<int>(m.segs.size()));
  EXPECT_EQ(Highest_segment_index, -1);
  std::vector<uint8_t> b = good;
  // The count is the two bytes at offsets 3 and 4 of the mine, so cutting the file here leaves its
  // low byte and takes away the high one.
  b.resize(mine_at + 4);
  EXPECT_EQ(count_of(b), -1);
  b = good;
  // One more than the table holds, written low byte first: the smallest count that must be
  // refused.
  b[mine_at + 3] = static_cast<uint8_t>((MAX_SEGMENTS + 1) & 0xff);
  b[mine_at + 4] = static_cast<uint8_t>((MAX_SEGMENTS + 1) >> 8);
  EXPECT_EQ(count_of(b), -1);
  b = good;
  b[8] = b[9] = b[10] = b[11] = 0xff;  // the mine past the file
  EXPECT_EQ(count_of(b), -1);
  // A missing file is an ordinary failure here, while read_level_file ends the program on one.
  EXPECT_EQ(level_file_segment_count("none.rl2"), -1);
}

TEST_F(LevelTest, GameDataResultByVersion) {
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  // The four values sit on both sides of two limits: 21 is refused and 22 is read, 31 is older
  // data and 32 is current.
  for (int g : {21, 22, 31, 32}) {
    lv.game_version = g;
    std::vector<uint8_t> bytes = levelbuild::level_bytes(m, lv);
    int32_t at = bytes[12] | bytes[13] << 8 | bytes[14] << 16 | bytes[15] << 24;
    byte_reader r = byte_reader_over(bytes);
    // Bytes 12 to 15 hold the offset of the game data. The direct call below starts there, on the
    // same bytes that are loaded as a whole first.
    byte_seek(&r, static_cast<size_t>(at));
    int ok = load(bytes);
    EXPECT_EQ(ok, g == 21 ? LEVEL_GAME_DATA_REFUSED : LEVEL_READ_OK) << g;
    // The direct call tells three results apart: -1 for refused, 1 for older data that was read,
    // and 0 for current data. The load above reports both 1 and 0 as success.
    EXPECT_EQ(read_game_data(&r), g == 21 ? -1 : g < 32 ? 1 : 0) << g;
  }
}

TEST_F(LevelTest, TriggerTypesOfOldFlagWords) {
  // Where a word has several bits, one of them decides. 0x0840 holds 0x0800, which alone opens a
  // wall, but 0x0040 makes it a robot maker. 0x1108 holds the bits for closing a wall, a secret
  // exit and an exit, and the exit wins. A word with no known bit opens a door.
  struct Case {
    int word;
    uint8_t type;
  } cases[] = {
      {0x0840, TRIGGER_TYPE_ROBOT_MAKER}, {0x0010, TRIGGER_TYPE_OPEN_DOOR},
      {0x0004, TRIGGER_TYPE_OPEN_DOOR},   {0x0008, TRIGGER_TYPE_EXIT},
      {0x0020, TRIGGER_TYPE_OPEN_DOOR},   {0x0080, TRIGGER_TYPE_ILLUSION_OFF},
      {0x0100, TRIGGER_TYPE_SECRET_EXIT}, {0x0200, TRIGGER_TYPE_ILLUSION_ON},
      {0x0400, TRIGGER_TYPE_UNLOCK_DOOR}, {0x0800, TRIGGER_TYPE_OPEN_WALL},
      {0x1000, TRIGGER_TYPE_CLOSE_WALL},  {0x2000, TRIGGER_TYPE_ILLUSORY_WALL},
      {0x0000, TRIGGER_TYPE_OPEN_DOOR},   {0x1108, TRIGGER_TYPE_EXIT},
  };
  minebuild::Mine m = levelfix::sample_mine();
  // Both versions carry the old flag word and must give the same types from it.
  for (int g : {29, 30}) {
    levelbuild::Level lv = levelfix::sample_level(m);
    lv.game_version = g;
    lv.triggers.clear();
    for (const Case& c : cases) {
      levelbuild::Trigger t;
      t.flags_word = c.word;
      t.t.num_links = 1;
      t.t.seg[0] = 2;
      t.t.side[0] = 1;
      // A value that is neither 0 nor -1, so that finding it again shows the fields after the flag
      // word are read from the right place.
      t.t.time = 7;
      lv.triggers.push_back(t);
    }
    ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
    for (size_t i = 0; i < std::size(cases); i++) {
      EXPECT_EQ(Trigger_table[i].type, cases[i].type)
          << std::hex << cases[i].word << " g " << std::dec << g;
      // The word is used up in finding the type; none of its bits may be left in the new flags.
      EXPECT_EQ(Trigger_table[i].flags, 0);
      EXPECT_EQ(Trigger_table[i].time, 7);
      EXPECT_EQ(Trigger_table[i].num_links, 1);
    }
  }
}

TEST_F(LevelTest, ReaderCorrections) {
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  // An id past the last robot type wraps round by the number of types, so the number of types plus
  // 3 comes back as 3.
  lv.objects[1].id = static_cast<uint8_t>(Num_robot_types + 3);
  object no_move = levelbuild::placed(OBJECT_TYPE_ROBOT, 65, 2, levelfix::centre(m, 2));
  // The trailing numbers here are slots in the object table. The sample level fills 0 to 6, so the
  // first object added is 7.
  lv.objects.push_back(no_move);  // 7
  object vulcan = levelbuild::placed(OBJECT_TYPE_POWERUP, 13, 5, levelfix::centre(m, 5));
  lv.objects.push_back(vulcan);  // 8
  object omega = levelbuild::placed(OBJECT_TYPE_POWERUP, 31, 5, levelfix::centre(m, 5));
  lv.objects.push_back(omega);  // 9
  object odd = levelbuild::placed(OBJECT_TYPE_POWERUP, 45, 5, levelfix::centre(m, 5));
  lv.objects.push_back(odd);  // 10: id past the powerup types
  object mine = levelbuild::placed(OBJECT_TYPE_WEAPON, 51, 1, levelfix::centre(m, 1));
  // Given physics on purpose, so that the mass and the spin flag checked below have a movement
  // record to go to.
  mine.movement_type = MOVEMENT_TYPE_PHYSICS;
  lv.objects.push_back(mine);  // 11
  object named[3];
  for (int i = 0; i < 3; i++) {
    named[i] = levelbuild::placed(OBJECT_TYPE_PROP, 0, 1, levelfix::centre(m, 1));
    named[i].render_type = RENDER_TYPE_MODEL;
    lv.objects.push_back(named[i]);  // 12, 13, 14
  }
  lv.objects[12].rtype.pobj_info.model_num = 1;   // "nothing.pof": no such model, stays 1
  lv.objects[13].rtype.pobj_info.model_num = 2;   // the empty name: stays 2
  lv.objects[14].rtype.pobj_info.model_num = 40;  // past the names: stays 40
  // The stored model number is a position in this list. The three props cover a name that no model
  // has, an empty name and a number past the end; each must keep its number as it was stored.
  lv.model_names = {"MODEL3.POF", "nothing.pof", ""};
  // Two triggers on the door's far wall: the later controls it; a lights
  // trigger never does.
  levelbuild::Trigger later = lv.triggers[0];
  // Number 2 has the same link as trigger 0. With both pointing at wall 1, the later one has to be
  // the wall's controlling trigger.
  lv.triggers.push_back(later);  // 2
  levelbuild::Trigger lights = lv.triggers[0];
  lights.t.type = TRIGGER_TYPE_LIGHTS_ON;
  lv.triggers.push_back(lights);  // 3
  // A wall whose animation puts its frames on the base texture; the other
  // wall names triggers outside the table.
  lv.walls[1].clip_num = 1;
  // The table holds triggers 0 to 3, so 9 is too high, and the -5 below is too low. Both have to
  // become -1, the value for no trigger.
  lv.walls[1].trigger = 9;
  wall third = levelbuild::make_wall(2, 0, WALL_TYPE_ILLUSION);
  third.trigger = -5;
  lv.walls.push_back(third);
  // The wall just added is number 2. A side has to name it, as walls and sides refer to each
  // other.
  m.segs[2].sides[0].wall = 2;
  // A model slot without a name is not what an empty level name means.
  Polygon_model_names[4][0] = '\0';
  // This is the side of wall 1, given overlay texture 3 with a rotation bit. As the wall's
  // animation works on the base texture, the reader must put the animation's texture there, 9 as
  // checked below, and clear the overlay with its rotation.
  m.segs[1].sides[4].overlay = 0x4000 | 3;
  ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
  // All of these corrections are made without a warning.
  EXPECT_EQ(warnings(), "");
  EXPECT_EQ(Object_table[1].id, 3);
  EXPECT_EQ(Object_table[7].movement_type, MOVEMENT_TYPE_NONE);
  EXPECT_EQ(Level_robot_count, 2);
  EXPECT_EQ(Object_table[8].ctype.powerup_info.count, 196);
  EXPECT_EQ(Object_table[9].ctype.powerup_info.count, 65536);
  EXPECT_EQ(Object_table[10].id, 0);
  EXPECT_EQ(Object_table[10].size, i2f(2));
  EXPECT_EQ(Object_table[11].mtype.phys_info.mass, i2f(7));
  EXPECT_EQ(Object_table[11].mtype.phys_info.flags & PHYSICS_FLAG_FREE_SPIN,
            PHYSICS_FLAG_FREE_SPIN);
  EXPECT_EQ(Object_table[11].size, i2f(4)) << "model 3's radius";
  EXPECT_EQ(Object_table[11].type, OBJECT_TYPE_WEAPON) << "a placed mine with the keep bit stays";
  EXPECT_EQ(Object_table[12].rtype.pobj_info.model_num, 1);
  EXPECT_EQ(Object_table[13].rtype.pobj_info.model_num, 2);
  EXPECT_EQ(Object_table[14].rtype.pobj_info.model_num, 40);
  EXPECT_EQ(Wall_table[1].controlling_trigger, 2);
  EXPECT_EQ(Wall_table[1].trigger, -1);
  EXPECT_EQ(Wall_table[2].trigger, -1);
  EXPECT_EQ(Segment_table[1].sides[4].texture, 9);
  EXPECT_EQ(Segment_table[1].sides[4].overlay, 0);
}

TEST_F(LevelTest, ObjectsOutsideTheMineOrOfUnknownTypeAreDropped) {
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  lv.objects[2].segnum = -3;
  // The sample mine has segments 0 to 7, so 8 is the first number past its end.
  lv.objects[3].segnum = 8;
  lv.objects[5].type = 10;
  lv.objects[6].type = 40;
  ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
  for (int i : {2, 3, 5, 6}) {
    EXPECT_EQ(Object_table[i].type, OBJECT_TYPE_NONE) << i;
    EXPECT_EQ(Object_table[i].segnum, -1) << i;
  }
  // Of slots 0 to 6 only 0, 1 and 4 are still in use. The highest index falls back to 4 because 5
  // and 6 were dropped, and three objects remain.
  EXPECT_EQ(Highest_object_index, 4);
  EXPECT_EQ(Objects_in_use, 3);
  // The lowest free slot is handed out first.
  EXPECT_EQ(Object_free_list[Objects_in_use], 2);
  // A dropped object left in a segment's chain would still be visited by everything that walks the
  // chain.
  for (int s = 0; s < Num_segments; s++)
    for (int o = Segment_table[s].objects; o != -1; o = Object_table[o].next)
      EXPECT_NE(Object_table[o].type, OBJECT_TYPE_NONE) << "segment " << s;
  // With no robot types at all a robot cannot be placed.
  Num_robot_types = 0;
  ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
  EXPECT_EQ(Object_table[1].type, OBJECT_TYPE_NONE);
  EXPECT_EQ(Level_robot_count, 0);
}

TEST_F(LevelTest, NamesAreBounded) {
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  // Longer than the reader keeps: 35 characters stay and the other 25 must be read past, or the
  // records that follow would start in the wrong place.
  const std::string long_name(60, 'n');
  for (int g : {30, 31}) {
    lv.game_version = g;
    lv.name = long_name;
    ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
    EXPECT_EQ(std::string(Current_level_name), long_name.substr(0, 35)) << g;
    EXPECT_EQ(Object_table[1].ctype.ai_info.path_length, 4)
        << "the records after the name are in place";
  }
  // Seventeen characters, of which the first twelve are kept.
  lv.model_names = {"abcdefghijklmnopq"};
  lv.game_version = 32;
  ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
  EXPECT_STREQ(Level_model_names[0], "abcdefghijkl");
  // With either of these words in the place of the name count, the level has to load with no model
  // names at all.
  for (int word : {0x614d, 0x5547}) {
    lv.model_count_word = word;
    ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
    EXPECT_EQ(Num_level_model_names, 0);
  }
}

TEST_F(LevelTest, PaletteNamesAreBareShortNames) {
  minebuild::Mine m = levelfix::sample_mine();
  levelbuild::Level lv = levelfix::sample_level(m);
  // An empty line gives the default palette without a warning, and a carriage return at the end is
  // taken off. A name with a path, a drive or too many characters gives the default with a
  // warning.
  struct Case {
    const char* line;
    const char* palette;
    bool warned;
  } cases[] = {
      {"", "durozi.256", false},
      {"frostbit.256", "frostbit.256", false},
      {"frostbit.256\r", "frostbit.256", false},
      {"../x.256", "durozi.256", true},
      {"sub/pal.256", "durozi.256", true},
      {"c:pal.256", "durozi.256", true},
      {"a_very_long_palette_name.256", "durozi.256", true},
  };
  for (const Case& c : cases) {
    // The list gathers over the whole test, so it is emptied here to tell which palette line gave
    // a warning.
    levelfix::Warnings.clear();
    lv.palette = c.line;
    ASSERT_EQ(load(levelbuild::level_bytes(m, lv)), LEVEL_READ_OK) << warnings();
    EXPECT_STREQ(Current_level_palette, c.palette) << c.line;
    EXPECT_EQ(!levelfix::Warnings.empty(), c.warned) << c.line;
    EXPECT_EQ(Reactor_explosion_time, 45)
        << "the fields after the palette line are in place: " << c.line;
    EXPECT_EQ(Num_flickering_lights, 1) << c.line;
  }
}

TEST_F(LevelTest, LevelFileNameMustFit) {
  // The size includes the closing zero, so a name of exactly this many characters is the shortest
  // that does not fit. The file does exist, so the result can only be about its name.
  std::string name(LEVEL_FILE_NAME_SIZE, 'x');
  kvx_test::write_file(dir_.file(name), "x");
  EXPECT_EQ(read_level_file(name.c_str()), LEVEL_NAME_TOO_LONG);
}

// This test sets up its own directory instead of using the fixture. EXPECT_DEATH runs the read in
// a child process and looks for the message on stderr, so stdout is sent there first.
TEST(LevelDeathTest, MissingFileIsFatal) {
  kvx_test::scratch_dir dir;
  cfile_set_hog_dir(dir.str().c_str());
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), read_level_file("absent.rl2")),
               "Can't open file <absent.rl2>");
}

TEST(LevelFileNames, Extensions) {
  // Sixteen bytes with the closing zero. "verylongname12.HXM" has 18 characters, so it must fail,
  // return 0 and leave an empty string and not a cut name.
  char out[16];
  struct Case {
    const char* name;
    const char* ext;
    // The short form also ends the name at a space and keeps three letters of the extension, so "a
    // b.rl2" gives "a.pog" and "pogs" gives "pog". A dot in first place does not begin an
    // extension. Both forms cut at the first dot after that, so "a.b.c" becomes "a.x", and both
    // take the extension with or without its own dot.
    bool short_form;
    const char* want;
    int ok;
  } cases[] = {
      {"level01.rl2", ".HXM", true, "level01.HXM", 1},
      {"x", "pog", true, "x.pog", 1},
      {"a b.rl2", "pog", true, "a.pog", 1},
      {".hidden", "pogs", true, ".hidden.pog", 1},
      {"level01.rl2", "END", false, "level01.END", 1},
      {"level01", ".txb", false, "level01.txb", 1},
      {"a.b.c", "x", false, "a.x", 1},
      {"verylongname12.rl2", "HXM", true, "", 0},
      {"verylongname12.rl2", "txb", false, "", 0},
  };
  for (const Case& c : cases) {
    int ok = c.short_form ? filename_set_short_extension(out, sizeof out, c.name, c.ext)
                          : filename_set_extension(out, sizeof out, c.name, c.ext);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_STREQ(out, c.want) << c.name;
  }
  // A name whose cut would come after 122 characters stays a plain copy.
  std::string long_name(130, 'q');
  char big[200];
  // Counts as success although no extension was added.
  EXPECT_EQ(filename_set_short_extension(big, sizeof big, long_name.c_str(), "pog"), 1);
  EXPECT_EQ(std::string(big), long_name);
  // The same plain copy fails when the buffer is too small for it: 130 characters do not go into
  // 16 bytes.
  EXPECT_EQ(filename_set_short_extension(out, sizeof out, long_name.c_str(), "pog"), 0);
}

}  // namespace
