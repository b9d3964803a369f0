// Bosses and death rolls.
#include "main/ai/boss.h"

#include "main/ai/ai.h"
#include "main/game/gametime.h"

const uint8_t Boss_matter_immune[BOSS_KINDS] = {0, 0, 0, 0, 1, 1, 1, 0};
fix Boss_last_hit_time;
fix Boss_cloak_began;
fix Boss_cloak_ends;
int16_t Boss_gate_segments[MAX_BOSS_SEGMENTS];
int Num_boss_gate_segments;
int16_t Boss_teleport_segments[MAX_BOSS_SEGMENTS];
int Num_boss_teleport_segments;
fix Boss_gate_interval;
fix Boss_teleport_period;
fix Boss_cloak_period;
int Boss_death_sound_on;
int Boss_death_roll_on;
fix Boss_death_roll_start;
fix Boss_back_dot;

void boss_build_segment_list(int16_t*, int* count, int, int) { *count = 0; }

void boss_cloak_teleport_frame(object*, int) {}

void boss_teleport(object*) {}

void boss_begin_dying(object*) {
  Boss_death_roll_on = 1;
  Boss_death_roll_start = GameTime;
}

void boss_dying_frame(object*) {}

void boss_reset_hit_time() { Boss_last_hit_time = -10 * F1_0; }

void robot_begin_dying(object* robot) {
  object_ai_control& ai = robot->ctype.ai_info;
  ai.dying_start_time = GameTime;
  ai.dying_sound_playing = 0;
  ai.flags[AI_FLAG_SKIP_COUNT] = 0;
}

int robot_dying_frame(object*) { return 0; }
