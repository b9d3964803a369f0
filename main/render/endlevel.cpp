// The exit sequence.
#include "main/render/endlevel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "graphics/texmap.h"
#include "main/assets/exitmodels.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/movie.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/objpass.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/render/cockpit.h"
#include "main/render/frame.h"
#include "main/render/hud.h"
#include "main/render/render.h"
#include "main/weapons/fireball.h"
#include "platform/display.h"
#include "support/console.h"

// Runs the end of a level as a state machine. endlevel_start chooses between a movie, a plain fade
// and the automatic flight; endlevel_frame then moves Endlevel_state on from FLYTHROUGH through
// LOOKBACK and OUTSIDE to STOPPED. walk_tunnel finds the path once and leaves two segment numbers,
// which the frame code compares with the segments of ship and camera to change state. Ship and
// camera share endlevel_flythrough_step with one Endlevel_flights record each, and the camera's
// record starts as a copy of the ship's, so the ship must already be flying. endlevel_stop and
// fade_and_finish both leave through finish_level.
int Endlevel_state = ENDLEVEL_NONE;
endlevel_flight Endlevel_flights[2];
int Endlevel_saved_cockpit_mode;
object* Endlevel_camera;
fix Endlevel_timer;
fixang Endlevel_bank_rate;
angles Endlevel_player_angles;
int Transition_segment = -1;
int Endlevel_last_segment = -1;
fix Fly_speed = ENDLEVEL_FLY_SPEED;
int Outside_mine;
int Mine_destroyed;
object External_explosion;
int External_explosion_playing;
fix External_explosion_start_life;
// Seconds until the next blast behind the ship and on the walls. Each counts down by the frame
// time and gets a new random wait once it falls below 0.
fix Explosion_wait_outer, Explosion_wait_walls;

