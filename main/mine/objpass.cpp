// The object pass, the per-object frame and the player's death.
#include "main/mine/objpass.h"

#include <algorithm>
#include <cstdarg>

#include "main/ai/ai.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/options.h"
#include "main/mine/flight.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/morph.h"
#include "main/mine/physics.h"
#include "main/mine/soundobj.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/render/cockpit.h"
#include "main/render/hud.h"
#include "main/weapons/collide.h"
#include "main/weapons/drops.h"
#include "main/weapons/fireball.h"
#include "main/weapons/laser.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "platform/key.h"
#include "support/console.h"
#include "support/error.h"

// Steps every object in use once per frame and runs the local player's death sequence. A pass
// deletes the objects flagged SHOULD_DIE, then gives each remaining one its control step, lifetime
// countdown, movement and the effects of where it moved. A flagged player object is not deleted
// but starts the death sequence. That sequence saves the ship's state and the view in the Death_
// globals, is advanced by its own per-frame call, and ends with a call that puts the saved state
// back.
int Afterburner_trail_due;
// GameTime of the last trail puff, indexed by object number.
fix Weapon_trail_times[MAX_OBJECTS];
// Indexed by player id; 1 while a fall sound is linked to that ship, so that it is started once
// and not every frame.
int Fall_sound_playing[MAX_PLAYERS];
int Player_ship_exploded;
int Death_sequence_skip;
int Death_inventory_dropped;
object* Death_camera;
// The viewer put back at the end. Death_camera equal to it means no camera could be made yet.
object* Death_saved_viewer;
fix Death_start_time;
fix Death_camera_distance;

