#pragma once
// Weapon objects: every shot, missile, mine, flare and omega blob is an
// object of type WEAPON whose id is its weapon type (an index into
// Weapon_info). This module creates them for any parent (the ship, a robot,
// the reactor, an exploding weapon), steps them once a frame, says which
// weapon pairs may not collide, draws blob weapons and keeps the ring of
// recent gun flashes that lights the mine.
//
// A weapon's control record (weapon_control) carries its parent's type,
// object number and signature (the real shooter, walked up through
// exploding weapons), its creation time, the last object a persistent
// weapon hit, its homing target and its damage multiplier. Its shields hold
// its strength at the skill level.
#include <cstdint>

#include "main/game/player.h"
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_MUZZLE_FLASHES = 8;

// A gun flash: created by the real-time clock (timer_get_fix_seconds, not
// GameTime); a slot whose time is 0 is empty. The dynamic lighting lights
// the flash's segment for a moment and then clears the slot.
struct muzzle_flash {
  fix create_time;
  int16_t segnum;
  vector pos;
};

// The ring of flashes and the slot written next (0..7).
extern struct muzzle_flash Muzzle_flashes[MAX_MUZZLE_FLASHES];
extern int Muzzle_flash_index;

// Extra distance ahead of a ship's gun at which its shots are placed; set
// before each laser volley and kept until the next one.
extern fix Laser_start_offset;

// Per player number the guided missile being steered (null none) and its
// signature when it was fired; the pointer is trusted only while the
// object still carries that signature.
extern object* Guided_missile_objects[MAX_PLAYERS];
extern int32_t Guided_missile_signatures[MAX_PLAYERS];

// The bare weapon object of weapon type `weapon_id` at pos in segnum: render
// type and size from the record (a model's radius over the record's
// length-to-width ratio), mass and drag, no thrust, the record's bounce.
// The object number, or -1 when none could be created. An invalid render
// type or a model outside the model table is fatal.
int Laser_create_new(int weapon_id, int segnum, const vector* pos);

// A weapon fired by object `parent` (a slot in use) from pos in segnum
// along `direction` (its length scales the speed: a ship's spread shots are
// not normalised). A weapon id outside the table fires weapon 0. Gives the
// weapon its parent, damage, life, velocity and sound; a ship's shot starts
// ahead of its gun. The omega is handed to omega_fire, which consumes the
// object. The object number, or -1 when the object table is full.
int weapon_create(const vector* direction, const vector* pos, int segnum, int parent, int weapon_id,
                  int make_sound);
// weapon_create after testing the line from the parent to its gun: -1
// (nothing fired) when the gun lies in a wall or an object.
int weapon_create_checked(const vector* direction, const vector* gun_pos, int parent, int weapon_id,
                          int make_sound);
// 1 when nothing blocks the straight line from a to b (FVI_FLAG_* flags).
int objects_in_line_of_sight(const object* a, const object* b, int fvi_flags);
// 1 when the two objects may not collide: a weapon and its own parent (a
// mine for 4.0 s, the guided missile for 2.0 s, ember shots for 0.25 s,
// other weapons always), weapons of one parent (sibling mines only for
// their first 0.5 s), weapons of different parents unless one is a mine.
// Either number negative gives 0.
int weapon_collision_exempt(int a, int b);
// Records a gun flash at the point.
void muzzle_flash(int segnum, const vector* pos);

// The per-frame step of an object of control type WEAPON: its end when its
// life runs out (a weapon with a damage radius explodes, once), removal of
// a shot slowed below 2.0, the charge cannon's constant speed, homing and
// the speed clamp.
void weapon_object_frame(object* obj);
// Draws an object of render type WEAPON: a blob weapon as a billboard of its
// bitmap; hidden and model weapons draw nothing here. Any other weapon
// render type is fatal.
void Laser_render(object* obj);

// The module's debug line (level 2); the level argument is ignored.
void weapon_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
