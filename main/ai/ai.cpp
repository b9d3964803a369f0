// Robot AI state.
#include "main/ai/ai.h"

#include "main/assets/gamedata.h"

robot_ai_state Robot_ai_state[MAX_OBJECTS];
fix Boss_cloak_began;
fix Boss_cloak_ends;

object* escort_find_object() {
  for (int i = 0; i <= Highest_object_index && i < MAX_OBJECTS; i++) {
    object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_ROBOT && o.id < MAX_ROBOT_TYPES && Robot_info[o.id].companion)
      return &o;
  }
  return nullptr;
}

void ai_reset_cloak_guesses() {}

int Robots_may_fire = 1;

void ai_reset_level_state() {}

void ai_prepare_level() {}

void boss_reset_hit_time() {}

void path_reset_all() {}

void thief_reset_level() {}
