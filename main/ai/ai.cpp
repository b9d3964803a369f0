// Robot AI: the AI record and set-up, and the per-robot frame.
#include "main/ai/ai.h"

#include <cstdarg>

#include "main/assets/polymodel.h"
#include "main/game/cheats.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/fvi.h"
#include "main/mine/robot.h"
#include "main/mine/segment.h"
#include "main/mine/station.h"
#include "main/mine/wall.h"
#include "main/render/frame.h"
#include "main/weapons/damage.h"
#include "main/weapons/laser.h"
#include "support/console.h"

// Runs each robot's behaviour for a frame and sets up the records it depends on. ai_prepare_level
// initialises the AI objects before robot_ai_frame is used. The frame builds an ai_pass, counts
// timers down, chooses a target and eye point, then handles collisions, alertness and animation
// before the role code, the mode switch and the gun stage; many of these steps can end it early.
// Robot_ai_state runs parallel to Object_table, so an object number indexes both. Visibility is
// asked for through ai_pass_visibility, which keeps its result in the pass.
robot_ai_state Robot_ai_state[MAX_OBJECTS];
int Ai_level_prepared;
int Ai_joint_animation_enabled = 1;

namespace {

constexpr int WEAPON_FLARE = 9;
constexpr int WEAPON_MINE = 16;
constexpr int WEAPON_SMART_MINE = 53;
constexpr fix FIRE_RANGE = 200 * F1_0;
constexpr fix NOTICE_RANGE = 100 * F1_0;
constexpr int NEARBY_SNIPE_SEGMENTS = 70;

bool behavior_in_range(int b) { return b >= AI_BEHAVIOR_FIRST && b <= AI_BEHAVIOR_LAST; }

bool player_cloaked() { return (Player_records[Player_num].flags & PLAYER_FLAG_CLOAKED) != 0; }

// The goal state becomes AIM unless the robot has just begun to flinch.
void aim_unless_flinching(object_ai_control* ai) {
  if (!(ai->flags[AI_FLAG_GOAL_STATE] == AI_STATE_FLINCH &&
        ai->flags[AI_FLAG_CURRENT_STATE] != AI_STATE_FLINCH))
    ai->flags[AI_FLAG_GOAL_STATE] = AI_STATE_AIM;
}

// The threat weapon when it still is the weapon it was.
const object* live_threat(const object_ai_control* ai) {
  // The slot may have been reused since the weapon was recorded, so type and signature must both
  // still match.
  const int w = ai->threat_weapon;
  if (w < 0 || w >= MAX_OBJECTS) return nullptr;
  const object& t = Object_table[w];
  return t.type == OBJECT_TYPE_WEAPON && t.signature == ai->threat_signature ? &t : nullptr;
}

// An openable door in the robot's segment or one or two points ahead on its
// path.
bool door_ahead(const object* obj) {
  const object_ai_control& ai = obj->ctype.ai_info;
  // Adding the direction looks ahead whichever way the path is being followed. Points beyond
  // either end give segment -1, for which the door search also returns -1.
  const int dir = ai.flags[AI_FLAG_PATH_DIR];
  return ai_openable_door_in_segment(obj->segnum) != -1 ||
         ai_openable_door_in_segment(ai_path_point_segment(obj, ai.path_index + dir)) != -1 ||
         ai_openable_door_in_segment(ai_path_point_segment(obj, ai.path_index + 2 * dir)) != -1;
}

// The guide-bot and the thief light their way through doors with flares.
void fire_flare(object* obj, robot_ai_state* ais, bool add_random) {
  vector forward = obj->orient.forward;
  weapon_create_checked(&forward, &obj->pos, object_number(obj), WEAPON_FLARE, 1);
  // Half a second passes before the next shot, plus a random extra if asked for, so that flares
  // need not come at a fixed rhythm.
  ais->next_fire_time = F1_0 / 2;
  if (add_random) ais->next_fire_time += rand_next() * 4;
}

// Cheat: the nearest robot in sight becomes the target.
bool target_other_robot(ai_pass* p) {
  object* obj = p->obj;
  int best = -1;
  fix best_dist = FIRE_RANGE;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& other = Object_table[i];
    if (other.type != OBJECT_TYPE_ROBOT || &other == obj) continue;
    const fix d = vec_distance_quick(&other.pos, &obj->pos);
    // The cheap distance tests come first, so the line of sight is traced only for a robot nearer
    // than the best so far. The 100-unit limit is tighter than the starting FIRE_RANGE.
    if (d < 100 * F1_0 && d < best_dist &&
        objects_in_line_of_sight(obj, &other, FVI_FLAG_PASS_TRANSPARENT_WALLS)) {
      best = i;
      best_dist = d;
    }
  }
  // Leaves the target untouched, and the caller then falls back to the player.
  if (best == -1) return false;
  Ai_target_position = Object_table[best].pos;
  Ai_target_segment = Object_table[best].segnum;
  // Replaces the direction that the visibility query computed for the previous target.
  vec_normalized_dir_quick(&p->vec_to_target, &Ai_target_position, &obj->pos);
  return true;
}

