#pragma once
// Mine shakes: the view shake of big blasts and level tremors.

// Recomputed every frame by the shake code; 0 without shaking.
extern int Mine_shake_strength;
