// Visibility, turning and movement.
#include "main/ai/aimove.h"

#include <cstdlib>

#include "main/ai/ai.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/physics.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/mine/wall.h"
#include "main/render/frame.h"
#include "main/weapons/damage.h"
#include "main/weapons/shake.h"
#include "support/error.h"

// Works out what a robot sees and changes its heading, velocity or position to suit.
// update_player_visibility fills the direction and the visibility grade that the movement
// functions take as arguments, and leaves the end of its ray in the Ai_sight_hit globals. The
// movement functions add to the velocity and then cap it, and ai_move_relative_to_player chooses
// among them by attack type, distance and fire delay. The repair functions instead write the
// position directly, so they must relink the object when its segment changes.
int Ai_sight_hit_kind;
vector Ai_sight_hit_point;
int Ai_sight_hit_segment = -1;

namespace {

constexpr fix SIGHT_RADIUS = F1_0 / 4;
constexpr fix THREAT_RANGE = 80 * F1_0;

bool player_cloaked() { return (Player_records[Player_num].flags & PLAYER_FLAG_CLOAKED) != 0; }

void play_sound_at(int sound, const object* obj, const vector* where) {
  sound_link_to_position_simple(sound, obj->segnum, 0, where, 0, F1_0);
}

// Each component times 3/4 while the velocity is faster than the cap.
void cap_speed(object* obj, fix cap) {
  vector& v = obj->mtype.phys_info.velocity;
  // One step is taken per call, so excess speed fades over several passes: with a cap of 100, a
  // speed of 200 becomes 150, then 112, then 84.
  if (vec_magnitude_quick(&v) > cap) {
    v.x = v.x * 3 / 4;
    v.y = v.y * 3 / 4;
    v.z = v.z * 3 / 4;
  }
}

// The side can be flown through (a side without a wall is open).
bool side_open(int segnum, int sidenum) {
  const segment& seg = Segment_table[segnum];
  if (seg.children[sidenum] < 0) return false;
  if (seg.sides[sidenum].wall == -1) return true;
  return (wall_doorway_flags(&seg, sidenum) & 1) != 0;
}

}  // namespace

fix ai_max_speed(const object* obj, int doubled) {
  const robot_info* r = ai_robot_info(obj);
  fix m = r->max_speed[Skill_level];
  if (doubled && (r->attack_type == 1 || r->thief || r->kamikaze)) m *= 2;
  return m;
}

int player_visibility_from_point(object* obj, const vector* eye, fix fov,
                                 const vector* vec_to_target) {
  object_ai_control& ai = obj->ctype.ai_info;
  // Cleared before each test, since robot_fire_at_player reads the flag and a stale one would
  // describe an earlier eye point.
  ai.flags[AI_FLAG_SUB] &= ~AI_SUB_GUN_OTHER_SEGMENT;
  vector from = *eye;
  int start = obj->segnum;
  // An eye away from the centre may lie in a neighbouring segment, and the ray has to start in the
  // segment that holds its first point.
  if (from.x != obj->pos.x || from.y != obj->pos.y || from.z != obj->pos.z) {
    start = find_point_segment(&from, obj->segnum);
    if (start == -1) {
      ai_log("Object %i, gun is outside mine, moving towards center.\n", object_number(obj));
      ai_move_towards_segment_center(obj);
      // Read after the repair, which may have moved the robot and relinked it to another segment.
      from = obj->pos;
      start = obj->segnum;
    } else if (start != obj->segnum) {
      ai.flags[AI_FLAG_SUB] |= AI_SUB_GUN_OTHER_SEGMENT;
    }
  }
  const fvi_request q{&from,
                      &Ai_target_position,
                      start,
                      SIGHT_RADIUS,
                      static_cast<int16_t>(object_number(obj)),
                      nullptr,
                      FVI_FLAG_PASS_TRANSPARENT_WALLS};
  fvi_result hit;
  Ai_sight_hit_kind = fvi_find_intersection(&q, &hit);
  Ai_sight_hit_point = hit.hit_point;
  Ai_sight_hit_segment = hit.hit_segment;
  if (Ai_sight_hit_kind != FVI_HIT_NONE) return 0;
  // The field of view is a cosine, so a lower bound is wider. Each unit of agitation takes off
  // 1/128: an agitation of 64 turns a bound of 0.75 into 0.25.
  return vec_dot(vec_to_target, &obj->orient.forward) > fov - Ai_agitation * 512 ? 2 : 1;
}

