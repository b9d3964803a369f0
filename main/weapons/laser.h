#pragma once
// Weapon objects: their drawing, the guided missile each player steers, the
// missile a cockpit window follows and the gun flashes that light the mine.
#include <cstdint>

#include "main/game/player.h"
#include "main/mine/object.h"

inline constexpr int MAX_MUZZLE_FLASHES = 8;

// One gun flash: created by the real-time clock (0: empty slot).
struct muzzle_flash {
  fix create_time;
  int16_t segnum;
  vector pos;
};

// Per player number the guided missile being steered (null none) and its
// signature when it was fired; the pointer is trusted only while the
// object still carries that signature.
extern object* Guided_missile_objects[MAX_PLAYERS];
extern int32_t Guided_missile_signatures[MAX_PLAYERS];
extern muzzle_flash Muzzle_flashes[MAX_MUZZLE_FLASHES];
extern int Muzzle_flash_index;
// The local player's missile that a cockpit window follows, null none.
extern object* Missile_viewer;

// Draws a weapon object of render type WEAPON.
void Laser_render(object* obj);
// Records a gun flash at the position.
void muzzle_flash_add(int segnum, const vector* pos);
// GameTime at the last primary-fire check.
extern fix Last_primary_fire_time;

// 1 when the two objects may not collide (a weapon and its parent, sibling
// weapons of one parent); either number negative gives 0. Exempts no pair
// now.
int weapon_collision_exempt(int a, int b);
// The WEAPON control step of a weapon in flight. Steps nothing now.
void weapon_object_frame(object* weapon);
// A weapon object of that id fired by the parent along the direction:
// its number, or -1.
int weapon_create(const vector* direction, const vector* pos, int segnum, int parent, int weapon_id,
                  int make_sound);
// A weapon fired from gun_pos along direction (unit) by parent, when the
// line from the parent to its gun is clear: its object number, or -1. Makes
// the weapon object moving at its speed now.
int weapon_create_checked(const vector* direction, const vector* gun_pos, int parent, int weapon_id,
                          int make_sound);
// 1 when nothing blocks the straight line from a's centre to b's (a line
// of radius 1/4096 from a's segment, FVI_FLAG_* flags).
int objects_in_line_of_sight(const object* a, const object* b, int fvi_flags);
// Fires the current primary weapon's guns; returns the shots fired. Fires
// none yet.
int player_primary_fire_frame();
// Once a frame: the omega cannon's charge. Charges nothing yet.
void omega_charge_update();
// The player's guided missile is no longer steered. None flies yet.
void guided_missile_detach(int player_num);
