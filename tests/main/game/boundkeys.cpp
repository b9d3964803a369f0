// A new game on the kit's mission flown by held keys through the game's own
// frame step: the keys of the binding tables thrust and turn the ship, it
// flies through the first level's door and stays in the mine, and a key
// bound on the binding screen takes the place of the one it replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kit_mission_fixture.h"
#include "main/game/bindscreen.h"
#include "main/game/config.h"
#include "main/game/controls.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/kconfig.h"
#include "main/game/levelstart.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/mine/gameseg.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "platform/key.h"
#include "platform/timer.h"

namespace {

uint32_t Now_ms = 20000;
uint32_t test_clock() { return Now_ms; }
void test_sleep(uint32_t ms) { Now_ms += ms ? ms : 1; }

class BoundKeys : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    kc_keyboard = Kc_keyboard_layout;
    kc_joystick = kc_joystick_alt = Kc_joystick_layout;
    kc_mouse = Kc_mouse_layout;
    std::memcpy(Kconfig_settings, default_kconfig_settings, sizeof Kconfig_settings);
    Config_control_type = 0;
    kc_tables_load_settings();
    Player_records[0] = player{};  // no pilot: no pilot file is written
    Player_num = 0;
    Skill_level = 0;
    timer_set_clock(test_clock);
    timer_set_clock_sleep(test_sleep);
  }
  void TearDown() override {
    key_script_set(nullptr);
    key_clear_all();
    timer_set_clock_sleep(nullptr);
    timer_set_clock(nullptr);
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    Skill_level = 1;
    KitMission::TearDown();
  }

  // A new game at level 1, its ship made invulnerable (the level's robots
  // are awake), then `frames` frames of 1/30 s with the script's keys.
  static void fly(const char* script, int frames) {
    key_script_set(script);
    for (int i = 0; i < frames; i++) {
      Now_ms += 33;
      game_frame_step(0, 1);
      ASSERT_EQ(Main_loop_mode, MAIN_MODE_GAME);
      const object& ship = *Local_player_object;
      segment_masks m;
      get_seg_masks(&m, &ship.pos, ship.segnum, 0);
      ASSERT_EQ(m.center_mask, 0) << "frame " << i << ": the ship left its segment " << ship.segnum;
    }
  }
  static void new_game() {
    ASSERT_EQ(game_start_new(1), 1);
    Player_records[0].flags |= PLAYER_FLAG_INVULNERABLE;
    Player_records[0].invulnerable_time = GameTime;
    key_clear_all();
  }
  // How far the ship went along the start's forward vector, in units.
  static double ahead() {
    vector d;
    vec_sub(&d, &Local_player_object->pos, &Player_starts[0].pos);
    return f2fl(vec_dot(&d, &Player_starts[0].orient.forward));
  }
};

TEST_F(BoundKeys, TheTablesKeysFlyTheShipThroughTheFirstDoor) {
  new_game();
  ASSERT_EQ(Current_level, 1);
  // Still, the ship stays at its start.
  fly("", 30);
  EXPECT_LT(std::fabs(ahead()), 0.5);
  // Accelerate (A) held for three seconds: through the door ahead, which
  // opens for the ship.
  const int start_seg = Local_player_object->segnum;
  fly("<PRESS A><WAIT 3000><RELEASE A>", 90);
  EXPECT_GT(ahead(), 40);
  EXPECT_NE(Local_player_object->segnum, start_seg);
  int door = -1;
  for (int w = 0; w < Num_walls && door < 0; w++)
    if (Wall_table[w].type == WALL_TYPE_DOOR && Wall_table[w].state != WALL_STATE_CLOSED) door = w;
  ASSERT_GE(door, 0) << "no door opened";
  // The ship is past the door's side, whose normal faces back into the
  // segment the ship came from.
  const wall& d = Wall_table[door];
  int num_faces, verts[6];
  side_face_vertex_lists(&num_faces, verts, d.segnum, d.sidenum);
  EXPECT_LT(plane_distance(&Local_player_object->pos,
                           &Segment_table[d.segnum].sides[d.sidenum].normals[0],
                           &Mine_vertices[verts[0]]),
            0);
  // Turn right (the right arrow) swings the forward vector to the right.
  const vector before = Local_player_object->orient.forward;
  fly("<PRESS RIGHT><WAIT 500><RELEASE RIGHT>", 20);
  const vector& right = Player_starts[0].orient.right;
  EXPECT_GT(f2fl(vec_dot(&Local_player_object->orient.forward, &right)),
            f2fl(vec_dot(&before, &right)) + 0.2);
}

TEST_F(BoundKeys, AKeyBoundOnTheBindingScreenTakesTheOldKeysPlace) {
  // Down the keyboard table's links from its first item to Accelerate's
  // first key, Enter, Q.
  std::string script;
  for (int i = 0; i != KC_ACCELERATE; i = kc_keyboard[i].d) {
    ASSERT_LT(script.size(), 400u) << "the links never reach Accelerate";
    script += "<DOWN>";
  }
  script += "<ENTER>q<ESC>";
  key_script_set(script.c_str());
  controls_configure(0, "KEYBOARD");
  ASSERT_EQ(Kconfig_settings[0][KC_ACCELERATE], KEY_Q);
  new_game();
  fly("<PRESS A><WAIT 2000><RELEASE A>", 60);
  EXPECT_LT(std::fabs(ahead()), 0.5) << "A accelerates no longer";
  fly("<PRESS Q><WAIT 2000><RELEASE Q>", 60);
  EXPECT_GT(ahead(), 20);
}

}  // namespace
