// Weapon hits on objects and the boss hit rules.
#include "main/weapons/weaponhit.h"

#include <algorithm>

#include "main/ai/ai.h"
#include "main/ai/awareness.h"
#include "main/ai/boss.h"
#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/game/cheats.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/soundobj.h"
#include "main/render/score.h"
#include "main/weapons/collide.h"
#include "main/weapons/damage.h"
#include "main/weapons/fireball.h"
#include "main/weapons/laser.h"
#include "main/weapons/omega.h"
#include "main/weapons/reactor.h"
#include "main/weapons/shake.h"

// clang-format off
const uint8_t Weapon_energy_flags[MAX_WEAPON_TYPES] = {
    1, 1, 1, 1, 1, 1, 1, 1, 0, 1,  // 0..9
    1, 0, 1, 1, 1, 0, 1, 0, 0, 1,  // 10..19
    1, 0, 0, 1, 1, 1, 1, 1, 0, 1,  // 20..29
    1, 1, 0, 1, 1, 1, 0, 0, 0, 0,  // 30..39
};
// clang-format on
fix Boss_hint_time;
// boss_hint counts this down and stays silent at 0, however much time has passed.
int Boss_hints_left = 5;

namespace {

constexpr int SOUND_WEAPON_HIT_DOOR = 27;  // also an immune boss and an invulnerable ship
constexpr int SOUND_PLAYER_HIT = 71;
constexpr int SOUND_WEAPON_HIT_REACTOR = 30;
constexpr int SOUND_WEAPON_HIT_DEBRIS = 20;
constexpr int VCLIP_PLAYER_HIT = 1;
constexpr int VCLIP_HIT_SPARK = VCLIP_SMALL_EXPLOSION;
constexpr fix PLAYER_HIT_SIZE = 5 * F1_0;
// At exactly this distance the parent still counts as in range.
constexpr fix OMEGA_PARENT_RANGE = 80 * F1_0;
constexpr fix WEAPON_CLOSE_DISTANCE = 5 * F1_0;
constexpr fix MINE_ARM_TIME = F1_0 / 2;
constexpr fix CLUTTER_EXPLODE_DELAY = F1_0 / 4;
constexpr fix BOSS_HINT_INTERVAL = 20 * F1_0;
// The largest value an int8_t holds. The spin counter stops here instead of wrapping to a negative
// number.
constexpr int8_t SKIP_COUNT_MAX = 127;

const char* const Boss_hints[4] = {"Hit him in the back!", "He's invulnerable there!",
                                   "Get behind him and fire!", "Hit the glowing spot!"};

// Both values are 16.16 fixed point: shields 20.0 and multiplier 0.5 give 10.0.
fix weapon_damage(const object* w) { return fix_mul(w->shields, w->ctype.laser_info.multiplier); }

// An id past the table reads entry 0, so callers can use the result without a check.
const weapon_info& info(const object* w) {
  return Weapon_info[w->id < MAX_WEAPON_TYPES ? w->id : 0];
}

// The handlers ask this first, so that an out-of-range blob leaves no blast, sound or damage and
// is not ended by the hit.
bool omega_out_of_range(const object* w) {
  return w->id == WEAPON_ID_OMEGA && !weapon_parent_in_range(w);
}

bool parent_is_ship(const object* w) {
  return w->ctype.laser_info.parent_type == OBJECT_TYPE_PLAYER;
}

// Object slots are reused, so the number alone could name a newer object. The signature tells them
// apart.
bool fired_by_local_ship(const object* w) {
  return w->ctype.laser_info.parent_num == object_number(Local_player_object) &&
         w->ctype.laser_info.parent_signature == Local_player_object->signature;
}

void sound_at(int sound, int segnum, const vector* point) {
  if (sound >= 0) sound_link_to_position_simple(sound, segnum, 0, point, 0, F1_0);
}

// A persistent weapon passes through what it hit last.
bool already_hit(object* w, const object* target) {
  // Asking also records the target, so call this once per hit and after the checks that may still
  // ignore it. Weapons without the persistent flag are not recorded, because their first hit ends
  // them.
  if (!(w->mtype.phys_info.flags & PHYSICS_FLAG_PERSISTENT)) return false;
  const int n = object_number(target);
  if (w->ctype.laser_info.last_hitobj == n) return true;
  w->ctype.laser_info.last_hitobj = static_cast<int16_t>(n);
  return false;
}

// Null for an id outside the loaded robot types, which is why the callers test the result before
// reading it.
const robot_info* robot_type(const object* robot) {
  return robot->id < Num_robot_types ? &Robot_info[robot->id] : nullptr;
}

bool rule_boss(const robot_info* ri) { return boss_kind(ri) >= 0; }

// An energy weapon bounces off a boss's front at a quarter of its speed as
// a new object; the old one ends as usual.
void reflect_weapon(const object* w, const vector* away) {
  const int objnum = object_create(w->type, w->id, w->segnum, &w->pos, &w->orient, w->size,
                                   w->control_type, w->movement_type, w->render_type);
  // With no free object there is no reflection, and the hit otherwise runs as usual.
  if (objnum < 0) return;
  object* copy = &Object_table[objnum];
  const weapon_info& wi = info(w);
  // A model weapon takes its size from the model's radius divided by its length-to-width ratio:
  // radius 4.0 and ratio 2.0 give 2.0. A ratio of 0 would divide by zero, so the plain radius is
  // used.
  if (w->render_type == RENDER_TYPE_MODEL && wi.model >= 0 && wi.model < Num_polygon_models) {
    copy->rtype.pobj_info.model_num = wi.model;
    const fix rad = Polygon_model_table[wi.model].rad;
    copy->size = wi.length_to_width ? fix_div(rad, wi.length_to_width) : rad;
  }
  copy->mtype.phys_info.mass = wi.mass;
  copy->mtype.phys_info.drag = wi.drag;
  // Without this a thrusting weapon could push itself back towards the boss.
  copy->mtype.phys_info.thrust = vector{};
  vector u = w->mtype.phys_info.velocity;
  // Makes u a unit vector and returns the old length, so s is the speed on impact. u is a copy,
  // and the original weapon's velocity stays untouched.
  const fix s = vec_normalize(&u);
  vector v;
  vec_scale_add(&v, away, &u, -2 * F1_0);
  vec_copy_scale(&copy->mtype.phys_info.velocity, &v, s / 4);
}

void boss_hint() {
  // The first call just starts the clock. A random draw of 0 sets it to 0x8000 * 32, which is 16.0
  // seconds, so the first hint waits until GameTime passes 36.0.
  if (Boss_hint_time == 0) Boss_hint_time = (rand_next() + 0x8000) * 32;
  if (Boss_hints_left && Boss_hint_time + BOSS_HINT_INTERVAL < GameTime) {
    Boss_hints_left--;
    Boss_hint_time = GameTime;
    // Scales a 15-bit random number to an index from 0 to 3: 0x6000 * 4 >> 15 is 3.
    escort_message("%s", Boss_hints[(rand_next() * 4) >> 15]);
  }
}

// A ship's energy weapon knocks smart blobs out of a robot that has them.
void robot_hit_blobs(object* robot, const object* w, const robot_info* ri) {
  // The id is checked before it indexes the flag table, and a robot with no shields left gives no
  // blobs.
  if (!parent_is_ship(w) || !ri || ri->energy_blobs == 0 || robot->shields <= 0 ||
      w->id >= MAX_WEAPON_TYPES || !Weapon_energy_flags[w->id])
    return;
  // The product is widened to 64 bits because it can pass the range of a fix. At skill 2 with
  // energy_blobs 4 and a smaller shield value of 25.0 it is 4 * 4 * 25 / 160 = 2.5.
  const int64_t n = static_cast<int64_t>(Skill_level + 2) * ri->energy_blobs *
                    std::min(robot->shields, w->shields) / 160;
  int count = static_cast<int>(n >> 16);
  // The fraction becomes the chance of one more blob: 2.5 gives two, and a third about half the
  // time.
  if (rand_next() * 2 < (n & 0xffff)) count++;
  if (count) smart_children_create(robot, count);
}

}  // namespace

