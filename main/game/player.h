#pragma once
// The player records: one per player of a game, the local one at
// Player_num. The pilot's name (callsign) is what the menus, the pilot file
// and the configuration file use.
#include <cstdint>

#include "support/fix.h"

inline constexpr int MAX_PLAYERS = 8;
// Longest callsign; it is also the pilot file's base name.
inline constexpr int CALLSIGN_LEN = 8;
inline constexpr int MAX_PRIMARY_WEAPONS = 10;
inline constexpr int MAX_SECONDARY_WEAPONS = 10;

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

struct player {
  char callsign[CALLSIGN_LEN + 1];  // NUL-terminated; empty: no pilot chosen
  int32_t objnum;                   // the ship in Object_table
  uint32_t flags;                   // PLAYER_FLAG_*
  fix energy;
  fix shields;
  uint8_t lives;  // ships left, the one flown included
  uint8_t laser_level;
  uint16_t primary_ammo[MAX_PRIMARY_WEAPONS];
  uint16_t secondary_ammo[MAX_SECONDARY_WEAPONS];
  int32_t score;
  fix cloak_time;          // GameTime when the cloak was taken
  fix invulnerable_time;   // GameTime when invulnerability was taken
  fix homing_object_dist;  // nearest homing weapon locked on, below 0 none
};

extern player Player_records[MAX_PLAYERS];
// Index of the local player's record.
extern int Player_num;
