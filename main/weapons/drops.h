#pragma once
// What an object leaves behind: flying pieces of its model (debris), the
// powerups or robots it contained (eggs), the equipment of a destroyed
// ship, and the segment searches that drops and the thief use.
#include <cstdint>

#include "main/mine/object.h"
#include "main/weapons/powerup.h"
#include "support/fix.h"
#include "support/vecmat.h"

// A dropped gun's ammunition (vulcan and gauss) and the omega's charge.
inline constexpr int DROPPED_GUN_AMMO = 196;
// Vulcan ammunition in one ammunition powerup.
inline constexpr int VULCAN_AMMO_PER_POWERUP = 98;

// A piece of the parent's model: only that submodel is drawn; it flies off
// at 10..40 units a second and explodes after 1.5..2.5 s. Its number, or
// -1 when the table is full or the debris limit is reached.
int object_create_debris(object* parent, int submodel);
// Creates count powerups or robots of that id at pos in segnum, thrown
// along the velocity with some spread: the number of the last one, -1 when
// none was made (the table filled up: the rest are not made). An id
// outside the type's table is skipped with a warning; any type but
// POWERUP and ROBOT is fatal.
int object_create_egg(int type, int id, int count, const vector* velocity, const vector* pos,
                      int segnum);
// Drops the object's contents: the last object made, or -1. In single
// player a shield or energy boost of a non-ship is suppressed by chance
// while the local player is well supplied.
int object_drop_contents(object* obj);
// Sets the contents to (type, id, count) and drops them; -1 for count <= 0.
int drop_powerups(object* obj, int count, int type, int id);
// Rewrites a robot's powerup contents before they drop: nothing for what
// the player owns or lies near, ammunition or a boost instead.
void drop_contents_adjust(object* robot);
// The death drop of a ship (or ghost): live smart mines, lasers, every
// owned item, weapon and missile, loose ammunition.
void drop_player_inventory(object* ship);
// One powerup of the slot's weapon when the ship owns it: its number, or
// -1.
int drop_primary_weapon(object* ship, int slot);
// Up to three powerups of the secondary slot when owned.
void drop_secondary_weapon(object* ship, int slot, int count);
// The slot's missiles (at most 10) as four-packs and singles.
void drop_missiles(object* ship, int slot);
// A random segment `depth` steps from the object's segment through
// passable sides, or -1.
int connected_segment_at_depth(const object* obj, int depth);
// 1 when an object of that type and id lies in the segment.
int segment_has_object_kind(int type, int id, int segnum);
// 1 when one lies in the segment or within depth - 1 neighbour steps; 0
// for depth 0.
int object_kind_near_segment(int segnum, int type, int id, int depth);
// 1 when the side's wall is neither a locked door nor CLOSED; 0 without a
// wall.
int side_is_walkable(int segnum, int sidenum);