void update_player_visibility(object* obj, const vector* eye, robot_ai_state* ais,
                              vector* vec_to_target, int* visibility, const robot_info* ri,
                              int* computed) {
  if (*computed) return;
  const fix fov = ri->field_of_view[Skill_level];
  object_ai_control& ai = obj->ctype.ai_info;
  if (player_cloaked()) {
    // Robots share eight guesses by the low three bits of their object number, so a drift made
    // here also moves the guess for others.
    cloak_guess& g = Cloak_guesses[object_number(obj) & 7];
    const fix age = GameTime - g.time;
    if (age > 2 * F1_0) {
      g.time = GameTime;
      vector drift;
      random_unit_vector(&drift);
      // The guess drifts 8 units for each second of its age: one 3 seconds old moves 24 units in a
      // random direction.
      vec_scale_add_to(&g.pos, &drift, 8 * age);
    }
    // This direction feeds the field-of-view test, while the ray itself still ends at
    // Ai_target_position.
    const fix dist = vec_normalized_dir_quick(vec_to_target, &g.pos, eye);
    *visibility = player_visibility_from_point(obj, eye, fov, vec_to_target);
    if (ais->next_sound_time < GameTime &&
        (ais->next_fire_time < F1_0 || ais->next_fire_time2 < F1_0) && dist < 20 * F1_0) {
      // At skill 0 the gap is 7 to 10.5 seconds, at skill 4 it is 3 to 4.5.
      ais->next_sound_time = GameTime + (rand_next() + F1_0) * (7 - Skill_level);
      play_sound_at(ri->see_sound, obj, eye);
    }
  } else {
    // An eye on the target gives no direction, so a fixed unit vector stands in and the later dot
    // products keep a unit input.
    if (vec_normalized_dir_quick(vec_to_target, &Ai_target_position, eye) == 0 ||
        (vec_to_target->x == 0 && vec_to_target->y == 0 && vec_to_target->z == 0))
      *vec_to_target = {F1_0, 0, 0};
    *visibility = player_visibility_from_point(obj, eye, fov, vec_to_target);
    const int v = *visibility;
    const int last = ais->previous_visibility;
    int8_t& cur = ai.flags[AI_FLAG_CURRENT_STATE];
    int8_t& goal = ai.flags[AI_FLAG_GOAL_STATE];
    // The first full sight wakes a resting robot straight into its firing state.
    if (v == 2 && last != 2 && (goal == AI_STATE_REST || cur == AI_STATE_REST))
      goal = cur = AI_STATE_FIRE;
    if (v == 2 && last != 2) {
      // Coming from unseen, the sight sound needs more than half a second since the target was
      // last seen, so a target flickering behind an edge does not repeat it. Coming from merely
      // seen, the attack sound plays instead.
      if (last == 0) {
        if (ais->player_seen_time + F1_0 / 2 < GameTime) {
          play_sound_at(ri->see_sound, obj, eye);
          ais->sound_time = GameTime;
          ais->next_sound_time = GameTime + (rand_next() + F1_0 / 4) * 4;
        }
      } else if (last == 1 && ais->sound_time + F1_0 / 4 < GameTime) {
        play_sound_at(ri->attack_sound, obj, eye);
        ais->sound_time = GameTime;
      }
    }
    if (v == 2 && ais->next_sound_time < GameTime) {
      ais->next_sound_time = GameTime + (rand_next() + F1_0) * (7 - Skill_level) / 2;
      play_sound_at(ri->attack_sound, obj, eye);
    }
    // Stores the grade before the alert below can raise it, so the sound transitions follow the
    // real view. The cloaked branch leaves the old value.
    ais->previous_visibility = v;
  }
  *computed = 1;
  // An alerted robot treats a target outside its field of view as if it were inside, provided the
  // line is clear.
  if (ais->alert_level > 0 && *visibility == 1) *visibility = 2;
  if (*visibility != 0) ais->player_seen_time = GameTime;
}

