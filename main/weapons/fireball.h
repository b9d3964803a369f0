#pragma once
// Explosions: fireball objects.
#include "main/mine/object.h"

// Draws a fireball: the frame of its clip for its remaining life.
void fireball_draw(object* obj);