namespace {

constexpr int SOUND_LAVA_FALL = 150;
constexpr int SOUND_WATER_FALL = 158;
constexpr int SOUND_SMALL_EXPLOSION = 31;
constexpr int CLIP_SMALL_EXPLOSION = 2;
constexpr fix FALL_SOUND_DISTANCE = 256 * F1_0;
constexpr fix AFTERBURNER_TRAIL_SIZE = 5 * F1_0 / 2;
constexpr int DEATH_CAMERA_TRIES = 6;

// The ship's object flags, control and render types while it is dying.
uint8_t Death_saved_flags, Death_saved_control_type, Death_saved_render_type;
// The camera the sequence made (-1 none) and its signature: only that one
// is deleted at the end.
int Death_camera_objnum = -1;
int32_t Death_camera_signature;

void objpass_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void objpass_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

// Falls back to slot 0 when the player record holds a number outside the table.
object* local_ship() {
  const int n = Player_records[Player_num].objnum;
  return n >= 0 && n < MAX_OBJECTS ? &Object_table[n] : Local_player_object;
}

// The camera's slot may have been freed and taken by another object meanwhile, so number,
// signature and type must all match.
bool made_camera_alive() {
  return Death_camera_objnum != -1 && object_in_use(Death_camera_objnum) &&
         Object_table[Death_camera_objnum].signature == Death_camera_signature &&
         Object_table[Death_camera_objnum].type == OBJECT_TYPE_CAMERA;
}

// A camera where the ship is; 1 when one was made.
int make_death_camera(const object* ship) {
  // On failure the globals stay untouched, which lets the caller go on with the old viewer.
  const int cam = object_create(OBJECT_TYPE_CAMERA, 0, ship->segnum, &ship->pos, &ship->orient, 0,
                                CONTROL_TYPE_FLYING, MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
  if (cam < 0) {
    objpass_log("Can't create dead player camera.\n");
    return 0;
  }
  Death_camera_objnum = cam;
  Death_camera_signature = Object_table[cam].signature;
  Death_camera = Viewer_object = &Object_table[cam];
  return 1;
}

// Both the explosion and a skipped sequence come here; the flag makes the second call do nothing,
// and player_death_end clears it for the next death.
void drop_inventory_once(object* ship) {
  if (Death_inventory_dropped) return;
  drop_player_inventory(ship);
  Death_inventory_dropped = 1;
}

// Sets *frame_over when robots are suspended; the caller then leaves out the rest of the object's
// frame, movement included.
void control_step(object* obj, bool* frame_over) {
  switch (obj->control_type) {
    case CONTROL_TYPE_NONE:
    case CONTROL_TYPE_LIGHT:
    case CONTROL_TYPE_REMOTE: break;
    // Falls through on purpose: a morphing object also gets the robot step, and the suspend flag
    // stops it there too.
    case CONTROL_TYPE_MORPH: morph_frame(obj); [[fallthrough]];
    case CONTROL_TYPE_AI:
      if (Game_suspend_flags & SUSPEND_ROBOTS) {
        *frame_over = true;
        return;
      }
      robot_ai_frame(obj);
      break;
    case CONTROL_TYPE_EXPLOSION: delayed_explosion_step(obj); break;
    case CONTROL_TYPE_FLYING: flight_controls_frame(obj); break;
    case CONTROL_TYPE_SLEW:
      if (Keys_pressed[KEY_PAD5]) slew_stop_motion();
      if (Keys_pressed[KEY_NMLCK]) slew_reset_orientation();
      slew_frame(0);
      break;
    case CONTROL_TYPE_WEAPON: weapon_object_frame(obj); break;
    case CONTROL_TYPE_REPAIRCEN:
    case CONTROL_TYPE_POWERUP: powerup_animate(obj); break;
    case CONTROL_TYPE_DEBRIS: object_explode_if_expired(obj); break;
    case CONTROL_TYPE_REACTOR: reactor_frame(obj); break;
    default:
      error_fatal("Unknown control type %d in object %i, sig/type/id = %i/%i/%i", obj->control_type,
                  object_number(obj), obj->signature, obj->type, obj->id);
  }
}

// The sides the ship flew through, in order, fire their triggers.
void fire_crossed_triggers(int objnum) {
  // A path of n segments has n - 1 crossings: 4, 7, 9 fires the side of 4 towards 7, then the side
  // of 7 towards 9. Fewer than two segments fire nothing.
  for (int i = 0; i + 1 < Physics_segment_count; i++) {
    segment* a = &Segment_table[Physics_segment_list[i]];
    const segment* b = &Segment_table[Physics_segment_list[i + 1]];
    const int sidenum = find_connecting_side(b, a);
    if (sidenum != -1) fire_side_trigger(a, sidenum, objnum, 0);
  }
}

// Lava and water falls: illusion walls the ship's sphere reaches behind.
void fall_sounds(object* ship) {
  const int objnum = object_number(ship);
  segment_masks m;
  get_seg_masks(&m, &ship->pos, ship->segnum, ship->size);
  int fall = 0;
  const segment* seg = &Segment_table[ship->segnum];
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    if (!(m.side_mask & (1 << k))) continue;
    const int w = seg->sides[k].wall;
    if (w < 0 || w >= Num_walls || Wall_table[w].type != WALL_TYPE_ILLUSION) continue;
    const int kind = volatile_wall_effects(ship, ship->segnum, k);
    // The loop goes on after a hit, so each touched fall has its effect on the ship even when the
    // sound already plays.
    if (!kind) continue;
    fall = kind;
    if (ship->id < MAX_PLAYERS && !Fall_sound_playing[ship->id]) {
      sound_link_to_object(kind == 1 ? SOUND_LAVA_FALL : SOUND_WATER_FALL, objnum, 1, F1_0,
                           FALL_SOUND_DISTANCE, -1, -1);
      Fall_sound_playing[ship->id] = 1;
    }
  }
  // The first frame without contact ends the sound; the flag keeps later frames from stopping the
  // ship's sounds again.
  if (!fall && ship->id < MAX_PLAYERS && Fall_sound_playing[ship->id]) {
    sound_kill_for_object(objnum);
    Fall_sound_playing[ship->id] = 0;
  }
}

// The player's guided missile loses its life when it flies through the
// exit.
void guided_missile_exit(object* obj, int prev_segnum) {
  // Number and signature must both match, since the missile's slot may have been reused.
  if (obj != Guided_missile_objects[Player_num] ||
      obj->signature != Guided_missile_signatures[Player_num] || prev_segnum == obj->segnum)
    return;
  const segment* prev = &Segment_table[prev_segnum];
  const int sidenum = find_connecting_side(&Segment_table[obj->segnum], prev);
  if (sidenum == -1) return;
  const int w = prev->sides[sidenum].wall;
  if (w < 0 || w >= Num_walls) return;
  const int t = Wall_table[w].trigger;
  // Zero is not yet below zero: the missile expires at the earliest in its next frame, when the
  // countdown takes it negative.
  if (t >= 0 && t < Num_triggers && Trigger_table[t].type == TRIGGER_TYPE_EXIT) obj->lifeleft = 0;
}

void weapon_trail(object* obj) {
  if (obj->id >= MAX_WEAPON_TYPES) return;
  const int size = static_cast<int8_t>(Weapon_info[obj->id].trail_size);
  if (size == 0) return;
  const fix speed = vec_magnitude_quick(&obj->mtype.phys_info.velocity);
  // Faster weapons puff more often. Between the limits the delay is 13 / speed seconds, which
  // spaces puffs about 13 units apart: speed 100 gives 0.13 s and a lifetime of 0.195 s.
  fix delay = speed > 200 * F1_0   ? F1_0 / 16
              : speed <= 40 * F1_0 ? F1_0 / 4
                                   : fix_div(13 * F1_0, speed);
  fix lifetime = delay * 3 / 2;
  // Single player gets a denser trail. At speed 100 the delay becomes 0.065 s and the lifetime
  // 0.39 s, so about six puffs exist at once instead of one or two.
  if (!(Game_mode_flags & GAME_MODE_MULTI)) {
    delay /= 2;
    lifetime *= 2;
  }
  fix& last = Weapon_trail_times[object_number(obj)];
  // The second test covers a clock that was set back; without it no puff would come until GameTime
  // caught up with the old entry.
  if (last + delay < GameTime || GameTime < last) {
    afterburner_trail_create(obj, 1, size * F1_0 / 16, lifetime);
    last = GameTime;
  }
}

}  // namespace

