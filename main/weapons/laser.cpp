// Weapon objects.
#include "main/weapons/laser.h"

#include <cstdarg>

#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/cheats.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/objdraw.h"
#include "main/mine/soundobj.h"
#include "main/render/frame.h"
#include "main/weapons/fireball.h"
#include "main/weapons/homing.h"
#include "main/weapons/omega.h"
#include "platform/digi.h"
#include "platform/timer.h"
#include "support/console.h"
#include "support/error.h"

// Creates weapon objects, gives them an owner, a speed and a heading, and runs them frame by frame
// until they expire. weapon_create_checked tests the way to the gun and hands over to
// weapon_create, which gets a bare object from Laser_create_new and fills in the rest.
// weapon_object_frame then handles expiry, stalled shots, homing and the speed limit, in that
// order. The parent number and signature stored at creation later decide in
// weapon_collision_exempt what a weapon may hit; the two are compared together because object
// slots are reused.
struct muzzle_flash Muzzle_flashes[MAX_MUZZLE_FLASHES];
// The slot the next flash is written to; it wraps at MAX_MUZZLE_FLASHES.
int Muzzle_flash_index;
// Distance along the firing direction from the gun point to where a ship's shot starts, before
// half the model's length is added.
fix Laser_start_offset;
object* Guided_missile_objects[MAX_PLAYERS];
// Pairs with the pointer above: a slot reused by another object keeps its address but not its
// signature.
int32_t Guided_missile_signatures[MAX_PLAYERS];

