// Flight controls and free flight.
#include "main/mine/flight.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>

#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/controls.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/objpass.h"
#include "main/weapons/laser.h"
#include "main/weapons/shake.h"
#include "support/console.h"

// Turns the frame's control record into motion in two separate ways. For the local player's ship,
// flight_controls_frame fills in thrust and rotational thrust, diverts turning to a guided missile
// while one flies and runs the afterburner. For free flight, slew_start marks an object and
// slew_move changes its velocity, orientation and position directly. Free flight depends on both
// this pointer and the object's control type, so changing either one ends it.
object* Slew_object;

namespace {

// Free flight: velocity gained per second of a thrust control.
constexpr int SLEW_ACCELERATION = 110;

bool ship_of_local_player(const object* obj) {
  return obj->type == OBJECT_TYPE_PLAYER && obj->id == Player_num;
}

// The frame time the thrust is scaled by: a very short frame with a large
// maximum would overflow the division.
fix scaling_time(fix ft, fix maximum, const char* message) {
  // The quotient maximum / ft has to stay below 32768.0. For a maximum of 8.0 (524288 raw) a time
  // of 16 raw units or less is raised to 17. Testing against 0.5 first also keeps ft * 32768
  // within 32 bits.
  if (ft < F0_5 && ft * 32768 <= maximum) {
    controls_log(0, "%s", message);
    ft = (maximum >> 15) + 1;
  }
  return ft;
}

void steer_guided_missile(object* missile, const control_state& c) {
  const int shake = Shake_pitch_sum;
  // Half of each control duration becomes an angle, and the shake sum is mixed in, strongest on
  // the bank axis.
  const angles turn = {static_cast<fixang>(c.pitch_time / 2 + shake / 64),
                       static_cast<fixang>(c.bank_time / 2 + shake / 16),
                       static_cast<fixang>(c.heading_time / 2 + shake / 64)};
  matrix m;
  angles_to_matrix(&m, &turn);
  // The turn is applied in the missile's own frame, on top of its present orientation.
  matrix_multiply(&missile->orient, &missile->orient, &m);
  const fix speed =
      missile->id < MAX_WEAPON_TYPES ? Weapon_info[missile->id].speed[Skill_level] : 0;
  // The velocity is replaced, not accelerated, so the missile flies exactly where it now points.
  vec_copy_scale(&missile->mtype.phys_info.velocity, &missile->orient.forward, speed);
}

// Forward thrust with the afterburner held, or its charging from the
// ship's energy while it is not.
fix afterburner(fix forward, const control_state& c) {
  player& p = Player_records[Player_num];
  if (!(p.flags & PLAYER_FLAG_AFTERBURNER)) return forward;
  if (c.afterburner_state) {
    // Which trail step the fuel stands in before burning; a different quotient afterwards means
    // that at least one step was crossed.
    const fix old_step = Afterburner_fuel / AFTERBURNER_TRAIL_STEP;
    // Replaces the forward control altogether. A fuel of 0.5 or more gives 2.0 times the frame
    // time, 0.25 gives 1.5 and an empty tank 1.0.
    forward = fix_mul(Last_frame_time, 2 * std::min(Afterburner_fuel, F0_5) + F1_0);
    // A full charge lasts three seconds.
    Afterburner_fuel = std::max(Afterburner_fuel - Last_frame_time / 3, 0);
    if (Afterburner_fuel / AFTERBURNER_TRAIL_STEP != old_step) Afterburner_trail_due = 1;
    return forward;
  }
  // An empty tank needs eight seconds to fill, and the gain stops at 1.0.
  fix gain = std::min(Last_frame_time / 8, F1_0 - Afterburner_fuel);
  // A charge of 1.0 costs 10 energy, so the gain is capped at a tenth of what lies above the
  // floor. With 12 energy at most 0.2 is gained, which costs 2 and leaves exactly 10.
  const fix limit = std::max(p.energy - AFTERBURNER_ENERGY_FLOOR, 0) / 10;
  gain = std::min(gain, limit);
  Afterburner_fuel += gain;
  p.energy -= gain * 100 / 10;
  return forward;
}

fix saturated(int64_t v) {
  // The lower end is one above the smallest integer, so the result can still be negated.
  return static_cast<fix>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

bool slewing() { return Slew_object && Slew_object->control_type == CONTROL_TYPE_SLEW; }

}  // namespace

void controls_log(int, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void flight_controls_frame(object* obj) {
  if (!ship_of_local_player(obj)) return;
  movement_physics* pi = &obj->mtype.phys_info;
  const control_state& c = Current_controls;

  object* missile = Guided_missile_objects[Player_num];
  // The signature shows whether the slot still holds the missile that was launched and not a later
  // object.
  if (missile && missile->signature == Guided_missile_signatures[Player_num]) {
    // The ship itself stops turning, since the turning controls go to the missile; its thrust
    // controls keep working.
    pi->rotthrust = Zero_vector;
    steer_guided_missile(missile, c);
  } else {
    pi->rotthrust = {c.pitch_time, c.heading_time, c.bank_time};
  }

  const fix forward = afterburner(c.forward_thrust_time, c);
  // This call overwrites last frame's thrust; the two after it add to it.
  vec_copy_scale(&pi->thrust, &obj->orient.forward, forward);
  vec_scale_add_to(&pi->thrust, &obj->orient.right, c.sideways_thrust_time);
  vec_scale_add_to(&pi->thrust, &obj->orient.up, c.vertical_thrust_time);

  // The bobbing goes straight into the velocity, so the thrust scaling below does not affect it.
  if (pi->flags & PHYSICS_FLAG_WIGGLE) {
    fix s;
    fix_sin_cos_fast(static_cast<fixang>(GameTime), &s, nullptr);
    if (Last_frame_time < F1_0) s = fix_mul(s * 20, Last_frame_time);
    vec_scale_add_to(&pi->velocity, &obj->orient.up, fix_mul(s, Player_ship->wiggle));
  }

  fix ft = scaling_time(Last_frame_time, Player_ship->max_thrust,
                        "Preventing divide overflow in controls for Max_thrust!\n");
  // Controls are durations within the frame. One held for half of it yields ft / 2 * (max / ft),
  // half the maximum thrust.
  vec_scale(&pi->thrust, fix_div(Player_ship->max_thrust, ft));
  ft = scaling_time(ft, Player_ship->max_rotthrust,
                    "Preventing divide overflow in controls for max_rotthrust!\n");
  vec_scale(&pi->rotthrust, fix_div(Player_ship->max_rotthrust, ft));

  // Done last so that it overrides everything above; the rotational thrust remains.
  if (Player_dying) pi->thrust = Zero_vector;
}

void slew_start(object* obj) {
  Slew_object = obj;
  obj->control_type = CONTROL_TYPE_SLEW;
  obj->movement_type = MOVEMENT_TYPE_NONE;
  // Must follow the change of control type, because slew_stop_motion does nothing unless the
  // object counts as free-flying.
  slew_stop_motion();
}

int slew_stop_motion() {
  if (!slewing()) return 0;
  Slew_object->mtype.phys_info.velocity = Zero_vector;
  return 1;
}

void slew_reset_orientation() {
  if (slewing()) Slew_object->orient = Identity_matrix;
}

void slew_frame(int no_controls) { slew_move(Slew_object, !no_controls, 1); }

int slew_move(object* obj, int use_controls, int) {
  // Checked before obj is touched, so slew_frame may pass a null Slew_object.
  if (!slewing()) return 0;
  vector* vel = &obj->mtype.phys_info.velocity;
  angles turn = {0, 0, 0};
  if (use_controls) {
    const control_state& c = Current_controls;
    // Added up in 64 bits and then clamped, so holding a control cannot wrap the velocity round to
    // the opposite direction.
    vel->x = saturated(int64_t{vel->x} + int64_t{c.sideways_thrust_time} * SLEW_ACCELERATION);
    vel->y = saturated(int64_t{vel->y} + int64_t{c.vertical_thrust_time} * SLEW_ACCELERATION);
    vel->z = saturated(int64_t{vel->z} + int64_t{c.forward_thrust_time} * SLEW_ACCELERATION);
    // Holding a turn control for one second turns the object by an eighth of a circle.
    turn.pitch = static_cast<fixang>(c.pitch_time / 8);
    turn.bank = static_cast<fixang>(c.bank_time / 8);
    turn.heading = static_cast<fixang>(c.heading_time / 8);
  }
  matrix m;
  angles_to_matrix(&m, &turn);
  matrix_multiply(&obj->orient, &obj->orient, &m);
  vector local, movement;
  vec_copy_scale(&local, vel, Last_frame_time);
  // The orientation rotates world vectors into the object's frame; its transpose does the reverse,
  // which the local velocity needs before it is added to the position.
  matrix to_world = obj->orient;
  matrix_transpose(&to_world);
  vec_rotate(&movement, &local, &to_world);
  vec_add_to(&obj->pos, &movement);
  const bool moved = vel->x || vel->y || vel->z || turn.pitch || turn.bank || turn.heading ||
                     movement.x || movement.y || movement.z;
  if (!moved) return 0;
  // The segment is looked up after the move, since the new position may lie in another one.
  object_update_segment(obj);
  return 1;
}
