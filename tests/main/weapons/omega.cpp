// The omega cannon and smart children: blob chains by distance, the charge
// rules, a gun outside the mine, the recharge, and the targets of smart
// children.
#include "main/weapons/omega.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "main/ai/ai.h"
#include "main/render/frame.h"
#include "main/render/render.h"
#include "main/weapons/laser.h"
#include "main/weapons/select.h"
#include "scenario.h"
#include "weapon_fixture.h"

namespace {

using scenario::Scenario;

using weapontest::FACING_DOWN_THE_CORRIDOR;

// Puts the ship in a corridor, looking along it with the omega selected, a full charge of 1.0 and
// no rendered window that lists a target. Tests read the outcome from the weapon objects left in
// the table, so the blobs of one shot must be cleared before those of the next are counted.
class Omega : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(8);
    Local_player_object->orient = FACING_DOWN_THE_CORRIDOR;
    Viewer_object = Local_player_object;
    for (rendered_window& r : Rendered_windows) r = rendered_window{};
    Omega_charge_level = F1_0;
    // With the frame counter at 50 the last shot lies 60 frames back, so it does not hold up a
    // recharge.
    Omega_last_fire_frame = -10;
    Frames_rendered = 50;
    // Bit 0, the laser, is owned as well: it is what the omega gives way to when charge and energy
    // are both gone.
    Player_records[0].primary_weapon_flags = 1 | 1 << PRIMARY_SLOT_OMEGA;
    Primary_weapon_selected = PRIMARY_SLOT_OMEGA;
  }
  std::vector<object*> blobs() {
    std::vector<object*> v;
    for (int i : all(OBJECT_TYPE_WEAPON))
      if (Object_table[i].id == WEAPON_ID_OMEGA) v.push_back(&Object_table[i]);
    return v;
  }
  void clear_blobs() {
    // The list is complete before the first deletion, so the loop does not walk the object table
    // while it changes.
    for (object* b : blobs()) object_delete(object_number(b));
  }
  // Fires the omega from the ship's position as its gun would.
  void fire() {
    const vector dir = Local_player_object->orient.forward;
    // Creating the weapon fires it within the call: the object is replaced by blobs, or by nothing
    // when the charge forbids the shot. No frame has to run in between.
    weapon_create(&dir, &Local_player_object->pos, Local_player_object->segnum, 0, WEAPON_ID_OMEGA,
                  1);
  }
};

// The rows fit one blob per 3.0 for short chains and one per 5.0 for long ones, rounded down, with
// at least 1 and at most 16: 7.0 gives 2, 2.0 gives 1, 79.0 gives 15, and 120.0 stays at 16
// instead of 24.
TEST_F(Omega, BlobsByTheLengthOfTheChain) {
  struct {
    fix length;
    int blobs;
  } rows[] = {{7 * F1_0, 2},  {2 * F1_0, 1},   {9 * F1_0, 3},   {20 * F1_0, 4},
              {25 * F1_0, 5}, {79 * F1_0, 15}, {80 * F1_0, 16}, {120 * F1_0, 16}};
  for (const auto& r : rows) {
    clear_blobs();
    const vector start = Local_player_object->pos;
    vector end = start;
    end.z -= r.length;
    omega_lightning_create(Local_player_object->segnum, &start, &end, Local_player_object);
    const std::vector<object*> v = blobs();
    EXPECT_EQ(static_cast<int>(v.size()), r.blobs) << r.length / 65536.0;
    int moving = 0;
    for (const object* b : v) {
      EXPECT_EQ(b->lifeleft, OMEGA_BLOB_LIFE);
      // A blob's damage follows the frame time, so that a held omega does the same harm per second
      // at any frame rate. At a frame of 1/32 s the factor is 1.0 and the blob has the weapon's
      // full strength.
      EXPECT_EQ(b->shields, fix_mul(Last_frame_time * 32,
                                    Weapon_info[WEAPON_ID_OMEGA].strength[scenario::SKILL]));
      EXPECT_EQ(b->ctype.laser_info.parent_num, 0);
      EXPECT_EQ(b->render_type, RENDER_TYPE_WEAPON_CLIP);
      // Just one blob of a chain may move by physics; the others stay where they were put.
      moving += b->movement_type == MOVEMENT_TYPE_PHYSICS;
    }
    EXPECT_EQ(moving, 1);
  }
}

