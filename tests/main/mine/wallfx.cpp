// Blastable walls, cloaking and decloaking walls with their lights,
// illusions, weapons stuck in walls and breaking glass.
#include "main/mine/wallfx.h"

#include <gtest/gtest.h>

#include "main/assets/weaponinfo.h"
#include "main/mine/gameseg.h"
#include "main/render/frame.h"
#include "main/weapons/fireball.h"
#include "wall_fixture.h"

namespace {

using wallfix::WallTest;

// Damage goes in through one face and must show on both. The hit points start at 100 from pair(),
// and the wall's animation decides when it breaks and how.
class Blasting : public WallTest {};

// Each of the four frames covers a quarter of the 100 points. The damage leaves 99, then 74 (under
// 75), then one unit less than 50, then one unit less than 25, where the wall breaks with points
// still left.
TEST_F(Blasting, AFourFrameWallShowsItsDamageAndBreaksBelowAQuarter) {
  const int w = pair(0, WALL_TYPE_BLASTABLE, wallfix::ANIM_BLAST);
  struct {
    fix damage;
    int overlay;
    bool blasted;
  } steps[] = {
      {F1_0, 30, false}, {25 * F1_0, 31, false}, {24 * F1_0 + 1, 32, false}, {25 * F1_0, 33, true}};
  for (const auto& s : steps) {
    wall_damage(&Segment_table[0], 5, s.damage);
    EXPECT_EQ(overlay(0, 5), s.overlay);
    EXPECT_EQ(overlay(1, 4), s.overlay);
    EXPECT_EQ((Wall_table[w].flags & WALL_FLAG_BLASTED) != 0, s.blasted);
  }
  EXPECT_TRUE(Wall_table[w + 1].flags & WALL_FLAG_BLASTED);
  // The subtraction alone would leave just under 25 points, so breaking overwrites them with -1.
  EXPECT_EQ(Wall_table[w].hit_points, -1);
  // Broken: more damage changes nothing.
  wall_damage(&Segment_table[0], 5, 50 * F1_0);
  EXPECT_EQ(Wall_table[w].hit_points, -1);
  EXPECT_EQ(side_pass_flags(&Segment_table[0], 5) & PASS_FLAG_FLY, PASS_FLAG_FLY);
}

// With no frames there is no threshold to break at, so the points must really run out: 100 - 99 =
// 1 holds, and 1 - 2 = -1 breaks.
TEST_F(Blasting, AWallWithoutFramesBreaksWhenItsHitPointsAreGone) {
  for (int anim : {-1, 1}) {
    SCOPED_TRACE(anim);
    Wall_animations[1].num_frames = 0;
    Num_walls = 0;
    const int w = pair(0, WALL_TYPE_BLASTABLE, anim);
    wall_damage(&Segment_table[0], 5, 99 * F1_0);
    EXPECT_FALSE(Wall_table[w].flags & WALL_FLAG_BLASTED);
    wall_damage(&Segment_table[0], 5, 2 * F1_0);
    EXPECT_TRUE(Wall_table[w].flags & WALL_FLAG_BLASTED);
  }
}

TEST_F(Blasting, AnExplodingWallBurstsAndIsBlastedAfterThreeQuarters) {
  // SetUp does not clear the explosion list, so it is done here. The new explosion then lands in
  // slot 0, where the checks look for it.
  wall_explosions_reset();
  const int w = pair(0, WALL_TYPE_BLASTABLE, wallfix::ANIM_EXPLODES);
  // With two frames the limit is half the points, and 100 - 60 = 40 is below it. The wall does not
  // break at once: an explosion record takes over and blasts it later.
  wall_damage(&Segment_table[0], 5, 60 * F1_0);
  EXPECT_EQ(Wall_explosions[0].segnum, 0);
  EXPECT_FALSE(Wall_table[w].flags & WALL_FLAG_BLASTED);
  // The explosions have their own step function, which walls_per_frame() does not stand in for
  // here. It takes its time from Last_frame_time, so each call is a quarter second.
  Last_frame_time = F1_0 / 4;
  for (int i = 0; i < 3; i++) wall_explosions_step();
  // Three steps make exactly 0.75 s, which is not yet past the mark, so the wall still looks
  // whole.
  EXPECT_EQ(overlay(0, 5), 0);
  wall_explosions_step();
  EXPECT_TRUE(Wall_table[w + 1].flags & WALL_FLAG_BLASTED);
  EXPECT_EQ(overlay(1, 4), 35);
  // The fourth step completes one second and frees the slot, marked by segment -1.
  EXPECT_EQ(Wall_explosions[0].segnum, -1);
}

class Cloaking : public WallTest {
 protected:
  int w = 0;
  // The base SetUp comes first, since it installs the mine that pair() needs. The eight corner
  // lights all differ, so a mixed-up corner or face shows in the checks.
  void SetUp() override {
    WallTest::SetUp();
    w = pair(0, WALL_TYPE_CLOSED);
    for (int c = 0; c < 4; c++) {
      Segment_table[0].sides[5].corners[c].l = F1_0 - c * 1000;
      Segment_table[1].sides[4].corners[c].l = F1_0 / 2 + c;
    }
  }
  static fix light(int s, int side, int c) { return Segment_table[s].sides[side].corners[c].l; }
};

// A cloak lasts 1 s in two halves. In the first the wall is still solid and its corner lights sink
// to black; in the second it is of the cloaked type and its cloak value does the fading.
TEST_F(Cloaking, AWallDarkensThenFadesByItsCloakValueThenIsGone) {
  wall_start_cloak(&Segment_table[0], 5);
  ASSERT_EQ(Num_fading_walls, 1);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_CLOAKING);
  EXPECT_EQ(Wall_table[w + 1].state, WALL_STATE_CLOAKING);
  run(F1_0 / 4);
  // A quarter second is halfway through the darkening, so each corner is at half its own light.
  EXPECT_EQ(light(0, 5, 0), F1_0 / 2);
  EXPECT_EQ(light(1, 4, 3), fix_mul(F1_0 / 2 + 3, F1_0 / 2));
  run(F1_0 / 2);
  EXPECT_EQ(Wall_table[w].type, WALL_TYPE_CLOAKED);
  // At 0.75 s the fading is halfway through as well, which gives 16 on both faces.
  EXPECT_EQ(Wall_table[w].cloak_value, 16);
  EXPECT_EQ(Wall_table[w + 1].cloak_value, 16);
  EXPECT_EQ(light(0, 5, 1), F1_0 - 1000) << "the lights are back while the wall fades";
  // The extra frame carries the clock past 1 s, where the wall turns open and its record goes.
  run(F1_0 / 4 + F1_0 / 32);
  EXPECT_EQ(Wall_table[w].type, WALL_TYPE_OPEN);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_CLOSED);
  EXPECT_EQ(Wall_table[w + 1].type, WALL_TYPE_OPEN);
  EXPECT_EQ(Num_fading_walls, 0);
}

