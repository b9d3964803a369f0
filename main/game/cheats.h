#pragma once
// Cheats.

#include <cstdint>

// Set when a cheat was used in this game.
extern int Cheats_used;
// Every bump by the local ship is deadly.
extern uint8_t Cheat_monster_mode;
// Robots' weapons also home on robots, and robots fight each other.
extern uint8_t Cheat_robots_fight_robots;
// The status-bar background shows the cheat picture.
extern int Cheat_status_picture;
// Undoes the effects of the cheats (monster mode, the status picture).
void cheats_reset();
// cheats_reset and Cheats_used := 0.
void cheats_reset_all();
