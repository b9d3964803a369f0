#pragma once
// Walls: the record a side carries when it is a door, a blastable wall, an
// illusion, an open or closed panel or a cloaking wall, the table of them,
// what can pass a side that has a wall, the doors with their list of doors
// in motion, and what happens when a weapon or a ship hits a wall. The
// level reader fills the table. Blasting, cloaking and illusions are in
// main/mine/wallfx.h.
//
// Walls come in pairs, one on each face of an opening: the far-side wall is
// found through the side's neighbour and may be missing (-1); every change
// to both walls changes the far one only when there is one.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/bytes.h"
#include "support/fix.h"

inline constexpr int MAX_WALLS = 254;
inline constexpr int MAX_DOORS = 90;
inline constexpr int WALL_RECORD_SIZE = 24;  // in level files and saved games
inline constexpr int MOVING_DOOR_RECORD_SIZE = 16;
// An automatic door begins to close once its clock passes this.
inline constexpr fix DOOR_WAIT_TIME = 5 * F1_0;

inline constexpr uint8_t WALL_TYPE_NORMAL = 0;
inline constexpr uint8_t WALL_TYPE_BLASTABLE = 1;
inline constexpr uint8_t WALL_TYPE_DOOR = 2;
inline constexpr uint8_t WALL_TYPE_ILLUSION = 3;
inline constexpr uint8_t WALL_TYPE_OPEN = 4;
inline constexpr uint8_t WALL_TYPE_CLOSED = 5;
inline constexpr uint8_t WALL_TYPE_CLOAKED = 7;

inline constexpr uint8_t WALL_FLAG_BLASTED = 0x01;
inline constexpr uint8_t WALL_FLAG_DOOR_OPENED = 0x02;
inline constexpr uint8_t WALL_FLAG_DOOR_LOCKED = 0x08;
inline constexpr uint8_t WALL_FLAG_DOOR_AUTO = 0x10;
inline constexpr uint8_t WALL_FLAG_ILLUSION_OFF = 0x20;
inline constexpr uint8_t WALL_FLAG_GUIDEBOT_BLOCKED = 0x80;  // the guide-bot may not pass

inline constexpr uint8_t WALL_STATE_CLOSED = 0;
inline constexpr uint8_t WALL_STATE_OPENING = 1;
inline constexpr uint8_t WALL_STATE_WAITING = 2;
inline constexpr uint8_t WALL_STATE_CLOSING = 3;
inline constexpr uint8_t WALL_STATE_OPEN = 4;
inline constexpr uint8_t WALL_STATE_CLOAKING = 5;
inline constexpr uint8_t WALL_STATE_DECLOAKING = 6;

inline constexpr uint8_t WALL_KEY_NONE = 1;
inline constexpr uint8_t WALL_KEY_BLUE = 2;
inline constexpr uint8_t WALL_KEY_RED = 4;
inline constexpr uint8_t WALL_KEY_GOLD = 8;

inline constexpr int16_t WALL_ANIM_FLAG_EXPLODES = 0x01;
inline constexpr int16_t WALL_ANIM_FLAG_BASE_TEXTURE = 0x04;
inline constexpr int16_t WALL_ANIM_FLAG_HIDDEN = 0x08;

// What wall_handle_hit did.
inline constexpr int WALL_HIT_NONE = 0;
inline constexpr int WALL_HIT_NO_KEY = 1;  // a key is missing or the door is locked
inline constexpr int WALL_HIT_BLASTABLE = 2;
inline constexpr int WALL_HIT_DOOR = 3;  // the door opens

struct wall {
  int32_t segnum;
  int32_t sidenum;
  fix hit_points;              // of a blastable wall; below 0 once blasted
  int32_t linked_wall;         // a second door moving with this one, -1 none
  uint8_t type;                // WALL_TYPE_*
  uint8_t flags;               // WALL_FLAG_*
  uint8_t state;               // WALL_STATE_*
  int8_t trigger;              // into Trigger_table, -1 none
  int8_t clip_num;             // animation, into Wall_animations, -1 none
  uint8_t keys;                // WALL_KEY_*
  int8_t controlling_trigger;  // -1 none
  int8_t cloak_value;          // 0..32 while cloaking
};

