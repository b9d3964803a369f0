// Debris and drops.
#include "main/weapons/drops.h"

#include <array>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/weapons/fireball.h"
#include "main/weapons/laser.h"
#include "main/weapons/omega.h"
#include "main/weapons/select.h"
#include "support/error.h"

namespace {

// Creates what an object leaves behind and answers the segment searches used in deciding it. Drops
// travel through the object's own contains_type, contains_id and contains_count: drop_powerups
// fills them, object_drop_contents reads them, and object_create_egg makes the robots or powerups.
// drop_contents_adjust edits the same fields of a robot and so has to run before its drop.
// drop_player_inventory takes this path repeatedly for the equipment in a player record, then
// corrects the ammunition of the guns it made. Debris has a separate route, and random draws
// decide much of the outcome.
constexpr fix DEBRIS_LIFE_MIN = F1_0 * 3 / 2;
constexpr int DROP_NEAR_DEPTH = 3;
// Above this many shields or energy a boost is dropped only some of the time.
constexpr fix WELL_SUPPLIED = 100 * F1_0;
constexpr fix VERY_WELL_SUPPLIED = 150 * F1_0;
constexpr int SMART_MINE_SLOT = 7;
constexpr int PROXIMITY_BOMB_SLOT = 2;
// Vulcan and gauss share one ammunition count, kept under this slot.
constexpr int VULCAN_SLOT = 1;
constexpr int GAUSS_SLOT = 6;
constexpr int OMEGA_SLOT = 9;
constexpr int MAX_MISSILES_DROPPED = 10;
constexpr int MAX_SECONDARIES_DROPPED = 3;
constexpr int MAX_VULCAN_AMMO_DROPPED = 200;
// Multiplayer: proximity bombs are not dropped with this mode bit.
constexpr int GAME_MODE_NO_BOMB_DROPS = 0x400;
constexpr fix POWERUP_MASS = F1_0;
constexpr fix POWERUP_DRAG = 0x200;
constexpr fix EGG_SPEED_BASE = 32 * F1_0;

bool single_player() { return !(Game_mode_flags & GAME_MODE_MULTI); }

// The primary slot of a weapon powerup, -1 for anything else.
int primary_slot_of_powerup(int id) {
  switch (id) {
    case 13: return 1;
    case 14: return 2;
    case 15: return 3;
    case 16: return 4;
    case 28: return 6;
    case 29: return 7;
    case 30: return 8;
    case 31: return 9;
    default: return -1;
  }
}

// A vector of each axis rand_next () - 0x4000 scaled, the axes drawn in
// order x, y, z.
vector spread(fix scale, int k) {
  vector v;
  // rand_next gives 0..32767, so an axis lies within a quarter of scale times k either way. A
  // parent at rest has a scale of 32.0: with k 2 that is up to 16 units a second, with k 4 up to
  // 32.
  v.x = fix_mul(scale, (rand_next() - 0x4000) * k);
  v.y = fix_mul(scale, (rand_next() - 0x4000) * k);
  v.z = fix_mul(scale, (rand_next() - 0x4000) * k);
  return v;
}

int create_robot_eggs(int id, int count, const vector* velocity, const vector* pos, int segnum) {
  const robot_info& r = Robot_info[id];
  const int model = r.model_num;
  const fix size = model >= 0 && model < Num_polygon_models ? Polygon_model_table[model].rad : 0;
  // Robots leave at twice the parent's speed plus 64 units: a parent moving at 10.0 gives 84.0.
  const fix speed = (vec_magnitude_quick(velocity) + EGG_SPEED_BASE) * 2;
  int objnum = -1;
  for (int i = 0; i < count; i++) {
    vector d;
    vec_copy_normalize_quick(&d, velocity);
    // Adds up to 0.5 either way per axis to a unit vector, so the robots fan out around the
    // parent's heading; normalizing again keeps their speeds about equal.
    d.x += (rand_next() - 0x4000) * 2;
    d.y += (rand_next() - 0x4000) * 2;
    d.z += (rand_next() - 0x4000) * 2;
    vec_normalize_quick(&d);
    vec_scale(&d, speed);
    objnum = object_create(OBJECT_TYPE_ROBOT, static_cast<uint8_t>(id), segnum, pos, nullptr, size,
                           CONTROL_TYPE_AI, MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_MODEL);
    if (objnum == -1) {
      fireball_log(0, "Can't create object in object_create_egg, robots.  Aborting.\n");
      return -1;
    }
    object* obj = &Object_table[objnum];
    obj->rtype.pobj_info.model_num = model;
    obj->rtype.pobj_info.subobj_flags = 0;
    movement_physics& p = obj->mtype.phys_info;
    p.velocity = d;
    p.mass = r.mass;
    p.drag = r.drag;
    p.flags |= PHYSICS_FLAG_LEVELLING;
    obj->shields = r.strength;
    object_ai_control& ai = obj->ctype.ai_info;
    ai.behavior = AI_BEHAVIOR_NORMAL;
    ai.flags[AI_FLAG_CURRENT_STATE] = AI_STATE_AIM;
    ai.flags[AI_FLAG_GOAL_STATE] = AI_STATE_AIM;
    ai.flags[AI_FLAG_SETUP_MARK] = -1;
    Robot_ai_state[objnum].alert_level = AI_ALERT_MAX;
    Robot_ai_state[objnum].alert_timer = 3 * F1_0;
  }
  // About half the time a shield boost comes along with the robots. Its number is not kept, so
  // callers still get the last robot, and a failed creation has returned before this point.
  if (rand_next() > 0x4000)
    object_create_egg(OBJECT_TYPE_POWERUP, POWERUP_SHIELD_BOOST, 1, velocity, pos, segnum);
  return objnum;
}

int create_powerup_eggs(int id, int count, const vector* velocity, const vector* pos, int segnum) {
  int k = 2;
  if (!single_player() && !(Game_mode_flags & GAME_MODE_MULTI_ROBOTS)) {
    k = 4;
    // Has to happen before Powerup_info is read below, so that size and clip belong to the
    // replacement.
    if (id == POWERUP_EXTRA_LIFE) id = POWERUP_INVULNERABILITY;
  }
  const fix scale = vec_magnitude_quick(velocity) + EGG_SPEED_BASE;
  const powerup_info& info = Powerup_info[id];
  int objnum = -1;
  for (int i = 0; i < count; i++) {
    vector v = spread(scale, k);
    vec_add_to(&v, velocity);
    if (!single_player() && id >= POWERUP_KEY_BLUE && id <= POWERUP_KEY_GOLD) v = {0, 0, 0};
    objnum =
        object_create(OBJECT_TYPE_POWERUP, static_cast<uint8_t>(id), segnum, pos, nullptr,
                      info.size, CONTROL_TYPE_POWERUP, MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_POWERUP);
    if (objnum == -1) {
      fireball_log(0, "Can't create object in object_create_egg.  Aborting.\n");
      return -1;
    }
    object* obj = &Object_table[objnum];
    movement_physics& p = obj->mtype.phys_info;
    p.velocity = v;
    p.mass = POWERUP_MASS;
    p.drag = POWERUP_DRAG;
    p.flags = PHYSICS_FLAG_BOUNCE;
    clip_render& c = obj->rtype.vclip_info;
    c.clip_num = info.vclip;
    c.frametime =
        info.vclip >= 0 && info.vclip < Num_vclips ? Video_clips[info.vclip].frame_time : 0;
    c.framenum = 0;
    if (id == POWERUP_ENERGY || id == POWERUP_SHIELD_BOOST || id == POWERUP_MISSILE_1 ||
        id == POWERUP_MISSILE_4) {
      // Gives 192 to 224 s, or 96 to 112 s in multiplayer. Powerups of other ids keep the lifetime
      // object_create gave them.
      obj->lifeleft = (rand_next() + 3 * F1_0) * 64;
      if (!single_player()) obj->lifeleft /= 2;
    }
  }
  return objnum;
}

}  // namespace

