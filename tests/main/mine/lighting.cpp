// Static lighting: delta lights switched off and on, the spread of a
// light's change to the segments around it, and the ambient-sound flags.
#include "main/mine/lighting.h"

#include <gtest/gtest.h>

#include "main/assets/gamedata.h"
#include "main/mine/dynlight.h"
#include "main/mine/wall.h"
#include "mine_builder.h"

namespace {

constexpr int LIGHT_TEXTURE = 5;
constexpr fix LIGHT = F1_0 / 256;

class Lighting : public ::testing::Test {
 protected:
  void SetUp() override {
    NumTextures = 10;
    for (int i = 0; i < 10; i++) Texture_info[i] = texture_info{};
    Texture_info[LIGHT_TEXTURE].light = LIGHT;
    Texture_info[6].flags = TEXTURE_VOLATILE;
    Texture_info[7].flags = TEXTURE_WATER;
    minebuild::Mine m = minebuild::corridor(6);
    for (minebuild::Seg& s : m.segs)
      for (minebuild::SideData& d : s.sides) d.texture = 0;
    m.install();
    for (int s = 0; s < Num_segments; s++) Segment_extras[s].static_light = F1_0 / 2;
    // The light: segment 0's side 0. Its records light that side and
    // segment 2's side 1.
    Segment_table[0].sides[0].texture = LIGHT_TEXTURE;
    Num_dl_indices = 1;
    Dl_indices[0] = {0, 0, 2, 0};
    Num_delta_lights = 2;
    Delta_light_table[0] = {0, 0, 0, {32, 16, 0, 255}};
    Delta_light_table[1] = {2, 1, 0, {1, 1, 1, 1}};
    light_off_sides_clear();
  }
};

TEST_F(Lighting, OffAndOnAgain) {
  const fix before = Segment_table[0].sides[0].corners[0].l;
  Lighting_viewer = &Object_table[3];
  EXPECT_EQ(restore_side_light(0, 0), 0) << "it is on";
  EXPECT_EQ(subtract_side_light(0, 0), 1);
  EXPECT_EQ(Lighting_viewer, nullptr);
  EXPECT_EQ(Light_off_sides[0], 1);
  const side& s = Segment_table[0].sides[0];
  EXPECT_EQ(s.corners[0].l, before - 32 * 2048);
  EXPECT_EQ(s.corners[1].l, before - 16 * 2048);
  EXPECT_EQ(s.corners[2].l, before);
  EXPECT_EQ(s.corners[3].l, 0) << "stops at 0";
  EXPECT_EQ(Segment_table[2].sides[1].corners[2].l, F1_0 - 2048);
  EXPECT_EQ(subtract_side_light(0, 0), 0) << "already off: nothing changes";
  EXPECT_EQ(s.corners[0].l, before - 32 * 2048);
  EXPECT_EQ(restore_side_light(0, 0), 1);
  EXPECT_EQ(Light_off_sides[0], 0);
  EXPECT_EQ(s.corners[0].l, before);
  EXPECT_EQ(s.corners[3].l, 255 * 2048) << "the full amount comes back";
  EXPECT_EQ(Segment_extras[0].static_light, F1_0 / 2);
}

TEST_F(Lighting, TwoIndexEntriesForOneSideBothApply) {
  Num_dl_indices = 2;
  Dl_indices[1] = {0, 0, 1, 1};
  subtract_side_light(0, 0);
  EXPECT_EQ(Segment_table[2].sides[1].corners[0].l, F1_0 - 2 * 2048);
  // A saved game's switched-off sides are subtracted again over a fresh mine.
  for (int c = 0; c < 4; c++) Segment_table[2].sides[1].corners[c].l = F1_0;
  reapply_subtracted_lights();
  EXPECT_EQ(Segment_table[2].sides[1].corners[0].l, F1_0 - 2 * 2048);
}

TEST_F(Lighting, ChangeSpreadsTwoStepsScaledByDistance) {
  subtract_side_light(0, 0);
  // Segment 0 at distance 0: 16 times the light; 1 at 20.0: 16 / 20; 2 at
  // 40.0: 16 / 40; 3 is three steps away.
  const fix amount = -LIGHT;
  EXPECT_EQ(Segment_extras[0].static_light, F1_0 / 2 + fix_mul(i2f(16), amount));
  EXPECT_EQ(Segment_extras[1].static_light, F1_0 / 2 + fix_mul(fix_div(i2f(16), i2f(20)), amount));
  EXPECT_EQ(Segment_extras[2].static_light, F1_0 / 2 + fix_mul(fix_div(i2f(16), i2f(40)), amount));
  EXPECT_EQ(Segment_extras[3].static_light, F1_0 / 2);
  EXPECT_EQ(Num_light_change_visited, 3);
  restore_side_light(0, 0);
  const fix f1 = fix_div(i2f(16), i2f(20));
  EXPECT_EQ(Segment_extras[0].static_light, F1_0 / 2);
  EXPECT_EQ(Segment_extras[1].static_light, F1_0 / 2 + fix_mul(f1, amount) + fix_mul(f1, LIGHT));
  EXPECT_EQ(Segment_extras[3].static_light, F1_0 / 2);
  // A strong light changes by at most 0xffff; light never goes below 0.
  Texture_info[LIGHT_TEXTURE].light = i2f(1);
  subtract_side_light(0, 0);
  EXPECT_EQ(Segment_extras[0].static_light, 0);
  restore_side_light(0, 0);
  EXPECT_EQ(Segment_extras[0].static_light, 0xffff);
}

TEST_F(Lighting, ChangeStopsAtEightyAndAtClosedSides) {
  minebuild::Mine m = minebuild::corridor(4, i2f(50));
  m.install();
  for (int s = 0; s < Num_segments; s++) Segment_extras[s].static_light = F1_0 / 2;
  Segment_table[0].sides[0].texture = LIGHT_TEXTURE;
  Num_dl_indices = 0;
  subtract_side_light(0, 0);
  EXPECT_NE(Segment_extras[1].static_light, F1_0 / 2) << "50.0 away";
  EXPECT_EQ(Segment_extras[2].static_light, F1_0 / 2) << "100.0 away";
  // A closed door lets nothing past; a side without DRAW changes nothing.
  minebuild::add_door(0, 5, WALL_TYPE_DOOR);
  for (int s = 0; s < Num_segments; s++) Segment_extras[s].static_light = F1_0 / 2;
  restore_side_light(0, 0);
  EXPECT_NE(Segment_extras[0].static_light, F1_0 / 2);
  EXPECT_EQ(Segment_extras[1].static_light, F1_0 / 2);
  Segment_table[0].sides[5].texture = LIGHT_TEXTURE;
  for (int s = 0; s < Num_segments; s++) Segment_extras[s].static_light = F1_0 / 2;
  Segment_table[0].sides[5].wall = -1;
  Lighting_viewer = &Object_table[4];
  side_light_change(0, 5, -1);
  EXPECT_EQ(Segment_extras[0].static_light, F1_0 / 2) << "an open side is not drawn";
  EXPECT_EQ(Lighting_viewer, nullptr);
}

TEST_F(Lighting, SpreadReachesEverySegmentOnceBeyondThirtyTwo) {
  // A centre with six neighbours, each with five more of its own: 37
  // segments within two steps, all at one place.
  minebuild::Mine m;
  for (int i = 0; i < 37; i++) m.box(0, 0, 0, i2f(10), i2f(10), i2f(10));
  m.install();
  int next = 7;
  for (int k = 0; k < 6; k++) {
    int n = 1 + k;
    Segment_table[0].children[k] = static_cast<int16_t>(n);
    Segment_table[n].children[Opposite_side[k]] = 0;
    for (int j = 0; j < 6; j++)
      if (j != Opposite_side[k]) {
        Segment_table[n].children[j] = static_cast<int16_t>(next);
        Segment_table[next].children[Opposite_side[j]] = static_cast<int16_t>(n);
        next++;
      }
  }
  ASSERT_EQ(next, 37);
  for (int s = 0; s < Num_segments; s++) Segment_extras[s].static_light = F1_0 / 2;
  vector c;
  segment_center_point(&c, &Segment_table[0]);
  Num_light_change_visited = 0;
  light_change_spread(&Segment_table[0], &c, -LIGHT, 0);
  EXPECT_EQ(Num_light_change_visited, 37);
  for (int s = 0; s < Num_segments; s++)
    EXPECT_EQ(Segment_extras[s].static_light, F1_0 / 2 - 16 * LIGHT)
        << "segment " << s << " changed once";
}

TEST_F(Lighting, AmbientFlagsNearLavaAndWater) {
  minebuild::Mine m = minebuild::corridor(9);
  m.install();
  Segment_table[0].sides[0].texture = 6;           // lava on a surface of segment 0
  Segment_table[8].sides[1].overlay = 0x4000 | 7;  // water as an overlay
  Segment_table[4].sides[5].texture = 6;           // an open side's texture is not a surface
  Segment_extras[6].ambient = AMBIENT_LAVA;        // stale flags go
  ambient_sound_flags_set();
  const uint8_t want[9] = {AMBIENT_LAVA,
                           AMBIENT_LAVA,
                           AMBIENT_LAVA,
                           AMBIENT_LAVA | AMBIENT_WATER,
                           AMBIENT_LAVA | AMBIENT_WATER,
                           AMBIENT_LAVA | AMBIENT_WATER,
                           AMBIENT_WATER,
                           AMBIENT_WATER,
                           AMBIENT_WATER};
  for (int s = 0; s < 9; s++) EXPECT_EQ(Segment_extras[s].ambient, want[s]) << s;
  // A closed door stops the tagging.
  minebuild::add_door(1, 5, WALL_TYPE_DOOR);
  ambient_sound_flags_set();
  EXPECT_EQ(Segment_extras[1].ambient, AMBIENT_LAVA);
  EXPECT_EQ(Segment_extras[2].ambient & AMBIENT_LAVA, 0);
}

}  // namespace
