// The frame step and the per-frame services of the player's ship.
#include "main/game/framestep.h"

#include <cstdlib>
#include <cstring>

#include "main/ai/ai.h"
#include "main/assets/weaponinfo.h"
#include "main/game/controls.h"
#include "main/game/debugkeys.h"
#include "main/game/flicker.h"
#include "main/game/gamekeys.h"
#include "main/game/gametime.h"
#include "main/game/levelstart.h"
#include "main/game/paleffect.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/slide.h"
#include "main/menus/demo.h"
#include "main/mine/effects.h"
#include "main/mine/objpass.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/mine/wallfx.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/render/render.h"
#include "main/weapons/collide.h"
#include "main/weapons/contact.h"
#include "main/weapons/damage.h"
#include "main/weapons/fire.h"
#include "main/weapons/fireball.h"
#include "main/weapons/laser.h"
#include "main/weapons/omega.h"
#include "main/weapons/reactor.h"
#include "main/weapons/select.h"
#include "main/weapons/shake.h"
#include "platform/digi.h"
#include "platform/timer.h"
#include "support/args.h"
#include "support/console.h"

int Primary_fire_count;
int Secondary_fire_count;
fix Next_primary_fire_time;
fix Next_secondary_fire_time;
fix Flare_next_fire_time;
fix Charge_cannon_charge;
// Zero means that no charge is waiting. Otherwise it is the moment at which the shot goes off
// unless held fire moves it on.
fix Charge_cannon_release_time;
fix Charge_cannon_sound_time;
fix Charge_cannon_next_sound_time;
int Headlight_low_energy_off;
// The control state and the fuel as they were last frame; afterburner_sound_frame compares against
// them to notice changes.
int Afterburner_sound_state;
fix Afterburner_sound_charge;

namespace {

constexpr int SOUND_CLOAK_OFF = 161;
constexpr int SOUND_INVULNERABILITY_OFF = 163;
constexpr int SOUND_AFTERBURNER_IGNITE = 247;
constexpr int SOUND_AFTERBURNER_PLAY = 248;
constexpr int SOUND_AMBIENT_LAVA = 222;
constexpr int SOUND_AMBIENT_WATER = 223;
constexpr int SOUND_CHARGE_CANNON_CHARGING = 34;
constexpr int SOUND_CHARGE_CANNON_OVERCHARGE = 11;
constexpr int FLARE_WEAPON_ID = 9;
constexpr fix POWER_LASTS = 30 * F1_0;  // cloak and invulnerability

player& local_player() { return Player_records[Player_num]; }

// The headlight drains 3/8 of an energy unit per second while on.
void headlight_drain() {
  player& p = local_player();
  constexpr uint32_t on = PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON;
  if ((p.flags & on) != on) return;
  // Multiplying before dividing keeps the fraction: a frame of one second takes exactly 3/8 of a
  // unit.
  p.energy -= (3 * Last_frame_time) / 8;
  if (p.energy < 10 * F1_0) {
    // The light is switched off once on falling below 10 units. The player may turn it on again
    // and run it down to zero; the latch is armed again only when energy is back at 10 or more.
    if (!Headlight_low_energy_off) {
      p.flags &= ~PLAYER_FLAG_HEADLIGHT_ON;
      Headlight_low_energy_off = 1;
    }
  } else {
    Headlight_low_energy_off = 0;
  }
  if (p.energy <= 0) {
    p.energy = 0;
    p.flags &= ~PLAYER_FLAG_HEADLIGHT_ON;
  }
}

void game_clock_advance() {
  const fix before = GameTime;
  // Added as unsigned because signed overflow is undefined. A sum that wraps comes out negative
  // and is caught by the reset below.
  GameTime =
      static_cast<fix>(static_cast<uint32_t>(GameTime) + static_cast<uint32_t>(Last_frame_time));
  if (GameTime / F1_0 / 10 != before / F1_0 / 10)
    console_print(LOG_DEBUG, "Gametime = %d secs\n", GameTime / F1_0);
  if (GameTime < 0 || GameTime > GAME_TIME_LIMIT) {
    GameTime = Last_frame_time;
    console_print(LOG_DEBUG, "GameTime reset to 0\n");
  }
}

// Must run after primary_fire_request_frame. With a frame time of 1000, held fire sets the release
// to GameTime + 501 while t is GameTime + 500, so the shot waits. Once fire is let go, the next
// frame's t has passed that moment and one shot is asked for.
void charge_cannon_release() {
  if (!Charge_cannon_release_time) return;
  // Choosing another weapon cancels the waiting shot.
  if (Primary_weapon_selected != PRIMARY_SLOT_CHARGE_CANNON) {
    Charge_cannon_release_time = 0;
    return;
  }
  const fix t = GameTime + Last_frame_time / 2;
  if (Charge_cannon_release_time <= t) {
    Charge_cannon_release_time = 0;
    Primary_fire_count = 1;
    return;
  }
  // Keeps game_frame_step from firing while the charge is still building.
  Primary_fire_count = 0;
  object* ship = Local_player_object;
  // Subtracting 0x4000 centres the random number, so the ship is shaken both ways.
  ship->mtype.phys_info.rotvel.x += (rand_next() - 0x4000) / 8;
  ship->mtype.phys_info.rotvel.z += (rand_next() - 0x4000) / 8;
  vector direction;
  random_unit_vector(&direction);
  // The kick is 4 up to a charge of two seconds and then four times the charge, so three seconds
  // give 12.
  object_apply_impulse(ship, &direction,
                       Charge_cannon_charge <= 2 * F1_0 ? 4 * F1_0 : 4 * Charge_cannon_charge);
}

bool playing_back() { return Demo_state == DEMO_STATE_PLAYBACK; }

}  // namespace

