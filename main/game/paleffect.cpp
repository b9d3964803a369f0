// The palette effect.
#include "main/game/paleffect.h"

int Palette_effect_red;
int Palette_effect_green;
int Palette_effect_blue;

void palette_effects_clear() {
  Palette_effect_red = Palette_effect_green = Palette_effect_blue = 0;
}
