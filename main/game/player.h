#pragma once
// The player records: one per player of a game, the local one at
// Player_num. The pilot's name (callsign) is what the menus, the pilot file
// and the configuration file use.

inline constexpr int MAX_PLAYERS = 8;
// Longest callsign; it is also the pilot file's base name.
inline constexpr int CALLSIGN_LEN = 8;

struct player {
  char callsign[CALLSIGN_LEN + 1];  // NUL-terminated; empty: no pilot chosen
};

extern player Player_records[MAX_PLAYERS];
// Index of the local player's record.
extern int Player_num;
