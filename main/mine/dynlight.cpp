// Dynamic lighting.
#include "main/mine/dynlight.h"

int Lighting_viewer = -1;
