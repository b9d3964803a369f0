#pragma once
// Walls: the record a side carries when it is a door, a blastable wall, an
// illusion, an open or closed panel or a cloaking wall, the table of them,
// the list of doors in motion, and what can pass a side that has a wall.
// The level reader fills the table; doors and blasting build on it.
#include <cstdint>

#include "main/mine/segment.h"
#include "support/fix.h"

inline constexpr int MAX_WALLS = 254;
inline constexpr int MAX_DOORS = 90;
inline constexpr int WALL_RECORD_SIZE = 24;  // in level files and saved games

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

// A door in motion: one part, or two for a door with a linked wall.
struct moving_door {
  int32_t n_parts;
  int16_t front_wallnum[2];
  int16_t back_wallnum[2];  // the far-side wall of each part, -1 none
  fix time;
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
// The records from Num_walls to the end of the table: type NORMAL, no hit
// points, flags, trigger or animation.
void walls_clear_spare();
// The module's debug line (level 2); the level argument is ignored.
void wall_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
