#pragma once
// The player's own weapon drops.

// Drops the current primary or secondary weapon as a powerup (in-game
// keys). Drop nothing.
void primary_drop();
void secondary_drop();
