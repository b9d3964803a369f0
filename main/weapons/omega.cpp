// The omega cannon and smart children.
#include "main/weapons/omega.h"

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/soundobj.h"
#include "main/mine/wallfx.h"
#include "main/render/frame.h"
#include "main/weapons/homing.h"
#include "main/weapons/laser.h"
#include "main/weapons/select.h"
#include "platform/digi.h"

// Fires the omega cannon as a chain of short-lived blobs, and bursts smart weapons and hit robots
// into homing children. While the cannon rests, omega_charge_update turns energy into charge;
// omega_fire spends it, picks an end point and has omega_lightning_create lay the blobs. The
// charge and the last fire frame belong to the local player alone, so shots of other parents touch
// neither. In the separate burst path, smart_children_create collects targets and
// smart_child_create launches each child through weapon_create.
fix Omega_charge_level = F1_0;
int Omega_last_fire_frame;

namespace {

constexpr int OMEGA_SLOT = 9;
constexpr fix OMEGA_RANGE = 80 * F1_0;
constexpr fix BLOB_SPEED = 4 * F1_0;
constexpr fix LAST_BLOB_STEP = 0x7800;  // 0.46875 of a step
// Children of a robot's burst, and the seed of a multiplayer burst.
constexpr int ROBOT_SMART_CHILD = WEAPON_ID_ROBOT_SMART_BLOB;
constexpr int MULTI_SMART_SEED = 0x2081;

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

// Level 0 pays 2/4 of the amount, level 1 pays 3/4, and from level 2 on it is unchanged.
fix skill_scaled(fix amount) {
  return Skill_level < 2 ? fix_mul(amount, (Skill_level + 2) * F1_0 / 4) : amount;
}

// Number and signature go together because object numbers are reused: the number alone could later
// mean another object.
void set_parent(object* obj, const object* parent) {
  weapon_control& li = obj->ctype.laser_info;
  li.parent_type = parent->type;
  li.parent_num = static_cast<int16_t>(object_number(parent));
  li.parent_signature = parent->signature;
}

}  // namespace

void omega_charge_update() {
  if (Omega_charge_level == F1_0 || !(weapon_availability(OMEGA_SLOT, 0) & WEAPON_OWNED) ||
      Player_dying)
    return;
  player& p = Player_records[Player_num];
  // With both at 0 the cannon can neither fire nor refill, so the selection leaves its slot before
  // a usable weapon is looked for.
  if (Primary_weapon_selected == OMEGA_SLOT && Omega_charge_level == 0 && p.energy == 0) {
    Primary_weapon_selected = OMEGA_SLOT - 1;
    weapon_select_next_usable(0);
  }
  // A shot in frame 100 blocks the refill in frames 100 and 101, so steady fire is not topped up
  // between shots.
  if (Omega_last_fire_frame == Frames_rendered || Omega_last_fire_frame == Frames_rendered - 1 ||
      p.energy == 0)
    return;
  const fix old = Omega_charge_level;
  Omega_charge_level += Last_frame_time / 4;
  if (Omega_charge_level > F1_0) Omega_charge_level = F1_0;
  // Paid on the clamped gain: from 0.99, a 0.1 s frame adds 0.01 and not 0.025, costing about 0.11
  // energy at full price.
  p.energy -= skill_scaled(fix_mul(OMEGA_CHARGE_COST, Omega_charge_level - old));
  if (p.energy < 0) p.energy = 0;
}

void omega_fire(object* parent, const vector* gun, object* w) {
  if (parent == Local_player_object) {
    const fix energy = Player_records[Player_num].energy;
    // A remainder below 1/8 may be fired only when no energy is left to raise it: 0.1 with energy
    // 5 is refused, 0.1 with energy 0 fires.
    if (Omega_charge_level < OMEGA_MIN_CHARGE && (Omega_charge_level == 0 || energy != 0)) {
      object_delete(object_number(w));
      return;
    }
    // Continuous fire drains 1.0 per second, four times as fast as the refill.
    Omega_charge_level -= Last_frame_time;
    if (Omega_charge_level < 0) Omega_charge_level = 0;
    Next_primary_fire_time = GameTime + 1;
    Omega_last_fire_frame = Frames_rendered;
  }
  // The weapon needs its shooter before the target search gets it, and it still supplies the
  // sound's place below, so it is deleted only after both.
  set_parent(w, parent);
  const int target = homing_target_find(gun, w);
  const int s = find_point_segment(gun, parent->segnum);
  const int sound = Weapon_info[WEAPON_ID_OMEGA].fire_sound;
  if (sound >= 0) {
    if (parent == Viewer_object)
      sound_play(sound, F1_0);
    else
      sound_link_to_position_simple(sound, w->segnum, 0, &w->pos, 0, F1_0);
  }
  object_delete(object_number(w));

  // Without a segment for the gun no line can be laid, toward a target or
  // not.
  if (s == -1) {
    weapon_log(1, "Trying to fire Omega Cannon, but gun is outside mine.  Aborting!\n");
    return;
  }
  vector end;
  // Without a target the beam follows the ship's heading, swayed by up to 1/16, and is cut short
  // where the line hits something.
  if (target == -1) {
    vector dir = parent->orient.forward, r;
    random_unit_vector(&r);
    vec_scale_add_to(&dir, &r, F1_0 / 16);
    vec_scale_add(&end, gun, &dir, OMEGA_RANGE);
    fvi_request q{};
    q.p0 = gun;
    q.p1 = &end;
    q.start_segment = s;
    q.radius = 0;
    q.own_object = static_cast<int16_t>(object_number(parent));
    q.ignore_list = nullptr;
    q.flags = FVI_FLAG_CHECK_OBJECTS | FVI_FLAG_TEST_TEXTURE_PIXEL | FVI_FLAG_IGNORE_POWERUPS;
    fvi_result hit;
    if (fvi_find_intersection(&q, &hit) != FVI_HIT_NONE) end = hit.hit_point;
  } else {
    end = Object_table[target].pos;
  }
  omega_lightning_create(s, gun, &end, parent);
}

