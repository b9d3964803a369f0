#pragma once
// Robot AI: the per-object AI state that the mine's code reads and sets.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"

inline constexpr int AI_BEHAVIOR_DEFAULT = 129;
inline constexpr int AI_BEHAVIOR_FLEE = 131;
inline constexpr int AI_BEHAVIOR_SNIPE = 132;
// The guide robot returns to the player.
inline constexpr int AI_MODE_GUIDE_RETURN = 8;
// AI flag bytes of an object's AI control.
inline constexpr int AI_FLAG_AWARENESS = 4;  // bit 4: woken by a view
inline constexpr int AI_FLAG_CLOAKED = 6;
inline constexpr int AI_FLAG_CURRENT_STATE = 1;
inline constexpr int AI_FLAG_GOAL_STATE = 2;
inline constexpr int AI_FLAG_SKIP_COUNT = 7;  // frames the AI does nothing
inline constexpr int AI_FLAG_SETUP_MARK = 8;
// ai_behavior of robots that come out of another.
inline constexpr uint8_t AI_BEHAVIOR_NORMAL = 0x81;
// ai_state.
inline constexpr int8_t AI_STATE_AIM = 3;
// The highest alert level.
inline constexpr int AI_ALERT_MAX = 4;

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

// The object's AI record from its behaviour (0: the default behaviour) and
// home segment (-1 none). Sets the behaviour, the home segment and an empty
// path now.
void ai_setup_object(int objnum, int behavior, int hide_segment);
// The AI mode a robot of that behaviour starts in.
int ai_behavior_start_mode(int behavior);
// The first robot object of the guide robot's type, null none.
object* escort_find_object();
// The robots' eight guesses of a cloaked player's place set to the player's
// time, segment and position. Keeps no guesses: robots do not guess yet.
void ai_reset_cloak_guesses();
// 1 while robots may fire (a cheat clears it); every ship start sets it.
extern int Robots_may_fire;
// The AI's per-level state cleared (of it only the boss's death and its
// delay now), and every robot's AI set up for a new level (none now).
void ai_reset_level_state();
void ai_prepare_level();
// The boss's last hit forgotten.
void boss_reset_hit_time();
// Every robot's path given back to the path pool.
void path_reset_all();
// The thief's loot and state for a new level.
void thief_reset_level();
// The AI step of an AI-controlled or morphing robot. Thinks nothing now.
void robot_ai_frame(object* obj);
// Robots near the object notice it at that level. Alerts none now.
void ai_raise_awareness(object* obj, int level);
// A random direction: three components of rand_next() - 0x4000, normalised
// (quick).
void random_unit_vector(vector* out);

// Once a frame: where the robots believe the player is. Tracks nothing yet.
void ai_track_player_position();
// Once a frame after the object pass. Keeps nothing yet.
void ai_frame_bookkeeping();
// The AI's start-up hook of the game module; empty.
void ai_noop_hook();
// The robots' firing override on and off; off leaves the values from
// before any override. Overrides nothing yet.
void robot_firing_override_on();
void robot_firing_override_off();
