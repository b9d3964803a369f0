#pragma once
// Bosses and death rolls.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"

// The boss kinds that have hit rules.
inline constexpr int BOSS_KIND_FIRST = 21;
inline constexpr int BOSS_KIND_LAST = 28;
inline constexpr int BOSS_KINDS = BOSS_KIND_LAST - BOSS_KIND_FIRST + 1;

// By boss kind - BOSS_KIND_FIRST: matter weapons do no damage.
extern const uint8_t Boss_matter_immune[BOSS_KINDS];
// Game time a boss was last hit.
extern fix Boss_last_hit_time;
// The boss's death roll runs, since Boss_death_roll_start.
extern int Boss_death_roll_on;
extern fix Boss_death_roll_start;

// A boss was killed: its death roll starts.
void boss_begin_dying(object* boss);
// A robot whose type has a death roll was killed: its roll starts.
void robot_begin_dying(object* robot);
