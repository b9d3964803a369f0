// Level exit and death: the end-of-level bonuses and the score screen's
// lines, the last level's ending with its score screen and the landing at
// the menu, and what a lost ship leads to (the level again, the next level
// after the reactor blew, game over with the last life).
#include "main/game/gameseq.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit_mission_fixture.h"
#include "main/assets/text.h"
#include "main/game/cheats.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/menu_fixture.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/weapons/reactor.h"
#include "tools/frameview/kit_scene.h"

namespace {

struct bonus_case {
  const char* what;
  int level, skill;
  double shields, energy;
  int score_gained, on_board, hostages, lives, cheats;
  level_bonus want;
};

TEST(LevelBonus, TheBonusTable) {
  const int kept_last = Mission_last_level, kept_secret = Num_secret_levels,
            kept_level = Current_level;
  Player_num = 0;
  Mission_last_level = 24;
  Num_secret_levels = 3;
  Game_mode_flags = 0;
  const bonus_case cases[] = {
      {"level 3 at skill 2",
       3,
       2,
       100,
       150,
       12345,
       2,
       2,
       3,
       0,
       {1500, 900, 3000, 6100, 6000, 0, 17500, 1, 0}},
      {"no hostages: the full rescue of nothing",
       3,
       2,
       100,
       150,
       0,
       0,
       0,
       3,
       0,
       {1500, 900, 0, 0, 0, 0, 2400, 1, 0}},
      {"shields of 99.9 count as 99",
       1,
       0,
       99.9,
       0,
       500,
       0,
       1,
       3,
       0,
       {450, 0, 0, 0, 0, 0, 450, 0, 0}},
      {"secret level -2: mine level 16",
       -2,
       1,
       10,
       10,
       0,
       0,
       0,
       3,
       0,
       {800, 300, 0, 0, 0, 0, 1100, 1, 0}},
      {"cheats on the last level", 24, 4, 100, 100, 9000, 1, 1, 2, 1, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"the last level's lives",
       24,
       3,
       0,
       0,
       -1000,
       0,
       1,
       2,
       0,
       {0, 0, 0, -700, 0, 20000, 19300, 0, 1}},
  };
  for (const bonus_case& c : cases) {
    player& p = Player_records[0];
    p = player{};
    p.level = static_cast<int8_t>(c.level);
    Current_level = c.level;
    Skill_level = c.skill;
    p.shields = fl2f(c.shields);
    p.energy = fl2f(c.energy);
    p.last_score = 100000;
    p.score = 100000 + c.score_gained;
    p.hostages_on_board = static_cast<uint8_t>(c.on_board);
    p.hostages_level = static_cast<uint8_t>(c.hostages);
    p.lives = static_cast<uint8_t>(c.lives);
    Cheats_used = c.cheats;
    const level_bonus b = level_bonus_compute();
    const level_bonus& w = c.want;
    EXPECT_EQ(b.shield, w.shield) << c.what;
    EXPECT_EQ(b.energy, w.energy) << c.what;
    EXPECT_EQ(b.hostage, w.hostage) << c.what;
    EXPECT_EQ(b.skill, w.skill) << c.what;
    EXPECT_EQ(b.full_rescue, w.full_rescue) << c.what;
    EXPECT_EQ(b.lives, w.lives) << c.what;
    EXPECT_EQ(b.total, w.total) << c.what;
    EXPECT_EQ(b.full_rescue_line, w.full_rescue_line) << c.what;
    EXPECT_EQ(b.lives_line, w.lives_line) << c.what;
  }
  // A mission without secret levels divides by nothing.
  Num_secret_levels = 0;
  Player_records[0].level = -1;
  Player_records[0].shields = 10 * F1_0;
  Cheats_used = 0;
  EXPECT_EQ(level_bonus_compute().shield, 10 * 24 * 5);
  Mission_last_level = kept_last;
  Num_secret_levels = kept_secret;
  Current_level = kept_level;
  Skill_level = 1;
  Player_records[0] = player{};
}

// The kit's mission, a game started at level 1.
class LevelEnd : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    Player_records[0] = player{};
    Player_num = 0;
    Skill_level = 2;
    Cheats_used = 0;
    ASSERT_EQ(game_start_new(1), 1);
  }
  void TearDown() override {
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    Reactor_destroyed = 0;
    Skill_level = 1;
    KitMission::TearDown();
  }
};