TEST_F(Omega, UnderTwelveTheChainIsStraightAndEvenlySpaced) {
  const vector start = Local_player_object->pos;
  vector end = start;
  end.z -= 7 * F1_0;
  omega_lightning_create(Local_player_object->segnum, &start, &end, Local_player_object);
  std::vector<object*> v = blobs();
  ASSERT_EQ(v.size(), 2u);
  std::set<fix> zs;
  for (const object* b : v) {
    EXPECT_EQ(b->pos.x, start.x);
    EXPECT_EQ(b->pos.y, start.y);
    // The set sorts the distances from the start, so the checks do not depend on the order in
    // which the blobs got their object numbers.
    zs.insert(start.z - b->pos.z);
  }
  // 0 and 3.0, the last one pushed on by 0.46875 of a step.
  EXPECT_EQ(*zs.begin(), 0);
  // 0x7800 is 0.46875 in fixed point, so the last blob lies at 3.0 + 1.40625 = 4.40625. The
  // tolerance of 2 is in the smallest fixed-point units and covers rounding.
  EXPECT_NEAR(*zs.rbegin(), 3 * F1_0 + fix_mul(3 * F1_0, 0x7800), 2);
}

TEST_F(Omega, SideOffsetsBulgeTowardTheMiddle) {
  fix o[OMEGA_MAX_BLOBS];
  // The offsets rise from 0.25 by 1.0 per blob and fall again to 0 at the last one, which keeps
  // the end of the chain on its line.
  omega_blob_offsets(4, 20 * F1_0, o);
  EXPECT_EQ(o[0], F1_0 / 4);
  EXPECT_EQ(o[1], F1_0 + F1_0 / 4);
  EXPECT_EQ(o[2], F1_0);
  EXPECT_EQ(o[3], 0);
  // The middle of an odd count is the peak.
  omega_blob_offsets(5, 25 * F1_0, o);
  const fix five[5] = {F1_0 / 4, F1_0 + F1_0 / 4, 2 * F1_0, F1_0, 0};
  for (int i = 0; i < 5; i++) EXPECT_EQ(o[i], five[i]) << i;
  // At 11.0 the chain is under the limit of 12.0, so every offset is 0 whatever the count.
  omega_blob_offsets(3, 11 * F1_0, o);
  for (int i = 0; i < 3; i++) EXPECT_EQ(o[i], 0);
}

TEST_F(Omega, TheChargeDecidesWhetherItFires) {
  player& p = Player_records[0];
  fire();
  EXPECT_GT(blobs().size(), 0u);
  EXPECT_EQ(Omega_charge_level, F1_0 - Last_frame_time);
  EXPECT_EQ(Omega_last_fire_frame, Frames_rendered);
  // The weapon object itself is consumed.
  EXPECT_EQ(count(OBJECT_TYPE_WEAPON), static_cast<int>(blobs().size()));
  clear_blobs();
  // A charge of 0.1 is too little while the ship still has energy to refill it: the shot is
  // refused and its weapon object removed.
  Omega_charge_level = F1_0 / 10;
  fire();
  EXPECT_TRUE(blobs().empty());
  EXPECT_EQ(count(OBJECT_TYPE_WEAPON), 0);
  // Without energy no refill can come, so the same small charge may now be fired down to its end.
  p.energy = 0;
  for (int frame = 0; frame < 6 && Omega_charge_level > 0; frame++) {
    fire();
    EXPECT_FALSE(blobs().empty()) << frame;
    clear_blobs();
  }
  // The last shot may cost more than is left; the charge stops at exactly 0 and does not go
  // negative.
  EXPECT_EQ(Omega_charge_level, 0);
  fire();
  EXPECT_TRUE(blobs().empty());
}

