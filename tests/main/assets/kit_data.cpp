// The kit's whole data set loads through the game's readers with no
// warning, and every bitmap, model and sound of it is usable.
#include "asset_fixture.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/sounddata.h"
#include "main/assets/weaponinfo.h"
#include "platform/digi.h"

namespace {

// Runs the game's own start-up on the kit's data and checks the tables it fills. `SetUp` points
// the file system at the kit and counts warnings, each test then calls `piggy_startup` itself, and
// `TearDown` shuts down even when an ASSERT ended the test early. The sample rate is a global that
// start-up depends on, so tests that care about it set it beforehand.
class KitData : public ::testing::Test {
 protected:
  void SetUp() override {
    cfile_set_hog_dir(KVX_DATA_DIR);
    fixture::set_args({});
    fixture::count_warnings();
  }
  void TearDown() override {
    piggy_shutdown();
    clear_warning_hook();
  }
};

TEST_F(KitData, LoadsWithoutWarningAndEveryTableIsFilled) {
  Sound_sample_rate = 11025;
  polymodel_table_init();
  ASSERT_EQ(piggy_startup(), 1);
  piggy_load_sound_data();
  EXPECT_EQ(fixture::Warnings, 0) << fixture::Last_warning;
  EXPECT_EQ(Piggy_ham_version, 3);
  EXPECT_STREQ(Piggy_pig_name, "durozi.pig");
  EXPECT_GT(NumTextures, 40);
  EXPECT_GE(Num_vclips, 96);  // clips 2, 10, 61, 62 and 95 have fixed roles
  EXPECT_EQ(Num_weapon_types, 62);
  EXPECT_GE(Num_powerup_types, 46);
  EXPECT_GT(Num_robot_types, 0);
  EXPECT_GT(Num_robot_joints, 0);
  EXPECT_GT(Num_wall_anims, 0);
  EXPECT_GT(Num_effects, 0);
  EXPECT_EQ(Num_cockpits, 6);
  EXPECT_GE(Num_gauge_bitmaps, 72);
  EXPECT_EQ(Num_reactor_types, 1);
  // Both exit model numbers lie one past the last loaded model, so they index no model at this
  // point. The marker model, in contrast, must be a real one.
  EXPECT_EQ(Exit_model, Num_polygon_models);
  EXPECT_EQ(Destroyed_exit_model, Num_polygon_models);
  ASSERT_GE(Marker_model, 0);
  ASSERT_LT(Marker_model, Num_polygon_models);
  EXPECT_GT(Piggy_sound_count, 20);
  // `Sound_map` leads from a game sound number to an index in `Piggy_sounds`. Unmapped numbers are
  // skipped, since they must not be used as an index.
  for (int g = 0; g < MAX_GAME_SOUNDS; g++)
    if (Sound_map[g] != SOUND_MAP_NONE) {
      const game_sound& s = Piggy_sounds[Sound_map[g]];
      EXPECT_GT(s.length, 0) << g;
      EXPECT_NE(s.data, nullptr) << g;
    }
  // Every robot explodes with clips and sounds of its own; some break up
  // through a dying model, some leave a wreck.
  int dying = 0, dead = 0;
  for (int r = 0; r < Num_robot_types; r++) {
    const robot_info& ri = Robot_info[r];
    EXPECT_GE(ri.exp1_vclip, 0) << r;
    EXPECT_LT(ri.exp2_vclip, Num_vclips) << r;
    EXPECT_GE(ri.exp2_sound, 0) << r;
    // Each comparison adds 0 or 1, and -1 means that the model has no such partner.
    dying += Dying_model_nums[ri.model_num] != -1;
    dead += Dead_model_nums[ri.model_num] != -1;
  }
  EXPECT_GT(dying, 0);
  EXPECT_GT(dead, 0);
  // The fixed weapon roles.
  EXPECT_EQ(Weapon_info[17].child, 19);
  EXPECT_EQ(Weapon_info[38].child, 47);
  EXPECT_EQ(Weapon_info[37].render_type, WEAPON_RENDER_MODEL);
  // The player's ship is a real model with textures.
  const polygon_model& ship = Polygon_model_table[Player_ship->model_num];
  EXPECT_GT(ship.n_textures, 0);
  EXPECT_GT(ship.rad, 0);
}

TEST_F(KitData, EveryBitmapPagesInAndDecodes) {
  ASSERT_EQ(piggy_startup(), 1);
  // Entry 0 is the placeholder and is not read from the archive. Each bitmap is checked right
  // after its own load, because a later load may flush the cache and page it out again.
  for (int i = 1; i < Piggy_bitmap_count; i++) {
    piggy_make_bitmap_resident(static_cast<bitmap_ref>(i));
    const bitmap& bm = Piggy_bitmaps[i];
    ASSERT_FALSE(bm.flags & BITMAP_PAGED_OUT) << Piggy_bitmap_names[i];
    ASSERT_GT(bm.w, 0);
    ASSERT_GT(bm.h, 0);
    if (bm.flags & BITMAP_RLE) {
      // The data starts with its total size, lowest byte first. The top byte is widened to
      // unsigned before the shift, as a value of 128 or more would not fit a signed int. The size
      // may not exceed the raw pixels, 4096 for a 64 x 64 bitmap.
      uint32_t total =
          bm.data[0] | bm.data[1] << 8 | bm.data[2] << 16 | static_cast<uint32_t>(bm.data[3]) << 24;
      ASSERT_LE(total, static_cast<uint32_t>(bm.w) * bm.h) << Piggy_bitmap_names[i];
    }
  }
  // Animation frames are registered under their frame names.
  EXPECT_NE(piggy_bitmap_by_name("door01#3"), 0);
  EXPECT_NE(piggy_bitmap_by_name("EXP01#7"), 0);
  // A result of 0 means not found; it is also the placeholder's index.
  EXPECT_EQ(piggy_bitmap_by_name("door01#9"), 0);
  // Every texture is a 64 x 64 wall texture.
  for (int t = 0; t < NumTextures; t++) {
    EXPECT_EQ(Piggy_bitmaps[Texture_bitmaps[t]].w, 64);
    EXPECT_EQ(Piggy_bitmaps[Texture_bitmaps[t]].h, 64);
  }
}

TEST_F(KitData, TwentyTwoKilohertzSoundsAreTwiceAsLong) {
  Sound_sample_rate = 11025;
  ASSERT_EQ(piggy_startup(), 1);
  std::vector<int> lengths;
  // The lengths are copied out because the second start-up fills `Piggy_sounds` anew.
  for (int i = 0; i < Piggy_sound_count; i++) lengths.push_back(Piggy_sounds[i].length);
  piggy_shutdown();
  Sound_sample_rate = 22050;
  ASSERT_EQ(piggy_startup(), 1);
  // This must hold before the loop, which indexes `lengths` by the new count.
  ASSERT_EQ(static_cast<int>(lengths.size()), Piggy_sound_count);
  for (int i = 0; i < Piggy_sound_count; i++)
    EXPECT_NEAR(Piggy_sounds[i].length, 2 * lengths[i], 2);
  // Put back because the rate is a global that outlives the test.
  Sound_sample_rate = 11025;
}

TEST(KitDataDeathTest, MissingGameDataIsFatal) {
  fixture::DataDir dir;
  // With the archive alone present, start-up still has to fail for want of the ham file.
  dir.copy_from_kit("durozi.pig");
  EXPECT_EXIT(
      {
        fixture::fatal_to_stderr();
        fixture::set_args({});
        gamedata_init();
      },
      ::testing::ExitedWithCode(1), "Cannot open pig and/or ham file");
}

}  // namespace
