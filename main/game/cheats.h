#pragma once
// Cheats: the last keys typed in play compared with the cheat codes, and
// the cheats' effects. A cheat with a penalty marks the game (Cheats_used):
// it earns no score.

#include <cstdint>

// Set when a cheat was used in this game (kept by cheats_reset).
extern int Cheats_used;
// Every bump by the local ship is deadly.
extern uint8_t Cheat_monster_mode;
// Robots' weapons also home on robots, robots fight each other and their
// shots hurt them.
extern uint8_t Cheat_robots_fight_robots;
// The status-bar background shows the cheat picture (kept by cheats_reset).
extern int Cheat_status_picture;
// Every new weapon bounces twice off walls.
extern uint8_t Cheat_bouncing_weapons;
// Rapid fire is on exactly while Cheat_rapid_fire holds CHEAT_RAPID_FIRE_ON;
// saved games store the value as it is.
inline constexpr int32_t CHEAT_RAPID_FIRE_ON = 0x3FA130;
extern int32_t Cheat_rapid_fire;
// The render switch is on, and the renderer's mode it replaced.
extern uint8_t Cheat_render_switch_on;
extern uint8_t Cheat_render_switch_saved;
// Every weapon homes; the homing flags of the first records it replaced.
inline constexpr int CHEAT_HOMING_RECORDS = 20;
extern uint8_t Cheat_homing_weapons;
extern uint8_t Cheat_saved_homing_flags[CHEAT_HOMING_RECORDS];

// The characters of the last keys typed, newest last (initially all 'A').
inline constexpr int CHEAT_TYPED_KEYS = 15;
extern char Cheat_typed_keys[CHEAT_TYPED_KEYS + 1];
inline constexpr int CHEAT_CODE_LENGTH = 8;

// What each cheat code does. The codes themselves live in one table of the
// module, scrambled.
enum cheat_kind {
  CHEAT_PENALTY,
  CHEAT_STATUS_PICTURE,
  CHEAT_RENDER_SWITCH,
  CHEAT_FRAME_RATE,
  CHEAT_ANOTHER_GUIDE_BOT,
  CHEAT_ANGRY_GUIDE_BOT,
  CHEAT_MONSTER_MODE,
  CHEAT_BOUNCING_WEAPONS,
  CHEAT_LEVEL_WARP,
  CHEAT_ALL_WEAPONS,
  CHEAT_ALL_KEYS,
  CHEAT_INVULNERABILITY,
  CHEAT_ACCESSORIES,
  CHEAT_FULL_MAP,
  CHEAT_HOMING_WEAPONS,
  CHEAT_KILL_ROBOTS,
  CHEAT_LEVEL_DONE,
  CHEAT_ROBOTS_FIGHT,
  CHEAT_ROBOT_FIRING,
  CHEAT_RAPID_FIRE,
};
// The plain word that raises the shields.
inline constexpr const char* CHEAT_SHIELDS_WORD = "quintle";

// One key typed in normal play (not during demo playback, the exit
// sequence or marker input).
void cheat_keys(int key);
// The scrambled form of at most the first 8 characters of text (only those
// it has), in a static buffer; every output character is printable.
const char* cheat_text_scramble(const char* text);
// The kind of the code whose scrambled form this is, -1 none.
int cheat_code_kind(const char* scrambled);
// The sound, Cheats_used := 1 and the local player's score 0.
void cheats_used_note();
// Undoes the cheats' effects (homing flags back, the render mode back, the
// flags of the weapons, robots and monster mode off, robots fire again);
// the status picture, Cheats_used and what the player record gained stay.
void cheats_reset();
// cheats_reset and Cheats_used := 0.
void cheats_reset_all();
// Every robot but bosses and guide-bots explodes; with none of those, the
// guide-bots do.
void robots_kill_all();
// The level won at once: robots explode, powerups are taken, the reactor
// blows and the ship moves to the exit's segment.
void cheat_level_done();
// The warp cheat's answer: the level number it names (a whole decimal
// number 1..Mission_last_level, blanks around it allowed), else 0.
int cheat_warp_level(const char* text);
