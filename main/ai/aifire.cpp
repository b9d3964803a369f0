// Robot firing.
#include "main/ai/aifire.h"

#include <algorithm>
#include <cstdlib>

#include "main/ai/ai.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/objpass.h"
#include "main/mine/robot.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/weapons/collide.h"
#include "main/weapons/contact.h"
#include "main/weapons/laser.h"
#include "main/weapons/shake.h"

// Turns one AI pass into a shot, a claw strike or nothing. robot_firing_frame picks the aim point
// and the gun, robot_fire_at_player applies the refusals, works out a direction with a lead or a
// random error and creates the weapon, and robot_set_next_fire_time then starts the delay that
// holds back the next attempt. The two timers in robot_ai_state link these steps: a weapon is
// ready at 0 or below. The override pair swaps the level 4 entries of Robot_info and puts them
// back later.
vector Ai_last_aim_point;
int Robots_may_fire = 1;
int Robot_firing_override;
int Robot_firing_override_skill;
fix Robot_firing_override_wait[AI_OVERRIDE_ROBOT_TYPES];
fix Robot_firing_override_wait2[AI_OVERRIDE_ROBOT_TYPES];
int8_t Robot_firing_override_burst[AI_OVERRIDE_ROBOT_TYPES];

static_assert(AI_OVERRIDE_ROBOT_TYPES <= MAX_ROBOT_TYPES);

namespace {

constexpr fix FACING_COS = 0xe000;  // 0.875
constexpr fix NEAR_ERROR = 40 * F1_0;
// The saved values belong to the override that is on now.
bool Override_saved;

// 255 marks a type without a secondary weapon, so test this before weapon_type2 is used as an
// index into Weapon_info.
bool has_secondary(const robot_info* r) { return r->weapon_type2 != 255; }

bool player_cloaked() { return (Player_records[Player_num].flags & PLAYER_FLAG_CLOAKED) != 0; }

// This, gun_ready and robot_set_next_fire_time must split off gun 0 by the same test, or a shot
// would be held back by the other weapon's delay.
int gun_weapon(const robot_info* r, int gun) {
  return gun == 0 && has_secondary(r) ? r->weapon_type2 : r->weapon_type;
}

// The gun's own wait: gun 0 of a type with a secondary weapon waits on the
// secondary's time.
bool gun_ready(const robot_info* r, const robot_ai_state* s, int gun) {
  return gun == 0 && has_secondary(r) ? s->next_fire_time2 <= 0 : s->next_fire_time <= 0;
}

void set_recoil(object* obj, robot_ai_state* s, int gun) {
  obj->ctype.ai_info.flags[AI_FLAG_GOAL_STATE] = AI_STATE_RECOIL;
  if (gun >= 0 && gun < AI_MAX_GUNS) s->gun_goal_state[gun] = AI_STATE_RECOIL;
}

// Whether the shot may leave a gun that lies in another segment than the
// robot: false when it may not (the robot may have been moved).
bool gun_clear_of_walls(object* obj, const vector* gun_point) {
  const int gun_seg = find_point_segment(gun_point, obj->segnum);
  if (gun_seg == -1) {
    ai_move_towards_segment_center(obj);
    return false;
  }
  // The result is a side of the second segment passed, the robot's, which is why it indexes seg
  // below. With no shared side, a ray from the robot's centre to the gun decides instead.
  const int side = find_connecting_side(&Segment_table[gun_seg], &Segment_table[obj->segnum]);
  if (side == -1) {
    const fvi_request q{&obj->pos,
                        gun_point,
                        obj->segnum,
                        0,
                        static_cast<int16_t>(object_number(obj)),
                        nullptr,
                        FVI_FLAG_PASS_TRANSPARENT_WALLS};
    fvi_result hit;
    if (fvi_find_intersection(&q, &hit) != FVI_HIT_NONE) {
      ai_move_towards_segment_center(obj);
      return false;
    }
    return true;
  }
  const segment& seg = Segment_table[obj->segnum];
  return seg.sides[side].wall == -1 || (wall_doorway_flags(&seg, side) & 1);
}

}  // namespace

int robot_ready_to_fire(const robot_info* ri, const robot_ai_state* ais) {
  if (ais->next_fire_time <= 0) return 1;
  return has_secondary(ri) && ais->next_fire_time2 <= 0;
}

