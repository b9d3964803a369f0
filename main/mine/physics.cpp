// Physics: the per-frame move of objects and the small services that push
// and turn them.
#include "main/mine/physics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/game/gametime.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/segment.h"
#include "main/mine/wallfx.h"
#include "main/weapons/collide.h"
#include "support/error.h"

// The segments the player's ship crossed in its move, in order. The count is reset for whichever
// object moves next, so a reader has to use the list before another object is simulated.
int Physics_segment_list[PHYSICS_SEGMENT_LIST_SIZE];
int Physics_segment_count;

namespace {

// Drag is applied in steps of 1/64 s.
constexpr fix DRAG_STEP = 1024;
// About 0.154: a heading rate of one turn a second asks for a bank of 10082 angle units, some 55
// degrees.
constexpr fix TURN_ROLL_SCALE = 0x2762;
// In angle units a second, 65536 being a full turn: 45 degrees a second. Both banking in turns and
// levelling use it.
constexpr fix ROLL_RATE = 0x2000;
// In angle units, about 5.6 degrees; a smaller tilt is left alone so that levelling does not keep
// correcting tiny errors.
constexpr int LEVELLING_DEAD_BAND = 1024;
// The two mines: passing through one does not use up a try.
constexpr uint8_t WEAPON_ID_MINE_A = 16;
constexpr uint8_t WEAPON_ID_MINE_B = 38;

bool is_zero(const vector& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Uses a radius of 0, so it is the point itself that is tested: an empty mask means it lies behind
// none of the segment's sides.
bool point_in_segment(const vector* p, int segnum) {
  segment_masks m;
  get_seg_masks(&m, p, segnum, 0);
  return m.center_mask == 0;
}

// Whole sixty-fourths of a second in the frame and the fraction left over.
struct drag_steps {
  int whole;
  fix fraction;
};

// A frame of 1/30 s is 2184 units: 2 whole steps with 136 left, which gives a fraction of 8704, or
// 0.13 of a step.
drag_steps frame_drag_steps() {
  return {Last_frame_time / DRAG_STEP, fix_div(Last_frame_time % DRAG_STEP, DRAG_STEP)};
}

// v, accelerated by a each step and slowed by drag, over the frame.
void drag_with_thrust(vector* v, const vector& a, fix drag, const drag_steps& s) {
  // The acceleration is velocity gained per step of 1/64 s, not per second. Fixed steps keep the
  // outcome nearly the same at any frame rate; the remainder then gets its share of both the push
  // and the drag.
  for (int i = 0; i < s.whole; i++) {
    vec_add_to(v, &a);
    vec_scale(v, F1_0 - drag);
  }
  vec_scale_add_to(v, &a, s.fraction);
  vec_scale(v, F1_0 - fix_mul(s.fraction, drag));
}

// With nothing added between steps the factors can be gathered first and the vector scaled once,
// which rounds it less: a drag of 0.1 over two steps gives 0.81.
void drag_without_thrust(vector* v, fix drag, const drag_steps& s) {
  fix f = F1_0;
  for (int i = 0; i < s.whole; i++) f = fix_mul(f, F1_0 - drag);
  vec_scale(v, fix_mul(f, F1_0 - fix_mul(s.fraction, drag)));
}

// Thrust over mass; nothing for an object of no mass.
vector acceleration(const vector& thrust, fix mass) {
  vector a = {0, 0, 0};
  if (mass != 0) vec_copy_scale(&a, &thrust, fix_div(F1_0, mass));
  return a;
}

void turn_by(matrix* orient, fixang pitch, fixang bank, fixang heading) {
  const angles a = {pitch, bank, heading};
  matrix m;
  angles_to_matrix(&m, &a);
  matrix_multiply(orient, orient, &m);
}

// Puts an object that lies in no segment back into the mine: a player at
// its last position when that lies in a segment, anything else at its
// segment's centre (moved by its number in raw units, so that two such
// objects do not coincide). A weapon dies either way.
void rescue_lost_object(object* obj) {
  const int objnum = object_number(obj);
  const int last =
      obj->type == OBJECT_TYPE_PLAYER ? find_point_segment(&obj->last_pos, obj->segnum) : -1;
  if (last != -1) {
    obj->pos = obj->last_pos;
    object_relink(objnum, last);
  } else {
    segment_center_point(&obj->pos, &Segment_table[obj->segnum]);
    obj->pos.x += objnum;
  }
  if (obj->type == OBJECT_TYPE_WEAPON) obj->flags |= OBJECT_FLAG_SHOULD_DIE;
}

// An object whose position has left its segment: relinked to the segment
// that holds it, else rescued.
void settle_in_mine(object* obj) {
  if (!object_update_segment(obj)) rescue_lost_object(obj);
}

bool side_is_force_field(int segnum, int sidenum) {
  const int texture = Segment_table[segnum].sides[sidenum].texture;
  return texture >= 0 && texture < NumTextures &&
         (Texture_info[texture].flags & TEXTURE_FORCE_FIELD);
}

// A ship that went from orig through a side it may not fly through is put
// back in front of that side, its size away.
void push_back_through_closed_side(object* obj, int orig_segnum, const vector& start_pos) {
  if (orig_segnum == -1) error_fatal("orig_segnum == -1 in physics");
  const segment* orig = &Segment_table[orig_segnum];
  // This is the side of the old segment that leads to the new one. It is -1 when the two are not
  // neighbours, and then the ship stays where it is.
  const int sidenum = find_connecting_side(&Segment_table[obj->segnum], orig);
  if (sidenum == -1 || (side_pass_flags(orig, sidenum) & PASS_FLAG_FLY)) return;
  int num_faces, verts[6];
  side_face_vertex_lists(&num_faces, verts, orig_segnum, sidenum);
  // The lowest of the first four vertex numbers serves as the reference point on the side's plane,
  // whatever order the face lists come in.
  int v = verts[0];
  for (int i = 1; i < 4; i++)
    if (verts[i] < v) v = verts[i];
  const vector* normal = &orig->sides[sidenum].normals[0];
  const fix dist = plane_distance(&start_pos, normal, &Mine_vertices[v]);
  // Measured from the start of the frame: with a size of 5 and a start 3 away from the side, the
  // ship moves 2 along the normal and ends exactly 5 away. Any slide along the side in this frame
  // is dropped.
  vec_scale_add(&obj->pos, &start_pos, normal, obj->size - dist);
  object_update_segment(obj);
}

}  // namespace

void matrix_orthonormalize(matrix* m) {
  // Built in a copy because forward and up are still being read from m. Repeated fixed-point
  // multiplications make the axes drift from unit length and right angles, and this restores them.
  matrix result = *m;
  vector_to_matrix(&result, &m->forward, &m->up, nullptr);
  *m = result;
}

// Eases the stored bank toward one proportional to the heading rate and opposite in sign. A frame
// of 1/32 s allows 256 units, so reaching a bank of 5041 takes 20 frames. Only the number changes
// here; the caller applies it to the orientation.
void physics_set_turn_roll(object* obj) {
  movement_physics* pi = &obj->mtype.phys_info;
  const fix desired = -fix_mul(pi->rotvel.y, TURN_ROLL_SCALE);
  if (desired == pi->turnroll) return;
  const fix limit = fix_mul(ROLL_RATE, Last_frame_time);
  fix delta = desired - pi->turnroll;
  if (delta > limit) delta = limit;
  if (delta < -limit) delta = -limit;
  pi->turnroll = static_cast<fixang>(pi->turnroll + delta);
}

void physics_rotation_step(object* obj) {
  movement_physics* pi = &obj->mtype.phys_info;
  if (is_zero(pi->rotvel) && is_zero(pi->rotthrust)) return;
  if (pi->drag != 0) {
    const drag_steps steps = frame_drag_steps();
    // Turning is slowed two and a half times as strongly as movement. Multiplying before dividing
    // keeps the half: 101 becomes 252, not 202.
    const fix drag = pi->drag * 5 / 2;
    if (pi->flags & PHYSICS_FLAG_USES_THRUST)
      drag_with_thrust(&pi->rotvel, acceleration(pi->rotthrust, pi->mass), drag, steps);
    else if (!(pi->flags & PHYSICS_FLAG_FREE_SPIN))
      drag_without_thrust(&pi->rotvel, drag, steps);
  }
  // The turn is made without the bank of turning, which goes back on after.
  if (pi->turnroll != 0) turn_by(&obj->orient, 0, static_cast<fixang>(-pi->turnroll), 0);
  // Rates are in turns a second: 1.0 over 1/32 s is 2048 angle units. The helper takes pitch, bank
  // and heading, hence the order x, z, y.
  turn_by(&obj->orient, static_cast<fixang>(fix_mul(pi->rotvel.x, Last_frame_time)),
          static_cast<fixang>(fix_mul(pi->rotvel.z, Last_frame_time)),
          static_cast<fixang>(fix_mul(pi->rotvel.y, Last_frame_time)));
  // Must stay between the two bank turns: the old bank has to be taken off with the old value and
  // the new one put on with the new value, or the difference would stay in the orientation.
  if (pi->flags & PHYSICS_FLAG_TURN_ROLL) physics_set_turn_roll(obj);
  if (pi->turnroll != 0) turn_by(&obj->orient, 0, pi->turnroll, 0);
  matrix_orthonormalize(&obj->orient);
}

void physics_level_object(object* obj) {
  const segment* seg = &Segment_table[obj->segnum];
  const matrix& o = obj->orient;
  int best = -1;
  fix largest = -F1_0;
  // Finds the side whose normal points most nearly along the object's up, which serves as the
  // floor. Only the first normal is compared; a side of two faces gets their average afterwards.
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    const fix d = vec_dot(&seg->sides[k].normals[0], &o.up);
    if (d > largest) {
      largest = d;
      best = k;
    }
  }
  if (best == -1) return;
  const side* s = &seg->sides[best];
  vector up = s->normals[0];
  if (side_num_faces(s) == 2) {
    vec_average(&up, &s->normals[0], &s->normals[1]);
    vec_normalize(&up);
  }
  // When the object faces within 60 degrees of the floor's normal, or of its opposite, rolling
  // about the forward axis can no longer level it sensibly.
  if (std::abs(vec_dot(&up, &o.forward)) >= F0_5) return;
  matrix level;
  vector_to_matrix(&level, &o.forward, &up, nullptr);
  // The roll still needed about the forward axis. Adding the turn's bank makes the object settle
  // at that bank instead of fighting it.
  fix delta = static_cast<fixang>(vec_delta_angle(&o.up, &level.up, &o.forward) +
                                  obj->mtype.phys_info.turnroll);
  if (std::abs(delta) <= LEVELLING_DEAD_BAND) return;
  const fix limit = fix_mul(Last_frame_time, ROLL_RATE);
  if (delta > limit) delta = limit;
  if (delta < -limit) delta = -limit;
  turn_by(&obj->orient, 0, static_cast<fixang>(delta), 0);
}

