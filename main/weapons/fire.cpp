// Player firing.
#include "main/weapons/fire.h"

#include "main/ai/ai.h"
#include "main/ai/awareness.h"
#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/cheats.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/menus/demo.h"
#include "main/mine/fvi.h"
#include "main/mine/physics.h"
#include "main/render/frame.h"
#include "main/weapons/homing.h"
#include "main/weapons/laser.h"
#include "main/weapons/select.h"

// Turns fire requests into weapon objects, costs and the next allowed fire time.
// player_primary_fire_frame runs the clock loop, charges the player and hands a slot with flags to
// fire_primary_weapon, which splits each volley into calls of player_fire_from_gun; secondary
// shots and flares call that function directly. It tests the gun point before creating anything,
// and the callers do not look at its result, so a blocked shot is still paid for. The globals
// below carry alternation, the helix angle and the missile view from one shot to the next.
fix Last_primary_fire_time;
int Spreader_alternate;
int helix_orientation;
int Missile_gun_toggle;
object* Missile_view_object;
int Last_laser_fired = -1;

namespace {

constexpr fix RECOIL_FORCE = -128 * F1_0;
constexpr fix SPREADER_SPREAD = 0x1000;
constexpr int SPREAD_DIVISOR_RAIL = 5;
constexpr int MISSILE_GUN = 4;

struct spread {
  fix right, up;
};
// Eight offsets about 1/16 long, in steps of roughly 22.5 degrees over half a circle; entry 2 is
// the 45 degree one. Half a circle is enough because each offset is also fired negated.
constexpr spread Helix_spreads[8] = {
    {0x1000, 0}, {0x0F0F, 0x0618},  {0x0BA2, 0x0BA2},  {0x0618, 0x0F0F},
    {0, 0x1000}, {-0x0618, 0x0F0F}, {-0x0BA2, 0x0BA2}, {-0x0F0F, 0x0618},
};

bool is_missile(int w) {
  return w == WEAPON_ID_CONCUSSION_MISSILE || w == WEAPON_ID_HOMING_MISSILE ||
         w == WEAPON_ID_SMART_MISSILE || w == WEAPON_ID_MEGA_MISSILE ||
         w == WEAPON_ID_FLASH_MISSILE || w == WEAPON_ID_MERCURY_MISSILE || w == WEAPON_ID_SHAKER;
}

fix skill_scaled(fix amount) {
  // Skill 0 pays 2/4 of the amount, skill 1 pays 3/4, and from 2 up it is paid in full: a cost of
  // 2.0 becomes 1.0 at skill 0.
  return Skill_level < 2 ? fix_mul(amount, (Skill_level + 2) * F1_0 / 4) : amount;
}

fix fire_wait(int w) {
  return Cheat_rapid_fire == CHEAT_RAPID_FIRE_ON ? RAPID_FIRE_WAIT : Weapon_info[w].reload_time;
}

void recoil(object* ship) {
  vector force;
  // The negative force pushes the ship backwards along its heading. The rotation kick below adds a
  // sixteenth of it, 8.0 in total, to a random -0.25 to 0.25 on each axis.
  vec_copy_scale(&force, &ship->orient.forward, RECOIL_FORCE);
  physics_apply_force(ship, &force);
  vector kick;
  kick.x = rand_next() + force.x / 16 - 0x4000;
  kick.y = rand_next() + force.y / 16 - 0x4000;
  kick.z = rand_next() + force.z / 16 - 0x4000;
  physics_apply_rotation(ship, &kick);
}

// The vulcan's random spread; the rail's is a fifth of it.
void vulcan_shot(object* ship, int w, int divisor) {
  // The two draws are named separately so their order is fixed. A draw / 8 - 2047 lies in
  // -2047..2048, about 1/32 either way, and the rail's divisor of 5 narrows that to about 409.
  const int r1 = rand_next();
  const int r2 = rand_next();
  player_fire_from_gun(ship, w, SHIP_GUN_CENTRE, (r2 / 8 - 2047) / divisor,
                       (r1 / 8 - 2047) / divisor, 0, 1, 0);
}

void laser_volley(object* ship, int w, int flags) {
  // Set once before the first gun fires, so the whole volley shares one offset of 0 to 1.75 in
  // quarter steps.
  Laser_start_offset = (rand_next() % 8) * (F1_0 / 4);
  player_fire_from_gun(ship, w, 0, 0, 0, 0, 1, 0);
  // Only the first gun of the volley makes the sound; the others are created silent.
  player_fire_from_gun(ship, w, 1, 0, 0, 0, 0, 0);
  if (flags & FIRE_FLAG_QUAD) {
    player_fire_from_gun(ship, w, 2, 0, 0, 0, 0, 0);
    player_fire_from_gun(ship, w, 3, 0, 0, 0, 0, 0);
  }
}

void pair_volley(object* ship, int w, int n) {
  player_fire_from_gun(ship, w, 0, 0, 0, 0, 1, 0);
  player_fire_from_gun(ship, w, 1, 0, 0, 0, 0, 0);
  if (n > 1) {
    // The second volley starts half a frame's flight further back, so two volleys fired in one
    // frame do not lie on top of each other.
    player_fire_from_gun(ship, w, 0, 0, 0, Last_frame_time / 2, 1, 0);
    player_fire_from_gun(ship, w, 1, 0, 0, Last_frame_time / 2, 0, 0);
  }
}

}  // namespace

