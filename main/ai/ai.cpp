// Robot AI state.
#include "main/ai/ai.h"

#include "main/ai/boss.h"
#include "main/assets/gamedata.h"
#include "main/weapons/damage.h"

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

// Clears the boss's death and its delay only: the AI's own state comes with
// its module.
void ai_reset_level_state() {
  Boss_killed = 0;
  Boss_killed_delay = 0;
}

void ai_prepare_level() {}

void boss_reset_hit_time() { Boss_last_hit_time = -10 * F1_0; }

void path_reset_all() {}

void thief_reset_level() {}

void ai_setup_object(int objnum, int behavior, int hide_segment) {
  object_ai_control* ai = &Object_table[objnum].ctype.ai_info;
  *ai = object_ai_control{};
  ai->behavior = static_cast<uint8_t>(behavior == 0 ? AI_BEHAVIOR_DEFAULT : behavior);
  ai->hide_segment = static_cast<int16_t>(hide_segment);
  ai->path_start = -1;
  ai->threat_weapon = -1;
}

int ai_behavior_start_mode(int behavior) {
  switch (behavior) {
    case 129: return 3;
    case 130: return 5;
    case 131: return 4;
    case 134: return 2;
    default: return 0;
  }
}

void robot_ai_frame(object*) {}
void ai_raise_awareness(object*, int) {}

void random_unit_vector(vector* out) {
  out->x = rand_next() - 0x4000;
  out->y = rand_next() - 0x4000;
  out->z = rand_next() - 0x4000;
  vec_normalize_quick(out);
}

void ai_track_player_position() {}
void ai_frame_bookkeeping() {}
void ai_noop_hook() {}
void robot_firing_override_on() {}
void robot_firing_override_off() {}