void ai_turn_towards_vector(const vector* goal, object* obj, fix turn_time) {
  if (turn_time == 0) return;
  if (obj->type == OBJECT_TYPE_ROBOT && obj->id == ROBOT_ID_PHYSICS_TURNER) {
    physics_turn_to_direction(goal, obj, turn_time);
    return;
  }
  vector heading = *goal;
  // Once the heading is within half a frame time of the goal's cosine, blending is skipped and the
  // robot snaps to the goal.
  if (vec_dot(goal, &obj->orient.forward) < F1_0 - Last_frame_time / 2) {
    // Adds a share of the goal to the present heading: a frame of 1/32 second and a turn time of
    // 1/2 second add 1/16 of it.
    vec_scale_add(&heading, &obj->orient.forward, goal, fix_div(Last_frame_time, turn_time));
    const fix mag = vec_normalize_quick(&heading);
    // Opposite vectors of like length nearly cancel and leave no usable direction, so the goal is
    // taken as it is.
    if (mag < F1_0 / 256) {
      ai_log("Degenerate vector in ai_turn_towards_vector (mag = %7.3f)\n", f2fl(mag));
      heading = *goal;
    }
  }
  const fix mass =
      obj->type == OBJECT_TYPE_ROBOT ? ai_robot_info(obj)->mass : obj->mtype.phys_info.mass;
  // A heavier robot is kicked less; the test for mass 0 guards the division.
  if (Shake_pitch_sum != 0 && mass != 0) {
    vector kick;
    random_unit_vector(&kick);
    vec_scale_add_to(&heading, &kick, fix_div(2 * Shake_pitch_sum, mass));
  }
  // A copy, because the matrix that holds this vector is overwritten by the call.
  const vector right = obj->orient.right;
  vector_to_matrix(&obj->orient, &heading, nullptr, &right);
}

void ai_move_towards_vector(object* obj, const vector* dir, int limited) {
  const robot_info* r = ai_robot_info(obj);
  vector& vel = obj->mtype.phys_info.velocity;
  vector u = Zero_vector;
  vec_copy_normalize_quick(&u, &vel);
  fix c = vec_dot(&u, &obj->orient.forward);
  // Eases the test for a thief: a cosine of 0.5 becomes 0.75, just enough to pass.
  if (r->thief) c = (c + F1_0) / 2;
  if (!limited || c > 0xbfff) {
    // The gain is 80 units a second for each second at skill 0, and 144 at skill 4.
    const fix k = Last_frame_time * 64;
    vel.x += fix_mul(dir->x, k) * (Skill_level + 5) / 4;
    vel.y += fix_mul(dir->y, k) * (Skill_level + 5) / 4;
    vel.z += fix_mul(dir->z, k) * (Skill_level + 5) / 4;
  } else {
    // Halving each pass sheds the old motion quickly, while the smaller push along dir builds up
    // the new one.
    vel.x /= 2;
    vel.y /= 2;
    vel.z /= 2;
    vec_scale_add_to(&vel, dir, Last_frame_time * 32);
  }
  cap_speed(obj, ai_max_speed(obj, 1));
}

void ai_move_towards_vector_turn_limited(object* obj, const vector* dir) {
  ai_move_towards_vector(obj, dir, 1);
}

void move_around_player(object* obj, const vector* vec_to_target, int evade) {
  if (evade == 0) return;
  const int n = object_number(obj);
  const robot_info* r = ai_robot_info(obj);
  int count = 0, mask = 0x30;
  if (Last_frame_time < F1_0 / 32) {
    mask = 0x180;
    count = 3;
  } else {
    // Longer frames shift fewer bits, so a direction lasts a similar time at different frame
    // rates. At 1/30 second three doublings pass 1/4, the mask is 0x180 and an index holds for 128
    // frames, about 4.3 seconds. Shorter frames use that same mask.
    for (fix t = Last_frame_time; t < F1_0 / 4; t *= 2) {
      mask *= 2;
      count++;
    }
  }
  const int index = ((((count + 1) * n * 13) + Frames_rendered) & mask) >> (count + 4);
  const fix q = Last_frame_time * 32;
  const vector& v = *vec_to_target;
  vector e;
  // Each case swaps two components and negates one, a quarter turn about one axis that keeps the
  // vector's length. The mask and the shift leave an index of 0 to 3.
  switch (index) {
    case 0: e = {fix_mul(v.z, q), fix_mul(v.y, q), fix_mul(-v.x, q)}; break;
    case 1: e = {fix_mul(-v.z, q), fix_mul(v.y, q), fix_mul(v.x, q)}; break;
    case 2: e = {fix_mul(-v.y, q), fix_mul(v.x, q), fix_mul(v.z, q)}; break;
    case 3: e = {fix_mul(v.y, q), fix_mul(-v.x, q), fix_mul(v.z, q)}; break;
    default: error_fatal("Function move_around_player: Bad case.");
  }
  if (evade > 0 && vec_dot(vec_to_target, &obj->orient.forward) > r->field_of_view[Skill_level]) {
    // Healthier robots evade faster: with half its shields and an evade value of 2 the push is
    // scaled by 2.5. A strength of 0 counts as full health and avoids the division.
    fix health = r->strength == 0 ? F1_0 : fix_div(obj->shields, r->strength);
    if (health > F1_0) health = F1_0;
    if (health < 0) health = 0;
    vec_scale(&e, health + i2f(evade));
  }
  vec_add_to(&obj->mtype.phys_info.velocity, &e);
  if (n != 1) cap_speed(obj, ai_max_speed(obj, 0));
}