// Repeated collisions: by mode, a way out.
void handle_collisions(ai_pass* p) {
  object* obj = p->obj;
  robot_ai_state* s = p->ais;
  const int t = s->retries;
  // A frame without new collisions halves the running count, so 3 fades to 1 and then 0.
  // Multiplayer games take this way too and never reach the escapes below.
  if (t == 0 || !ai_single_player()) {
    s->retries_in_a_row /= 2;
    return;
  }
  s->retries_in_a_row += t;
  s->retries = 0;
  // Acts once the count reaches 4, for example after two successive frames with two retries each.
  // Below that the count is kept for the next frame.
  if (s->retries_in_a_row < 4) return;
  const int behavior = obj->ctype.ai_info.behavior;
  switch (s->mode) {
    case AI_MODE_STILL:
      if (p->ri->attack_type != 0)
        ai_move_towards_segment_center(obj);
      else if (behavior != AI_BEHAVIOR_STILL && behavior != AI_BEHAVIOR_STATION &&
               behavior != AI_BEHAVIOR_PATROL)
        ai_path_resume(obj);
      break;
    case AI_MODE_PATH: ai_path_resume(obj); break;
    // The second argument grows with skill and agitation: skill 2 and agitation 40 give 2 + 5 + 4
    // = 11.
    case AI_MODE_CHASE: path_to_player(obj, Skill_level + Ai_agitation / 8 + 4, 1); break;
    case AI_MODE_FLEE:
      ai_move_towards_segment_center(obj);
      obj->mtype.phys_info.velocity = Zero_vector;
      path_random(obj, 5, -1);
      // Set again after path_random, so the robot goes on fleeing whatever mode that call leaves
      // behind.
      s->mode = AI_MODE_FLEE;
      break;
    case AI_MODE_BEHIND:
      ai_log("Hiding robot (%i) collided much.\n", p->objnum);
      ai_move_towards_segment_center(obj);
      obj->mtype.phys_info.velocity = Zero_vector;
      break;
    case AI_MODE_OPEN_DOOR: path_random(obj, 5, -1); break;
    case AI_MODE_GUIDE_RETURN:
      ai_move_towards_segment_center(obj);
      path_to_player(obj, 100, 1);
      break;
    case AI_MODE_GUIDE_TARGET: Escort_goal_kind = ESCORT_GOAL_NONE; break;
    default: break;
  }
  // Starts a fresh count, giving the escape time to work before another is tried.
  s->retries_in_a_row = 0;
}

// Counts the alert level down every 2.0 s.
void decay_alert(robot_ai_state* s, object_ai_control* ai) {
  // At level 0 the goal state is forced to rest in each frame that gets this far. A level of 3 set
  // by noticing with 3.0 s falls to 2 after 3 s, to 1 after 5 s and to 0 after 7 s, unless
  // something renews it.
  if (s->alert_level == 0) {
    ai->flags[AI_FLAG_GOAL_STATE] = AI_STATE_REST;
  } else if (s->alert_timer <= 0) {
    s->alert_level--;
    s->alert_timer = 2 * F1_0;
  } else {
    s->alert_timer -= Last_frame_time;
    if (s->alert_timer <= 0) {
      s->alert_timer = 2 * F1_0;
      s->alert_level--;
    }
  }
}

// A v of 1 counts as 2 for a robot that has just noticed the player.
void see_as_noticed(ai_pass* p) {
  // The query must come first, as it is given p->vis to write to.
  if (ai_pass_visibility(p) == 1) p->vis = 2;
}

// Lets an unaware robot notice the player by chance. Robots at alert level 3 or 4 skip the draw
// and simply have their visibility raised.
void noticing(ai_pass* p) {
  robot_ai_state* s = p->ais;
  if (s->alert_level == 3 || s->alert_level == 4) {
    see_as_noticed(p);
    return;
  }
  // The draw happens in one frame out of four, and just for robots within 100 units that did not
  // see the player before.
  if ((p->stagger & 3) != 0 || p->prev_vis != 0 || p->dist >= NOTICE_RANGE) return;
  const bool headlight = (Player_records[Player_num].flags & PLAYER_FLAG_HEADLIGHT_ON) != 0;
  // The random number is scaled by distance and skill, so nearness helps. At 64 units and skill 0
  // the factor is 1.0; at skill 3 it is 4.0, and the number must be below a quarter of the frame
  // time. A lit headlight always succeeds.
  if (fix_mul(rand_next(), (Skill_level + 1) * p->dist / 64) < Last_frame_time || headlight) {
    s->alert_level = 3;
    s->alert_timer = 3 * F1_0;
    see_as_noticed(p);
  }
}

// 1 when the robot sleeps this frame.
bool sleeping(const ai_pass* p) {
  const object* obj = p->obj;
  const robot_ai_state* s = p->ais;
  const object_ai_control& ai = obj->ctype.ai_info;
  // Active snipers, the guide-bot, the thief and alerted robots are never put to sleep.
  if ((ai.behavior == AI_BEHAVIOR_SNIPE && s->mode != AI_MODE_SNIPE_WAIT) || p->ri->companion ||
      p->ri->thief || s->alert_level >= 3)
    return false;
  // A station robot still on its way to its hide segment sleeps only when farther than 250 units.
  if (ai.behavior == AI_BEHAVIOR_STATION && s->mode == AI_MODE_PATH &&
      ai.hide_segment != obj->segnum)
    return p->dist > 250 * F1_0;
  // The pause between full frames grows with distance: at 128 units, dist >> 7 is 1.0, so an
  // unseeing robot wakes about once a second.
  return p->prev_vis == 0 && (p->dist >> 7) > s->time_since_update;
}

