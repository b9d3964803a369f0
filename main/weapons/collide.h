#pragma once
// Collisions: which pairs of object types are tested, the handler of each
// pair an object touched while it moved, and what happens when a moving
// object meets a side of the mine (robots open doors, the ship is hurt by
// hard impacts and burning walls and kicked by force fields, debris bursts).
//
// Every handler takes its objects in a fixed order whichever was moving
// (robot before ship, ship before weapon, weapon before reactor, debris and
// prop, hostage and marker before ship); only robot-robot and ship-ship
// pairs keep the moving object first.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/weapons/wallhit.h"
#include "main/weapons/weaponhit.h"
#include "support/vecmat.h"

// [type of one][type of the other]: 1 when the pair is tested, 0 when the
// objects pass through each other; symmetric. The column OBJECT_TYPE_WALL
// says whether an object meets the mine's sides with its radius (1) or as a
// point (0).
extern uint8_t Collision_pairs[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

// Zeroes the table and sets the tested pairs; objects_init calls it.
void collision_table_init();

// Something sits in a robot maker that wants to make a robot. A robot: sound
// 20, its explosion clip at it, a push of 8.0 towards the last side of the
// segment that can be flown through, 1.0 damage. A ship: sound 71 and
// sparks; the local ship is also pushed with 64.0 towards that side (a
// little askew) and takes 4.0 damage. With no such side nothing pushes.
void robot_in_blocked_maker(object* robot);
void player_in_blocked_maker(object* ship);

// The moving object a touched b; the point lies between them. Pairs without
// a handler do nothing.
void object_pair_collision(object* a, object* b, const vector* point);
// The collision module's debug line (level 2); the level is ignored.
void collide_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Wall contacts. speed is how fast (fix units per second) the object ran
// into the side. An object of type NONE or of a type that cannot move into a
// wall is fatal.
void object_wall_collision(object* obj, fix speed, int segnum, int sidenum, const vector* point);
// The object slid along the side.
void object_wall_scrape(object* obj, int segnum, int sidenum, const vector* point);
// Robots that flee, snipe or steal, and the guide robot, open the doors
// they may open.
void robot_wall_collision(object* robot, fix speed, int segnum, int sidenum);
// The local ship: doors opened or refused, force fields flash, kick and
// hurt, a hard crash hurts while the shields are above 10.0.
void player_wall_collision(object* ship, fix speed, int segnum, int sidenum, const vector* point);
// 0 for an ordinary side, 1 for a burning one (the local ship takes its
// damage for the frame), 2 for water; on both the ship is shaken.
int volatile_wall_effects(object* obj, int segnum, int sidenum);
// Game time of the last hiss of a ship scraping lava or water.
extern fix Last_scrape_sound_time;

// The contact handlers of the pairs (contact.h and hostage.h say what they
// do); the weapon ones are in weaponhit.h, the weapon at a wall in wallhit.h.
void robot_player_collision(object* robot, object* ship, const vector* point);
// A claw robot strikes the ship at point.
void robot_claw_hit_player(object* ship, object* robot, const vector* point);
void robot_reactor_collision(object* robot, object* reactor);
void player_hostage_collision(object* hostage, object* ship);
void player_powerup_collision(object* ship, object* powerup);
void player_reactor_collision(object* ship, object* reactor, const vector* point);
void player_marker_collision(object* marker, object* ship);