// With the target in view or its position known to within 40 units the robot attacks; otherwise a
// type with a homing weapon may still fire blind. The early returns leave the current gun as it
// was, so the same gun is tried on the next pass.
void robot_firing_frame(ai_pass* p, int gun) {
  object* obj = p->obj;
  robot_ai_state* s = p->ais;
  const robot_info* r = p->ri;
  object_ai_control& ai = obj->ctype.ai_info;
  const int n_guns = r->n_guns;
  // The gun indexes gun_state further down, so a number outside the array falls back to gun 0.
  if (gun < 0 || gun >= AI_MAX_GUNS) gun = 0;
  if (p->vis == 2 || Ai_target_error < NEAR_ERROR) {
    // A ranged robot that does not have the target in its field of view repeats the last aim
    // point, which all robots share.
    const vector aim = r->attack_type == 0 && p->vis != 2 ? Ai_last_aim_point : Ai_target_position;
    if (p->animating && !robot_ready_to_fire(r, s)) return;
    const fix c = vec_dot(&obj->orient.forward, &p->vec_to_target);
    // An ordinary robot must face the target within a cosine of 0.875, about 29 degrees; a boss
    // may fire down to 0.25, about 75 degrees.
    if (c < FACING_COS && !(c > F1_0 / 4 && boss_kind(r) >= 0)) return;
    if (gun < n_guns) {
      if (r->attack_type == 1) {
        if (Player_ship_exploded || p->dist >= Local_player_object->size + obj->size + 2 * F1_0)
          return;
        robot_claw_attack(obj, Local_player_object, &obj->pos);
      } else {
        if (p->has_gun_point) {
          if (gun_ready(r, s, gun)) {
            robot_fire_at_player(obj, &p->gun_point, gun, &aim);
            Ai_last_aim_point = aim;
          }
          // For a type with several guns and a secondary weapon the wrap below skips gun 0: with 3
          // guns the order is 1, 2, 1, 2. The secondary is therefore fired here, beside the
          // current gun, whenever its own timer has run out.
          if (gun > 0 && s->next_fire_time2 <= 0 && has_secondary(r)) {
            vector gun0;
            robot_gun_point(&gun0, obj, 0);
            robot_fire_at_player(obj, &gun0, 0, &aim);
            Ai_last_aim_point = aim;
          }
        }
        const int b = ai.behavior;
        if (b != AI_BEHAVIOR_FLEE && b != AI_BEHAVIOR_STILL && b != AI_BEHAVIOR_SNIPE &&
            b != AI_BEHAVIOR_PATROL && (s->mode == AI_MODE_PATH || s->mode == AI_MODE_STILL))
          s->mode = AI_MODE_CHASE;
      }
    }
    // Reached even when no shot left the gun, so the recoil state and the gun change do not prove
    // that a weapon was created.
    set_recoil(obj, s, gun);
    gun++;
    if (gun >= n_guns) gun = n_guns > 1 && has_secondary(r) ? 1 : 0;
    ai.flags[AI_FLAG_CURRENT_GUN] = static_cast<int8_t>(gun);
    return;
  }
  const bool homing = (r->attack_type == 0 && Weapon_info[r->weapon_type].homing) ||
                      (has_secondary(r) && Weapon_info[r->weapon_type2].homing);
  if (!homing) {
    // Draws a number and drops it; without the draw, later results of the random sequence would
    // shift.
    rand_next();
    return;
  }
  const bool time_out = gun > 0 ? s->next_fire_time <= 0 : s->next_fire_time2 <= 0;
  // The last sight ray must have stopped more than 40 units from the robot, which leaves a homing
  // shot room to fly before the obstacle.
  if ((!p->animating || s->gun_state[gun] == AI_STATE_FIRE) && time_out &&
      vec_distance_quick(&Ai_sight_hit_point, &obj->pos) > NEAR_ERROR) {
    if (p->has_gun_point) robot_fire_at_player(obj, &p->gun_point, gun, &Ai_target_position);
    set_recoil(obj, s, gun);
  }
  gun++;
  if (gun >= n_guns) gun = 0;
  ai.flags[AI_FLAG_CURRENT_GUN] = static_cast<int8_t>(gun);
}