// The upper bound covers a clock reset. A next time of 32000 left over when the clock falls back
// to 0 is far more than two seconds ahead, so it is ignored and does not block the gun.
int primary_fire_ready() {
  if (Player_dying) return 0;
  return GameTime >= Next_primary_fire_time || Next_primary_fire_time >= GameTime + 2 * F1_0 ? 1
                                                                                             : 0;
}

int secondary_fire_ready() {
  return Next_secondary_fire_time > GameTime && Next_secondary_fire_time < GameTime + 5 * F1_0 ? 0
                                                                                               : 1;
}

// Not a plain query: a positive answer also books the next flare. With too little energy for one,
// the answer is still 1 but the next wait is two seconds instead of a quarter.
int flare_fire_ready() {
  if (Flare_next_fire_time > GameTime && Flare_next_fire_time < GameTime + 2 * F1_0) return 0;
  const fix cost =
      FLARE_WEAPON_ID < Num_weapon_types ? Weapon_info[FLARE_WEAPON_ID].energy_per_volley : 0;
  Flare_next_fire_time = GameTime + (local_player().energy < cost ? 2 * F1_0 : F1_0 / 4);
  return 1;
}

void cloak_timeout_frame() {
  for (int i = 0; i < Player_count && i < MAX_PLAYERS; i++) {
    player& p = Player_records[i];
    if ((p.flags & PLAYER_FLAG_CLOAKED) && timer_elapsed(GameTime, p.cloak_time) > POWER_LASTS) {
      p.flags &= ~PLAYER_FLAG_CLOAKED;
      // Cloaks run out for all players, but only the local player hears it.
      if (i == Player_num) sound_play(SOUND_CLOAK_OFF, F1_0);
    }
  }
}

void invulnerability_timeout_frame() {
  player& p = local_player();
  if ((p.flags & PLAYER_FLAG_INVULNERABLE) &&
      timer_elapsed(GameTime, p.invulnerable_time) > POWER_LASTS) {
    p.flags &= ~PLAYER_FLAG_INVULNERABLE;
    sound_play(SOUND_INVULNERABILITY_OFF, F1_0);
    console_print(LOG_DEBUG, " --- You have been DE-INVULNERABLEIZED! ---\n");
  }
}

