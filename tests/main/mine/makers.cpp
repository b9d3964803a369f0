// Stations and robot makers: what stations give and refill, a robot
// maker's lives and timers, a blocked maker, and a seeded production cycle
// on a kit level that ends with a materialised robot.
#include <gtest/gtest.h>

#include <cstring>

#include "kit_fixture.h"
#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/morph.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "mine_builder.h"
#include "object_fixture.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/error.h"

namespace {

using objfix::centre_of;

// Drives energy stations, repair stations and robot makers by calling their functions directly,
// with the frame time set by hand. The Stations fixture lays a corridor with fuel in segment 1,
// repair in segment 2 and a robot maker in segment 3, which become slots 0, 1 and 2 of
// Station_table. KitMaker instead loads a whole level, fires the trigger that starts a maker, and
// runs frames until a robot appears and finishes morphing. All of this works on global tables, so
// both set the skill, player and mode before they start.
class Stations : public objfix::ObjectTableTest {
 protected:
  void SetUp() override {
    minebuild::corridor(5).install();
    objects_init();
    stations_reset();
    Skill_level = 1;
    Player_num = 0;
    Player_records[0] = player{};
    Game_mode_flags = 0;
    Game_suspend_flags = 0;
    GameTime = 10 * F1_0;
    Last_frame_time = F1_0 / 10;
    // The order of these three calls fixes the slots the tests index: 0 is fuel, 1 repair, 2 the
    // maker.
    station_create_for_segment(1, SEGMENT_SPECIAL_FUEL);
    station_create_for_segment(2, SEGMENT_SPECIAL_REPAIR);
    station_create_for_segment(3, SEGMENT_SPECIAL_ROBOT_MAKER);
    // Comes after the maker exists and the skill is set.
    robot_makers_reset();
  }
};

TEST_F(Stations, FuelAndRepairGiveAtTheirRateAndRefillUnlessLastUsed) {
  // The rate caps the gift: 25 units a second over a tenth of a second is 2.5, however much is
  // asked for. The next request, for 1.0, is under that and is met in full.
  EXPECT_EQ(station_give_energy(&Segment_table[1], 100 * F1_0),
            fix_mul(Last_frame_time, 25 * F1_0));
  EXPECT_EQ(station_give_energy(&Segment_table[1], F1_0), F1_0);
  EXPECT_EQ(station_give_energy(&Segment_table[1], 0), 0);
  EXPECT_EQ(station_give_energy(&Segment_table[2], F1_0), 0) << "a repair station gives no energy";
  EXPECT_EQ(station_give_shields(&Segment_table[2], F1_0), F1_0);
  EXPECT_EQ(station_give_shields(nullptr, F1_0), 0);
  EXPECT_EQ(Station_last_segment, -1);
  // The station last asked does not refill, even once it is left.
  Station_table[0].capacity = Station_table[1].capacity = 10 * F1_0;
  // Segment 4 has no station, so this walks off the fuel station before the repair station is
  // asked last.
  station_give_energy(&Segment_table[1], F1_0);
  station_give_energy(&Segment_table[4], F1_0);
  station_give_shields(&Segment_table[2], F1_0);
  stations_frame();
  // Giving energy takes nothing from capacity. Slot 0 gains a tenth for the frame and ends at
  // 10.1, while slot 1, asked last, stays at 10.
  EXPECT_EQ(Station_table[0].capacity, 10 * F1_0 + F1_0 / 10);
  EXPECT_EQ(Station_table[1].capacity, 10 * F1_0);
}

TEST_F(Stations, AMakerHasThreeLivesBelowTheHighestSkill) {
  station& st = Station_table[2];
  Robot_maker_table[0].robot_flags[0] = 1;
  int activations = 0;
  for (int i = 0; i < 5; i++) {
    robot_maker_trigger(3);
    if (st.enabled) activations++;
    // Switched off by hand so that the next trigger can be counted without running out the timer.
    st.enabled = 0;
  }
  EXPECT_EQ(activations, 3);
  // At skill 1 this is a capacity of 4.0 and a working time of 28 seconds.
  EXPECT_EQ(st.capacity, i2f(Skill_level + 3));
  EXPECT_EQ(st.disable_time, i2f(30 - 2 * Skill_level));
  // At skill 4 all five triggers must work, where skill 1 stopped at three.
  Skill_level = 4;
  robot_makers_reset();
  for (int i = 0; i < 5; i++) {
    robot_maker_trigger(3);
    EXPECT_EQ(st.enabled, 1);
    st.enabled = 0;
  }
  // Its invisible light lives as long as it works: 30 - 2 x skill seconds.
  int lights_skill_1 = 0, lights_skill_4 = 0;
  // The lights of both runs are still in the table and are told apart by lifetime: three of 28
  // seconds and five of 22.
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_LIGHT) {
      lights_skill_1 += Object_table[i].lifeleft == i2f(28);
      lights_skill_4 += Object_table[i].lifeleft == i2f(22);
      EXPECT_EQ(Object_table[i].ctype.light_info.intensity, 8 * F1_0);
    }
  EXPECT_EQ(lights_skill_1, 3);
  EXPECT_EQ(lights_skill_4, 5);
  // A segment without a maker: logged and ignored.
  robot_maker_trigger(1);
  robot_maker_trigger(4);
  robot_maker_trigger(-1);
  EXPECT_EQ(Station_table[0].enabled, 0);
}

