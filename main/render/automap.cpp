// The automap.
#include "main/render/automap.h"

#include "main/render/marker.h"

uint8_t Automap_visited[MAX_SEGMENTS];

void automap_reset_level() {
  for (uint8_t& v : Automap_visited) v = 0;
  Marker_slots = marker_slot_table{};
  for (int32_t& o : Marker_slots.object) o = -1;
}

void automap_show() {}
