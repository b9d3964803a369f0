// Effect clips: frames written into the texture and object-bitmap tables,
// several frames in one call, one-shot clips leaving their destroyed
// texture, stopped clips, clips that cannot run, and critical clips.
#include "main/mine/effects.h"

#include <gtest/gtest.h>

#include "main/assets/gamedata.h"
#include "main/game/gametime.h"
#include "main/weapons/reactor.h"
#include "mine_builder.h"

namespace {

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    minebuild::corridor(3).install();
    NumTextures = 50;
    Num_effects = 3;
    for (int i = 0; i < 3; i++) {
      effect_clip& e = Effect_clips[i];
      e = effect_clip{};
      e.vc.num_frames = 4;
      e.vc.frame_time = F1_0 / 4;
      e.vc.play_time = F1_0;
      for (int f = 0; f < 4; f++) e.vc.frames[f] = static_cast<bitmap_ref>(100 * (i + 1) + f);
      e.changing_wall_texture = static_cast<int16_t>(5 + i);
      e.changing_object_texture = -1;
      e.critical_clip = -1;
      e.destroyed_texture = -1;
      e.segment = -1;
    }
    Effect_clips[0].changing_object_texture = 7;
    Reactor_destroyed = 0;
    init_effect_clip_timers();
  }
  static void frame(fix t) {
    Last_frame_time = t;
    animate_effect_clips();
  }
};

TEST_F(Effects, ClipsAdvanceByTheFrameTimeIntoBothTables) {
  frame(F1_0 / 5);
  EXPECT_EQ(Texture_bitmaps[5], 100);
  frame(F1_0 / 10);  // 0.3 s in: frame 1
  EXPECT_EQ(Texture_bitmaps[5], 101);
  EXPECT_EQ(Object_bitmaps[7], 101);
  frame(F1_0 / 2 + F1_0 / 20);  // 0.85 s: three frames, several in one call
  EXPECT_EQ(Texture_bitmaps[5], 103);
  frame(F1_0 / 4);  // wraps to frame 0
  EXPECT_EQ(Texture_bitmaps[6], 200);
}

TEST_F(Effects, AOneShotClipLeavesItsDestroyedTextureTurnedAsTheOverlayWas) {
  effect_clip& e = Effect_clips[1];
  e.flags = EFFECT_ONE_SHOT;
  e.segment = 2;
  e.side = 3;
  e.destroyed_texture = 9;
  Segment_table[2].sides[3].overlay = 0x8000 | 6;
  frame(3 * F1_0 / 4 + 1);
  EXPECT_EQ(Segment_table[2].sides[3].overlay, 0x8000 | 6);
  frame(F1_0 / 4);
  EXPECT_EQ(Segment_table[2].sides[3].overlay, 0x8000 | 9);
  EXPECT_EQ(e.flags & EFFECT_ONE_SHOT, 0);
  EXPECT_EQ(e.segment, -1);
  EXPECT_EQ(e.frame_count, 0);
  // One with no side to leave it on writes nothing.
  e.flags = EFFECT_ONE_SHOT;
  e.segment = -1;
  frame(F1_0);
  EXPECT_EQ(e.flags & EFFECT_ONE_SHOT, 0);
  e.flags = EFFECT_ONE_SHOT;
  e.segment = 1;
  e.side = 0;
  e.destroyed_texture = -1;
  const uint16_t before = Segment_table[1].sides[0].overlay;
  frame(F1_0);
  EXPECT_EQ(Segment_table[1].sides[0].overlay, before);
}

TEST_F(Effects, StoppedClipsAndClipsThatCannotRunStandStill) {
  Effect_clips[0].flags = EFFECT_STOPPED;
  Effect_clips[1].vc.frame_time = 0;
  Effect_clips[2].vc.num_frames = 0;
  Texture_bitmaps[5] = Texture_bitmaps[6] = Texture_bitmaps[7] = 1;
  frame(F1_0);
  EXPECT_EQ(Effect_clips[0].frame_count, 0);
  EXPECT_EQ(Texture_bitmaps[5], 1);
  EXPECT_TRUE(Effect_clips[1].flags & EFFECT_STOPPED) << "a frame time of 0 stops the clip";
  EXPECT_EQ(Texture_bitmaps[6], 1);
  EXPECT_EQ(Texture_bitmaps[7], 1);
  // The level start lets them go again, showing their current frames.
  Effect_clips[0].frame_count = 2;
  reset_effect_clips();
  EXPECT_EQ(Effect_clips[0].flags & EFFECT_STOPPED, 0);
  EXPECT_EQ(Texture_bitmaps[5], 102);
  frame(F1_0 / 4 + 1);
  EXPECT_EQ(Texture_bitmaps[5], 103);
}

TEST_F(Effects, ACriticalClipShowsOnceTheReactorIsDestroyed) {
  Effect_clips[0].critical_clip = 2;
  Effect_clips[2].flags = EFFECT_CRITICAL;
  Texture_bitmaps[7] = 1;
  frame(F1_0 / 4 + 1);
  EXPECT_EQ(Texture_bitmaps[5], 101);
  EXPECT_EQ(Texture_bitmaps[7], 1) << "a critical clip writes nothing of its own";
  Reactor_destroyed = 1;
  frame(F1_0 / 4);
  // The critical clip's frame as it stands when clip 0 is stepped (clip 2
  // is stepped after it in the same pass).
  EXPECT_EQ(Texture_bitmaps[5], 301);
  EXPECT_EQ(Object_bitmaps[7], 301);
  effect_clips_show_first_frame();
  EXPECT_EQ(Texture_bitmaps[5], 100);
  EXPECT_EQ(Texture_bitmaps[7], 1);
  Reactor_destroyed = 0;
}

}  // namespace
