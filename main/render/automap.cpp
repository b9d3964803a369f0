// The automap.
#include "main/render/automap.h"

uint8_t Automap_visited[MAX_SEGMENTS];

void automap_reset_level() {
  for (uint8_t& v : Automap_visited) v = 0;
}

void automap_show() {}