// Keeps away from the player when both share a segment, and otherwise roams in search of doors to
// open.
void door_opener(ai_pass* p) {
  object* obj = p->obj;
  robot_ai_state* s = p->ais;
  if (Local_player_object->segnum == obj->segnum) {
    // Called for its side effect: it fills vec_to_target, which the next line uses.
    ai_pass_visibility(p);
    ai_move_away_from_player(obj, &p->vec_to_target, 0);
  } else if (s->mode == AI_MODE_STILL) {
    if (ai_pass_visibility(p) != 0) path_random(obj, Skill_level + 8, -1);
  } else {
    const int side = ai_openable_door_in_segment(obj->segnum);
    if (side == -1) {
      if (s->mode != AI_MODE_PATH) path_random(obj, Skill_level + 8, -1);
    } else {
      // The side is stored for mode_open_door, which run_mode reaches later in this same frame.
      s->mode = AI_MODE_OPEN_DOOR;
      obj->ctype.ai_info.flags[AI_FLAG_GOAL_SIDE] = static_cast<int8_t>(side);
    }
    // The timer must have run below zero. It is then set to (5 - skill) * 2 seconds, so at skill 1
    // another robot can be recruited after 8 s.
    if (s->action_timer < 0 && ai_pass_visibility(p) != 0) {
      ai_make_nearby_robot_snipe();
      s->action_timer = (5 - Skill_level) * 2 * F1_0;
    }
  }
}

// 1 when the pass ends here.
bool sniper(ai_pass* p) {
  object* obj = p->obj;
  robot_ai_state* s = p->ais;
  // In multiplayer a sniper other than the thief is turned into an ordinary chaser for good, and
  // the new mode takes effect from its next frame.
  if (!ai_single_player() && !p->ri->thief) {
    obj->ctype.ai_info.behavior = AI_BEHAVIOR_NORMAL;
    s->mode = AI_MODE_CHASE;
    return true;
  }
  // A sniper that did not see the player last time is worked on in one frame out of four.
  if ((p->stagger & 3) == 0 || p->prev_vis != 0) {
    const int v = ai_pass_visibility(p);
    if (s->mode == AI_MODE_STILL && (v != 0 || s->alert_level == 4))
      s->mode = AI_MODE_SNIPE_APPROACH;
    // The thief is left out because thief() moves it later in the frame.
    if (!p->ri->thief && s->mode != AI_MODE_STILL)
      ai_snipe_frame(obj, p->dist, v, &p->vec_to_target);
    return false;
  }
  // On the idle frames the pass stops for ordinary snipers, while the guide-bot and the thief go
  // on to their own code.
  return !p->ri->companion && !p->ri->thief;
}

void guidebot(ai_pass* p) {
  object* obj = p->obj;
  robot_ai_state* s = p->ais;
  const int v = ai_pass_visibility(p);
  escort_frame(obj, p->dist, v);
  // While the recorded threat weapon still exists, the guide-bot also moves relative to the
  // player, at its circle distance plus the player's size.
  if (live_threat(&obj->ctype.ai_info))
    ai_move_relative_to_player(obj, s, p->dist, &p->vec_to_target,
                               p->ri->circle_distance[Skill_level] + Local_player_object->size, 1,
                               v);
  if (!robot_ready_to_fire(p->ri, s)) return;
  // vec_to_target points from the robot to the player, so a dot product near -1 means the player
  // is looking straight at the guide-bot. Above -0.25 it is outside that view, and a flare
  // announces its return.
  const bool returning =
      s->mode == AI_MODE_GUIDE_RETURN && p->dist < 60 * F1_0 &&
      vec_dot(&Local_player_object->orient.forward, &p->vec_to_target) > -F1_0 / 4;
  if (door_ahead(obj) || returning) fire_flare(obj, s, !Escort_may_talk);
}

void thief(ai_pass* p) {
  object* obj = p->obj;
  const int v = ai_pass_visibility(p);
  thief_frame(obj, p->dist, v, &p->vec_to_target);
  // Flares wait for robot_ready_to_fire, and fire_flare then sets the delay before the next one.
  // The random extra applies while Thief_loot_index is 0.
  if (robot_ready_to_fire(p->ri, p->ais) && door_ahead(obj))
    fire_flare(obj, p->ais, Thief_loot_index == 0);
}

void mode_still(ai_pass* p) {
  object* obj = p->obj;
  robot_ai_state* s = p->ais;
  const robot_info* r = p->ri;
  // Beyond (skill + 6) * 20 units, 160 at skill 2, a robot below alert level 3 does nothing here,
  // which also saves the visibility query.
  if (p->dist >= (Skill_level + 6) * 20 * F1_0 && s->alert_level < 3) return;
  const int v = ai_pass_visibility(p);
  if (v == 2 || p->prev_vis == 2)
    ai_turn_towards_vector(&p->vec_to_target, obj, r->turn_time[Skill_level]);
  ai_react_to_player_in_view(obj, v, &p->vec_to_target);
  if (v == 2) {
    if (r->attack_type == 1) {
      // Seeing the player fully makes this attack type give up standing still for good, as its
      // behavior changes too.
      obj->ctype.ai_info.behavior = AI_BEHAVIOR_NORMAL;
      ai_move_relative_to_player(obj, s, p->dist, &p->vec_to_target, 0, 0, v);
    } else {
      ai_move_relative_to_player(obj, s, p->dist, &p->vec_to_target, 0, 1, v);
    }
  } else if (obj->ctype.ai_info.behavior == AI_BEHAVIOR_STATION &&
             obj->segnum != obj->ctype.ai_info.hide_segment && p->dist > 80 * F1_0 &&
             ai_single_player()) {
    // A station robot away from its hide segment heads back once the player is over 80 units off
    // and not in full view.
    s->goal_segment = obj->ctype.ai_info.hide_segment;
    path_to_hide_segment(obj, 15);
  }
}

