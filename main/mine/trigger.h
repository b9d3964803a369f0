#pragma once
// Triggers: the record a wall's trigger names, acting on up to ten sides or
// segments when the ship flies through the wall or shoots it, the table of
// them, and the reactor's list of sides opened when it is destroyed. The
// level reader fills both and has checked every link against the mine.
#include <cstdint>

#include "main/mine/segment.h"
#include "support/bytes.h"
#include "support/fix.h"

inline constexpr int MAX_TRIGGERS = 100;
inline constexpr int MAX_WALLS_PER_LINK = 10;
inline constexpr int TRIGGER_RECORD_SIZE = 52;  // game-data version 31 and later
inline constexpr int REACTOR_TRIGGER_RECORD_SIZE = 42;

inline constexpr uint8_t TRIGGER_TYPE_OPEN_DOOR = 0;
inline constexpr uint8_t TRIGGER_TYPE_CLOSE_DOOR = 1;
inline constexpr uint8_t TRIGGER_TYPE_ROBOT_MAKER = 2;
inline constexpr uint8_t TRIGGER_TYPE_EXIT = 3;
inline constexpr uint8_t TRIGGER_TYPE_SECRET_EXIT = 4;
inline constexpr uint8_t TRIGGER_TYPE_ILLUSION_OFF = 5;
inline constexpr uint8_t TRIGGER_TYPE_ILLUSION_ON = 6;
inline constexpr uint8_t TRIGGER_TYPE_UNLOCK_DOOR = 7;
inline constexpr uint8_t TRIGGER_TYPE_LOCK_DOOR = 8;
inline constexpr uint8_t TRIGGER_TYPE_OPEN_WALL = 9;
inline constexpr uint8_t TRIGGER_TYPE_CLOSE_WALL = 10;
inline constexpr uint8_t TRIGGER_TYPE_ILLUSORY_WALL = 11;
inline constexpr uint8_t TRIGGER_TYPE_LIGHTS_OFF = 12;
inline constexpr uint8_t TRIGGER_TYPE_LIGHTS_ON = 13;

inline constexpr uint8_t TRIGGER_FLAG_NO_MESSAGE = 0x01;
inline constexpr uint8_t TRIGGER_FLAG_ONE_SHOT = 0x02;
inline constexpr uint8_t TRIGGER_FLAG_DISABLED = 0x04;

// Game sounds of the actions.
inline constexpr int SOUND_FORCE_FIELD_HUM = 42;
inline constexpr int SOUND_FORCE_FIELD_OFF = 43;
inline constexpr int SOUND_BAD_SELECTION = 156;
inline constexpr int SOUND_ILLUSION_OFF = 246;
inline constexpr int SOUND_SECRET_EXIT = 249;

struct trigger {
  uint8_t type;      // TRIGGER_TYPE_*
  uint8_t flags;     // TRIGGER_FLAG_*
  int8_t num_links;  // 0..MAX_WALLS_PER_LINK
  uint8_t pad;
  fix value;
  fix time;  // counted down each frame while not negative
  int16_t seg[MAX_WALLS_PER_LINK];
  int16_t side[MAX_WALLS_PER_LINK];  // ignored by the robot-maker action
};

struct reactor_trigger_list {
  int16_t num_links;
  int16_t seg[MAX_WALLS_PER_LINK];
  int16_t side[MAX_WALLS_PER_LINK];
};

extern trigger Trigger_table[MAX_TRIGGERS];
extern int Num_triggers;
extern reactor_trigger_list Reactor_triggers;

// A side was crossed (shot 0) or hit by a shot (shot 1) by object objnum:
// only the local player's ship and the guide robot fire the side's trigger,
// always for the local player.
void fire_side_trigger(segment* seg, int sidenum, int objnum, int shot);
// The trigger's action and its HUD message; 1 when the trigger was
// disabled or the level is being left, else 0. A number outside the table
// does nothing (0).
int trigger_activate(int trigger_num, int playernum, int shot);
// Once a frame: every trigger time that is not negative counts down.
void trigger_timers_tick();
// The HUD message (format with one %s, "s" for more than one link): only
// for the local player, for a shot, and unless the trigger is silent.
void trigger_message(int playernum, int trigger_num, int shot, const char* format);
// The per-link actions. Links to a side without wall are skipped with a log
// line.
void trigger_open_doors(int trigger_num);
void trigger_close_doors(int trigger_num);
void trigger_unlock_doors(int trigger_num);
void trigger_lock_doors(int trigger_num);
void trigger_illusions_on(int trigger_num);
void trigger_illusions_off(int trigger_num);
void trigger_robot_makers(int trigger_num);
// OPEN_WALL, CLOSE_WALL and ILLUSORY_WALL: 1 when a wall changed.
int trigger_change_walls(int trigger_num);
// 1 when a light changed.
int trigger_lights_on(int trigger_num);
int trigger_lights_off(int trigger_num);
// 1 when a linked side's base texture is a force field.
int trigger_links_force_field(const trigger* t);
// 1 when a link list read from a file fits: count in 0..MAX_WALLS_PER_LINK,
// every segment below segment_count and, with check_sides, every side a
// side number.
int trigger_links_valid(int count, const int16_t* segs, const int16_t* sides, int check_sides,
                        int segment_count);
// The record as saved games store it (TRIGGER_RECORD_SIZE bytes).
void trigger_save(byte_writer* w, const trigger* t);
void trigger_restore(byte_reader* r, trigger* t);
// The module's debug line (level 2).
void trigger_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
