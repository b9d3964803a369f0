#pragma once
// The thief robot.
#include "main/mine/object.h"

// The thief died: its loot drops.
void thief_drop_items(object* thief);
