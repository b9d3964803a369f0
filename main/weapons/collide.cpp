// Collisions between objects, and weapons blowing up breakable overlays.
#include "main/weapons/collide.h"

#include <cstdarg>
#include <cstring>

#include "main/ai/ai.h"
#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/menus/demo.h"
#include "main/mine/lighting.h"
#include "main/mine/physics.h"
#include "main/mine/soundobj.h"
#include "main/mine/wall.h"
#include "main/weapons/contact.h"
#include "main/weapons/damage.h"
#include "main/weapons/fireball.h"
#include "main/weapons/hostage.h"
#include "support/console.h"
#include "support/error.h"

uint8_t Collision_pairs[MAX_OBJECT_TYPES][MAX_OBJECT_TYPES];

namespace {

// Writes both halves of the table at once, which keeps it symmetric: a lookup gives the same
// answer whichever of the two objects was moving.
void pair(uint8_t a, uint8_t b) { Collision_pairs[a][b] = Collision_pairs[b][a] = 1; }

}  // namespace

// A pair that is not listed here keeps the 0 of the memset, as robot and powerup do. A pair that
// is set still needs a case in object_pair_collision to have an effect; hostage and weapon have
// none there, so their contact changes nothing.
void collision_table_init() {
  std::memset(Collision_pairs, 0, sizeof Collision_pairs);
  // These four types meet the mine's sides with their radius; debris and hostages are not in the
  // list and so meet them as points.
  for (uint8_t t : {OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_POWERUP})
    pair(OBJECT_TYPE_WALL, t);
  for (uint8_t t : {OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_REACTOR})
    pair(OBJECT_TYPE_ROBOT, t);
  for (uint8_t t : {OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON}) pair(OBJECT_TYPE_HOSTAGE, t);
  for (uint8_t t : {OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON, OBJECT_TYPE_POWERUP,
                    OBJECT_TYPE_REACTOR, OBJECT_TYPE_PROP, OBJECT_TYPE_MARKER})
    pair(OBJECT_TYPE_PLAYER, t);
  for (uint8_t t : {OBJECT_TYPE_WEAPON, OBJECT_TYPE_DEBRIS, OBJECT_TYPE_REACTOR, OBJECT_TYPE_PROP})
    pair(OBJECT_TYPE_WEAPON, t);
}

namespace {

constexpr int SOUND_ROBOT_BLOCKED = 20;
constexpr int SOUND_PLAYER_BLOCKED = 71;
constexpr fix BLOCKED_SPARK_SIZE = 5 * F1_0;
constexpr int CLIP_BLOCKED_SPARK = 1;
constexpr fix BLOCKED_PUSH_ROBOT = 8 * F1_0;
constexpr fix BLOCKED_PUSH_SHIP = 64 * F1_0;
constexpr fix BLOCKED_DAMAGE_ROBOT = F1_0;
constexpr fix BLOCKED_DAMAGE_SHIP = 4 * F1_0;

void sound_at(int sound, int segnum, const vector* point) {
  sound_link_to_position_simple(sound, segnum, 0, point, 0, F1_0);
}

// The way out of the maker's segment: towards the centre of its last side
// that can be flown through, a little askew for the ship; zero when no side
// can be.
vector blocked_maker_way_out(const object* obj, bool askew) {
  // Stays zero when no side qualifies; the callers scale it without a test, and a zero push has no
  // direction to act in.
  vector way = {0, 0, 0};
  const segment* seg = &Segment_table[obj->segnum];
  // There is no break, so a later open side overwrites an earlier one: with sides 1 and 4 open the
  // result points at side 4.
  for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++) {
    if (seg->children[s] < 0 || !(side_pass_flags(seg, s) & PASS_FLAG_FLY)) continue;
    vector centre;
    side_center_point(&centre, seg, s);
    vec_sub(&way, &centre, &obj->pos);
    vec_normalize_quick(&way);
    // The random part is a quarter of a unit vector, enough to vary the direction but not to turn
    // it round. Normalizing again keeps the caller's push at its full strength.
    if (askew) {
      vector r;
      random_unit_vector(&r);
      way.x += r.x / 4;
      way.y += r.y / 4;
      way.z += r.z / 4;
      vec_normalize_quick(&way);
    }
  }
  return way;
}

}  // namespace