TEST_F(Omega, AGunOutsideTheMineAbortsTheShotWithOrWithoutATarget) {
  object* r = robot(scenario::KIT_DRONE, 1, centre(1));
  rendered_window& w = Rendered_windows[0];
  // The window carries the current frame number and lists the robot, which offers it to the omega
  // as a target.
  w = rendered_window{Frames_rendered, Local_player_object, 0, 0, 1, {}};
  w.objects[0] = static_cast<int16_t>(object_number(r));
  const vector dir = Local_player_object->orient.forward;
  for (int with_target = 0; with_target < 2; with_target++) {
    // The first pass moves the robot 200.0 away to leave the shot without a target; the end of the
    // pass puts it back for the second.
    if (!with_target) r->pos.z -= 200 * F1_0;
    // Fired by hand from a gun point outside: the charge goes, nothing else.
    const int m = Laser_create_new(WEAPON_ID_OMEGA, 0, &Local_player_object->pos);
    vector_to_matrix(&Object_table[m].orient, &dir, nullptr, nullptr);
    vector outside = Local_player_object->pos;
    outside.x += 40 * F1_0;
    Omega_charge_level = F1_0;
    // Called directly, because creating an omega weapon the usual way would fire it from the
    // ship's own position, which is inside the mine.
    omega_fire(Local_player_object, &outside, &Object_table[m]);
    EXPECT_TRUE(blobs().empty()) << with_target;
    EXPECT_LT(Omega_charge_level, F1_0);
    // The aborted shot must free its weapon object too, or each one would leave an entry behind in
    // the object table.
    EXPECT_EQ(Object_table[m].type, OBJECT_TYPE_NONE);
    r->pos = centre(1);
  }
}

TEST_F(Omega, TheChargeRefillsFromTheSecondFrameAfterTheLastShot) {
  player& p = Player_records[0];
  Omega_charge_level = 0;
  // A shot in the frame just before blocks the recharge; a distance of two frames allows it.
  Omega_last_fire_frame = Frames_rendered - 1;
  omega_charge_update();
  EXPECT_EQ(Omega_charge_level, 0);
  Omega_last_fire_frame = Frames_rendered - 2;
  const fix energy = p.energy;
  omega_charge_update();
  EXPECT_EQ(Omega_charge_level, Last_frame_time / 4);
  // Energy is paid for the charge gained, not for the time passed: a quarter of the frame time,
  // multiplied by the price of a full charge.
  EXPECT_EQ(p.energy, energy - fix_mul(OMEGA_CHARGE_COST, Last_frame_time / 4));
  // A full recharge from 0 takes 4 s and about 11.2 energy.
  Omega_charge_level = 0;
  p.energy = 50 * F1_0;
  // The bound of 1000 frames ends the loop should the charge stop rising.
  int frames = 0;
  while (Omega_charge_level < F1_0 && frames < 1000) omega_charge_update(), frames++;
  EXPECT_NEAR(frames * Last_frame_time, 4 * F1_0, Last_frame_time);
  EXPECT_NEAR(50 * F1_0 - p.energy, OMEGA_CHARGE_COST, F1_0 / 8);
  // Neither charge nor energy: the omega gives way.
  Omega_charge_level = 0;
  p.energy = 0;
  omega_charge_update();
  EXPECT_EQ(Primary_weapon_selected, 0);
  EXPECT_EQ(Omega_charge_level, 0);
}

// Adds nothing to the fixture; it gives these tests their own suite name with the same corridor
// and ship.
class SmartChildren : public Omega {};

TEST_F(SmartChildren, AMissilesChildrenAimAtRobotsNearItButNotTheGuideBot) {
  object* a = robot(scenario::KIT_DRONE, 2, centre(2));
  object* b = robot(scenario::KIT_DRONE, 3, centre(3));
  robot(scenario::KIT_GUIDE, 4, centre(4));
  object* cloaked = robot(scenario::KIT_DRONE, 1, centre(1));
  cloaked->ctype.ai_info.flags[AI_FLAG_CLOAKED] = 1;
  const vector dir = {0, 0, -F1_0};
  object* m = &Object_table[weapon_create(&dir, &Local_player_object->pos, 0, 0,
                                          WEAPON_ID_SMART_MISSILE, 0)];
  m->pos = centre(2);
  // The position was set by hand, so the segment has to be brought in line before the children are
  // made there.
  object_update_segment(m);
  smart_children_create(m, 6);
  std::set<int> targets;
  int children = 0;
  for (int i : all(OBJECT_TYPE_WEAPON)) {
    const object& c = Object_table[i];
    // The missile is a weapon object as well and must not be counted among its children.
    if (c.id != Weapon_info[WEAPON_ID_SMART_MISSILE].child) continue;
    children++;
    EXPECT_EQ(c.ctype.laser_info.parent_num, 0);  // the ship's, not the missile's
    targets.insert(c.ctype.laser_info.track_goal);
  }
  EXPECT_EQ(children, 6);
  // The guide, the cloaked robot and -1 for no target all fail this check.
  for (int t : targets) EXPECT_TRUE(t == object_number(a) || t == object_number(b)) << t;
}

