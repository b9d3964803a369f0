#pragma once
// The save and restore screens.

// Lets the player choose a saved game and restores it; 1 when one was
// restored. Shows nothing and returns 0.
int savegame_restore(int in_game, int secret_kind, const char* filename);
// Lets the player choose a slot and saves the game there; 1 when saved.
// Saves nothing and returns 0.
int savegame_save(int between_levels, int secret_kind, const char* filename);