void objects_do_frame() {
  // This only flags objects, so it must come before objects_delete_dead, which frees their slots
  // in the same frame.
  if (Highest_object_index > OBJECT_PASS_CROWDED) objects_free_slots(OBJECT_PASS_CROWDED);
  objects_delete_dead();
  uint16_t& ship_flags = Local_player_object->mtype.phys_info.flags;
  if (Auto_leveling)
    ship_flags |= PHYSICS_FLAG_LEVELLING;
  else
    ship_flags &= static_cast<uint16_t>(~PHYSICS_FLAG_LEVELLING);
  // The bound is read again each time: objects made meanwhile are stepped.
  for (int i = 0; i <= Highest_object_index; i++) {
    object* obj = &Object_table[i];
    // Objects flagged during this pass keep their slots until the next pass deletes them.
    if (obj->type != OBJECT_TYPE_NONE && !(obj->flags & OBJECT_FLAG_SHOULD_DIE))
      object_do_frame(obj);
  }
}

void objects_delete_dead() {
  bool death_started = false;
  for (int i = 0; i <= Highest_object_index; i++) {
    object* obj = &Object_table[i];
    if (obj->type == OBJECT_TYPE_NONE || !(obj->flags & OBJECT_FLAG_SHOULD_DIE)) continue;
    if (obj->type == OBJECT_TYPE_PLAYER) {
      if (obj->id == Player_num && !death_started) {
        death_started = true;
        player_death_start(obj);
      }
      // Player objects keep their slot whatever their id; only the local player's starts a death.
      continue;
    }
    object_delete(i);
  }
}

