#pragma once
// Secret levels: entered from a base level through a secret exit, left
// through their own exit back to the base level.

// Starts the secret level (negative number) after its file is loaded: the
// ship at its start. Starts it fresh: no message and no saved state of an
// earlier visit (secret-level state files come with their module).
void secret_level_start(int level, int page_in);
// The ship's start on a secret level.
void player_start_secret();

// 1 when the secret level was visited before and its saved state is gone.
// None is kept now: 0.
int secret_level_is_destroyed();
// Enters the current level's secret level; does nothing now.
void secret_level_enter();
// Leaves a secret level through its exit; does nothing now.
void secret_level_exit();