int player_fire_from_gun(object* ship, int w, int gun, fix spread_r, fix spread_u, fix delay,
                         int make_sound, int harmless) {
  // This comes before the tests, so even a shot that is blocked raises awareness.
  ai_raise_awareness(ship, 2);
  vector offset, fire_point;
  matrix m;
  // Gun points are stored relative to the ship; the transposed orientation turns them into mine
  // directions.
  matrix_copy_transpose(&m, &ship->orient);
  // The mask wraps the gun number into the table in place of a range check, which holds only while
  // MAX_GUNS is a power of two.
  vec_rotate(&offset, &Player_ship->gun_points[gun & (MAX_GUNS - 1)], &m);
  vec_add(&fire_point, &ship->pos, &offset);
  if (delay)
    vec_scale_add_to(&fire_point, &ship->orient.forward,
                     -fix_mul(delay, Weapon_info[w].speed[Skill_level]));

  fvi_request q{};
  // The probe runs from the ship's centre to the gun point, so a gun that pokes through a wall is
  // caught although its end may lie in open space.
  q.p0 = &ship->pos;
  q.p1 = &fire_point;
  q.start_segment = ship->segnum;
  q.radius = 0x10;
  q.own_object = static_cast<int16_t>(object_number(ship));
  q.ignore_list = nullptr;
  q.flags = FVI_FLAG_CHECK_OBJECTS | FVI_FLAG_IGNORE_POWERUPS;
  fvi_result hit;
  const int kind = fvi_find_intersection(&q, &hit);
  if (hit.hit_segment == -1 || vec_distance_quick(&fire_point, &ship->pos) > GUN_POINT_MAX_DISTANCE)
    return -1;
  if (kind == FVI_HIT_WALL) {
    weapon_log(2, delay ? "Your DELAYED laser is stuck thru a wall!\n"
                        : "Your laser is stuck thru a wall!\n");
    return -1;
  }
  // Unlike a wall, an object in the way is only logged, and the shot goes on.
  if (kind == FVI_HIT_OBJECT) weapon_log(2, "Your laser is stuck in an object!\n");

  vector dir = ship->orient.forward;
  // The heading has length 1, so a spread of 0x1000, or 1/16, bends the shot by about 3.6 degrees.
  vec_scale_add_to(&dir, &ship->orient.right, spread_r);
  vec_scale_add_to(&dir, &ship->orient.up, spread_u);
  const int objnum =
      weapon_create(&dir, &fire_point, hit.hit_segment, object_number(ship), w, make_sound);
  // The omega leaves here, so it gets no silent or harmless flag and does not become
  // Last_laser_fired.
  if (w == WEAPON_ID_OMEGA || objnum == -1) return objnum;
  object* obj = &Object_table[objnum];
  // A missile takes the view only when no other holds it. The signature is kept because an object
  // slot can be used again by something else.
  if (is_missile(w) && !Missile_view_object && ship == Local_player_object) {
    Missile_view_object = obj;
    Missile_view_signature = obj->signature;
  }
  if (!make_sound) obj->flags |= OBJECT_FLAG_SILENT;
  if (harmless) obj->flags |= OBJECT_FLAG_HARMLESS;
  if (ship == Local_player_object && w != WEAPON_ID_PROXIMITY_BOMB && w != WEAPON_ID_SMART_MINE)
    Last_laser_fired = objnum;
  if (Weapon_info[w].homing && ship == Local_player_object)
    obj->ctype.laser_info.track_goal = static_cast<int16_t>(homing_target_find(&fire_point, obj));
  return objnum;
}