namespace {

// Slower than this, a shot that should fly is taken out of play.
constexpr fix WEAPON_MIN_SPEED = 2 * F1_0;
// The charge cannon's damage multiplier at most.
constexpr fix CHARGE_MULTIPLIER_MAX = 4 * F1_0;
// Applies to weapons 0 to 5 fired by a ship that has the quad flag.
constexpr fix QUAD_LASER_MULTIPLIER = 3 * F1_0 / 4;
// Bounds the walk up the parents, so links that form a loop cannot hang it.
constexpr int PARENT_WALK_LIMIT = 10;
// Times after which a weapon may hit its own parent, and sibling mines
// each other.
constexpr fix EMBER_PARENT_TIME = F1_0 / 4;
constexpr fix GUIDED_PARENT_TIME = 2 * F1_0;
constexpr fix MINE_PARENT_TIME = 4 * F1_0;
constexpr fix MINE_SIBLING_TIME = F1_0 / 2;
constexpr fix FLARE_LIFE_SPREAD = 4;  // x (rand_next () - 0x4000): about +-1.0 s
constexpr fix VULCAN_SOUND_VOLUME = F1_0 / 2;
constexpr int SPEED_VARIANCE_NONE = 128;
// About a sixth of a second.
constexpr fix OMEGA_BLOB_LIFE_MULTI = 0x2AAA;
// A hidden weapon's object is drawn by no render type.
constexpr uint8_t RENDER_TYPE_WEAPON_HIDDEN = 255;

// weapon_create starts these at a quarter of their speed and lets them bounce. Those that home
// lose the bounce once homing begins.
bool slow_bouncer(int w) {
  return w == WEAPON_ID_SMART_BLOB || w == WEAPON_ID_ROBOT_SMART_BLOB ||
         w == WEAPON_ID_SMART_MINE_BLOB || w == WEAPON_ID_ROBOT_SMART_MINE_BLOB ||
         w == WEAPON_ID_SHAKER_CHILD;
}

bool placed_mine(int w) { return w == WEAPON_ID_PROXIMITY_BOMB || w == WEAPON_ID_SMART_MINE; }

// Mines of any shooter meet weapons of other shooters.
bool mine_like(int w) {
  return placed_mine(w) || w == WEAPON_ID_LEVEL_MINE || w == WEAPON_ID_ROBOT_SMART_MINE;
}

// A bad model number stops the game here, before it can index the model table.
const polygon_model& weapon_model(int w) {
  const int m = Weapon_info[w].model;
  if (m < 0 || m >= Num_polygon_models)
    error_fatal("Weapon %d names model %d outside the model table", w, m);
  return Polygon_model_table[m];
}

// A model weapon's size: the model's radius over the length-to-width ratio
// (the radius itself for a ratio of 0).
fix model_weapon_size(int w) {
  // A radius of 6 with a ratio of 3 gives a size of 2. The zero test also avoids a division by
  // zero.
  const fix rad = weapon_model(w).rad;
  const fix ratio = Weapon_info[w].length_to_width;
  return ratio == 0 ? rad : fix_div(rad, ratio);
}

// The viewer's own shots, shots released by another weapon and weapons without a flash clip show
// nothing. The flash uses the weapon's current place, so the call must come before the shot is
// moved to the gun tip.
void gun_flash(const object* parent, const object* weapon) {
  const weapon_info& wi = Weapon_info[weapon->id];
  if (parent == Viewer_object || parent->type == OBJECT_TYPE_WEAPON || wi.flash_clip < 0) return;
  explosion_create_flash(weapon->segnum, &weapon->pos, wi.muzzle_flash_size, wi.flash_clip);
}

// Who a weapon really belongs to: through exploding weapons (smart
// children) up to the shooter.
void inherit_parent(object* weapon, const object* parent) {
  weapon_control& li = weapon->ctype.laser_info;
  // The direct parent is stored first, so an owner is on record even if the walk below ends at
  // once.
  li.parent_type = parent->type;
  li.parent_num = static_cast<int16_t>(object_number(parent));
  li.parent_signature = parent->signature;
  const object* cur = parent;
  // When ship 0 fires missile 40 and that releases a blob, the blob is first given parent 40 and
  // then parent 0, so the ship is credited.
  for (int steps = 0; steps < PARENT_WALK_LIMIT && cur->type == OBJECT_TYPE_WEAPON; steps++) {
    const int up = cur->ctype.laser_info.parent_num;
    if (up < 0 || up >= MAX_OBJECTS || up == object_number(cur)) break;
    const object* next = &Object_table[up];
    // A different signature means the slot now holds another object; the last owner that matched
    // is kept.
    if (next->signature != cur->ctype.laser_info.parent_signature) break;
    li.parent_type = next->type;
    li.parent_num = static_cast<int16_t>(up);
    li.parent_signature = next->signature;
    cur = next;
  }
}

// A weapon is its owner's guided missile while the owner steers it.
bool steered_guided_missile(const object* obj) {
  if (obj->id != WEAPON_ID_GUIDED_MISSILE) return false;
  const int owner = obj->ctype.laser_info.parent_num;
  if (owner < 0 || owner >= MAX_OBJECTS) return false;
  const object* ship = &Object_table[owner];
  if (ship->type != OBJECT_TYPE_PLAYER || ship->id >= MAX_PLAYERS) return false;
  // Both must match, or a new object in the missile's old slot would pass as steered.
  return Guided_missile_objects[ship->id] == obj &&
         Guided_missile_signatures[ship->id] == obj->signature;
}

// Whether a weapon may meet its own parent yet (the pair is exempt while
// this holds).
int parent_exempt(const object* weapon, const object* parent) {
  const weapon_control& li = weapon->ctype.laser_info;
  // -1 means the two are not weapon and parent, so the caller goes on to its other rules; 1 keeps
  // them apart and 0 lets them collide.
  if (li.parent_num != object_number(parent) || li.parent_signature != parent->signature) return -1;
  // Weapons not listed here never hit their parent. The listed ones may once they are older than
  // their limit, so a ship can run into its own mine after 4 seconds.
  switch (weapon->id) {
    case WEAPON_ID_EMBER: return li.creation_time + EMBER_PARENT_TIME < GameTime ? 0 : 1;
    case WEAPON_ID_GUIDED_MISSILE: return li.creation_time + GUIDED_PARENT_TIME < GameTime ? 0 : 1;
    case WEAPON_ID_PROXIMITY_BOMB:
    case WEAPON_ID_SMART_MINE: return GameTime > li.creation_time + MINE_PARENT_TIME ? 0 : 1;
    default: return 1;
  }
}

}  // namespace

