#pragma once
// Damage and bumps.
#include "main/mine/object.h"

// The local ship loses shields (nothing while dying or invulnerable, or for
// another ship); below 0 the ship is flagged to die. Keeps the ship
// object's shields equal to the player's.
void damage_player(object* ship, object* killer, fix damage);
// Two touching objects push each other apart, hurting with damage set.
// Pushes nothing now.
void push_objects_apart(object* a, object* b, int damage);
