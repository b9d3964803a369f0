// Bosses and death rolls.
#include "main/ai/boss.h"

#include "main/ai/ai.h"
#include "main/game/gametime.h"

const uint8_t Boss_matter_immune[BOSS_KINDS] = {0, 0, 0, 0, 1, 1, 1, 0};
fix Boss_last_hit_time;
int Boss_death_roll_on;
fix Boss_death_roll_start;

void boss_begin_dying(object*) {
  Boss_death_roll_on = 1;
  Boss_death_roll_start = GameTime;
}

void robot_begin_dying(object* robot) {
  object_ai_control& ai = robot->ctype.ai_info;
  ai.dying_start_time = GameTime;
  ai.dying_sound_playing = 0;
  ai.flags[AI_FLAG_SKIP_COUNT] = 0;
}
