#pragma once
// Hostages.
#include "main/mine/object.h"

// Draws a hostage object.
void hostage_draw(object* obj);
