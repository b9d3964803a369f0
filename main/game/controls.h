#pragma once
// The per-frame control reading and its settings.
#include <cstdint>

#include "support/fix.h"

// Multiplier of the joystick and mouse axes, 0..16; 8 leaves them unscaled.
// Stored in the pilot file, set on the control-type menu.
extern uint8_t Config_stick_sensitivity;
// The cruise speed, percent as a fix.
extern fix Cruise_speed;
// Movie frames are being saved to files.
extern int Dump_movie_frames;
