#pragma once
// The per-frame control reading and its settings.
#include <cstdint>

// Multiplier of the joystick and mouse axes, 0..16; 8 leaves them unscaled.
// Stored in the pilot file, set on the control-type menu.
extern uint8_t Config_stick_sensitivity;
