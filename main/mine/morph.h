#pragma once
// Robot morphing: a robot materialising from a robot maker.
#include "main/mine/object.h"

// Draws a robot while it morphs.
void morph_draw_object(object* obj);
// Every morph slot free. Frees none: no robot morphs yet.
void morph_init_all();
