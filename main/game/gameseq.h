#pragma once
// Game sequencing: the state of the game in progress.

// The difficulty, 0..4; chosen when a game starts.
extern int Skill_level;
