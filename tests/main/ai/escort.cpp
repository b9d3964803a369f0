// The guide-bot: the goal choice, absent and unreachable goals with their
// messages, the exit goal at a segment number beyond the object table, its
// release from the cage, the command keys and markers, the message spacing
// and a name with "%" in it, its sleep while caged, the apology and the angry
// cheat's missiles.
#include "main/ai/escort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_fixture.h"
#include "main/assets/text.h"
#include "main/game/playerfile.h"
#include "main/mine/wall_fixture.h"
#include "main/render/marker.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "platform/key.h"
#include "support/strutil.h"

namespace {

using aifix::Harness;

class Escort : public Harness {
 protected:
  void SetUp() override {
    Harness::SetUp();
    hud_messages_clear();
    str_copy(Guidebot_name, sizeof Guidebot_name, "GUIDE-BOT");
    Reactor_destroyed = 0;
    Num_boss_teleport_segments = 0;
    Escort_last_message_time = 0;
    Cheat_angry_guidebot = 0;
  }
  void TearDown() override {
    Reactor_destroyed = 0;
    Num_boss_teleport_segments = 0;
    Cheat_angry_guidebot = 0;
    str_copy(Guidebot_name, sizeof Guidebot_name, "GUIDE-BOT");
    Harness::TearDown();
  }
  // A corridor with the guide-bot at its start and the ship beside it.
  object* bot_in(const minebuild::Mine& m, int bot_seg = 0, int ship_seg = 1) {
    mine(m, ship_seg);
    object* bot = robot(aifix::KIT_GUIDE, bot_seg, centre(bot_seg));
    escort_level_init();
    return bot;
  }
  static int powerup(int id, int segnum) {
    const vector pos = centre(segnum);
    const int n =
        object_create(OBJECT_TYPE_POWERUP, static_cast<uint8_t>(id), segnum, &pos, nullptr, F1_0,
                      CONTROL_TYPE_POWERUP, MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
    EXPECT_NE(n, -1);
    return n;
  }
  static std::vector<std::string> messages() { return wallfix::hud_messages(); }
  static std::string last() {
    const std::vector<std::string> all = messages();
    return all.empty() ? "" : all.back();
  }
  static bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }
};

TEST_F(Escort, GoalChoiceTable) {
  object* bot = bot_in(minebuild::corridor(6));
  (void)bot;
  player& p = Player_records[0];
  // Nothing in the mine: the reactor, the boss once a boss can teleport,
  // the exit after the reactor.
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_REACTOR);
  Num_boss_teleport_segments = 3;
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_BOSS);
  Reactor_destroyed = 1;
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_EXIT);
  Reactor_destroyed = 0;
  Num_boss_teleport_segments = 0;
  // The keys first, blue, yellow, red, each while the player lacks it.
  const int red = powerup(POWERUP_KEY_RED, 4);
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_RED_KEY);
  powerup(POWERUP_KEY_GOLD, 3);
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_GOLD_KEY);
  powerup(POWERUP_KEY_BLUE, 5);
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_BLUE_KEY);
  p.flags |= PLAYER_FLAG_BLUE_KEY;
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_GOLD_KEY);
  p.flags |= PLAYER_FLAG_GOLD_KEY;
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_RED_KEY);
  // A key behind a closed wall is passed over.
  minebuild::add_door(3, 5, WALL_TYPE_CLOSED);
  EXPECT_EQ(escort_find_goal_object(0, OBJECT_TYPE_POWERUP, POWERUP_KEY_RED, -1),
            ESCORT_UNREACHABLE);
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_REACTOR);
  object_delete(red);
  EXPECT_EQ(escort_find_goal_object(0, OBJECT_TYPE_POWERUP, POWERUP_KEY_RED, -1),
            ESCORT_NOT_IN_MINE);
  // An ordered goal takes the place of the automatic one.
  Escort_ordered_goal = ESCORT_GOAL_SHIELD;
  EXPECT_EQ(escort_pick_goal(), ESCORT_GOAL_NONE);
  Escort_ordered_goal = ESCORT_GOAL_NONE;
}