void robot_fire_at_player(object* obj, const vector* gun_point, int gun, const vector* aim_point) {
  const int n = object_number(obj);
  const object_ai_control& ai = obj->ctype.ai_info;
  const robot_info* r = ai_robot_info(obj);
  robot_ai_state* s = &Robot_ai_state[n];
  // These refusals start no delay, so the robot may try again on its next pass.
  if ((ai.flags[AI_FLAG_SUB] & AI_SUB_REMOTE_WOKEN) || !Robots_may_fire ||
      obj->control_type == CONTROL_TYPE_MORPH || Player_ship_exploded || ai.dying_start_time != 0 ||
      (boss_kind(r) >= 0 && Boss_death_roll_start != 0))
    return;
  if (player_cloaked()) {
    const fix age = GameTime - Cloak_guesses[n & 7].time;
    // Withholds a shot at random when the guess of a cloaked player's place is over 7.5 seconds
    // old. At 15 seconds the bound is 0.5 / 2, or 0x4000, so about half the shots are withheld.
    // The delay starts anyway, which prevents a new draw on each pass.
    if (age > F1_0 * 15 / 2 && rand_next() > fix_div(age, 30 * F1_0) / 2) {
      robot_set_next_fire_time(obj, s, r, gun);
      return;
    }
  }
  // player_visibility_from_point sets this flag when the eye point lies in another segment, so the
  // sight test must run before the shot.
  if ((ai.flags[AI_FLAG_SUB] & AI_SUB_GUN_OTHER_SEGMENT) && !gun_clear_of_walls(obj, gun_point))
    return;

  // A higher aim value gives a smaller error: 0 gives 8.0, and 255 gives 524288 - 456960 = 67328,
  // about 1.03.
  fix error = 8 * F1_0 - r->aim * 0x700;
  if (Shake_pitch_sum != 0)
    error = fix_mul(error, std::max(F1_0 - std::abs(Shake_pitch_sum), F1_0 / 2));
  vector dir;
  // About half the shots try to lead the player. A lead that succeeds carries no random error; a
  // refused one falls through to the scattered aim.
  if (!(rand_next() <= 0x3fff && robot_lead_player(obj, gun_point, aim_point, gun, &dir))) {
    const int spread = (4 - Skill_level) * 4;
    for (int tries = 0; tries < 4; tries++) {
      vector point = *aim_point;
      // At skill 0 the spread is 16, so the offset reaches 4.0 times the error, up to 32 units an
      // axis with an error of 8.0. At skill 4 the spread is 0 and the shot goes straight at the
      // aim point.
      point.x += fix_mul((rand_next() - 0x4000) * spread, error);
      point.y += fix_mul((rand_next() - 0x4000) * spread, error);
      point.z += fix_mul((rand_next() - 0x4000) * spread, error);
      vec_normalized_dir_quick(&dir, &point, gun_point);
      // Keeps the first direction within about 75 degrees of the robot's front; after four tries
      // the last one is used whatever its angle.
      if (vec_dot(&obj->orient.forward, &dir) >= F1_0 / 4) break;
    }
  }
  weapon_create_checked(&dir, gun_point, n, gun_weapon(r, gun), 1);
  ai_raise_awareness(obj, AI_ALERT_ROBOT_FIRED);
  robot_set_next_fire_time(obj, s, r, gun);
}

int robot_lead_player(object* obj, const vector* gun_point, const vector* aim_point, int gun,
                      vector* out) {
  if (player_cloaked()) return 0;
  const vector& player_vel = Local_player_object->mtype.phys_info.velocity;
  vector pv = player_vel;
  if (vec_normalize_quick(&pv) <= 4 * F1_0 - 2) return 0;
  vector t;
  const fix b = vec_normalized_dir_quick(&t, aim_point, gun_point);
  if (b > 200 * F1_0) return 0;
  const fix crossing = vec_dot(&t, &pv);
  // Leads only a player whose motion lies within 30 degrees of square to the line of fire.
  if (crossing < -F1_0 / 2 || crossing > F1_0 / 2) return 0;
  const robot_info* r = ai_robot_info(obj);
  const weapon_info& w = Weapon_info[gun_weapon(r, gun)];
  fix speed = w.speed[Skill_level];
  if (speed <= 0xffff) return 0;
  if (w.matter) {
    if (Skill_level <= 1) return 0;
    // Overstating the speed shortens the lead: the factor is 3 at skill 2 and 1 at skill 4, where
    // the lead is full.
    speed *= 5 - Skill_level;
  }
  const fix lead_time = fix_div(b, speed);
  if (lead_time == 0) return 0;
  // The velocity that closes the gap in lead_time while matching the player's motion. With a gap
  // of 100 and a speed of 50 the time is 2 seconds, so 50 along the line is added to the player's
  // own velocity.
  out->x = player_vel.x + fix_div(aim_point->x - gun_point->x, lead_time);
  out->y = player_vel.y + fix_div(aim_point->y - gun_point->y, lead_time);
  out->z = player_vel.z + fix_div(aim_point->z - gun_point->z, lead_time);
  vec_normalize_quick(out);
  if (vec_dot(out, &obj->orient.forward) >= F1_0 / 2) return 1;
  // A lead more than 60 degrees off the front is averaged with the direct line and tested once
  // more. On failure *out has been overwritten, so the caller must set it again.
  vec_add_to(out, &t);
  vec_scale(out, F1_0 / 2);
  return vec_dot(out, &obj->orient.forward) >= F1_0 / 2;
}

