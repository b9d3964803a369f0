#pragma once
// Starting a game and its levels.

// Starts a single-player game at that level (negative: a secret level).
// Starts nothing: the main loop stays in the menus.
void game_start_new(int level);
