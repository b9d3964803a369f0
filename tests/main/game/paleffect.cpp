// The palette effect: its limits, its decay with the one random generator,
// the flash, and the save and restore around menus.
#include "main/game/paleffect.h"

#include <gtest/gtest.h>

#include "main/game/gametime.h"
#include "support/fix.h"

namespace {

class PaletteEffect : public ::testing::Test {
 protected:
  void SetUp() override {
    palette_effects_clear();
    Palette_flash_time = 0;
    Palette_flash_sound_time = 0;
    GameTime = 100 * F1_0;
    rand_seed(1234);
  }
};

TEST_F(PaletteEffect, AddClampsToThirtyOrSixtyDuringAFlash) {
  palette_effect_add(40, -40, 5);
  EXPECT_EQ(Palette_effect_red, 30);
  EXPECT_EQ(Palette_effect_green, -30);
  EXPECT_EQ(Palette_effect_blue, 5);
  palette_effects_clear();
  Palette_flash_time = F1_0;
  palette_effect_add(40, -40, 0);
  palette_effect_add(40, -40, 0);
  EXPECT_EQ(Palette_effect_red, 60);
  EXPECT_EQ(Palette_effect_green, -60);
}

TEST_F(PaletteEffect, DecaysTowardZeroBySixteenUnitsASecond) {
  // At 80 frames a second a unit goes on about one frame in five; at 5
  // frames a second three units go every frame; neither crosses 0.
  struct decay_case {
    fix frame_time;
    int frames, least, most;
  } cases[] = {{819, 400, 60, 100}, {13107, 3, 9, 9}};
  for (const decay_case& c : cases) {
    SetUp();
    Last_frame_time = c.frame_time;
    int dropped = 0;
    for (int f = 0; f < c.frames; f++) {
      palette_effects_clear();
      palette_effect_add(20, -20, 0);
      palette_effect_frame();
      dropped += 20 - Palette_effect_red;
      EXPECT_EQ(Palette_effect_green, -Palette_effect_red);
      EXPECT_EQ(Palette_effect_blue, 0);
    }
    EXPECT_GE(dropped, c.least) << c.frame_time;
    EXPECT_LE(dropped, c.most) << c.frame_time;
  }
  Last_frame_time = 13107;
  palette_effects_clear();
  palette_effect_add(2, -1, 0);
  palette_effect_frame();
  EXPECT_EQ(Palette_effect_red, 0);
  EXPECT_EQ(Palette_effect_green, 0);
}

TEST_F(PaletteEffect, AFlashHoldsTheEffectAndRunsDown) {
  Last_frame_time = 13107;
  Palette_flash_time = F1_0 / 2;
  palette_effect_add(50, 0, 0);
  palette_effect_frame();
  // The first frame starts the flash sound; later ones flicker the red bit
  // and never decay while the flash runs.
  EXPECT_EQ(Palette_flash_sound_time, GameTime);
  EXPECT_EQ(Palette_flash_time, F1_0 / 2 - 13107);
  int frames = 1;
  while (Palette_flash_time) {
    const int before = Palette_effect_red;
    palette_effect_frame();
    EXPECT_EQ(Palette_effect_red, before ^ 1);
    frames++;
  }
  EXPECT_EQ(frames, 3);
  palette_effect_frame();
  EXPECT_LT(Palette_effect_red, 49);
}

TEST_F(PaletteEffect, ResetAndRestoreAroundAMenu) {
  palette_effect_add(10, 20, -5);
  Palette_flash_sound_time = GameTime;
  palette_effect_reset();
  EXPECT_EQ(Palette_effect_red, 0);
  EXPECT_EQ(Palette_effect_green, 0);
  EXPECT_EQ(Palette_effect_blue, 0);
  palette_effect_add(3, 3, 3);
  palette_effect_restore();
  EXPECT_EQ(Palette_effect_red, 10);
  EXPECT_EQ(Palette_effect_green, 20);
  EXPECT_EQ(Palette_effect_blue, -5);
  EXPECT_EQ(Palette_flash_sound_time, 0);
}

}  // namespace
