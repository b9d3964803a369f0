#include "main/game/gamekeys.h"

int Cockpit_window_views[2] = {0, 0};

void energy_to_shield_transfer(fix) {}
