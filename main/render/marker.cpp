// Markers.
#include "main/render/marker.h"

int Marker_input_active;
marker_slot_table Marker_slots = [] {
  marker_slot_table t{};
  for (int32_t& o : t.object) o = -1;
  return t;
}();
char Marker_input[MARKER_MESSAGE_LENGTH];

// Leaves no marker: the markers are not built.
void marker_drop_guide_bot_rip(const object*, const char*) {}

void marker_input_begin() {}

void marker_input_key(int) { Marker_input_active = 0; }