void object_do_frame(object* obj) {
  const int objnum = object_number(obj);
  // Taken before the move, to tell afterwards whether the object changed segment.
  const int prev_segnum = obj->segnum;
  obj->last_pos = obj->pos;

  if (obj->type == OBJECT_TYPE_PLAYER && obj->id == Player_num) {
    player& p = Player_records[Player_num];
    const segment* seg = &Segment_table[obj->segnum];
    // Asks only for what is missing up to 100: energy 70 asks for 30. Above 100 the request is
    // negative, and only a positive answer is added.
    const fix energy = station_give_energy(seg, 100 * F1_0 - p.energy);
    if (energy > 0) p.energy += energy;
    const fix shields = station_give_shields(seg, 100 * F1_0 - p.shields);
    if (shields > 0) {
      p.shields += shields;
      // Shields are held both in the player record and in the object, and the two must agree.
      obj->shields = p.shields;
    }
  }

  // The two special lifetimes are never counted down, so these objects cannot expire here.
  if (obj->lifeleft != OBJECT_LIFE_IMMORTAL && obj->lifeleft != OBJECT_LIFE_MARKER)
    obj->lifeleft -= Last_frame_time;
  // Cleared before the control step and read after the move, so that one object's request cannot
  // reach the next object.
  Afterburner_trail_due = 0;

  bool frame_over = false;
  control_step(obj, &frame_over);
  // The countdown has already run: a suspended robot with a finite life still ages, but its expiry
  // and movement wait.
  if (frame_over) return;

  // Weapons with a blast radius and robots explode on expiry; other types are just flagged for the
  // next pass.
  if (obj->lifeleft < 0) {
    // A weapon's own step has blown it up already when it flagged it.
    const bool flagged = obj->flags & OBJECT_FLAG_SHOULD_DIE;
    obj->flags |= OBJECT_FLAG_SHOULD_DIE;
    if (obj->type == OBJECT_TYPE_WEAPON) {
      if (!flagged && obj->id < MAX_WEAPON_TYPES && Weapon_info[obj->id].blast_radius != 0)
        explosion_of_weapon(obj, &obj->pos);
    } else if (obj->type == OBJECT_TYPE_ROBOT) {
      object_explode(obj, 0);
    }
  }
  // The steps above may have freed the slot, and a free slot must not be moved.
  if (obj->type == OBJECT_TYPE_NONE) return;
  // During the death sequence a flagged object still makes its move before it is deleted.
  if ((obj->flags & OBJECT_FLAG_SHOULD_DIE) && !Player_dying) return;

  if (obj->movement_type == MOVEMENT_TYPE_PHYSICS)
    physics_simulate_object(obj);
  else if (obj->movement_type == MOVEMENT_TYPE_SPIN)
    object_spin_step(obj);

  if (obj->type == OBJECT_TYPE_PLAYER && obj->movement_type == MOVEMENT_TYPE_PHYSICS) {
    // Must follow the move directly, while the physics segment list still describes this object's
    // path.
    if (obj->segnum != prev_segnum) fire_crossed_triggers(objnum);
    fall_sounds(obj);
  }
  guided_missile_exit(obj, prev_segnum);
  if (Afterburner_trail_due) {
    afterburner_trail_create(obj, 2, AFTERBURNER_TRAIL_SIZE, -1);
    Afterburner_trail_due = 0;
  }
  if (obj->type == OBJECT_TYPE_WEAPON) weapon_trail(obj);
}

void object_spin_step(object* obj) {
  const vector& spin = obj->mtype.spin_rate.spin_rate;
  // The initializer order is pitch, bank, heading, hence z before y. Half a turn a second over 0.1
  // s is 32768 * 0.1, about 3276 angle units; whole turns drop out in the cast.
  const angles a = {static_cast<fixang>(fix_mul(spin.x, Last_frame_time)),
                    static_cast<fixang>(fix_mul(spin.z, Last_frame_time)),
                    static_cast<fixang>(fix_mul(spin.y, Last_frame_time))};
  matrix m;
  angles_to_matrix(&m, &a);
  matrix_multiply(&obj->orient, &obj->orient, &m);
  // Rounding errors would add up frame after frame and skew the model.
  matrix_orthonormalize(&obj->orient);
}

