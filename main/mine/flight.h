#pragma once
// Flight controls: the local player's ship turns the frame's control record
// into thrust and rotational thrust (steering the guided missile instead
// while one flies), charges and spends the afterburner; and free flight, a
// flight without collisions for looking around the mine.
#include "main/mine/object.h"

// The afterburner's charge is spent in steps of this (1/45 of full): each
// step crossed leaves a trail.
inline constexpr fix AFTERBURNER_TRAIL_STEP = 1456;
// The energy the afterburner's charging never takes the ship below.
inline constexpr fix AFTERBURNER_ENERGY_FLOOR = 10 * F1_0;

// The object in free flight, null none.
extern object* Slew_object;

// The control step of a FLYING object; only the local player's ship acts.
// A control duration equal to the frame time gives the full thrust; the
// afterburner gives 1.0 to 2.0 times it; no thrust while the ship dies.
void flight_controls_frame(object* obj);
// This module's debug line (level 2); the level is ignored.
void controls_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Puts the object into free flight: control SLEW, movement NONE, stopped.
void slew_start(object* obj);
// Stops the free-flying object: 0 when there is none, else 1.
int slew_stop_motion();
// The free-flying object's orientation becomes the identity.
void slew_reset_orientation();
// One free-flight step, with the controls unless no_controls is set.
void slew_frame(int no_controls);
// The step itself: the velocity in the object's own frame grows with the
// thrust controls (and stays at the fix range's end), the object turns and
// moves through walls; nonzero when anything moved.
int slew_move(object* obj, int use_controls, int joystick);
