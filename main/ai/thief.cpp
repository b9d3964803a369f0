// The thief robot.
#include "main/ai/thief.h"

int Thief_loot_index;

void thief_frame(object*, fix, int, const vector*) {}

void thief_reset_level() {}

// Drops nothing: the thief's loot is not built.
void thief_drop_items(object*) {}
