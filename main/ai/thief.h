#pragma once
// The thief robot: steals equipment from the player and runs.
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

// Entries used in the thief's ring of stolen powerups.
extern int Thief_loot_index;

// The thief's AI frame. Steals nothing now.
void thief_frame(object* thief, fix dist, int visibility, const vector* vec_to_target);
// The thief's loot and state for a new level. Keeps none now.
void thief_reset_level();
// The thief died: its loot drops.
void thief_drop_items(object* thief);
