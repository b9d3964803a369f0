#pragma once
// Player firing: the player's fire requests become weapon objects. The gun
// point primitive with its safety test, the volley of each primary slot,
// the per-frame primary loop with energy, ammunition and fire timing,
// secondary shots (with the release of a guided missile), flares.
//
// The frame step asks for primary fire while primary_fire_ready holds and
// subtracts what player_primary_fire_frame fired from Primary_fire_count;
// the weapon keys call player_secondary_fire and player_fire_flare. The
// selected slots live in the selection module, the fire counts and times in
// the frame step's.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"

// The ship's guns: lasers 0-3, spread and fan weapons and flares 6, the
// omega 1, secondaries 4 (alternating with 5) or 7.
inline constexpr int SHIP_GUN_CENTRE = 6;
// A gun point farther than this from the ship does not fire.
inline constexpr fix GUN_POINT_MAX_DISTANCE = 5 * F1_0;
// Every fire wait under the rapid-fire cheat.
inline constexpr fix RAPID_FIRE_WAIT = 0xA3D;

// fire_primary_weapon flags: quad lasers; the spreader fans horizontally;
// bits 2-4 the helix orientation 0..7.
inline constexpr int FIRE_FLAG_QUAD = 0x1;
inline constexpr int FIRE_FLAG_SPREADER_ALTERNATE = 0x2;
inline constexpr int FIRE_HELIX_SHIFT = 2;

// GameTime at the previous player_primary_fire_frame.
extern fix Last_primary_fire_time;
// Flips at every spreader volley; counts helix volleys; counts missiles
// from gun 4 (every second one leaves from gun 5).
extern int Spreader_alternate;
extern int helix_orientation;
extern int Missile_gun_toggle;
// The missile the cockpit's missile window follows, null none (the frame
// composition keeps its signature in Missile_view_signature).
extern object* Missile_view_object;
// The local player's latest shot that is not a mine, -1 none: robots drawn
// near the middle of the view dodge it. The control handling resets it
// each frame.
extern int Last_laser_fired;

// Fires weapon w from the ship's gun 0..7, its direction the ship's heading
// bent by the spreads (right, up; not normalised), the gun point moved
// back by `delay` seconds of the weapon's flight. Nothing is fired when the
// gun point lies in a wall, outside the mine or more than
// GUN_POINT_MAX_DISTANCE away (a gun in an object still fires). Sets the
// silent and harmless flags, the missile view, the last shot and a homing
// target. The weapon's object number, or -1.
int player_fire_from_gun(object* ship, int w, int gun, fix spread_right, fix spread_up, fix delay,
                         int make_sound, int harmless);
// Fires `volleys` volleys of the primary slot from object objnum at laser
// level `level` with FIRE_FLAG_* flags; returns the volley count. A slot
// outside 0..9 fires nothing and selects the laser.
int fire_primary_weapon(int objnum, int slot, int level, int flags, int volleys);
// The primary shots due now with their energy and ammunition, autoselecting
// when the current weapon runs dry; returns the volleys fired. A pause in
// firing longer than two frames leaves no backlog. A fire wait of 0 or less
// fires one volley a frame.
int player_primary_fire_frame();
// One secondary shot (or, while a guided missile is steered, its release);
// with reselect, the next usable secondary after it.
void player_secondary_fire(int reselect);
// One flare from the ship's centre gun, for its energy.
void player_fire_flare(object* ship);
// The player no longer steers his guided missile; for the local player the
// missile window takes it over.
void guided_missile_detach(int player_num);
