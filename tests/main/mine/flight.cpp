// Flight controls: thrust and turning from the control record, the
// afterburner's thrust and charging, the guided missile's steering, the
// guard of very short frames, no thrust while dying; free flight.
#include "main/mine/flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/controls.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/gameseg.h"
#include "main/mine/objpass.h"
#include "main/weapons/laser.h"
#include "mine_builder.h"
#include "object_fixture.h"

namespace {

double fl(fix f) { return f2fl(f); }

class Flight : public objfix::ObjectTableTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(minebuild::corridor(4).install(), 0);
    objects_init();
    Player_num = 0;
    Player_records[0] = player{};
    Player_records[0].energy = 100 * F1_0;
    Player_ship->max_thrust = 10 * F1_0;
    Player_ship->max_rotthrust = F1_0 / 4;
    Player_ship->wiggle = F1_0 / 2;
    Current_controls = control_state{};
    Last_frame_time = F1_0 / 10;
    GameTime = 0;
    Player_dying = 0;
    Afterburner_fuel = 0;
    Afterburner_trail_due = 0;
    Guided_missile_objects[0] = nullptr;
    Slew_object = nullptr;
    ship()->control_type = CONTROL_TYPE_FLYING;
    ship()->orient = Identity_matrix;
    ship()->mtype.phys_info.flags = 0;
    vector c;
    segment_center_point(&c, &Segment_table[1]);
    ship()->pos = c;
    object_relink(0, 1);
  }
  static object* ship() { return Local_player_object; }
};

TEST_F(Flight, ControlsForTheWholeFrameGiveTheFullThrustAndTurn) {
  Current_controls.forward_thrust_time = F1_0 / 10;
  Current_controls.sideways_thrust_time = -F1_0 / 20;
  Current_controls.vertical_thrust_time = F1_0 / 40;
  Current_controls.pitch_time = F1_0 / 10;
  Current_controls.heading_time = -F1_0 / 20;
  Current_controls.bank_time = F1_0 / 10;
  flight_controls_frame(ship());
  const movement_physics& pi = ship()->mtype.phys_info;
  // Identity orientation: forward z, right x, up y.
  EXPECT_NEAR(fl(pi.thrust.z), 10, 1e-3);
  EXPECT_NEAR(fl(pi.thrust.x), -5, 1e-3);
  EXPECT_NEAR(fl(pi.thrust.y), 2.5, 1e-3);
  EXPECT_NEAR(fl(pi.rotthrust.x), 0.25, 1e-3);
  EXPECT_NEAR(fl(pi.rotthrust.y), -0.125, 1e-3);
  EXPECT_NEAR(fl(pi.rotthrust.z), 0.25, 1e-3);
  // The thrust follows the ship's orientation.
  const angles turned = {0, 0, 16384};
  angles_to_matrix(&ship()->orient, &turned);
  Current_controls = control_state{};
  Current_controls.forward_thrust_time = F1_0 / 10;
  flight_controls_frame(ship());
  EXPECT_NEAR(std::fabs(fl(pi.thrust.x)), 10, 1e-2);
  EXPECT_NEAR(fl(pi.thrust.z), 0, 1e-2);
  // Only the local player's ship flies by the controls.
  object other = *ship();
  other.id = 1;
  other.mtype.phys_info.thrust = Zero_vector;
  flight_controls_frame(&other);
  EXPECT_EQ(other.mtype.phys_info.thrust.x, 0);
}

TEST_F(Flight, NoThrustWhileDyingButTheTurnStays) {
  Current_controls.forward_thrust_time = F1_0 / 10;
  Current_controls.heading_time = F1_0 / 10;
  Player_dying = 1;
  flight_controls_frame(ship());
  EXPECT_EQ(ship()->mtype.phys_info.thrust.z, 0);
  EXPECT_NEAR(fl(ship()->mtype.phys_info.rotthrust.y), 0.25, 1e-3);
}

TEST_F(Flight, TheAfterburnerDoublesTheThrustAndChargesFromEnergy) {
  Player_records[0].flags = PLAYER_FLAG_AFTERBURNER;
  // Held with a full charge for 0.1 s: twice the full thrust, a third of
  // the frame's charge gone, a trail as the charge crossed steps.
  Afterburner_fuel = F1_0;
  Current_controls.afterburner_state = 1;
  flight_controls_frame(ship());
  EXPECT_NEAR(fl(ship()->mtype.phys_info.thrust.z), 20, 1e-3);
  EXPECT_NEAR(fl(Afterburner_fuel), 1 - 0.1 / 3, 1e-4);
  EXPECT_TRUE(Afterburner_trail_due);
  // With a quarter left: 1.5 times the thrust; it never goes below 0.
  Afterburner_fuel = F1_0 / 4;
  flight_controls_frame(ship());
  EXPECT_NEAR(fl(ship()->mtype.phys_info.thrust.z), 15, 1e-3);
  Afterburner_fuel = 100;
  flight_controls_frame(ship());
  EXPECT_EQ(Afterburner_fuel, 0);
  // Not held: 10.2 energy and an empty charge in 0.2 s: the time allows
  // 0.025, the energy only 0.02, which costs 0.2 and leaves 10.0.
  Current_controls.afterburner_state = 0;
  Last_frame_time = F1_0 / 5;
  Player_records[0].energy = fl2f(10.2);
  flight_controls_frame(ship());
  EXPECT_NEAR(fl(Afterburner_fuel), 0.02, 1e-4);
  EXPECT_NEAR(fl(Player_records[0].energy), 10.0, 1e-3);
  // Plenty of energy: 1/8 of the frame time, ten energy per full charge.
  Player_records[0].energy = 50 * F1_0;
  Afterburner_fuel = F1_0 - F1_0 / 100;
  flight_controls_frame(ship());
  EXPECT_EQ(Afterburner_fuel, F1_0);
  EXPECT_NEAR(fl(Player_records[0].energy), 50 - 0.1, 1e-3);
  // Without an afterburner the control does nothing.
  Player_records[0].flags = 0;
  Current_controls.afterburner_state = 1;
  Current_controls.forward_thrust_time = 0;
  flight_controls_frame(ship());
  EXPECT_EQ(ship()->mtype.phys_info.thrust.z, 0);
}

