#include "main/game/controls.h"

uint8_t Config_stick_sensitivity = 8;
fix Cruise_speed;
int Dump_movie_frames;