void ai_move_away_from_player(object* obj, const vector* vec_to_target, int sideways) {
  const int n = object_number(obj);
  vector& vel = obj->mtype.phys_info.velocity;
  vec_scale_add_to(&vel, vec_to_target, -(Last_frame_time * 16));
  if (sideways) {
    const fix k = Last_frame_time * 32;
    // The direction changes every 32 frames, and the object number shifts both the moment and the
    // choice so that neighbours do not move as one.
    switch ((((3 * n + Frames_rendered) >> 5) & 3) ^ (n & 3)) {
      case 0: vec_scale_add_to(&vel, &obj->orient.up, k); break;
      case 1: vec_scale_add_to(&vel, &obj->orient.up, -k); break;
      case 2: vec_scale_add_to(&vel, &obj->orient.right, k); break;
      default: vec_scale_add_to(&vel, &obj->orient.right, -k); break;
    }
  }
  cap_speed(obj, ai_max_speed(obj, 0));
}

void ai_move_relative_to_player(object* obj, robot_ai_state* ais, fix dist,
                                const vector* vec_to_target, fix circle, int evade_only,
                                int visibility) {
  object_ai_control& ai = obj->ctype.ai_info;
  const robot_info* r = ai_robot_info(obj);
  const int tw = ai.threat_weapon;
  // The slot may have been reused since the threat was noted, so both type and signature must
  // still match before the weapon is read.
  if (tw >= 0 && tw < MAX_OBJECTS && Object_table[tw].type == OBJECT_TYPE_WEAPON &&
      Object_table[tw].signature == ai.threat_signature) {
    const object& w = Object_table[tw];
    vector to_weapon;
    const fix e = vec_normalized_dir_quick(&to_weapon, &w.pos, &obj->pos);
    // A threat outside the field of view goes unnoticed, except by a companion. While a live
    // threat is recorded the function ends here or below without any other movement.
    if (vec_dot(&to_weapon, &obj->orient.forward) <= r->field_of_view[Skill_level] && !r->companion)
      return;
    vector heading = w.mtype.phys_info.velocity;
    // A weapon drawn as a model is judged by where it points, others by their velocity.
    if (w.render_type == RENDER_TYPE_MODEL)
      heading = w.orient.forward;
    else
      vec_normalize_quick(&heading);
    vector to_robot;
    vec_normalized_dir_quick(&to_robot, &obj->pos, &w.pos);
    // Evades only a weapon that heads at the robot within about 29 degrees and is nearer than 80
    // units.
    if (vec_dot(&heading, &to_robot) <= 0xe000 || e >= THREAT_RANGE) return;
    move_around_player(obj, vec_to_target, r->evade_speed[Skill_level]);
    return;
  }
  if (r->attack_type == 0 && !r->thief && evade_only) return;
  ai.threat_weapon = -1;
  if (r->attack_type == 1) {
    // After a strike, while more than a quarter of the wait remains, a claw robot nearby gives
    // way: about three times in four it backs off, otherwise it circles.
    if ((ais->next_fire_time > r->firing_wait[Skill_level] / 4 && dist < 30 * F1_0) ||
        Player_dying) {
      if (rand_next() >= 8192)
        ai_move_away_from_player(obj, vec_to_target, 1);
      else
        move_around_player(obj, vec_to_target, -1);
      return;
    }
  } else if (!r->thief && !r->kamikaze) {
    // A value from 0 to 15 that differs among 16 consecutive object numbers, so robots of one type
    // keep different distances and times.
    const int k = (object_number(obj) & 15) ^ 10;
    if (dist < circle) {
      ai_move_away_from_player(obj, vec_to_target, 0);
      return;
    }
    // The outer limit runs from 1.5 circle distances at 0 to 9 at 15.
    if (dist < (k + 3) * circle / 2 && ais->next_fire_time > -F1_0) {
      move_around_player(obj, vec_to_target, -1);
      return;
    }
    // A robot that could have fired for 1 to almost 2 seconds but has not changes its place.
    if (ais->next_fire_time < -((k + 16) * F1_0 / 16) && visibility != 0) {
      // The time term steps every 4 seconds; of its 16 values 11 make the robot back away and 5
      // make it circle.
      if ((((GameTime >> 18) & 15) ^ k) > 4)
        ai_move_away_from_player(obj, vec_to_target, 0);
      else
        move_around_player(obj, vec_to_target, -1);
      return;
    }
  }
  ai_move_towards_vector(obj, vec_to_target, 1);
}