void afterburner_sound_frame() {
  player& p = local_player();
  const int ship = object_number(Local_player_object);
  const int state = Current_controls.afterburner_state;
  // Without the device the fuel is zero, which the test below sees as running out and so ends a
  // playing burn sound.
  if (!(p.flags & PLAYER_FLAG_AFTERBURNER)) Afterburner_fuel = 0;
  if (Endlevel_state || Player_dying) sound_kill_for_object(ship);
  // Acts on a change only: the control changed while last frame had fuel, or the fuel ran out
  // during a burn. A steady burn leaves its looping sound alone.
  if ((state != Afterburner_sound_state && Afterburner_sound_charge) ||
      (Afterburner_sound_state && Afterburner_sound_charge && !Afterburner_fuel)) {
    if (Afterburner_fuel && state && (p.flags & PLAYER_FLAG_AFTERBURNER)) {
      const bool high = Sound_sample_rate == 22050;
      sound_link_to_object(SOUND_AFTERBURNER_IGNITE, ship, 1, F1_0, 256 * F1_0,
                           high ? 32027 : 16013, high ? 48452 : 24226);
    } else {
      sound_kill_for_object(ship);
      sound_link_to_object_simple(SOUND_AFTERBURNER_PLAY, ship, 0, F1_0, 256 * F1_0);
      console_print(LOG_DEBUG, "Killing afterburner sound\n");
    }
  }
  // Saved last, because the comparisons above need the previous frame's values.
  Afterburner_sound_state = state;
  Afterburner_sound_charge = Afterburner_fuel;
}

void ambient_sound_frame() {
  const int segnum = Local_player_object->segnum;
  if (segnum < 0 || segnum >= MAX_SEGMENTS) return;
  const uint8_t flags = Segment_extras[segnum].ambient;
  int sound;
  if (flags & AMBIENT_LAVA)
    sound = (flags & AMBIENT_WATER) && (rand_next() & 1) ? SOUND_AMBIENT_WATER : SOUND_AMBIENT_LAVA;
  else if (flags & AMBIENT_WATER)
    sound = SOUND_AMBIENT_WATER;
  else
    return;
  // The draw times 8 spans about four seconds, so the chance is the frame time over four seconds.
  // That is one sound in four seconds on average at any frame rate. The volume lies between half
  // and full.
  if (rand_next() * 8 < Last_frame_time) sound_play(sound, rand_next() + 0x8000);
}

void primary_fire_request_frame() {
  player& p = local_player();
  const int weapon = Primary_slot_weapon_id[Primary_weapon_selected % 10];
  // The press count catches a tap that was let go before this frame read the controls.
  if (Current_controls.fire_primary_state || Current_controls.fire_primary_down_count)
    Primary_fire_count += weapon < Num_weapon_types ? Weapon_info[weapon].shots_per_fire : 0;
  if (Primary_weapon_selected != PRIMARY_SLOT_CHARGE_CANNON || !Primary_fire_count) return;
  // Two units are needed to begin a charge, but a charge already under way may use up what is
  // left.
  if (p.energy < 2 * F1_0 && !Charge_cannon_release_time) {
    Primary_fire_count = 0;
    return;
  }
  // The first frame pays two units at once; after that, holding costs one unit per second.
  if (Charge_cannon_charge == 0) p.energy -= 2 * F1_0;
  Charge_cannon_charge += Last_frame_time;
  p.energy -= Last_frame_time;
  if (p.energy <= 0) {
    p.energy = 0;
    // A release time already in the past makes charge_cannon_release fire later in this same
    // frame.
    Charge_cannon_release_time = GameTime - 1;
  } else {
    Charge_cannon_release_time = GameTime + Last_frame_time / 2 + 1;
  }
  const int v = Charge_cannon_charge >> 11;
  if (Charge_cannon_charge < 2 * F1_0)
    palette_effect_add(v, 0, v);
  else
    palette_effect_add(v, v, 0);
  // A sound time ahead of the clock means the clock was reset; without this the cannon could stay
  // silent for hours.
  if (GameTime < Charge_cannon_sound_time)
    Charge_cannon_sound_time = Charge_cannon_next_sound_time = GameTime;
  if (Charge_cannon_next_sound_time < GameTime) {
    if (Charge_cannon_charge <= 2 * F1_0) {
      ai_raise_awareness(Local_player_object, 4);
      sound_play(SOUND_CHARGE_CANNON_CHARGING, F1_0);
    } else {
      sound_play(SOUND_CHARGE_CANNON_OVERCHARGE, F1_0);
      // Holding on past two seconds hurts the ship by up to nearly two units with each warning
      // sound.
      damage_player(Local_player_object, Local_player_object, rand_next() * 4);
    }
    Charge_cannon_sound_time = GameTime;
    // The next sound comes after an eighth to a quarter of a second.
    Charge_cannon_next_sound_time = GameTime + rand_next() / 4 + 0x2000;
  }
}