// Turns the object, applies thrust and drag, then traces its path in pieces. A wall changes the
// velocity and the remaining time is flown with the new one; an object that did not alter the
// velocity is put on the ignore list and flown through. Afterwards the velocity is taken from the
// distance really covered, and the last steps make sure the object lies inside its segment.
void physics_simulate_object(object* obj) {
  movement_physics* pi = &obj->mtype.phys_info;
  const int objnum = object_number(obj);
  const int orig_segnum = obj->segnum;
  int tries = 0;
  bool stopped = false, bounced = false;

  physics_rotation_step(obj);
  // Comes after the rotation step, so an object that stands still can go on turning.
  if (is_zero(pi->velocity) && is_zero(pi->thrust)) return;

  Physics_segment_count = 0;
  Fvi_mover_not_player = obj->type != OBJECT_TYPE_PLAYER;
  fix time_left = Last_frame_time;
  const vector start_pos = obj->pos;

  if (pi->drag != 0) {
    const drag_steps steps = frame_drag_steps();
    if (pi->flags & PHYSICS_FLAG_USES_THRUST)
      drag_with_thrust(&pi->velocity, acceleration(pi->thrust, pi->mass), pi->drag, steps);
    else
      drag_without_thrust(&pi->velocity, pi->drag, steps);
  }

  // One entry more than the limit, because the list always needs room for its closing -1.
  int ignore[PHYSICS_MAX_IGNORED + 1];
  int n_ignore = 0;
  int flags = FVI_FLAG_CHECK_OBJECTS;
  if (obj->type == OBJECT_TYPE_WEAPON) flags |= FVI_FLAG_TEST_TEXTURE_PIXEL;
  if (obj->type == OBJECT_TYPE_PLAYER) flags |= FVI_FLAG_COLLECT_SEGMENTS;

  for (;;) {
    vector frame_vec;
    // Worked out anew on each pass, since a collision changes the velocity and every move uses up
    // time: 64 units a second with 1/32 s left gives a path of 2 units.
    vec_copy_scale(&frame_vec, &pi->velocity, time_left);
    if (is_zero(frame_vec)) break;
    tries++;
    // Ends the move of an object caught between walls that keep sending it back, which could
    // otherwise repeat without end. The player's ship has a limit of its own.
    if ((tries > PHYSICS_TRIES && obj->type != OBJECT_TYPE_PLAYER) || tries > PHYSICS_TRIES_PLAYER)
      break;

    vector new_pos;
    vec_add(&new_pos, &obj->pos, &frame_vec);
    ignore[n_ignore] = -1;
    const fvi_request fq{&obj->pos, &new_pos, obj->segnum, obj->size, static_cast<int16_t>(objnum),
                         ignore,    flags};
    fvi_result hit;
    const int fate = fvi_find_intersection(&fq, &hit);

    if (fate == FVI_HIT_OBJECT) {
      const object* h = &Object_table[hit.hit_object];
      if (h->type == OBJECT_TYPE_WEAPON && (h->id == WEAPON_ID_MINE_A || h->id == WEAPON_ID_MINE_B))
        tries--;
    }
    if (obj->type == OBJECT_TYPE_PLAYER) {
      // A trace begins in the segment where the previous one ended, so that entry would appear
      // twice: 3, 4 followed by 4, 7 is stored as 3, 4, 7.
      if (Physics_segment_count > 0 && hit.segment_count > 0 &&
          Physics_segment_list[Physics_segment_count - 1] == hit.segments[0])
        Physics_segment_count--;
      for (int i = 0;
           i < hit.segment_count && Physics_segment_count < PHYSICS_SEGMENT_LIST_SIZE - 1; i++)
        Physics_segment_list[Physics_segment_count++] = hit.segments[i];
    }
    // The trace found no segment for the end point, so the position is not taken over and the
    // object stays where it was.
    if (hit.hit_segment == -1) {
      if (obj->type == OBJECT_TYPE_WEAPON) obj->flags |= OBJECT_FLAG_SHOULD_DIE;
      break;
    }

    const vector old_pos = obj->pos;
    const int old_seg = obj->segnum;
    obj->pos = hit.hit_point;
    if (hit.hit_segment != obj->segnum) object_relink(objnum, hit.hit_segment);
    // Tested after relinking, as it needs the new segment number. An object found outside is put
    // back and its frame ends here, without the velocity update further down.
    if (!point_in_segment(&obj->pos, obj->segnum)) {
      settle_in_mine(obj);
      return;
    }

    vector moved_dir = {0, 0, 0};
    const fix actual = vec_normalized_dir(&moved_dir, &obj->pos, &old_pos);
    fix moved_time;
    if (fate == FVI_HIT_WALL && vec_dot(&moved_dir, &frame_vec) < 0) {
      // Pushed backwards by the wall: no move at all.
      obj->pos = old_pos;
      if (obj->segnum != old_seg) object_relink(objnum, old_seg);
      moved_time = 0;
    } else {
      const fix attempted = vec_magnitude(&frame_vec);
      // Time is shared out by distance: having covered 4 of 10 units in 2048 units of time leaves
      // 1228, and the move took 820.
      fix new_time_left = fix_mul_div(time_left, attempted - actual, attempted);
      moved_time = time_left - new_time_left;
      // Rounding can make the distance covered exceed the one attempted, giving a negative rest.
      // The pass then counts as taking no time, and the limit on tries still ends the loop.
      if (new_time_left < 0 || new_time_left > time_left) {
        new_time_left = time_left;
        moved_time = 0;
      }
      time_left = new_time_left;
    }

    if (fate == FVI_HIT_WALL) {
      const int wall_seg = hit.hit_side_segment, wall_side = hit.hit_side;
      vector delta;
      vec_sub(&delta, &obj->pos, &old_pos);
      // The normal points away from the wall, so this is negative for a move into it. A part of -2
      // within 1/32 s is an impact speed of 64; without a positive speed the contact is a scrape.
      const fix wall_part = vec_dot(&delta, &hit.hit_normal);
      const fix hit_speed = moved_time > 0 ? -fix_div(wall_part, moved_time) : 0;
      if (wall_part != 0 && moved_time > 0 && hit_speed > 0)
        object_wall_collision(obj, hit_speed, wall_seg, wall_side, &hit.hit_point);
      else
        object_wall_scrape(obj, wall_seg, wall_side, &hit.hit_point);
      // The collision routines may have marked the object for deletion, and then its velocity no
      // longer matters.
      if (obj->flags & OBJECT_FLAG_SHOULD_DIE) break;

      const bool force_field = side_is_force_field(wall_seg, wall_side);
      // A force field never holds a sticking object; it throws it back like any other.
      if (!force_field && (pi->flags & PHYSICS_FLAG_STICK)) {
        stuck_object_add(obj, wall_seg, wall_side);
        pi->velocity = Zero_vector;
        stopped = true;
        break;
      }
      // In 64 bits: a blast can fling light debris far past any flying
      // speed, and its bounce is held to the fix range.
      int64_t v = vec_dot(&hit.hit_normal, &pi->velocity);
      if (force_field || (pi->flags & PHYSICS_FLAG_BOUNCE)) {
        v *= 2;
        if (force_field && obj->type == OBJECT_TYPE_PLAYER) v *= 2;
        // The first hit sets the mark and the second clears all three flags. The second still
        // bounces, because v is already doubled; from the third hit on the object slides, except
        // on a force field.
        if (pi->flags & PHYSICS_FLAG_BOUNCE_TWICE) {
          if (pi->flags & PHYSICS_FLAG_BOUNCED_ONCE)
            pi->flags &= static_cast<uint16_t>(
                ~(PHYSICS_FLAG_BOUNCE | PHYSICS_FLAG_BOUNCED_ONCE | PHYSICS_FLAG_BOUNCE_TWICE));
          else
            pi->flags |= PHYSICS_FLAG_BOUNCED_ONCE;
        }
        bounced = true;
      }
      auto reflect = [v](fix c, fix n) {
        // The product of two 16.16 numbers has 32 fraction bits, so the shift brings it back to
        // 16.
        return static_cast<fix>(std::clamp<int64_t>(c - ((v * n) >> 16), -INT32_MAX, INT32_MAX));
      };
      pi->velocity = {reflect(pi->velocity.x, hit.hit_normal.x),
                      reflect(pi->velocity.y, hit.hit_normal.y),
                      reflect(pi->velocity.z, hit.hit_normal.z)};
      if (force_field) {
        // Caps the speed after the throw, so that repeated hits cannot build it up; slower objects
        // are not sped up.
        const fix speed = vec_magnitude_quick(&pi->velocity);
        if (speed > PHYSICS_FORCE_FIELD_SPEED)
          vec_scale(&pi->velocity, fix_div(PHYSICS_FORCE_FIELD_SPEED, speed));
      }
      if (bounced && obj->type == OBJECT_TYPE_WEAPON) {
        // Copied first, since the call overwrites the matrix it belongs to. The weapon then points
        // along its new path.
        const vector up = obj->orient.up;
        vector_to_matrix(&obj->orient, &pi->velocity, &up, nullptr);
      }
      continue;
    }

    if (fate == FVI_HIT_OBJECT) {
      object* h = &Object_table[hit.hit_object];
      vector contact, away;
      vec_sub(&away, &obj->pos, &h->pos);
      // The point on the line between the centres, divided by size: for a hit object of size 3 and
      // a mover of size 1 it lies three quarters of the way from the hit object to the mover.
      vec_scale_add(&contact, &h->pos, &away, fix_div(h->size, obj->size + h->size));
      // Kept to see whether the collision changed the velocity. If it did, the move ends for this
      // frame unless the object is persistent; if not, the object flies on through.
      const vector old_velocity = pi->velocity;
      object_pair_collision(obj, h, &contact);
      if (obj->flags & OBJECT_FLAG_SHOULD_DIE) break;
      const vector& nv = pi->velocity;
      const bool slowed =
          nv.x != old_velocity.x || nv.y != old_velocity.y || nv.z != old_velocity.z;
      if (!(pi->flags & PHYSICS_FLAG_PERSISTENT) && slowed) break;
      // A full ignore list ends the move for this frame.
      if (n_ignore == PHYSICS_MAX_IGNORED) break;
      // Without this entry the next trace would start at the same spot and hit the same object
      // again.
      ignore[n_ignore++] = hit.hit_object;
      continue;
    }
    break;
  }

  // Tells the robot's AI how many traces beyond the first were needed. Hits on mines were taken
  // off again, so the count can be 0, which is not stored.
  if (obj->control_type == CONTROL_TYPE_AI && tries > 0) Robot_ai_state[objnum].retries = tries - 1;

  // The velocity becomes the real displacement over the frame time, so speed lost against a wall
  // is gone: 1 unit in 1/32 s gives 32. After a bounce or a stop this would be wrong, as the path
  // is bent or the object has to rest.
  if (!stopped && !bounced && Last_frame_time > 0) {
    vector moved;
    vec_sub(&moved, &obj->pos, &start_pos);
    vec_copy_scale(&pi->velocity, &moved, fix_div(F1_0, Last_frame_time));
    // A ship that thrusts but cannot move creeps toward its segment's
    // centre (away from it in the reactor's segment).
    if (obj == Local_player_object && is_zero(pi->velocity) && !is_zero(pi->thrust)) {
      vector centre, dir;
      segment_center_point(&centre, &Segment_table[obj->segnum]);
      vec_normalized_dir_quick(&dir, &centre, &obj->pos);
      const bool reactor = Segment_extras[obj->segnum].special == SEGMENT_SPECIAL_REACTOR;
      if (reactor) vec_scale(&dir, -F1_0);
      vec_scale_add_to(&obj->pos, &dir, obj->size / 5);
      // Moving away from the centre can carry the ship out of the reactor's segment, so it is
      // relinked at once.
      if (reactor) object_update_segment(obj);
    }
  }

  if (pi->flags & PHYSICS_FLAG_LEVELLING) physics_level_object(obj);

  if (obj->type == OBJECT_TYPE_PLAYER && obj->segnum != orig_segnum)
    push_back_through_closed_side(obj, orig_segnum, start_pos);

  // Repeated at the end because the creep and the push back both change the position after the
  // loop's own test.
  if (!point_in_segment(&obj->pos, obj->segnum)) settle_in_mine(obj);
}

