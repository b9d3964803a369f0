#pragma once
// Markers: the text of a marker being typed, and the guide robot's
// memorial.
#include <cstdint>

#include "main/mine/object.h"
#include "support/vecmat.h"

inline constexpr int MARKER_MESSAGE_LENGTH = 40;
inline constexpr int MARKER_SLOT_COUNT = 16;
// A player alone drops markers into slots 0..8; in a multiplayer game
// player n has slots 2n and 2n + 1.
inline constexpr int MARKERS_PER_PLAYER = 9;
inline constexpr int MARKERS_PER_PLAYER_MULTI = 2;
inline constexpr int MARKER_OWNER_LENGTH = 9;

// The markers of the level, stored whole in saved games. A message is not
// always NUL-terminated within its 40 bytes.
struct marker_slot_table {
  int32_t object[MARKER_SLOT_COUNT];  // the marker object, -1 an empty slot
  char message[MARKER_SLOT_COUNT][MARKER_MESSAGE_LENGTH];
  char owner[MARKER_SLOT_COUNT][MARKER_OWNER_LENGTH];  // callsign (multiplayer)
  vector position[MARKER_SLOT_COUNT];
};
extern marker_slot_table Marker_slots;

// Set while a marker's text is typed; the text so far.
extern int Marker_input_active;
extern char Marker_input[MARKER_MESSAGE_LENGTH];

// Leaves the memorial marker of the dead guide robot, named `name`.
void marker_drop_guide_bot_rip(const object* guide_bot, const char* name);
// The drop-marker key: opens marker text input in the local player's first
// free marker slot. Opens none: the markers are not built.
void marker_input_begin();
// One key of marker text input. Ends the input at once.
void marker_input_key(int key);
