#pragma once
// Secret levels: entered from a base level through a secret exit, left
// through their own exit back to the base level.

// Starts the secret level (negative number) after its file is loaded: the
// ship at its start. Starts it fresh: no message and no saved state of an
// earlier visit (secret-level state files come with their module).
void secret_level_start(int level, int page_in);
// The ship's start on a secret level.
void player_start_secret();
