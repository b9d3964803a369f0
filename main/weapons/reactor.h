#pragma once
// The reactor: destroyed, it starts the countdown to the mine's blast.

// Set from the reactor's destruction to the end of the level.
extern int Reactor_destroyed;
// Whole seconds left of the countdown; below 0 while none runs.
extern int Reactor_seconds_left;
// The reactor's set-up at a level start: its strength, the countdown
// stopped. Sets the countdown only: the reactor comes with its module.
void reactor_level_setup();

#include "main/mine/object.h"

// The REACTOR control step: the reactor's guns. Fires nothing now.
void reactor_frame(object* reactor);

// The local player touched or shot the reactor: it fires back.
extern int Reactor_player_seen;

// The reactor (null: none, the boss's death) is destroyed.
void reactor_destroyed(object* reactor);
// A robot whose death lengthens the countdown died.
void reactor_countdown_extend();
// Once a frame while play runs: the countdown after the destruction. Counts
// nothing yet: no reactor is destroyed.
void reactor_destroyed_frame();
