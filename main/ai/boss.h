#pragma once
// Bosses and death rolls: the boss's segment lists and timers, its cloaking
// and teleporting, its hit rules, and the death rolls of bosses and of robot
// types that have one.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"

inline constexpr int MAX_BOSS_SEGMENTS = 100;

// The boss kinds that have hit rules.
inline constexpr int BOSS_KIND_FIRST = 21;
inline constexpr int BOSS_KIND_LAST = 28;
inline constexpr int BOSS_KINDS = BOSS_KIND_LAST - BOSS_KIND_FIRST + 1;

// By boss kind - BOSS_KIND_FIRST: matter weapons do no damage.
extern const uint8_t Boss_matter_immune[BOSS_KINDS];
// Game time a boss was last hit.
extern fix Boss_last_hit_time;
// Game times of the boss's current cloak.
extern fix Boss_cloak_began;
extern fix Boss_cloak_ends;
// The segments a boss gates robots into and teleports to.
extern int16_t Boss_gate_segments[MAX_BOSS_SEGMENTS];
extern int Num_boss_gate_segments;
extern int16_t Boss_teleport_segments[MAX_BOSS_SEGMENTS];
extern int Num_boss_teleport_segments;
extern fix Boss_gate_interval;
extern fix Boss_teleport_period;
extern fix Boss_cloak_period;
extern int Boss_death_sound_on;
// The boss's death roll runs, since Boss_death_roll_start.
extern int Boss_death_roll_on;
extern fix Boss_death_roll_start;
// A hit whose direction from the boss's centre has at most this dot product
// with its heading is behind it.
extern fix Boss_back_dot;

// The segments reachable from the boss's, into list (at most
// MAX_BOSS_SEGMENTS); with fit only those the boss fits in; `walls` sides
// that cannot be flown through may be crossed. Lists none: bosses come with
// their own module.
void boss_build_segment_list(int16_t* list, int* count, int fit, int walls);
// The boss's cloak and teleport timers for one frame, seen: the player is
// in sight. Keeps none.
void boss_cloak_teleport_frame(object* boss, int seen);
// Moves the boss to one of its teleport segments. Moves it nowhere.
void boss_teleport(object* boss);
// A boss was killed: its death roll starts.
void boss_begin_dying(object* boss);
// One frame of the boss's death roll. Rolls nothing.
void boss_dying_frame(object* boss);
// The boss's last hit forgotten (level start): 10 s ago.
void boss_reset_hit_time();
// A robot whose type has a death roll was killed: its roll starts.
void robot_begin_dying(object* robot);
// One frame of a dying robot's death roll: 1 while it dies. A robot never
// dies slowly here: 0.
int robot_dying_frame(object* robot);