TEST_F(Escort, AbsentAndUnreachableGoalsAreAnnouncedAndDropped) {
  object* bot = bot_in(minebuild::corridor(6));
  ASSERT_EQ(escort_may_talk(), 1);
  Escort_ordered_goal = ESCORT_GOAL_ENERGY;
  escort_path_to_goal(bot);
  EXPECT_TRUE(ends_with(last(), " No ENERGY in mine.")) << last();
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_NONE);
  EXPECT_EQ(Escort_goal_kind, ESCORT_GOAL_NONE);
  // Behind a closed wall: it exists but cannot be reached. The message
  // comes at once although one was shown just now.
  powerup(POWERUP_ENERGY, 5);
  minebuild::add_door(3, 5, WALL_TYPE_CLOSED);
  Escort_ordered_goal = ESCORT_GOAL_ENERGY;
  escort_path_to_goal(bot);
  EXPECT_TRUE(ends_with(last(), " Can't reach ENERGY.")) << last();
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_NONE);
  EXPECT_EQ(messages().size(), 2u);
  // Reachable: a path to it and the announcement.
  const int near = powerup(POWERUP_ENERGY, 2);
  Escort_ordered_goal = ESCORT_GOAL_ENERGY;
  GameTime += 2 * F1_0;
  escort_path_to_goal(bot);
  EXPECT_EQ(Escort_goal_number, near);
  EXPECT_EQ(ai(bot).mode, AI_MODE_GUIDE_TARGET);
  EXPECT_TRUE(ends_with(last(), " Finding ENERGY")) << last();
  const object_ai_control& a = bot->ctype.ai_info;
  ASSERT_GT(a.path_length, 0);
  EXPECT_EQ(Point_segs[a.path_start + a.path_length - 1].segnum, 2);
  // The energy powerup is picked up: the goal is met.
  escort_check_goal_reached(near);
  EXPECT_EQ(Escort_goal_kind, ESCORT_GOAL_NONE);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_NONE);
  EXPECT_EQ(Escort_goal_number, -1);
}

TEST_F(Escort, AGoalPathThatDoesNotArriveSendsTheBotAway) {
  // The goal lies beyond the depth of goal paths.
  object* bot = bot_in(minebuild::corridor(40), 0, 1);
  ASSERT_NE(bot, nullptr);
  Escort_path_depth = 10;
  const int far = powerup(POWERUP_SHIELD_BOOST, 39);
  Escort_ordered_goal = ESCORT_GOAL_SHIELD;
  escort_path_to_goal(bot);
  Escort_path_depth = 200;
  EXPECT_EQ(Escort_goal_number, far);
  EXPECT_TRUE(ends_with(last(), " Can't reach SHIELD.")) << last();
  EXPECT_EQ(Escort_goal_kind, ESCORT_GOAL_SCRAM);
  EXPECT_EQ(ai(bot).mode, AI_MODE_GUIDE_TARGET);
  EXPECT_GT(bot->ctype.ai_info.path_length, 0);
}

