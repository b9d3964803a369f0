#pragma once
// Explosions: fireball objects.
#include "main/mine/object.h"

// Draws a fireball: the frame of its clip for its remaining life.
void fireball_draw(object* obj);
// A harmless fireball of video clip `clip` at the point: its object number,
// or -1 when none could be made.
int explosion_create(int segnum, const vector* pos, fix size, int clip);
