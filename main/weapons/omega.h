#pragma once
// The omega cannon and smart children. The omega (primary slot 9, weapon
// 35) is a charged beam: each shot spends charge, which refills from energy
// while the cannon rests, and becomes a chain of blobs laid along a line to
// a target or a wall; each blob lives about one frame and only the last one
// moves. Smart weapons (a weapon whose record names a child weapon, and a
// robot hit by energy weapons) burst into children that home on targets
// nearby.
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

// The life of a blob just made: the weapon step turns it into 0 (1/6 s in
// multiplayer), so the blob lasts about a frame.
inline constexpr fix OMEGA_BLOB_LIFE = 0x3FFFFFFE;
// Below this charge the cannon does not fire while energy is left.
inline constexpr fix OMEGA_MIN_CHARGE = F1_0 / 8;
// Energy that a full recharge from 0 costs (about 11.18).
inline constexpr fix OMEGA_CHARGE_COST = 0xB2D2D;
inline constexpr int OMEGA_MAX_BLOBS = 16;
inline constexpr int SMART_CHILDREN_CANDIDATES_MAX = 30;
inline constexpr fix SMART_CHILDREN_RANGE = 150 * F1_0;

// The omega slot's charge, 0 .. 1.0; a dropped omega carries it.
extern fix Omega_charge_level;
// Frames_rendered at the last omega shot.
extern int Omega_last_fire_frame;

// Once a frame, last in the frame step: the charge refills (a quarter per
// second, from the second frame after the last shot) at the cost of energy;
// with neither charge nor energy left the omega gives way to another
// weapon.
void omega_charge_update();
// Called by weapon_create for the omega: spends charge (nothing fired below
// OMEGA_MIN_CHARGE while energy is left), deletes the weapon object and lays
// the blobs from the gun to the target (within 80.0 of the heading's tight
// cone) or to what a line 80.0 ahead meets. A gun outside the mine aborts
// the shot after the charge is spent.
void omega_fire(object* parent, const vector* gun, object* weapon);
// Lays the blobs of one shot from start (in segment segnum) to end: at most
// OMEGA_MAX_BLOBS, spaced 5.0 (3.0 under 9.0 of length), bulging sideways
// from 12.0 of length; points outside the mine get no blob and a full object
// table ends the chain.
void omega_lightning_create(int segnum, const vector* start, const vector* end, object* parent);
// Deletes every omega blob of that parent.
void omega_blobs_delete(object* parent);
// The side offsets (in units of 1.0) of the n blobs of a chain of length d.
// With 12.0 or more they bulge toward the middle; the middle blob of an odd
// count gets (n - 1) / 2, one more than its right neighbour.
void omega_blob_offsets(int n, fix d, fix offsets[OMEGA_MAX_BLOBS]);

// Bursts an exploding weapon (one whose record names a child) or a hit
// robot into `count` children aimed at random candidates: robots and ships
// within SMART_CHILDREN_RANGE in sight, never the parent, cloaked ships,
// robots for a robot's burst, or the guide-bot for a player's. Children of a
// robot are weapon 29. With no candidate they fly in random directions.
void smart_children_create(object* obj, int count);
// One child of weapon type w from the parent's position toward the target
// (-1: a random direction), homing on it; the object number or -1.
int smart_child_create(object* parent, int target, int w, int make_sound);
