// The reactor: its set-up, its guns, its destruction and the countdown.
#include "main/weapons/reactor.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "graphics/draw.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/ai/ai.h"
#include "main/ai/aimove.h"
#include "main/ai/awareness.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/mine/level.h"
#include "main/mine/objpass.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/weapons/laser.h"
#include "platform/digi.h"
#include "support/cfile.h"
#include "support/console.h"

// Seconds of countdown, indexed by Skill_level; reactor_countdown_length uses the table only for
// levels that keep REACTOR_DEFAULT_TIME.
const int Reactor_countdown_by_skill[5] = {90, 60, 45, 35, 30};

int Reactor_present;
// While this and Reactor_player_visible are both 0 the reactor waits; either one being nonzero
// lets reactor_frame aim and fire.
int Reactor_player_seen;
int Reactor_player_visible;
// Counts down by the frame time; a volley needs it below 0, so a reactor that has just woken with
// 0 fires on a later frame.
fix Reactor_fire_timer;
int Reactor_gun_count;
// Gun positions and directions in mine coordinates, worked out once by reactor_level_setup, so
// they hold only while the reactor neither moves nor turns.
vector Reactor_gun_points[MAX_REACTOR_GUNS];
vector Reactor_gun_dirs[MAX_REACTOR_GUNS];
fix Reactor_last_look_time;
int Dead_reactor_objnum = -1;

int Reactor_destroyed;
fix Reactor_countdown_timer;
// Whole seconds as announced, -1 until the first countdown frame; the small blasts need it above
// 0.
int Reactor_seconds_left = -1;
int Reactor_countdown_total;

namespace {

constexpr fix WAKE_DISTANCE = 200 * F1_0;
constexpr fix LOOK_DISTANCE = 120 * F1_0;
constexpr fix FORGET_DISTANCE = 300 * F1_0;
constexpr fix LOOK_INTERVAL = 5 * F1_0;
// The reactor fires on at the ship for this long after it was destroyed.
constexpr fix FIRE_AFTER_DEATH = 2 * F1_0;
constexpr fix EXTRA_SHOT_SPREAD = 0x2AAA;  // 1/6
constexpr int EXTRA_SHOTS_MAX = 4;
// Added before cutting to whole seconds, so 10 lasts from just under 11.125 s down to 9.125 s
// minus a hair less than the next step: at 9.125 the sum is exactly 10.0, just below it the number
// becomes 9.
constexpr fix SECONDS_ROUNDING = 7 * F1_0 / 8;
constexpr fix WARNING_TIME = 0xCC000;  // 12.75 s
constexpr fix SIREN_INTERVAL = 42598;  // 0.65 s
constexpr int SIREN_QUIET_SECONDS = 5;
constexpr fix COUNTDOWN_VOLUME = 3 * F1_0;
// The white-out grows 16 steps a second past zero; past 64 the player dies.
constexpr int FLASH_PER_SECOND = 16;
constexpr int FLASH_DEATH = 64;
constexpr int SHAKE_SECONDS = 16;
constexpr fix SHAKE_BASE = 0x3000;  // 0.1875
// Small blasts at the dead reactor: the chance per frame is 4 x the frame
// time (in the generator's range), about eight a second.
constexpr int BLAST_CHANCE_PER_TIME = 4;

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

// Ids past the table use its last type; null means no types are loaded, and callers must handle
// that.
const reactor_info* reactor_type(const object* reactor) {
  if (Num_reactor_types <= 0) return nullptr;
  return &Reactor_info[std::min<int>(reactor->id, Num_reactor_types - 1)];
}

// The sight test from the reactor's centre along v (towards the ship).
int reactor_sees_player(object* reactor, const vector* v) {
  return player_visibility_from_point(reactor, &reactor->pos, 0, v);
}

// A reactor in a segment without any neighbour never wakes, because reactor_frame asks this before
// its sight test.
bool segment_has_neighbour(const segment* seg) {
  for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++)
    if (seg->children[s] >= 0) return true;
  return false;
}

int level_reactor_time() { return std::clamp(Reactor_explosion_time, 0, REACTOR_TIME_MAX); }

