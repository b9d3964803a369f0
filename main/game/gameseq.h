#pragma once
// Game sequencing: the state of the game in progress.

// The difficulty, 0..4; chosen when a game starts.
extern int Skill_level;
// The local player is dead (the death sequence is over, waiting).
extern int Player_is_dead;
// The level being played: 1 .. Mission_last_level, or -1, -2, ... for the
// secret levels; set when a level is loaded.
extern int Current_level;
// The level that follows (a secret level chosen at its exit); 0 after a new
// game.
extern int Next_level;

// The player has finished the level: the score screen and the next level
// follow. Does nothing now; the argument is ignored.
void level_finish(int ignored);
// Once the death sequence is done: lives, game over, the restart of the
// level or the ship. Only ends the death sequence and restarts the ship
// where it is (full shields) now.
void player_handle_death();
