#pragma once
// Game sequencing: the state of the game in progress, the end of a level
// (the score screen and the next level, or the end of the game after the
// mission's last level) and the loss of the ship (a life, game over, the
// restart of the level or the next one when the reactor blew).
#include <cstdint>

// The difficulty, 0..4; chosen when a game starts.
extern int Skill_level;
// The local player is dead (the death sequence is over, waiting).
extern int Player_is_dead;
// The level being played: 1 .. Mission_last_level, or -1, -2, ... for the
// secret levels; set when a level is loaded.
extern int Current_level;
// The level that follows (a secret level chosen at its exit); 0 after a new
// game.
extern int Next_level;

// The player left a normal level through its exit: hostages on board count
// as rescued, then AdvanceLevel. The argument is ignored.
void level_finish(int ignored);
// The score screen and the next level; after the mission's last level its
// ending, the score screen and the restart point (DoEndGame).
void AdvanceLevel();

// The end-of-level bonuses of the local player, by the rules of the score
// screen; lines[] are the screen's texts (empty when not shown).
inline constexpr int SCORE_LINE_SIZE = 31;  // 30 characters and the end
inline constexpr int SCORE_LINE_COUNT = 8;
inline constexpr int SCORE_TITLE_SIZE = 160;
struct level_bonus {
  int32_t shield, energy, hostage, skill, full_rescue, lives, total;
  int full_rescue_line;  // 1 when the level's hostages were all on board
  int lives_line;        // 1 on the mission's last level in single player with lives left
};
level_bonus level_bonus_compute();
// The screen's lines (count returned) and its title, from the bonus and the
// score after it was added.
int score_screen_lines(const level_bonus& b, char lines[SCORE_LINE_COUNT][SCORE_LINE_SIZE],
                       char title[SCORE_TITLE_SIZE]);
// Computes and adds the bonuses and shows the score screen over the stars.
void DoEndLevelScoreGlitz(int ignored);
// The mission's ending, the score screen, the high-score entry and the
// restart point with the game over. Never returns.
[[noreturn]] void DoEndGame();
// "starsb.pcx" with high-resolution art (or without "stars.pcx"), else
// "stars.pcx".
const char* stars_background_name();
void stars_background_show();

// Once the death sequence is done: a life goes (the last one ends the game:
// game_over); after the reactor blew, the message that the player died in
// the mine and the next level; otherwise the ship starts the level again.
void player_handle_death();
// The high-score entry of the built-in mission and the restart point with
// the game over. Never returns.
[[noreturn]] void game_over();
// A one-choice box over the stars on the menu screen, the palette faded
// out first (nothing in a multiplayer game).
void level_change_message(const char* text);
// "You died in the mine" in that box.
void died_in_mine_message();