int weapon_parent_in_range(const object* w) {
  if (!(Game_mode_flags & GAME_MODE_MULTI)) return 1;
  const int p = w->ctype.laser_info.parent_num;
  // A parent that cannot be confirmed counts as in range, so the blob still does its damage.
  if (p < 0 || p >= MAX_OBJECTS ||
      Object_table[p].signature != w->ctype.laser_info.parent_signature) {
    collide_log(2, "Parent of omega blob not consistent with object information.\n");
    return 1;
  }
  return vec_distance_quick(&Object_table[p].pos, &w->pos) > OMEGA_PARENT_RANGE ? 0 : 1;
}

void weapon_hit_done(object* w) {
  // The weapon is just marked here, so callers can go on using it afterwards. The mine test below
  // overrides the persistent flag.
  if (!(w->mtype.phys_info.flags & PHYSICS_FLAG_PERSISTENT)) w->flags |= OBJECT_FLAG_SHOULD_DIE;
  if (w->id == WEAPON_ID_PROXIMITY_BOMB || w->id == WEAPON_ID_SMART_MINE ||
      w->id == WEAPON_ID_LEVEL_MINE)
    w->flags |= OBJECT_FLAG_SHOULD_DIE;
}

// Besides answering, this spews robots, plays sounds and may create a reflected weapon, so it must
// run once per hit. The caller does the damage.
int boss_weapon_hit(object* boss, object* w, const vector* point) {
  const robot_info* ri = robot_type(boss);
  if (!rule_boss(ri)) return 1;
  const int k = boss_kind(ri);
  const bool matter = info(w).matter != 0;
  if (parent_is_ship(w) && (matter ? Boss_spews_on_matter[k] : Boss_spews_on_energy[k])) {
    // About half the time a boss with the extra spew sends out a second robot. If that works, the
    // last gate time is put just over one interval back, as if the next gating were already due.
    if (Boss_spews_extra[k] && rand_next() > 0x4000 && boss_spew_bot_on_hit(boss, point) != -1)
      Boss_last_gate_time = GameTime - Boss_gate_interval - 1;
    boss_spew_bot_on_hit(boss, point);
  }
  auto immune_sound = [&] {
    // The hit point can lie in another segment than the boss's centre. If no segment holds it, no
    // sound is played.
    const int seg = find_point_segment(point, boss->segnum);
    if (seg != -1) sound_at(SOUND_WEAPON_HIT_DOOR, seg, point);
  };
  // Bosses without the back spot rule are judged by the kind of weapon alone, wherever they are
  // hit.
  if (!Boss_back_spot_only[k]) {
    if (matter ? Boss_matter_immune[k] : Boss_energy_immune[k]) {
      immune_sound();
      return 0;
    }
    return 1;
  }
  vector v;
  // v points from the boss's centre to the hit, so the dot with its forward direction is near 1 in
  // front and near -1 behind. Values up to Boss_back_dot count as the back.
  vec_normalized_dir(&v, point, &boss->pos);
  const fix dot = vec_dot(&v, &boss->orient.forward);
  collide_log(2, "Boss hit vec dot = %7.3f\n", f2fl(dot));
  if (dot <= Boss_back_dot) return 1;
  immune_sound();
  boss_hint();
  // Matter weapons are not thrown back; their hit just does no damage.
  if (!matter) reflect_weapon(w, &v);
  return 0;
}

