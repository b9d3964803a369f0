// Damage and bumps.
#include "main/weapons/damage.h"

#include <cstdarg>
#include <cstdint>

#include "graphics/palette.h"
#include "main/ai/awareness.h"
#include "main/ai/boss.h"
#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/game/cheats.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/physics.h"
#include "main/mine/soundobj.h"
#include "main/render/endlevel.h"
#include "main/render/score.h"
#include "main/weapons/fireball.h"
#include "main/weapons/reactor.h"
#include "platform/display.h"
#include "support/console.h"

// Turns contact between objects into pushes and shield loss, and decides what follows when shields
// run out. push_objects_apart works out one exchange of momentum, bump_object applies each half of
// it, and bump_damage passes the result to the damage routine for that kind of target. When a boss
// falls, damage_robot calls boss_killed, which sets Boss_killed; boss_killed_delay_frame then has
// to be called every frame, and Boss_killed_delay carries its state from one call to the next.
int Boss_killed;
fix Boss_killed_delay;

namespace {

__attribute__((format(printf, 1, 2))) void damage_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

constexpr int ROBOT_TYPE_REACTOR_EXTENDER = 65;
constexpr int SOUND_REACTOR_DESTROYED = 31;
constexpr int REACTOR_POINTS = 5000;
constexpr fix ROBOT_EXPLOSION_DELAY = F1_0 / 4;
constexpr fix BOSS_LEVEL_END_DELAY = 2 * F1_0;
constexpr fix BOSS_INVULNERABILITY_CLEAR = 1;

// Null for anything but a robot, and for a robot whose id lies past the loaded table. Callers test
// the result, so a robot of unknown type can still be damaged and killed, but it counts as no
// boss, has no death roll and scores nothing for a bump.
const robot_info* robot_type(const object* obj) {
  return obj->type == OBJECT_TYPE_ROBOT && obj->id < Num_robot_types ? &Robot_info[obj->id]
                                                                     : nullptr;
}

// A robot of the guide robot's type.
bool is_companion(const object* obj) {
  const robot_info* r = robot_type(obj);
  return r && r->companion;
}

// The local ship, or one of its weapons.
bool is_local_ship_or_its_shot(const object* obj) {
  if (obj == Local_player_object) return true;
  return obj->type == OBJECT_TYPE_WEAPON &&
         obj->ctype.laser_info.parent_signature == Local_player_object->signature;
}

}  // namespace

void object_apply_impulse(object* obj, const vector* direction, fix force) {
  vector v = *direction;
  vec_scale(&v, force);
  physics_apply_force(obj, &v);
}

void push_objects_apart(object* a, object* b, int damage) {
  const bool a_moves = a->movement_type == MOVEMENT_TYPE_PHYSICS;
  const bool b_moves = b->movement_type == MOVEMENT_TYPE_PHYSICS;
  if (!a_moves || !b_moves) {
    // Only the moving one is stopped: minus its momentum.
    object* mover = a_moves ? a : b;
    vector stop = mover->mtype.phys_info.velocity;
    vec_scale(&stop, -mover->mtype.phys_info.mass);
    physics_apply_force(mover, &stop);
    return;
  }
  const fix ma = a->mtype.phys_info.mass, mb = b->mtype.phys_info.mass;
  // A massless object has no momentum to trade: nothing to scale by.
  if (ma <= 0 || mb <= 0) return;
  vector v;
  vec_sub(&v, &a->mtype.phys_info.velocity, &b->mtype.phys_info.velocity);
  // The impulse is the relative velocity times 2*ma*mb/(ma+mb), an elastic exchange. With both
  // masses 1.0 the factor is 1.0, so an object at speed 10 hitting one at rest passes on 10 and
  // receives -10. It is worked out once, before either bump, because a bump may change the
  // velocities it is built from.
  vec_scale_ratio(&v, 2 * fix_mul(ma, mb), ma + mb);
  bump_object(b, a, &v, damage);
  vector back = {-v.x, -v.y, -v.z};
  bump_object(a, b, &back, damage);
}