TEST_F(LevelEnd, TheScoreScreensLinesFitAndTheTitleNamesTheLevel) {
  level_bonus b{};
  b.shield = 1500;
  b.total = 123456789;
  b.full_rescue_line = 1;
  b.lives_line = 1;
  b.lives = 20000;
  const char* kept = Game_text[TXT_SHIELD_BONUS];
  const std::string longer(60, 'S');
  Game_text[TXT_SHIELD_BONUS] = const_cast<char*>(longer.c_str());
  char lines[SCORE_LINE_COUNT][SCORE_LINE_SIZE];
  char title[SCORE_TITLE_SIZE];
  ASSERT_EQ(score_screen_lines(b, lines, title), 8);
  Game_text[TXT_SHIELD_BONUS] = const_cast<char*>(kept);
  EXPECT_EQ(std::string(lines[0]), std::string(30, 'S')) << "cut to fit";
  EXPECT_EQ(std::string(lines[6]), std::string(Game_text[TXT_TOTAL_BONUS]) + "123456789\n");
  EXPECT_EQ(std::string(lines[5]), std::string(Game_text[TXT_SHIP_BONUS]) + "20000\n");
  EXPECT_EQ(std::string(title), std::string("\n\n\n") + Game_text[TXT_LEVEL] + " 1 " +
                                    Game_text[TXT_COMPLETE] + "\n" + Current_level_name + " " +
                                    Game_text[TXT_DESTROYED]);
  // Without the lives line: seven lines, the full rescue empty.
  b.lives_line = b.full_rescue_line = 0;
  EXPECT_EQ(score_screen_lines(b, lines, title), 7);
  EXPECT_STREQ(lines[4], "");
}

TEST_F(LevelEnd, ALevelsExitAddsTheBonusAndStartsTheNext) {
  Player_records[0].hostages_on_board = 1;
  Player_records[0].hostages_rescued_total = 4;
  const int32_t score = Player_records[0].score;
  const level_bonus b = level_bonus_compute();
  Reactor_destroyed = 1;
  keys("<ENTER>");
  level_finish(0);
  EXPECT_EQ(Current_level, 2);
  EXPECT_EQ(Player_records[0].score, score + b.total);
  EXPECT_EQ(Player_records[0].hostages_rescued_total, 5);
  EXPECT_EQ(Reactor_destroyed, 0);
}

TEST_F(LevelEnd, TheLastLevelShowsTheEndingThenOneScoreScreenAndLandsAtTheMenu) {
  level_start_new(Mission_last_level, 0);
  Player_records[0].lives = 2;
  const int32_t score = Player_records[0].score;
  const level_bonus b = level_bonus_compute();
  EXPECT_EQ(b.lives, 20000);
  // The ending briefing (Space stops its typing, Enter ends it), then one
  // score screen, the lives bonus on it; the result heads the default
  // high-score list: no saying, then the list.
  keys("<SPC><ENTER><ENTER><ENTER><ESC>");
  EXPECT_THROW(AdvanceLevel(), restart_point);
  EXPECT_EQ(Player_records[0].score, score + b.total);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  EXPECT_EQ(Game_mode_flags, GAME_MODE_OVER);
  EXPECT_EQ(Current_level, Mission_last_level);
}

TEST_F(LevelEnd, TheDeathTable) {
  // A normal death: a life goes, the level starts again with a fresh ship.
  player& p = Player_records[0];
  p.lives = 3;
  p.shields = -F1_0;
  p.score = 777;
  player_handle_death();
  EXPECT_EQ(p.lives, 2);
  EXPECT_EQ(Current_level, 1);
  EXPECT_EQ(p.shields, 100 * F1_0);
  EXPECT_EQ(p.score, 777);
  EXPECT_EQ(Object_table[p.objnum].segnum, Player_starts[0].segnum);

  // Dying after the reactor blew: the message (game text 515), no hostages
  // carried, the next level.
  Reactor_destroyed = 1;
  p.hostages_on_board = 3;
  keys("<ENTER><ENTER>");  // the message, the score screen
  player_handle_death();
  EXPECT_EQ(p.lives, 1);
  EXPECT_EQ(Current_level, 2);
  EXPECT_EQ(p.hostages_on_board, 0);
  EXPECT_EQ(p.shields, 100 * F1_0);
  EXPECT_EQ(Reactor_destroyed, 0);

  // The last life: game over at once, no message, also in the countdown;
  // the result takes the last place of the default high-score list (a
  // message, then the list).
  Reactor_destroyed = 1;
  keys("<ENTER><ESC>");
  EXPECT_THROW(player_handle_death(), restart_point);
  EXPECT_EQ(p.lives, 0);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  EXPECT_EQ(Game_mode_flags, GAME_MODE_OVER);
  // A restored record with no life left does not wrap to 255.
  p.lives = 0;
  keys("<ESC>");  // the same score enters no more: the list, the result below it
  EXPECT_THROW(player_handle_death(), restart_point);
  EXPECT_EQ(p.lives, 0);
}

}  // namespace