// 1 when the pass ends here.
bool mode_path(ai_pass* p) {
  object* obj = p->obj;
  object_ai_control* ai = &obj->ctype.ai_info;
  robot_ai_state* s = p->ais;
  const robot_info* r = p->ri;
  const int v = ai_pass_visibility(p);
  // With either of these mode bits set, a robot that neither sees the player nor is within 70
  // units stops following its path and ends its pass.
  if ((Game_mode_flags & 0x22) && v == 0 && p->dist > 70 * F1_0) {
    s->mode = AI_MODE_STILL;
    return true;
  }
  path_follow_frame(obj, v, p->prev_vis, &p->vec_to_target);
  aim_unless_flinching(ai);
  if (ai->behavior != AI_BEHAVIOR_FLEE) ai_react_to_player_in_view(obj, v, &p->vec_to_target);
  // Full sight turns a path follower into a chaser, except for the behaviors and roles listed and
  // for robots with a nonzero attack type.
  if (v == 2 && ai->behavior != AI_BEHAVIOR_SNIPE && ai->behavior != AI_BEHAVIOR_PATROL &&
      ai->behavior != AI_BEHAVIOR_FLEE && obj->id != ROBOT_ID_DOOR_OPENER && !r->companion &&
      !r->thief) {
    if (r->attack_type == 0) s->mode = AI_MODE_CHASE;
  } else if (p->dist > (r->pursuit + 2 * Skill_level) * 20 * F1_0 &&
             GameTime - s->player_seen_time > (r->pursuit + Skill_level) * F1_0 / 2 && v == 0 &&
             ai->behavior == AI_BEHAVIOR_NORMAL && s->mode == AI_MODE_PATH) {
    s->mode = AI_MODE_STILL;
    // Clearing the range makes ai_path_point_segment return -1 for this robot from now on.
    ai->path_start = -1;
    ai->path_length = 0;
  }
  return false;
}

// 1 when the pass ends here.
bool mode_chase(ai_pass* p) {
  object* obj = p->obj;
  object_ai_control* ai = &obj->ctype.ai_info;
  robot_ai_state* s = p->ais;
  const robot_info* r = p->ri;
  fix circle = r->circle_distance[Skill_level] + Local_player_object->size;
  // Adds up to 7.5 units by object number, 2.5 for number 5, so that chasers do not all circle at
  // the same distance.
  if (r->attack_type != 1) circle += (p->objnum & 15) * F1_0 / 2;
  const int v = ai_pass_visibility(p);
  // Full sight was lost since the last look, so a path to the player is made at once.
  if (v < 2 && p->prev_vis == 2) {
    path_to_player(obj, 8, 1);
  } else if (v == 0 && p->dist > 80 * F1_0 && ai_single_player()) {
    if (ai->behavior == AI_BEHAVIOR_STATION) {
      s->goal_segment = ai->hide_segment;
      path_to_hide_segment(obj, 15);
    }
    // Skips the movement below, yet the gun stage still runs because the pass is not ended.
    return false;
  }
  // References into the flags, so assigning to them changes the robot's record directly.
  int8_t& cur = ai->flags[AI_FLAG_CURRENT_STATE];
  int8_t& goal = ai->flags[AI_FLAG_GOAL_STATE];
  // Waking from rest is a matter of chance. Visibility 2 doubles both odds compared with 1, and a
  // larger distance lowers the second.
  if (cur == AI_STATE_REST && goal == AI_STATE_REST && v != 0 &&
      rand_next() < Last_frame_time * v && (p->dist >> 8) < rand_next() * v)
    cur = goal = AI_STATE_ALERT;
  // The robot keeps manoeuvring for 8 s after the player was last seen, provided neither its
  // current nor its goal state is rest.
  if (GameTime - s->player_seen_time <= 8 * F1_0) {
    if (cur != AI_STATE_REST && goal != AI_STATE_REST) {
      ai_move_relative_to_player(obj, s, p->dist, &p->vec_to_target, circle, 0, v);
      // Turning is done on alternate frames, those with an odd stagger.
      if ((p->stagger & 1) && (goal == AI_STATE_ALERT || goal == AI_STATE_AIM) && v != 0)
        ai_turn_towards_vector(&p->vec_to_target, obj, r->turn_time[Skill_level]);
      ai_react_to_player_in_view(obj, v, &p->vec_to_target);
    }
  } else if (!ai_single_player() && v == 0 && p->dist > 70 * F1_0) {
    s->mode = AI_MODE_STILL;
    return true;
  }
  return false;
}

void mode_flee(ai_pass* p) {
  object* obj = p->obj;
  object_ai_control* ai = &obj->ctype.ai_info;
  robot_ai_state* s = p->ais;
  const int v = ai_pass_visibility(p);
  // Seeing the player raises a calm robot straight to level 4.
  if (v != 0 && s->alert_level == 0) s->alert_level = 4;
  // In multiplayer a fleeing robot that cannot see the player stays off its path.
  if (ai_single_player() || v != 0) path_follow_frame(obj, v, p->prev_vis, &p->vec_to_target);
  aim_unless_flinching(ai);
  if (s->next_fire_time <= 0 && v != 0) {
    // Mines leave backwards from a point one unit behind the centre, assuming the forward vector
    // has unit length.
    vector back = obj->orient.forward;
    vec_scale(&back, -F1_0);
    vector pos;
    vec_sub(&pos, &obj->pos, &obj->orient.forward);
    weapon_create_checked(
        &back, &pos, p->objnum,
        (ai->flags[AI_FLAG_SUB] & AI_SUB_SMART_MINES) ? WEAPON_SMART_MINE : WEAPON_MINE, 1);
    // The gap between mines is (10 - skill) / 2 seconds, so 3.0 s at skill 4.
    s->next_fire_time = (10 - Skill_level) * F1_0 / 2;
  }
}

