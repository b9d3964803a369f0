#include "main/game/cheats.h"

int Cheats_used;
uint8_t Cheat_monster_mode;

void cheats_reset() {}

void cheats_reset_all() {
  cheats_reset();
  Cheats_used = 0;
}