void robot_set_next_fire_time(object* obj, robot_ai_state* ais, const robot_info* ri, int gun) {
  if (gun == 0 && has_secondary(ri)) {
    ais->next_fire_time2 = ri->firing_wait2[Skill_level];
    return;
  }
  // A sniper counts only about half its shots, which makes its bursts longer on average.
  if (obj->ctype.ai_info.behavior != AI_BEHAVIOR_SNIPE || rand_next() > 0x4000) ais->burst_count++;
  if (ais->burst_count < ri->rapidfire_count[Skill_level]) {
    // With a rapid-fire count of 3, shots one and two are followed by the short wait, at most 1/8
    // second, and the third by the full wait and a fresh count.
    ais->next_fire_time = std::min(ri->firing_wait[Skill_level] / 2, F1_0 / 8);
  } else {
    ais->next_fire_time = ri->firing_wait[Skill_level];
    ais->burst_count = 0;
  }
}

void robot_claw_attack(object* robot, object* player, const vector* point) {
  const robot_info* r = ai_robot_info(robot);
  robot_ai_state* s = &Robot_ai_state[object_number(robot)];
  if (!Robots_may_fire || player->type == OBJECT_TYPE_GHOST || r->attack_type != 1 ||
      s->next_fire_time > 0)
    return;
  if (!player_cloaked() &&
      vec_distance_quick(&player->pos, &robot->pos) < player->size + robot->size + 2 * F1_0) {
    robot_claw_hit_player(player, robot, point);
    fix& energy = Player_records[Player_num].energy;
    if (r->energy_drain != 0 && energy != 0) energy = std::max(energy - r->energy_drain * F1_0, 0);
  }
  // A strike that misses, or meets a cloaked player, still costs the recoil and the delay.
  robot->ctype.ai_info.flags[AI_FLAG_GOAL_STATE] = AI_STATE_RECOIL;
  // Gun 1 selects the primary timer, the one tested at the top, even for a type with a secondary
  // weapon.
  robot_set_next_fire_time(robot, s, r, 1);
}

void robot_firing_override_on() {
  Robot_firing_override = 1;
  // A second call must not save again: the table already holds the replaced values and the
  // originals would be lost.
  if (Override_saved) return;
  Override_saved = true;
  Robot_firing_override_skill = Skill_level;
  Skill_level = NUM_SKILL_LEVELS - 1;
  for (int i = 0; i < AI_OVERRIDE_ROBOT_TYPES; i++) {
    robot_info& r = Robot_info[i];
    Robot_firing_override_wait[i] = r.firing_wait[4];
    Robot_firing_override_wait2[i] = r.firing_wait2[4];
    Robot_firing_override_burst[i] = r.rapidfire_count[4];
    r.firing_wait[4] = r.firing_wait[1];
    r.firing_wait2[4] = r.firing_wait2[1];
    r.rapidfire_count[4] = r.rapidfire_count[1];
  }
}

void robot_firing_override_off() {
  Robot_firing_override = 0;
  if (!Override_saved) return;
  Override_saved = false;
  for (int i = 0; i < AI_OVERRIDE_ROBOT_TYPES; i++) {
    robot_info& r = Robot_info[i];
    r.firing_wait[4] = Robot_firing_override_wait[i];
    r.firing_wait2[4] = Robot_firing_override_wait2[i];
    r.rapidfire_count[4] = Robot_firing_override_burst[i];
  }
  // Overwrites any skill level set while the override was on.
  Skill_level = Robot_firing_override_skill;
}
