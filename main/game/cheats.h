#pragma once
// Cheats.

#include <cstdint>

// Set when a cheat was used in this game.
extern int Cheats_used;
// Every bump by the local ship is deadly.
extern uint8_t Cheat_monster_mode;
// Robots' weapons also home on robots, robots fight each other and their
// shots hurt them.
extern uint8_t Cheat_robots_fight_robots;
// The status-bar background shows the cheat picture.
extern int Cheat_status_picture;
// Undoes the effects of the cheats (monster mode, the status picture).
void cheats_reset();
// cheats_reset and Cheats_used := 0.
void cheats_reset_all();
// Every new weapon bounces twice off walls.
extern uint8_t Cheat_bouncing_weapons;
// Rapid fire is on exactly while Cheat_rapid_fire holds CHEAT_RAPID_FIRE_ON;
// saved games store the value as it is.
inline constexpr int32_t CHEAT_RAPID_FIRE_ON = 0x3FA130;
extern int32_t Cheat_rapid_fire;