// The force acts as a single impulse, independent of the frame time: 20 on a mass of 4 adds a
// speed of 5. Objects without mass are left alone, which also avoids a division by zero.
void physics_apply_force(object* obj, const vector* force) {
  if (obj->movement_type != MOVEMENT_TYPE_PHYSICS) return;
  const fix mass = obj->mtype.phys_info.mass;
  if (mass == 0) return;
  vec_scale_add_to(&obj->mtype.phys_info.velocity, force, fix_div(F1_0, mass));
}

void physics_apply_rotation(object* obj, const vector* force) {
  if (obj->movement_type != MOVEMENT_TYPE_PHYSICS) return;
  const fix mass = obj->mtype.phys_info.mass;
  const fix m = vec_magnitude(force) / 8;
  fix turn_time;
  // Very weak forces get a fixed slow turn. The comparison with the mass also bounds the quotient
  // below to 16384, which still fits a fix.
  if (m < 256 || m < (mass >> 14)) {
    turn_time = 4 * F1_0;
  } else {
    // The harder the push, the quicker the turn: a force of 32 gives m = 4, and a mass of 4 then
    // turns in 1 s. The lower limit keeps strong hits from spinning the object almost at once.
    turn_time = fix_div(mass, m);
    const fix least = obj->type == OBJECT_TYPE_ROBOT ? F1_0 / 4 : F1_0 / 2;
    if (turn_time < least) turn_time = least;
  }
  if (obj->type == OBJECT_TYPE_ROBOT && obj->id < MAX_ROBOT_TYPES && Last_frame_time > 0) {
    const robot_info& r = Robot_info[obj->id];
    int8_t& skip = obj->ctype.ai_info.flags[7];
    if (!r.thief && r.attack_type == 0 && skip * Last_frame_time < 3 * F1_0 / 4) {
      // The number of frames in an eighth of a second. At 1/30 s it is about 3.75: 3 are added,
      // and the fraction is compared with a random draw to decide on a fourth. Nothing more is
      // added once the count covers three quarters of a second.
      const fix t = fix_div(F1_0, 8 * Last_frame_time);
      int count = skip + f2i(t);
      if (2 * rand_next() < (t & 0xffff)) count++;
      // The count is a byte: it stops at its largest value.
      skip = static_cast<int8_t>(count > 127 ? 127 : count);
    }
  }
  physics_turn_to_direction(force, obj, turn_time);
}

