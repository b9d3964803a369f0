#pragma once
// The reactor: destroyed, it starts the countdown to the mine's blast.

// Set from the reactor's destruction to the end of the level.
extern int Reactor_destroyed;
// Whole seconds left of the countdown; below 0 while none runs.
extern int Countdown_seconds_left;
// The reactor's set-up at a level start: its strength, the countdown
// stopped. Sets the countdown only: the reactor comes with its module.
void reactor_level_setup();

#include "main/mine/object.h"

// The REACTOR control step: the reactor's guns. Fires nothing now.
void reactor_frame(object* reactor);
