#include "main/game/levelstart.h"

void game_start_new(int) {}