TEST_F(Escort, TheExitGoalInSegment400IsNeverReadAsAnObject) {
  // A block of 8 x 8 x 7 cubes; segment 400 has a side on the block's edge.
  minebuild::Mine m;
  for (int i = 0; i < 8; i++)
    for (int j = 0; j < 8; j++)
      for (int k = 0; k < 7; k++) m.cell(i, j, k, minebuild::EDGE);
  m.connect();
  object* bot = bot_in(m, 399, 398);
  ASSERT_NE(bot, nullptr);
  int edge_side = -1;
  for (int side = 0; side < MAX_SIDES_PER_SEGMENT && edge_side == -1; side++)
    if (Segment_table[400].children[side] == -1) edge_side = side;
  ASSERT_NE(edge_side, -1);
  Segment_table[400].children[edge_side] = SEGMENT_OUTSIDE;
  ASSERT_EQ(escort_may_talk(), 1);
  EXPECT_EQ(escort_find_exit_segment(), 400);
  Escort_ordered_goal = ESCORT_GOAL_EXIT;
  escort_path_to_goal(bot);
  EXPECT_EQ(Escort_goal_number, 400);
  EXPECT_EQ(Escort_goal_kind, ESCORT_GOAL_EXIT);
  // A pickup checks the goal: the segment number is no object's.
  const int shield = powerup(POWERUP_SHIELD_BOOST, 398);
  escort_check_goal_reached(shield);
  escort_check_goal_reached(ESCORT_REACHED_ENERGY_CENTER);
  EXPECT_EQ(Escort_goal_number, 400);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_EXIT);
  // The automatic exit goal alike.
  Escort_ordered_goal = ESCORT_GOAL_NONE;
  escort_check_goal_reached(shield);
  EXPECT_EQ(Escort_goal_number, 400);
  // An energy centre is met by using one.
  Segment_extras[400].special = SEGMENT_SPECIAL_FUEL;
  Escort_ordered_goal = ESCORT_GOAL_ENERGY_CENTER;
  escort_path_to_goal(bot);
  EXPECT_EQ(Escort_goal_number, 400);
  escort_check_goal_reached(shield);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_ENERGY_CENTER);
  escort_check_goal_reached(ESCORT_REACHED_ENERGY_CENTER);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_NONE);
  Segment_extras[400].special = SEGMENT_SPECIAL_NONE;
  // Nor a segment number that happens to be an object's: object 3 is a
  // shield like the one picked up, segment 3 the exit.
  bot = bot_in(minebuild::corridor(4), 0, 1);
  ASSERT_EQ(escort_may_talk(), 1);
  Segment_table[3].children[5] = SEGMENT_OUTSIDE;
  int n = -1;
  while ((n = powerup(POWERUP_SHIELD_BOOST, 2)) < 3) {
  }
  ASSERT_EQ(n, 3);
  const int other = powerup(POWERUP_SHIELD_BOOST, 2);
  Escort_ordered_goal = ESCORT_GOAL_EXIT;
  escort_path_to_goal(bot);
  ASSERT_EQ(Escort_goal_number, 3);
  escort_check_goal_reached(other);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_EXIT);
  EXPECT_EQ(Escort_goal_number, 3);
  // The automatic exit goal: picking up object 3 is not reaching segment 3.
  Escort_ordered_goal = ESCORT_GOAL_NONE;
  escort_check_goal_reached(n);
  EXPECT_EQ(Escort_goal_kind, ESCORT_GOAL_EXIT);
  EXPECT_EQ(Escort_goal_number, 3);
}

TEST_F(Escort, ReleasedWhenTheCageWallsAreGone) {
  // Caged by a grate on its own segment's side, then on a neighbour's.
  object* bot = bot_in(minebuild::corridor(5), 1, 3);
  minebuild::add_door(1, 5, WALL_TYPE_BLASTABLE);
  EXPECT_EQ(escort_may_talk(), 0);
  escort_goal_command(KEY_1);
  EXPECT_EQ(last(), "GUIDE-BOT has not been released.");
  escort_message("Hello");
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_NONE);
  // While caged and far it sleeps about a quarter of a second at a time.
  ai_skip_count(bot) = 0;
  escort_frame(bot, 150 * F1_0, 0);
  EXPECT_EQ(ai_skip_count(bot), (F1_0 / 4) / aifix::FRAME_TIME);
  for (int w = 0; w < Num_walls; w++) Wall_table[w].flags |= WALL_FLAG_BLASTED;
  // A grate on the far side of a neighbour still holds it.
  minebuild::add_door(2, 5, WALL_TYPE_BLASTABLE);
  EXPECT_EQ(escort_may_talk(), 0);
  for (int w = 0; w < Num_walls; w++) Wall_table[w].flags |= WALL_FLAG_BLASTED;
  EXPECT_EQ(escort_may_talk(), 1);
  EXPECT_EQ(Escort_may_talk, 1);
  ai_skip_count(bot) = 0;
  escort_frame(bot, 150 * F1_0, 0);
  EXPECT_EQ(ai_skip_count(bot), 0);
  // Without a guide-bot.
  object_delete(object_number(bot));
  escort_goal_command(KEY_1);
  EXPECT_EQ(last(), "No Guide-Bot in mine.");
}