// With d of 12.0 or more, n = 5 gives 0.25, 1.25, 2, 1, 0 and n = 4 gives 0.25, 1.25, 1, 0. n must
// not exceed OMEGA_MAX_BLOBS.
void omega_blob_offsets(int n, fix d, fix offsets[OMEGA_MAX_BLOBS]) {
  for (int i = 0; i < OMEGA_MAX_BLOBS; i++) offsets[i] = 0;
  if (d < 12 * F1_0) return;
  for (int i = 0; i < n / 2; i++) {
    offsets[i] = i2f(i) + F1_0 / 4;
    offsets[n - 1 - i] = i2f(i);
  }
  if (n % 2) offsets[n / 2] = i2f((n - 1) / 2);
}

void omega_lightning_create(int segnum, const vector* start, const vector* end, object* parent) {
  // Blobs live 1/6 s in multiplayer, so the previous chain may still be there and has to go first.
  if (multiplayer()) omega_blobs_delete(parent);
  vector unit;
  const fix d = vec_normalized_dir_quick(&unit, end, start);
  int n;
  fix step;
  // Dividing two fix values gives a plain count. Length 40 gives 8 blobs 5.0 apart, 90 is capped
  // at 16 spaced 5.625, and 12 is raised to 3 spaced 4.0.
  if (d >= 9 * F1_0) {
    n = d / (5 * F1_0);
    step = 5 * F1_0;
    if (n > OMEGA_MAX_BLOBS) {
      n = OMEGA_MAX_BLOBS;
      step = d / OMEGA_MAX_BLOBS;
    } else if (n < 3) {
      n = 3;
      step = d / 3;
    }
  } else {
    n = d / (3 * F1_0);
    if (n < 1) n = 1;
    step = 3 * F1_0;
  }
  vector step_vec;
  vec_copy_scale(&step_vec, &unit, step);
  fix offsets[OMEGA_MAX_BLOBS];
  omega_blob_offsets(n, d, offsets);

  vector side, r;
  random_unit_vector(&side);
  // Pulls the random bulge direction toward the ship's underside.
  vec_scale_add_to(&side, &parent->orient.up, -F1_0 / 2);

  vector point = *start;
  if (d >= 12 * F1_0) vec_scale_add_to(&point, &step_vec, F1_0 / 2);
  const weapon_info& wi = Weapon_info[WEAPON_ID_OMEGA];
  object* last = nullptr;
  int last_seg = segnum;
  // Must be cleared again after the loop, which is why a full object table leaves by break and not
  // by return.
  No_exhaustive_point_search = 1;
  for (int m = 0; m < n; m++) {
    // The last blob is pushed on to end just short of the target: at length 40 the points run 2.5,
    // 7.5 and so on to 37.5, and the last becomes about 39.84.
    if (m == n - 1) vec_scale_add_to(&point, &step_vec, LAST_BLOB_STEP);
    // Every fourth blob bends the bulge direction a little, which kinks the chain.
    if (m % 4 == 3) {
      random_unit_vector(&r);
      vec_scale_add_to(&side, &r, F1_0 / 4);
    }
    vector p;
    vec_scale_add(&p, &point, &side, offsets[m]);
    const int s = find_point_segment(&p, last_seg);
    if (s != -1) {
      last_seg = s;
      const int objnum =
          object_create(OBJECT_TYPE_WEAPON, WEAPON_ID_OMEGA, s, &p, nullptr, 0, CONTROL_TYPE_WEAPON,
                        MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_WEAPON_CLIP);
      if (objnum == -1) break;
      object* blob = &Object_table[objnum];
      blob->lifeleft = OMEGA_BLOB_LIFE;
      vec_copy_scale(&blob->mtype.phys_info.velocity, &unit, BLOB_SPEED);
      blob->size = wi.bitmap_size;
      // Strength scales with frame time because the chain is laid anew each frame: a 1/32 s frame
      // gives the record's full strength, a 1/64 s frame half.
      blob->shields = fix_mul(Last_frame_time * 32, wi.strength[Skill_level]);
      set_parent(blob, parent);
      blob->movement_type = MOVEMENT_TYPE_NONE;
      last = blob;
    }
    vec_add_to(&point, &step_vec);
  }
  // The last blob actually created moves, even if the chain ended early; the division by 4 cancels
  // BLOB_SPEED, leaving the record's speed.
  if (last) {
    vec_copy_scale(&last->mtype.phys_info.velocity, &unit,
                   fix_mul(BLOB_SPEED, wi.speed[Skill_level] / 4));
    last->movement_type = MOVEMENT_TYPE_PHYSICS;
  }
  No_exhaustive_point_search = 0;
}

