#include "main/game/savescreen.h"

int savegame_restore(int, int, const char*) { return 0; }

int savegame_save(int, int, const char*) { return 0; }
