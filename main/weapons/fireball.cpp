// Explosions and area damage.
#include "main/weapons/fireball.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "main/ai/ai.h"
#include "main/ai/boss.h"
#include "main/ai/escort.h"
#include "main/ai/thief.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/game/startup.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/physics.h"
#include "main/mine/segment.h"
#include "main/mine/soundobj.h"
#include "main/mine/vclip.h"
#include "main/mine/wall.h"
#include "main/render/marker.h"
#include "main/render/score.h"
#include "main/weapons/damage.h"
#include "main/weapons/drops.h"
#include "main/weapons/laser.h"
#include "main/weapons/omega.h"
#include "main/weapons/shake.h"
#include "support/console.h"

namespace {

// Creates explosion fireballs, deals their area damage, and runs the staged death of objects and
// the timed bursting of walls. Blasts go through object_create_explosion_sub, which makes the
// fireball and, if there is damage, walks the object table and passes victims in line of sight to
// the code for their type. object_explode either blasts at once or leaves an invisible timer;
// delayed_explosion_step later starts the second blast from that timer and swaps in the dead model
// halfway through it. Wall bursts wait in Wall_explosions, filled by wall_explosion_start and
// advanced by wall_explosions_step.
constexpr int WEAPON_ID_ROBOT_MINE = 51;
constexpr int SMART_CHILDREN_OF_BLAST = 6;
// fix_mul(distance, force) above this sets a mine off.
constexpr int64_t MINE_CHAIN_THRESHOLD = int64_t{8000} * F1_0;
constexpr fix BLIND_LIMIT = 4 * F1_0;
constexpr int8_t SKIP_COUNT_MAX = std::numeric_limits<int8_t>::max();
// This robot type keeps that submodel when it breaks up.
constexpr int ROBOT_TYPE_KEEPS_SUBMODEL = 44;
constexpr int KEPT_SUBMODEL = 5;
constexpr int OUCH_MAX = 4;

// Products are formed in 64 bits and pinned to the fix range here; a plain cast would wrap a huge
// push into one of the wrong sign.
fix saturate(int64_t v) {
  if (v > std::numeric_limits<fix>::max()) return std::numeric_limits<fix>::max();
  if (v < std::numeric_limits<fix>::min()) return std::numeric_limits<fix>::min();
  return static_cast<fix>(v);
}

bool is_mine(const object* obj) {
  return obj->type == OBJECT_TYPE_WEAPON &&
         (obj->id == WEAPON_ID_PROXIMITY_BOMB || obj->id == WEAPON_ID_SMART_MINE ||
          obj->id == WEAPON_ID_ROBOT_MINE);
}

// The stun byte of an exploding weapon (0 for anything else).
int stun_of(const object* exploding) {
  // Null is allowed, and the id is tested before it indexes the weapon table. A nonzero result
  // therefore proves that the exploding object is a weapon, which blast_ship relies on.
  if (!exploding || exploding->type != OBJECT_TYPE_WEAPON || exploding->id >= MAX_WEAPON_TYPES)
    return 0;
  return Weapon_info[exploding->id].flash_strength;
}

// Null for anything but a robot with a valid type, so callers can test the pointer instead of the
// type and id.
const robot_info* robot_type(const object* obj) {
  return obj->type == OBJECT_TYPE_ROBOT && obj->id < Num_robot_types ? &Robot_info[obj->id]
                                                                     : nullptr;
}

int clip_play_time(int clip) {
  return clip >= 0 && clip < Num_vclips ? Video_clips[clip].play_time : 0;
}

// A blast with a stun byte: the robot loses frames of AI, or, when it is
// stunned long enough already, gets one back.
void stun_robot(object* robot, int stun, const vector* push) {
  int8_t& skip = robot->ctype.ai_info.flags[AI_FLAG_SKIP_COUNT];
  // The frame time is a divisor below, so a stopped clock must leave first.
  if (Last_frame_time <= 0) return;
  const int64_t product = int64_t{stun} * vec_magnitude_quick(push);
  // Dividing by the frame time makes the stun last about as long at any frame rate. A stun of 16
  // with a push of 10.0 at 1/16 s a frame gives 20 + 2 = 22 frames.
  const int64_t k = ((product * F1_0 / Last_frame_time) / 128 >> 16) + 2;
  // Once the frames to skip add up to a second or more, a new hit takes one off instead of adding,
  // which keeps repeated hits from freezing a robot for good.
  if (int64_t{skip} * Last_frame_time >= F1_0) {
    skip--;
    return;
  }
  // The counter is a signed byte, so the sum is held at 127.
  skip = static_cast<int8_t>(skip + k > SKIP_COUNT_MAX ? SKIP_COUNT_MAX : skip + k);
  movement_physics& p = robot->mtype.phys_info;
  p.rotthrust.x = saturate(k * (rand_next() - 0x4000) / 16);
  p.rotthrust.y = saturate(k * (rand_next() - 0x4000) / 16);
  p.rotthrust.z = saturate(k * (rand_next() - 0x4000) / 16);
  p.flags |= PHYSICS_FLAG_USES_THRUST;
}

void blast_robot(object* robot, object* exploding, fix damage, const vector* push, int parent) {
  const robot_info* r = robot_type(robot);
  physics_apply_force(robot, push);
  const int stun = stun_of(exploding);
  // Bosses are pushed but never stunned.
  if (stun && !(r && r->boss_flag)) stun_robot(robot, stun, push);
  // The spin runs against the push and weakens with skill: -14/8 of it at skill 0, -6/8 at skill
  // 4.
  const int64_t spin_scale = -2 * (7 - Skill_level);
  vector spin = {saturate(push->x * spin_scale / 8), saturate(push->y * spin_scale / 8),
                 saturate(push->z * spin_scale / 8)};
  physics_apply_rotation(robot, &spin);
  // A robot whose shields are already below zero is still pushed and spun, but takes no damage and
  // scores no points again.
  if (robot->shields >= 0) {
    if (r && r->boss_flag >= BOSS_KIND_FIRST && r->boss_flag <= BOSS_KIND_LAST &&
        Boss_matter_immune[r->boss_flag - BOSS_KIND_FIRST])
      damage /= 4;
    if (damage_robot(robot, damage)) {
      if (!exploding) return;
      // Points are added only when the blast's parent is the local player's object.
      if (parent >= 0 && parent == Player_records[Player_num].objnum && r)
        score_add_points(r->score_value);
    }
  }
  if (exploding && stun == 0 && r && r->companion) {
    // One word for each 8.0 of damage, from 1 to 4: damage of 20.0 gives 2, and 3.0 still gives 1.
    int n = (damage / 8) >> 16;
    n = n < 1 ? 1 : n > OUCH_MAX ? OUCH_MAX : n;
    char ouch[sizeof "ouch! " * OUCH_MAX] = "";
    // Each piece is 6 characters and overwrites the terminator of the one before, so four need 25
    // bytes of the 28.
    for (int i = 0; i < n; i++) std::snprintf(ouch + 6 * i, sizeof ouch - 6 * i, "ouch! ");
    escort_message("%s", ouch);
  }
}

void blast_ship(object* ship, object* exploding, fix damage, fix force, const vector* push,
                int parent) {
  const int stun = stun_of(exploding);
  if (stun && ship == Local_player_object) {
    // A stun of 16 at force 8.0 blinds for 4.0, which is already the limit.
    fix blind = saturate(int64_t{stun} * force / 32);
    if (blind > BLIND_LIMIT) blind = BLIND_LIMIT;
    // The player's own weapon blinds and flashes at half strength. The halved force serves only
    // the flash, since the push was worked out by the caller.
    if (exploding->ctype.laser_info.parent_signature == Local_player_object->signature) {
      blind /= 2;
      force /= 2;
    }
    if (force > F1_0) {
      Palette_flash_time = blind;
      // Force 2.0 adds 1 + 16 = 17 to each colour.
      const int p = 1 + ((8 * int64_t{force}) >> 16);
      palette_effect_add(p, p, p);
      fireball_log(0, "force = %7.3f, adding %i\n", f2fl(force), p);
    }
  }
  object* killer = nullptr;
  if ((Game_mode_flags & GAME_MODE_MULTI) && exploding && exploding->type == OBJECT_TYPE_PLAYER)
    killer = exploding;
  // A valid parent replaces the exploding player chosen above as the killer.
  if (parent >= 0 && parent <= Highest_object_index) killer = &Object_table[parent];
  vector kick = *push;
  // The spin is half the push, or a quarter when the blast has a parent other than the local
  // player. The push itself is applied in full.
  if (parent >= 0 && killer != Local_player_object) kick = {kick.x / 2, kick.y / 2, kick.z / 2};
  kick = {kick.x / 2, kick.y / 2, kick.z / 2};
  physics_apply_force(ship, push);
  physics_apply_rotation(ship, &kick);
  // The lowest skill takes a quarter of the damage.
  if (Skill_level == 0) damage /= 4;
  if (ship->shields >= 0) damage_player(ship, killer, damage);
}

void blast_mine(object* mine, fix dist, fix force, const vector* push) {
  physics_apply_force(mine, push);
  // Robot mines are moved by a blast but do not go off from it.
  if (mine->id == WEAPON_ID_ROBOT_MINE) return;
  if ((int64_t{dist} * force >> 16) > MINE_CHAIN_THRESHOLD) {
    // Flagged before the nested blast, because the object walk skips dying objects; otherwise two
    // mines could keep setting each other off without end.
    mine->flags |= OBJECT_FLAG_SHOULD_DIE;
    explosion_of_weapon(mine, &mine->pos);
  }
}

}  // namespace

