#pragma once
// Pilot selection: choosing a pilot from the pilot files at start-up and
// from the main menu, and creating new pilots.

// The characters a callsign may hold, as pairs of (lowest, highest) for the
// menus' input fields: letters, digits, '_' and '-'.
inline constexpr char CALLSIGN_CHARS[] = "azAZ09__--";

// 1 when the text is a callsign: 1 to 8 letters, digits, '_' and '-' (it
// becomes the pilot file's name, so nothing else may be in it).
int callsign_valid(const char* name);

// Lets the player choose or create a pilot and reads its file; returns 1.
// With no pilot yet the selector cannot be left without one.
int pilot_select();
// Asks for the name of a new pilot and its controls and writes its file.
// Returns 1 when a pilot was created, 0 when the player cancelled and
// allow_abort allowed it.
int pilot_create_new(int allow_abort);
