// Flickering lights.
#include "main/game/flicker.h"

flickering_light Flickering_lights[MAX_FLICKERING_LIGHTS];
int Num_flickering_lights;

void light_flicker_read(flickering_light* fl, byte_reader* r) {
  fl->segnum = byte_read_s16(r);
  fl->sidenum = byte_read_s16(r);
  fl->mask = byte_read_u32(r);
  fl->timer = byte_read_fix(r);
  fl->delay = byte_read_fix(r);
}

namespace {

flickering_light* find_light(int segnum, int sidenum) {
  for (int i = 0; i < Num_flickering_lights; i++)
    if (Flickering_lights[i].segnum == segnum && Flickering_lights[i].sidenum == sidenum)
      return &Flickering_lights[i];
  return nullptr;
}

}  // namespace

void light_flicker_enable(int segnum, int sidenum) {
  if (flickering_light* fl = find_light(segnum, sidenum)) fl->timer = 0;
}

void light_flicker_disable(int segnum, int sidenum) {
  if (flickering_light* fl = find_light(segnum, sidenum)) fl->timer = FLICKER_DISABLED;
}
