#include "main/game/debugkeys.h"

int Debug_exit_path_level = -1;
