#pragma once
// Powerups.
#include "main/mine/object.h"

// Draws a powerup object.
void powerup_render(object* obj);
