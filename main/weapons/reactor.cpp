// The reactor.
#include "main/weapons/reactor.h"

int Reactor_is_destroyed;
int Countdown_seconds_left = -1;
