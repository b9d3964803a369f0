// The kit mission's last level played through the game's frame step: the
// robots that see a ship sitting still shoot it, and the boss's death (or
// the "finished" cheat) ends the level, and with it the game, with no
// countdown on the mission's last level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_mission_fixture.h"
#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/game/cheats.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/mine/gameseg.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/weapons/collide.h"
#include "main/weapons/damage.h"
#include "main/weapons/laser.h"
#include "main/weapons/reactor.h"

namespace {

class BossLevel : public kit_mission::KitMission {
 protected:
  static void SetUpTestSuite() {
    KitMission::SetUpTestSuite();
    // What the game's start-up sets before any level.
    collision_table_init();
  }
  void SetUp() override {
    KitMission::SetUp();
    Player_records[0] = player{};
    Player_num = 0;
    Skill_level = 2;
    Cheats_used = 0;
    ASSERT_EQ(game_start_new(1), 1);
    level_start_new(Mission_last_level, 0);
    ASSERT_EQ(Current_level, Mission_last_level);
  }
  void TearDown() override {
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    Reactor_destroyed = 0;
    Skill_level = 1;
    KitMission::TearDown();
  }
  // Game frames, drawn (the AI staggers its work by the frames drawn),
  // until `seconds` of game time have passed or `until` holds.
  template <typename F>
  static void play_for(fix seconds, F until) {
    const fix end = GameTime + seconds;
    while (GameTime < end && !until()) game_frame_step(1, 0);
  }
  static object* boss() {
    for (int i = 0; i <= Highest_object_index; i++) {
      object& o = Object_table[i];
      if (o.type == OBJECT_TYPE_ROBOT && o.id < Num_robot_types && Robot_info[o.id].boss_flag)
        return &o;
    }
    return nullptr;
  }
  // The ship, still, in front of the robot (20 to 40 units along its
  // forward axis) where the robot sees it.
  static bool ship_before(const object& robot) {
    object& ship = *Local_player_object;
    for (int d = 40; d >= 20; d -= 5) {
      vector p = robot.pos;
      vec_scale_add_to(&p, &robot.orient.forward, d * F1_0);
      const int seg = find_point_segment(&p, robot.segnum);
      if (seg < 0) continue;
      ship.pos = p;
      object_relink(object_number(&ship), seg);
      if (!objects_in_line_of_sight(&robot, &ship, 0)) continue;
      ship.mtype.phys_info.velocity = {};
      ship.mtype.phys_info.rotvel = {};
      return true;
    }
    return false;
  }
};

// Each fighting robot of the level alone, the ship sitting still in front
// of it where it sees it: within 20 s the ship is hit. The game's door
// opener (type 7, the kit's gunner) runs from the ship instead of fighting.
TEST_F(BossLevel, EveryRobotThatSeesAStillShipHarmsIt) {
  std::vector<int> robots;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_ROBOT && !Robot_info[o.id].companion && !Robot_info[o.id].thief &&
        o.id != ROBOT_ID_DOOR_OPENER)
      robots.push_back(i);
  }
  int tried = 0;
  bool boss_tried = false;
  for (int r : robots) {
    level_start_new(Mission_last_level, 0);
    const object& robot = Object_table[r];
    SCOPED_TRACE("robot " + std::to_string(r) + " type " + std::to_string(robot.id));
    if (!ship_before(robot)) continue;
    tried++;
    boss_tried |= Robot_info[robot.id].boss_flag != 0;
    for (int i = 0; i <= Highest_object_index; i++)
      if (i != r && Object_table[i].type == OBJECT_TYPE_ROBOT) object_delete(i);
    const fix shields = Player_records[0].shields;
    play_for(20 * F1_0, [&] { return Player_records[0].shields < shields; });
    EXPECT_LT(Player_records[0].shields, shields) << "the ship sat 20 s unharmed";
  }
  EXPECT_GE(tried, 5);
  EXPECT_TRUE(boss_tried);
}

// The boss's death roll of 6 s ends in the reactor's end, which counts
// nothing down on the mission's last level; 2 s later the level ends: the
// ending, its score screen, the high scores, and the game is over.
TEST_F(BossLevel, TheBosssDeathEndsTheLevelAndTheGameWithoutACountdown) {
  object* b = boss();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Reactor_present, 0) << "the boss's level switches its reactor off";
  ASSERT_EQ(damage_robot(b, b->shields + 1), 1);
  EXPECT_EQ(Boss_killed, 1);
  keys("<SPC><ENTER><ENTER><ENTER><ESC>");
  const fix killed = GameTime;
  fix blown = -1, timer = 0, ended = -1;
  bool counted = false;
  try {
    play_for(20 * F1_0, [&] {
      if (Reactor_destroyed && blown < 0) {
        blown = GameTime - killed;
        timer = Reactor_countdown_timer;
      }
      counted |= blown >= 0 && Reactor_countdown_timer != timer;
      return false;
    });
  } catch (const restart_point&) {
    ended = GameTime - killed;
  }
  EXPECT_FALSE(counted) << "a countdown runs";
  EXPECT_GE(blown, 6 * F1_0);
  EXPECT_LT(blown, 7 * F1_0);
  EXPECT_GE(ended, blown + 2 * F1_0 - F1_0 / 10) << "the level did not end";
  EXPECT_LT(ended, 9 * F1_0);
  EXPECT_EQ(Game_mode_flags, GAME_MODE_OVER);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
}

// The "finished" cheat on the last level: every robot goes, the exit opens
// and the ship waits before it with no countdown; flying out ends the game.
TEST_F(BossLevel, AfterTheFinishedCheatTheShipFliesOutThroughTheOpenExit) {
  int exit_seg = -1, exit_side = -1;
  for (int w = 0; w < Num_walls; w++)
    if (Wall_table[w].trigger >= 0 &&
        Trigger_table[Wall_table[w].trigger].type == TRIGGER_TYPE_EXIT) {
      exit_seg = Wall_table[w].segnum;
      exit_side = Wall_table[w].sidenum;
      break;
    }
  ASSERT_NE(exit_seg, -1);
  const wall& door = Wall_table[Segment_table[exit_seg].sides[exit_side].wall];
  EXPECT_EQ(door.state, WALL_STATE_CLOSED);
  cheat_level_done();
  EXPECT_EQ(Reactor_destroyed, 1);
  EXPECT_EQ(Local_player_object->segnum, exit_seg);
  const fix timer = Reactor_countdown_timer;
  play_for(5 * F1_0, [] { return false; });
  EXPECT_EQ(Reactor_countdown_timer, timer) << "a countdown runs";
  EXPECT_NE(door.state, WALL_STATE_CLOSED) << "the exit stays shut";
  for (int i = 0; i <= Highest_object_index; i++)
    EXPECT_NE(Object_table[i].type, OBJECT_TYPE_ROBOT) << "robot " << i << " lives on";
  // The ship flies out through the exit: the ending, its score screen, the
  // high scores.
  vector centre, through;
  segment_center_point(&centre, &Segment_table[exit_seg]);
  side_center_point(&through, &Segment_table[exit_seg], exit_side);
  vector toward;
  vec_normalized_dir_quick(&toward, &through, &centre);
  keys("<SPC><ENTER><ENTER><ENTER><ESC>");
  bool ended = false;
  try {
    play_for(10 * F1_0, [&] {
      vec_copy_scale(&Local_player_object->mtype.phys_info.velocity, &toward, 40 * F1_0);
      return false;
    });
  } catch (const restart_point&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(Game_mode_flags, GAME_MODE_OVER);
}

}  // namespace
