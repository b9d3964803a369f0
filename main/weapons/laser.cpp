// Weapon objects.
#include "main/weapons/laser.h"

object* Guided_missile_objects[MAX_PLAYERS];
int32_t Guided_missile_signatures[MAX_PLAYERS];
