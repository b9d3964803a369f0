// Weapon drops.
#include "main/weapons/eject.h"

#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/render/hud.h"
#include "main/weapons/omega.h"
#include "main/weapons/powerup.h"
#include "main/weapons/select.h"
#include "platform/digi.h"
#include "support/console.h"

namespace {

// Throws the local player's selected weapon out ahead of the ship as a powerup object. Both drop
// functions first refuse what cannot be dropped, then call powerup_eject, and only once it has
// returned an object number do they take the gun, rounds or missiles out of the player's record. A
// failed creation therefore costs the player nothing. At the end the selection module is asked for
// the next usable weapon if the dropped slot has been emptied.
constexpr fix EJECT_DRAG = 0x200;
constexpr fix EJECT_SPREAD = 40;
constexpr int MINE_PACK = 4;

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

bool is_key(int id) { return id >= POWERUP_KEY_BLUE && id <= POWERUP_KEY_GOLD; }

bool expires(int id) {
  return id == POWERUP_ENERGY || id == POWERUP_SHIELD_BOOST || id == POWERUP_MISSILE_1 ||
         id == POWERUP_MISSILE_4;
}

}  // namespace

int powerup_eject(object* ship, int id, int seed) {
  if (id < 0 || id >= Num_powerup_types) return -1;
  // Seeding before the first draw makes the spread below depend on the seed alone.
  rand_seed(seed);
  vector velocity = ship->mtype.phys_info.velocity;
  vec_scale_add_to(&velocity, &ship->orient.forward, EJECT_SPEED);
  // Draws run from 0 to 0x7FFF, so each axis shifts by at most 0x4000 * 40 = 655360, which is 10.0
  // either way.
  velocity.x += (rand_next() - 0x4000) * EJECT_SPREAD;
  velocity.y += (rand_next() - 0x4000) * EJECT_SPREAD;
  velocity.z += (rand_next() - 0x4000) * EJECT_SPREAD;
  // Keys in multiplayer lose the ship's own velocity too, so they start at rest.
  if (multiplayer() && is_key(id)) velocity = {0, 0, 0};
  vector pos;
  vec_scale_add(&pos, &ship->pos, &ship->orient.forward, ship->size);
  const powerup_info& info = Powerup_info[id];
  const int n =
      object_create(OBJECT_TYPE_POWERUP, static_cast<uint8_t>(id), ship->segnum, &pos, nullptr,
                    info.size, CONTROL_TYPE_POWERUP, MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_POWERUP);
  if (n == -1) {
    console_print(LOG_INFO, "Can't create object in object_create_egg.  Aborting.\n");
    return -1;
  }
  object& o = Object_table[n];
  o.mtype.phys_info.velocity = velocity;
  o.mtype.phys_info.drag = EJECT_DRAG;
  o.mtype.phys_info.mass = F1_0;
  o.mtype.phys_info.flags = PHYSICS_FLAG_BOUNCE;
  o.rtype.vclip_info.clip_num = info.vclip;
  // The range test comes before the table lookup; a powerup without a valid clip gets a frame time
  // of 0.
  o.rtype.vclip_info.frametime =
      info.vclip >= 0 && info.vclip < Num_vclips ? Video_clips[info.vclip].frame_time : 0;
  o.rtype.vclip_info.framenum = 0;
  if (ship == Local_player_object) o.ctype.powerup_info.flags |= POWERUP_FLAG_PLAYER_DROPPED;
  if (expires(id)) {
    // (3.0 + 0..0.5) * 64 gives 192 to 224 seconds, or 96 to 112 in multiplayer.
    o.lifeleft = (F3_0 + rand_next()) * 64;
    if (multiplayer()) o.lifeleft /= 2;
  }
  return n;
}

void primary_drop() {
  const int slot = Primary_weapon_selected;
  if (slot == PRIMARY_SLOT_LASER) {
    hud_message_add("You cannot drop your base weapon!");
    return;
  }
  const int n = powerup_eject(Local_player_object, Primary_slot_powerup_id[slot], rand_next());
  if (n == -1) return;
  // The slot is an index from the first gun's text, so the names must stand in slot order.
  hud_message_add("%s dropped!", Game_text[TXT_LASER_CANNON + slot]);
  sound_play(SOUND_WEAPON_DROPPED, F1_0);
  player& p = Player_records[Player_num];
  powerup_control& pc = Object_table[n].ctype.powerup_info;
  if (slot == PRIMARY_SLOT_VULCAN || slot == PRIMARY_SLOT_RAIL) {
    const uint16_t both = 1 << PRIMARY_SLOT_VULCAN | 1 << PRIMARY_SLOT_RAIL;
    const int rounds = p.primary_ammo[PRIMARY_SLOT_VULCAN];
    // Both guns feed from the vulcan's count. With 101 rounds and both owned, 50 go and 51 stay
    // for the other gun; with one owned, all 101 go.
    pc.count = (p.primary_weapon_flags & both) == both ? rounds / 2 : rounds;
    p.primary_ammo[PRIMARY_SLOT_VULCAN] = static_cast<uint16_t>(rounds - pc.count);
  } else if (slot == PRIMARY_SLOT_OMEGA) {
    pc.count = Omega_charge_level;
  }
  p.primary_weapon_flags = static_cast<uint16_t>(p.primary_weapon_flags & ~(1 << slot));
  weapon_select_next_usable(0);
}

void secondary_drop() {
  const int slot = Secondary_weapon_selected;
  player& p = Player_records[Player_num];
  if (p.secondary_ammo[slot] == 0) {
    hud_message_add("No secondary weapon to drop!");
    return;
  }
  const int id = Secondary_slot_powerup_id[slot];
  const bool pack = id == POWERUP_PROXIMITY_BOMB || id == POWERUP_SMART_MINE;
  // Mines leave in packs of four, so a player holding 3 is refused before anything is created.
  if (pack && p.secondary_ammo[slot] < MINE_PACK) {
    hud_message_add("You need at least 4 to drop!");
    return;
  }
  if (powerup_eject(Local_player_object, id, rand_next()) == -1) return;
  hud_message_add("%s dropped!", Game_text[TXT_CONCUSSION_MISSILE + slot]);
  sound_play(SOUND_WEAPON_DROPPED, F1_0);
  p.secondary_ammo[slot] = static_cast<uint16_t>(p.secondary_ammo[slot] - (pack ? MINE_PACK : 1));
  // The slot's flag stays set while ammunition remains, and the selection does not change.
  if (p.secondary_ammo[slot] == 0) {
    p.secondary_weapon_flags = static_cast<uint16_t>(p.secondary_weapon_flags & ~(1 << slot));
    weapon_select_next_usable(1);
  }
}