int object_create_debris(object* parent, int submodel) {
  const int model = parent->rtype.pobj_info.model_num;
  if (model < 0 || model >= Num_polygon_models || submodel < 0 || submodel >= MAX_SUBMODELS)
    return -1;
  const fix size = Polygon_model_table[model].submodel_rads[submodel];
  const int n = object_create(OBJECT_TYPE_DEBRIS, 0, parent->segnum, &parent->pos, &parent->orient,
                              size, CONTROL_TYPE_DEBRIS, MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_MODEL);
  if (n == -1) {
    if (Highest_object_index > MAX_OBJECTS - 2)
      fireball_log(0, "Can't create object in object_create_debris.\n");
    return -1;
  }
  object* obj = &Object_table[n];
  obj->rtype.pobj_info.model_num = model;
  obj->rtype.pobj_info.subobj_flags = 1 << submodel;
  obj->rtype.pobj_info.alt_textures = parent->rtype.pobj_info.alt_textures;
  movement_physics& p = obj->mtype.phys_info;
  p.velocity.x = 0x3fff - rand_next();
  p.velocity.y = 0x3fff - rand_next();
  p.velocity.z = 0x3fff - rand_next();
  vec_normalize_quick(&p.velocity);
  vec_scale(&p.velocity, i2f((rand_next() * 30) / 32767 + 10));
  if (parent->movement_type == MOVEMENT_TYPE_PHYSICS)
    vec_add_to(&p.velocity, &parent->mtype.phys_info.velocity);
  p.rotvel.x = rand_next() + 4096;
  p.rotvel.y = (rand_next() + 8192) * 2;
  p.rotvel.z = rand_next() * 3 + 8192;
  p.rotthrust = {0, 0, 0};
  obj->lifeleft = DEBRIS_LIFE_MIN + fix_mul(rand_next(), 2 * F1_0);
  const fix parent_mass =
      parent->movement_type == MOVEMENT_TYPE_PHYSICS ? parent->mtype.phys_info.mass : 0;
  // Mass goes by radius: a piece of radius 1.0 from a parent of mass 10.0 and radius 5.0 weighs
  // 2.0. A parent of size 0 would mean dividing by zero, so its mass is taken whole.
  p.mass = parent->size > 0 ? fix_mul_div(parent_mass, size, parent->size) : parent_mass;
  p.drag = 0;
  return n;
}

