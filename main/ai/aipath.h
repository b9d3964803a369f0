#pragma once
// Robot paths through the mine.
#include "main/mine/object.h"

// Gives the robot a random path of up to `length` segments from its own,
// avoiding segment avoid_seg (-1 none). Makes no path now.
void path_random(object* obj, int length, int avoid_seg);
