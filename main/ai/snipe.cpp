// Snipe mode.
#include "main/ai/snipe.h"

#include "main/ai/ai.h"
#include "main/mine/gameseg.h"

namespace {

// Each call takes one step of a state machine kept in the robot's Robot_ai_state entry, where mode
// and action_timer carry over between frames. Paths are laid at the end of firing and of waiting,
// and the retreat and approach modes then follow them. A mode the switch does not know becomes a
// one-second approach.
constexpr fix WAIT_RANGE = 50 * F1_0;
constexpr int APPROACH_DEPTH = 30;

void set_mode(robot_ai_state& s, int mode, fix time) {
  s.mode = mode;
  s.action_timer = time;
}

}  // namespace

void ai_snipe_frame(object* obj, fix dist, int visibility, const vector* vec_to_target) {
  if (dist > SNIPE_RANGE) return;
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  object_ai_control& ai = obj->ctype.ai_info;
  switch (s.mode) {
    case AI_MODE_SNIPE_APPROACH:
      if (s.action_timer < 0) {
        set_mode(s, AI_MODE_SNIPE_RETREAT, 5 * F1_0);
        break;
      }
      path_follow_frame(obj, visibility, visibility, vec_to_target);
      if (visibility) set_mode(s, AI_MODE_SNIPE_FIRE, 2 * F1_0);
      break;
    case AI_MODE_SNIPE_FIRE:
      if (s.action_timer >= 0) break;
      // The length asked for is 10 to 25: rand_next() stays below 32768, so the division adds 0 to
      // 15.
      path_random(obj, 10 + rand_next() / 2048, Local_player_object->segnum);
      if (ai.path_start >= 0 && ai.path_length > 0)
        ai.path_length = static_cast<int16_t>(
            path_trim_visible_start(obj, &Point_segs[ai.path_start], ai.path_length));
      set_mode(s, rand_next() >= 0x2000 ? AI_MODE_SNIPE_RETREAT : AI_MODE_SNIPE_RETREAT_PATH,
               5 * F1_0);
      break;
    case AI_MODE_SNIPE_RETREAT:
    case AI_MODE_SNIPE_RETREAT_PATH:
      if (s.action_timer < 0) {
        set_mode(s, AI_MODE_SNIPE_WAIT, 5 * F1_0);
      } else if (!visibility || s.action_timer > F1_0 * 5 / 2) {
        path_follow_frame(obj, visibility, visibility, vec_to_target);
        // Set without set_mode so that the timer runs on. Of the 5.0 s, the first half is flight
        // even in plain sight; after that, seeing the player brings one second of fire.
        s.mode = AI_MODE_SNIPE_RETREAT_PATH;
      } else {
        set_mode(s, AI_MODE_SNIPE_FIRE, F1_0);
      }
      break;
    case AI_MODE_SNIPE_WAIT: {
      if (dist > WAIT_RANGE && s.action_timer > 0) break;
      // Restarted before the search, so a distant sniper that finds no way repeats this costly
      // step only when the timer runs out again.
      s.action_timer = 5 * F1_0;
      const fix way = find_connected_distance(&obj->pos, obj->segnum, &Ai_target_position,
                                              Ai_target_segment, APPROACH_DEPTH, 1);
      if (way >= 0 && way < SNIPE_RANGE) {
        path_to_player(obj, APPROACH_DEPTH, 1);
        set_mode(s, AI_MODE_SNIPE_APPROACH, 10 * F1_0);
      }
      break;
    }
    default: set_mode(s, AI_MODE_SNIPE_APPROACH, F1_0); break;
  }
}
