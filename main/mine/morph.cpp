// Robot morphing.
#include "main/mine/morph.h"

#include "main/mine/objdraw.h"

// Draws the finished model: the growing of its submodels comes with morphing.
void morph_draw_object(object* obj) { object_draw_model(obj); }

void morph_init_all() {}