TEST_F(Escort, CommandKeysAndMarkers) {
  object* bot = bot_in(minebuild::corridor(6));
  (void)bot;
  struct step {
    int key;
    int ordered;
    const char* said;  // the end of the last message, "" when none is new
  };
  const std::vector<step> steps = {
      {KEY_3, ESCORT_GOAL_SHIELD, " Finding a SHIELD"},
      {KEY_1 | KEY_MOD_SHIFT, ESCORT_GOAL_ENERGY, " Finding ENERGY"},
      {KEY_2, ESCORT_GOAL_ENERGY_CENTER, " Finding ENERGY CENTER"},
      {KEY_4, ESCORT_GOAL_POWERUP, " Finding a POWERUP"},
      {KEY_5, ESCORT_GOAL_ROBOT, " Finding a ROBOT"},
      {KEY_6, ESCORT_GOAL_HOSTAGE, " Finding a HOSTAGE"},
      {KEY_7, ESCORT_GOAL_SCRAM, " Staying away..."},
      {KEY_8, ESCORT_GOAL_PLAYER_SPEW, " Finding your powerups"},
      {KEY_9, ESCORT_GOAL_EXIT, " Finding EXIT"},
      {KEY_0, ESCORT_GOAL_NONE, ""},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.key);
    const size_t before = messages().size();
    GameTime += 2 * F1_0;
    escort_goal_command(s.key);
    EXPECT_EQ(Escort_ordered_goal, s.ordered);
    EXPECT_EQ(Escort_goal_kind, ESCORT_GOAL_NONE);
    if (*s.said)
      EXPECT_TRUE(ends_with(last(), s.said)) << last();
    else
      EXPECT_EQ(messages().size(), before);
  }
  // 3 twice with no marker 3 placed.
  GameTime += 2 * F1_0;
  escort_goal_command(KEY_3);
  escort_goal_command(KEY_3);
  const std::vector<std::string> all = messages();
  ASSERT_GE(all.size(), 2u);
  EXPECT_TRUE(ends_with(all[all.size() - 2], " Marker 3 not placed.")) << all[all.size() - 2];
  EXPECT_EQ(Escort_marker_goal, -1);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_SHIELD);
  // With marker 3 placed, 3 twice makes it the goal.
  const vector pos = centre(4);
  const int marker = object_create(OBJECT_TYPE_MARKER, 2, 4, &pos, nullptr, F1_0, CONTROL_TYPE_NONE,
                                   MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  ASSERT_NE(marker, -1);
  str_copy(Marker_slots.message[2], MARKER_MESSAGE_LENGTH, "the long way round past the lava room");
  GameTime += 2 * F1_0;
  escort_goal_command(KEY_3);
  EXPECT_EQ(Escort_marker_goal, 2);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_MARKER_1 + 2);
  EXPECT_TRUE(ends_with(last(), " Finding marker 3: 'the long way round past '")) << last();
  // Another digit picks that marker; 0 goes back to automatic goals.
  escort_goal_command(KEY_5);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_MARKER_1 + 4);
  escort_goal_command(KEY_0);
  EXPECT_EQ(Escort_ordered_goal, ESCORT_GOAL_NONE);
  EXPECT_EQ(Escort_marker_goal, -1);
  str_copy(Marker_slots.message[2], MARKER_MESSAGE_LENGTH, "");
}