void ai_react_to_player_in_view(object* obj, int visibility, const vector* vec_to_target) {
  if (!(Ai_target_error < 40 * F1_0 || visibility > 0)) return;
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  int8_t& goal = obj->ctype.ai_info.flags[AI_FLAG_GOAL_STATE];
  const fix c = vec_dot(&obj->orient.forward, vec_to_target);
  // Below a cosine of 0.875 the robot can at most begin to aim, and needs 0.5 for that. Against a
  // cloaked player the angle is ignored and firing follows.
  if (c < 0xe000 && !player_cloaked()) {
    if (goal >= AI_STATE_NONE && goal <= AI_STATE_ALERT && c >= F1_0 / 2) goal = AI_STATE_AIM;
  } else {
    if (goal >= AI_STATE_NONE && goal <= AI_STATE_AIM) goal = AI_STATE_FIRE;
    // A level of 2 or more is kept together with its timer; a lower one is set to 1 for 3 seconds.
    if (s.alert_level < 2) {
      s.alert_level = 1;
      s.alert_timer = 3 * F1_0;
    }
  }
}

fix random_unit_vector(vector* out) {
  // The low bit keeps x from being 0, so there is always a length to normalise.
  out->x = (rand_next() - 0x4000) | 1;
  out->y = rand_next() - 0x4000;
  out->z = rand_next() - 0x4000;
  return vec_normalize_quick(out);
}

void ai_move_towards_segment_center(object* obj) {
  const int n = object_number(obj);
  vector centre, dir;
  segment_center_point(&centre, &Segment_table[obj->segnum]);
  const fix e = vec_normalized_dir_quick(&dir, &centre, &obj->pos);
  // Within one radius of the centre the robot is put on it; from farther off it moves one radius
  // toward it.
  if (e < obj->size) {
    obj->pos = centre;
    ai_log("Object #%i moved to center of segment #%i (%7.3f %7.3f %7.3f)\n", n, obj->segnum,
           f2fl(centre.x), f2fl(centre.y), f2fl(centre.z));
    if (!object_intersects_wall(obj)) return;
    ai_log("Object #%i still illegal, trying trickier move.\n", n);
  } else {
    vec_scale_add_to(&obj->pos, &dir, obj->size);
    const int seg = find_point_segment(&obj->pos, obj->segnum);
    if (seg != -1) {
      // The step may cross into another segment, and the object lists must follow the position.
      if (seg != obj->segnum) object_relink(n, seg);
      return;
    }
    // The step left the mine, so the robot returns to the centre before the sides are tried.
    obj->pos = centre;
  }
  ai_unstick_through_side(obj);
}

void ai_unstick_through_side(object* obj) {
  const int n = object_number(obj);
  const int segnum = obj->segnum;
  for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++) {
    if (!side_open(segnum, side)) continue;
    vector centre, dir;
    segment_center_point(&centre, &Segment_table[Segment_table[segnum].children[side]]);
    vec_normalized_dir_quick(&dir, &centre, &obj->pos);
    const vector before = obj->pos;
    vec_scale_add_to(&obj->pos, &dir, obj->size);
    if (object_intersects_wall(obj)) {
      // The step ended in a wall; the next side is tried from the same starting place.
      obj->pos = before;
      continue;
    }
    const int seg = find_point_segment(&obj->pos, segnum);
    if (seg != -1) {
      object_relink(n, seg);
      return;
    }
  }
  if (boss_kind(ai_robot_info(obj)) >= 0) {
    boss_teleport(obj);
    return;
  }
  ai_log("Note: Killing robot #%i because he's badly stuck outside the mine.\n", n);
  // Its shields and one more: a robot at 0 shields must not live on stuck.
  damage_robot(obj, (obj->shields > 0 ? obj->shields : 0) + F1_0);
}
