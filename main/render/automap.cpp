// The automap.
#include "main/render/automap.h"

uint8_t Automap_visited[MAX_SEGMENTS];
