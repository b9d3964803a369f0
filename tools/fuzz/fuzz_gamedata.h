// The kit's game data in the scratch directory, for the targets that fuzz
// one of its files and read the rest as the game does.
#pragma once

namespace fuzz {

// Copies the bitmap archive, the game-data file, the sound file and the
// palette of the kit (all but the file named `except`, which the target
// writes from each input), and sets the command line and sample rate the
// game starts with.
void gamedata_files(const char* except);
// Reads everything as the game's start-up does (models, archive, game data,
// sounds); false when it ended in a fatal error.
bool gamedata_load();
// Frees what gamedata_load built, also after a fatal error.
void gamedata_unload();
// For the targets that fuzz what the game reads after its start-up: the
// kit's files, the game's hooks, and everything loaded once (the process
// ends when the kit's data do not load).
void gamedata_base();
// gamedata_base, then the kit's hog, texts and fonts, a screen in memory and
// the kit's mission current; with start_game also a new game on its first
// level (the process ends when they do not load). No menu can show: boxes
// are only logged.
void kit_mission_base(bool start_game);

}  // namespace fuzz
