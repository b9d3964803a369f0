#pragma once
// Physics: moving objects by their velocity and rotation through the mine.
//
// Once a frame the object pass moves every object of movement type PHYSICS
// with physics_simulate_object: it turns the object, applies drag and thrust
// in sixty-fourths of a second (so that the result does not depend on the
// frame rate), then moves it along its velocity with the intersection query,
// handing walls to the wall-collision handlers (scraping, sliding, bouncing,
// sticking, force fields) and objects to the pair-collision handlers, for at
// most 3 tries a frame (8 for players). Afterwards the velocity becomes the
// one actually achieved, a stuck ship creeps free, a ship levels itself, a
// ship that got through a side it may not pass is pushed back, and an object
// outside every segment is put back into the mine.
//
// Velocities are fix units per second, rotational velocities turns per
// second; everything reads the frame time Last_frame_time.
#include "main/mine/object.h"
#include "support/vecmat.h"

inline constexpr int PHYSICS_SEGMENT_LIST_SIZE = 100;
// Objects one step may pass through (mines and persistent weapons) before
// the move ends for the frame.
inline constexpr int PHYSICS_MAX_IGNORED = 100;
// Moves per frame.
inline constexpr int PHYSICS_TRIES = 3;
inline constexpr int PHYSICS_TRIES_PLAYER = 8;
// The fastest an object leaves a force field.
inline constexpr fix PHYSICS_FORCE_FIELD_SPEED = 100 * F1_0;

// The segments the player's ship passed in its last step, in order (at most
// PHYSICS_SEGMENT_LIST_SIZE - 1); the object pass fires the triggers of the
// sides between them.
extern int Physics_segment_list[PHYSICS_SEGMENT_LIST_SIZE];
extern int Physics_segment_count;

// The whole step of one PHYSICS object. An object with zero mass gets no
// thrust; a frame time of 0 moves nothing and leaves the velocity.
void physics_simulate_object(object* obj);
// Rotational drag and thrust, then the turn by the rotational velocity,
// with the turn-roll taken out and put back around it.
void physics_rotation_step(object* obj);
// Turn-roll toward -0.154 x the heading rate, by at most 1/8 turn per
// second.
void physics_set_turn_roll(object* obj);
// Rolls the object toward the up direction of its segment's side that lies
// most above it, by at most 1/8 turn per second; misalignments up to 1/64
// turn and a forward vector within 60 degrees of that direction are left.
void physics_level_object(object* obj);
// Rebuilds the matrix as an orthonormal one from its forward and up rows
// (a zero forward leaves it as it is).
void matrix_orthonormalize(matrix* m);
// velocity += force / mass, for a PHYSICS object of nonzero mass.
void physics_apply_force(object* obj, const vector* force);
// A rotational kick turning a PHYSICS object toward the force's direction,
// faster for a bigger force and a lighter object; robots that neither
// steal nor claw are also stunned for a while.
void physics_apply_rotation(object* obj, const vector* force);
// Sets the rotational velocity (pitch and heading; bank 0) that turns the
// object toward the direction in about turn_time seconds; a zero direction
// changes nothing.
void physics_turn_to_direction(const vector* direction, object* obj, fix turn_time);
