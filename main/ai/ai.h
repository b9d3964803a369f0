#pragma once
// Robot AI: the AI record of every robot (the AI control of its object and a
// record of its own per object slot), the numbered modes, gun states and
// behaviours, the AI set-up of robots and of a level, and the per-robot AI
// frame that the object pass runs before each robot moves.
//
// The AI never moves a robot itself: it sets velocities and orientations
// that the physics step applies. Distances and directions are taken with the
// quick (approximate) length throughout, and per-robot work is spread over
// frames by (Frames_rendered XOR object number) AND 3.
#include <algorithm>
#include <cstdint>

#include "main/assets/gamedata.h"
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

// ai_mode: the mode field of a robot's record.
inline constexpr int AI_MODE_STILL = 0;
inline constexpr int AI_MODE_IDLE = 1;
inline constexpr int AI_MODE_PATH = 2;
inline constexpr int AI_MODE_CHASE = 3;
inline constexpr int AI_MODE_FLEE = 4;
inline constexpr int AI_MODE_BEHIND = 5;
inline constexpr int AI_MODE_UNHANDLED = 6;
inline constexpr int AI_MODE_OPEN_DOOR = 7;
inline constexpr int AI_MODE_GUIDE_RETURN = 8;
inline constexpr int AI_MODE_GUIDE_TARGET = 9;
inline constexpr int AI_MODE_SNIPE_APPROACH = 10;
inline constexpr int AI_MODE_SNIPE_FIRE = 11;
inline constexpr int AI_MODE_SNIPE_RETREAT = 12;
inline constexpr int AI_MODE_SNIPE_RETREAT_PATH = 13;
inline constexpr int AI_MODE_SNIPE_WAIT = 14;
inline constexpr int AI_MODE_THIEF_APPROACH = 15;
inline constexpr int AI_MODE_THIEF_RETREAT = 16;
inline constexpr int AI_MODE_THIEF_WAIT = 17;
inline constexpr int AI_MODE_COUNT = 18;

// ai_state: the body's and each gun's state.
inline constexpr int AI_STATE_NONE = 0;
inline constexpr int AI_STATE_REST = 1;
inline constexpr int AI_STATE_ALERT = 2;
inline constexpr int AI_STATE_AIM = 3;
inline constexpr int AI_STATE_FLINCH = 4;  // the reaction to a hit
inline constexpr int AI_STATE_FIRE = 5;
inline constexpr int AI_STATE_RECOIL = 6;   // after a shot
inline constexpr int AI_STATE_INVALID = 7;  // a table value that means REST

// ai_behavior: the behaviour byte of an object's AI control.
inline constexpr int AI_BEHAVIOR_STILL = 128;  // still until hit
inline constexpr int AI_BEHAVIOR_NORMAL = 129;
inline constexpr int AI_BEHAVIOR_BEHIND = 130;
inline constexpr int AI_BEHAVIOR_FLEE = 131;  // runs from the player, avoids the player's segment
inline constexpr int AI_BEHAVIOR_SNIPE = 132;
inline constexpr int AI_BEHAVIOR_STATION = 133;  // guards its hide segment
inline constexpr int AI_BEHAVIOR_PATROL = 134;   // keeps making random paths
inline constexpr int AI_BEHAVIOR_DEFAULT = AI_BEHAVIOR_NORMAL;
inline constexpr int AI_BEHAVIOR_FIRST = AI_BEHAVIOR_STILL;
inline constexpr int AI_BEHAVIOR_LAST = AI_BEHAVIOR_PATROL;

// Bytes of an object's ai_flags.
inline constexpr int AI_FLAG_CURRENT_GUN = 0;
inline constexpr int AI_FLAG_CURRENT_STATE = 1;
inline constexpr int AI_FLAG_GOAL_STATE = 2;
inline constexpr int AI_FLAG_PATH_DIR = 3;   // +1 or -1
inline constexpr int AI_FLAG_SUB = 4;        // AI_SUB_* bits
inline constexpr int AI_FLAG_GOAL_SIDE = 5;  // the door side of AI_MODE_OPEN_DOOR
inline constexpr int AI_FLAG_CLOAKED = 6;
inline constexpr int AI_FLAG_SKIP_COUNT = 7;  // frames the AI does nothing (stuns)
inline constexpr int AI_FLAG_SETUP_MARK = 8;  // -1 after set-up; no reader
// Bits of the sub-flags byte.
inline constexpr int AI_SUB_GUN_OTHER_SEGMENT = 0x01;  // the last gun point lay in another segment
inline constexpr int AI_SUB_SMART_MINES = 0x02;        // a fleeing robot drops smart mines
inline constexpr int AI_SUB_REMOTE_WOKEN = 0x04;       // woken by Ai_remote_viewer

// alert_type: the values of alert_level and of queued alerts.
inline constexpr int AI_ALERT_NONE = 0;
inline constexpr int AI_ALERT_ROBOT_FIRED = 1;
inline constexpr int AI_ALERT_PLAYER_NOISE = 2;
inline constexpr int AI_ALERT_PLAYER_TOUCH = 3;
inline constexpr int AI_ALERT_PLAYER_HIT = 4;
inline constexpr int AI_ALERT_MAX = AI_ALERT_PLAYER_HIT;