TEST_F(Stations, AMakerSwitchesItselfOffAndDisablingStopsIt) {
  station& st = Station_table[2];
  robot_maker_trigger(3);
  // One frame of 30 seconds outlasts the 28 the maker has at skill 1.
  Last_frame_time = i2f(30);
  robot_maker_frame(&st);
  EXPECT_EQ(st.enabled, 0);
  // Uses the second of its three lives, so there is a running maker to disable.
  robot_maker_trigger(3);
  robot_makers_disable();
  EXPECT_EQ(st.enabled, 0);
  EXPECT_EQ(st.disable_time, 0);
}

TEST_F(Stations, ABlockedMakerPushesItsOccupantAndHalvesItsTimer) {
  Robot_maker_table[0].robot_flags[0] = 1;
  Num_robot_types = 1;
  robot_maker_trigger(3);
  station& st = Station_table[2];
  object* ship = Local_player_object;
  ship->pos = centre_of(3);
  // Moving pos alone would leave the ship listed in its old segment, where the maker would not
  // find it.
  object_update_segment(ship);
  ship->shields = Player_records[Player_num].shields = 100 * F1_0;
  ship->movement_type = MOVEMENT_TYPE_PHYSICS;
  ship->mtype.phys_info.mass = 4 * F1_0;
  ship->mtype.phys_info.velocity = {0, 0, 0};
  robot_maker_frame(&st);
  EXPECT_EQ(ship->shields, 96 * F1_0);
  EXPECT_GT(vec_magnitude(&ship->mtype.phys_info.velocity), 0);
  EXPECT_EQ(st.flag, 0);
  // The trigger starts the timer at 1000.0, the frame adds 0.1, and being blocked halves the sum
  // to 500.05.
  EXPECT_EQ(st.timer, (1000 * F1_0 + Last_frame_time) / 2);
}

TEST_F(Stations, TheRecordsLimitsAndMaskBitsPastTheRobotTypes) {
  // Static because the hook is a lambda without captures, and set to 0 separately so that a
  // repeated run starts afresh.
  static int warnings;
  warnings = 0;
  set_warning_hook([](const char*) { warnings++; });
  while (Num_stations < MAX_STATIONS) station_create_for_segment(0, SEGMENT_SPECIAL_FUEL);
  station_create_for_segment(4, SEGMENT_SPECIAL_FUEL);
  station_create_for_segment(4, SEGMENT_SPECIAL_ROBOT_MAKER);
  clear_warning_hook();
  EXPECT_EQ(warnings, 2);
  EXPECT_EQ(Num_stations, MAX_STATIONS);
  // A refused station also loses its segment's special kind, so nothing points to a record that
  // was not made.
  EXPECT_EQ(Segment_extras[4].special, SEGMENT_SPECIAL_NONE);
  EXPECT_EQ(Segment_extras[4].maker, -1);
  // Types the game data lacks are never made.
  Num_robot_types = 3;
  // With three robot types only bits 0 to 2 of the first word count; bit 5 and the whole second
  // word lie past them.
  Robot_maker_table[0].robot_flags[0] = 1 << 5;
  Robot_maker_table[0].robot_flags[1] = 1 << 2;
  robot_maker_trigger(3);
  station& st = Station_table[2];
  // Skips the wait and puts the maker in the stage that ends with a robot, which the ten-second
  // frame then completes.
  st.flag = 1;
  Last_frame_time = 10 * F1_0;
  const int in_use = Objects_in_use;
  robot_maker_frame(&st);
  EXPECT_EQ(Objects_in_use, in_use);
  // The trigger gave 4.0 and 3.0 is left: the attempt costs a unit though no robot came of it.
  EXPECT_EQ(st.capacity, i2f(Skill_level + 2));
  byte_writer w;
  station_save(&w, &st);
  robot_maker_save(&w, &Robot_maker_table[0]);
  ASSERT_EQ(w.bytes.size(), static_cast<size_t>(STATION_RECORD_SIZE + ROBOT_MAKER_RECORD_SIZE));
  // Both records share one stream, so they must be read back in the order they were written.
  byte_reader r = byte_reader_over(w.bytes);
  station back;
  robot_maker rm;
  station_restore(&r, &back);
  robot_maker_restore(&r, &rm);
  EXPECT_EQ(back.capacity, st.capacity);
  EXPECT_EQ(back.center.z, st.center.z);
  EXPECT_EQ(rm.robot_flags[1], 1 << 2);
  EXPECT_EQ(rm.segnum, 3);
}

