// Awareness, alerts and player tracking.
#include "main/ai/awareness.h"

#include <algorithm>

#include "main/ai/ai.h"
#include "main/game/controls.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/render/frame.h"

// Noises and the player's believed place are kept apart here and meet in the robots' AI records.
// Callers queue noises through ai_raise_awareness during a frame; ai_frame_bookkeeping then floods
// each one through neighbouring segments into Segment_alert, raises the AI objects standing there
// and empties the queue. The target and the cloak guesses are refreshed once a frame by
// ai_track_player_position, and again by the louder noise types, which give away even a cloaked
// player.
vector Ai_target_position;
int Ai_target_segment = -1;
int Ai_agitation;
fix Ai_target_error;
int Ai_remote_viewer = -1;
cloak_guess Cloak_guesses[AI_CLOAK_GUESSES];
alert_event Alert_queue[AI_ALERT_QUEUE_SIZE];
int Alert_queue_count;
int8_t Segment_alert[MAX_SEGMENTS];

namespace {

// An object of this id raising noises of types 2 and 4 is heard one time in
// ten.
constexpr int QUIET_OBJECT_ID = 11;

bool robots_listen() { return ai_single_player() || (Game_mode_flags & GAME_MODE_MULTI_ROBOTS); }

}  // namespace

void ai_track_player_position() {
  // Measured before the refresh below, so the error is against the target the robots have been
  // using, not the new one.
  Ai_target_error = vec_distance_quick(&Ai_last_aim_point, &Ai_target_position);
  const uint32_t flags = Player_records[Player_num].flags;
  const bool afterburner = Afterburner_fuel != 0 && Current_controls.afterburner_state &&
                           (flags & PLAYER_FLAG_AFTERBURNER);
  if (!(flags & PLAYER_FLAG_CLOAKED) || (flags & PLAYER_FLAG_HEADLIGHT_ON) || afterburner)
    ai_refresh_player_position();
}

void ai_refresh_player_position() {
  ai_reset_cloak_guesses();
  // Slot 0 serves for any slot, as the reset has just made them all equal.
  Ai_target_position = Cloak_guesses[0].pos;
  Ai_target_segment = Cloak_guesses[0].segnum;
}

void ai_reset_cloak_guesses() {
  for (cloak_guess& g : Cloak_guesses) {
    g.time = GameTime;
    g.segnum = Local_player_object->segnum;
    g.pos = Local_player_object->pos;
  }
}

void ai_raise_awareness(object* obj, int alert_type) {
  // A full queue still counts as heard, so agitation can rise without an entry. In the roll below,
  // type 1 never succeeds: 32767 * 5 rounds down to exactly 2.0, which is not above it. Type 4
  // needs a draw of 20480 or more, 3 in 8.
  if (!robots_listen() || !ai_queue_alert(obj, alert_type)) return;
  // The product rounded down to a multiple of 32768 (1/2).
  if (((rand_next() * (alert_type + 4)) & ~0x7fff) > 2 * F1_0) Ai_agitation++;
  Ai_agitation = std::min(Ai_agitation, AI_AGITATION_MAX);
}

int ai_queue_alert(object* obj, int alert_type) {
  // Done before the queue is tried, so a noise that is then dropped still reveals the player.
  if (alert_type >= AI_ALERT_PLAYER_NOISE) ai_refresh_player_position();
  if (Alert_queue_count < AI_ALERT_QUEUE_SIZE) {
    if ((alert_type == AI_ALERT_PLAYER_NOISE || alert_type == AI_ALERT_PLAYER_HIT) &&
        obj->id == QUIET_OBJECT_ID && rand_next() > 0xccc)
      return 0;
    alert_event& e = Alert_queue[Alert_queue_count++];
    e.segnum = obj->segnum;
    e.alert_type = static_cast<int16_t>(alert_type);
    e.pos = obj->pos;
  }
  return 1;
}

void ai_spread_alert(int segnum, int level, int depth) {
  if (segnum < 0 || segnum > Highest_segment_index) return;
  // There is no visited set: segments are reached again by other routes, the higher level wins,
  // and only the depth limit ends the recursion.
  if (Segment_alert[segnum] < level) Segment_alert[segnum] = static_cast<int8_t>(level);
  if (depth > AI_ALERT_SPREAD_DEPTH) return;
  const int next = level == AI_ALERT_PLAYER_HIT ? AI_ALERT_PLAYER_TOUCH : level;
  for (int child : Segment_table[segnum].children)
    if (child >= 0) ai_spread_alert(child, next, depth + 1);
}

void ai_frame_bookkeeping() {
  if (robots_listen()) {
    std::fill(Segment_alert, Segment_alert + Highest_segment_index + 1, 0);
    for (int i = 0; i < Alert_queue_count; i++)
      ai_spread_alert(Alert_queue[i].segnum, Alert_queue[i].alert_type, 1);
  }
  Alert_queue_count = 0;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.control_type != CONTROL_TYPE_AI || o.segnum < 0 || o.segnum > Highest_segment_index)
      continue;
    robot_ai_state& s = Robot_ai_state[i];
    // An alert no higher than the robot's present level does not restart its timer.
    if (s.alert_level < Segment_alert[o.segnum]) {
      s.alert_level = Segment_alert[o.segnum];
      s.alert_timer = 3 * F1_0;
    }
  }
  // The slot may by now be free or hold something other than a weapon, hence the tests besides the
  // 16-frame expiry.
  if (Ai_remote_viewer != -1 && ((Frames_rendered & 15) == 0 || !object_in_use(Ai_remote_viewer) ||
                                 Object_table[Ai_remote_viewer].type != OBJECT_TYPE_WEAPON)) {
    Ai_remote_viewer = -1;
    for (int i = 0; i <= Highest_object_index; i++)
      if (Object_table[i].type == OBJECT_TYPE_ROBOT)
        Object_table[i].ctype.ai_info.flags[AI_FLAG_SUB] &= ~AI_SUB_REMOTE_WOKEN;
  }
  if (Boss_death_roll_on) {
    for (int i = 0; i <= Highest_object_index; i++) {
      object& o = Object_table[i];
      if (o.type == OBJECT_TYPE_ROBOT && Robot_info[o.id].boss_flag) boss_dying_frame(&o);
    }
  }
}

void still_robot_hit_reaction(object* robot, int alert_type) {
  if (robot->control_type != CONTROL_TYPE_AI) return;
  if (alert_type != AI_ALERT_PLAYER_TOUCH && alert_type != AI_ALERT_PLAYER_HIT) return;
  object_ai_control& ai = robot->ctype.ai_info;
  if (ai.behavior != AI_BEHAVIOR_STILL) return;
  robot_ai_state& s = Robot_ai_state[object_number(robot)];
  // One draw decides: 1 in 8 chases, 2 in 8 wander, the rest stay still.
  const int r = rand_next();
  if (r < 0x1000) {
    path_to_player(robot, 10, 1);
    ai.behavior = AI_BEHAVIOR_STATION;
    ai.hide_segment = robot->segnum;
    s.mode = AI_MODE_CHASE;
  } else if (r < 0x3000) {
    path_random(robot, 2 + rand_next() / 8192, -1);
    s.mode = AI_MODE_PATH;
  }
}
