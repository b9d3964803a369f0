#include "main/game/cheats.h"

int Cheats_used;
uint8_t Cheat_monster_mode;
int Cheat_status_picture = 0;
uint8_t Cheat_robots_fight_robots;

// Clears the cheat effects built so far: monster mode and the status picture.
void cheats_reset() {
  Cheat_monster_mode = 0;
  Cheat_status_picture = 0;
}

void cheats_reset_all() {
  cheats_reset();
  Cheats_used = 0;
}
uint8_t Cheat_bouncing_weapons;
int32_t Cheat_rapid_fire;
