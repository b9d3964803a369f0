#pragma once
// Collisions between objects: which pairs of object types are tested.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/vecmat.h"

// [type of one][type of the other]: 1 when the pair is tested, 0 when the
// objects pass through each other; symmetric. The column OBJECT_TYPE_WALL
// says whether an object meets the mine's sides with its radius (1) or as a
// point (0).
extern uint8_t Collision_pairs[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

// Zeroes the table and sets the tested pairs; objects_init calls it.
void collision_table_init();

// Blows up the side's breakable overlay (a light, glass, a panel) hit at
// `point` by `hitter` (null none): 1 when it was blown. Blasts only with
// `force` (the pixel test of a weapon's hit is not made here).
int blast_wall_texture(segment* seg, int sidenum, const vector* point, const object* hitter,
                       int force);
// Something sits in a robot maker that wants to make a robot: a robot takes
// 1.0 damage and sound 20 plays, the player's ship 4.0 and sound 71. Neither
// is pushed away.
void robot_in_blocked_maker(object* robot);
void player_in_blocked_maker(object* ship);
