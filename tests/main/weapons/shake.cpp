// Smart mines set off by what comes near, and the shakes of big blasts and
// level tremors.
#include "main/weapons/shake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "main/ai/escort.h"
#include "main/render/frame.h"
#include "scenario.h"

namespace {

using scenario::Scenario;

class Shake : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(4);
    mega_blast_times_clear();
    tremor_reset();
    Tremor_frequency = Tremor_duration = 0;
    Shake_intensity = 0;
    Rumble_active = 0;
    Rumble_next_update = 0;
    Guidebot_object = -1;
    Smart_mine_seen = 1;
    Frames_rendered = 0;
  }
  void TearDown() override {
    Tremor_frequency = Tremor_duration = 0;
    Guidebot_object = -1;
    Scenario::TearDown();
  }
  static vector& spin(object* o) { return o->mtype.phys_info.rotvel; }
  // One frame of shaking from a still ship: the kicks it got.
  static vector kick() {
    spin(Local_player_object) = {0, 0, 0};
    mine_shake_per_frame();
    return spin(Local_player_object);
  }
  // A smart mine lying at pos, fired by parent, `age` old.
  static object* mine(int segnum, const vector& pos, fix age, int parent = 0) {
    object* m = weapon(WEAPON_ID_SMART_MINE, segnum, pos, parent);
    m->lifeleft = Weapon_info[WEAPON_ID_SMART_MINE].lifetime - age;
    return m;
  }
};

TEST_F(Shake, FourBigBlastsAreRememberedForTwoSeconds) {
  constexpr fix STEP = F1_0 / 10;
  for (int i = 0; i < 5; i++) {
    mega_blast_record();
    GameTime += STEP;
  }
  EXPECT_EQ(std::count(Mega_blast_times, Mega_blast_times + MEGA_BLAST_SLOTS, 0), 0);
  EXPECT_EQ(Mega_blast_times[3], scenario::START_TIME + 3 * STEP);
  // Past 2.0 s the oldest entries free up for the next.
  GameTime = scenario::START_TIME + 2 * F1_0 + STEP + 1;
  mega_blast_record();
  EXPECT_EQ(Mega_blast_times[0], GameTime);
  EXPECT_EQ(Mega_blast_times[1], 0);
  EXPECT_EQ(Mega_blast_times[2], scenario::START_TIME + 2 * STEP);
  mega_blast_times_clear();
  EXPECT_EQ(std::count(Mega_blast_times, Mega_blast_times + MEGA_BLAST_SLOTS, 0), MEGA_BLAST_SLOTS);
}

TEST_F(Shake, ABlastShakesHardestAtOnceAndTwoAddUp) {
  EXPECT_EQ(kick().x, 0);
  EXPECT_EQ(Shake_intensity, 0);
  EXPECT_EQ(Shake_pitch_sum, 0);
  mega_blast_record();
  const vector first = kick();
  EXPECT_EQ(Shake_intensity, 16);
  EXPECT_EQ(Rumble_active, 1);
  EXPECT_EQ(Shake_pitch_sum, first.x);
  EXPECT_EQ(first.y, 0);
  // A kick is at most a quarter of its amplitude, 0x3000 at the strongest
  // (k 16) and 0xA800 at the weakest (k 1).
  auto largest = [&](int frames) {
    fix most = 0;
    for (int i = 0; i < frames; i++) {
      const vector k = kick();
      most = std::max({most, std::abs(k.x), std::abs(k.z)});
    }
    return most;
  };
  EXPECT_LE(largest(100), 0x3000 / 4);
  GameTime += F1_0;
  kick();
  EXPECT_EQ(Shake_intensity, 8);
  GameTime += F1_0 - 0x1000;
  kick();
  EXPECT_EQ(Shake_intensity, 1);
  const fix weak = largest(100);
  EXPECT_GT(weak, 0x3000 / 4);
  EXPECT_LE(weak, 0xA800 / 4);
  // A second blast adds its strength.
  mega_blast_record();
  kick();
  EXPECT_EQ(Shake_intensity, 17);
  // Two seconds on both are done; the shake and the rumble stop.
  GameTime += 2 * F1_0;
  EXPECT_EQ(kick().x, 0);
  EXPECT_EQ(Shake_intensity, 0);
  EXPECT_EQ(Rumble_active, 0);
  EXPECT_EQ(std::count(Mega_blast_times, Mega_blast_times + MEGA_BLAST_SLOTS, 0), MEGA_BLAST_SLOTS);
}

TEST_F(Shake, TheGuideRobotShakesFourTimesAsMuch) {
  object* guide = robot(scenario::KIT_GUIDE, 1, centre(1));
  Guidebot_object = object_number(guide);
  mega_blast_record();
  spin(guide) = {0, 0, 0};
  const vector k = kick();
  EXPECT_EQ(spin(guide).x, 4 * k.x);
  EXPECT_EQ(spin(guide).z, 4 * k.z);
}

TEST_F(Shake, WithoutATremorFrequencyNothingShakes) {
  Tremor_duration = 2 * F1_0;
  for (int i = 0; i < 300; i++) {
    EXPECT_EQ(kick().x, 0);
    GameTime += Last_frame_time;
  }
  EXPECT_EQ(Tremor_end, 0);
  EXPECT_EQ(Rumble_active, 0);
}

