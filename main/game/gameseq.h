#pragma once
// Game sequencing: the state of the game in progress.

// The difficulty, 0..4; chosen when a game starts.
extern int Skill_level;
// The local player is dead (the death sequence is over, waiting).
extern int Player_is_dead;
// The current level's number, negative on a secret level.
extern int Current_level_number;