// Fires one aimed shot and perhaps some stray ones, then sets the fire timer. A target beyond
// FORGET_DISTANCE clears both player flags instead, which sends reactor_frame back to waiting.
void fire_volley(object* reactor, int gun, const vector* target) {
  vector v;
  const fix dist = vec_normalized_dir_quick(&v, target, &Reactor_gun_points[gun]);
  if (dist > FORGET_DISTANCE) {
    Reactor_player_seen = 0;
    Reactor_player_visible = 0;
    return;
  }
  const int objnum = object_number(reactor);
  weapon_create_checked(&v, &Reactor_gun_points[gun], objnum, REACTOR_WEAPON, 1);
  // Deeper levels add shots, each a little astray.
  const fix chance = F1_0 / (std::abs(Current_level) / 4 + 2);
  for (int n = 0; n < EXTRA_SHOTS_MAX && rand_next() > chance; n++) {
    vector r;
    random_unit_vector(&r);
    // The offset is added to the previous shot's direction, so the straying builds up from shot to
    // shot; normalizing brings the vector back to about unit length.
    vec_scale_add_to(&v, &r, EXTRA_SHOT_SPREAD);
    vec_normalize_quick(&v);
    weapon_create_checked(&v, &Reactor_gun_points[gun], objnum, REACTOR_WEAPON, 0);
  }
  // Skill 0 waits 1.25 + 0.5 = 1.75 s between volleys and skill 4 waits 0.25 s; multiplayer games
  // double both.
  Reactor_fire_timer = (5 - Skill_level) * F1_0 / 4;
  if (Skill_level == 0) Reactor_fire_timer += F0_5;
  if (multiplayer()) Reactor_fire_timer *= 2;
}

void countdown_shake() {
  const int s = std::min(Reactor_seconds_left, SHAKE_SECONDS);
  const fix f = (SHAKE_SECONDS - s) * F1_0 / 32 + SHAKE_BASE;
  const int div = Skill_level == 0 ? 4 : 1;
  vector& rv = Local_player_object->mtype.phys_info.rotvel;
  rv.x += fix_mul(rand_next() - 0x4000, f) / div;
  rv.z += fix_mul(rand_next() - 0x4000, f) / div;
}

// Past zero: the screen whitens; past the limit the player dies in the mine.
void countdown_white_out(fix old) {
  // The old time is above 0 only on the frame that crosses zero, so the blast sounds once.
  if (old > 0) sound_play(SOUND_MINE_BLAST, F1_0);
  // Two seconds past zero give 32, and the limit of 64 is passed a little after four seconds. The
  // product is taken in 64 bits so that it cannot overflow a fix.
  const int flash =
      static_cast<int>(-static_cast<int64_t>(Reactor_countdown_timer) * FLASH_PER_SECOND >> 16);
  Palette_effect_red = Palette_effect_green = Palette_effect_blue = flash;
  if (flash <= FLASH_DEATH) return;
  if (canvas_select(nullptr)) canvas_clear(palette_closest_color(62, 62, 62));
  cockpit_redraw_request();
  palette_effects_clear();
  player_handle_death();
}

}  // namespace

// The first argument is ignored and text past 1023 characters is cut. The finished text goes out
// through "%s", so a percent sign in it is not read as a format again.
void reactor_log(int, const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  console_print(LOG_DEBUG, "%s", text);
}

// A strength of -1 means the level sets none, and the level number decides: level 10 gives 14 x 50
// = 700, level -2 gives 200 + 300 = 500.
fix reactor_level_shields() {
  if (Reactor_strength != -1) return std::clamp(Reactor_strength, 0, REACTOR_STRENGTH_MAX) * F1_0;
  if (Current_level >= 0) return (Current_level + 4) * 50 * F1_0;
  return 200 * F1_0 - Current_level * 150 * F1_0;
}

// A level's own time is stretched for lower skills: a non-default 40 s becomes 120 s at skill 0,
// 80 s at skill 2 and stays 40 s at skill 4.
int reactor_countdown_length() {
  const int t = level_reactor_time();
  if (t == REACTOR_DEFAULT_TIME) return Reactor_countdown_by_skill[std::clamp(Skill_level, 0, 4)];
  return t + (4 - Skill_level) * t / 2;
}

// True on the last level of the built-in mission, in single player or with multiplayer robots. The
// timer then stands still, and shaking, sounds and white-out are skipped with it.
int reactor_countdown_held() {
  if (mission_reduced_edition() || Mission_current_index < 0 ||
      Mission_current_index != Builtin_mission_num || Current_level != Mission_last_level)
    return 0;
  return !multiplayer() || (Game_mode_flags & GAME_MODE_MULTI_ROBOTS);
}

// The transposed orientation turns model coordinates into mine coordinates; the point is also
// moved by the reactor's position, the direction only turned. Without a type or with a gun number
// out of range, the reactor's centre and forward direction stand in.
void reactor_compute_gun_point(vector* point, vector* dir, const object* reactor, int gun) {
  const reactor_info* r = reactor_type(reactor);
  if (!r || gun < 0 || gun >= MAX_REACTOR_GUNS) {
    *point = reactor->pos;
    *dir = reactor->orient.forward;
    return;
  }
  matrix m;
  matrix_copy_transpose(&m, &reactor->orient);
  vec_rotate(point, &r->gun_points[gun], &m);
  vec_add_to(point, &reactor->pos);
  vec_rotate(dir, &r->gun_dirs[gun], &m);
}

