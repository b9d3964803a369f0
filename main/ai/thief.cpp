// The thief robot.
#include "main/ai/thief.h"

// Drops nothing: the thief's loot is not built.
void thief_drop_items(object*) {}
