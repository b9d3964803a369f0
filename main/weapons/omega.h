#pragma once
// The omega cannon and smart children.
#include "main/mine/object.h"
#include "support/fix.h"

// The omega slot's charge, 0 .. 1.0.
extern fix Omega_charge_level;

// Bursts an exploding weapon or a hit robot into count children.
void smart_children_create(object* obj, int count);
