#include "main/render/cockpit.h"

int Cockpit_mode = COCKPIT_FULL_SCREEN;
