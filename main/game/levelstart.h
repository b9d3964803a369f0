#pragma once
// Starting a game and its levels: the level file chosen from the current
// mission's tables, its intro movie and briefing, the level and what belongs
// to it loaded, every per-level subsystem reset in order, the player's
// record and ship prepared and the ship put at its start.
//
// Level numbers are 1 .. Mission_last_level for the normal levels and -1 ..
// Mission_lowest_secret_level for the secret ones; a number outside the
// current mission's tables is refused.
#include <cstdint>
#include <vector>

#include "main/mine/object.h"

inline constexpr int SHIP_APPEAR_CLIP = 61;

// Set by a ship's start: the next frame shows the ship appearing (the frame
// step calls player_appear_effect and clears it).
extern int Ship_appear_pending;

// 1 when the level names an entry of the current mission's level or
// secret-level table.
int level_is_in_mission(int level);

// Starts a single-player game at that level (negative: a secret level):
// Main_loop_mode becomes MAIN_MODE_GAME once the level is loaded. A level
// that is not in the mission starts nothing (a warning) and returns 0; 1
// when the game started.
int game_start_new(int level);
// The full start of a level, intro movie and briefing included (secret kind
// 0 for a normal start).
void level_start_new(int level, int secret_kind);
// For every secret level whose base is this level: First_secret_visit := 1.
void first_secret_visit_check(int level);
// What a level's start shows before the level: the intro movie and the
// briefing file ("" none).
struct level_intro {
  char movie[13];
  char briefing[16];
};
// The intro of that level by the current mission: the built-in mission's
// movie table (and the robot briefing while the robot movie library is
// open), or one briefing file for level 1 in the two editions that have
// one; a first-generation mission's briefing file; another mission's
// "NAME.tex". Nothing in a multiplayer game.
level_intro level_intro_for(int level);
// Plays the level's intro (the palette is kept).
void level_show_intro_and_briefing(int level);
// The start of a level without the briefing. With a non-zero secret_restore
// the record gets no level-start minimums and keeps its keys, cloak and
// invulnerability (a saved state follows).
void level_start(int level, int page_in, int secret_restore);
// Loads the level file of that level and everything that belongs to it,
// keeping the local player's record. A level outside the mission's tables or
// a level file that cannot be read is fatal.
void level_load_by_number(int level, int page_in);
// A looping sound of a side's texture.
struct side_sound_link {
  int16_t segnum;
  int8_t sidenum;
  int16_t sound;
};
// The drawn sides whose texture's effect clip has a sound, each once: a side
// seen from both segments (passable or transparent there, with the same
// overlay) only from the lower-numbered one.
std::vector<side_sound_link> level_side_sounds();
// Every sound object freed, then a looping sound at the centre of each side
// of level_side_sounds, started with the first sound update.
void level_init_side_sounds();
// The ship at its start with a clean state.
void player_start_level();
// The ship to the player start numbered Player_num, its motion cleared.
void player_move_to_start();
// The effect of the ship materialising around the object.
void player_appear_effect(object* obj);
// Single player: the flags of multiplayer games become shield boosts.
void flag_powerups_to_shields();
void flag_powerup_to_shield(object* obj, const char* name);
// Robot shields by their type's strength, the skill level and the level.
void robots_set_shields_by_skill();
void robot_set_shields_by_skill(object* obj);