int object_create_egg(int type, int id, int count, const vector* velocity, const vector* pos,
                      int segnum) {
  if (type == OBJECT_TYPE_ROBOT) {
    if (id < 0 || id >= Num_robot_types) {
      warning("Robot contents of type %d skipped: there are %d robot types", id, Num_robot_types);
      return -1;
    }
    return create_robot_eggs(id, count, velocity, pos, segnum);
  }
  if (type == OBJECT_TYPE_POWERUP) {
    if (id < 0 || id >= Num_powerup_types) {
      warning("Powerup contents of type %d skipped: there are %d powerup types", id,
              Num_powerup_types);
      return -1;
    }
    return create_powerup_eggs(id, count, velocity, pos, segnum);
  }
  // object_drop_contents forwards contains_type unchecked, so an object that holds neither robots
  // nor powerups must not be dropped through it; it would end up here.
  error_fatal("Illegal type (%i) in object spawning.\n", type);
}

int object_drop_contents(object* obj) {
  const player& me = Player_records[Player_num];
  if (single_player() && obj->type != OBJECT_TYPE_PLAYER &&
      obj->contains_type == OBJECT_TYPE_POWERUP) {
    const bool shield = obj->contains_id == POWERUP_SHIELD_BOOST;
    if (shield || obj->contains_id == POWERUP_ENERGY) {
      const fix have = shield ? me.shields : me.energy;
      // About a quarter of the boosts drop at 150 units or more, and about half from 100 up to
      // that; at 99 the boost drops without a random draw.
      const bool drop = have >= VERY_WELL_SUPPLIED ? rand_next() <= 8192
                        : have >= WELL_SUPPLIED    ? rand_next() <= 16384
                                                   : true;
      if (!drop) {
        fireball_log(0, shield ? "Not dropping shield!\n" : "Not dropping energy!\n");
        return -1;
      }
    }
  }
  const vector still = {0, 0, 0};
  const vector* velocity =
      obj->movement_type == MOVEMENT_TYPE_PHYSICS ? &obj->mtype.phys_info.velocity : &still;
  const int n = object_create_egg(obj->contains_type, obj->contains_id, obj->contains_count,
                                  velocity, &obj->pos, obj->segnum);
  if (n == -1) return -1;
  object* last = &Object_table[n];
  if (obj == Local_player_object) last->flags |= OBJECT_FLAG_PLAYER_DROPPED;
  // Guns from a robot get fixed amounts here. Those from a destroyed ship get their count
  // afterwards, in drop_player_inventory, from the player record.
  if (obj->type == OBJECT_TYPE_ROBOT && last->type == OBJECT_TYPE_POWERUP) {
    if (last->id == POWERUP_VULCAN || last->id == POWERUP_GAUSS)
      last->ctype.powerup_info.count = DROPPED_GUN_AMMO;
    if (last->id == POWERUP_OMEGA) last->ctype.powerup_info.count = F1_0;
  }
  return n;
}

