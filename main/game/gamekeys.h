#pragma once
// In-game keys and commands.
#include "support/fix.h"

// The view of each cockpit side window: 0 none, 1 guide-bot, 2 rear,
// 4 marker. Stored in the pilot file.
extern int Cockpit_window_views[2];

// The energy-to-shield converter held for that long this frame. Converts
// nothing yet.
void energy_to_shield_transfer(fix time);