void powerup_pickup_check(object* ship, int objnum) {
  object* powerup = &Object_table[objnum];
  if (powerup->flags & OBJECT_FLAG_SHOULD_DIE) return;
  // The reach is twice the sum of the radii, so a powerup is taken before it is touched: sizes 4
  // and 3 give a reach of 14.
  if (vec_distance_quick(&powerup->pos, &ship->pos) >= 2 * (ship->size + powerup->size)) return;
  player_powerup_collision(ship, powerup);
}

void powerup_pickup_frame() {
  object* ship = Local_player_object;
  if (ship->segnum < 0 || ship->segnum > Highest_segment_index) return;
  // A list cut short by a bad link ends the walk instead of looping.
  int guard = MAX_OBJECTS;
  for (int n = Segment_table[ship->segnum].objects; n >= 0 && n < MAX_OBJECTS && guard-- > 0;) {
    // Read before the pickup, which may change the object and its links.
    const int next = Object_table[n].next;
    if (Object_table[n].type == OBJECT_TYPE_POWERUP) powerup_pickup_check(ship, n);
    n = next;
  }
}

// Runs one frame in a fixed order: timers and effects, the picture, the new frame time, controls,
// clock, and then the mine and its objects. The picture therefore shows the state left by the
// previous step. The level's end sequence and demo playback each replace the later part with a
// shorter one.
void game_frame_step(int render, int read) {
  player& p = local_player();
  if (args_find("-invulnerability")) p.flags |= PLAYER_FLAG_INVULNERABLE;
  player_update_times();
  palette_effect_frame();
  afterburner_sound_frame();
  cloak_timeout_frame();
  invulnerability_timeout_frame();
  stuck_objects_expire_one();
  ai_track_player_position();
  boss_killed_delay_frame();
  headlight_drain();
  if (render) {
    if (Cockpit_relayout_pending) {
      cockpit_window_setup();
      Cockpit_relayout_pending = 0;
    }
    frame_render();
    if (Movie_capture_on) movie_frame_capture();
  }
  frame_time_update();
  player_death_frame();
  if (!playing_back()) reactor_destroyed_frame();
  smart_mine_proximity_check();
  mine_shake_per_frame();
  ambient_sound_frame();
  if (read)
    game_controls_frame();
  else
    std::memset(&Current_controls, 0, sizeof Current_controls);
  game_clock_advance();
  sound_objects_update();
  if (Endlevel_state) {
    endlevel_frame();
    powerup_pickup_frame();
    animate_effect_clips();
    return;
  }
  if (!playing_back()) wall_explosions_step();
  if (!playing_back() || Demo_vcr_state != DEMO_VCR_PAUSE) {
    animate_effect_clips();
    walls_per_frame();
    trigger_timers_tick();
  }
  if (Reactor_destroyed && Demo_state == DEMO_STATE_RECORDING) demo_record_reactor_countdown();
  mine_flash_light_step();
  if (playing_back()) {
    demo_playback_frame();
    // demo_playback_frame can itself end playback, so the state is tested again after it.
    if (!playing_back()) restart_point_jump();
  } else {
    p.homing_object_dist = -1;
    objects_do_frame();
    powerup_pickup_frame();
    // Moving objects or picking one up may have started the end sequence, and the rest of the step
    // is then skipped.
    if (Endlevel_state) return;
    stations_frame();
    ai_frame_bookkeeping();
    if (Player_dying)
      Secondary_fire_count = 0;
    else if (primary_fire_ready())
      primary_fire_request_frame();
    charge_cannon_release();
    if (Primary_fire_count) {
      // The call returns how many of the requested shots it used up; the rest wait for later
      // frames, and the count is held at 0 or above.
      Primary_fire_count -= player_primary_fire_frame();
      if (Primary_fire_count < 0) Primary_fire_count = 0;
    }
  }
  if (Ship_appear_pending) {
    player_appear_effect(Local_player_object);
    Ship_appear_pending = 0;
  }
  omega_charge_update();
  slide_textures_frame();
  flicker_lights_frame();
}