TEST_F(Cloaking, ADecloakStartedDuringACloakTurnsBackAndRestoresTheFirstLights) {
  wall_start_cloak(&Segment_table[0], 5);
  // 0.3 s is 9.6 frames, and run() rounds up to 10, so the clock is read back rather than assumed.
  run(3 * F1_0 / 10);
  const fix clock = Fading_walls[0].time;
  ASSERT_LT(light(0, 5, 0), F1_0 / 2);
  wall_start_decloak(&Segment_table[0], 5);
  EXPECT_EQ(Num_fading_walls, 1);
  // The clock is mirrored in the same record: 10/32 s of cloaking becomes 22/32 s of decloaking.
  // The light matches at both, (22/32 - 16/32) * 2 = 0.375, so nothing jumps.
  EXPECT_EQ(Fading_walls[0].time, F1_0 - clock);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_DECLOAKING);
  run(F1_0 / 2);
  EXPECT_EQ(Wall_table[w].state, WALL_STATE_CLOSED);
  EXPECT_EQ(Wall_table[w].type, WALL_TYPE_CLOSED);
  for (int c = 0; c < 4; c++) {
    // The record must keep the lights from before the cloak. Had the reversal stored the current
    // ones, the wall would stay at 0.375 of its brightness.
    EXPECT_EQ(light(0, 5, c), F1_0 - c * 1000) << c;
    EXPECT_EQ(light(1, 4, c), F1_0 / 2 + c) << c;
  }
}

TEST_F(Cloaking, DecloakingBrightensFromBlackAfterHalfASecond) {
  // Both faces start as open walls, the state a finished cloak leaves behind.
  Wall_table[w].type = Wall_table[w + 1].type = WALL_TYPE_OPEN;
  wall_start_decloak(&Segment_table[0], 5);
  run(F1_0 / 4);
  EXPECT_EQ(Wall_table[w].type, WALL_TYPE_CLOAKED);
  EXPECT_EQ(Wall_table[w].cloak_value, 16);
  run(F1_0 / 2);
  EXPECT_EQ(Wall_table[w].type, WALL_TYPE_CLOSED);
  // At 0.75 s the wall is solid again and halfway from black to its stored light, the cloak played
  // in reverse.
  EXPECT_EQ(light(0, 5, 0), F1_0 / 2);
  run(F1_0 / 2);
  EXPECT_EQ(light(0, 5, 0), F1_0);
  EXPECT_EQ(Num_fading_walls, 0);
}