void bump_object(object* obj, object* other, const vector* force, int damage) {
  if (obj->mtype.phys_info.flags & PHYSICS_FLAG_PERSISTENT) return;
  if (obj->type == OBJECT_TYPE_PLAYER) {
    vector quarter = {force->x / 4, force->y / 4, force->z / 4};
    physics_apply_force(obj, &quarter);
    if (damage && !is_companion(other)) bump_damage(obj, vec_magnitude_quick(&quarter), other);
    return;
  }
  if (obj->type != OBJECT_TYPE_ROBOT && obj->type != OBJECT_TYPE_PROP &&
      obj->type != OBJECT_TYPE_REACTOR)
    return;
  const robot_info* r = robot_type(obj);
  if (r && boss_kind(r) >= 0) return;
  physics_apply_force(obj, force);
  const int k = Skill_level + 4;
  vector spin = {force->x / k, force->y / k, force->z / k};
  physics_apply_rotation(obj, &spin);
  if (damage) bump_damage(obj, vec_magnitude_quick(force), other);
}

void bump_damage(object* obj, fix force, object* other) {
  if (obj->flags & (OBJECT_FLAG_EXPLODING | OBJECT_FLAG_SHOULD_DIE)) return;
  const fix mass = obj->mtype.phys_info.mass;
  if (mass <= 0) return;
  // Force over mass is a change of speed, and an eighth of it becomes damage: force 64.0 on mass
  // 4.0 gives 2.0, of which a robot takes 1.0, or 0.5 with attack_type 1.
  fix damage = fix_div(force, mass) / 8;
  // Still huge after the robot case divides it: 0x7fffffff / 4 is about 8191 shield units.
  if (other->type == OBJECT_TYPE_PLAYER && Cheat_monster_mode) damage = 0x7fffffff;
  switch (obj->type) {
    case OBJECT_TYPE_ROBOT: {
      const robot_info* r = robot_type(obj);
      damage = r && r->attack_type == 1 ? damage / 4 : damage / 2;
      if (damage_robot(obj, damage) && is_local_ship_or_its_shot(other) && r)
        score_add_points(r->score_value);
      break;
    }
    case OBJECT_TYPE_PLAYER: {
      const robot_info* r = robot_type(other);
      // Contact with such a robot can last many frames, so the damage is scaled by the frame time
      // and the total follows the time touched, not the frame rate. At 1/32 s a damage of 8.0
      // becomes 0.5.
      if (r && r->attack_type != 0) damage = fix_mul(damage, 2 * Last_frame_time);
      if (Skill_level == 0) damage /= 2;
      damage_player(obj, other, damage);
      break;
    }
    case OBJECT_TYPE_REACTOR: damage_reactor(obj, damage, object_number(other)); break;
    case OBJECT_TYPE_PROP: damage_clutter(obj, damage); break;
    default: break;
  }
}

int damage_robot(object* robot, fix damage) {
  if ((robot->flags & OBJECT_FLAG_EXPLODING) || robot->shields < 0) return 0;
  const robot_info* r = robot_type(robot);
  const bool boss = r && boss_kind(r) >= 0;
  if (boss) Boss_last_hit_time = GameTime;
  robot->shields -= damage;
  if (boss && robot->shields < 0) {
    // This test has to come before boss_killed, which clears Player_dying and lifts the player's
    // shields above 0. The early return also skips the kill counts and the death roll.
    if (Player_records[Player_num].shields < 0 || Player_dying) {
      // The boss outlives a player who is dead already.
      robot->shields = 1;
      return 0;
    }
    boss_killed();
  }
  if (robot->shields >= 0) return 0;
  player& p = Player_records[Player_num];
  p.num_kills_level++;
  p.num_kills_total++;
  if (boss) {
    boss_begin_dying(robot);
  } else if (r && r->death_roll) {
    robot_begin_dying(robot);
  } else {
    if (robot->id == ROBOT_TYPE_REACTOR_EXTENDER) reactor_countdown_extend();
    object_explode(robot, r && r->kamikaze ? 1 : ROBOT_EXPLOSION_DELAY);
  }
  return 1;
}

