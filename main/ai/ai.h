#pragma once
// Robot AI: the per-object AI state that the mine's code reads and sets.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"

inline constexpr int AI_BEHAVIOR_SNIPE = 132;
// AI flag bytes of an object's AI control.
inline constexpr int AI_FLAG_AWARENESS = 4;  // bit 4: woken by a view
inline constexpr int AI_FLAG_CLOAKED = 6;

struct robot_ai_state {
  int mode;
  int alert_level;
  int retries;
  int previous_visibility;
  fix next_fire_time;
  fix alert_timer;
};

extern robot_ai_state Robot_ai_state[MAX_OBJECTS];
// Game times of the boss's current cloak.
extern fix Boss_cloak_began;
extern fix Boss_cloak_ends;

// The first robot object of the guide robot's type, null none.
object* escort_find_object();
// The robots' eight guesses of a cloaked player's place set to the player's
// time, segment and position. Keeps no guesses: robots do not guess yet.
void ai_reset_cloak_guesses();