TEST_F(Flight, AGuidedMissileTakesTheTurnAndFliesAtItsSpeed) {
  vector p;
  segment_center_point(&p, &Segment_table[2]);
  const int m = object_create(OBJECT_TYPE_WEAPON, 37, 2, &p, nullptr, F1_0, CONTROL_TYPE_WEAPON,
                              MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
  object* missile = &Object_table[m];
  Guided_missile_objects[0] = missile;
  Guided_missile_signatures[0] = missile->signature;
  Weapon_info[37].speed[Skill_level] = 90 * F1_0;
  Current_controls.heading_time = 16384 * 2;  // a quarter turn: half of it is used
  Current_controls.forward_thrust_time = F1_0 / 10;
  flight_controls_frame(ship());
  EXPECT_EQ(ship()->mtype.phys_info.rotthrust.y, 0);
  EXPECT_NEAR(fl(ship()->mtype.phys_info.thrust.z), 10, 1e-3) << "the ship still thrusts";
  EXPECT_NEAR(std::fabs(fl(missile->orient.forward.x)), 1, 1e-2);
  EXPECT_NEAR(fl(vec_magnitude(&missile->mtype.phys_info.velocity)), 90, 0.05);
  EXPECT_GT(vec_dot(&missile->mtype.phys_info.velocity, &missile->orient.forward), 0);
  // Once the slot's signature no longer matches, the ship turns again.
  Guided_missile_signatures[0] = missile->signature + 1;
  flight_controls_frame(ship());
  EXPECT_NE(ship()->mtype.phys_info.rotthrust.y, 0);
}

TEST_F(Flight, AVeryShortFrameWithAHugeMaximumRaisesTheTimeThrustIsScaledBy) {
  Last_frame_time = F1_0 / 150;  // 436
  Player_ship->max_thrust = 400 * F1_0;
  Current_controls.forward_thrust_time = F1_0 / 150;
  flight_controls_frame(ship());
  // The time used is (max >> 15) + 1 = 801, not 436: the quotient stays in
  // range, and the thrust is about 0.54 of the maximum.
  EXPECT_EQ(ship()->mtype.phys_info.thrust.z,
            fix_mul(F1_0 / 150, fix_div(Player_ship->max_thrust, (400 * F1_0 >> 15) + 1)));
  EXPECT_NEAR(fl(ship()->mtype.phys_info.thrust.z), 400 * 436.0 / 801, 0.1);
}

TEST_F(Flight, TheShipBobsWithWiggle) {
  ship()->mtype.phys_info.flags = PHYSICS_FLAG_WIGGLE;
  GameTime = 16384;  // a quarter turn as an angle: the sine's top
  flight_controls_frame(ship());
  // 20 x 1.0 x 0.1 s x 0.5 up.
  EXPECT_NEAR(fl(ship()->mtype.phys_info.velocity.y), 1.0, 0.01);
}

TEST_F(Flight, FreeFlightPassesThroughWallsAndDriftsUntilStopped) {
  EXPECT_EQ(slew_stop_motion(), 0);
  EXPECT_EQ(slew_move(ship(), 1, 1), 0);
  slew_start(ship());
  EXPECT_EQ(ship()->control_type, CONTROL_TYPE_SLEW);
  EXPECT_EQ(ship()->movement_type, MOVEMENT_TYPE_NONE);
  // Sideways (+x) for a whole frame, ten frames: 11.0 a second, through
  // the corridor's wall at x = 20.
  Current_controls.sideways_thrust_time = F1_0 / 10;
  EXPECT_EQ(slew_move(ship(), 1, 1), 1);
  EXPECT_NEAR(fl(ship()->mtype.phys_info.velocity.x), 11, 2e-3);
  Current_controls = control_state{};
  for (int i = 0; i < 10; i++) slew_frame(0);
  EXPECT_NEAR(fl(ship()->pos.x), 10 + 1.1 * 11, 0.01);
  EXPECT_EQ(slew_stop_motion(), 1);
  EXPECT_EQ(slew_move(ship(), 0, 1), 0);
  // Turning: a heading control turns by an eighth of it; the orientation
  // resets to the identity.
  Current_controls.heading_time = 16384 * 8;
  slew_frame(0);
  EXPECT_NEAR(std::fabs(fl(ship()->orient.forward.x)), 1, 1e-2);
  slew_reset_orientation();
  EXPECT_EQ(ship()->orient.forward.z, F1_0);
  // The velocity accumulates and stays at the end of the fix range.
  Current_controls = control_state{};
  Current_controls.forward_thrust_time = 0x7fffffff / 100;
  for (int i = 0; i < 5; i++) slew_move(ship(), 1, 1);
  EXPECT_EQ(ship()->mtype.phys_info.velocity.z, 0x7fffffff);
  Current_controls.forward_thrust_time = -0x7fffffff / 100;
  for (int i = 0; i < 20; i++) slew_move(ship(), 1, 1);
  EXPECT_EQ(ship()->mtype.phys_info.velocity.z, -0x7fffffff);
}

}  // namespace