int drop_powerups(object* obj, int count, int type, int id) {
  if (count <= 0) return -1;
  // Overwrites whatever the object contained, and the new values stay in it after the drop.
  obj->contains_type = static_cast<int8_t>(type);
  obj->contains_id = static_cast<int8_t>(id);
  // contains_count is an int8_t, so a count of 128 would turn negative and the creation loop would
  // make nothing.
  obj->contains_count = static_cast<int8_t>(count > 127 ? 127 : count);
  return object_drop_contents(obj);
}

void drop_contents_adjust(object* robot) {
  if (robot->contains_type != OBJECT_TYPE_POWERUP) return;
  const player& me = Player_records[Player_num];
  int8_t& id = robot->contains_id;
  const auto near = [robot](int kind) {
    return object_kind_near_segment(robot->segnum, OBJECT_TYPE_POWERUP, kind, DROP_NEAR_DEPTH);
  };
  if (id == POWERUP_CLOAK) {
    if (near(POWERUP_CLOAK)) {
      fireball_log(0, "Bashing cloak into nothing because there's one nearby.\n");
      // A count of 0 cancels the drop: type and id stay as they are, the creation loop makes
      // nothing and object_drop_contents returns -1.
      robot->contains_count = 0;
    }
    return;
  }
  const int slot = primary_slot_of_powerup(id);
  const bool vulcan_ammo = slot == VULCAN_SLOT || slot == GAUSS_SLOT || id == POWERUP_VULCAN_AMMO;
  // A full vulcan count cancels guns and ammunition alike, since the gauss draws on the same
  // store.
  if (vulcan_ammo && me.primary_ammo[VULCAN_SLOT] >= Primary_slot_max_ammo[VULCAN_SLOT]) {
    robot->contains_count = 0;
  } else {
    if (id == POWERUP_QUAD_LASER &&
        ((me.flags & PLAYER_FLAG_QUAD_LASERS) || near(POWERUP_QUAD_LASER)))
      id = rand_next() > 0x4000 ? POWERUP_ENERGY : POWERUP_SHIELD_BOOST;
    if (slot != -1 && ((weapon_availability(slot, 0) & WEAPON_OWNED) || near(id))) {
      if (rand_next() <= 0x4000)
        id = POWERUP_SHIELD_BOOST;
      else
        id = slot == VULCAN_SLOT || slot == GAUSS_SLOT ? POWERUP_VULCAN_AMMO : POWERUP_ENERGY;
    }
  }
  // Runs after the swaps above, so energy that has just replaced a gun or a quad laser is
  // cancelled too.
  if (robot->matcen_creator == -1 && id == POWERUP_ENERGY) {
    fireball_log(0, "Converting energy powerup to nothing because robot %i gated in by boss.\n",
                 object_number(robot));
    robot->contains_count = 0;
  }
  // create_powerup_eggs makes this swap only without GAME_MODE_MULTI_ROBOTS; here it covers every
  // multiplayer mode.
  if (!single_player() && id == POWERUP_EXTRA_LIFE) id = POWERUP_INVULNERABILITY;
}

