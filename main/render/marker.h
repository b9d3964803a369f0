#pragma once
// Markers: numbered beacons with a short message that the player drops at
// the ship's position, typed on the HUD, shown in the mine as marker
// objects and on the automap as pulsing spheres with their number; and the
// guide robot's memorial.
#include <cstdint>

#include "graphics/render3d.h"
#include "main/mine/object.h"
#include "support/vecmat.h"

inline constexpr int MARKER_MESSAGE_LENGTH = 40;
// Characters a player may type into a message.
inline constexpr int MARKER_INPUT_MAX = 38;
inline constexpr int MARKER_SLOT_COUNT = 16;
// A player alone drops markers into slots 0..8; in a multiplayer game
// player n has slots 2n and 2n + 1.
inline constexpr int MARKERS_PER_PLAYER = 9;
inline constexpr int MARKERS_PER_PLAYER_MULTI = 2;
inline constexpr int MARKER_OWNER_LENGTH = 9;
// The guide robot's memorial, outside the nine slots of a player alone.
inline constexpr int MARKER_SLOT_GUIDE_BOT = 10;

// The markers of the level, stored whole in saved games. A message is not
// always NUL-terminated within its 40 bytes.
struct marker_slot_table {
  int32_t object[MARKER_SLOT_COUNT];  // the marker object, -1 an empty slot
  char message[MARKER_SLOT_COUNT][MARKER_MESSAGE_LENGTH];
  char owner[MARKER_SLOT_COUNT][MARKER_OWNER_LENGTH];  // callsign (multiplayer)
  vector position[MARKER_SLOT_COUNT];
};
extern marker_slot_table Marker_slots;

// Set while a marker's text is typed (every key goes to marker_input_key);
// the text so far (NUL-terminated, at most MARKER_INPUT_MAX characters), its
// length and the index (0..8) it will fill.
extern int Marker_input_active;
extern char Marker_input[MARKER_MESSAGE_LENGTH];
extern int Marker_input_length;
extern int Marker_input_index;
// The index filled last, and the one selected on the automap (-1 none).
extern int Marker_last_used;
extern int Marker_highlighted;
// Red component of the automap's marker spheres, 10..43, and its direction.
extern int Marker_pulse;
extern int Marker_pulse_rising;
// Scale of the automap's marker numbers, 0.5..30.0.
extern float Marker_digit_size;

// The local player's markers: 9 alone, 2 in a multiplayer game.
int markers_per_player();
// The slot of the local player's marker at that index; -1 outside the
// player's markers or the table.
int marker_slot(int index);

// Every slot empty; the marker objects are left alone (the level that held
// them is being replaced).
void markers_clear();
// Places the local player's marker at that index at the ship, replacing the
// slot's old marker object. An index outside the player's markers does
// nothing.
void marker_drop(int index);
// Leaves the memorial marker of the dead guide robot, named `name`: "RIP: "
// and the name in slot MARKER_SLOT_GUIDE_BOT, replacing an earlier one.
void marker_drop_guide_bot_rip(const object* guide_bot, const char* name);
// The drop-marker key: starts typing into the local player's first free
// marker slot; alone with every slot used it says "No free marker slots".
void marker_input_begin();
// One key while typing: Escape or F8 stop, Backspace, Left or keypad 4
// remove the last character, Enter drops the marker with the text, a key
// with a character adds it (up to MARKER_INPUT_MAX).
void marker_input_key(int key);

// The automap's marker keys: digits 1 to 9 select that marker when it
// exists; ',' and '.' shrink and grow the numbers. 1 when the key was one
// of them.
int automap_marker_key(int key);
// Asks "Delete Marker?" for the selected marker and deletes it on the first
// answer; does nothing when none is selected or it does not exist.
void automap_marker_delete();
// The local player's markers on the automap's view (render3d frame
// started), then the pulse's step.
void automap_markers_draw();
// The number index + 1 in strokes facing the viewer at the marker's centre.
void automap_marker_number_draw(int index, const point3d* centre);
// "Marker N: text" of the selected marker at (x, y) of the current canvas;
// nothing when none is selected or its message is empty.
void automap_marker_text_draw(int x, int y);