void robot_weapon_collision(object* robot, object* w, const vector* point) {
  if (omega_out_of_range(w)) return;
  const robot_info* ri = robot_type(robot);
  int allowed = 1;
  if (ri && ri->boss_flag) {
    // The time is noted for each hit that gets this far, even one the boss turns out to be immune
    // to.
    Boss_last_hit_time = GameTime;
    if (rule_boss(ri)) allowed = boss_weapon_hit(robot, w, point);
  }
  // The guide robot is hurt by robots' weapons alone unless the cheat is on. Other shots fly on,
  // as they are not marked to die.
  if (ri && ri->companion && w->ctype.laser_info.parent_type != OBJECT_TYPE_ROBOT &&
      !Cheat_robots_fight_robots)
    return;
  if (w->id == WEAPON_ID_SHAKER) mega_blast_record();
  if (already_hit(w, robot)) return;
  // A shot starts close to its own robot and would otherwise hit it on leaving.
  if (w->ctype.laser_info.parent_signature == robot->signature) return;

  // Must come before the damage, because the number of blobs depends on the shields the robot has
  // before this hit.
  robot_hit_blobs(robot, w, ri);
  const weapon_info& wi = info(w);
  if (wi.blast_radius) {
    // A boss's immunity does not stop the burst. Here it is built from the weapon's strength at
    // the skill level instead of through explosion_of_weapon.
    if (!allowed) {
      const fix strength = wi.strength[Skill_level];
      explosion_create_damaging(w, w->segnum, point, wi.hit_explosion_size, wi.hit_object_clip,
                                strength, wi.blast_radius, strength,
                                w->ctype.laser_info.parent_num);
    } else {
      explosion_of_weapon(w, point);
    }
  }

  // Without the cheat, robots' shots do not hurt other robots directly, though they still burst
  // above and end below.
  if ((parent_is_ship(w) || Cheat_robots_fight_robots) && !(robot->flags & OBJECT_FLAG_EXPLODING)) {
    if (fired_by_local_ship(w)) {
      ai_raise_awareness(w, 4);
      still_robot_hit_reaction(robot, 4);
    }
    int spark = -1;
    if (!ri || ri->exp1_vclip < 0) {
      if (wi.hit_object_clip >= 0)
        spark = explosion_create(w->segnum, point, wi.hit_explosion_size, wi.hit_object_clip);
    } else {
      // The spark is 3/8 of the robot's size: a robot of 8.0 gets 3.0.
      spark = explosion_create(w->segnum, point, (robot->size / 2) * 3 / 4, ri->exp1_vclip);
    }
    // Attached so that the spark travels with the robot instead of hanging where the hit was.
    if (spark != -1) object_attach(robot, &Object_table[spark]);
    if (allowed && ri && ri->exp1_sound >= 0) sound_at(ri->exp1_sound, robot->segnum, point);
    if (!(w->flags & OBJECT_FLAG_HARMLESS)) {
      // An immune boss still passes through damage_robot with 0 damage, and is pushed by the hit
      // if it survives.
      fix damage = allowed ? weapon_damage(w) : 0;
      // Rail shots lose a tenth of their damage to bosses per skill level: at level 4, 50.0
      // becomes 30.0.
      if (w->id == WEAPON_ID_RAIL && ri && ri->boss_flag) damage = (10 - Skill_level) * damage / 10;
      if (damage_robot(robot, damage)) {
        if (w->ctype.laser_info.parent_signature == Local_player_object->signature) {
          if (ri) score_add_points(ri->score_value);
          escort_check_goal_reached(object_number(robot));
        }
      } else {
        push_objects_apart(robot, w, 0);
      }
    }
    // Rail hits make an ordinary robot spin, the longer the more of them.
    int8_t& skip = robot->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT];
    // The count grows until count times frame time reaches one second. At 1/32 second a frame it
    // stops at 32.
    if (w->id == WEAPON_ID_RAIL && ri && !ri->companion && !ri->boss_flag &&
        skip * Last_frame_time < F1_0 && skip < SKIP_COUNT_MAX) {
      skip++;
      vector& rt = robot->mtype.phys_info.rotthrust;
      // Subtracting 0x4000 centres the random number on zero, so the robot may turn either way on
      // each axis. The force grows with the count.
      rt.x = fix_mul(rand_next() - 0x4000, skip * Last_frame_time);
      rt.y = fix_mul(rand_next() - 0x4000, skip * Last_frame_time);
      rt.z = fix_mul(rand_next() - 0x4000, skip * Last_frame_time);
      // The flag tells the physics code to apply the thrust just set.
      robot->mtype.phys_info.flags |= PHYSICS_FLAG_USES_THRUST;
    }
  }
  weapon_hit_done(w);
}