int drop_primary_weapon(object* ship, int slot) {
  const player& p = Player_records[ship->id];
  // The player record is only read: the weapon stays marked as owned after the drop, so a caller
  // that wants it gone has to clear the bit itself.
  if (!(p.primary_weapon_flags & (1 << slot))) return -1;
  return drop_powerups(ship, 1, OBJECT_TYPE_POWERUP, Primary_slot_powerup_id[slot]);
}

void drop_secondary_weapon(object* ship, int slot, int count) {
  const player& p = Player_records[ship->id];
  if (!(p.secondary_weapon_flags & (1 << slot))) return;
  drop_powerups(ship, count < MAX_SECONDARIES_DROPPED ? count : MAX_SECONDARIES_DROPPED,
                OBJECT_TYPE_POWERUP, Secondary_slot_powerup_id[slot]);
}

void drop_missiles(object* ship, int slot) {
  const int ammo = Player_records[ship->id].secondary_ammo[slot];
  const int c = ammo < MAX_MISSILES_DROPPED ? ammo : MAX_MISSILES_DROPPED;
  // Relies on the four-pack's id being one above the single's. Ammo of 7 drops one pack and three
  // singles; 23 is cut to 10, giving two of each. The count alone decides, the owned flag is not
  // consulted.
  drop_powerups(ship, c / 4, OBJECT_TYPE_POWERUP, Secondary_slot_powerup_id[slot] + 1);
  drop_powerups(ship, c % 4, OBJECT_TYPE_POWERUP, Secondary_slot_powerup_id[slot]);
}

namespace {

// While the slot's count is one more than a multiple of four, live mines
// of that weapon are thrown out, each less likely than the last.
void drop_live_mines(object* ship, int slot, int weapon) {
  if (Player_records[ship->id].secondary_ammo[slot] % 4 != 1) return;
  // The first mine has a chance of about 92 percent, the next 46, then 23. t reaches 0 after
  // fifteen halvings and no draw is below 0, so at most fifteen mines are made.
  for (int t = 30000; rand_next() < t; t /= 2) {
    vector r, p;
    random_unit_vector(&r);
    // The mine starts one unit away in the direction it will fly. A point that lies in no segment
    // gives -1 and that mine is skipped, while the loop goes on.
    vec_add(&p, &ship->pos, &r);
    const int segnum = find_point_segment(&p, ship->segnum);
    if (segnum != -1) weapon_create(&r, &p, segnum, object_number(ship), weapon, 0);
  }
}

}  // namespace

