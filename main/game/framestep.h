#pragma once
// The frame step: one game frame, and the player's firing and afterburner
// state it keeps.
#include "support/fix.h"

// Primary and secondary shots still to fire.
extern int Primary_fire_count;
extern int Secondary_fire_count;
// Earliest game time of the next primary shot.
extern fix Next_primary_fire_time;
// The afterburner control state seen in the last frame.
extern int Afterburner_sound_state;
