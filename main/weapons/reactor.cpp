// The reactor.
#include "main/weapons/reactor.h"

int Reactor_destroyed;
int Countdown_seconds_left = -1;

void reactor_level_setup() { Countdown_seconds_left = -1; }
void reactor_frame(object*) {}