void drop_player_inventory(object* ship) {
  if ((ship->type != OBJECT_TYPE_PLAYER && ship->type != OBJECT_TYPE_GHOST) ||
      ship->id >= MAX_PLAYERS)
    return;
  player& p = Player_records[ship->id];
  drop_live_mines(ship, SMART_MINE_SLOT, WEAPON_ID_SMART_MINE);
  if (!single_player() && !(Game_mode_flags & GAME_MODE_NO_BOMB_DROPS))
    drop_live_mines(ship, PROXIMITY_BOMB_SLOT, WEAPON_ID_PROXIMITY_BOMB);
  // Levels from 4 up count as super lasers from 1: level 5 drops two of them and no ordinary
  // laser. Level 0 drops nothing, as drop_powerups refuses a count of 0.
  if (p.laser_level >= 4)
    drop_powerups(ship, p.laser_level - 3, OBJECT_TYPE_POWERUP, POWERUP_SUPER_LASER);
  else
    drop_powerups(ship, p.laser_level, OBJECT_TYPE_POWERUP, POWERUP_LASER);
  static constexpr std::array<std::pair<uint32_t, int>, 7> Items = {{
      {PLAYER_FLAG_QUAD_LASERS, POWERUP_QUAD_LASER},
      {PLAYER_FLAG_CLOAKED, POWERUP_CLOAK},
      {PLAYER_FLAG_MAP_ALL, POWERUP_FULL_MAP},
      {PLAYER_FLAG_AFTERBURNER, POWERUP_AFTERBURNER},
      {PLAYER_FLAG_AMMO_RACK, POWERUP_AMMO_RACK},
      {PLAYER_FLAG_CONVERTER, POWERUP_CONVERTER},
      {PLAYER_FLAG_HEADLIGHT, POWERUP_HEADLIGHT},
  }};
  for (const auto& [flag, id] : Items)
    if (p.flags & flag) drop_powerups(ship, 1, OBJECT_TYPE_POWERUP, id);

  const uint16_t owned = p.primary_weapon_flags;
  int ammo = p.primary_ammo[VULCAN_SLOT];
  // With both guns owned each gets half, but no less than one ammunition powerup holds: 300
  // becomes 150 each, 120 becomes 98 each.
  if ((owned & (1 << VULCAN_SLOT)) && (owned & (1 << GAUSS_SLOT))) ammo /= 2;
  if (ammo < VULCAN_AMMO_PER_POWERUP) ammo = VULCAN_AMMO_PER_POWERUP;
  for (int slot : {VULCAN_SLOT, GAUSS_SLOT}) {
    const int n = drop_primary_weapon(ship, slot);
    if (n != -1) Object_table[n].ctype.powerup_info.count = ammo;
  }
  for (int slot : {2, 3, 4, 7, 8}) drop_primary_weapon(ship, slot);
  // Omega_charge_level is used for the local player's ship only; the gun of any other ship is
  // given a charge of 1.0.
  const int omega = drop_primary_weapon(ship, OMEGA_SLOT);
  if (omega != -1)
    Object_table[omega].ctype.powerup_info.count =
        ship->id == Player_num ? Omega_charge_level : F1_0;

  const uint16_t* s = p.secondary_ammo;
  // Slots 2 and 7 count four rounds to a powerup: 9 rounds make two, and 16 would make four, but
  // drop_secondary_weapon stops at three.
  if (single_player() || !(Game_mode_flags & GAME_MODE_NO_BOMB_DROPS))
    drop_secondary_weapon(ship, 2, s[2] / 4);
  drop_secondary_weapon(ship, 3, s[3]);
  drop_secondary_weapon(ship, 4, s[4]);
  drop_secondary_weapon(ship, 7, s[7] / 4);
  drop_secondary_weapon(ship, 9, s[9]);
  for (int slot : {1, 6, 0, 5, 8}) drop_missiles(ship, slot);

  if (!(owned & (1 << VULCAN_SLOT))) {
    int n = p.primary_ammo[VULCAN_SLOT];
    if (n > MAX_VULCAN_AMMO_DROPPED) {
      fireball_log(0, "Surprising amount of vulcan ammo: %i bullets.\n", n);
      n = MAX_VULCAN_AMMO_DROPPED;
    }
    // Rounds up to whole powerups of 98: 98 rounds make one, 99 make two, and the limit of 200
    // makes three.
    if (n > 0)
      drop_powerups(ship, (n - 1) / VULCAN_AMMO_PER_POWERUP + 1, OBJECT_TYPE_POWERUP,
                    POWERUP_VULCAN_AMMO);
  }
  if (!single_player()) {
    drop_powerups(ship, 1, OBJECT_TYPE_POWERUP, POWERUP_SHIELD_BOOST);
    drop_powerups(ship, 1, OBJECT_TYPE_POWERUP, POWERUP_ENERGY);
  }
}

int side_is_walkable(int segnum, int sidenum) {
  const int wallnum = Segment_table[segnum].sides[sidenum].wall;
  // A side without a wall also gives 0 although nothing blocks it, so a caller has to test for
  // wall == -1 first, as connected_segment_at_depth does.
  if (wallnum < 0 || wallnum >= Num_walls) return 0;
  const wall& w = Wall_table[wallnum];
  if (w.type == WALL_TYPE_DOOR && (w.flags & WALL_FLAG_DOOR_LOCKED)) return 0;
  return w.type != WALL_TYPE_CLOSED;
}

