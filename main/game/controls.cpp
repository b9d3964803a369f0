#include "main/game/controls.h"

uint8_t Config_stick_sensitivity = 8;