void mode_behind(ai_pass* p) {
  object* obj = p->obj;
  const object* pl = Local_player_object;
  // Without full sight the robot makes no move here and just updates its goal state.
  if (ai_pass_visibility(p) == 2) {
    vector offset;
    // A dot product of zero or less means the robot is in front of the player. It then heads for
    // the player's nearer side first, instead of passing straight through.
    if (vec_dot(&pl->orient.forward, &p->vec_to_target) <= 0) {
      offset = pl->orient.right;
      // A positive product puts the robot on the player's left, so the right vector is reversed.
      if (vec_dot(&offset, &p->vec_to_target) > 0) vec_scale(&offset, -F1_0);
    } else {
      offset = pl->orient.forward;
      vec_scale(&offset, -F1_0);
    }
    // Each count of the 64-frame cycle adds 1/16 unit before doubling, so the distance swings by
    // up to 7.875 units. The object number shifts the cycle between robots.
    vec_scale(&offset,
              2 * (pl->size + (((Frames_rendered + 4 * p->objnum) & 63) << 12) + obj->size));
    vector goal;
    vec_add(&goal, &pl->pos, &offset);
    vector jitter;
    random_unit_vector(&jitter);
    // The random offset of 8 units keeps the goal from settling on one spot.
    vec_scale_add_to(&goal, &jitter, 8 * F1_0);
    vector dir;
    vec_normalized_dir_quick(&dir, &goal, &obj->pos);
    ai_move_towards_vector(obj, &dir, 0);
    ai_turn_towards_vector(&p->vec_to_target, obj, p->ri->turn_time[Skill_level]);
    robot_firing_frame(p, obj->ctype.ai_info.flags[AI_FLAG_CURRENT_GUN]);
  }
  aim_unless_flinching(&obj->ctype.ai_info);
}

void mode_open_door(ai_pass* p) {
  object* obj = p->obj;
  const int side = obj->ctype.ai_info.flags[AI_FLAG_GOAL_SIDE];
  // The stored side may be unset, and it would index the segment's sides.
  if (side < 0 || side >= MAX_SIDES_PER_SEGMENT) return;
  vector centre, dir;
  side_center_point(&centre, &Segment_table[obj->segnum], side);
  vec_normalized_dir_quick(&dir, &centre, &obj->pos);
  ai_turn_towards_vector(&dir, obj, p->ri->turn_time[Skill_level]);
  ai_move_towards_vector(obj, &dir, 0);
}

// The mode switch; 1 when the pass ends here.
bool run_mode(ai_pass* p) {
  object* obj = p->obj;
  robot_ai_state* s = p->ais;
  switch (s->mode) {
    case AI_MODE_STILL: mode_still(p); break;
    // These modes need no work here, and the pass goes on to the gun stage.
    case AI_MODE_IDLE:
    case AI_MODE_SNIPE_RETREAT:
    case AI_MODE_SNIPE_WAIT:
    case AI_MODE_THIEF_APPROACH:
    case AI_MODE_THIEF_RETREAT:
    case AI_MODE_THIEF_WAIT: break;
    case AI_MODE_PATH: return mode_path(p);
    case AI_MODE_CHASE: return mode_chase(p);
    case AI_MODE_FLEE: mode_flee(p); break;
    case AI_MODE_BEHIND: mode_behind(p); break;
    case AI_MODE_OPEN_DOOR: mode_open_door(p); break;
    case AI_MODE_GUIDE_RETURN:
    // Passes full visibility whatever the robot really sees, so the guide-bot follows its path
    // regardless.
    case AI_MODE_GUIDE_TARGET: path_follow_frame(obj, 2, p->prev_vis, &p->vec_to_target); break;
    case AI_MODE_SNIPE_APPROACH:
    case AI_MODE_SNIPE_FIRE:
    case AI_MODE_SNIPE_RETREAT_PATH:
      robot_firing_frame(p, obj->ctype.ai_info.flags[AI_FLAG_CURRENT_GUN]);
      if (p->ri->thief)
        ai_move_relative_to_player(obj, s, p->dist, &p->vec_to_target, 0, 0, p->vis);
      break;
    // An unknown mode is replaced by chase, which takes effect in the next frame.
    default:
      ai_log("Unknown mode = %i in robot %i, behavior = %i\n", s->mode, p->objnum,
             static_cast<int8_t>(obj->ctype.ai_info.behavior));
      s->mode = AI_MODE_CHASE;
      break;
  }
  return false;
}

}  // namespace

void ai_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

int ai_single_player() { return (Game_mode_flags & GAME_MODE_MULTI) == 0; }

// Turns an index along the robot's path into a segment number through the shared point pool: with
// path_start 40, index 2 reads Point_segs[42]. It returns -1 outside the path or the used part of
// the pool, so callers may probe ahead freely.
int ai_path_point_segment(const object* obj, int index) {
  const object_ai_control& ai = obj->ctype.ai_info;
  if (index < 0 || index >= ai.path_length) return -1;
  const int at = ai.path_start + index;
  if (ai.path_start < 0 || at >= Point_segs_next_free || at >= MAX_POINT_SEGS) return -1;
  return Point_segs[at].segnum;
}

// Handing over the pass's own fields keeps the result for later steps of the frame. Until the
// first call vec_to_target is zero, so code that needs the direction must call this first.
int ai_pass_visibility(ai_pass* p) {
  update_player_visibility(p->obj, &p->eye, p->ais, &p->vec_to_target, &p->vis, p->ri,
                           &p->vis_computed);
  return p->vis;
}

int ai_behavior_start_mode(int behavior) {
  switch (behavior) {
    case AI_BEHAVIOR_NORMAL: return AI_MODE_CHASE;
    case AI_BEHAVIOR_BEHIND: return AI_MODE_BEHIND;
    case AI_BEHAVIOR_FLEE: return AI_MODE_FLEE;
    case AI_BEHAVIOR_PATROL: return AI_MODE_PATH;
    default: return AI_MODE_STILL;
  }
}