inline constexpr int AI_MAX_JOINTS = MAX_SUBMODELS_PER_OBJECT;
inline constexpr int AI_MAX_GUNS = 10;
// Robot types whose records the firing override changes.
inline constexpr int AI_OVERRIDE_ROBOT_TYPES = 85;
// Robot type ids with rules of their own.
inline constexpr int ROBOT_ID_DOOR_OPENER = 7;
inline constexpr int ROBOT_ID_PHYSICS_TURNER = 14;

// The AI's own record of the robot in one object slot: 200 bytes in this
// order, stored whole by saved games.
struct robot_ai_state {
  int32_t alert_level;          // alert_type 0..4
  int32_t retries;              // blocked moves in the last physics step (physics writes it)
  int32_t retries_in_a_row;     // accumulated by the AI frame
  int32_t mode;                 // ai_mode
  int32_t previous_visibility;  // of the last update: 0, 1 seen, 2 seen in the field of view
  int32_t burst_count;          // shots of the current rapid-fire burst
  int32_t goal_segment;         // where the last path was made to
  fix action_timer;             // counts down every frame
  fix next_fire_time;           // counts down while above -8.0
  fix next_fire_time2;          // the secondary weapon's; 8.0 for types without one
  fix alert_timer;              // alert_level drops by one when it runs out
  fix player_seen_time;         // game time (also set when a path is made)
  fix sound_time;               // game time of the last sight or attack sound
  fix next_sound_time;
  fix time_since_update;              // grows while below 256.0
  angles goal_angles[AI_MAX_JOINTS];  // per joint: the pose it turns to
  angles angle_rates[AI_MAX_JOINTS];  // per joint: 1/16 of the per-second rate
  int8_t gun_goal_state[AI_MAX_GUNS];
  int8_t gun_state[AI_MAX_GUNS];  // achieved
};
static_assert(sizeof(robot_ai_state) == 200);

extern robot_ai_state Robot_ai_state[MAX_OBJECTS];
// 1 once a level has been prepared.
extern int Ai_level_prepared;
// Joint animation runs (never cleared).
extern int Ai_joint_animation_enabled;

// The values of one pass of robot_ai_frame, handed to the stages it calls.
struct ai_pass {
  object* obj;
  int objnum;
  robot_ai_state* ais;
  const robot_info* ri;
  fix dist;              // quick distance from the robot to Ai_target_position
  int vis;               // -1 until computed, then 0, 1 or 2
  int vis_computed;      // the sight ray was cast this pass
  vector vec_to_target;  // unit, from the eye point
  vector eye;
  vector gun_point;  // the firing point, when has_gun_point is set
  int has_gun_point;
  int stagger;   // Frames_rendered XOR objnum; the robot's turn when AND 3 is 0
  int prev_vis;  // previous_visibility at the start of the pass
  int animating;
};

// The robot's view of its target, cast once a pass; returns p->vis.
int ai_pass_visibility(ai_pass* p);

// Gives robot objnum its initial AI state: behaviour b (0: the default
// behaviour, -1: keep the object's own, a value outside 128..134 becoming
// the default), the mode it starts in, type overrides (guide-bot, thief,
// claw robots), states, timers, and for flee, snipe, station and patrol
// behaviours the hide segment h and no path.
void ai_setup_object(int objnum, int behavior, int hide_segment);
// The mode a robot of that behaviour starts in.
int ai_behavior_start_mode(int behavior);
// The AI of a freshly loaded level: an empty path pool, every AI object set
// up, the boss's segment lists and timers, the target at the player.
void ai_prepare_level();
// The per-level reset of the AI's global counters.
void ai_reset_level_state();
// Returns its argument.
int ai_noop_hook(int value);
// A guide-bot materialises at the centre of the player's segment (the first
// type with the companion flag); none without such a type.
void create_companion_robot();

// One AI frame of an AI-controlled or morphing robot.
void robot_ai_frame(object* obj);
// The first side 0..5 of the segment with a closed, unlocked, keyless door
// that is not hidden; -1 none or for a number outside the mine.
int ai_openable_door_in_segment(int segnum);
// One robot near the player becomes a sniper.
void ai_make_nearby_robot_snipe();
// The multiplayer hooks of the frame, with their fixed single-player answers.
int ai_may_act_hook(object* obj, int code);
void ai_position_hook(int objnum, int flag);
int ai_fire_hook(object* obj);

// 1 in single player (no GAME_MODE_MULTI bit).
int ai_single_player();
// The segment of the path point `index` of the pool, -1 for an index outside
// the pool or the robot's path.
int ai_path_point_segment(const object* obj, int index);
// The robot type record of a robot object.
inline const robot_info* ai_robot_info(const object* obj) { return &Robot_info[obj->id]; }

// The frames the robot's AI still sleeps: the skip-count byte read as 0..255.
inline uint8_t& ai_skip_count(object* obj) {
  return reinterpret_cast<uint8_t&>(obj->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT]);
}
// frames more frames of sleep (none for 0 or less), the count held at 255.
inline void ai_add_skip_frames(object* obj, int frames) {
  uint8_t& skip = ai_skip_count(obj);
  if (frames > 0) skip = static_cast<uint8_t>(std::min(255, skip + frames));
}

// The AI's debug line (level 2).
void ai_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The rest of the AI's interface, for the callers that include this header.
#include "main/ai/aianim.h"
#include "main/ai/aifire.h"
#include "main/ai/aimove.h"
#include "main/ai/aipath.h"
#include "main/ai/awareness.h"
#include "main/ai/boss.h"
#include "main/ai/escort.h"
#include "main/ai/snipe.h"
#include "main/ai/thief.h"