TEST_F(Shake, ATremorStartsAtRandomAndShakesHardestInItsMiddle) {
  Tremor_frequency = 4 * F1_0;
  Tremor_duration = 2 * F1_0;
  int frames = 0;
  while (Tremor_end == 0 && frames < 30 * 60) {
    kick();
    GameTime += Last_frame_time;
    frames++;
  }
  ASSERT_NE(Tremor_end, 0) << "no tremor in a minute";
  EXPECT_EQ(Tremor_end - Tremor_start, Tremor_duration);
  EXPECT_EQ(Rumble_active, 1);
  // Its strength: the distance from the middle, in 1/16 s.
  GameTime = Tremor_start + F1_0;
  kick();
  EXPECT_EQ(Shake_intensity, 1);
  GameTime = Tremor_start + F1_0 / 2;
  kick();
  EXPECT_EQ(Shake_intensity, 8);
  GameTime = Tremor_start + 1;
  kick();
  EXPECT_EQ(Shake_intensity, 15);
  // A level without tremors never starts one.
  tremor_reset();
  Tremor_duration = 0;
  for (int i = 0; i < 100; i++) EXPECT_EQ(tremor_start_check(), 0);
}

TEST_F(Shake, AnArmedSmartMineGoesOffForWhatComesNearButItsParent) {
  object* r = robot(scenario::KIT_DRONE, 2, centre(2));
  // Too young: it ignores the robot beside it.
  object* m = mine(2, at(2, 0, 0, 5 * F1_0), 2 * F1_0);
  const fix young = m->lifeleft;
  smart_mine_proximity_check();
  EXPECT_EQ(m->lifeleft, young);
  // Armed, the robot in its segment sets it off at once.
  m->lifeleft -= 1;
  smart_mine_proximity_check();
  EXPECT_EQ(m->lifeleft, 1);
  // Its own parent never does.
  object_delete(object_number(m));
  m = mine(2, at(2, 0, 0, 5 * F1_0), 3 * F1_0, object_number(r));
  const fix armed = m->lifeleft;
  for (Frames_rendered = 0; Frames_rendered < 8; Frames_rendered++) smart_mine_proximity_check();
  EXPECT_EQ(m->lifeleft, armed);
  // Beyond 20.0 less the robot's size nothing happens.
  m->ctype.laser_info.parent_num = 0;
  r->pos = at(2, 0, 0, 5 * F1_0 + 20 * F1_0 + r->size + F1_0 / 8);
  smart_mine_proximity_check();
  EXPECT_EQ(m->lifeleft, armed);
  // Within it, the robot's size counts in its favour.
  r->pos = at(2, 0, 0, 5 * F1_0 + 20 * F1_0 + r->size - F1_0 / 8);
  smart_mine_proximity_check();
  EXPECT_EQ(m->lifeleft, 1);
}

TEST_F(Shake, AcrossASideTheMineLooksOneFrameInFourAndOnlyWhenClear) {
  // The mine at the end of segment 1, the robot just across in segment 2.
  const vector in1 = at(1, 0, 0, -9 * F1_0), in2 = at(2, 0, 0, 9 * F1_0 - F1_0 / 2);
  ASSERT_EQ(find_point_segment(&in1, 1), 1);
  ASSERT_EQ(find_point_segment(&in2, 2), 2);
  object* r = robot(scenario::KIT_DRONE, 2, in2);
  object* m = mine(1, in1, 3 * F1_0);
  const int sum = object_number(r) + object_number(m);
  const fix armed = m->lifeleft;
  int looked = -1;
  for (Frames_rendered = 0; Frames_rendered < 4; Frames_rendered++) {
    smart_mine_proximity_check();
    if (m->lifeleft == 1) {
      looked = Frames_rendered;
      break;
    }
  }
  ASSERT_NE(looked, -1);
  EXPECT_EQ(((sum ^ looked) % 4), 0);
  // A closed side between them keeps it quiet.
  object_delete(object_number(m));
  m = mine(1, in1, 3 * F1_0);
  const int side = 5;  // the corridor's sides towards -z
  ASSERT_EQ(Segment_table[1].children[side], 2);
  Segment_table[1].children[side] = -1;
  for (Frames_rendered = 0; Frames_rendered < 8; Frames_rendered++) smart_mine_proximity_check();
  Segment_table[1].children[side] = 2;
  EXPECT_EQ(m->lifeleft, armed);
}

TEST_F(Shake, WithoutMinesOneObjectInEightIsLookedAt) {
  // Past the first eight object numbers, so that a scan of every object
  // from any start would meet it.
  const vector c = centre(3);
  while (Highest_object_index < 9)
    ASSERT_NE(object_create(OBJECT_TYPE_PROP, 0, 3, &c, nullptr, F1_0, CONTROL_TYPE_NONE,
                            MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE),
              -1);
  object* m = mine(2, at(2, 0, 0, 5 * F1_0), 3 * F1_0);
  ASSERT_GE(object_number(m), 8);
  robot(scenario::KIT_DRONE, 2, centre(2));
  const int n = object_number(m);
  Smart_mine_seen = 0;
  // On frames whose low three bits do not meet the mine's number, the
  // scan passes it by, and having met no mine stays sparse.
  Frames_rendered = (n + 1) & 7;
  smart_mine_proximity_check();
  EXPECT_NE(m->lifeleft, 1);
  EXPECT_EQ(Smart_mine_seen, 0);
  Frames_rendered = n & 7;
  smart_mine_proximity_check();
  EXPECT_EQ(m->lifeleft, 1);
  EXPECT_EQ(Smart_mine_seen, 1);
}

}  // namespace