// A behavior of 0 means normal, -1 keeps the stored one if it is in range, and other values
// replace it and choose the matching start mode. With -1 the mode stays still.
void ai_setup_object(int objnum, int behavior, int hide_segment) {
  object* obj = &Object_table[objnum];
  object_ai_control* ai = &obj->ctype.ai_info;
  robot_ai_state* s = &Robot_ai_state[objnum];
  const robot_info* r = ai_robot_info(obj);
  if (behavior == 0) {
    ai->behavior = AI_BEHAVIOR_NORMAL;
    behavior = AI_BEHAVIOR_NORMAL;
  }
  s->mode = AI_MODE_STILL;
  s->previous_visibility = 0;
  if (behavior == -1) {
    if (!behavior_in_range(ai->behavior)) {
      ai_log("[obj %i -> normal] ", objnum);
      ai->behavior = AI_BEHAVIOR_NORMAL;
    }
  } else {
    ai->behavior = static_cast<uint8_t>(behavior);
    s->mode = ai_behavior_start_mode(behavior);
  }
  // These role checks run in order and the last match wins, so a nonzero attack type ends in chase
  // even if an earlier check chose another mode.
  if (r->companion) {
    s->mode = AI_MODE_GUIDE_RETURN;
    Escort_goal_spare = -1;
  }
  if (r->thief) {
    ai->behavior = AI_BEHAVIOR_SNIPE;
    s->mode = AI_MODE_THIEF_WAIT;
  }
  if (r->attack_type != 0) {
    ai->behavior = AI_BEHAVIOR_NORMAL;
    s->mode = AI_MODE_CHASE;
  }
  if (obj->movement_type == MOVEMENT_TYPE_PHYSICS) obj->mtype.phys_info.velocity = Zero_vector;
  s->alert_timer = 0;
  s->alert_level = 0;
  ai->flags[AI_FLAG_CURRENT_STATE] = AI_STATE_REST;
  ai->flags[AI_FLAG_GOAL_STATE] = AI_STATE_ALERT;
  // Counting the player as seen now opens the 8-second window that mode_chase tests.
  s->player_seen_time = s->next_sound_time = s->sound_time = GameTime;
  // Tests the argument, not the stored behavior, so a call with -1 leaves the hide segment and
  // path start as they were.
  if (behavior == AI_BEHAVIOR_FLEE || behavior == AI_BEHAVIOR_SNIPE ||
      behavior == AI_BEHAVIOR_STATION || behavior == AI_BEHAVIOR_PATROL) {
    ai->hide_segment = static_cast<int16_t>(hide_segment);
    s->goal_segment = hide_segment;
    ai->path_start = -1;
    ai->path_index = 0;
  }
  ai->flags[AI_FLAG_SKIP_COUNT] = 0;
  ai->flags[AI_FLAG_CLOAKED] = r->cloak_type == 1 ? 1 : 0;
  if (obj->movement_type == MOVEMENT_TYPE_PHYSICS)
    obj->mtype.phys_info.flags |= PHYSICS_FLAG_TURN_ROLL | PHYSICS_FLAG_BOUNCE;
  ai->dying_sound_playing = 0;
  ai->dying_start_time = 0;
  ai->flags[AI_FLAG_SETUP_MARK] = -1;
}

void ai_prepare_level() {
  // The point pool is emptied before the objects are set up, since paths from the level data no
  // longer apply.
  Point_segs_next_free = 0;
  for (int i = 0; i < MAX_OBJECTS; i++) {
    object& o = Object_table[i];
    if (o.control_type != CONTROL_TYPE_AI) continue;
    ai_setup_object(i, o.ctype.ai_info.behavior, o.ctype.ai_info.hide_segment);
    // The level file's path ranges point into a pool that is now empty.
    o.ctype.ai_info.path_start = -1;
    o.ctype.ai_info.path_length = 0;
  }
  boss_build_segment_list(Boss_gate_segments, &Num_boss_gate_segments, 0, 0);
  boss_build_segment_list(Boss_teleport_segments, &Num_boss_teleport_segments, 1, 0);
  // When the first search finds a single segment, the list is built again with a different last
  // argument.
  if (Num_boss_teleport_segments == 1)
    boss_build_segment_list(Boss_teleport_segments, &Num_boss_teleport_segments, 1, 1);
  Boss_death_sound_on = 0;
  Boss_death_roll_on = 0;
  // The gate interval shrinks with skill: 4.0 s at skill 0 and 2.0 s at skill 3.
  Boss_gate_interval = 4 * F1_0 - (Skill_level * 2 * F1_0) / 3;
  Ai_level_prepared = 1;
  ai_refresh_player_position();
  escort_level_init();
  // On the mission's last level both boss periods are longer than elsewhere.
  if (Current_level == Mission_last_level) {
    Boss_teleport_period = 10 * F1_0;
    Boss_cloak_period = 15 * F1_0;
  } else {
    Boss_teleport_period = 7 * F1_0;
    Boss_cloak_period = 10 * F1_0;
  }
}

void ai_reset_level_state() {
  Ai_agitation = 0;
  Boss_killed = 0;
  Boss_killed_delay = 0;
  Guidebot_object = -1;
  Escort_may_talk = 0;
  // The threshold falls by 1/8 per skill level: 0.25 at skill 0, zero at skill 2 and -0.25 at
  // skill 4.
  Boss_back_dot = F1_0 / 4 - Skill_level * (F1_0 / 8);
  Boss_death_roll_start = 0;
}

int ai_noop_hook(int value) { return value; }

