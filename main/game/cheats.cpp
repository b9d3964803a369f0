#include "main/game/cheats.h"

int Cheats_used;

void cheats_reset() {}

void cheats_reset_all() {
  cheats_reset();
  Cheats_used = 0;
}
