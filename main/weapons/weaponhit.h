#pragma once
// Weapon hits on objects: what a weapon does when it touches a robot, a
// ship, the reactor, a prop, debris or another weapon (the collision
// dispatcher calls these with the weapon in the place shown), the rules
// that make bosses immune or hurt only from behind, and the end of the
// weapon.
//
// A weapon's damage is its shields (its strength at the skill level) times
// its damage multiplier. A persistent weapon hits each object once; a
// weapon never hits its own parent. An omega blob whose ship is out of
// range (multiplayer only) does nothing.
#include <cstdint>

#include "main/assets/weaponinfo.h"
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

// By weapon id: 1 for energy weapons (their hits on robots may knock out
// smart blobs).
extern const uint8_t Weapon_energy_flags[MAX_WEAPON_TYPES];
// The guide-bot's hints on how to hurt a back-spot boss: the time of the
// last (0 before the first) and how many are left (5 a run).
extern fix Boss_hint_time;
extern int Boss_hints_left;

void robot_weapon_collision(object* robot, object* weapon, const vector* point);
// 1 when the hit may damage the boss (boss kinds 21..28 only); spews
// robots, plays the immune sound, gives hints and reflects energy weapons
// off a back-spot boss's front.
int boss_weapon_hit(object* boss, object* weapon, const vector* point);
void player_weapon_collision(object* ship, object* weapon, const vector* point);
void weapon_reactor_collision(object* weapon, object* reactor, const vector* point);
void weapon_clutter_collision(object* weapon, object* prop, const vector* point);
// Two weapons: only shootable ones are hit, never two of one kind and one
// parent.
void weapon_weapon_collision(object* a, object* b, const vector* point);
// One weapon of a weapon pair blows up (at once when close, else after a
// delay by the distance): 1 when it has a damage radius.
int weapon_hit_weapon(object* weapon, object* other, const vector* point);
void weapon_debris_collision(object* weapon, object* debris, const vector* point);
// 1 in single player; in multiplayer 0 when the weapon's parent is more
// than 80.0 away.
int weapon_parent_in_range(const object* weapon);
// The weapon that hit something ends (SHOULD_DIE) unless it is persistent;
// mines always end.
void weapon_hit_done(object* weapon);