// Uses the first companion type in the table and creates it at the centre of the player's segment.
// Without such a type it only logs a message.
void create_companion_robot() {
  for (int type = 0; type < Num_robot_types; type++) {
    if (!Robot_info[type].companion) continue;
    vector centre;
    const int segnum = Local_player_object->segnum;
    segment_center_point(&centre, &Segment_table[segnum]);
    create_morph_robot(segnum, &centre, type);
    return;
  }
  ai_log("Can't create Buddy.  No 'companion' bot found in Robot_info!\n");
}

int ai_may_act_hook(object*, int) { return 1; }
// Multiplayer only: a single-player game sends no robot positions.
void ai_position_hook(int, int) {}
int ai_fire_hook(object*) { return 0; }

// Returns the lowest side holding a closed, unlocked door that needs no key, or -1. An invalid
// segment also gives -1, which lets callers pass on failed lookups.
int ai_openable_door_in_segment(int segnum) {
  if (segnum < 0 || segnum > Highest_segment_index) return -1;
  const segment& seg = Segment_table[segnum];
  for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++) {
    const int w = seg.sides[side].wall;
    if (w < 0 || w >= Num_walls) continue;
    const wall& wl = Wall_table[w];
    if (wl.type != WALL_TYPE_DOOR || wl.keys != WALL_KEY_NONE || wl.state != WALL_STATE_CLOSED ||
        (wl.flags & WALL_FLAG_DOOR_LOCKED))
      continue;
    // A door whose animation is flagged hidden does not count as openable.
    if (wl.clip_num >= 0 && wl.clip_num < Num_wall_anims &&
        (Wall_animations[wl.clip_num].flags & WALL_ANIM_FLAG_HIDDEN))
      continue;
    return side;
  }
  return -1;
}

// Converts at most one robot: the first suitable one in the order of the segment list, then of
// each segment's object chain.
void ai_make_nearby_robot_snipe() {
  int16_t list[NEARBY_SNIPE_SEGMENTS];
  const int count =
      escort_reachable_segments(Local_player_object->segnum, list, NEARBY_SNIPE_SEGMENTS);
  for (int i = 0; i < count; i++) {
    for (int n = Segment_table[list[i]].objects; n != -1; n = Object_table[n].next) {
      object& o = Object_table[n];
      if (o.type != OBJECT_TYPE_ROBOT || o.id == ROBOT_ID_DOOR_OPENER) continue;
      const int b = o.ctype.ai_info.behavior;
      const robot_info& r = Robot_info[o.id];
      // Robots already sniping, fleeing ones, bosses and the guide-bot keep their behavior.
      if (b == AI_BEHAVIOR_SNIPE || b == AI_BEHAVIOR_FLEE || r.boss_flag || r.companion) continue;
      o.ctype.ai_info.behavior = AI_BEHAVIOR_SNIPE;
      Robot_ai_state[n].mode = AI_MODE_SNIPE_APPROACH;
      ai_log("Making robot #%i go into snipe mode!\n", n);
      return;
    }
  }
  ai_log("Couldn't find a robot to make snipe!\n");
}