int fire_primary_weapon(int objnum, int slot, int level, int flags, int n) {
  object* ship = &Object_table[objnum];
  switch (slot) {
    case 0:
      // Levels 0 to 3 count up from the first laser id and 4 onwards from the super laser's, so
      // level 5 gives WEAPON_ID_SUPER_LASER + 1. The ids must be consecutive.
      laser_volley(ship, level <= 3 ? WEAPON_ID_LASER + level : WEAPON_ID_SUPER_LASER + level - 4,
                   flags);
      break;
    case 1:
    case 6: {
      const int w = slot == 1 ? WEAPON_ID_VULCAN : WEAPON_ID_RAIL;
      const int divisor = slot == 1 ? 1 : SPREAD_DIVISOR_RAIL;
      vulcan_shot(ship, w, divisor);
      // One shot has already gone, so this adds at most two: n = 2 fires two in all, n = 5 fires
      // three.
      for (int i = 1; i < n && i < 3; i++) vulcan_shot(ship, w, divisor);
      break;
    }
    case 2:
      if (flags & FIRE_FLAG_SPREADER_ALTERNATE) {
        player_fire_from_gun(ship, WEAPON_ID_SPREADER, SHIP_GUN_CENTRE, SPREADER_SPREAD, 0, 0, 0,
                             0);
        player_fire_from_gun(ship, WEAPON_ID_SPREADER, SHIP_GUN_CENTRE, -SPREADER_SPREAD, 0, 0, 0,
                             0);
      } else {
        player_fire_from_gun(ship, WEAPON_ID_SPREADER, SHIP_GUN_CENTRE, 0, SPREADER_SPREAD, 0, 0,
                             0);
        player_fire_from_gun(ship, WEAPON_ID_SPREADER, SHIP_GUN_CENTRE, 0, -SPREADER_SPREAD, 0, 0,
                             0);
      }
      player_fire_from_gun(ship, WEAPON_ID_SPREADER, SHIP_GUN_CENTRE, 0, 0, 0, 1, 0);
      break;
    case 3: pair_volley(ship, WEAPON_ID_PLASMA, n); break;
    case 4:
      player_fire_from_gun(ship, WEAPON_ID_CHARGE_CANNON, 0, 0, 0, 0, 1, 0);
      player_fire_from_gun(ship, WEAPON_ID_CHARGE_CANNON, 1, 0, 0, 0, 1, 0);
      Charge_cannon_charge = 0;
      recoil(ship);
      break;
    // The 3 is a weapon id, not a laser level.
    case 5: laser_volley(ship, 3, flags); break;
    case 7: {
      // Five shots form a line through the centre at 0, s, -s, 2s and -2s. Orientation 4 makes it
      // vertical, with offsets of 0, 1/16 and 2/16 up and down.
      const spread& s = Helix_spreads[(flags >> FIRE_HELIX_SHIFT) & 7];
      player_fire_from_gun(ship, WEAPON_ID_HELIX, SHIP_GUN_CENTRE, 0, 0, 0, 1, 0);
      player_fire_from_gun(ship, WEAPON_ID_HELIX, SHIP_GUN_CENTRE, s.right, s.up, 0, 0, 0);
      player_fire_from_gun(ship, WEAPON_ID_HELIX, SHIP_GUN_CENTRE, -s.right, -s.up, 0, 0, 0);
      player_fire_from_gun(ship, WEAPON_ID_HELIX, SHIP_GUN_CENTRE, 2 * s.right, 2 * s.up, 0, 0, 0);
      player_fire_from_gun(ship, WEAPON_ID_HELIX, SHIP_GUN_CENTRE, -2 * s.right, -2 * s.up, 0, 0,
                           0);
      break;
    }
    case 8: pair_volley(ship, WEAPON_ID_EMBER, n); break;
    case 9: player_fire_from_gun(ship, WEAPON_ID_OMEGA, 1, 0, 0, 0, 1, 0); break;
    default: Primary_weapon_selected = PRIMARY_SLOT_LASER; break;
  }
  return n;
}