void player_weapon_collision(object* ship, object* w, const vector* point) {
  if (omega_out_of_range(w)) return;
  // A ship's own smart mine is ignored while the contact point lies outside the ship's radius, so
  // it does not go off in the face of the ship that dropped it.
  if (w->id == WEAPON_ID_SMART_MINE && w->ctype.laser_info.parent_num == object_number(ship) &&
      w->ctype.laser_info.parent_signature == ship->signature &&
      vec_distance_quick(point, &ship->pos) >= ship->size)
    return;
  if (w->id == WEAPON_ID_SHAKER) mega_blast_record();
  const weapon_info& wi = info(w);
  fix damage = weapon_damage(w);
  if (Game_mode_flags & GAME_MODE_MULTI) damage = fix_mul(damage, wi.multiplayer_damage_scale);
  // Comes before the sound, blast and damage, so a persistent weapon lying inside the ship does
  // not repeat them each frame.
  if (already_hit(w, ship)) return;
  if (ship == Local_player_object) {
    const bool invulnerable = Player_records[Player_num].flags & PLAYER_FLAG_INVULNERABLE;
    sound_at(invulnerable ? SOUND_WEAPON_HIT_DOOR : SOUND_PLAYER_HIT, ship->segnum, point);
  }
  explosion_create(ship->segnum, point, PLAYER_HIT_SIZE, VCLIP_PLAYER_HIT);
  if (wi.blast_radius) explosion_of_weapon(w, point);
  weapon_hit_done(w);
  push_objects_apart(ship, w, 0);
  // Weapons with a blast radius do their harm through the explosion above. Direct damage on top
  // would count the hit twice.
  if (!wi.blast_radius && !(w->flags & OBJECT_FLAG_HARMLESS)) {
    const int p = w->ctype.laser_info.parent_num;
    // A parent number outside the object table is passed on as null, meaning no known attacker.
    damage_player(ship, p >= 0 && p < MAX_OBJECTS ? &Object_table[p] : nullptr, damage);
  }
  ai_refresh_player_position();
}

