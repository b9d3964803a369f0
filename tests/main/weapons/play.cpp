// Firing in play: the fire control held in the control record, the frame
// step's request and the fire loop, the object pass moving the shots down
// the corridor into a robot 30.0 ahead until it dies.
#include <gtest/gtest.h>

#include "main/game/controls.h"
#include "main/game/framestep.h"
#include "main/mine/objpass.h"
#include "main/render/frame.h"
#include "main/weapons/fire.h"
#include "main/weapons/laser.h"
#include "main/weapons/select.h"
#include "scenario.h"
#include "weapon_fixture.h"

namespace {

using scenario::Scenario;
using weapontest::FACING_DOWN_THE_CORRIDOR;

class Play : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    corridor(5);
    object* ship = Local_player_object;
    ship->orient = FACING_DOWN_THE_CORRIDOR;
    ship->pos = at(0, 0, 0, 5 * F1_0);
    object_update_segment(ship);
    Viewer_object = ship;
    Player_records[0].primary_weapon_flags = 1;
    Primary_weapon_selected = 0;
    Primary_fire_count = 0;
    Next_primary_fire_time = GameTime;
    Last_primary_fire_time = GameTime;
    Current_controls = control_state{};
  }
  // The part of a frame step that moves the world and fires: the fire
  // control held asks for the weapon's shots when a shot is due.
  static void frame() {
    GameTime += Last_frame_time;
    objects_do_frame();
    const bool ready = GameTime >= Next_primary_fire_time;
    if (ready && (Current_controls.fire_primary_state || Current_controls.fire_primary_down_count))
      Primary_fire_count +=
          Weapon_info[Primary_slot_weapon_id[Primary_weapon_selected]].shots_per_fire;
    if (Primary_fire_count) {
      Primary_fire_count -= player_primary_fire_frame();
      if (Primary_fire_count < 0) Primary_fire_count = 0;
    }
    Frames_rendered++;
  }
};

TEST_F(Play, HeldFireKillsARobotThirtyAheadShotByShot) {
  vector p = Local_player_object->pos;
  p.z -= 30 * F1_0;
  object* r = robot(scenario::KIT_DRONE, find_point_segment(&p, 0), p);
  r->control_type = CONTROL_TYPE_NONE;  // it stands still
  const int robot_num = object_number(r);
  const int32_t sig = r->signature;
  const fix strength = Weapon_info[0].strength[scenario::SKILL];
  fix last = r->shields;
  int hits = 0;
  Current_controls.fire_primary_state = 1;
  for (int f = 0; f < 30 * 30 && Object_table[robot_num].signature == sig &&
                  !(Object_table[robot_num].flags & OBJECT_FLAG_EXPLODING);
       f++) {
    frame();
    if (r->shields != last) {
      // Both lasers of a volley may hit in one frame.
      EXPECT_EQ((last - r->shields) % strength, 0) << f;
      hits += (last - r->shields) / strength;
      last = r->shields;
    }
  }
  EXPECT_GT(hits, 0);
  EXPECT_TRUE(Object_table[robot_num].signature != sig || (r->flags & OBJECT_FLAG_EXPLODING));
  EXPECT_EQ(Player_records[0].score, Robot_info[scenario::KIT_DRONE].score_value);
  EXPECT_EQ(Player_records[0].num_kills_level, 1);
}

}  // namespace
