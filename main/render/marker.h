#pragma once
// Markers: the text of a marker being typed.

inline constexpr int MARKER_MESSAGE_LENGTH = 40;

// Set while a marker's text is typed; the text so far.
extern int Marker_input_active;
extern char Marker_input[MARKER_MESSAGE_LENGTH];