// A door in motion: one part, or two for a door with a linked wall. It is
// found by any of its walls.
struct moving_door {
  int32_t n_parts;
  int16_t front_wallnum[2];
  int16_t back_wallnum[2];  // the far-side wall of each part, -1 none
  fix time;                 // the door's clock, from 0 when it starts moving
};

extern wall Wall_table[MAX_WALLS];
extern int Num_walls;
extern moving_door Moving_doors[MAX_DOORS];
extern int Num_moving_doors;

// PASS_FLAG bits of a side that has a wall (the callers handle sides
// without a neighbour, to the outside and without a wall).
int wall_doorway_flags(const segment* seg, int sidenum);
// 1 when the side's texture lets one see through: the overlay's bitmap when
// it has one (its hole colour), else the base texture's (its transparent
// colour).
int wall_side_is_transparent(const segment* seg, int sidenum);
// The wall across the opening of the side: its number (-1 none); the far
// segment and side go to far_seg and far_side (-1 when the side has no
// neighbour).
int wall_far_side(int segnum, int sidenum, int* far_seg, int* far_side);
// Shows frame `frame` of wall animation `anim` on the side and, with far_seg
// not null, on the far face: as the base texture of both when the
// animation has BASE_TEXTURE, else as their overlay. Nothing during demo
// playback, nor for an animation or frame that does not exist.
void wall_show_anim_frame(segment* seg, int sidenum, segment* far_seg, int far_side, int anim,
                          int frame);
// Starts the side's door opening, or turns a closing one back from where
// it is. A door that cannot get a record (all MAX_DOORS in use) stays as it
// is, with a log line.
void door_start_opening(segment* seg, int sidenum);
// Starts an open door closing, or turns an opening one back, when nothing
// stands in the doorway.
void door_start_closing(segment* seg, int sidenum);
// One frame of the opening door Moving_doors[door]; at its last frame an
// automatic door waits, any other stays open and its record goes.
void door_open_step(int door);
// One frame of the closing door; an automatic door that something blocks
// opens again.
void do_door_close(int door);
// Every part closed, its first frame shown, the record removed.
void door_close_complete(int door);
// 1 when the object has a size and its sphere reaches past the side's plane.
int object_touches_side(int objnum, int segnum, int sidenum);
// 1 when no object but weapons and fireballs touches the doorway from
// either side.
int doorway_is_clear(const segment* seg, int sidenum);
// Once a frame: every moving door by its state, then every fading wall.
void walls_per_frame();
// A weapon or a ship (hitter, null none) hits the side: damages a blastable
// wall (only a player's weapon), refuses a door whose key the player lacks
// or that is locked (a HUD message unless a robot or its shot hit it, or the
// ship is not flying toward it), else opens it. WALL_HIT_NONE for a side
// without wall, a segment outside the mine or a side outside 0..5.
int wall_handle_hit(int segnum, int sidenum, fix damage, int playernum, const object* hitter);
// A trigger or a demo opens a closed door or breaks a blastable wall; a
// segment outside the mine, a side outside 0..5 or a side without wall
// does nothing but a warning or a log line.
void wall_toggle(int segnum, int sidenum);
// The records from Num_walls to the end of the table: type NORMAL, no hit
// points, flags, trigger or animation.
void walls_clear_spare();
// The records as saved games store them, field by field (WALL_RECORD_SIZE
// and MOVING_DOOR_RECORD_SIZE bytes); a short read sets the reader's flag.
void wall_save(byte_writer* w, const wall* wl);
void wall_restore(byte_reader* r, wall* wl);
void moving_door_save(byte_writer* w, const moving_door* d);
void moving_door_restore(byte_reader* r, moving_door* d);
// The module's debug line (level 2); the level argument is ignored.
void wall_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
