// Mine shakes.
#include "main/weapons/shake.h"

int Mine_shake_strength;
