#pragma once
// Secret levels: entered from a base level through a secret exit, left
// through their own exit back to the base level.

// The base level whose secret exit was taken.
extern int Secret_entered_from;

// Starts the secret level (negative number): its message (outside demos),
// the level file loaded, and on a first visit (or in demo playback) a fresh
// level, else the state of the earlier visit restored from "secret.sgc";
// the ship at its start.
void secret_level_start(int level, int page_in);
// The ship's start on a secret level.
void player_start_secret();

// 1 when the secret level was visited before and its saved state
// ("secret.sgc") is gone.
int secret_level_is_destroyed();
// The secret level a secret exit of that level leads to: the one based on
// it, else the one of the nearest base below it, else the mission's lowest;
// 0 for a level below the first base.
int secret_level_choice(int level);
// Enters the current level's secret level: the base level saved to
// "secret.sgb" (outside demo playback; deleted instead once its reactor is
// destroyed), then the chosen secret level started. A choice of 0 takes the
// first secret level.
void secret_level_enter();
// Leaves a secret level through its exit: its state saved to "secret.sgc"
// unless its reactor was destroyed, then the base level restored from
// "secret.sgb" with the ship at its return point; without that file the
// level after the base (or the game's end after the last level). Nothing
// in demo playback.
void secret_level_exit();
// The flow's message boxes.
void secret_message_box(const char* text);
void returning_to_level_message();
void base_level_destroyed_message();
