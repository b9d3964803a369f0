// Dynamic lighting: the light one source adds to vertices, headlights,
// gun flashes and their age, the light objects emit, the parity rule, and
// the eased light objects are drawn with.
#include "main/mine/dynlight.h"

#include <gtest/gtest.h>

#include <climits>

#include "main/assets/gamedata.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/render/frame.h"
#include "main/render/renderlist.h"
#include "main/weapons/laser.h"
#include "mine_builder.h"
#include "platform/timer.h"

namespace {

class DynLight : public ::testing::Test {
 protected:
  void SetUp() override {
    minebuild::Mine m = minebuild::corridor(4);
    ASSERT_EQ(m.install(), 0);
    objects_reset_from(1);
    std::fill(std::begin(Dynamic_light), std::end(Dynamic_light), 0);
    for (auto& f : Muzzle_flashes) f = {};
    Player_records[0] = player{};
    Player_num = 0;
    Frames_rendered = 1;  // even vertices (other parity) are recomputed
    Headlight_count = 0;
    Render_list_count = 4;
    for (int i = 0; i < 4; i++) Render_list[i] = static_cast<int16_t>(i);
  }
  void TearDown() override { objects_reset_from(1); }
  // Every vertex of the mine, for the sources that light a list.
  std::vector<int16_t> all_vertices() const {
    std::vector<int16_t> v;
    for (int i = 0; i <= Highest_vertex_index; i++) v.push_back(static_cast<int16_t>(i));
    return v;
  }
};

TEST_F(DynLight, ReachIsSaturatedAndSmallSourcesLightTheirSegmentOnly) {
  EXPECT_EQ(light_reach(F1_0), 64 * F1_0);
  EXPECT_EQ(light_reach(-F1_0), 64 * F1_0);
  EXPECT_EQ(light_reach(INT32_MAX), INT32_MAX);
  EXPECT_EQ(light_reach(INT32_MIN), INT32_MAX);
  // 0.1: reach 6.4, only segment 0's vertices (a vertex of segment 3 next
  // to the source gets nothing).
  const std::vector<int16_t> v = all_vertices();
  const vector at = Mine_vertices[Segment_table[0].verts[0]];
  light_apply_to_vertices(F1_0 / 10, 0, &at, static_cast<int>(v.size()), v.data(), -1);
  for (int c = 0; c < 8; c++) {
    const int n = Segment_table[0].verts[c];
    if (n % 2 == 1) continue;  // not recomputed this frame
    const fix d = vec_distance_quick(&at, &Mine_vertices[n]);
    const fix q = fix_mul(d / 4, d / 4);
    EXPECT_EQ(Dynamic_light[n],
              q < light_reach(F1_0 / 10) ? fix_div(F1_0 / 10, std::max(q, i2f(4))) : 0)
        << n;
  }
  for (int n = 0; n <= Highest_vertex_index; n++) {
    bool in0 = false;
    for (int16_t c : Segment_table[0].verts) in0 |= c == n;
    if (!in0) {
      EXPECT_EQ(Dynamic_light[n], 0) << n;
    }
  }
}

TEST_F(DynLight, ASourceAddsIntensityOverDistanceFromFourOn) {
  // One vertex (even: recomputed at frame 1) at distances 10 and 2.
  int16_t v = 2;
  vector p = Mine_vertices[2];
  p.x += i2f(10);
  light_apply_to_vertices(F1_0, 0, &p, 1, &v, -1);
  EXPECT_NEAR(Dynamic_light[2], F1_0 / 10, 2);
  Dynamic_light[2] = 0;
  p = Mine_vertices[2];
  p.x += i2f(2);
  light_apply_to_vertices(F1_0, 0, &p, 1, &v, -1);
  EXPECT_EQ(Dynamic_light[2], F1_0 / 4);
  // A vertex of the frame's own parity keeps what it had.
  int16_t odd = 3;
  Dynamic_light[3] = 77;
  light_apply_to_vertices(F1_0, 0, &p, 1, &odd, -1);
  EXPECT_EQ(Dynamic_light[3], 77);
}

TEST_F(DynLight, AHeadlightLightsItsConeAtAnyDistance) {
  object& ship = *Local_player_object;
  ship = object{};
  ship.type = OBJECT_TYPE_PLAYER;
  ship.orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
  ship.pos = {0, 0, 0};
  Player_records[0].flags = PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON;
  EXPECT_EQ(object_light_intensity(0), i2f(10));
  EXPECT_EQ(Headlight_count, 1);
  // Straight ahead 1000 away: 10 x 1 / 8; beside: 10 / (10 x d).
  const int16_t v = 2;
  Mine_vertices[2] = {0, 0, i2f(1000)};
  light_apply_to_vertices(i2f(10), 0, &ship.pos, 1, &v, 0);
  EXPECT_NEAR(Dynamic_light[2], F1_0 * 10 / 8, 4);
  Dynamic_light[2] = 0;
  Mine_vertices[2] = {i2f(20), 0, 0};
  light_apply_to_vertices(i2f(10), 0, &ship.pos, 1, &v, 0);
  EXPECT_NEAR(Dynamic_light[2], F1_0 / 20, 4);
  // Objects in the cone get the same light.
  object robot{};
  robot.type = OBJECT_TYPE_ROBOT;
  robot.pos = {0, 0, i2f(50)};
  EXPECT_NEAR(headlight_light_on_object(&robot), F1_0 * 10 / 8, 4);
  robot.type = OBJECT_TYPE_POWERUP;
  EXPECT_EQ(headlight_light_on_object(&robot), 0);
}

TEST_F(DynLight, GunFlashesFadeOverAThirdOfASecondAndOldOnesNeverReturn) {
  EXPECT_EQ(muzzle_flash_age(F1_0, F1_0), 0);
  EXPECT_EQ(muzzle_flash_age(F1_0 + 0x3333, F1_0), 0x3333);
  EXPECT_EQ(muzzle_flash_age(F1_0 + 0x5555, F1_0), MUZZLE_FLASH_LIFE);
  // After a long pause the low 16 bits may look young: the whole age counts.
  EXPECT_EQ(muzzle_flash_age(i2f(100) + 0x100, i2f(3) + 0x80), MUZZLE_FLASH_LIFE);
  EXPECT_EQ(muzzle_flash_age(F1_0, F1_0 + 1), MUZZLE_FLASH_LIFE);
  const fix now = timer_get_fix_seconds();
  Muzzle_flashes[0] = {now - i2f(7) + 0x100, 0, Mine_vertices[1]};  // long ago
  Muzzle_flashes[1] = {now, 0, Mine_vertices[4]};
  const int16_t v = 4;
  muzzle_flashes_light(1, &v);
  EXPECT_EQ(Muzzle_flashes[0].create_time, 0);
  EXPECT_NE(Muzzle_flashes[1].create_time, 0);
  // A fresh flash is just under 3.0 at its own vertex (distance raised to 4).
  EXPECT_GT(Dynamic_light[4], fix_div(9 * (MUZZLE_FLASH_LIFE - F1_0 / 10), i2f(4)));
}

TEST_F(DynLight, ObjectsEmitByTheirType) {
  object& ship = *Local_player_object;
  ship = object{};
  ship.type = OBJECT_TYPE_PLAYER;
  EXPECT_EQ(object_light_intensity(0), i2f(2) + F1_0 / 2);  // at rest
  ship.mtype.phys_info.thrust = {i2f(20), 0, 0};
  EXPECT_EQ(object_light_intensity(0), i2f(5) + F1_0 / 2);
  object& o = Object_table[5];
  o = object{};
  o.type = OBJECT_TYPE_DEBRIS;
  EXPECT_EQ(object_light_intensity(5), F1_0 / 4);
  o.type = OBJECT_TYPE_LIGHT;
  o.ctype.light_info.intensity = i2f(3);
  EXPECT_EQ(object_light_intensity(5), i2f(3));
  o.type = OBJECT_TYPE_ROBOT;
  o.id = 2;
  Robot_info[2].lightcast = -2;
  EXPECT_EQ(object_light_intensity(5), -i2f(2));
  o.type = OBJECT_TYPE_FIREBALL;
  o.id = 255;
  EXPECT_EQ(object_light_intensity(5), 0);
  o.id = 3;
  Video_clips[3].light = i2f(2);
  Video_clips[3].play_time = i2f(2);
  o.lifeleft = F1_0;
  EXPECT_EQ(object_light_intensity(5), F1_0);
  o.type = OBJECT_TYPE_MARKER;
  o.lifeleft = i2f(7) + F1_0 / 4;
  EXPECT_EQ(object_light_intensity(5), 2 * F1_0);
  o.type = OBJECT_TYPE_HOSTAGE;
  EXPECT_EQ(object_light_intensity(5), 0);
}

TEST_F(DynLight, ObjectLightEasesTowardItsSegmentUntilTheViewerChanges) {
  object& o = Object_table[4];
  o = object{};
  o.type = OBJECT_TYPE_ROBOT;
  o.signature = 44;
  o.segnum = 1;
  Segment_extras[1].static_light = F1_0 / 5;
  Last_frame_time = F1_0 / 20;
  lighting_set_viewer(Local_player_object);
  lighting_set_viewer(Local_player_object);
  Object_light_signature[4] = 0;
  EXPECT_EQ(object_draw_light(&o, nullptr), F1_0 / 5);  // a new object starts there
  Segment_extras[1].static_light = F1_0;
  EXPECT_EQ(object_draw_light(&o, nullptr), F1_0 / 5 + fix_mul(i2f(4), Last_frame_time));
  for (int i = 0; i < 10; i++) object_draw_light(&o, nullptr);
  EXPECT_EQ(object_draw_light(&o, nullptr), F1_0);
  Segment_extras[1].static_light = 0;
  lighting_set_viewer(&Object_table[7]);  // a new viewer: at once
  EXPECT_EQ(object_draw_light(&o, nullptr), 0);
}

TEST_F(DynLight, AFrameLightsTheListedVerticesOfOneParityFromObjectsThere) {
  object& lamp = Object_table[3];
  lamp = object{};
  lamp.type = OBJECT_TYPE_LIGHT;
  lamp.ctype.light_info.intensity = i2f(1);
  vector c;
  segment_center_point(&c, &Segment_table[2]);
  lamp.pos = c;
  lamp.attached_obj = -1;
  Highest_object_index = 3;
  object_link_to_segment(3, 2);
  Local_player_object->type = OBJECT_TYPE_CAMERA;
  for (int v = 0; v <= Highest_vertex_index; v++) Dynamic_light[v] = 5;
  Frames_rendered = 1;
  dynamic_light_frame();
  int lit = 0;
  for (int v = 0; v <= Highest_vertex_index; v++) {
    if (v % 2 == 1) {
      EXPECT_EQ(Dynamic_light[v], 5) << v;  // kept this frame
    } else {
      lit += Dynamic_light[v] > 0;
    }
  }
  EXPECT_GT(lit, 4);
  EXPECT_EQ(Object_was_lit[3], 1);
  // Taken out of the listed segments, it still lights what is seen.
  Render_list_count = 1;
  object_unlink_from_segment(3);
  object_link_to_segment(3, 3);
  Frames_rendered = 2;
  dynamic_light_frame();
  bool any = false;
  for (int16_t v : Segment_table[0].verts) any |= v % 2 == 1 && Dynamic_light[v] > 0;
  EXPECT_TRUE(any);
  EXPECT_EQ(segment_dynamic_light(0) > 0, true);
}

TEST_F(DynLight, TheHeadlightKeySwitchesOnlyAnOwnedHeadlight) {
  headlight_toggle();
  EXPECT_EQ(Player_records[0].flags, 0u);
  Player_records[0].flags = PLAYER_FLAG_HEADLIGHT;
  headlight_toggle();
  EXPECT_EQ(Player_records[0].flags, PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON);
  headlight_toggle();
  EXPECT_EQ(Player_records[0].flags, PLAYER_FLAG_HEADLIGHT);
}

}  // namespace
