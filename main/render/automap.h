#pragma once
// The automap: the map of the segments the player has seen.
#include <cstdint>

#include "main/mine/segment.h"

// One byte per segment, 1 once the mine drawing has shown it.
extern uint8_t Automap_visited[MAX_SEGMENTS];
// The automap for a new level: no segment visited, no marker.
void automap_reset_level();

// The modal automap screen, until Escape or the automap key. Shows nothing
// yet and returns.
void automap_show();