int connected_segment_at_depth(const object* obj, int depth) {
  // These arrays are shared between calls, so the search must not run on two threads at once; the
  // loops below reset them each time.
  static uint8_t visited[MAX_SEGMENTS];
  static int16_t depths[MAX_SEGMENTS];
  // Every segment is queued once at most, the start segment (never marked
  // visited) once more.
  static int16_t queue[MAX_SEGMENTS + 1];
  const int start = obj->segnum;
  if (start < 0 || start > Highest_segment_index) return -1;
  for (int i = 0; i <= Highest_segment_index; i++) visited[i] = 0, depths[i] = 0;
  for (int16_t& q : queue) q = -1;
  queue[0] = static_cast<int16_t>(start);
  int head = 0, tail = 1, current = 0;
  int order[MAX_SIDES_PER_SEGMENT] = {0, 1, 2, 3, 4, 5};
  for (int i = 0; i < 4; i++) std::swap(order[i], order[(rand_next() * 6) >> 15]);
  while (head != tail) {
    // The search is breadth first, so depths along the queue never fall and the first entry to
    // reach the wanted depth is the answer. A depth of 0 gives the start segment.
    if (current >= depth) return queue[head];
    const int segnum = queue[head++];
    // (rand_next() * 6) >> 15 lies in 0..5. Swapping two sides and starting from a random one for
    // each segment varies which segment is queued first at a given depth, and with it the one
    // returned.
    const int a = (rand_next() * 6) >> 15;
    const int b = (rand_next() * 6) >> 15;
    std::swap(order[a], order[b]);
    const int first = (rand_next() * 6) >> 15;
    const segment& seg = Segment_table[segnum];
    for (int j = 0; j < MAX_SIDES_PER_SEGMENT; j++) {
      const int side = order[(first + j) % MAX_SIDES_PER_SEGMENT];
      const int child = seg.children[side];
      if (child < 0 || child > Highest_segment_index) continue;
      const bool passable = seg.sides[side].wall == -1 || side_is_walkable(segnum, side);
      if (!passable || visited[child] || tail >= MAX_SEGMENTS + 1) continue;
      visited[child] = 1;
      depths[child] = static_cast<int16_t>(depths[segnum] + 1);
      queue[tail++] = static_cast<int16_t>(child);
    }
    if (head == tail) break;
    const int next = queue[head];
    if (next < 0 || next > Highest_segment_index) return -1;
    current = depths[next];
  }
  fireball_log(0, "...failed at depth %i, returning -1\n", depth);
  return -1;
}

int segment_has_object_kind(int type, int id, int segnum) {
  if (segnum < 0 || segnum > Highest_segment_index) return 0;
  int steps = 0;
  // steps limits the walk to the size of the object table, so a list that loops back on itself
  // still ends.
  for (int n = Segment_table[segnum].objects; n >= 0 && n < MAX_OBJECTS && steps < MAX_OBJECTS;
       n = Object_table[n].next, steps++)
    if (Object_table[n].type == type && Object_table[n].id == id) return 1;
  return 0;
}

int object_kind_near_segment(int segnum, int type, int id, int depth) {
  if (depth == 0) return 0;
  if (segment_has_object_kind(type, id, segnum)) return 1;
  if (segnum < 0 || segnum > Highest_segment_index) return 0;
  // Walls are not looked at: an object behind a closed door still counts as near. No visited marks
  // are kept, so a segment may be checked repeatedly; a depth of 3 costs at most 1 + 6 + 36 = 43
  // checks, and a depth of 4 adds up to 216 more.
  for (int side = 0; side < MAX_SIDES_PER_SEGMENT; side++) {
    const int child = Segment_table[segnum].children[side];
    if (child >= 0 && object_kind_near_segment(child, type, id, depth - 1)) return 1;
  }
  return 0;
}
