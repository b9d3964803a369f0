#pragma once
// Triggers: the record a wall's trigger names, acting on up to ten sides or
// segments when the ship flies through the wall or shoots it, the table of
// them, and the reactor's list of sides opened when it is destroyed. The
// level reader fills both.
#include <cstdint>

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
