#pragma once
// The player records: one per player of a game, the local one at
// Player_num (slot 0 once a game starts). A record holds a pilot's whole
// state in a game: name, ship object, energy, shields, lives, weapons and
// ammunition, score, play times, kill, robot and hostage counters. It lives
// for the whole game and survives its end (the high scores read it). Saved
// games and the secret-level files store it as PLAYER_RECORD_SIZE bytes,
// field by field (player_save, player_restore).
//
// Also the routines that put the local record into its defined states (new
// game, new level, new ship), the per-frame play times, and the player starts
// of a level.
#include <cstdint>

#include "support/bytes.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_PLAYERS = 8;
inline constexpr int MAX_PRIMARY_WEAPONS = 10;
inline constexpr int MAX_SECONDARY_WEAPONS = 10;
// Longest callsign; it is also the pilot file's base name.
inline constexpr int CALLSIGN_LEN = 8;
inline constexpr int PLAYER_RECORD_SIZE = 142;
inline constexpr fix INITIAL_SHIELDS = 100 * F1_0;
inline constexpr fix INITIAL_ENERGY = 100 * F1_0;
inline constexpr int INITIAL_LIVES = 3;

// Player flags.
inline constexpr uint32_t PLAYER_FLAG_INVULNERABLE = 0x1;
inline constexpr uint32_t PLAYER_FLAG_BLUE_KEY = 0x2;
inline constexpr uint32_t PLAYER_FLAG_RED_KEY = 0x4;
inline constexpr uint32_t PLAYER_FLAG_GOLD_KEY = 0x8;
inline constexpr uint32_t PLAYER_FLAG_MAP_ALL = 0x40;
inline constexpr uint32_t PLAYER_FLAG_AMMO_RACK = 0x80;
inline constexpr uint32_t PLAYER_FLAG_CONVERTER = 0x100;
inline constexpr uint32_t PLAYER_FLAG_MAP_ALL_LASTING = 0x200;
inline constexpr uint32_t PLAYER_FLAG_QUAD_LASERS = 0x400;
inline constexpr uint32_t PLAYER_FLAG_CLOAKED = 0x800;
inline constexpr uint32_t PLAYER_FLAG_AFTERBURNER = 0x1000;
inline constexpr uint32_t PLAYER_FLAG_HEADLIGHT = 0x2000;
inline constexpr uint32_t PLAYER_FLAG_HEADLIGHT_ON = 0x4000;
inline constexpr uint32_t PLAYER_FLAG_ALL_KEYS =
    PLAYER_FLAG_BLUE_KEY | PLAYER_FLAG_RED_KEY | PLAYER_FLAG_GOLD_KEY;

// Times are fix seconds; cloak_time and invulnerable_time are GameTime
// values. The reserved bytes are not used in single-player play and keep
// what was read.
struct player {
  char callsign[CALLSIGN_LEN + 1];  // NUL-terminated; empty: no pilot chosen
  uint8_t reserved_9[6];
  uint8_t status;  // multiplayer: 2 level finished, 3 died after the reactor blew
  int32_t objnum;  // the ship in Object_table
  uint8_t reserved_20[8];
  uint32_t flags;  // PLAYER_FLAG_*
  fix energy;
  fix shields;    // negative once the ship is destroyed
  uint8_t lives;  // ships left, the one flown included
  int8_t level;   // negative: a secret level
  uint8_t laser_level;
  int8_t starting_level;
  int16_t killer_objnum;            // -1 none
  uint16_t primary_weapon_flags;    // bit n: primary slot n owned
  uint16_t secondary_weapon_flags;  // bit n: secondary slot n owned
  uint16_t primary_ammo[MAX_PRIMARY_WEAPONS];
  uint16_t secondary_ammo[MAX_SECONDARY_WEAPONS];
  uint8_t reserved_90[2];
  int32_t last_score;  // at the start of the current level
  int32_t score;
  fix time_level;  // below one hour; whole hours in hours_level
  fix time_total;
  fix cloak_time;
  fix invulnerable_time;
  int16_t net_killed_total;  // multiplayer counters
  int16_t net_kills_total;
  int16_t kill_goal_count;
  int16_t num_kills_level;
  int16_t num_kills_total;
  int16_t num_robots_level;  // present when the level started
  int16_t num_robots_total;
  uint16_t hostages_rescued_total;
  uint16_t hostages_total;
  uint8_t hostages_on_board;
  uint8_t hostages_level;
  fix homing_object_dist;  // nearest homing weapon locked on, -1.0 none
  int8_t hours_level;
  int8_t hours_total;
};

// One player start of a level: where its ship stood in the level file.
struct player_start {
  vector pos;
  matrix orient;
  int16_t segnum;
};

extern player Player_records[MAX_PLAYERS];
// Index of the local player's record, and the players in use.
extern int Player_num;
extern int Player_count;
extern player_start Player_starts[MAX_PLAYERS];
// Player starts of the level loaded; -1 before the first.
extern int Num_player_starts;
// Set by a new game and by starting a level that leads to a secret level;
// cleared once a secret level has been started.
extern int First_secret_visit;
extern fix Afterburner_fuel;
// The local player's death sequence runs.
extern int Player_dying;

// The record as saved games store it (PLAYER_RECORD_SIZE bytes).
void player_save(byte_writer* w, const player* p);
// Reads a record that player_save wrote; a short read sets the reader's
// flag (the fields not reached are zero).
void player_restore(byte_reader* r, player* p);

// The local record for a new game (score 0, 3 lives, level 1, no kills or
// flags), then player_init_new_ship; First_secret_visit := 1.
void player_init_new_game();
// The local record at the start of level Current_level: the level's robots
// and hostages counted in, the level time restarted. Unless secret_restore
// (a secret level's saved state follows) also the level-start minimums, and
// the keys, full map, cloak and invulnerability taken away.
void player_init_new_level(int secret_restore);
// A fresh ship: full energy and shields, laser and first missile only (7 -
// Skill_level of them), no powers; the keys, the lasting full map and the
// bits 0x20 and 0x8000 stay.
void player_init_new_ship();
// Energy and shields raised to 100.0 and the first missile to 7 -
// Skill_level, each only when below.
void player_restore_minimums();
// Once a frame during play: the level and game times grow by the frame
// time; above 3600.0 s an hour is carried.
void player_update_times();
// After a saved game set GameTime: the invulnerability and cloak start
// times move by GameTime - old_time (when those powers are on); returns
// that difference.
fix player_rebase_power_timers(fix old_time);
// Single player: the local record into slot 0, object 0 its ship (type
// PLAYER, flying, physics).
void player_setup_single();
// Robots and hostages in the object table.
int level_count_robots();
int level_count_hostages();
// After a level file was loaded: the player and ghost objects (and in
// co-operative play the co-op starts) become the player starts, at most
// MAX_PLAYERS; the others of those kinds are deleted, and so is a guide-bot
// in a multiplayer game. A level without a player start is fatal, naming
// the level file.
void player_starts_init();
// Deletes the ships of the player starts other than the first.
void player_starts_delete_extra();