namespace {

constexpr int SOUND_BIG_EXPLOSION = 31;
constexpr int CLIP_BIG_EXPLOSION = 58;
constexpr int CLIP_GUIDE_EXPLOSION = 62;
constexpr int CLIP_WALL_EXPLOSION = 2;
constexpr int OEM_HOG_SIZE = 6132957;
// The string's terminating zero is not a level: 31 bytes minus 1 gives 30 letters.
constexpr int EXIT_LETTER_LEVELS = static_cast<int>(sizeof Level_exit_letters) - 1;

int Chase_explosions_since_sound;
// Set while the level is finished from the sequence: the boss's death delay
// and the exit trigger may call endlevel_start again meanwhile.
int Endlevel_finishing;

bool single_player() { return !(Game_mode_flags & GAME_MODE_MULTI); }
bool builtin_mission() { return Mission_current_index == Builtin_mission_num; }

// The end of the game leaves through the restart point: the flag falls
// back however level_finish returns.
void finish_level() {
  // A local object, so its destructor clears the flag on a normal return and also when an
  // exception unwinds through here. If the flag stayed set, endlevel_start would return at once
  // from then on.
  struct finishing {
    finishing() { Endlevel_finishing = 1; }
    ~finishing() { Endlevel_finishing = 0; }
  } guard;
  level_finish(0);
}

// Ends the level where no flight has begun. Endlevel_state is still ENDLEVEL_NONE and the cockpit
// mode unchanged, so unlike endlevel_stop there is nothing to put back.
void fade_and_finish() {
  screen_palette_fade_out(Game_palette, 32);
  finish_level();
}

// The sum is cut to 16 bits, so angles wrap at a full turn: 0x7000 + 0x2000 becomes -0x7000.
fixang add16(fixang a, int32_t d) { return static_cast<fixang>(static_cast<uint16_t>(a + d)); }
// Wrapping makes the difference the short way round: 0x7000 minus -0x7000 is 0xe000, read as
// -0x2000.
fixang sub16(fixang a, fixang b) { return static_cast<fixang>(static_cast<uint16_t>(a - b)); }

vector segment_centre(int segnum) {
  vector c;
  segment_center_point(&c, &Segment_table[segnum]);
  return c;
}

vector side_centre(int segnum, int side) {
  vector c;
  side_center_point(&c, &Segment_table[segnum], side);
  return c;
}

// The side of seg whose neighbour is prev (5 down to 0), -1 none.
int side_back_to(int seg, int prev) {
  for (int s = MAX_SIDES_PER_SEGMENT - 1; s >= 0; s--)
    if (Segment_table[seg].children[s] == prev) return s;
  return -1;
}

// The tunnel from the ship's segment: its first segment, the one a third of
// the way along and the last; false when it does not end at the outside.
bool walk_tunnel(int start, int exit_side) {
  int prev = start, seg = Segment_table[start].children[exit_side];
  // A negative child is either no neighbour or the outside; both leave no tunnel to fly through.
  if (seg < 0) return false;
  int first = seg, count = 0;
  // A tunnel visits each segment at most once.
  for (;;) {
    const int back = side_back_to(seg, prev);
    if (back < 0) return false;
    count++;
    // The tunnel is taken to run straight on: it leaves each segment through the side opposite the
    // one it came in by.
    const int next = Segment_table[seg].children[Opposite_side[back]];
    // The outside is a negative number too, so this test must come before the next one, which
    // would reject the good end of the tunnel.
    if (next == SEGMENT_OUTSIDE) break;
    // There are Highest_segment_index + 1 segments. With 10 of them, a tenth visit that still has
    // a neighbour ahead means the walk is going round in a loop.
    if (next < 0 || count > Highest_segment_index) return false;
    prev = seg;
    seg = next;
  }
  Endlevel_last_segment = seg;
  // The transition segment: count / 3 steps from the first.
  prev = start;
  seg = first;
  // Retraces the same path, so side_back_to cannot fail here. Ten segments give 3 steps and thus
  // the fourth segment; a tunnel of one or two gives the first.
  for (int i = 0; i < count / 3; i++) {
    const int next = Segment_table[seg].children[Opposite_side[side_back_to(seg, prev)]];
    prev = seg;
    seg = next;
  }
  Transition_segment = seg;
  return true;
}

void explode_guide_robots() {
  for (int i = 0; i <= Highest_object_index; i++) {
    object& o = Object_table[i];
    // The id is checked before it indexes Robot_info; a robot with an id out of range is passed
    // over.
    if (o.type != OBJECT_TYPE_ROBOT || o.id >= Num_robot_types || !Robot_info[o.id].companion)
      continue;
    explosion_create(o.segnum, &o.pos, F1_0 * 7 / 2, CLIP_GUIDE_EXPLOSION);
    o.flags |= OBJECT_FLAG_SHOULD_DIE;
  }
}

// A random offset scaled by k: (r - 0x3fff) x k.
fix random_offset(int k) { return (rand_next() - 0x3fff) * k; }

void chase_outer_explosion(object* ship) {
  Explosion_wait_outer -= Last_frame_time;
  if (Explosion_wait_outer >= 0) return;
  vector p;
  // The blast starts five ship sizes behind the ship, then is scattered sideways and up or down.
  vec_scale_add(&p, &ship->pos, &ship->orient.forward, -fix_mul(ship->size, 5 * F1_0));
  vec_scale_add_to(&p, &ship->orient.right, random_offset(15));
  vec_scale_add_to(&p, &ship->orient.up, random_offset(15));
  // The scattered point may lie in solid rock. Then there is no blast this time, but the wait
  // below starts anew all the same.
  const int seg = find_point_segment(&p, ship->segnum);
  if (seg != -1) {
    explosion_create(seg, &p, 20 * F1_0, CLIP_BIG_EXPLOSION);
    // The counter rises only when the random test fails, so at most six blasts in a row are
    // silent; the seventh has the sound for certain.
    if (rand_next() < 10000 || ++Chase_explosions_since_sound >= 7) {
      sound_link_to_position_simple(SOUND_BIG_EXPLOSION, seg, 0, &p, 0, F1_0);
      Chase_explosions_since_sound = 0;
    }
  }
  Explosion_wait_outer = rand_next() / 4 + 0x2000;
}

void explode_walls_ahead(object* ship) {
  Explosion_wait_walls -= Last_frame_time;
  if (Explosion_wait_walls >= 0) return;
  vector p;
  vec_copy_scale(&p, &ship->orient.right, random_offset(100));
  vec_scale_add_to(&p, &ship->orient.up, random_offset(100));
  vec_add_to(&p, &ship->pos);
  // The far end of the probe reaches further ahead while the view is still from the ship (factor
  // 200) than during the look back (60).
  vec_scale_add_to(&p, &ship->orient.forward,
                   rand_next() * (Endlevel_state == ENDLEVEL_FLYTHROUGH ? 200 : 60));
  const fvi_request q = {&ship->pos, &p, ship->segnum, 0, static_cast<int16_t>(object_number(ship)),
                         nullptr,    0};
  fvi_result hit;
  // Only a wall between the ship and the random point gets a blast, at the place where the line
  // meets it. A line that ends in open space gives none.
  if (fvi_find_intersection(&q, &hit) == FVI_HIT_WALL && hit.hit_segment != -1)
    explosion_create(hit.hit_segment, &hit.hit_point, (rand_next() + 0x8000) * 6,
                     CLIP_WALL_EXPLOSION);
  // The fixed part is 0x500, about 0.02 s, against 0x2000 (0.125 s) for the blasts behind the
  // ship, so walls burst far more often.
  Explosion_wait_walls = (rand_next() / 8 + 0xa00) / 2;
}

// Called each frame in ENDLEVEL_OUTSIDE until the ship has crossed the plane of the exit side.
// Setting Outside_mine then stops further calls and the blasts behind the ship.
void leave_mine(object* ship) {
  vector d;
  vec_sub(&d, &ship->pos, &Exit_side_point);
  // The product is positive only when the ship lies beyond the exit side in the direction the exit
  // faces.
  if (vec_dot(&d, &Exit_orient.forward) <= 0) return;
  Outside_mine = 1;
  const int n = explosion_create(Exit_segment, &Exit_side_point, 50 * F1_0, CLIP_BIG_EXPLOSION);
  if (n >= 0) {
    // The copy is stepped by endlevel_frame and drawn by the outside view, so the table's own
    // object is marked to die; otherwise the blast would exist twice. Without a free object there
    // is no copy, and Mine_destroyed stays 0.
    External_explosion = Object_table[n];
    External_explosion_start_life = External_explosion.lifeleft;
    External_explosion_playing = 1;
    Object_table[n].flags |= OBJECT_FLAG_SHOULD_DIE;
    Flash_light = 0;
  }
  sound_link_to_position_simple(SOUND_BIG_EXPLOSION, Exit_segment, 0, &Exit_side_point, 0,
                                F1_0 * 3 / 4);
}

void start_lookback(object* ship) {
  const int n = object_create(OBJECT_TYPE_CAMERA, 0, ship->segnum, &ship->pos, &ship->orient, 0,
                              CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  if (n < 0) {
    endlevel_log("Can't get object for endlevel sequence.  Aborting endlevel sequence.\n");
    endlevel_stop();
    return;
  }
  Endlevel_state = ENDLEVEL_LOOKBACK;
  Endlevel_camera = Viewer_object = &Object_table[n];
  cockpit_set_mode(COCKPIT_LETTERBOX);
  endlevel_flight& cam = Endlevel_flights[1];
  // The copy takes over the ship's angles, step and a first_time of 0, so the camera carries on
  // along the same course without a new start. obj must be replaced at once, or both records would
  // move the ship.
  cam = Endlevel_flights[0];
  cam.obj = Endlevel_camera;
  // 62.5 against the ship's 50 units a second: over the 2 seconds of the timer the camera gains up
  // to 25 units, besides the 7 it is placed ahead.
  cam.speed = Fly_speed * 5 / 4;
  cam.offset_frac = F1_0 / 4;
  vec_scale_add_to(&Endlevel_camera->pos, &Endlevel_camera->orient.forward, 7 * F1_0);
  Endlevel_timer = 2 * F1_0;
}

void turn_camera_round(object* ship) {
  Endlevel_state = ENDLEVEL_OUTSIDE;
  Endlevel_timer = 2 * F1_0;
  object* cam = Endlevel_camera;
  // Negating two axes and keeping up is a half turn about up. Negating forward alone would mirror
  // the picture.
  vec_scale(&cam->orient.forward, -F1_0);
  vec_scale(&cam->orient.right, -F1_0);
  angles cam_angles, exit_angles;
  matrix_to_angles(&cam_angles, &cam->orient);
  matrix_to_angles(&exit_angles, &Exit_orient);
  // Half the change for each of the 2 seconds, ending at the exit's bank with its sign reversed,
  // because the camera now faces the other way. Camera 0x1000 and exit 0x400 give -0xa00 a second,
  // and after two seconds -0x400.
  Endlevel_bank_rate = static_cast<fixang>(-(cam_angles.bank + exit_angles.bank) / 2);
  cam->control_type = ship->control_type = CONTROL_TYPE_NONE;
}

}  // namespace

void endlevel_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

int endlevel_play_movie() {
  // Secret levels have negative numbers and no letter, so they report no movie.
  if (Current_level < 1 || Current_level > EXIT_LETTER_LEVELS) return 0;
  // The last level reports its exit as shown without playing anything here, so the caller goes on
  // to finish the level rather than start the flight.
  if (Current_level == Mission_last_level && Main_hog_size != OEM_HOG_SIZE) return 1;
  char name[] = "esa.mve";
  // Only the third character changes: level 5 has the letter d and plays esd.mve.
  name[2] = Level_exit_letters[Current_level - 1];
  uint8_t saved[PALETTE_SIZE];
  std::memcpy(saved, Game_palette, sizeof saved);
  const int result = play_movie(name, single_player());
  // A demo goes on playing after the movie, so the game's screen mode and the palette saved above
  // are put back. In a normal game the level ends or changes view next.
  if (Demo_state == DEMO_STATE_PLAYBACK) {
    screen_mode_set(SCREEN_MODE_GAME);
    std::memcpy(Game_palette, saved, sizeof saved);
  }
  return result;
}

void endlevel_start() {
  if (Endlevel_state != ENDLEVEL_NONE || Endlevel_finishing) return;
  if (Demo_state == DEMO_STATE_RECORDING) Demo_state = DEMO_STATE_PAUSED;
  if (Demo_state == DEMO_STATE_PLAYBACK) {
    if (builtin_mission()) endlevel_play_movie();
    Palette_last_loaded[0] = '\0';
    return;
  }
  // A ship that is dead or about to be removed cannot fly out.
  if (Player_is_dead || (Local_player_object->flags & OBJECT_FLAG_SHOULD_DIE)) return;
  explode_guide_robots();
  Player_records[Player_num].homing_object_dist = -F1_0;
  rear_view_cancel();
  int movie_shown = 0;
  if (single_player() && builtin_mission()) movie_shown = endlevel_play_movie();
  // The tests run left to right, so the tunnel models are loaded only once everything else allows
  // the flight. A multiplayer game, a shown movie or missing exit data leads to the fade.
  if (single_player() && !movie_shown && Endlevel_data_loaded &&
      (Piggy_ham_version < 3 || gamedata_load_exit_tunnel_models()))
    endlevel_start_flythrough();
  else
    fade_and_finish();
}

void endlevel_start_flythrough() {
  object* ship = Local_player_object;
  const int exit_side = endlevel_find_exit_side(ship);
  // Both checks come before any state is changed, so a failure can finish the level with nothing
  // to undo.
  if (exit_side < 0 || !walk_tunnel(ship->segnum, exit_side)) {
    fade_and_finish();
    return;
  }
  Endlevel_saved_cockpit_mode = Cockpit_mode;
  Endlevel_state = ENDLEVEL_FLYTHROUGH;
  // With no movement or control of its own the ship is left alone by the object pass;
  // endlevel_flythrough_step sets its position and angles instead.
  ship->movement_type = MOVEMENT_TYPE_NONE;
  ship->control_type = CONTROL_TYPE_NONE;
  Game_suspend_flags |= SUSPEND_ROBOTS;
  Fly_speed = ENDLEVEL_FLY_SPEED;
  endlevel_flight& f = Endlevel_flights[0];
  // Clearing the record also sets offset_frac to 0, which keeps the ship on the middle line of the
  // tunnel.
  f = {};
  f.obj = ship;
  f.first_time = 1;
  f.speed = ENDLEVEL_FLY_SPEED;
  f.last_segment = ship->segnum;
  hud_message_add("%s", Game_text[TXT_LEAVING_THE_MINE]);
  External_explosion_playing = 0;
  Outside_mine = 0;
  Mine_destroyed = 0;
  Chase_explosions_since_sound = 0;
  Flash_light = F1_0;
}

// Needs Endlevel_saved_cockpit_mode from endlevel_start_flythrough. The state returns to NONE
// before the level is finished, while the flag in finish_level keeps a new sequence from starting.
void endlevel_stop() {
  Tmap_interpolation_mode = 0;
  screen_palette_fade_out(Game_palette, 32);
  cockpit_set_mode(Endlevel_saved_cockpit_mode);
  Endlevel_state = ENDLEVEL_NONE;
  finish_level();
}

void endlevel_frame() {
  object* ship = Local_player_object;
  // last_pos is kept across the object pass because endlevel_find_exit_side takes the direction of
  // motion from pos minus last_pos. If the pass made the two equal, no direction would be left.
  const vector last = ship->last_pos;
  objects_do_frame();
  ship->last_pos = last;

  if (External_explosion_playing) {
    External_explosion.lifeleft -= Last_frame_time;
    delayed_explosion_step(&External_explosion);
    // True from the first step that takes time off the copy; from then on the outside view draws
    // the destroyed exit model.
    if (External_explosion.lifeleft < External_explosion_start_life) Mine_destroyed = 1;
    if (External_explosion.flags & OBJECT_FLAG_SHOULD_DIE) External_explosion_playing = 0;
  }
  if (!Outside_mine) {
    if (Endlevel_state == ENDLEVEL_OUTSIDE) leave_mine(ship);
    chase_outer_explosion(ship);
  }
  if (Endlevel_state == ENDLEVEL_FLYTHROUGH || Endlevel_state == ENDLEVEL_LOOKBACK)
    explode_walls_ahead(ship);

  // A case that changes the state does so for the next call; the new state's movement does not run
  // in the same frame.
  switch (Endlevel_state) {
    case ENDLEVEL_FLYTHROUGH:
      endlevel_flythrough_step(0);
      if (ship->segnum != Transition_segment) break;
      // In a built-in mission the movie is asked for again at this point. A nonzero answer ends
      // the flight here, and 0 brings in the camera.
      if (builtin_mission() && endlevel_play_movie()) {
        endlevel_stop();
        break;
      }
      start_lookback(ship);
      break;
    case ENDLEVEL_LOOKBACK: {
      endlevel_flythrough_step(0);
      endlevel_flythrough_step(1);
      if (Endlevel_timer > 0) {
        Endlevel_timer -= Last_frame_time;
        // After the lead of 2 seconds the camera falls back to the ship's speed. This shows from
        // the next segment on, because the step is computed only on entering one.
        if (Endlevel_timer < 0) Endlevel_flights[1].speed = Endlevel_flights[0].speed;
      }
      const int seg = Endlevel_camera->segnum;
      if (seg == Exit_segment || seg == Endlevel_last_segment) turn_camera_round(ship);
      break;
    }
    case ENDLEVEL_OUTSIDE: {
      vec_scale_add_to(&ship->pos, &ship->orient.forward, fix_mul(Last_frame_time, Fly_speed));
      object* cam = Endlevel_camera;
      // The camera faces back at the mine, so a negative forward speed carries it outwards at
      // twice the ship's pace, while it sinks by a tenth of that pace.
      vec_scale_add_to(&cam->pos, &cam->orient.forward, fix_mul(Last_frame_time, -2 * Fly_speed));
      vec_scale_add_to(&cam->pos, &cam->orient.up, fix_mul(Last_frame_time, Fly_speed / -10));
      angles a;
      matrix_to_angles(&a, &cam->orient);
      a.bank = add16(a.bank, fix_mul(Endlevel_bank_rate, Last_frame_time));
      angles_to_matrix(&cam->orient, &a);
      Endlevel_timer -= Last_frame_time;
      if (Endlevel_timer < 0) {
        Endlevel_state = ENDLEVEL_STOPPED;
        // The chase in the next state works on angles kept between frames, so they are taken from
        // the ship's matrix once, here.
        matrix_to_angles(&Endlevel_player_angles, &ship->orient);
        Endlevel_timer = 3 * F1_0;
      }
      break;
    }
    case ENDLEVEL_STOPPED: {
      vector to_station;
      angles desired;
      // The direction is worked out anew each frame, since the ship keeps flying while it turns.
      vec_sub(&to_station, &Station_position, &ship->pos);
      vector_to_angles_normalize(&desired, &to_station);
      endlevel_chase_angles(&Endlevel_player_angles, &desired);
      angles_to_matrix(&ship->orient, &Endlevel_player_angles);
      vec_scale_add_to(&ship->pos, &ship->orient.forward, fix_mul(Last_frame_time, Fly_speed));
      Endlevel_timer -= Last_frame_time;
      if (Endlevel_timer < 0) endlevel_stop();
      break;
    }
    default: break;
  }
}

int endlevel_find_exit_side(const object* obj) {
  vector motion;
  vec_normalized_dir_quick(&motion, &obj->pos, &obj->last_pos);
  const int segnum = obj->segnum;
  const vector centre = segment_centre(segnum);
  // Products of unit vectors stay within -1.0 to 1.0, so starting at -2.0 lets even a side
  // straight behind win when it is the only one.
  fix best = -2 * F1_0;
  int best_side = -1;
  for (int s = MAX_SIDES_PER_SEGMENT - 1; s >= 0; s--) {
    if (Segment_table[segnum].children[s] == -1) continue;
    const vector sc = side_centre(segnum, s);
    vector d;
    vec_normalized_dir_quick(&d, &sc, &centre);
    fix dot = vec_dot(&d, &motion);
    // Products under 1/256 count as exactly sideways. Otherwise rounding noise such as 0x50
    // against -0x30 would decide between sides that are equally good.
    if (std::abs(dot) < 0x100) dot = 0;
    if (dot > best) {
      best = dot;
      best_side = s;
    }
  }
  return best_side;
}

fixang endlevel_angle_delta(fixang a, fixang b) {
  const fixang d0 = sub16(a, b), d1 = sub16(b, a);
  // Cut to 16 bits, the two differences are equal in size, so the strict comparison gives b - a.
  // Called with (from, to), the result therefore turns toward the second angle: 0x1000 and 0x3000
  // give 0x2000.
  return std::abs(static_cast<int>(d0)) < std::abs(static_cast<int>(d1)) ? d0 : d1;
}

void angles_add_scaled(angles* a, const vector* step, fix t) {
  a->pitch = add16(a->pitch, fix_mul(step->x, t));
  a->bank = add16(a->bank, fix_mul(step->z, t));
  a->heading = add16(a->heading, fix_mul(step->y, t));
}

int endlevel_chase_angles(angles* current, const angles* desired) {
  const fix max_turn = fix_mul(Last_frame_time, 0x1000);
  auto size = [](fixang d) { return std::abs(static_cast<int>(d)); };
  angles delta = {sub16(desired->pitch, current->pitch), sub16(desired->bank, current->bank),
                  sub16(desired->heading, current->heading)};
  // The same orientation written with other angles: half a turn minus the pitch, and half a turn
  // added to bank and heading. A pitch of 0x1000 becomes 0x7000.
  const angles alt = {sub16(static_cast<fixang>(-0x8000), current->pitch),
                      sub16(current->bank, static_cast<fixang>(-0x8000)),
                      sub16(current->heading, static_cast<fixang>(-0x8000))};
  const angles alt_delta = {sub16(desired->pitch, alt.pitch), sub16(desired->bank, alt.bank),
                            sub16(desired->heading, alt.heading)};
  // The form with the smaller total turn is chased. From 0, 0, 0 to pitch 0x7000 with bank and
  // heading at half a turn is 0x17000 directly, but only 0x1000 from the other form.
  if (size(alt_delta.pitch) + size(alt_delta.bank) + size(alt_delta.heading) <
      size(delta.pitch) + size(delta.bank) + size(delta.heading)) {
    *current = alt;
    delta = alt_delta;
  }
  int reached = 0;
  auto chase = [&](fixang& cur, fixang want, fixang d, int bit) {
    // A rest smaller than this frame's turn is taken whole, so the angle does not swing past its
    // goal. In a frame of 1/64 s the limit is 0x40: a rest of 0x30 arrives, one of 0x100 moves by
    // 0x40.
    if (size(d) < max_turn) {
      cur = want;
      reached |= bit;
    } else {
      cur = add16(cur, d > 0 ? max_turn : -max_turn);
    }
  };
  chase(current->pitch, desired->pitch, delta.pitch, 1);
  chase(current->bank, desired->bank, delta.bank, 2);
  chase(current->heading, desired->heading, delta.heading, 4);
  return reached;
}

// Moves one flight along its current straight course and, only on entering a new segment, works
// out the next course: a target on the exit side, the movement per second, and turn rates that
// finish as the target is reached.
void endlevel_flythrough_step(int n) {
  endlevel_flight& f = Endlevel_flights[n];
  object* obj = f.obj;
  const int old_seg = obj->segnum;
  // On the first call step and angle_step are not set yet, so the object stays put and only its
  // course is computed.
  if (!f.first_time) {
    vec_scale_add_to(&obj->pos, &f.step, Last_frame_time);
    angles_add_scaled(&f.angs, &f.angle_step, Last_frame_time);
    angles_to_matrix(&obj->orient, &f.angs);
  }
  object_update_segment(obj);
  if (!f.first_time && obj->segnum == old_seg) return;
  const int seg = obj->segnum;
  const segment& s = Segment_table[seg];
  int entry = -1, exit = -1;
  if (!f.first_time) {
    entry = side_back_to(seg, old_seg);
    if (entry >= 0) exit = Opposite_side[entry];
  }
  // The order protects the index: exit is known here whenever entry is not -1. A long frame may
  // skip a segment, leaving no side back to the old one; the direction of motion then decides.
  if (f.first_time || entry == -1 || s.children[exit] == -1) exit = endlevel_find_exit_side(obj);
  // No side with a neighbour: the flight keeps its course.
  if (exit < 0) {
    f.first_time = 0;
    return;
  }
  if (f.first_time) entry = 0;

  // Finds the side whose normal best matches the object's up. That normal becomes the up direction
  // of the wanted orientation, so the flight follows the tunnel's own roll.
  int up_side = 0;
  fix best = -F1_0;
  for (int i = 0; i < MAX_SIDES_PER_SEGMENT; i++) {
    const fix d = vec_dot(&s.sides[i].normals[0], &obj->orient.up);
    if (d > best) {
      best = d;
      up_side = i;
    }
  }

  vector target = side_centre(seg, exit);
  if (f.offset_frac) {
    int s0 = -1, s1 = -1;
    for (int i = 0; i < MAX_SIDES_PER_SEGMENT; i++) {
      // Leaves the two side walls, whose distance apart is the width.
      if (i == entry || i == exit || i == up_side || i == Opposite_side[up_side]) continue;
      if (s0 == -1) s0 = i;
      s1 = i;
    }
    fix dist = 0;
    if (s0 != -1) {
      const vector c0 = side_centre(seg, s0), c1 = side_centre(seg, s1);
      dist = fix_mul(vec_distance(&c0, &c1), f.offset_frac);
    }
    // The offset may grow by only one unit per segment, so the camera drifts aside gently: in a
    // tunnel 40 wide a quarter is 10, reached through 1, 2, 3 and so on. A narrower segment cuts
    // it at once.
    dist = std::min(dist, f.offset_dist + F1_0);
    f.offset_dist = dist;
    vec_scale_add_to(&target, &obj->orient.right, dist);
  }

  vec_sub(&f.step, &target, &obj->pos);
  const fix distance = vec_normalize_quick(&f.step);
  vec_scale(&f.step, f.speed);

  // Past the last segment the heading is that of its outside side.
  const int next = s.children[exit];
  const vector centre = segment_centre(seg);
  const vector ahead = next >= 0 ? segment_centre(next) : side_centre(seg, exit);
  vec_sub(&f.heading, &ahead, &centre);
  matrix desired_orient;
  vector_to_matrix(&desired_orient, &f.heading, &s.sides[up_side].normals[0], nullptr);
  angles desired;
  matrix_to_angles(&desired, &desired_orient);
  // Later segments go on from the angles the flight has been adding to.
  if (f.first_time) matrix_to_angles(&f.angs, &obj->orient);

  const fix time = fix_div(distance, f.speed);
  // Already at the target: there is no time to turn in and nothing to divide by, so the wanted
  // angles are taken at once.
  if (time == 0) {
    f.angs = desired;
    f.angle_step = Zero_vector;
  } else {
    auto rate = [&](fixang from, fixang to) {
      // 20 units at 50 a second take 0.4 s, so a turn of 0x1000 gives a rate of 0x2800. One of
      // 0x2000 would need 0x5000 and is held to 0x4000; the next segment starts from the angles
      // reached and makes up the rest.
      return std::clamp(fix_div(endlevel_angle_delta(from, to), time), -ENDLEVEL_MAX_ANGLE_STEP,
                        ENDLEVEL_MAX_ANGLE_STEP);
    };
    f.angle_step.x = rate(f.angs.pitch, desired.pitch);
    f.angle_step.z = rate(f.angs.bank, desired.bank);
    f.angle_step.y = rate(f.angs.heading, desired.heading);
  }
  f.last_segment = seg;
  f.first_time = 0;
}

void endlevel_render_mine_view(fix eye_offset) {
  object* viewer = Viewer_object;
  View_position = viewer->pos;
  if (viewer->type == OBJECT_TYPE_PLAYER)
    vec_scale_add_to(&View_position, &viewer->orient.forward, fix_mul(viewer->size, F1_0 * 3 / 4));
  if (eye_offset) vec_scale_add_to(&View_position, &viewer->orient.right, eye_offset);
  int start;
  if (Endlevel_state >= ENDLEVEL_OUTSIDE) {
    start = Exit_segment;
  } else {
    // The eye may already be in another segment than the object, and drawing must start from the
    // one that holds it. Where none is found, the object's own segment serves.
    start = find_point_segment(&View_position, viewer->segnum);
    if (start == -1) start = viewer->segnum;
  }
  matrix orient = viewer->orient;
  if (Endlevel_state == ENDLEVEL_LOOKBACK) {
    // The camera flies on ahead but looks back: a heading just under half a turn is applied to a
    // copy, so the orientation that steers its flight stays as it is.
    const angles turn = {0, 0, 0x7fff};
    matrix t;
    angles_to_matrix(&t, &turn);
    matrix_multiply(&orient, &viewer->orient, &t);
  }
  render3d_set_view(&View_position, &orient, Render_zoom);
  mine_render(start, eye_offset, 0);
}

void endlevel_render_frame(fix eye_offset) {
  render3d_frame_start();
  if (Endlevel_state < ENDLEVEL_OUTSIDE)
    endlevel_render_mine_view(eye_offset);
  else
    endlevel_render_outside(eye_offset);
  render3d_frame_end();
}
