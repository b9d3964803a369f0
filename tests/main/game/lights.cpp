// Flickering lights and sliding textures on a small test mine.
#include <gtest/gtest.h>

#include "../mine/mine_builder.h"
#include "main/assets/gamedata.h"
#include "main/game/flicker.h"
#include "main/game/gametime.h"
#include "main/game/slide.h"
#include "main/mine/lighting.h"
#include "main/mine/segment.h"

namespace {

constexpr int LIT_TEXTURE = 2, DARK_TEXTURE = 1, SLIDING_TEXTURE = 3;

class MineEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    minebuild::Mine m = minebuild::corridor(3);
    for (auto& s : m.segs)
      for (auto& side : s.sides) side.texture = DARK_TEXTURE;
    m.segs[0].sides[0].texture = LIT_TEXTURE;
    m.segs[1].sides[1].texture = SLIDING_TEXTURE;
    m.connect();
    m.install();
    NumTextures = 4;
    for (int t = 0; t < NumTextures; t++) Texture_info[t] = {};
    Texture_info[LIT_TEXTURE].light = F1_0 / 2;
    Texture_info[SLIDING_TEXTURE].slide_u = 256;  // 1.0 a second
    Texture_info[SLIDING_TEXTURE].slide_v = -128;
    light_off_sides_clear();
    Num_flickering_lights = 0;
    Slide_masks_ready = 0;
    Last_frame_time = F1_0 / 10;
  }
  flickering_light& add_light(int seg, int side, uint32_t mask, fix delay) {
    flickering_light& fl = Flickering_lights[Num_flickering_lights++];
    fl = {static_cast<int16_t>(seg), static_cast<int16_t>(side), mask, 0, delay};
    return fl;
  }
  static bool off(int seg, int side) { return Light_off_sides[seg] & (1 << side); }
};

TEST_F(MineEffects, AFlickeringLightStepsByItsMask) {
  // Each step rotates the mask left; its new bit 0 switches the side.
  flickering_light& fl = add_light(0, 0, 0x40000001u, F1_0 / 4);
  fl.timer = F1_0 / 20;
  flicker_lights_frame();  // 0.05 - 0.1 < 0: one step, the timer + 0.25
  EXPECT_EQ(fl.timer, F1_0 / 20 - F1_0 / 10 + F1_0 / 4);
  EXPECT_EQ(fl.mask, 0x80000002u);
  EXPECT_TRUE(off(0, 0));
  // Two frames of 0.1 leave a timer of 1/65536, not yet negative.
  flicker_lights_frame();
  flicker_lights_frame();
  EXPECT_EQ(fl.timer, 1);
  EXPECT_EQ(fl.mask, 0x80000002u);
  flicker_lights_frame();  // the top bit comes round
  EXPECT_EQ(fl.mask, 0x00000005u);
  EXPECT_FALSE(off(0, 0));
}

TEST_F(MineEffects, DisabledUndrawnUnlitAndBadLightsDoNotStep) {
  flickering_light& disabled = add_light(0, 0, 0xAAAAAAAAu, F1_0 / 20);
  flickering_light& unlit = add_light(1, 0, 0xAAAAAAAAu, F1_0 / 20);
  flickering_light& open_side = add_light(0, 5, 0xAAAAAAAAu, F1_0 / 20);  // toward segment 1
  flickering_light& no_delay = add_light(0, 0, 0xAAAAAAAAu, 0);
  flickering_light& negative = add_light(0, 0, 0xAAAAAAAAu, -F1_0);
  flickering_light& outside = add_light(40, 0, 0xAAAAAAAAu, F1_0);
  EXPECT_EQ(light_flicker_disable(0, 0), 0);
  for (int f = 0; f < 3; f++) flicker_lights_frame();
  EXPECT_EQ(disabled.timer, FLICKER_DISABLED);
  EXPECT_EQ(unlit.mask, 0xAAAAAAAAu);
  EXPECT_EQ(unlit.timer, 0);
  EXPECT_EQ(open_side.mask, 0xAAAAAAAAu);
  // A light that could never catch up with the frame is switched off.
  EXPECT_EQ(no_delay.timer, FLICKER_DISABLED);
  EXPECT_EQ(negative.timer, FLICKER_DISABLED);
  EXPECT_EQ(outside.timer, FLICKER_DISABLED);
  EXPECT_FALSE(off(0, 0));
  // Enabling restarts the first light of the side: it steps next frame.
  EXPECT_EQ(light_flicker_enable(0, 0), 0);
  EXPECT_EQ(disabled.timer, 0);
  flicker_lights_frame();
  EXPECT_EQ(disabled.mask, 0x55555555u);
  EXPECT_FALSE(off(0, 0));
  // A side with no light listed: nothing happens.
  EXPECT_EQ(light_flicker_disable(2, 3), 2);
}

TEST_F(MineEffects, ALightFarBehindCatchesUpInOneStep) {
  flickering_light& fl = add_light(0, 0, 0x1u, 1);
  fl.timer = -F1_0 * 1000;
  flicker_lights_frame();
  EXPECT_GE(fl.timer, 0);
  EXPECT_LT(fl.timer, 1);
}

TEST_F(MineEffects, SlidingTexturesMoveAndShiftByWholeUnits) {
  side& s = Segment_table[1].sides[1];
  const uvl start[4] = {s.corners[0], s.corners[1], s.corners[2], s.corners[3]};
  slide_textures_frame();
  EXPECT_EQ(Slide_masks_ready, 1);
  EXPECT_EQ(Slide_side_masks[1], 1 << 1);
  EXPECT_EQ(Slide_side_masks[0], 0);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(s.corners[k].u, start[k].u + fix_mul(F1_0 / 10, 256 << 8)) << k;
    EXPECT_EQ(s.corners[k].v, start[k].v + fix_mul(F1_0 / 10, -128 << 8)) << k;
  }
  // Past 2.0 every corner goes back by exactly 1.0: the differences stay.
  for (int f = 0; f < 30; f++) slide_textures_frame();
  for (int k = 0; k < 4; k++) {
    EXPECT_LE(s.corners[k].u, 2 * F1_0 + F1_0 / 10) << k;
    EXPECT_GE(s.corners[k].v, -2 * F1_0 - F1_0 / 10) << k;
    EXPECT_EQ(s.corners[k].u - s.corners[0].u, start[k].u - start[0].u) << k;
    EXPECT_EQ(s.corners[k].v - s.corners[0].v, start[k].v - start[0].v) << k;
  }
  // A texture number past the textures in use neither slides nor lights,
  // whatever the table holds beyond them.
  Texture_info[5].slide_u = 256;
  Texture_info[5].light = F1_0;
  s.texture = 5;
  const uvl before = s.corners[0];
  Slide_masks_ready = 0;
  slide_textures_frame();
  EXPECT_EQ(Slide_side_masks[1], 0);
  EXPECT_EQ(s.corners[0].u, before.u);
  Segment_table[0].sides[0].texture = 5;
  flickering_light& fl = add_light(0, 0, 0x2u, F1_0 / 20);
  flicker_lights_frame();
  EXPECT_EQ(fl.mask, 0x2u);
}

}  // namespace
