#pragma once
// Mine shakes: the view shake of big blasts and level tremors.
#include "support/fix.h"

// Recomputed every frame by the shake code; 0 without shaking.
extern int Mine_shake_strength;
// The level's tremor timers start again. Keeps none: tremors come with
// their module.
void tremor_reset();
// The times of the last big blasts forgotten.
void mega_blast_times_clear();
// A big blast happened now: the mine shakes for a while.
void mega_blast_record();
// This frame's pitch kicks of the view shake; 0 without shaking.
extern fix Shake_pitch_sum;

// Once a frame: smart mines near their targets go off. Finds none yet.
void smart_mine_proximity_check();
// Once a frame: the mine's tremor shakes the ship. Shakes nothing yet.
void mine_shake_per_frame();
