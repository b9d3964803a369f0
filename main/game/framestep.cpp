#include "main/game/framestep.h"

int Primary_fire_count;
int Secondary_fire_count;
fix Next_primary_fire_time;
int Afterburner_sound_state;
