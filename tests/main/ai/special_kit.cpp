// The special robots on the kit's mission, frame by frame: the boss on the
// last level fights, cloaks and teleports within its hall, gates robots in
// when hit and dies in its roll, ending the level; the caged guide-bot of
// level 2 is freed when its grate goes and leads to the goals; the thief of
// level 1 closes in, steals and runs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai_fixture.h"
#include "main/assets/text.h"
#include "main/mine/wall_fixture.h"
#include "main/weapons/damage.h"
#include "main/weapons/reactor.h"

namespace {

using aifix::Harness;

class KitSpecials : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    hud_messages_clear();
    Reactor_destroyed = 0;
  }
  void TearDown() override {
    Reactor_destroyed = 0;
    Boss_death_roll_on = 0;
    Boss_death_roll_start = 0;
    Harness::TearDown();
  }
  static object* first_robot(bool (*is)(const robot_info&)) {
    for (int i = 0; i <= Highest_object_index; i++) {
      object& o = Object_table[i];
      if (o.type == OBJECT_TYPE_ROBOT && is(Robot_info[o.id])) return &o;
    }
    return nullptr;
  }
  static bool said(const std::string& text) {
    for (const std::string& m : wallfix::hud_messages())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  static void blast(int segnum, int sidenum) {
    const int w = Segment_table[segnum].sides[sidenum].wall;
    ASSERT_GE(w, 0);
    Wall_table[w].flags |= WALL_FLAG_BLASTED;
    const int other = Segment_table[segnum].children[sidenum];
    const int back = find_connecting_side(&Segment_table[segnum], &Segment_table[other]);
    ASSERT_GE(back, 0);
    const int w2 = Segment_table[other].sides[back].wall;
    ASSERT_GE(w2, 0) << segnum << ":" << sidenum << " -> " << other;
    Wall_table[w2].flags |= WALL_FLAG_BLASTED;
  }
  // The side of the segment with a blastable wall, -1 none.
  static int blastable_side(int segnum) {
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++) {
      const int w = Segment_table[segnum].sides[side].wall;
      if (w >= 0 && Wall_table[w].type == WALL_TYPE_BLASTABLE) return side;
    }
    return -1;
  }
};

TEST_F(KitSpecials, TheBossFightsTeleportsGatesInRobotsAndDiesInItsRoll) {
  kit_level("k2kit-3.rl2");
  object* boss = first_robot([](const robot_info& r) { return r.boss_flag >= BOSS_KIND_FIRST; });
  ASSERT_NE(boss, nullptr);
  const int boss_num = object_number(boss);
  ASSERT_EQ(Num_boss_teleport_segments, 3);
  const std::set<int> hall(Boss_teleport_segments, Boss_teleport_segments + 3);
  // The ship hovers in the hall, invulnerable.
  Player_records[0].flags |= PLAYER_FLAG_INVULNERABLE;
  place_ship(boss->segnum, at(boss->segnum, 0, 0, 14 * F1_0));
  std::set<int> arrivals;
  bool cloaked = false;
  int shots = 0, teleports = 0;
  fix last_teleport = Boss_last_teleport_time;
  for (int i = 0; i < 40 * 30; i++) {
    frame();
    if (Boss_last_teleport_time != last_teleport) {
      last_teleport = Boss_last_teleport_time;
      teleports++;
      // It lands at the centre of a hall cube, cloaked.
      EXPECT_TRUE(hall.count(boss->segnum)) << boss->segnum;
      EXPECT_NE(boss->ctype.ai_info.flags[AI_FLAG_CLOAKED], 0);
      arrivals.insert(boss->segnum);
    }
    cloaked |= boss->ctype.ai_info.flags[AI_FLAG_CLOAKED] != 0;
    shots += shots_by(boss_num);
    clear_shots();
  }
  EXPECT_TRUE(cloaked);
  EXPECT_GE(teleports, 2);
  EXPECT_GE(arrivals.size(), 2u);
  EXPECT_GT(shots, 0);
  // An energy hit spews one of its kind's robots out at the hit point.
  vector hit = boss->pos;
  vec_scale_add_to(&hit, &boss->orient.forward, boss->size);
  GameTime += 10 * F1_0;
  const int spawn = boss_spew_bot_on_hit(boss, &hit);
  ASSERT_NE(spawn, -1);
  const int spawn_type = Object_table[spawn].id;
  EXPECT_TRUE(spawn_type == 38 || spawn_type == 40) << spawn_type;
  // Killed, it rolls for six seconds and the level's end begins.
  ASSERT_EQ(damage_robot(boss, boss->shields + 1), 1);
  const fix killed = GameTime;
  while (!Reactor_destroyed && GameTime - killed < 8 * F1_0) frame();
  EXPECT_EQ(Reactor_destroyed, 1);
  EXPECT_GE(GameTime - killed, 6 * F1_0);
  EXPECT_TRUE(boss->flags & OBJECT_FLAG_EXPLODING);
}