void robot_in_blocked_maker(object* robot) {
  sound_at(SOUND_ROBOT_BLOCKED, robot->segnum, &robot->pos);
  // An id outside the robot table gives -1, which skips the explosion but not the push or the
  // damage.
  const int clip = robot->id < Num_robot_types ? Robot_info[robot->id].exp1_vclip : -1;
  // The explosion is 3/8 of the robot's size: 8.0 / 2 = 4.0, times 3 = 12.0, / 4 = 3.0. Halving
  // first keeps the intermediate value at 1.5 times the size.
  if (clip >= 0) explosion_create(robot->segnum, &robot->pos, robot->size / 2 * 3 / 4, clip);
  vector push = blocked_maker_way_out(robot, false);
  vec_scale(&push, BLOCKED_PUSH_ROBOT);
  physics_apply_force(robot, &push);
  damage_robot(robot, BLOCKED_DAMAGE_ROBOT);
}

void player_in_blocked_maker(object* ship) {
  sound_at(SOUND_PLAYER_BLOCKED, ship->segnum, &ship->pos);
  explosion_create(ship->segnum, &ship->pos, BLOCKED_SPARK_SIZE, CLIP_BLOCKED_SPARK);
  // Another player's ship gets the sound and the sparks here, but its push and damage are not
  // applied on this machine.
  if (ship->id != Player_num) return;
  vector push = blocked_maker_way_out(ship, true);
  vec_scale(&push, BLOCKED_PUSH_SHIP);
  physics_apply_force(ship, &push);
  // The ship is passed as its own attacker, since no other object struck it.
  damage_player(ship, ship, BLOCKED_DAMAGE_SHIP);
}

// Collision dispatch.

fix Last_scrape_sound_time;

namespace {

constexpr int SOUND_BUMP = 17;
constexpr int SOUND_FORCE_FIELD_BOUNCE = 40;
constexpr int SOUND_CRASH = 70;
constexpr int SOUND_SCRAPE_LAVA = 151;
constexpr int SOUND_SCRAPE_WATER = 152;
// The damage a ship's contact does to a door or a blastable wall.
constexpr fix SHIP_WALL_DAMAGE = 20 * F1_0;
// Crashes are quieter below this speed (42.67) and hurt only above 1/3.
constexpr fix CRASH_SOUND_SPEED = 0x2aaa80;
// Just under 1/3 (21844 / 65536). For an ordinary wall the crash damage is speed / 128, and
// 0x2aaa80 / 128 = 0x5555, so CRASH_SOUND_SPEED is the lowest speed that gets past this limit.
constexpr fix CRASH_DAMAGE_MIN = 0x5554;
constexpr fix CRASH_SHIELDS_MIN = 10 * F1_0;
constexpr fix SCRAPE_SOUND_INTERVAL = F1_0 / 4;
constexpr fix SCRAPE_PUSH = 8 * F1_0;

// Packs two types into one number for the switch: types 2 and 5 give 0x0205, types 5 and 2 give
// 0x0502. The order therefore matters, and a pair that can meet either way round needs two cases.
// It is constexpr because case labels must be constants.
constexpr int pair_key(uint8_t a, uint8_t b) { return a << 8 | b; }

void bump_sound(const object* in_segment_of, const vector* point) {
  sound_link_to_position_simple(SOUND_BUMP, in_segment_of->segnum, 0, point, 0, F1_0);
}

// The texture record of a side's base texture or of its overlay (0: no
// overlay); a number outside the texture table has no flags and no damage.
const texture_info& side_texture(const side* s, bool overlay) {
  // Static because the function returns a reference, which must outlive the call.
  static const texture_info none{};
  const int t = overlay ? side_overlay_texture(s) : (s->texture & OVERLAY_TEXTURE_MASK);
  // Number 0 means "no overlay" just for overlays; as a base texture it is an ordinary entry of
  // the table.
  if ((overlay && t == 0) || t >= NumTextures) return none;
  return Texture_info[t];
}

bool is_local_ship(const object* obj) {
  return obj->type == OBJECT_TYPE_PLAYER && obj->id == Player_num;
}

bool local_player_invulnerable() {
  return Player_records[Player_num].flags & PLAYER_FLAG_INVULNERABLE;
}

// True when the player holds at least one of the given key bits. With no bits set it is false, so
// a door without a key must be tested for separately, as robot_wall_collision does.
bool local_player_has_key(uint8_t keys) { return Player_records[Player_num].flags & keys; }

// Null for an id outside the robot table; callers must test the pointer before they read a
// property.
const robot_info* robot_type(const object* robot) {
  return robot->id < Num_robot_types ? &Robot_info[robot->id] : nullptr;
}

}  // namespace

