#pragma once
// Reading demo files: the header check that starts a playback, one frame
// at a time with the effect of every event, and the objects rebuilt from
// the frame's object records. The whole file is read into memory at the
// start of playback and every field read from it through a bounded reader;
// a read past the end, a count or an index outside the game's tables marks
// the demo as unreadable (Demo_read_error), which ends the frame with the
// box "demo not read" and playback then stops.
#include <cstdint>
#include <vector>

#include "main/mine/object.h"
#include "support/bytes.h"
#include "support/fix.h"

// The bytes of the demo played back and the position in them.
extern std::vector<uint8_t> Demo_in_bytes;
extern byte_reader Demo_in;
extern int Demo_file_length;
// 255 once a read failed or a value read is outside the tables; 0 else.
extern int Demo_read_error;
extern int Demo_frame_number;
extern fix Demo_frame_time;
extern fix Demo_recorded_time;
extern int Demo_at_end;
extern int Demo_cloaked_players;
extern int Demo_read_walls_pending;
extern int Demo_letterbox_saved_mode;
extern int Demo_rear_view_saved_mode;
extern int Demo_reactor_doors_done;
extern fix Demo_pace_time;

// Cloak and invulnerability shown by playback count as this long in use,
// renewed every frame, so that they neither run out nor flicker.
inline constexpr fix DEMO_SHOWN_FOR = 15 * F1_0;
// The game clock DEMO_SHOWN_FOR before now; the clock wraps (a demo may
// start at any time on it), and so does this.
inline fix demo_shown_since(fix now) {
  return static_cast<fix>(static_cast<uint32_t>(now) - static_cast<uint32_t>(DEMO_SHOWN_FOR));
}
// The highest laser level a demo may hold.
inline constexpr int DEMO_LASER_LEVEL_TOP = 5;
// The box of a demo recorded on a level the mission does not have.
void demo_level_outside_mission_box();

// The control and movement types an object record implies for its type
// (the record stores them only for the other types); -1 for a type whose
// record stores them. The writer writes the fields that depend on them
// from these, so that every record reads back as it was written.
int demo_record_control_type(const object* obj);
int demo_record_movement_type(const object* obj);
// The submodels of the polygon model whose joint angles a record holds
// (0 for a model number outside the table).
int demo_model_submodels(int model_num);

// Reads the header (from the start of Demo_in): 0 when accepted, with the
// recorded player values, the mission loaded and the level's walls to come;
// 1 when refused, after its box unless quiet (a demo of another game is
// always shown).
int demo_read_header(int quiet);
// Reads one frame at Demo_vcr_state: 1 when the next frame's start was
// read, -1 at the end event (Demo_at_end set) or when the demo cannot be
// read on (after its box).
int demo_read_frame();
// Reads a demo object record into obj (zeroed first). Sets Demo_read_error
// for a record that does not fit the game's tables.
void demo_read_object(object* obj);
// The object in use with that signature, or -1.
int demo_find_object_by_signature(int32_t signature);
// Puts the last frame of their doors' animations on the reactor's doors.
void demo_open_reactor_doors();
// Moves the read position by delta bytes; outside the file sets
// Demo_read_error.
void demo_seek_by(long delta);
// The module's debug line (level 2).
void demo_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