int player_primary_fire_frame() {
  if (Player_dying) return 0;
  player& p = Player_records[Player_num];
  const int slot = Primary_weapon_selected;
  // A slot outside the table falls back to entry 0, so the lookups stay in range.
  const int w = Primary_slot_weapon_id[slot < WEAPON_SLOTS ? slot : 0];
  const weapon_info& wi = Weapon_info[w];
  fix e = slot == PRIMARY_SLOT_OMEGA ? 0 : wi.energy_per_volley;
  e = skill_scaled(e);
  const int a = wi.ammo_per_volley;
  // A fire count of 0 in the record charges a volley whole.
  const int shots = wi.shots_per_fire ? wi.shots_per_fire : 1;

  // After a gap of more than two frames, or when the clock has gone back, the due time restarts at
  // now. With frames of 0.05 s, a last call at 10.00 and one at 10.20, 10.10 is past, so no shots
  // are owed for the pause.
  if (Last_primary_fire_time + 2 * Last_frame_time < GameTime || GameTime < Last_primary_fire_time)
    Next_primary_fire_time = GameTime;
  Last_primary_fire_time = GameTime;

  // The rail has no rounds of its own and draws on the vulcan's.
  const int ammo = slot == PRIMARY_SLOT_RAIL ? p.primary_ammo[PRIMARY_SLOT_VULCAN]
                                             : p.primary_ammo[slot < WEAPON_SLOTS ? slot : 0];
  if (p.energy < e || ammo < a) weapon_select_next_usable(0);

  int total = 0;
  // Catches up with the clock: due at 10.00 with a wait of 0.10 and GameTime 10.25, volleys go for
  // 10.00, 10.10 and 10.20, and 10.30 is left for a later frame.
  while (Next_primary_fire_time <= GameTime) {
    if (p.energy < e || ammo < a) {
      weapon_select_next_usable(0);
      // Moving the due time to now keeps the newly selected weapon from inheriting a backlog.
      Next_primary_fire_time = GameTime;
      break;
    }
    const fix wait = fire_wait(w);
    // Without a positive wait the loop would never catch up with the clock.
    Next_primary_fire_time = wait > 0 ? Next_primary_fire_time + wait : GameTime + 1;
    int flags = 0;
    if (Primary_weapon_selected == PRIMARY_SLOT_SPREADER) {
      if (Spreader_alternate) flags |= FIRE_FLAG_SPREADER_ALTERNATE;
      Spreader_alternate = !Spreader_alternate;
    }
    if (Primary_weapon_selected == PRIMARY_SLOT_HELIX) {
      // Counted up before use, so a counter at 0 gives orientation 1; the mask makes it wrap from
      // 7 to 0.
      helix_orientation++;
      flags |= (helix_orientation & 7) << FIRE_HELIX_SHIFT;
    }
    if (p.flags & PLAYER_FLAG_QUAD_LASERS) flags |= FIRE_FLAG_QUAD;
    total += fire_primary_weapon(object_number(Local_player_object), Primary_weapon_selected,
                                 p.laser_level, flags, 1);
    p.energy -= (e * total) / shots;
    if (p.energy < 0) p.energy = 0;
    if (Primary_weapon_selected == PRIMARY_SLOT_VULCAN ||
        Primary_weapon_selected == PRIMARY_SLOT_RAIL) {
      uint16_t& rounds = p.primary_ammo[PRIMARY_SLOT_VULCAN];
      // The count is unsigned, so it is stopped at 0: 3 rounds at a cost of 5 leave 0 instead of
      // wrapping round.
      rounds = rounds < a ? 0 : static_cast<uint16_t>(rounds - a);
    }
    weapon_select_next_usable(0);
  }
  return total;
}

void player_secondary_fire(int reselect) {
  player& p = Player_records[Player_num];
  const int sel = Secondary_weapon_selected;
  object* guided = Guided_missile_objects[Player_num];
  // While a missile is being guided, the fire key releases it and uses no ammunition. The
  // signature test makes sure the slot still holds that missile.
  if (guided && guided->signature == Guided_missile_signatures[Player_num]) {
    guided_missile_detach(Player_num);
    Next_secondary_fire_time = GameTime + fire_wait(Secondary_slot_weapon_id[sel]);
    return;
  }
  if (Player_dying || p.secondary_ammo[sel] == 0) return;
  p.secondary_ammo[sel]--;
  const int w = Secondary_slot_weapon_id[sel];
  Next_secondary_fire_time = GameTime + fire_wait(w);
  int gun = Secondary_slot_gun[sel];
  // The old toggle value picks the side: 0 gives gun 4, 1 gives gun 5, 2 gives gun 4 again.
  if (gun == MISSILE_GUN) gun += Missile_gun_toggle++ & 1;
  player_fire_from_gun(Local_player_object, w, gun, 0, 0, 0, 1, 0);
  if (sel == SECONDARY_SLOT_MEGA_MISSILE || sel == SECONDARY_SLOT_SHAKER)
    recoil(Local_player_object);
  if (reselect) weapon_select_next_usable(1);
}

void player_fire_flare(object* ship) {
  player& p = Player_records[Player_num];
  p.energy -= skill_scaled(Weapon_info[WEAPON_ID_FLARE].energy_per_volley);
  // Lack of energy does not stop a flare; the charge just ends at 0.
  if (p.energy <= 0) p.energy = 0;
  player_fire_from_gun(ship, WEAPON_ID_FLARE, SHIP_GUN_CENTRE, 0, 0, 0, 1, 0);
}

void guided_missile_detach(int pn) {
  if (pn < 0 || pn >= MAX_PLAYERS) return;
  object* guided = Guided_missile_objects[pn];
  if (pn == Player_num && guided) {
    // The window follows the missile only while it is still the one fired.
    if (guided->signature == Guided_missile_signatures[pn]) {
      Missile_view_object = guided;
      Missile_view_signature = guided->signature;
    }
    if (Demo_state == DEMO_STATE_RECORDING) demo_record_guided_end();
  }
  // Cleared last, since the view handover above still reads the pointer. This happens even when
  // the signature no longer matches.
  Guided_missile_objects[pn] = nullptr;
}