// Sets the turn rates that would bring forward onto the direction in turn_time; the turning itself
// happens in physics_rotation_step. A zero direction has no angles and changes nothing.
void physics_turn_to_direction(const vector* direction, object* obj, fix turn_time) {
  if (is_zero(*direction)) return;
  angles dest = {0, 0, 0}, cur = {0, 0, 0};
  vector_to_angles_normalize(&dest, direction);
  vector_to_angles_normalize(&cur, &obj->orient.forward);
  // Picks the shorter way round: from -30000 to 30000 the difference of 60000 becomes -5536.
  auto half_turn = [](fix d) { return d > 32768 ? d - 65536 : d < -32768 ? d + 65536 : d; };
  fix dp = half_turn(dest.pitch - cur.pitch);
  fix dh = half_turn(dest.heading - cur.heading);
  if (obj->control_type == CONTROL_TYPE_MORPH) turn_time *= 2;
  dp = fix_div(dp, turn_time);
  dh = fix_div(dh, turn_time);
  // Slow rates are quadrupled so that small corrections do not drag on: 3000 becomes 12000, while
  // 5000 stays as it is.
  if (std::abs(dp) < 4096) dp *= 4;
  if (std::abs(dh) < 4096) dh *= 4;
  vector* rv = &obj->mtype.phys_info.rotvel;
  // Reversing a turn goes gently while the new rate is small.
  auto rate = [](fix wanted, fix current) {
    const bool opposite = (wanted < 0 && current > 0) || (wanted > 0 && current < 0);
    // For example, a wanted rate of 6000 against a current one of -100 gives 1500, while 9000
    // would be taken in full.
    return opposite && std::abs(wanted) < 8192 ? wanted / 4 : wanted;
  };
  rv->x = rate(dp, rv->x);
  rv->y = rate(dh, rv->y);
  rv->z = 0;
}
