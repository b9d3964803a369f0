#pragma once
// The game clock's pause: blocking screens and long loads stop the clock so
// that they do not count as playing time. Calls nest.
//
// Only the nesting is kept here so far; the frame timing that owns the game
// clock shifts its reference by the paused interval on the last resume.

#include "support/fix.h"

// The game clock in seconds; the frame timing advances it, level starts and
// saved games set it.
extern fix GameTime;
// The duration of the last frame (seconds).
extern fix Last_frame_time;
// The last frame's duration before it was limited.
extern fix Frame_time_unclamped;

// Depth of nested pauses.
extern int Game_time_pause_depth;

// Stops the clock (nesting); returns the new depth.
int game_time_pause();
// Restarts it when the last pause ends.
void game_time_resume();
// The frame timer starts again: a long load does not count as frame time.
// Keeps no timer: the frame timing comes with the play loop.
void frame_timer_reset();