void weapon_reactor_collision(object* w, object* reactor, const vector* point) {
  if (omega_out_of_range(w)) return;
  // The spark is 3/20 of the reactor's size: 20.0 gives 3.0.
  const fix spark_size = reactor->size * 3 / 20;
  // Just ships' weapons damage the reactor. Others leave a spark and end.
  if (parent_is_ship(w)) {
    if (fired_by_local_ship(w)) Reactor_player_seen = 1;
    if (info(w).blast_radius)
      explosion_of_weapon(w, point);
    else
      explosion_create(reactor->segnum, point, spark_size, VCLIP_HIT_SPARK);
    sound_at(SOUND_WEAPON_HIT_REACTOR, reactor->segnum, point);
    damage_reactor(reactor, weapon_damage(w), w->ctype.laser_info.parent_num);
  } else {
    explosion_create(reactor->segnum, point, spark_size, VCLIP_HIT_SPARK);
  }
  weapon_hit_done(w);
}

void weapon_clutter_collision(object* w, object* prop, const vector* point) {
  // Uses the weapon's plain shields without its multiplier. The prop breaks below zero, so 10.0
  // against 10.0 leaves it standing at 0.
  if (prop->shields >= 0) prop->shields -= w->shields;
  sound_at(SOUND_WEAPON_HIT_REACTOR, w->segnum, point);
  explosion_create(prop->segnum, point, (prop->size / 3) * 3 / 4, VCLIP_HIT_SPARK);
  // The flags keep a prop that is already blowing up from being exploded again by the next hit.
  if (prop->shields < 0 && !(prop->flags & (OBJECT_FLAG_EXPLODING | OBJECT_FLAG_DESTROYED)))
    object_explode(prop, CLUTTER_EXPLODE_DELAY);
  weapon_hit_done(w);
}

int weapon_hit_weapon(object* w, object* other, const vector* point) {
  const weapon_info& wi = info(w);
  if (!wi.blast_radius) return 0;
  const fix d = vec_distance_quick(&w->pos, &other->pos);
  if (d >= WEAPON_CLOSE_DISTANCE) {
    // Farther apart, the weapon gets a short life instead of exploding now: 16.0 away gives 0.25
    // seconds, and from 64.0 on it is one second.
    w->lifeleft = std::min(d / 64, F1_0);
  } else {
    // Each weapon of a pair may be asked twice; it blows up once.
    const bool was_dying = w->flags & OBJECT_FLAG_SHOULD_DIE;
    weapon_hit_done(w);
    // weapon_hit_done does not mark a persistent weapon unless it is a mine, so such a weapon does
    // not explode here either.
    if (!was_dying && (w->flags & OBJECT_FLAG_SHOULD_DIE)) {
      explosion_of_weapon(w, point);
      sound_at(wi.hit_object_sound, w->segnum, point);
    }
  }
  return 1;
}

void weapon_weapon_collision(object* a, object* b, const vector* point) {
  if (a->id == WEAPON_ID_LEVEL_MINE && b->id == WEAPON_ID_LEVEL_MINE) return;
  if (omega_out_of_range(a) || omega_out_of_range(b)) return;
  const bool a_shootable = info(a).destructible, b_shootable = info(b).destructible;
  if (!a_shootable && !b_shootable) return;
  // Shots of one volley fly close together and would otherwise destroy each other.
  if (a->id == b->id && a->ctype.laser_info.parent_num == b->ctype.laser_info.parent_num) return;
  // The second weapon is affected just when the first has a blast radius. If both are shootable,
  // the next line asks both again, and the dying flag keeps close ones from exploding twice.
  if (a_shootable && weapon_hit_weapon(a, b, point)) weapon_hit_weapon(b, a, point);
  if (b_shootable && weapon_hit_weapon(b, a, point)) weapon_hit_weapon(a, b, point);
}

void weapon_debris_collision(object* w, object* debris, const vector* point) {
  // A freshly dropped mine passes through debris for its first half second.
  if ((w->id == WEAPON_ID_PROXIMITY_BOMB || w->id == WEAPON_ID_SMART_MINE) &&
      GameTime < w->ctype.laser_info.creation_time + MINE_ARM_TIME)
    return;
  if (!parent_is_ship(w) || (debris->flags & OBJECT_FLAG_EXPLODING)) return;
  sound_at(SOUND_WEAPON_HIT_DEBRIS, w->segnum, point);
  object_explode(debris, 0);
  if (info(w).blast_radius) explosion_of_weapon(w, point);
  weapon_hit_done(w);
  // Ends even a persistent weapon, which weapon_hit_done would have spared.
  w->flags |= OBJECT_FLAG_SHOULD_DIE;
}