// ---- On the kit's first level ------------------------------------------------

class KitMaker : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kitfix::start_asset_store(); }
  static void TearDownTestSuite() { piggy_shutdown(); }
};

TEST_F(KitMaker, ASeededCycleMakesARobotThatMaterialisesAndGetsItsControlBack) {
  objects_init();
  ASSERT_EQ(read_level_file("k2kit-1.rl2"), LEVEL_READ_OK);
  Skill_level = 2;
  Player_num = 0;
  Player_records[0] = player{};
  Game_mode_flags = 0;
  Game_suspend_flags = 0;
  robot_makers_reset();
  morph_init_all();
  // The trigger on the water room's way in switches on the maker.
  int maker_trigger = -1;
  for (int t = 0; t < Num_triggers; t++)
    if (Trigger_table[t].type == TRIGGER_TYPE_ROBOT_MAKER) maker_trigger = t;
  ASSERT_NE(maker_trigger, -1);
  EXPECT_EQ(trigger_activate(maker_trigger, 0, 0), 0);
  const int segnum = Trigger_table[maker_trigger].seg[0];
  const int station_num = Segment_extras[segnum].station;
  ASSERT_EQ(Station_table[station_num].enabled, 1);

  // A fixed seed keeps the choice of robot the same from run to run.
  rand_seed(1234);
  Last_frame_time = F1_0 / 20;
  object* made = nullptr;
  bool materialising = false;
  // At 20 frames a second this allows the maker 60 seconds of game time.
  for (int frame = 0; frame < 20 * 60 && !made; frame++) {
    stations_frame();
    if (Station_table[station_num].flag == 1) materialising = true;
    for (int i = 0; i <= Highest_object_index; i++)
      if (Object_table[i].type == OBJECT_TYPE_ROBOT && Object_table[i].matcen_creator != 0)
        made = &Object_table[i];
  }
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(materialising) << "the warp clip played first";
  // The high bit marks a made robot even when the station number is 0: 0x80 is -128 as an int8_t,
  // so the search above for a nonzero value still finds it.
  EXPECT_EQ(made->matcen_creator, static_cast<int8_t>(station_num | 0x80));
  EXPECT_EQ(made->segnum, segnum);
  EXPECT_TRUE(made->id == 0 || made->id == 2) << "a drone or a claw";
  EXPECT_EQ(made->control_type, CONTROL_TYPE_MORPH);
  EXPECT_EQ(made->render_type, RENDER_TYPE_MORPH);
  EXPECT_EQ(Player_records[0].num_robots_level, 1);
  EXPECT_EQ(Station_table[station_num].capacity, i2f(Skill_level + 3) - F1_0);
  // The robot faces the ship.
  vector to_ship;
  vec_normalized_dir(&to_ship, &Local_player_object->pos, &made->pos);
  // Both vectors have unit length, so a dot product this near 1.0 means they point almost the same
  // way.
  EXPECT_GT(vec_dot(&to_ship, &made->orient.forward), F1_0 - 100);

  const morph_slot* slot = morph_find_slot(made);
  ASSERT_NE(slot, nullptr);
  // Copied now, because the slot is given up when the morph ends and the comparison comes after
  // that.
  const auto saved = slot->saved_movement;
  int frames = 0;
  // The limit of 1000 keeps a morph that never ends from hanging the test.
  while (morph_find_slot(made) && frames < 1000) {
    morph_frame(made);
    frames++;
  }
  EXPECT_LT(frames, 1000);
  EXPECT_GT(frames, 5);
  EXPECT_EQ(made->control_type, CONTROL_TYPE_AI);
  EXPECT_EQ(made->movement_type, MOVEMENT_TYPE_PHYSICS);
  EXPECT_EQ(made->render_type, RENDER_TYPE_MODEL);
  EXPECT_EQ(std::memcmp(&made->mtype, &saved, sizeof saved), 0);
  EXPECT_EQ(made->mtype.phys_info.rotvel.x, 0);
  EXPECT_TRUE(made->mtype.phys_info.flags & PHYSICS_FLAG_LEVELLING);
  EXPECT_EQ(made->mtype.phys_info.mass, Robot_info[made->id].mass);
  EXPECT_EQ(made->shields, Robot_info[made->id].strength);
  EXPECT_EQ(made->ctype.ai_info.behavior, Robot_info[made->id].behavior);
  EXPECT_EQ(Robot_ai_state[object_number(made)].mode, 3);
  EXPECT_EQ(objfix::table_problem(), "");
}

}  // namespace
