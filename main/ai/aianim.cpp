// Gun states and joint animation.
#include "main/ai/aianim.h"

#include <algorithm>
#include <cstdlib>

#include "main/ai/ai.h"
#include "main/assets/polymodel.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/mine/robot.h"

// clang-format off
const int8_t Ai_goal_state_table[4][7][7] = {
    {{7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6},
     {7, 1, 3, 3, 3, 5, 6}, {7, 5, 5, 5, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 5}},
    {{7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6},
     {7, 3, 3, 3, 3, 4, 4}, {7, 1, 3, 3, 3, 5, 6}, {7, 3, 3, 3, 4, 5, 5}},
    {{7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6}, {7, 3, 3, 3, 4, 5, 6},
     {7, 4, 4, 4, 3, 4, 4}, {7, 1, 3, 3, 3, 5, 6}, {7, 3, 3, 3, 4, 5, 5}},
    {{7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4},
     {7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4}, {7, 4, 4, 4, 4, 4, 4}},
};
// clang-format on

const int8_t Ai_anim_state_of_state[8] = {0, 0, 1, 1, 4, 2, 3, 0};

namespace {

// States 0 to 6 can index the goal table; 7 (AI_STATE_INVALID) occurs in it only as a value.
constexpr int TABLE_STATES = 7;
// Angle units per second before the multiplier: with 65536 units to a turn, a sixteenth of a turn.
constexpr int JOINT_RATE = 4096;

// Capped at AI_MAX_JOINTS because the goal and rate arrays have that many entries. A model number
// out of range gives 0, so the callers touch no joint.
int submodel_count(const object* obj) {
  const int model = obj->rtype.pobj_info.model_num;
  if (model < 0 || model >= Num_polygon_models) return 0;
  return std::min<int>(Polygon_model_table[model].n_models, AI_MAX_JOINTS);
}

// Sets the joint's goal and rate for one angle; 1 when it is not there yet.
bool aim_angle(fixang pose, fixang current, fixang* goal, fixang* rate, int multiplier) {
  if (pose == current) return false;
  *goal = pose;
  const int delta = static_cast<int>(pose) - static_cast<int>(current);
  // Picks the shorter way round the circle. From -0x7000 to 0x7000 delta is 0xe000, above 0x7fff,
  // so the joint turns backwards through the wrap instead of nearly a full turn forwards. The
  // division by 16 keeps the largest rate, 4096 * 24, within 16 bits as 6144; step_angle
  // multiplies it back.
  const int way = (delta >= 0 && delta <= 0x7fff) || delta < -0x8000 ? JOINT_RATE : -JOINT_RATE;
  *rate = static_cast<fixang>(way * multiplier / 16);
  return true;
}

void step_angle(fixang* current, fixang goal, fixang rate) {
  // The 16-bit cast wraps the difference, so it is measured the short way round.
  const int delta = static_cast<int16_t>(goal - *current);
  if (delta == 0) return;
  const fixang step = static_cast<fixang>(fix_mul(rate, Last_frame_time) * 16);
  *current = static_cast<fixang>(*current + step);
  // A step longer than the remaining distance lands on the goal, which stops the joint swinging
  // back and forth around it.
  if (std::abs(delta) < std::abs(static_cast<int>(step))) *current = goal;
}

// Advances the gun with wrap-around. With several guns and a weapon_type2 other than 255, gun 0 is
// left out after the wrap: three guns go 0, 1, 2, 1, 2.
void next_gun(object* obj, const robot_info* r) {
  int gun = obj->ctype.ai_info.flags[AI_FLAG_CURRENT_GUN] + 1;
  if (gun >= r->n_guns) gun = r->n_guns > 1 && r->weapon_type2 != 255 ? 1 : 0;
  obj->ctype.ai_info.flags[AI_FLAG_CURRENT_GUN] = static_cast<int8_t>(gun);
}

}  // namespace

