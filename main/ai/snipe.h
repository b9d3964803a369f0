#pragma once
// Snipe mode: a sniper approaches along a path until it sees the player,
// fires for a while, retreats along a random path, waits and approaches
// again, each mode limited by the robot's action timer.
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

// Beyond this distance from the target a sniper changes no mode.
inline constexpr fix SNIPE_RANGE = 500 * F1_0;

// One step of a sniper in its snipe modes; the direction is not used.
void ai_snipe_frame(object* obj, fix dist, int visibility, const vector* vec_to_target);
