// The palette effect.
#include "main/game/paleffect.h"

int Palette_effect_red;
int Palette_effect_green;
int Palette_effect_blue;