void collide_log(int level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

// Swapped cases exchange a and b so that a handler sees its objects in one fixed order. A new
// handler needs both cases, or the contact is lost when the other object is the one that moves.
void object_pair_collision(object* a, object* b, const vector* point) {
  switch (pair_key(a->type, b->type)) {
    case pair_key(OBJECT_TYPE_ROBOT, OBJECT_TYPE_ROBOT): push_objects_apart(a, b, 1); break;
    case pair_key(OBJECT_TYPE_ROBOT, OBJECT_TYPE_PLAYER):
      robot_player_collision(a, b, point);
      break;
    case pair_key(OBJECT_TYPE_ROBOT, OBJECT_TYPE_WEAPON):
      robot_weapon_collision(a, b, point);
      break;
    case pair_key(OBJECT_TYPE_ROBOT, OBJECT_TYPE_REACTOR): robot_reactor_collision(a, b); break;
    case pair_key(OBJECT_TYPE_HOSTAGE, OBJECT_TYPE_PLAYER): player_hostage_collision(a, b); break;
    case pair_key(OBJECT_TYPE_PLAYER, OBJECT_TYPE_ROBOT):
      robot_player_collision(b, a, point);
      break;
    case pair_key(OBJECT_TYPE_PLAYER, OBJECT_TYPE_HOSTAGE): player_hostage_collision(b, a); break;
    case pair_key(OBJECT_TYPE_PLAYER, OBJECT_TYPE_PLAYER):
      bump_sound(a, point);
      push_objects_apart(a, b, 1);
      break;
    case pair_key(OBJECT_TYPE_PLAYER, OBJECT_TYPE_WEAPON):
      player_weapon_collision(a, b, point);
      break;
    case pair_key(OBJECT_TYPE_PLAYER, OBJECT_TYPE_POWERUP): player_powerup_collision(a, b); break;
    case pair_key(OBJECT_TYPE_PLAYER, OBJECT_TYPE_REACTOR):
      player_reactor_collision(a, b, point);
      break;
    // The prop goes first into the push here and in the mirrored case below, while the sound is
    // placed in the ship's segment both times.
    case pair_key(OBJECT_TYPE_PLAYER, OBJECT_TYPE_PROP):
      bump_sound(a, point);
      push_objects_apart(b, a, 1);
      break;
    case pair_key(OBJECT_TYPE_PLAYER, OBJECT_TYPE_MARKER): player_marker_collision(b, a); break;
    case pair_key(OBJECT_TYPE_WEAPON, OBJECT_TYPE_ROBOT):
      robot_weapon_collision(b, a, point);
      break;
    case pair_key(OBJECT_TYPE_WEAPON, OBJECT_TYPE_PLAYER):
      player_weapon_collision(b, a, point);
      break;
    case pair_key(OBJECT_TYPE_WEAPON, OBJECT_TYPE_WEAPON):
      weapon_weapon_collision(a, b, point);
      break;
    case pair_key(OBJECT_TYPE_WEAPON, OBJECT_TYPE_DEBRIS):
      weapon_debris_collision(a, b, point);
      break;
    case pair_key(OBJECT_TYPE_WEAPON, OBJECT_TYPE_REACTOR):
      weapon_reactor_collision(a, b, point);
      break;
    case pair_key(OBJECT_TYPE_WEAPON, OBJECT_TYPE_PROP):
      weapon_clutter_collision(a, b, point);
      break;
    case pair_key(OBJECT_TYPE_POWERUP, OBJECT_TYPE_PLAYER): player_powerup_collision(b, a); break;
    case pair_key(OBJECT_TYPE_DEBRIS, OBJECT_TYPE_WEAPON):
      weapon_debris_collision(b, a, point);
      break;
    case pair_key(OBJECT_TYPE_REACTOR, OBJECT_TYPE_ROBOT): robot_reactor_collision(b, a); break;
    case pair_key(OBJECT_TYPE_REACTOR, OBJECT_TYPE_PLAYER):
      player_reactor_collision(b, a, point);
      break;
    case pair_key(OBJECT_TYPE_REACTOR, OBJECT_TYPE_WEAPON):
      weapon_reactor_collision(b, a, point);
      break;
    case pair_key(OBJECT_TYPE_PROP, OBJECT_TYPE_PLAYER):
      bump_sound(b, point);
      push_objects_apart(a, b, 1);
      break;
    case pair_key(OBJECT_TYPE_PROP, OBJECT_TYPE_WEAPON):
      weapon_clutter_collision(b, a, point);
      break;
    case pair_key(OBJECT_TYPE_MARKER, OBJECT_TYPE_PLAYER): player_marker_collision(a, b); break;
    default: break;
  }
}

// Wall collisions.

void object_wall_collision(object* obj, fix speed, int segnum, int sidenum, const vector* point) {
  switch (obj->type) {
    case OBJECT_TYPE_ROBOT: robot_wall_collision(obj, 0, segnum, sidenum); break;
    case OBJECT_TYPE_PLAYER: player_wall_collision(obj, speed, segnum, sidenum, point); break;
    case OBJECT_TYPE_WEAPON: weapon_wall_collision(obj, speed, segnum, sidenum, point); break;
    case OBJECT_TYPE_DEBRIS: object_explode(obj, 0); break;
    // These types are listed so that their wall contacts are ignored; without the cases they would
    // reach the fatal default.
    case OBJECT_TYPE_FIREBALL:
    case OBJECT_TYPE_HOSTAGE:
    case OBJECT_TYPE_CAMERA:
    case OBJECT_TYPE_POWERUP:
    case OBJECT_TYPE_GHOST: break;
    case OBJECT_TYPE_NONE: error_fatal("A object of type NONE hit a wall!\n");
    default: error_fatal("Unhandled object type hit wall in collide\n");
  }
}

// Works in two steps: first it filters which robots may touch doors at all, then it decides by the
// door's state, lock and key. The speed plays no part.
void robot_wall_collision(object* robot, fix, int segnum, int sidenum) {
  const robot_info* r = robot_type(robot);
  const uint8_t behavior = robot->ctype.ai_info.behavior;
  const bool companion = r && r->companion;
  const bool thief = r && r->thief;
  // The thief property is not among these tests: a thief gets further by one of the four, such as
  // its flee or snipe behavior.
  if (!(robot->id == ROBOT_ID_DOOR_OPENER || behavior == AI_BEHAVIOR_FLEE ||
        behavior == AI_BEHAVIOR_SNIPE || companion))
    return;
  segment* seg = &Segment_table[segnum];
  const int wallnum = seg->sides[sidenum].wall;
  // A negative number marks a side without a wall; the upper bound guards the table access below.
  if (wallnum < 0 || wallnum >= Num_walls) return;
  const wall* w = &Wall_table[wallnum];
  if (w->type != WALL_TYPE_DOOR) return;
  const bool locked = w->flags & WALL_FLAG_DOOR_LOCKED;
  const bool keyless = w->keys == WALL_KEY_NONE;
  // A closed, unlocked, keyless door opens for every robot that passed the filter. The branches
  // below therefore deal with doors that are locked, need a key or are not in the closed state.
  if (w->state == WALL_STATE_CLOSED && !locked && keyless) {
    door_start_opening(seg, sidenum);
  } else if (companion) {
    // The guide robot goes on when it is returning to the player or has been told to scram; one of
    // the two is enough.
    if (Robot_ai_state[object_number(robot)].mode != AI_MODE_GUIDE_RETURN &&
        Escort_ordered_goal != ESCORT_GOAL_SCRAM)
      return;
    // For a door with a key the player's key decides and the lock flag is not looked at. A keyless
    // unlocked door gets here when it is not in the closed state.
    if (keyless ? !locked : local_player_has_key(w->keys)) door_start_opening(seg, sidenum);
  } else if (thief && !keyless && local_player_has_key(w->keys)) {
    door_start_opening(seg, sidenum);
  }
}

// Runs in a fixed order: burning walls leave first, then the force field or the wall reacts at any
// speed, and last the speed decides on crash sound and damage. The early return for low damage
// must stay behind the wall reaction, or a slow touch would no longer open doors.
void player_wall_collision(object* ship, fix speed, int segnum, int sidenum, const vector* point) {
  if (!is_local_ship(ship)) return;
  const side* s = &Segment_table[segnum].sides[sidenum];
  const texture_info& base = side_texture(s, false);
  // Burning walls act through scraping.
  if (base.damage > 0) return;
  const bool force_field = base.flags & TEXTURE_FORCE_FIELD;
  if (force_field) {
    palette_effect_add(0, 0, 60);
    vector kick;
    // A draw of 0x4000 gives no spin about this axis and a draw of 0 gives -0x4000 * 40, which is
    // -10.0.
    kick.x = (rand_next() - 0x4000) * 40;
    kick.y = (rand_next() - 0x4000) * 40;
    kick.z = (rand_next() - 0x4000) * 40;
    physics_apply_rotation(ship, &kick);
    sound_link_to_position_simple(SOUND_FORCE_FIELD_BOUNCE, segnum, 0, point, 0, F1_0);
  } else {
    wall_handle_hit(segnum, sidenum, SHIP_WALL_DAMAGE, ship->id, ship);
  }
  // A force field hurts nine times as much, so it passes the limit from a speed of about 4.74
  // instead of 42.67: 310784 / 128 = 2428, times 9 = 21852, above 21844.
  fix damage = (force_field ? 9 : 1) * (speed / 128);
  const uint8_t wet_or_burning = TEXTURE_VOLATILE | TEXTURE_WATER;
  // The flag may sit on the base texture or on the overlay. Zero damage then ends the function at
  // the next test, without an alert or a crash sound.
  if ((base.flags | side_texture(s, true).flags) & wet_or_burning) damage = 0;
  if (damage <= CRASH_DAMAGE_MIN) return;
  ai_raise_awareness(ship, 2);
  // The volume rises from 0 at speed 42.67 to its cap of 1.0 at 62.67; a speed of 52.67 gives one
  // half.
  fix volume = (speed - CRASH_SOUND_SPEED) / 20;
  if (volume > F1_0) volume = F1_0;
  // A force field has already played its bounce sound above.
  if (volume > 0 && !force_field)
    sound_link_to_position_simple(SOUND_CRASH, segnum, 0, point, 0, volume);
  // Shields of 10.0 or less are spared by ordinary walls but not by force fields. The test looks
  // at the shields before the hit.
  if (!local_player_invulnerable() &&
      (Player_records[Player_num].shields > CRASH_SHIELDS_MIN || force_field))
    damage_player(ship, ship, damage);
}

// Looks at the base texture and ignores the overlay. Objects other than the local ship get the
// classification without any effect on them.
int volatile_wall_effects(object* obj, int segnum, int sidenum) {
  const texture_info& t = side_texture(&Segment_table[segnum].sides[sidenum], false);
  const bool water = t.flags & TEXTURE_WATER;
  if (t.damage <= 0 && !water) return 0;
  if (is_local_ship(obj)) {
    if (t.damage > 0) {
      // The texture's damage is per second, so scaling by the frame time makes it independent of
      // the frame rate: 4.0 over a frame of 1/4 s is 1.0.
      fix damage = fix_mul(t.damage, Last_frame_time);
      if (Skill_level == 0) damage /= 2;
      if (!local_player_invulnerable()) damage_player(obj, obj, damage);
      // The flash follows the damage even for an invulnerable player. A frame's damage of 0.5 adds
      // 2; less than 0.25 adds nothing because the fraction is dropped.
      palette_effect_add(f2i(4 * damage), 0, 0);
    }
    // The spin about x and z is replaced, not added to, so it cannot build up over a long scrape;
    // y keeps its value.
    obj->mtype.phys_info.rotvel.x = (rand_next() - 0x4000) / 2;
    obj->mtype.phys_info.rotvel.z = (rand_next() - 0x4000) / 2;
  }
  // Damage wins over water: a side with both counts as burning.
  return t.damage > 0 ? 1 : 2;
}

void object_wall_scrape(object* obj, int segnum, int sidenum, const vector* point) {
  if (is_local_ship(obj)) {
    const int kind = volatile_wall_effects(obj, segnum, sidenum);
    if (kind == 0) return;
    // At most four hisses a second. The second test covers a game clock that has gone back: with
    // the last hiss at 100.0 and GameTime at 2.0, the first test alone would keep scrapes silent
    // for 98 seconds.
    if (Last_scrape_sound_time + SCRAPE_SOUND_INTERVAL < GameTime ||
        GameTime < Last_scrape_sound_time) {
      sound_link_to_position_simple(kind == 1 ? SOUND_SCRAPE_LAVA : SOUND_SCRAPE_WATER, segnum, 0,
                                    point, 0, F1_0);
      Last_scrape_sound_time = GameTime;
    }
    // Pushed off the wall, a little askew.
    vector push = Segment_table[segnum].sides[sidenum].normals[0], jitter;
    random_unit_vector(&jitter);
    // One eighth of a random unit vector tilts the wall's normal slightly; normalizing afterwards
    // brings the push back to SCRAPE_PUSH.
    vec_scale_add_to(&push, &jitter, F1_0 / 8);
    vec_normalize_quick(&push);
    vec_scale(&push, SCRAPE_PUSH);
    physics_apply_force(obj, &push);
  } else if (obj->type == OBJECT_TYPE_WEAPON) {
    // A weapon that slides along a side is handled as a hit on it, with speed 0.
    weapon_wall_collision(obj, 0, segnum, sidenum, point);
  } else if (obj->type == OBJECT_TYPE_DEBRIS) {
    object_explode(obj, 0);
  }
}
