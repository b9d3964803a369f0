#pragma once
// In-game keys and commands.
#include "support/fix.h"

// The view of each cockpit side window: 0 none, 1 guide-bot, 2 rear,
// 4 marker. Stored in the pilot file.
extern int Cockpit_window_views[2];

// The energy-to-shield converter held for that long this frame. Converts
// nothing yet.
void energy_to_shield_transfer(fix time);

// Once per frame from the frame step: the controls of the frame
// (controls_poll), the rear view, then every key waiting in the key buffer
// through game_keys.
void game_controls_frame();
// One key of normal play: Escape asks to leave (Main_loop_mode becomes
// MAIN_MODE_MENU and the play loop asks), F3 the cockpit mode, '-' and '='
// the window's size. Returns 1 after a key that changed the screen layout.
int game_keys(int key);

// The secondary slot a bomb drop uses: 2 (proximity bomb) or 7 (smart
// mine). Game mode 0x400 always drops smart mines; otherwise the bomb key's
// remembered choice, flipped (and kept flipped) when the local player has
// none of that kind but some of the other.
int bomb_kind_select();