TEST_F(KitSpecials, TheCagedGuideBotIsFreedByItsGrateAndLeadsToTheBlueKey) {
  kit_level("k2kit-2.rl2");
  object* bot = first_robot([](const robot_info& r) { return r.companion != 0; });
  ASSERT_NE(bot, nullptr);
  ASSERT_EQ(Guidebot_object, object_number(bot));
  // Every goal kind the guide-bot names is somewhere in this mine.
  struct kind {
    int type, id;
  };
  for (kind k : std::vector<kind>{{OBJECT_TYPE_POWERUP, 4},
                                  {OBJECT_TYPE_POWERUP, 5},
                                  {OBJECT_TYPE_POWERUP, 6},
                                  {OBJECT_TYPE_REACTOR, -1},
                                  {OBJECT_TYPE_POWERUP, 1},
                                  {OBJECT_TYPE_POWERUP, 2},
                                  {OBJECT_TYPE_POWERUP, -1},
                                  {OBJECT_TYPE_HOSTAGE, -1},
                                  {OBJECT_TYPE_ROBOT, -1}})
    EXPECT_NE(escort_find_goal_object(bot->segnum, k.type, k.id, -1), ESCORT_NOT_IN_MINE)
        << k.type << " " << k.id;
  EXPECT_NE(escort_find_goal_object(bot->segnum, ESCORT_FIND_ENERGY_CENTER, -1, -1),
            ESCORT_NOT_IN_MINE);
  EXPECT_GE(escort_find_exit_segment(), 0);
  // Caged: it says nothing and takes no command.
  const int cage_side = blastable_side(bot->segnum);
  ASSERT_NE(cage_side, -1);
  const int cage_door = Segment_table[bot->segnum].children[cage_side];
  place_ship(cage_door, centre(cage_door));
  frames(60);
  EXPECT_EQ(Escort_may_talk, 0);
  EXPECT_TRUE(wallfix::hud_messages().empty());
  // Its grate shot away, and the chamber's too, so that the blue key lies
  // open: it takes the key as its goal and heads there.
  blast(bot->segnum, cage_side);
  int key = -1;
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_POWERUP && Object_table[i].id == 4) key = i;
  ASSERT_NE(key, -1);

  for (int s = 0; s <= Highest_segment_index; s++) {
    const int side = blastable_side(s);
    if (side != -1 && s != bot->segnum) blast(s, side);
  }
  const fix start_way = vec_distance(&bot->pos, &Object_table[key].pos);
  fix nearest = start_way;
  for (int i = 0; i < 30 * 30; i++) {
    frame();
    nearest = std::min(nearest, vec_distance(&bot->pos, &Object_table[key].pos));
  }
  EXPECT_EQ(Escort_may_talk, 1);
  EXPECT_TRUE(said("GUIDE-BOT:"));
  EXPECT_TRUE(said("Finding BLUE KEY"));
  EXPECT_LT(nearest, start_way / 2);
  // The player picks the key up: the goal is met and the next one chosen.
  Player_records[0].flags |= PLAYER_FLAG_BLUE_KEY;
  escort_check_goal_reached(key);
  EXPECT_EQ(Escort_goal_number, -1);
  EXPECT_NE(escort_pick_goal(), ESCORT_GOAL_BLUE_KEY);
}

TEST_F(KitSpecials, TheThiefClosesInStealsAndRuns) {
  kit_level("k2kit-1.rl2");
  object* thief = first_robot([](const robot_info& r) { return r.thief != 0; });
  ASSERT_NE(thief, nullptr);
  player& p = Player_records[0];
  p.flags |= PLAYER_FLAG_INVULNERABLE | PLAYER_FLAG_QUAD_LASERS | PLAYER_FLAG_AFTERBURNER |
             PLAYER_FLAG_CONVERTER | PLAYER_FLAG_HEADLIGHT;
  const uint32_t held = p.flags;
  // The ship waits two segments from it; the thief comes for it.
  int seg = thief->segnum;
  for (int step = 0; step < 2; step++)
    for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++)
      if (escort_side_passable(seg, side)) {
        seg = Segment_table[seg].children[side];
        break;
      }
  place_ship(seg, centre(seg));
  ai(thief).mode = AI_MODE_THIEF_APPROACH;
  ai(thief).action_timer = -1;
  int stolen = 0;
  fix touched = -1;
  script_player([&] {
    if (touched >= 0) return;
    // The contact the collision pass reports.
    if (vec_distance(&thief->pos, &Local_player_object->pos) <
        thief->size + Local_player_object->size) {
      stolen = thief_steal_from_player(thief, 0);
      touched = GameTime;
    }
  });
  for (int i = 0; i < 30 * 30 && touched < 0; i++) frame();
  ASSERT_GE(touched, 0) << "the thief never reached the ship";
  EXPECT_GT(stolen, 0);
  EXPECT_NE(p.flags, held);
  EXPECT_TRUE(said("THIEF:"));
  EXPECT_EQ(ai(thief).mode, AI_MODE_THIEF_RETREAT);
  // It runs: three seconds on it is well away along the mine.
  frames(3 * 30);
  EXPECT_GT(find_connected_distance(&thief->pos, thief->segnum, &Local_player_object->pos,
                                    Local_player_object->segnum, 100, PASS_FLAG_FLY),
            30 * F1_0);
}

}  // namespace
