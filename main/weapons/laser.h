#pragma once
// Weapon objects: the guided missile each player steers.
#include <cstdint>

#include "main/game/player.h"
#include "main/mine/object.h"

// Per player number the guided missile being steered (null none) and its
// signature when it was fired; the pointer is trusted only while the
// object still carries that signature.
extern object* Guided_missile_objects[MAX_PLAYERS];
extern int32_t Guided_missile_signatures[MAX_PLAYERS];