int ai_animate_toward_states(object* obj) {
  const robot_info* r = ai_robot_info(obj);
  if (r->n_guns <= 0) return 0;
  object_ai_control& ai = obj->ctype.ai_info;
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  const int goal = ai.flags[AI_FLAG_GOAL_STATE];
  const int anim = goal >= 0 && goal < 8 ? Ai_anim_state_of_state[goal] : 0;
  // Types with a nonzero attack_type move their joints 24 times as fast; for others the recoil (3)
  // and flinch (4) poses go at 4 times the base rate.
  const int multiplier = r->attack_type != 0 ? 24 : anim == 3 || anim == 4 ? 4 : 1;
  const int subs = submodel_count(obj);
  const int groups = std::min<int>(r->n_guns, MAX_GUNS);
  bool at_goal = true;
  // Group 0 is handled first because it alone can clear at_goal, which then holds back the state
  // change of every later group and of the body.
  for (int i = 0; i <= groups; i++) {
    const robot_joint* poses;
    const int count = robot_anim_state_joints(&poses, obj->id, i, anim);
    for (int k = 0; k < count; k++) {
      const int j = poses[k].jointnum;
      if (j < 0 || j >= subs) continue;
      const angles& pose = poses[k].pose;
      angles& current = obj->rtype.pobj_info.anim_angles[j];
      angles& g = s.goal_angles[j];
      angles& rate = s.angle_rates[j];
      bool moving = aim_angle(pose.pitch, current.pitch, &g.pitch, &rate.pitch, multiplier);
      moving |= aim_angle(pose.bank, current.bank, &g.bank, &rate.bank, multiplier);
      moving |= aim_angle(pose.heading, current.heading, &g.heading, &rate.heading, multiplier);
      if (moving && i == 0) at_goal = false;
    }
    if (at_goal) {
      s.gun_state[i] = s.gun_goal_state[i];
      // Recoil and flinch are passing states: once reached, they set the next goal, fire after
      // recoil and aim after flinch.
      if (s.gun_goal_state[i] == AI_STATE_RECOIL) s.gun_goal_state[i] = AI_STATE_FIRE;
      if (s.gun_state[i] == AI_STATE_FLINCH) s.gun_goal_state[i] = AI_STATE_AIM;
    }
  }
  if (at_goal) ai.flags[AI_FLAG_CURRENT_STATE] = ai.flags[AI_FLAG_GOAL_STATE];
  return 1;
}

void ai_animate_joints_frame(object* obj) {
  const robot_ai_state& s = Robot_ai_state[object_number(obj)];
  const int subs = submodel_count(obj);
  for (int j = 1; j < subs; j++) {
    angles& current = obj->rtype.pobj_info.anim_angles[j];
    step_angle(&current.pitch, s.goal_angles[j].pitch, s.angle_rates[j].pitch);
    step_angle(&current.bank, s.goal_angles[j].bank, s.angle_rates[j].bank);
    step_angle(&current.heading, s.goal_angles[j].heading, s.angle_rates[j].heading);
  }
}