void omega_blobs_delete(object* parent) {
  const int parent_num = object_number(parent);
  int count = 0;
  for (int i = 0; i <= Highest_object_index; i++) {
    const object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_WEAPON && o.id == WEAPON_ID_OMEGA &&
        o.ctype.laser_info.parent_num == parent_num) {
      object_delete(i);
      count++;
    }
  }
  if (count) weapon_log(2, "%i Omega blobs deleted in frame %i\n", count, Frames_rendered);
}

void smart_children_create(object* obj, int count) {
  int parent_type = 0, parent_num = 0;
  if (obj->type == OBJECT_TYPE_WEAPON) {
    parent_type = obj->ctype.laser_info.parent_type;
    parent_num = obj->ctype.laser_info.parent_num;
  } else if (obj->type == OBJECT_TYPE_ROBOT) {
    parent_type = OBJECT_TYPE_ROBOT;
    parent_num = object_number(obj);
  }
  // A robot whose type number happens to be the shaker's is no big blast.
  if (obj->type == OBJECT_TYPE_WEAPON && obj->id == WEAPON_ID_SHAKER)
    shatter_glass_near(obj, Weapon_info[WEAPON_ID_SHAKER].strength[Skill_level]);
  int child;
  if (obj->type == OBJECT_TYPE_WEAPON) {
    // Comes after the glass is shattered, so a shaker does that even if its record names no child.
    if (obj->id >= Num_weapon_types || Weapon_info[obj->id].child < 0) return;
    child = Weapon_info[obj->id].child;
  } else if (obj->type == OBJECT_TYPE_ROBOT) {
    child = ROBOT_SMART_CHILD;
  } else {
    return;
  }
  // A fixed seed makes the random draws below repeat, so machines running the same burst can agree
  // on targets and directions.
  if (multiplayer()) rand_seed(MULTI_SMART_SEED);

  int candidates[SMART_CHILDREN_CANDIDATES_MAX];
  int n = 0;
  const bool coop = (Game_mode_flags & GAME_MODE_COOP) != 0;
  for (int o = 0; o <= Highest_object_index; o++) {
    const object& c = Object_table[o];
    // For a weapon this is its shooter, so a burst does not home on whoever fired it.
    if (o == parent_num) continue;
    if (c.type == OBJECT_TYPE_PLAYER) {
      if (c.id < MAX_PLAYERS && (Player_records[c.id].flags & PLAYER_FLAG_CLOAKED)) continue;
      if (parent_type == OBJECT_TYPE_PLAYER && coop) continue;
    } else if (c.type == OBJECT_TYPE_ROBOT) {
      if (c.ctype.ai_info.flags[AI_FLAG_CLOAKED]) continue;
      if (parent_type == OBJECT_TYPE_ROBOT) continue;
      if (parent_type == OBJECT_TYPE_PLAYER && c.id < Num_robot_types && Robot_info[c.id].companion)
        continue;
    } else {
      continue;
    }
    if (vec_distance_quick(&c.pos, &obj->pos) >= SMART_CHILDREN_RANGE) continue;
    if (!objects_in_line_of_sight(obj, &c, FVI_FLAG_PASS_TRANSPARENT_WALLS)) continue;
    candidates[n++] = o;
    if (n == SMART_CHILDREN_CANDIDATES_MAX) {
      weapon_log(0, "Warning -- too many objects near smart bomb explosion.  See laser.c.\n");
      break;
    }
  }
  for (int i = 0; i < count; i++) {
    // Scales a 15-bit draw to an index: 20000 with n = 3 gives 60000 >> 15 = 1. Several children
    // may get the same target.
    const int target = n == 0 ? -1 : candidates[(rand_next() * n) >> 15];
    smart_child_create(obj, target, child, i == 0);
  }
}

int smart_child_create(object* parent, int target, int w, int make_sound) {
  vector dir;
  random_unit_vector(&dir);
  if (target != -1) {
    vector r = dir;
    vec_normalized_dir_quick(&dir, &Object_table[target].pos, &parent->pos);
    // A quarter of a random unit vector spreads the children by at most about 14.5 degrees; the
    // result is normalised because its length would scale the speed.
    vec_scale_add_to(&dir, &r, F1_0 / 4);
    vec_normalize_quick(&dir);
  }
  const int objnum =
      weapon_create(&dir, &parent->pos, parent->segnum, object_number(parent), w, make_sound);
  if (objnum >= 0) Object_table[objnum].ctype.laser_info.track_goal = static_cast<int16_t>(target);
  return objnum;
}