TEST_F(Escort, MessagesComeASecondApartAndANameWithPercentStaysText) {
  bot_in(minebuild::corridor(4));
  str_copy(Guidebot_name, sizeof Guidebot_name, "%s%n%x%%");
  GameTime = 200 * F1_0;
  escort_message("one");
  GameTime += F1_0 / 2;
  escort_message("two");
  GameTime += F1_0 / 2;
  escort_message("three");
  std::vector<std::string> all = messages();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0].find("%s%n%x%%:"), std::string::npos) << all[0];
  EXPECT_TRUE(ends_with(all[0], " one"));
  EXPECT_TRUE(ends_with(all[1], " three"));
  // The clock went back: the message shows.
  GameTime = 10 * F1_0;
  escort_message("four");
  EXPECT_TRUE(ends_with(last(), " four"));
  // Suppressed, nothing.
  GameTime += 5 * F1_0;
  Escort_messages_suppressed = 1;
  escort_message("five");
  EXPECT_TRUE(ends_with(last(), " four"));
  Escort_messages_suppressed = 0;
  // The name in the HUD's own messages is an argument as well.
  object_delete(object_number(escort_find_object()));
  mine(minebuild::corridor(4), 2);
  robot(aifix::KIT_GUIDE, 0, centre(0));
  escort_level_init();
  minebuild::add_door(0, 5, WALL_TYPE_BLASTABLE);
  escort_goal_command(KEY_1);
  EXPECT_EQ(last(), "%s%n%x%% has not been released.");
  // The colours: code 1 and a colour before the name and before the text.
  const std::string line = all[0];
  ASSERT_GE(line.size(), 2u);
  EXPECT_EQ(line[0], '\x01');
  EXPECT_NE(line.find(":\x01"), std::string::npos);
}

TEST_F(Escort, TheBotSaysSorryAfterKillingThePlayer) {
  object* bot = bot_in(minebuild::corridor(4));
  GameTime = 300 * F1_0;
  escort_message("busy");
  Guidebot_apology_time = GameTime;
  escort_frame(bot, 20 * F1_0, 1);
  const std::vector<std::string> all = messages();
  ASSERT_GE(all.size(), 2u);
  EXPECT_TRUE(ends_with(all[1], " Oops, sorry 'bout that...")) << all[1];
  EXPECT_EQ(Guidebot_apology_time, -2 * F1_0);
}

TEST_F(Escort, TheAngryBotFiresAMegaMissileAsThePlayersAtARobotAhead) {
  object* bot = bot_in(minebuild::corridor(6), 1, 0);
  vector ahead{0, 0, -F1_0};
  vector_to_matrix(&bot->orient, &ahead, nullptr, nullptr);
  object* target = robot(aifix::KIT_DRONE, 4, centre(4));
  GameTime = 400 * F1_0;
  Cheat_angry_guidebot = 1;
  ASSERT_EQ(escort_may_talk(), 1);
  escort_fire_weapons();
  int megas = 0;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.type != OBJECT_TYPE_WEAPON || o.id != 18) continue;
    megas++;
    EXPECT_EQ(o.ctype.laser_info.parent_type, OBJECT_TYPE_PLAYER);
    EXPECT_EQ(o.ctype.laser_info.parent_num, 0);
    EXPECT_EQ(o.ctype.laser_info.parent_signature, Local_player_object->signature);
  }
  EXPECT_EQ(megas, 1);
  EXPECT_EQ(Guidebot_missile_time, GameTime);
  EXPECT_TRUE(ends_with(last(), " GAHOOGA!")) << last();
  // Not again within two seconds.
  GameTime += F1_0;
  escort_fire_weapons();
  EXPECT_EQ(Guidebot_missile_time, GameTime - F1_0);
  (void)target;
}

}  // namespace