// Settles the goal state first, then acts on the current one. The early returns follow a next_gun
// call, so the gun advances once, not again at the end.
void ai_gun_state_stage(ai_pass* p) {
  object* obj = p->obj;
  object_ai_control& ai = obj->ctype.ai_info;
  robot_ai_state* s = p->ais;
  const robot_info* r = p->ri;
  int8_t& cur = ai.flags[AI_FLAG_CURRENT_STATE];
  int8_t& goal = ai.flags[AI_FLAG_GOAL_STATE];

  if (ai_pass_visibility(p) == 2 && ai.behavior != AI_BEHAVIOR_PATROL && !r->thief &&
      s->alert_level == 0) {
    // A robot with the remote-woken bit spends its first full sighting on clearing the bit; only a
    // later pass raises the alert.
    if (ai.flags[AI_FLAG_SUB] & AI_SUB_REMOTE_WOKEN)
      ai.flags[AI_FLAG_SUB] &= ~AI_SUB_REMOTE_WOKEN;
    else
      s->alert_level = 3;
  }
  // Without animation nothing else brings the current state to the goal, so it jumps there.
  if (!p->animating) cur = goal;
  if (s->alert_level != 0) {
    int g = AI_STATE_INVALID;
    // Guards the table index; a value outside it leaves g invalid, which becomes rest. Example:
    // alert 3 with current and goal both at rest reads [2][1][1], which is 3, aim.
    if (s->alert_level >= 1 && s->alert_level <= AI_ALERT_MAX && cur >= 0 && cur < TABLE_STATES &&
        goal >= 0 && goal < TABLE_STATES)
      g = Ai_goal_state_table[s->alert_level - 1][cur][goal];
    // The hit level serves one lookup, whose row gives flinch for any goal but none, then drops to
    // 3 for three seconds. Lowering it before the lookup would lose the flinch.
    if (s->alert_level == AI_ALERT_MAX) {
      s->alert_level = 3;
      s->alert_timer = 3 * F1_0;
    }
    if (g == AI_STATE_INVALID) g = AI_STATE_REST;
    if (cur == AI_STATE_NONE) cur = AI_STATE_REST;
    goal = static_cast<int8_t>(g);
  }
  if (goal == AI_STATE_FIRE)
    for (int i = 0; i < std::min<int>(r->n_guns, AI_MAX_GUNS); i++)
      s->gun_goal_state[i] = AI_STATE_FIRE;
  // A robot ready to shoot enters the fire state at once, without waiting for its joints to reach
  // the pose.
  if (robot_ready_to_fire(r, s) && goal == AI_STATE_FIRE) cur = AI_STATE_FIRE;

  if (goal != AI_STATE_FLINCH && obj->id != ROBOT_ID_DOOR_OPENER) {
    const fix turn = r->turn_time[Skill_level];
    switch (cur) {
      case AI_STATE_NONE:
        ai_pass_visibility(p);
        // A dot product of at least 0.5 means the target lies within about 60 degrees of the
        // robot's nose.
        if (vec_dot(&obj->orient.forward, &p->vec_to_target) > 0x7fff && goal == AI_STATE_REST)
          goal = AI_STATE_ALERT;
        break;
      case AI_STATE_REST:
        if (goal == AI_STATE_REST) {
          const int v = ai_pass_visibility(p);
          if (robot_ready_to_fire(r, s)) {
            if (v == 0) {
              next_gun(obj, r);
              return;
            }
            // Being seen at all (1 or 2) is enough here; turning needs 2.
            goal = AI_STATE_FIRE;
          }
        }
        break;
      case AI_STATE_ALERT:
        if (ai_pass_visibility(p) == 2) ai_turn_towards_vector(&p->vec_to_target, obj, turn);
        break;
      case AI_STATE_AIM: {
        const int v = ai_pass_visibility(p);
        if (!ai_single_player() && v == 0) {
          next_gun(obj, r);
          return;
        }
        if (v == 2) ai_turn_towards_vector(&p->vec_to_target, obj, turn);
        break;
      }
      case AI_STATE_FLINCH: break;
      case AI_STATE_FIRE:
        if (ai_pass_visibility(p) == 2) ai_turn_towards_vector(&p->vec_to_target, obj, turn);
        // Called whatever the visibility; only the turn above depends on it.
        robot_firing_frame(p, ai.flags[AI_FLAG_CURRENT_GUN]);
        break;
      case AI_STATE_RECOIL:
        // Turns in one frame of four, so a recoiling robot tracks its target more slowly.
        if ((p->stagger & 3) == 0 && ai_pass_visibility(p) == 2)
          ai_turn_towards_vector(&p->vec_to_target, obj, turn);
        break;
      default:
        ai_log("Unknown mode for AI object #%i\n", p->objnum);
        goal = cur = AI_STATE_REST;
        break;
    }
  }
  // The visibility was computed at the top, so 0 here means an unseen target, and the next gun
  // gets its try.
  if (p->vis != 0) return;
  next_gun(obj, r);
}
