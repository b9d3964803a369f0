#pragma once
// In-game keys and commands.

// The view of each cockpit side window: 0 none, 1 guide-bot, 2 rear,
// 4 marker. Stored in the pilot file.
extern int Cockpit_window_views[2];
