#pragma once
// HUD gauges, the reticle and the homing warning.

// Sounds the homing-lock warning while a homing weapon is locked on.
void homing_warning_beep();