void player_death_start(object* ship) {
  // A second start would overwrite the saved ship state with that of the dying ship.
  if (Player_dying || Death_camera) return;
  rear_view_cancel();
  if (!(Game_mode_flags & GAME_MODE_MULTI)) hud_messages_clear();
  Death_sequence_skip = 0;
  Player_dying = 1;
  ship->mtype.phys_info.thrust = Zero_vector;
  ship->mtype.phys_info.rotthrust = Zero_vector;
  Death_start_time = GameTime;

  // Must come before make_death_camera, which changes Viewer_object.
  Death_saved_viewer = Viewer_object;
  Death_camera_objnum = -1;
  if (!make_death_camera(ship)) Death_camera = Viewer_object;

  // -1 means no mode is saved; one saved earlier is kept, so the end returns to it.
  if (Cockpit_mode_saved == -1) Cockpit_mode_saved = Cockpit_mode;
  cockpit_set_mode(COCKPIT_LETTERBOX);
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_letterbox();

  Death_saved_flags = ship->flags;
  Death_saved_control_type = ship->control_type;
  Death_saved_render_type = ship->render_type;
  ship->control_type = CONTROL_TYPE_FLYING;
  // With the flag left set the pass would skip the ship, and it would no longer drift and tumble.
  ship->flags &= static_cast<uint8_t>(~OBJECT_FLAG_SHOULD_DIE);
  ship->shields = DEATH_SHIP_SHIELDS;
  palette_effects_clear();
}

void player_death_frame() {
  if (!Player_dying) return;
  const fix t = GameTime - Death_start_time;
  object* ship = local_ship();

  // No camera could be made earlier, so try again each frame until a slot is free.
  if (Death_camera == Death_saved_viewer) {
    objpass_log("Creating new dead player camera.\n");
    make_death_camera(ship);
  }

  // The tumble slows evenly and stops at the explosion time: with one second left it is 1/4 turn a
  // second in pitch, 1/2 in heading and 1/3 in bank.
  const fix r = std::max(DEATH_EXPLODE_TIME - t, 0);
  ship->mtype.phys_info.rotvel = {r / 4, r / 2, r / 3};

  // The camera backs off 8 units a second up to the limit. The product is 64-bit because it would
  // overflow a fix after 4096 seconds.
  const int64_t follow = int64_t{t} * 8;
  Death_camera_distance =
      static_cast<fix>(std::min<int64_t>(follow, DEATH_CAMERA_MAX_DISTANCE)) + ship->size;
  // Without a camera of its own the view stays where it was: nothing of
  // the old viewer is moved.
  if (made_camera_alive()) {
    object* cam = &Object_table[Death_camera_objnum];
    vector pos = cam->pos;
    death_camera_place(&pos, ship);
    cam->pos = pos;
    object_update_segment(cam);
    // Until the follow time the camera faces the ship and copies its motion. Later it is no longer
    // aimed and moves by itself, though death_camera_place still keeps it at its distance.
    if (t < DEATH_CAMERA_FOLLOW_TIME) {
      vector look;
      vec_sub(&look, &ship->pos, &cam->pos);
      vector_to_matrix(&cam->orient, &look, nullptr, nullptr);
      cam->mtype = ship->mtype;
      cam->mtype.phys_info.flags &= static_cast<uint16_t>(~PHYSICS_FLAG_WIGGLE);
    } else {
      cam->movement_type = MOVEMENT_TYPE_PHYSICS;
    }
  }

  if (t <= DEATH_EXPLODE_TIME) {
    // The chance grows with the frame time, which keeps the number of explosions per second about
    // the same at different frame rates.
    if (rand_next() < 4 * Last_frame_time) object_spawn_small_explosion(ship, F1_0, 1);
  } else if (!Player_ship_exploded) {
    player& p = Player_records[Player_num];
    const int hostages = p.hostages_on_board;
    const int text = hostages == 0   ? TXT_SHIP_DESTROYED
                     : hostages == 1 ? TXT_SHIP_DESTROYED_HOSTAGE_LOST
                                     : TXT_SHIP_DESTROYED_HOSTAGES_LOST;
    hud_message_add(Game_text[text], hostages);
    Player_ship_exploded = 1;
    // The ship is gone: the HUD asks for the key that ends the sequence.
    Player_is_dead = 1;
    drop_inventory_once(ship);
    explosion_of_player_ship(ship);
    object_explode(ship, 0);
    // As a ghost the ship loses the protection objects_delete_dead gives to players, so a flag
    // left set would free its slot. player_death_end makes it a player again.
    ship->flags &= static_cast<uint8_t>(~OBJECT_FLAG_SHOULD_DIE);
    ship->render_type = RENDER_TYPE_NONE;
    ship->type = OBJECT_TYPE_GHOST;
    p.flags &= ~PLAYER_FLAG_HEADLIGHT_ON;
  }

  // A skip can come before the explosion, so the inventory is dropped here too if that has not
  // happened.
  if (Death_sequence_skip) {
    drop_inventory_once(ship);
    player_handle_death();
  }
}