TEST_F(SmartChildren, WithoutTargetsChildrenFlyInRandomDirections) {
  const vector dir = {0, 0, -F1_0};
  object* m = &Object_table[weapon_create(&dir, &Local_player_object->pos, 0, 0,
                                          WEAPON_ID_SMART_MISSILE, 0)];
  m->pos = centre(5);
  object_update_segment(m);
  smart_children_create(m, 6);
  std::set<fix> xs;
  for (int i : all(OBJECT_TYPE_WEAPON)) {
    const object& c = Object_table[i];
    if (c.id != WEAPON_ID_SMART_BLOB) continue;
    EXPECT_EQ(c.ctype.laser_info.track_goal, -1);
    // Six different x velocities stand for six different directions.
    xs.insert(c.mtype.phys_info.velocity.x);
  }
  EXPECT_EQ(xs.size(), 6u);
  // A weapon without a child weapon makes none.
  const int before = count(OBJECT_TYPE_WEAPON);
  object* l = &Object_table[weapon_create(&dir, &Local_player_object->pos, 0, 0, 1, 0)];
  smart_children_create(l, 6);
  // The one extra object is the parent weapon itself.
  EXPECT_EQ(count(OBJECT_TYPE_WEAPON), before + 1);
}

TEST_F(SmartChildren, ARobotsBlobsNeverTargetRobots) {
  object* hit = robot(scenario::KIT_DRONE, 1, centre(1));
  robot(scenario::KIT_DRONE, 2, centre(2));
  smart_children_create(hit, 8);
  int children = 0;
  for (int i : all(OBJECT_TYPE_WEAPON)) {
    const object& c = Object_table[i];
    ASSERT_EQ(c.id, WEAPON_ID_ROBOT_SMART_BLOB);
    EXPECT_EQ(c.ctype.laser_info.parent_type, OBJECT_TYPE_ROBOT);
    // The second robot is close by, yet the children of a robot pass it over.
    EXPECT_EQ(c.ctype.laser_info.track_goal, 0);  // the ship is the only candidate
    children++;
  }
  EXPECT_EQ(children, 8);
  // A cloaked ship is no candidate either.
  for (int i : all(OBJECT_TYPE_WEAPON)) object_delete(i);
  Player_records[0].flags |= PLAYER_FLAG_CLOAKED;
  smart_children_create(hit, 2);
  for (int i : all(OBJECT_TYPE_WEAPON)) EXPECT_EQ(Object_table[i].ctype.laser_info.track_goal, -1);
}

TEST_F(SmartChildren, OnlyTheShakersBurstBreaksGlass) {
  side& s = Segment_table[1].sides[0];
  s.overlay = 43;  // glass
  const vector p = centre(1);
  // A robot whose type number is the shaker's weapon id is no shaker.
  const int n = object_create(OBJECT_TYPE_ROBOT, WEAPON_ID_SHAKER, 1, &p, nullptr, F1_0,
                              CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  // The id alone is ambiguous, since robots and weapons number their kinds separately; the
  // object's type has to be checked with it.
  smart_children_create(&Object_table[n], 1);
  EXPECT_EQ(s.overlay, 43);
  object* shaker = weapon(WEAPON_ID_SHAKER, 1, p);
  smart_children_create(shaker, 1);
  EXPECT_NE(s.overlay, 43);
}

}  // namespace