TEST_F(Cloaking, AReversalWithNoRecordMakesOneAndAFullListOpensAtOnce) {
  // The state claims a decloak, but no record exists to turn round. The call must notice this and
  // start a new record with the current lights.
  Wall_table[w].state = Wall_table[w + 1].state = WALL_STATE_DECLOAKING;
  wall_start_cloak(&Segment_table[0], 5);
  ASSERT_EQ(Num_fading_walls, 1);
  EXPECT_EQ(Fading_walls[0].front_wallnum, w);
  EXPECT_EQ(Fading_walls[0].front_light[0], F1_0);
  // Ten fading already: the next cloaking wall is simply gone, the next
  // decloaking one stays.
  Num_fading_walls = MAX_FADING_WALLS;
  const int v = pair(2, WALL_TYPE_CLOSED), u = pair(4, WALL_TYPE_OPEN);
  wall_start_cloak(&Segment_table[2], 5);
  // With no room for a record the fade is skipped and both faces go straight to its end result, so
  // the wall is not stuck in CLOAKING.
  EXPECT_EQ(Wall_table[v].type, WALL_TYPE_OPEN);
  EXPECT_EQ(Wall_table[v + 1].type, WALL_TYPE_OPEN);
  EXPECT_EQ(Wall_table[v].state, WALL_STATE_CLOSED);
  wall_start_decloak(&Segment_table[4], 5);
  EXPECT_EQ(Wall_table[u].state, WALL_STATE_CLOSED);
  EXPECT_EQ(Num_fading_walls, MAX_FADING_WALLS);
  Num_fading_walls = 0;
}

class Illusions : public WallTest {};

TEST_F(Illusions, SwitchingOffLetsStuckWeaponsGoAndOnAgain) {
  const int w = pair(0, WALL_TYPE_ILLUSION);
  // Off is asked for from segment 0 and on from segment 1, each checked on the opposite face:
  // either side switches both. Flying through is allowed in both states, and the flags differ in
  // drawing or seeing past.
  wall_illusion_off(&Segment_table[0], 5);
  EXPECT_TRUE(Wall_table[w + 1].flags & WALL_FLAG_ILLUSION_OFF);
  EXPECT_EQ(wall_doorway_flags(&Segment_table[0], 5), PASS_FLAG_FLY | PASS_FLAG_SEE_PAST);
  wall_illusion_on(&Segment_table[1], 4);
  EXPECT_FALSE(Wall_table[w].flags & WALL_FLAG_ILLUSION_OFF);
  EXPECT_EQ(wall_doorway_flags(&Segment_table[0], 5), PASS_FLAG_FLY | PASS_FLAG_DRAW);
}

class Stuck : public WallTest {
 protected:
  int weapon(uint8_t id = 0, int segnum = 0) {
    vector p;
    segment_center_point(&p, &Segment_table[segnum]);
    return object_create(OBJECT_TYPE_WEAPON, id, segnum, &p, nullptr, F1_0, CONTROL_TYPE_WEAPON,
                         MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
  }
};

// Each call looks at one slot, picked by the frame counter, so a weapon may hang on for some
// frames after its door has moved. Frame 1 is not the turn of slot 0; frame 32 is again.
TEST_F(Stuck, AWeaponInADoorIsLetGoWhenTheDoorMovesAtItsSlotsTurn) {
  pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR);
  const int n = weapon();
  stuck_object_add(&Object_table[n], 0, 5);
  EXPECT_EQ(Num_stuck_objects, 1);
  Frames_rendered = 0;
  stuck_objects_expire_one();
  EXPECT_EQ(Num_stuck_objects, 1) << "closed door, same weapon: it stays";
  Wall_table[0].state = WALL_STATE_OPENING;
  Frames_rendered = 1;
  stuck_objects_expire_one();
  EXPECT_EQ(Num_stuck_objects, 1) << "not its slot's turn";
  Frames_rendered = 32;
  stuck_objects_expire_one();
  EXPECT_EQ(Num_stuck_objects, 0);
  // Letting go does not delete the weapon: it gets 1/8 s to live and dies in the usual way.
  EXPECT_EQ(Object_table[n].lifeleft, F1_0 / 8);
}

