#pragma once
// Collisions between objects: which pairs of object types are tested.
#include <cstdint>

#include "main/mine/object.h"

// [type of one][type of the other]: 1 when the pair is tested, 0 when the
// objects pass through each other; symmetric. The column OBJECT_TYPE_WALL
// says whether an object meets the mine's sides with its radius (1) or as a
// point (0).
extern uint8_t Collision_pairs[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

// Zeroes the table and sets the tested pairs; objects_init calls it.
void collision_table_init();
