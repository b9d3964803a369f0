#include "main/game/gamekeys.h"

int Cockpit_window_views[2] = {0, 0};