TEST_F(Stuck, ReleaseAndClearSpareAWeaponInAReusedSlot) {
  Weapon_info[WEAPON_ID_FLARE] = weapon_info{};
  const int w = pair(0, WALL_TYPE_DOOR, wallfix::ANIM_DOOR);
  const int old = weapon();
  stuck_object_add(&Object_table[old], 0, 5);
  object_delete(old);
  const int reused = weapon();
  // The test needs the new weapon in the old slot. The stuck record then holds the right number
  // for the wrong object, so the number alone must not be trusted.
  ASSERT_EQ(reused, old);
  stuck_objects_release_wall(w);
  EXPECT_EQ(Num_stuck_objects, 0);
  // The record is dropped, but the newcomer keeps its endless life.
  EXPECT_EQ(Object_table[reused].lifeleft, OBJECT_LIFE_IMMORTAL);
  // Clearing: flares die soon, other weapons and reused slots do not.
  const int flare = weapon(WEAPON_ID_FLARE), laser = weapon(3);
  stuck_object_add(&Object_table[flare], 0, 5);
  stuck_object_add(&Object_table[laser], 0, 5);
  stuck_objects_clear();
  EXPECT_EQ(Num_stuck_objects, 0);
  EXPECT_EQ(Object_table[flare].lifeleft, F1_0 / 8);
  EXPECT_EQ(Object_table[laser].lifeleft, OBJECT_LIFE_IMMORTAL);
  // A blasted wall: the weapon dies at once. A full table only logs.
  Wall_table[w].flags |= WALL_FLAG_BLASTED;
  stuck_object_add(&Object_table[laser], 0, 5);
  EXPECT_TRUE(Object_table[laser].flags & OBJECT_FLAG_SHOULD_DIE);
  // Three more adds than the table has slots: the count must stop at the limit.
  for (int i = 0; i < MAX_STUCK_OBJECTS + 3; i++) stuck_object_add(&Object_table[laser], 0, 5);
  EXPECT_EQ(Num_stuck_objects, MAX_STUCK_OBJECTS);
  stuck_objects_init();
}

class Glass : public WallTest {
 protected:
  static constexpr int GLASS = 40, BROKEN = 41;
  // The fixture leaves these fields at 0, which is a valid texture number. Setting them to -1
  // makes GLASS the one texture that can break.
  void SetUp() override {
    WallTest::SetUp();
    Texture_info[GLASS].destroyed_texture = BROKEN;
    Texture_info[GLASS].effect_clip = -1;
    for (int i = 0; i < NumTextures; i++)
      if (i != GLASS) Texture_info[i].effect_clip = Texture_info[i].destroyed_texture = -1;
    Num_effects = 0;
  }
  // The bit above the texture number holds the turn of the overlay, and breaking must swap the
  // number without losing it.
  static void glass_on(int s, int side) { Segment_table[s].sides[side].overlay = 0x4000 | GLASS; }
  int blast_in(int segnum) {
    vector p;
    segment_center_point(&p, &Segment_table[segnum]);
    return object_create(OBJECT_TYPE_WEAPON, 18, segnum, &p, nullptr, F1_0, CONTROL_TYPE_WEAPON,
                         MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
  }
};

TEST_F(Glass, ABigBlastBreaksGlassItCanReachButNotBehindAClosedDoor) {
  pair(2, WALL_TYPE_DOOR, wallfix::ANIM_DOOR);
  glass_on(1, 0);  // one segment from the blast
  glass_on(3, 0);  // behind the closed door
  glass_on(0, 1);  // in the blast's own segment
  const int b = blast_in(1);
  Object_table[b].pos.z += 5 * F1_0;  // toward segment 0
  // The position was changed by hand, so the object's segment has to be brought up to date before
  // the search starts from it.
  object_update_segment(&Object_table[b]);
  shatter_glass_near(&Object_table[b], 100 * F1_0);
  EXPECT_EQ(Segment_table[1].sides[0].overlay, 0x4000 | BROKEN) << "the turn is kept";
  EXPECT_EQ(Segment_table[0].sides[1].overlay, 0x4000 | BROKEN);
  // The blast is large, and the glass is spared because the closed door between segments 2 and 3
  // stops the search.
  EXPECT_EQ(Segment_table[3].sides[0].overlay, 0x4000 | GLASS);
  // Too weak to reach it.
  glass_on(1, 2);
  // The same blast is used again with a reach of 4 instead of 100, on fresh glass, since the first
  // pane is already broken.
  shatter_glass_near(&Object_table[b], 4 * F1_0);
  EXPECT_EQ(Segment_table[1].sides[2].overlay, 0x4000 | GLASS);
}

}  // namespace