// Only moves the camera outwards. If no try finds a clear line, the position stays as it was and
// the next frame tries again.
void death_camera_place(vector* camera_pos, const object* ship) {
  if (vec_distance_quick(camera_pos, &ship->pos) >= Death_camera_distance) return;
  vector dir;
  vec_sub(&dir, camera_pos, &ship->pos);
  // A new camera sits exactly on the ship, and a zero vector has no direction to normalize.
  if (dir.x == 0 && dir.y == 0 && dir.z == 0) dir = {F1_0 / 16, 0, 0};
  fix reach = F1_0;
  for (int i = 0; i < DEATH_CAMERA_TRIES; i++) {
    vec_normalize_quick(&dir);
    vec_scale(&dir, Death_camera_distance);
    vector goal, test;
    vec_add(&goal, &ship->pos, &dir);
    // The line is tested to reach times the distance. The first try keeps the present direction
    // and tests just the goal; random directions need half as much again clear: for a goal at 20
    // the line runs to 30.
    vec_scale_add(&test, &ship->pos, &dir, reach);
    const fvi_request q{
        &ship->pos, &test, ship->segnum, 0, static_cast<int16_t>(object_number(ship)), nullptr, 0};
    fvi_result hit;
    if (fvi_find_intersection(&q, &hit) == FVI_HIT_NONE) {
      *camera_pos = goal;
      return;
    }
    random_unit_vector(&dir);
    reach = 3 * F1_0 / 2;
  }
}

void player_death_end() {
  if (!Player_dying) return;
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_restore_cockpit();
  Player_dying = 0;
  Player_ship_exploded = 0;
  Player_is_dead = 0;
  // Deleting the viewed camera makes the ship the viewer, so the saved viewer must be set after
  // this.
  if (made_camera_alive()) object_delete(Death_camera_objnum);
  Death_camera_objnum = -1;
  Death_camera = nullptr;
  cockpit_set_mode(Cockpit_mode_saved);
  Cockpit_mode_saved = -1;
  Viewer_object = Death_saved_viewer;
  object* ship = local_ship();
  ship->type = OBJECT_TYPE_PLAYER;
  ship->flags = Death_saved_flags;
  ship->control_type = Death_saved_control_type;
  ship->render_type = Death_saved_render_type;
  Player_records[Player_num].flags &= ~PLAYER_FLAG_INVULNERABLE;
  Death_inventory_dropped = 0;
}

void object_spawn_small_explosion(object* obj, fix size, int with_sound) {
  vector dir, point;
  random_unit_vector(&dir);
  // The explosion appears in a random direction, halfway between the object's centre and its
  // radius.
  vec_scale_add(&point, &obj->pos, &dir, obj->size / 2);
  // The factor starts at 0.5 for a draw of 0; a draw of 16384 gives 1.0 and leaves the size
  // unchanged.
  size = fix_mul(size, 2 * rand_next() + F0_5);
  const int segnum = find_point_segment(&point, obj->segnum);
  // Near a wall the point can lie outside the mine; then nothing is made.
  if (segnum == -1) return;
  const int fireball = explosion_create(segnum, &point, size, CLIP_SMALL_EXPLOSION);
  if (fireball < 0) return;
  // Attached so that the explosion rides on the object instead of staying behind.
  object_attach(obj, &Object_table[fireball]);
  if (rand_next() < 8192 && obj->type != OBJECT_TYPE_ROBOT && with_sound)
    sound_link_to_object_default(SOUND_SMALL_EXPLOSION, object_number(obj), 0, F0_5);
}
