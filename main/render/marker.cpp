// Markers.
#include "main/render/marker.h"

int Marker_input_active;
char Marker_input[MARKER_MESSAGE_LENGTH];

// Leaves no marker: the markers are not built.
void marker_drop_guide_bot_rip(const object*, const char*) {}
