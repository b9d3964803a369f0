// Powerups.
#include "main/weapons/powerup.h"

#include "main/weapons/hostage.h"

// Shows the current frame of its clip as a billboard, as a hostage is drawn.
void powerup_render(object* obj) { hostage_draw(obj); }
