#pragma once
// The exit sequence: the ship flies out of the mine, a camera watches it
// leave, and the mine blows up behind it.
#include "support/fix.h"

inline constexpr int ENDLEVEL_NONE = 0;
inline constexpr int ENDLEVEL_FLYTHROUGH = 1;
inline constexpr int ENDLEVEL_LOOKBACK = 2;
inline constexpr int ENDLEVEL_OUTSIDE = 3;
inline constexpr int ENDLEVEL_STOPPED = 4;

extern int Endlevel_state;

// Draws one view of the exit sequence into the current canvas.
void endlevel_render_frame(fix eye_offset);
// Reads the exit-sequence description of the level. Reads none: the exit
// sequence comes with its module.
void endlevel_load_data(int level);

// Non-zero during the exit sequence.
extern int Endlevel_state;

// The player reached the exit: a recorded demo pauses and the level ends at
// once through level_finish (the flythrough is not shown).
void endlevel_start();
// One step of the exit sequence. Nothing starts it yet.
void endlevel_frame();
