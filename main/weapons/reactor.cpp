// The reactor.
#include "main/weapons/reactor.h"

int Reactor_destroyed;
int Reactor_seconds_left = -1;

void reactor_level_setup() { Reactor_seconds_left = -1; }
void reactor_frame(object*) {}

int Reactor_player_seen;

// Marks the reactor destroyed; no countdown runs.
void reactor_destroyed(object*) { Reactor_destroyed = 1; }

// Lengthens nothing: the countdown is not built.
void reactor_countdown_extend() {}
void reactor_destroyed_frame() {}