void robot_ai_frame(object* obj) {
  const int n = object_number(obj);
  object_ai_control* ai = &obj->ctype.ai_info;
  robot_ai_state* s = &Robot_ai_state[n];
  const robot_info* r = ai_robot_info(obj);
  // The values follow the field order of ai_pass. Frames_rendered ^ n has its low two bits clear
  // when frame and object number agree in them, which spreads the one-in-four work across robots.
  ai_pass pass{obj,
               n,
               s,
               r,
               0,
               -1,
               0,
               Zero_vector,
               obj->pos,
               Zero_vector,
               0,
               Frames_rendered ^ n,
               s->previous_visibility,
               0};
  ai_pass* p = &pass;

  // Counted before the skip test, so this timer runs even in skipped frames; the firing timers
  // below do not.
  s->action_timer -= Last_frame_time;
  uint8_t& skip = ai_skip_count(obj);
  if (skip != 0) {
    skip--;
    movement_physics& ph = obj->mtype.phys_info;
    if (ph.flags & PHYSICS_FLAG_USES_THRUST) {
      // Rotational thrust fades by a sixteenth per skipped frame, and the thrust flag goes off
      // with the last one.
      ph.rotthrust.x = ph.rotthrust.x * 15 / 16;
      ph.rotthrust.y = ph.rotthrust.y * 15 / 16;
      ph.rotthrust.z = ph.rotthrust.z * 15 / 16;
      if (skip == 0) ph.flags &= static_cast<uint16_t>(~PHYSICS_FLAG_USES_THRUST);
    }
    return;
  }
  if (robot_dying_frame(obj)) return;
  int8_t& cur = ai->flags[AI_FLAG_CURRENT_STATE];
  int8_t& goal = ai->flags[AI_FLAG_GOAL_STATE];
  // A flinch ends as soon as the robot could fire again.
  if (goal == AI_STATE_FLINCH && robot_ready_to_fire(r, s)) goal = AI_STATE_FIRE;
  if (!behavior_in_range(ai->behavior)) ai->behavior = AI_BEHAVIOR_NORMAL;

  // Stopping near -8 s keeps the timer from running down without limit while the robot holds its
  // fire.
  if (s->next_fire_time > -8 * F1_0) s->next_fire_time -= Last_frame_time;
  if (r->weapon_type2 == 255)
    s->next_fire_time2 = 8 * F1_0;
  else if (s->next_fire_time2 > -8 * F1_0)
    s->next_fire_time2 -= Last_frame_time;
  if (s->time_since_update < 256 * F1_0) s->time_since_update += Last_frame_time;

  if ((ai->flags[AI_FLAG_SUB] & AI_SUB_REMOTE_WOKEN) && object_in_use(Ai_remote_viewer)) {
    Ai_target_position = Object_table[Ai_remote_viewer].pos;
  } else {
    bool other = false;
    if (Cheat_robots_fight_robots && ai_pass_visibility(p) != 0) other = target_other_robot(p);
    if (!other) {
      // Clears the earlier query, made for the cheat before the target was settled, so that
      // visibility is worked out again for the player.
      p->vis_computed = 0;
      // A cloaked player is sought at one of eight guessed positions, chosen by object number, so
      // robots 1 and 9 share a guess.
      Ai_target_position = player_cloaked() ? Cloak_guesses[n & 7].pos : Local_player_object->pos;
    }
  }
  p->dist = vec_distance_quick(&Ai_target_position, &obj->pos);

  // The eye moves to a gun only when a shot is plausible; otherwise the robot looks from its
  // centre.
  if ((p->prev_vis == 0 && (p->stagger & 3) != 0) || !robot_ready_to_fire(r, s) ||
      p->dist >= FIRE_RANGE || r->n_guns == 0 || r->attack_type != 0) {
    p->eye = obj->pos;
    p->has_gun_point = 0;
  } else {
    // The current gun counts only if the first timer has run out; otherwise gun 0 is used, as it
    // is for a gun number out of range.
    int gun = s->next_fire_time <= 0 ? ai->flags[AI_FLAG_CURRENT_GUN] : 0;
    if (gun < 0 || gun >= r->n_guns) gun = 0;
    robot_gun_point(&p->gun_point, obj, gun);
    p->eye = p->gun_point;
    p->has_gun_point = 1;
  }

  // High agitation occasionally sends a robot after the player from afar. At agitation 80 the
  // second random number must exceed 5 / 40 = 0.125. The pass ends once the path is made.
  if (ai->behavior != AI_BEHAVIOR_SNIPE && ai->behavior != AI_BEHAVIOR_FLEE &&
      ai->behavior != AI_BEHAVIOR_STILL && ai_single_player() && !r->companion && !r->thief &&
      Ai_agitation > 70 && p->dist < FIRE_RANGE && rand_next() < Last_frame_time / 4 &&
      rand_next() * (Ai_agitation - 40) > 5 * F1_0) {
    path_to_player(obj, Skill_level + Ai_agitation / 8 + 4, 1);
    return;
  }

  handle_collisions(p);

  // A robot inside an enabled robot maker does nothing but follow its path, so it leaves before it
  // starts to fight.
  if (ai_single_player() && obj->segnum >= 0 && obj->segnum <= Highest_segment_index) {
    const segment_extra& x = Segment_extras[obj->segnum];
    if (x.special == SEGMENT_SPECIAL_ROBOT_MAKER && x.station < MAX_STATIONS &&
        Station_table[x.station].enabled) {
      path_follow_frame(obj, 1, 1, nullptr);
      return;
    }
  }

  // Runs before noticing, so a timer set in this frame keeps its full length until the next.
  decay_alert(s, ai);

  if (Player_dying && s->alert_level == 0 && p->dist < FIRE_RANGE &&
      rand_next() < Last_frame_time / 8 && ai->behavior != AI_BEHAVIOR_STILL &&
      ai->behavior != AI_BEHAVIOR_FLEE) {
    // A robot at the last point of its path counts as finished and may be given a new one.
    const bool following = s->mode == AI_MODE_PATH && ai->path_index < ai->path_length - 1;
    if (!following && ai->behavior != AI_BEHAVIOR_SNIPE) {
      // While the player is dying, calm robots nearby wander and those farther off come closer.
      if (p->dist < 30 * F1_0)
        path_random(obj, 5, 1);
      else
        path_to_player(obj, 20, 1);
    }
  }

  noticing(p);

  if (goal == AI_STATE_FLINCH && cur == AI_STATE_FLINCH) goal = AI_STATE_AIM;

  // Beyond 100 units, or with joint animation off, the current state jumps to the goal at once.
  if (!Ai_joint_animation_enabled || p->dist >= NOTICE_RANGE) {
    cur = goal;
    p->animating = 0;
  } else {
    p->animating = ai_animate_toward_states(obj);
    if (p->animating == 1) ai_animate_joints_frame(obj);
  }

  if (r->boss_flag) {
    if (r->boss_flag == 1 || r->boss_flag == 2) {
      ai_log("Warning: K1 boss detected.  Not supported!\n");
    } else if (boss_kind(r) >= 0) {
      // Bosses do not flinch: either state is turned into fire before the boss code runs.
      if (goal == AI_STATE_FLINCH) goal = AI_STATE_FIRE;
      if (cur == AI_STATE_FLINCH) cur = AI_STATE_FIRE;
      const int v = ai_pass_visibility(p);
      // Reports a cloaked player as unseen, whatever the query found. This stands before the sleep
      // test, so a sleeping boss still cloaks and teleports.
      boss_cloak_teleport_frame(obj, player_cloaked() ? 0 : v);
    }
  }

  if (sleeping(p)) return;
  // A small negative start, up to one and a half frames for object numbers ending in binary 11,
  // keeps robots from waking together.
  s->time_since_update = -((n & 3) * Last_frame_time / 2);

  // The role steps may change the mode, so they come before the mode switch, which then acts on
  // the new one in this frame.
  if (obj->id == ROBOT_ID_DOOR_OPENER) door_opener(p);
  if (ai->behavior == AI_BEHAVIOR_SNIPE && sniper(p)) return;
  if (r->companion) guidebot(p);
  if (r->thief) thief(p);

  // A true result skips the gun stage as well.
  if (run_mode(p)) return;
  ai_gun_state_stage(p);
}