// The level is not used; the message goes to the debug console whatever it is.
void weapon_log(int, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

// Makes the object with its looks and physics constants but no owner, velocity or lifetime; those
// are the caller's work. w must already be a valid weapon number.
int Laser_create_new(int w, int segnum, const vector* pos) {
  const weapon_info& wi = Weapon_info[w];
  uint8_t render;
  fix size;
  switch (wi.render_type) {
    case WEAPON_RENDER_NONE: render = RENDER_TYPE_NONE, size = F1_0; break;
    case WEAPON_RENDER_HIDDEN: render = RENDER_TYPE_WEAPON_HIDDEN, size = -F1_0; break;
    case WEAPON_RENDER_BLOB: render = RENDER_TYPE_WEAPON, size = wi.bitmap_size; break;
    case WEAPON_RENDER_MODEL: render = RENDER_TYPE_MODEL, size = model_weapon_size(w); break;
    case WEAPON_RENDER_CLIP: render = RENDER_TYPE_WEAPON_CLIP, size = wi.bitmap_size; break;
    default: error_fatal("Invalid weapon render type in Laser_create_new\n");
  }
  const int objnum =
      object_create(OBJECT_TYPE_WEAPON, static_cast<uint8_t>(w), segnum, pos, nullptr, size,
                    CONTROL_TYPE_WEAPON, MOVEMENT_TYPE_PHYSICS, render);
  // A full object table has to be caught before the number is used as an index.
  if (objnum < 0) return -1;
  object* obj = &Object_table[objnum];
  if (render == RENDER_TYPE_MODEL) obj->rtype.pobj_info.model_num = wi.model;
  movement_physics& pi = obj->mtype.phys_info;
  pi.mass = wi.mass;
  pi.drag = wi.drag;
  pi.thrust = vector{};
  if (wi.bounce == 1) pi.flags |= PHYSICS_FLAG_BOUNCE;
  // The cheat gives every weapon both flags, whatever its record says.
  if (wi.bounce == 2 || Cheat_bouncing_weapons)
    pi.flags |= PHYSICS_FLAG_BOUNCE | PHYSICS_FLAG_BOUNCE_TWICE;
  return objnum;
}

int weapon_create(const vector* dir, const vector* pos, int segnum, int parent, int w,
                  int make_sound) {
  // An unknown weapon number is fired as weapon 0.
  if (w < 0 || w >= Num_weapon_types) w = 0;
  // parent indexes the table directly, so it must be a real object number.
  object* p = &Object_table[parent];
  // Recorded before the object is made, so a robot's flash is noted even when the table is full.
  if (p->type == OBJECT_TYPE_ROBOT) muzzle_flash(segnum, pos);
  const int objnum = Laser_create_new(w, segnum, pos);
  if (objnum < 0) {
    weapon_log(1, "Can't create laser - Out of objects!\n");
    return -1;
  }
  object* obj = &Object_table[objnum];
  const weapon_info& wi = Weapon_info[w];
  weapon_control& li = obj->ctype.laser_info;

  // The omega leaves here: omega_fire takes over, and none of the owner, speed or lifetime steps
  // below run for it. The heading is set first because the object is passed on.
  if (w == WEAPON_ID_OMEGA) {
    vector_to_matrix(&obj->orient, dir, &p->orient.up, nullptr);
    gun_flash(p, obj);
    omega_fire(p, pos, obj);
    return objnum;
  }

  if (p->type == OBJECT_TYPE_PLAYER) {
    if (w == WEAPON_ID_CHARGE_CANNON) {
      // No charge gives 1.0, a charge of 2.0 gives 2.0, and one above 4.0 gives the fixed maximum.
      li.multiplier = Charge_cannon_charge <= 0 ? F1_0
                      : Charge_cannon_charge > CHARGE_MULTIPLIER_MAX
                          ? CHARGE_MULTIPLIER_MAX
                          : F1_0 + Charge_cannon_charge / 2;
    } else if (w <= 5 && p->id < MAX_PLAYERS &&
               (Player_records[p->id].flags & PLAYER_FLAG_QUAD_LASERS)) {
      li.multiplier = QUAD_LASER_MULTIPLIER;
    } else if (w == WEAPON_ID_GUIDED_MISSILE && p == Local_player_object) {
      // Registering the missile is what makes weapon_object_frame leave its homing off while it is
      // steered.
      Guided_missile_objects[Player_num] = obj;
      Guided_missile_signatures[Player_num] = obj->signature;
      if (Demo_state == DEMO_STATE_RECORDING) demo_record_guided_start();
    }
  }
  if (slow_bouncer(w)) obj->mtype.phys_info.flags |= PHYSICS_FLAG_BOUNCE;

  fix laser_length = 0;
  // The length is twice the radius; for other render types it stays 0 and does not move the
  // starting point.
  if (wi.render_type == WEAPON_RENDER_MODEL) laser_length = 2 * weapon_model(w).rad;
  if (w == WEAPON_ID_FLARE) obj->mtype.phys_info.flags |= PHYSICS_FLAG_STICK;

  obj->shields = wi.strength[Skill_level];
  obj->lifeleft = wi.lifetime;
  inherit_parent(obj, p);

  // Homing weapons need a heading even when not drawn as models, because target cosines are
  // measured against orient.forward.
  if (obj->render_type == RENDER_TYPE_MODEL || wi.homing)
    vector_to_matrix(&obj->orient, dir, &p->orient.up, nullptr);
  gun_flash(p, obj);

  if (wi.fire_sound >= 0 && make_sound) {
    // The viewer hears the shot at a fixed volume; other shots sound from their place in the mine.
    if (p == Viewer_object)
      sound_play(wi.fire_sound, w == WEAPON_ID_VULCAN ? VULCAN_SOUND_VOLUME : F1_0);
    else
      sound_link_to_position_simple(wi.fire_sound, obj->segnum, 0, &obj->pos, 0, F1_0);
  }

  // A ship's shot starts at the tip of the gun.
  if (p->type == OBJECT_TYPE_PLAYER && wi.render_type != WEAPON_RENDER_NONE &&
      w != WEAPON_ID_FLARE) {
    vector end;
    // The centre moves forward by half the model's length, so a model with radius 3 starts 3 units
    // beyond the offset.
    vec_scale_add(&end, pos, dir, Laser_start_offset + laser_length / 2);
    // The tip may lie in a neighbouring segment. If it lies in none, the shot stays at the gun
    // point.
    const int s = find_point_segment(&end, obj->segnum);
    if (s == -1) {
      weapon_log(0, "Warning: Laser tip outside mine.  Laser not being moved to end of gun.\n");
    } else {
      obj->pos = end;
      // Keeps the object listed in the segment that its new position lies in.
      if (s != obj->segnum) object_relink(objnum, s);
    }
  }

  // Mines are dropped with the ship's own speed.
  fix parent_speed = 0;
  if (placed_mine(w)) {
    parent_speed = vec_magnitude_quick(&p->mtype.phys_info.velocity);
    // Signed, so a ship flying backwards takes speed away from the mine instead of adding it.
    if (vec_dot(&p->mtype.phys_info.velocity, &p->orient.forward) < 0) parent_speed = -parent_speed;
  }

  fix speed = wi.speed[Skill_level];
  // The random part is subtracted: a variance of 64 and a draw of 0x4000 take off 0.25 and leave
  // three quarters of the speed.
  if (wi.speed_variance != SPEED_VARIANCE_NONE)
    speed = fix_mul(speed, F1_0 - ((rand_next() * wi.speed_variance) >> 6));
  if (slow_bouncer(w)) speed /= 4;
  // A weapon with thrust starts at half speed and is pushed on by the thrust set below.
  if (wi.thrust != 0) speed /= 2;

  const fix total = speed + parent_speed;
  vec_copy_scale(&obj->mtype.phys_info.velocity, dir, total);
  // Scaling the velocity by thrust / total gives a vector along the flight with the thrust as its
  // length. A total of 0 would divide by zero.
  if (wi.thrust != 0 && total != 0)
    vec_copy_scale(&obj->mtype.phys_info.thrust, &obj->mtype.phys_info.velocity,
                   fix_div(wi.thrust, total));

  if (w == WEAPON_ID_FLARE) obj->lifeleft += (rand_next() - 0x4000) * FLARE_LIFE_SPREAD;
  return objnum;
}

int weapon_create_checked(const vector* dir, const vector* gun_pos, int parent, int w,
                          int make_sound) {
  const object* p = &Object_table[parent];
  // The ray runs from the shooter's centre to the gun, with the shooter itself left out of the
  // object test. It catches a gun that pokes through a wall or into another object.
  fvi_request q{};
  q.p0 = &p->pos;
  q.p1 = gun_pos;
  q.start_segment = p->segnum;
  q.radius = 0;
  q.own_object = static_cast<int16_t>(parent);
  q.ignore_list = nullptr;
  q.flags = FVI_FLAG_CHECK_OBJECTS | FVI_FLAG_PASS_TRANSPARENT_WALLS;
  fvi_result hit;
  const int kind = fvi_find_intersection(&q, &hit);
  if (kind != FVI_HIT_NONE || hit.hit_segment == -1) {
    weapon_log(1, "Warning: Laser from parent=%i stuck in wall or object, didn't fire!\n", parent);
    return -1;
  }
  // The gun may be in another segment than the shooter, so the one where the ray ended is used.
  return weapon_create(dir, gun_pos, hit.hit_segment, parent, w, make_sound);
}

int objects_in_line_of_sight(const object* a, const object* b, int flags) {
  fvi_request q{};
  q.p0 = &a->pos;
  q.p1 = &b->pos;
  q.start_segment = a->segnum;
  // A very thin ray, 16/65536 of a unit in radius.
  q.radius = 0x10;
  q.own_object = static_cast<int16_t>(object_number(a));
  q.ignore_list = nullptr;
  // Objects between the two block the view only if the caller asks for object checks.
  q.flags = flags;
  fvi_result hit;
  return fvi_find_intersection(&q, &hit) == FVI_HIT_NONE;
}

// Returns 1 when the pair must pass through each other, 0 when it may collide. The parent rule is
// tried in both directions before the rules for two weapons.
int weapon_collision_exempt(int a, int b) {
  if (a < 0 || b < 0 || a >= MAX_OBJECTS || b >= MAX_OBJECTS) return 0;
  const object* oa = &Object_table[a];
  const object* ob = &Object_table[b];
  if (oa->type == OBJECT_TYPE_WEAPON) {
    const int r = parent_exempt(oa, ob);
    if (r >= 0) return r;
  }
  if (ob->type == OBJECT_TYPE_WEAPON) {
    const int r = parent_exempt(ob, oa);
    if (r >= 0) return r;
  }
  if (oa->type != OBJECT_TYPE_WEAPON || ob->type != OBJECT_TYPE_WEAPON) return 0;
  const weapon_control& la = oa->ctype.laser_info;
  const weapon_control& lb = ob->ctype.laser_info;
  // Shots of different shooters pass through each other, unless one of them is a mine.
  if (la.parent_signature != lb.parent_signature)
    return mine_like(oa->id) || mine_like(ob->id) ? 0 : 1;
  if (!placed_mine(oa->id) && !placed_mine(ob->id)) return 1;
  // One weapon past half a second is enough: a mine dropped at 10.0 can be hit by the same ship's
  // shot fired at 10.6.
  return GameTime > la.creation_time + MINE_SIBLING_TIME ||
                 GameTime > lb.creation_time + MINE_SIBLING_TIME
             ? 0
             : 1;
}

void muzzle_flash(int segnum, const vector* pos) {
  // The table is a ring: once it is full, a new flash overwrites the oldest.
  struct muzzle_flash& f = Muzzle_flashes[Muzzle_flash_index];
  f.create_time = timer_get_fix_seconds();
  f.segnum = static_cast<int16_t>(segnum);
  f.pos = *pos;
  Muzzle_flash_index = (Muzzle_flash_index + 1) % MAX_MUZZLE_FLASHES;
}

void weapon_object_frame(object* obj) {
  const int w = obj->id < Num_weapon_types ? obj->id : 0;
  const weapon_info& wi = Weapon_info[w];
  // This exact lifetime marks a new omega blob. In single player it becomes 0, which is not below
  // 0, so the blob outlasts this call and expires later.
  if (obj->lifeleft == OMEGA_BLOB_LIFE) {
    obj->lifeleft = Game_mode_flags & GAME_MODE_MULTI ? OMEGA_BLOB_LIFE_MULTI : 0;
    obj->render_type = RENDER_TYPE_NONE;
  }
  if (obj->lifeleft < 0) {
    // The object pass sees the same expiry; the first to flag the weapon
    // makes its blast.
    if (!(obj->flags & OBJECT_FLAG_SHOULD_DIE)) {
      obj->flags |= OBJECT_FLAG_SHOULD_DIE;
      if (wi.blast_radius) explosion_of_weapon(obj, &obj->pos);
    }
    return;
  }
  movement_physics& pi = obj->mtype.phys_info;
  const fix speed = wi.speed[Skill_level];
  // Tested every fourth frame, staggered by signature. Flares and weapons whose record speed is 0
  // may lie still.
  if ((((obj->signature & 0xff) ^ Frames_rendered) & 3) == 0 && w != WEAPON_ID_FLARE && speed > 0 &&
      vec_magnitude_quick(&pi.velocity) < WEAPON_MIN_SPEED) {
    // Removed without a blast. The object must not be touched after this, hence the return.
    object_delete(object_number(obj));
    return;
  }
  // Resets the shot to its full speed each frame, so drag or a bounce does not slow it.
  if (w == WEAPON_ID_CHARGE_CANNON) {
    vec_normalize_quick(&pi.velocity);
    vec_scale(&pi.velocity, speed);
  }
  if (wi.homing && !steered_guided_missile(obj) &&
      GameTime > obj->ctype.laser_info.creation_time + HOMING_DELAY) {
    // Cleared before steering; from then on the weapon no longer bounces off what it meets.
    if (slow_bouncer(w)) pi.flags &= static_cast<uint16_t>(~PHYSICS_FLAG_BOUNCE);
    homing_step(obj);
  }
  const fix mag = vec_magnitude_quick(&pi.velocity);
  // Holds the weapon to its record speed: at 125 with a limit of 100 the velocity is scaled by
  // 0.8. A record speed of 0 sets no limit.
  if (speed != 0 && mag > speed) vec_scale(&pi.velocity, fix_div(speed, mag));
}

// Just blobs are drawn here. Hidden and model weapons are accepted and left alone; any other
// render type stops the game.
void Laser_render(object* obj) {
  const int w = obj->id < Num_weapon_types ? obj->id : 0;
  switch (Weapon_info[w].render_type) {
    case WEAPON_RENDER_BLOB: object_draw_billboard(obj, Weapon_info[w].bitmap); break;
    case WEAPON_RENDER_HIDDEN:
    case WEAPON_RENDER_MODEL: break;
    default: error_fatal("Invalid weapon render type in Laser_render\n");
  }
}
