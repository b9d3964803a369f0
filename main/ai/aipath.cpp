// Robot paths.
#include "main/ai/aipath.h"

void path_random(object*, int, int) {}
