#pragma once
// The credits screen.

// Rolls the credits of the file (null: the game's own). Shows nothing and
// returns.
void credits_screen(const char* filename);
