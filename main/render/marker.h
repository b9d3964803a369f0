#pragma once
// Markers: the text of a marker being typed, and the guide robot's
// memorial.
#include "main/mine/object.h"

inline constexpr int MARKER_MESSAGE_LENGTH = 40;

// Set while a marker's text is typed; the text so far.
extern int Marker_input_active;
extern char Marker_input[MARKER_MESSAGE_LENGTH];

// Leaves the memorial marker of the dead guide robot, named `name`.
void marker_drop_guide_bot_rip(const object* guide_bot, const char* name);
