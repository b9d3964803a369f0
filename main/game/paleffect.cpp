// The palette effect.
#include "main/game/paleffect.h"

#include <algorithm>

int Palette_effect_red;
int Palette_effect_green;
int Palette_effect_blue;
fix Palette_flash_time;

namespace {

void add_clamped(int* c, int v) {
  *c = std::clamp(*c + v, -PALETTE_EFFECT_LIMIT, PALETTE_EFFECT_LIMIT);
}

}  // namespace

void palette_effect_add(int red, int green, int blue) {
  add_clamped(&Palette_effect_red, red);
  add_clamped(&Palette_effect_green, green);
  add_clamped(&Palette_effect_blue, blue);
}

void palette_effects_clear() {
  Palette_effect_red = Palette_effect_green = Palette_effect_blue = 0;
}
