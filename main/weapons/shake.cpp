// Mine shakes.
#include "main/weapons/shake.h"

int Mine_shake_strength;
fix Shake_pitch_sum;

void tremor_reset() {}

void mega_blast_times_clear() {}

// Shakes nothing: the shakes are not built.
void mega_blast_record() {}
void smart_mine_proximity_check() {}
void mine_shake_per_frame() {}
