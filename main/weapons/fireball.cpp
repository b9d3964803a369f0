// Explosions.
#include "main/weapons/fireball.h"

#include "main/mine/vclip.h"

void fireball_draw(object* obj) { vclip_draw_object(obj, obj->lifeleft, 0, obj->id); }
