// HUD gauges.
#include "main/render/hudgauges.h"

// Sounds nothing: no homing weapon locks on yet.
void homing_warning_beep() {}
