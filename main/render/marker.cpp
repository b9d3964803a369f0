// Markers.
#include "main/render/marker.h"

int Marker_input_active;
char Marker_input[MARKER_MESSAGE_LENGTH];
