#pragma once
// Damage and bumps: every loss of shields goes through one routine per kind
// of target (robot, ship, reactor, prop); touching solid objects exchange
// momentum and may turn the push into damage. A boss's death starts the
// delay that ends the level.
//
// Damage never removes an object: it lowers shields, starts an explosion or
// a death roll, or flags the object SHOULD_DIE; the object pass deletes it.
// An object is dead once its shields are below 0 (exactly 0 still lives).
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

// A boss died (cleared with the AI's level state).
extern int Boss_killed;
// Seconds left before the level ends after a boss's death; 0 until armed,
// below 0 once run out (it is not armed again).
extern fix Boss_killed_delay;

// Two touching objects bump: an object that does not move by physics only
// stops the other; two moving ones exchange momentum and, with damage set,
// take bump damage. With a mass of 0 on either side nothing happens.
void push_objects_apart(object* a, object* b, int damage);
// One object's half of a bump with `other`: ships take a quarter of the
// force, robots (not bosses), props and reactors all of it and a spin;
// PERSISTENT objects and other types nothing.
void bump_object(object* obj, object* other, const vector* force, int damage);
// Turns a bump force into damage by the object's type; nothing for an
// object that is exploding, about to die or has no mass.
void bump_damage(object* obj, fix force, object* other);
// physics_apply_force with the unit direction scaled by the force.
void object_apply_impulse(object* obj, const vector* direction, fix force);

// Returns 1 when this call killed the robot (its shields fell below 0),
// else 0; an exploding or already dead robot takes nothing. A kill counts
// for the local player and starts a death roll or the robot's explosion.
int damage_robot(object* robot, fix damage);
// The local player's ship loses shields (a red flash); below 0 it is
// flagged to die with its killer (null none) noted. Nothing while the
// player is dying or invulnerable, during the exit sequence, or for a ship
// that is not the local player's.
void damage_player(object* ship, object* killer, fix damage);
// Only a ship (source: its object number) damages the reactor; below 0 it
// is destroyed and explodes.
void damage_reactor(object* reactor, fix damage, int source);
// Returns 1 when the prop exploded.
int damage_clutter(object* prop, fix damage);

// A boss died: the player is spared (shields at least 1/65536, 30 s of
// invulnerability) and the level's end is armed.
void boss_killed();
// Once a frame while a boss is dead and the reactor destroyed: 2.0 s later
// the screen fades out and the exit sequence is asked for, on the frame the
// delay runs out and only when no exit sequence runs.
void boss_killed_delay_frame();
