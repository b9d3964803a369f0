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