// The first argument is accepted but ignored, so every message goes to the debug console.
void fireball_log(int, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

int object_create_explosion_sub(object* exploding, int segnum, const vector* pos, fix size,
                                int clip, fix max_damage, fix max_distance, fix max_force,
                                int parent) {
  const int n =
      object_create(OBJECT_TYPE_FIREBALL, static_cast<uint8_t>(clip), segnum, pos, nullptr, size,
                    CONTROL_TYPE_EXPLOSION, MOVEMENT_TYPE_NONE, RENDER_TYPE_FIREBALL);
  // Without a free object there is no damage either, as distances and sight lines are measured
  // from the fireball.
  if (n == -1) {
    fireball_log(0, "Can't create object in object_create_explosion_sub.\n");
    return -1;
  }
  object* fb = &Object_table[n];
  fb->lifeleft = clip_play_time(clip);
  // -1 means nothing is pending: delayed_explosion_step raises a negative lifetime to 0 before
  // comparing, so it never gets down to -1.
  fb->ctype.expl_info.spawn_time = -1;
  fb->ctype.expl_info.delete_time = -1;
  fb->ctype.expl_info.delete_objnum = -1;
  // Blasts without damage are just for show and skip the object walk.
  if (max_damage <= 0) return n;

  const object* parent_obj =
      parent >= 0 && parent <= Highest_object_index ? &Object_table[parent] : nullptr;
  for (int i = 0; i <= Highest_object_index; i++) {
    object* obj = &Object_table[i];
    if (obj == exploding || (obj->flags & OBJECT_FLAG_SHOULD_DIE)) continue;
    // A blast whose parent is a robot spares robots of the same type. Of the weapons, only mines
    // are affected.
    const bool affected =
        is_mine(obj) || obj->type == OBJECT_TYPE_PLAYER || obj->type == OBJECT_TYPE_REACTOR ||
        (obj->type == OBJECT_TYPE_ROBOT &&
         !(parent_obj && parent_obj->type == OBJECT_TYPE_ROBOT && parent_obj->id == obj->id));
    if (!affected) continue;
    const fix dist = vec_distance_quick(&obj->pos, &fb->pos);
    // Distance 0 already fails against a max_distance of 0, so the divisions below never see a
    // zero.
    if (dist >= max_distance || !objects_in_line_of_sight(fb, obj, FVI_FLAG_PASS_TRANSPARENT_WALLS))
      continue;
    // Damage and force fall off in a straight line: 50.0 with a reach of 40.0 leaves 37.5 at 10.0.
    const fix damage = max_damage - fix_mul_div(dist, max_damage, max_distance);
    const fix force = max_force - fix_mul_div(dist, max_force, max_distance);
    vector push;
    vec_normalized_dir_quick(&push, &obj->pos, &fb->pos);
    vec_scale(&push, force);
    switch (obj->type) {
      case OBJECT_TYPE_ROBOT: blast_robot(obj, exploding, damage, &push, parent); break;
      case OBJECT_TYPE_PLAYER: blast_ship(obj, exploding, damage, force, &push, parent); break;
      case OBJECT_TYPE_WEAPON: blast_mine(obj, dist, force, &push); break;
      case OBJECT_TYPE_REACTOR:
        if (obj->shields >= 0) damage_reactor(obj, damage, parent);
        break;
      default: break;
    }
  }
  return n;
}

int explosion_create(int segnum, const vector* pos, fix size, int clip) {
  return object_create_explosion_sub(nullptr, segnum, pos, size, clip, 0, 0, 0, -1);
}

int explosion_create_flash(int segnum, const vector* pos, fix size, int clip) {
  return explosion_create(segnum, pos, size, clip);
}

int explosion_create_damaging(object* exploding, int segnum, const vector* pos, fix size, int clip,
                              fix max_damage, fix max_distance, fix max_force, int parent) {
  const int fb = object_create_explosion_sub(exploding, segnum, pos, size, clip, max_damage,
                                             max_distance, max_force, parent);
  if (exploding && exploding->type == OBJECT_TYPE_WEAPON)
    smart_children_create(exploding, SMART_CHILDREN_OF_BLAST);
  return fb;
}

void explosion_of_weapon(object* weapon, const vector* pos) {
  if (weapon->id >= MAX_WEAPON_TYPES) return;
  const weapon_info& w = Weapon_info[weapon->id];
  if (weapon->id == WEAPON_ID_SHAKER || weapon->id == WEAPON_ID_ROBOT_SHAKER) mega_blast_record();
  sound_link_to_object_default(SOUND_EXPLOSION, object_number(weapon), 0, F1_0);
  // The weapon's strength for the current skill serves as both the greatest damage and the
  // greatest force.
  const fix strength = w.strength[Skill_level];
  object_create_explosion_sub(weapon, weapon->segnum, pos, w.hit_explosion_size, w.hit_object_clip,
                              strength, w.blast_radius, strength,
                              weapon->ctype.laser_info.parent_num);
  smart_children_create(weapon, SMART_CHILDREN_OF_BLAST);
}

int explosion_of_object(object* obj, fix max_damage, fix max_distance, fix max_force) {
  // The object is passed as its own parent, so an exploding robot does no harm to others of its
  // type.
  const int fb = object_create_explosion_sub(obj, obj->segnum, &obj->pos, obj->size,
                                             explosion_vclip_for_object(obj, 0), max_damage,
                                             max_distance, max_force, object_number(obj));
  if (obj->type == OBJECT_TYPE_WEAPON) smart_children_create(obj, SMART_CHILDREN_OF_BLAST);
  // The sound hangs on the fireball, not on the object, so it needs a fireball to have been made.
  if (fb != -1) sound_link_to_object_default(SOUND_EXPLOSION, fb, 0, F1_0);
  return fb;
}

void explosion_of_player_ship(object* ship) {
  explosion_of_object(ship, 50 * F1_0, 40 * F1_0, 150 * F1_0);
}

// Stage 0 is the first blast and 1 the second. Other stages, objects with no clip of their own and
// negative table entries get the small explosion.
int explosion_vclip_for_object(const object* obj, int stage) {
  int clip = VCLIP_SMALL_EXPLOSION;
  if (const robot_info* r = robot_type(obj)) {
    clip = stage == 0 ? r->exp1_vclip : stage == 1 ? r->exp2_vclip : VCLIP_SMALL_EXPLOSION;
  } else if (obj->type == OBJECT_TYPE_PLAYER) {
    clip = Player_ship->expl_vclip;
  }
  return clip < 0 ? VCLIP_SMALL_EXPLOSION : clip;
}

void fireball_draw(object* fireball) {
  if (fireball->lifeleft > 0) vclip_draw_object(fireball, fireball->lifeleft, 0, fireball->id);
}

void object_set_dead_model(object* obj) {
  const int model = obj->rtype.pobj_info.model_num;
  // A model outside the table counts as having no dead model.
  const int dead = model >= 0 && model < Num_polygon_models ? Dead_model_nums[model] : -1;
  if (dead < 0 || dead >= Num_polygon_models) {
    // Without a wreck to show, other objects are removed, but a player's object is only hidden and
    // keeps its slot.
    if (obj->type == OBJECT_TYPE_PLAYER)
      obj->render_type = RENDER_TYPE_NONE;
    else
      obj->flags |= OBJECT_FLAG_SHOULD_DIE;
    return;
  }
  obj->rtype.pobj_info.model_num = dead;
  obj->flags |= OBJECT_FLAG_DESTROYED;
}

void object_break_into_debris(object* obj) {
  model_render& m = obj->rtype.pobj_info;
  if (m.model_num < 0 || m.model_num >= Num_polygon_models) return;
  const int dying = Dying_model_nums[m.model_num];
  // The dying model goes in first, since the submodel count and the debris are taken from it.
  if (dying >= 0 && dying < Num_polygon_models) m.model_num = dying;
  const int n = Polygon_model_table[m.model_num].n_models;
  if (n < 2) return;
  // Submodel 0 is the body and is not thrown; the mask of 1 set at the end leaves just that part.
  for (int sub = 1; sub < n && sub < MAX_SUBMODELS; sub++)
    if (!(obj->type == OBJECT_TYPE_ROBOT && obj->id == ROBOT_TYPE_KEEPS_SUBMODEL &&
          sub == KEPT_SUBMODEL))
      object_create_debris(obj, sub);
  m.subobj_flags = 1;
}

void object_explode(object* obj, fix delay) {
  // An object already exploding is left alone, so repeated calls cannot start a second timer or
  // blast.
  if (obj->flags & OBJECT_FLAG_EXPLODING) return;
  const int objnum = object_number(obj);
  if (delay != 0) {
    const int t =
        object_create(OBJECT_TYPE_FIREBALL, FIREBALL_ID_TIMER, obj->segnum, &obj->pos, nullptr, 0,
                      CONTROL_TYPE_EXPLOSION, MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
    if (t == -1) {
      // With no object free for the timer, the dead model is set at once, so the object still
      // dies.
      object_set_dead_model(obj);
      fireball_log(0, "Couldn't start explosion, deleting object now\n");
      return;
    }
    object* timer = &Object_table[t];
    timer->lifeleft = delay;
    timer->ctype.expl_info.delete_objnum = static_cast<int16_t>(objnum);
    timer->ctype.expl_info.delete_time = -1;
    // A spawn time of 0 makes the second blast start when the timer's lifetime, set to the delay,
    // has run out.
    timer->ctype.expl_info.spawn_time = 0;
  } else {
    const int n = explosion_create(obj->segnum, &obj->pos, fix_mul(obj->size, F1_0 * 5 / 2),
                                   explosion_vclip_for_object(obj, 0));
    if (n == -1) {
      object_set_dead_model(obj);
      fireball_log(0, "Couldn't start explosion, deleting object now\n");
      return;
    }
    if (obj->type != OBJECT_TYPE_DEBRIS && obj->movement_type == MOVEMENT_TYPE_PHYSICS) {
      // The blast drifts on with the object.
      object* fb = &Object_table[n];
      fb->movement_type = obj->movement_type;
      fb->mtype = obj->mtype;
    }
    // Debris must come before object_set_dead_model, which replaces the model that the pieces are
    // taken from.
    if (obj->render_type == RENDER_TYPE_MODEL && obj->type != OBJECT_TYPE_DEBRIS)
      object_break_into_debris(obj);
    object_set_dead_model(obj);
  }
  // The object stops acting now, though with a delay its model stays until the second blast is
  // under way.
  obj->control_type = CONTROL_TYPE_NONE;
  obj->flags |= OBJECT_FLAG_EXPLODING;
}

void object_explode_if_expired(object* obj) {
  // A lifetime of exactly 0 has not yet expired here.
  if (obj->lifeleft < 0) object_explode(obj, 0);
}

namespace {

// The exploded object's leavings: its own contents, or what its robot type
// may carry, the thief's loot and the guide robot's marker.
void drop_contents_of(object* obj) {
  const bool single = !(Game_mode_flags & GAME_MODE_MULTI);
  if (obj->contains_count <= 0 || !single) {
    const robot_info* r = robot_type(obj);
    if (!r || !single) return;
    // The draw gives 0 to 15, so a contains_prob of 4 succeeds on 0 to 3, a chance of 4 in 16.
    if (r->contains_count != 0 && ((rand_next() * 16) >> 15) < r->contains_prob) {
      // A contains_count of 3 gives 0 to 2 from the shift, so 1 to 3 items.
      obj->contains_count = static_cast<int8_t>(((r->contains_count * rand_next()) >> 15) + 1);
      obj->contains_type = r->contains_type;
      obj->contains_id = r->contains_id;
      drop_contents_adjust(obj);
      object_drop_contents(obj);
    }
    // Reached in single player when the object carried nothing itself, whether or not the draw
    // above succeeded.
    if (r->thief) thief_drop_items(obj);
    if (r->companion) marker_drop_guide_bot_rip(obj, Guidebot_name);
    return;
  }
  if (obj->contains_type == OBJECT_TYPE_POWERUP) drop_contents_adjust(obj);
  object_drop_contents(obj);
}

// The second, bigger blast of a timer fireball whose time has come.
void second_explosion(object* timer) {
  const int d = timer->ctype.expl_info.delete_objnum;
  if (d < 0 || d > Highest_object_index) {
    fireball_log(0, "Illegal value for delete_objnum in fireball\n");
    return;
  }
  object* obj = &Object_table[d];
  const uint8_t t = obj->type;
  // The object may have gone or its slot been reused while the timer ran, so the type and segment
  // are checked again.
  if ((t != OBJECT_TYPE_ROBOT && t != OBJECT_TYPE_PROP && t != OBJECT_TYPE_REACTOR &&
       t != OBJECT_TYPE_PLAYER) ||
      obj->segnum == -1)
    return;
  const int clip = explosion_vclip_for_object(obj, 1);
  const fix size = fix_mul(obj->size, F1_0 * 5 / 2);
  const robot_info* r = robot_type(obj);
  int n;
  if (r && r->badass) {
    // The byte is read as unsigned, so values above 127 do not turn negative. A badass of 2 gives
    // damage 2.0, reach 8.0 and force 70.0.
    const int b = static_cast<uint8_t>(r->badass);
    n = object_create_explosion_sub(nullptr, obj->segnum, &obj->pos, size, clip, b * F1_0,
                                    4 * b * F1_0, 35 * b * F1_0, -1);
  } else {
    n = object_create_explosion_sub(nullptr, obj->segnum, &obj->pos, size, clip, 0, 0, 0, -1);
  }
  // Contents, sound and debris do not depend on the new fireball, so they come even when it could
  // not be made.
  drop_contents_of(obj);
  if (r && r->exp2_sound >= 0)
    sound_link_to_position_simple(r->exp2_sound, obj->segnum, 0, &obj->pos, 0, F1_0);
  // Marks the second blast as done, so a further step of the same timer cannot repeat it.
  timer->ctype.expl_info.spawn_time = -1;
  if (obj->render_type == RENDER_TYPE_MODEL) object_break_into_debris(obj);
  if (n == -1) {
    object_set_dead_model(obj);
    fireball_log(0, "Couldn't create secondary explosion, deleting object now\n");
    return;
  }
  if (obj->movement_type == MOVEMENT_TYPE_PHYSICS) {
    object* blast = &Object_table[n];
    blast->movement_type = obj->movement_type;
    blast->mtype = obj->mtype;
  }
  explosion_control& e = Object_table[n].ctype.expl_info;
  // The object goes when half the blast's life is left, hidden behind the fireball: a 1.0 s clip
  // takes it away after 0.5 s.
  e.delete_time = Object_table[n].lifeleft / 2;
  e.delete_objnum = static_cast<int16_t>(d);
}

}  // namespace

void delayed_explosion_step(object* fireball) {
  explosion_control& e = fireball->ctype.expl_info;
  // Pinning the lifetime to 0 lets a spawn time of 0 match even when the last frame overshot,
  // while -1 stays out of reach.
  if (fireball->lifeleft <= 0) {
    fireball->flags |= OBJECT_FLAG_SHOULD_DIE;
    fireball->lifeleft = 0;
  }
  if (fireball->lifeleft <= e.spawn_time) second_explosion(fireball);
  if (fireball->lifeleft <= e.delete_time) {
    e.delete_time = -1;
    // The target may have been freed since the blast began, so the slot is checked before it is
    // touched.
    if (object_in_use(e.delete_objnum) && e.delete_objnum <= Highest_object_index)
      object_set_dead_model(&Object_table[e.delete_objnum]);
  }
}

// Free from the start: a zeroed slot would burst segment 0's side 0.
wall_explosion Wall_explosions[MAX_WALL_EXPLOSIONS] = {
    {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0},
    {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
// The table above spells out ten entries; a larger array would fill the rest with zeros, which
// read as bursts on segment 0.
static_assert(MAX_WALL_EXPLOSIONS == 10);

void wall_explosions_reset() {
  for (wall_explosion& e : Wall_explosions) e = {-1, 0, 0};
}

void wall_explosion_start(int segnum, int sidenum) {
  for (wall_explosion& e : Wall_explosions) {
    // The first free slot is taken; when none is left, the request is dropped with a log line.
    if (e.segnum != -1) continue;
    e = {segnum, sidenum, 0};
    vector centre;
    side_center_point(&centre, &Segment_table[segnum], sidenum);
    sound_link_to_position_simple(SOUND_WALL_EXPLOSION, segnum, sidenum, &centre, 0, F1_0);
    return;
  }
  fireball_log(0, "Couldn't find free slot for exploding wall!\n");
}

namespace {

// The wall shows its last frame on whichever of its faces exist, and both
// are blasted.
void show_blasted(int segnum, int sidenum) {
  segment* seg = &Segment_table[segnum];
  const int wallnum = seg->sides[sidenum].wall;
  const int anim = wallnum >= 0 && wallnum < Num_walls ? Wall_table[wallnum].clip_num : -1;
  segment* far_seg = nullptr;
  int far_side = -1, far_wall = -1;
  const int child = seg->children[sidenum];
  // A negative child means there is no segment beyond, so only the near face is shown and flagged.
  if (child >= 0 && child <= Highest_segment_index) {
    far_side = find_connecting_side(seg, &Segment_table[child]);
    if (far_side != -1) {
      far_seg = &Segment_table[child];
      far_wall = far_seg->sides[far_side].wall;
    }
  }
  const int frames = anim >= 0 && anim < Num_wall_anims ? Wall_animations[anim].num_frames : 0;
  // An animation with no frames is skipped, as it has no last frame to show.
  if (frames > 0) wall_show_anim_frame(seg, sidenum, far_seg, far_side, anim, frames - 1);
  if (wallnum >= 0 && wallnum < Num_walls) Wall_table[wallnum].flags |= WALL_FLAG_BLASTED;
  if (far_wall >= 0 && far_wall < Num_walls) Wall_table[far_wall].flags |= WALL_FLAG_BLASTED;
}

// Fireballs numbered from..to-1 over the side's face, bigger and nearer the
// wall as the burst goes on; every fourth damages.
void wall_fireballs(int segnum, int sidenum, int from, int to) {
  int16_t v[4];
  side_vertex_numbers(v, segnum, sidenum);
  const vector& v0 = Mine_vertices[v[0]];
  const vector& v1 = Mine_vertices[v[1]];
  const vector& v2 = Mine_vertices[v[2]];
  vector across, up;
  // Vertex 1 is the corner from which both edges run, so any mix of the two from 0 to 1 stays on a
  // rectangular face.
  vec_sub(&across, &v0, &v1);
  vec_sub(&up, &v2, &v1);
  for (int e = from; e < to; e++) {
    vector p = v1;
    // Twice a draw of 0 to 0x7FFF covers 0 to just under 1.0 of the edge.
    const fix s = 2 * rand_next();
    const fix t = 2 * rand_next();
    vec_scale_add_to(&p, &across, s);
    vec_scale_add_to(&p, &up, t);
    // Sizes grow from 2.7 for the first fireball towards 8.1 for the last.
    const fix size = 176947 + (e * 353894) / WALL_EXPLOSION_FIREBALLS;
    // The first fireball stands a full size off the wall along the normal; the distance shrinks to
    // almost nothing as e nears the total.
    vec_scale_add_to(&p, &Segment_table[segnum].sides[sidenum].normals[0],
                     ((WALL_EXPLOSION_FIREBALLS - e) * size) / WALL_EXPLOSION_FIREBALLS);
    // The numbers run on through the whole burst, so the pattern of one damaging in four does not
    // restart each frame.
    if (e % 4 == 0)
      object_create_explosion_sub(nullptr, segnum, &p, size, VCLIP_SMALL_EXPLOSION, 4 * F1_0,
                                  20 * F1_0, 50 * F1_0, -1);
    else
      object_create_explosion_sub(nullptr, segnum, &p, size, VCLIP_SMALL_EXPLOSION, 0, 0, 0, -1);
  }
}

// How many of a burst's fireballs are due after t seconds of it.
int fireballs_due(fix t) { return (WALL_EXPLOSION_FIREBALLS * fix_mul(t, t)) >> 16; }

}  // namespace

void wall_explosions_step() {
  for (wall_explosion& e : Wall_explosions) {
    if (e.segnum == -1) continue;
    // A slot with a segment or side out of range is freed instead of being used as an index.
    if (e.segnum < 0 || e.segnum > Highest_segment_index || e.sidenum < 0 ||
        e.sidenum >= MAX_SIDES_PER_SEGMENT) {
      e.segnum = -1;
      continue;
    }
    const fix old = e.time;
    // Held at the end time, so a long frame cannot ask for more fireballs than the end of the
    // burst allows.
    e.time =
        old + Last_frame_time > WALL_EXPLOSION_TIME ? WALL_EXPLOSION_TIME : old + Last_frame_time;
    if (e.time > WALL_EXPLOSION_BLAST_TIME) show_blasted(e.segnum, e.sidenum);
    // The number due grows with the square of the time: a sixteenth of the total at 0.25 s, a
    // quarter at 0.5 s. Taking the range from the old count to the new makes each fireball once,
    // whatever the frame rate.
    wall_fireballs(e.segnum, e.sidenum, fireballs_due(old), fireballs_due(e.time));
    if (e.time >= WALL_EXPLOSION_TIME) e.segnum = -1;
  }
}

void afterburner_trail_create(object* obj, int count, fix size, fix lifetime) {
  const fix s = obj->size;
  vector left = obj->pos;
  // The points lie one ship size behind the centre and a quarter size to each side; right is half
  // a size across from left.
  vec_scale_add_to(&left, &obj->orient.forward, -s);
  vec_scale_add_to(&left, &obj->orient.right, -s / 4);
  vector right = left;
  vec_scale_add_to(&right, &obj->orient.right, s / 2);
  vector points[2] = {left, right};
  // A single blob goes midway between the two points.
  if (count == 1) vec_average(&points[0], &left, &right);
  for (int i = 0; i < count && i < 2; i++) {
    const int segnum = find_point_segment(&points[i], obj->segnum);
    // A point behind the ship can lie outside the mine, and then its blob is left out.
    if (segnum == -1) continue;
    const int blob = object_create_explosion_sub(nullptr, segnum, &points[i], size,
                                                 VCLIP_AFTERBURNER_BLOB, 0, 0, 0, -1);
    // A lifetime of -1 keeps the clip's own play time.
    if (blob != -1 && lifetime != -1) Object_table[blob].lifeleft = lifetime;
  }
}