// Picks the gun whose direction has the largest dot product with the direction to the target; on a
// tie the first wins. The result is -1 when there are no guns or the target lies behind every one
// of them. Points, directions and target must share one coordinate system.
int reactor_best_gun(int count, const vector* points, const vector* dirs, const vector* target) {
  if (count <= 0) return -1;
  int best = -1;
  fix best_dot = -2 * F1_0;
  for (int i = 0; i < count; i++) {
    vector v;
    vec_normalized_dir_quick(&v, target, &points[i]);
    const fix dot = vec_dot(&dirs[i], &v);
    if (dot > best_dot) {
      best_dot = dot;
      best = i;
    }
  }
  return best_dot < 0 ? -1 : best;
}

// Needs the level's objects, Current_level and the game mode in place, as the shields and the
// choice between boss and reactor depend on them. The first reactor and the first boss count;
// further ones are only logged.
void reactor_level_setup() {
  int reactor = -1, boss = -1;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_REACTOR) {
      if (reactor == -1)
        reactor = i;
      else
        reactor_log(1, "Warning: Two or more control centers including %i and %i\n", i, reactor);
    }
    if (o.type == OBJECT_TYPE_ROBOT && o.id < Num_robot_types && Robot_info[o.id].boss_flag) {
      if (boss == -1)
        boss = i;
      else
        reactor_log(1, "Warning: Two or more bosses including %i and %i\n", i, boss);
    }
  }
  Reactor_present = 0;
  Reactor_gun_count = 0;
  // A boss takes the reactor's place, so the reactor becomes an undrawn ghost and Reactor_present
  // stays 0. In multiplayer without robots the boss is disregarded and the reactor stays.
  if (boss != -1 && (!multiplayer() || (Game_mode_flags & GAME_MODE_MULTI_ROBOTS))) {
    if (reactor != -1) {
      Object_table[reactor].type = OBJECT_TYPE_GHOST;
      Object_table[reactor].render_type = RENDER_TYPE_NONE;
    }
  } else if (reactor != -1) {
    object* r = &Object_table[reactor];
    const reactor_info* type = reactor_type(r);
    Reactor_gun_count = type ? std::clamp<int>(type->n_guns, 0, MAX_REACTOR_GUNS) : 0;
    for (int g = 0; g < Reactor_gun_count; g++)
      reactor_compute_gun_point(&Reactor_gun_points[g], &Reactor_gun_dirs[g], r, g);
    Reactor_present = 1;
    r->shields = reactor_level_shields();
  }
  Reactor_player_seen = 0;
  Reactor_player_visible = 0;
  Reactor_fire_timer = 0;
  Dead_reactor_objnum = -1;
  Reactor_seconds_left = -1;
}

// Waiting, it looks for the ship on every eighth frame; awake, it looks again every LOOK_INTERVAL
// and fires whenever the timer has run below 0.
void reactor_frame(object* reactor) {
  if (!Reactor_present || !Robots_may_fire) return;
  const object* ship = Local_player_object;
  if (!Reactor_player_seen && !Reactor_player_visible) {
    if (Frames_rendered % 8 != 0) return;
    if (multiplayer()) Ai_target_position = ship->pos;
    if (!segment_has_neighbour(&Segment_table[reactor->segnum])) return;
    vector v;
    if (vec_normalized_dir_quick(&v, &ship->pos, &reactor->pos) < WAKE_DISTANCE) {
      Reactor_player_visible = reactor_sees_player(reactor, &v);
      Reactor_fire_timer = 0;
    }
    return;
  }
  // The second test catches a game clock that was set back, which would otherwise hold up the next
  // look until the old time was reached again.
  if (Reactor_last_look_time + LOOK_INTERVAL < GameTime || GameTime < Reactor_last_look_time) {
    Reactor_last_look_time = GameTime;
    vector v;
    // Beyond LOOK_DISTANCE the flags stay as they are, so an awake reactor keeps firing until
    // fire_volley finds the target past FORGET_DISTANCE.
    if (vec_normalized_dir_quick(&v, &ship->pos, &reactor->pos) < LOOK_DISTANCE) {
      Reactor_player_visible = reactor_sees_player(reactor, &v);
      if (!Reactor_player_visible) Reactor_player_seen = 0;
    }
  }
  const bool may_hit = !Player_dying || GameTime <= Death_start_time + FIRE_AFTER_DEATH;
  if (Reactor_fire_timer < 0 && may_hit) {
    // A cloaked ship is not aimed at directly; the shots go to the position held in
    // Ai_target_position.
    const vector target =
        Player_records[Player_num].flags & PLAYER_FLAG_CLOAKED ? Ai_target_position : ship->pos;
    const int gun =
        reactor_best_gun(Reactor_gun_count, Reactor_gun_points, Reactor_gun_dirs, &target);
    // With no gun facing the target the timer stays below 0, so the choice is tried again on the
    // next frame.
    if (gun != -1) fire_volley(reactor, gun, &target);
    return;
  }
  Reactor_fire_timer -= Last_frame_time;
}

