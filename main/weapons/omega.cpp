// The omega cannon and smart children.
#include "main/weapons/omega.h"

fix Omega_charge_level = F1_0;

// Makes no children: the smart weapons are not built.
void smart_children_create(object*, int) {}