void damage_player(object* ship, object* killer, fix damage) {
  player& p = Player_records[Player_num];
  if (Player_dying || (p.flags & PLAYER_FLAG_INVULNERABLE) || Endlevel_state != 0 ||
      ship->id != Player_num)
    return;
  p.shields -= damage;
  // Only whole shield units count: damage of 10.0 passes 40, -5, -5 to the palette, while anything
  // under 1.0 gives no flash.
  const int half = (damage / 2) >> 16;
  palette_effect_add(4 * (damage >> 16), -half, -half);
  if (p.shields < 0) {
    p.killer_objnum = static_cast<int16_t>(killer ? object_number(killer) : -1);
    ship->flags |= OBJECT_FLAG_SHOULD_DIE;
    if (Guidebot_object != -1 && killer && is_companion(killer)) Guidebot_apology_time = GameTime;
  }
  ship->shields = p.shields;
}

void damage_reactor(object* reactor, fix damage, int source) {
  if (source < 0 || source > Highest_object_index) return;
  object* src = &Object_table[source];
  // bump_damage passes the number of the touching object itself, so a robot or weapon that bumps
  // the reactor is logged and costs it nothing. A shot counts only if the caller passes the number
  // of a ship.
  if (src->type != OBJECT_TYPE_PLAYER) {
    damage_log("Damage to the reactor by object %d of type %d ignored\n", source, src->type);
    return;
  }
  if (source == Player_records[Player_num].objnum) {
    Reactor_player_seen = 1;
    ai_refresh_player_position();
  }
  if (reactor->shields >= 0) reactor->shields -= damage;
  // Shields stay below 0 from here on, so these flags are what keeps a later hit from repeating
  // the points, the sound and the explosion.
  if (reactor->shields < 0 && !(reactor->flags & (OBJECT_FLAG_EXPLODING | OBJECT_FLAG_DESTROYED))) {
    reactor_destroyed(reactor);
    if (!(Game_mode_flags & GAME_MODE_MULTI)) score_add_points(REACTOR_POINTS);
    sound_link_to_position_simple(SOUND_REACTOR_DESTROYED, reactor->segnum, 0, &reactor->pos, 0,
                                  F1_0);
    object_explode(reactor, 0);
  }
}

int damage_clutter(object* prop, fix damage) {
  if ((prop->flags & OBJECT_FLAG_EXPLODING) || prop->shields < 0) return 0;
  prop->shields -= damage;
  if (prop->shields >= 0) return 0;
  object_explode(prop, 0);
  return 1;
}

void boss_killed() {
  Player_dying = 0;
  Player_is_dead = 0;
  player& p = Player_records[Player_num];
  if (p.shields <= 0) p.shields = BOSS_INVULNERABILITY_CLEAR;
  // A player who is already invulnerable keeps the earlier start time, so the boss's death does
  // not extend that period.
  if (!(p.flags & PLAYER_FLAG_INVULNERABLE)) {
    p.invulnerable_time = GameTime;
    p.flags |= PLAYER_FLAG_INVULNERABLE;
  }
  if (!(Game_mode_flags & GAME_MODE_MULTI)) escort_message("Nice job, %s!", p.callsign);
  Boss_killed = 1;
}

void boss_killed_delay_frame() {
  if (!Boss_killed || !Reactor_destroyed) return;
  // 0 means not armed, so the first frame both sets 2.0 s and takes its own frame time off: at
  // 0.05 s a frame it ends at 1.95.
  if (Boss_killed_delay == 0) Boss_killed_delay = BOSS_LEVEL_END_DELAY;
  const fix before = Boss_killed_delay;
  Boss_killed_delay -= Last_frame_time;
  // Asked for once, on the frame the delay runs out; a running exit
  // sequence is left alone.
  if (before > 0 && Boss_killed_delay <= 0) {
    // Run out exactly to 0 it would be armed again on the next frame.
    if (Boss_killed_delay == 0) Boss_killed_delay = -1;
    if (Endlevel_state == 0) {
      screen_palette_fade_out(Game_palette, 256);
      endlevel_start();
    }
  }
}
