#include "main/mine/effects.h"

#include "main/assets/gamedata.h"

void reset_effect_clips() {
  for (int i = 0; i < Num_effects && i < MAX_EFFECTS; i++) {
    Effect_clips[i].segment = -1;
    Effect_clips[i].side = -1;
  }
}