// Toggles the linked walls and starts the countdown. With multiplayer robots a repeated call
// returns at once, since it would toggle the walls back and restart the timer. The reactor may be
// null; then no object is recorded for the small blasts.
void reactor_destroyed(object* reactor) {
  if ((Game_mode_flags & GAME_MODE_MULTI_ROBOTS) && Reactor_destroyed) return;
  const int links = std::clamp<int>(Reactor_triggers.num_links, 0, MAX_WALLS_PER_LINK);
  for (int i = 0; i < links; i++) wall_toggle(Reactor_triggers.seg[i], Reactor_triggers.side[i]);
  Reactor_destroyed = 1;
  if (Current_level < 0) {
    const int r = cfile_delete("secret.sgc");
    reactor_log(0, "Deleting secret.sgc, return value = %i\n", r);
  }
  Reactor_countdown_total = reactor_countdown_length();
  Reactor_countdown_timer = Reactor_countdown_total * F1_0;
  if (Reactor_present && reactor) Dead_reactor_objnum = object_number(reactor);
}

// Adds time to a running countdown: a level time of 40 adds 80 s at skill 0 and 40 s at skill 4.
// The sum is made in 64 bits and capped before it goes back into a fix.
void reactor_countdown_extend() {
  reactor_log(0, "Mucking with reactor countdown time.\n");
  if (!Reactor_destroyed) return;
  const int t = level_reactor_time();
  const int64_t timer = static_cast<int64_t>(Reactor_countdown_timer) +
                        static_cast<int64_t>(t + (4 - Skill_level) * t / 4) * F1_0;
  Reactor_countdown_timer = static_cast<fix>(std::min<int64_t>(timer, REACTOR_COUNTDOWN_MAX));
  // The total lands more than one second above the timer, so the elapsed time that the siren test
  // computes stays positive.
  Reactor_countdown_total = f2i(Reactor_countdown_timer) + 2;
}

void reactor_destroyed_frame() {
  // The object slot is checked because the dead reactor's object may be gone while its number is
  // still stored.
  if (Dead_reactor_objnum != -1 && Reactor_seconds_left > 0 && object_in_use(Dead_reactor_objnum) &&
      rand_next() < BLAST_CHANCE_PER_TIME * Last_frame_time)
    object_spawn_small_explosion(&Object_table[Dead_reactor_objnum], F1_0, 1);
  if (Reactor_destroyed && Endlevel_state == 0) reactor_countdown_frame();
}

void reactor_countdown_frame() {
  if (!Reactor_destroyed || reactor_countdown_held()) return;
  countdown_shake();
  const fix old = Reactor_countdown_timer;
  Reactor_countdown_timer -= Real_frame_time;
  Reactor_seconds_left = f2i(Reactor_countdown_timer + SECONDS_ROUNDING);
  // Comparing the times before and after the step plays the warning once, on the frame that
  // crosses the mark, whatever the frame rate.
  if (old > WARNING_TIME && Reactor_countdown_timer <= WARNING_TIME)
    sound_play(SOUND_COUNTDOWN_WARNING, COUNTDOWN_VOLUME);
  // Sounds are tied to a change of the rounded second: the voice speaks 9 down to 0, and the start
  // sound comes at the first change, for a total of 45 when 44 is reached.
  if (f2i(old + SECONDS_ROUNDING) != Reactor_seconds_left) {
    if (Reactor_seconds_left >= 0 && Reactor_seconds_left < 10)
      sound_play(SOUND_COUNTDOWN_VOICE + Reactor_seconds_left, COUNTDOWN_VOLUME);
    if (Reactor_seconds_left == Reactor_countdown_total - 1)
      sound_play(SOUND_COUNTDOWN_START, COUNTDOWN_VOLUME);
  }
  if (Reactor_countdown_timer > 0) {
    const fix total = Reactor_countdown_total * F1_0;
    // Elapsed time divided by the interval counts whole siren periods, and a changed count means
    // one has just ended. With a total of 45 the siren stays silent until 39 seconds are left.
    if ((total - old) / SIREN_INTERVAL != (total - Reactor_countdown_timer) / SIREN_INTERVAL &&
        Reactor_seconds_left < Reactor_countdown_total - SIREN_QUIET_SECONDS)
      sound_play(SOUND_COUNTDOWN_SIREN, COUNTDOWN_VOLUME);
  } else {
    countdown_white_out(old);
  }
}
