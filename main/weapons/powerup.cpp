// Powerups: their animation, drawing and what each gives when picked up.
#include "main/weapons/powerup.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "main/ai/awareness.h"
#include "main/ai/escort.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/game/controls.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/kconfig.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/options.h"
#include "main/mine/objdraw.h"
#include "main/mine/soundobj.h"
#include "main/render/gauges.h"
#include "main/render/hud.h"
#include "main/render/score.h"
#include "main/weapons/drops.h"
#include "main/weapons/fireball.h"
#include "main/weapons/omega.h"
#include "main/weapons/select.h"
#include "platform/digi.h"
#include "platform/key.h"

// Decides what the local player gains from touching a powerup, and animates and draws powerups
// lying in the mine. powerup_pick_up refuses the touch or passes the object to apply, which
// chooses a rule by object id; the rule changes the player's record, shows its message and returns
// nonzero when the powerup is used up, or 0 when it stays. Several rules turn an item already
// owned into energy in single player but leave it lying in multiplayer. Nothing here deletes the
// object: the result tells the caller. Pickup_messages_allowed is 0 while a rule runs and 1 again
// afterwards.
int Pickup_messages_allowed = 1;

namespace {

constexpr fix POWERUP_VANISH_SIZE = 7 * F1_0 / 2;
// Rounds of the vulcan ammunition limit as the HUD shows them (1568 -> 20000).
constexpr int64_t VULCAN_AMMO_SCALE = 0xCC163;
// Laser levels count from 0, while messages show one more: 0 to 3 are the ordinary levels, 4 and 5
// the super ones, shown as 5 and 6.
constexpr int SUPER_LASER_TOP = 5;
constexpr int LASER_TOP = 3;
// The full loadout's proximity bombs in game kinds whose players glow.
constexpr int EVERYTHING_MINES = 12;
// Every bit but bit 5 (0x20); the secondary mask below leaves none out.
constexpr uint16_t EVERYTHING_PRIMARIES = 0xFFDF;
constexpr uint16_t EVERYTHING_SECONDARIES = 0xFFFF;
constexpr const char* BUILTIN_FULL_FORMAT = "Your %s is already full!";

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

// A reference, so the rules change the record itself and not a copy.
player& me() { return Player_records[Player_num]; }

int rounded(fix f) { return f2i(f + F0_5); }

// The ship object carries the record's shields.
void sync_ship_shields() { Local_player_object->shields = me().shields; }

// Shared by shield and energy boosts. Skill 0 gives 18 + 9 = 27, skill 1 gives 15, and each
// further level 3 less, down to 6 at skill 4. Callers clamp the sum to their maximum.
fix boost_amount() {
  fix boost = (6 - Skill_level) * 3 * F1_0;
  if (Skill_level == 0) boost += boost / 2;
  return boost;
}

// The format is chosen at run time, so it must take exactly one string, which powerup_full_format
// ensures. The finished text goes out through "%s", so a percent sign in it is not read as a
// conversion.
void hud_already_full(int name_text) {
  char text[POWERUP_NOTICE_SIZE];
  std::snprintf(text, sizeof text, powerup_full_format(), Game_text[name_text]);
  hud_message_add("%s", text);
}

// The message is shown already; single player takes energy instead.
int full_else_energy() { return multiplayer() ? 0 : powerup_energy_boost(); }

// A weapon or item the player owns already: "You already carry the ...!".
int already_carried(const char* what) {
  hud_message_add("%s %s!", Game_text[TXT_YOU_ALREADY_CARRY], what);
  return full_else_energy();
}

// Full shields leave the powerup lying in either kind of game; unlike a spare weapon, it is not
// turned into energy.
int shield_boost() {
  player& p = me();
  if (p.shields >= POWERUP_MAX_SHIELDS) {
    hud_already_full(TXT_SHIELD);
    return 0;
  }
  p.shields += boost_amount();
  if (p.shields > POWERUP_MAX_SHIELDS) p.shields = POWERUP_MAX_SHIELDS;
  // Has to follow the clamp, or the ship object would carry more than the record.
  sync_ship_shields();
  powerup_pickup_notice(0, 0, 15, 0, "%s %s %d", Game_text[TXT_SHIELD], Game_text[TXT_NOW_AT],
                        rounded(p.shields));
  return 1;
}

void record_laser_level(int old_level, int new_level) {
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_laser_level(old_level, new_level);
}

// Raises the ordinary levels only. A player at level 3 or above, super lasers included, is told
// the laser is full and gets energy in single player.
int laser_boost() {
  player& p = me();
  if (p.laser_level < LASER_TOP) {
    // Recorded before the increment, while the record still holds the old level.
    record_laser_level(p.laser_level, p.laser_level + 1);
    p.laser_level++;
    powerup_pickup_notice(10, 0, 10, 0, "%s %s %d", Game_text[TXT_LASER], Game_text[TXT_NOW_AT],
                          p.laser_level + 1);
    gauges_invalidate_primary_box();
    primary_weapon_pickup(PRIMARY_SLOT_LASER);
    return 1;
  }
  hud_already_full(TXT_LASER);
  return full_else_energy();
}

int super_laser_boost() {
  player& p = me();
  if (p.laser_level > SUPER_LASER_TOP - 1) {
    p.laser_level = SUPER_LASER_TOP;
    hud_message_add("SUPER LASER MAXED OUT!");
    return full_else_energy();
  }
  const int old = p.laser_level;
  // A first super laser skips the ordinary levels still missing: from level 1 it sets 3 and then
  // steps to 4, shown as 5. From 4 it just steps to 5.
  if (p.laser_level < LASER_TOP + 1) p.laser_level = LASER_TOP;
  p.laser_level++;
  record_laser_level(old, p.laser_level);
  powerup_pickup_notice(10, 0, 10, 0, "Super Boost to Laser level %d", p.laser_level + 1);
  gauges_invalidate_primary_box();
  // With the laser slot already in use the new level needs no change of weapon.
  if (Primary_weapon_selected != PRIMARY_SLOT_LASER)
    primary_select_after_super_laser(PRIMARY_SLOT_SUPER_LASER);
  return 1;
}

// A key already held is refused without a message. The sound is played here because the 0 returned
// in multiplayer makes powerup_pick_up skip its own.
int key_pickup(uint32_t key, int red, int green, int blue, int name_text, int sound) {
  player& p = me();
  if (p.flags & key) return 0;
  if (sound >= 0) sound_play(sound, F1_0);
  p.flags |= key;
  powerup_pickup_notice(red, green, blue, 0, "%s %s", Game_text[name_text],
                        Game_text[TXT_ACCESS_KEY]);
  escort_goal_invalidate();
  // In multiplayer every player takes the key from the same powerup.
  return multiplayer() ? 0 : 1;
}

int quad_lasers() {
  player& p = me();
  if (p.flags & PLAYER_FLAG_QUAD_LASERS) return already_carried(Game_text[TXT_QUAD_LASERS]);
  p.flags |= PLAYER_FLAG_QUAD_LASERS;
  powerup_pickup_notice(15, 15, 7, 0, "%s!", Game_text[TXT_QUAD_LASERS]);
  gauges_invalidate_primary_box();
  return 1;
}

// A gun that carries its own ammunition (vulcan, rail): the gun when new,
// else as much of the ammunition as fits, the rest staying in the powerup.
int gun_pickup(object* obj, int slot, int* sound_id, bool* ammo_taken) {
  powerup_control& pc = obj->ctype.powerup_info;
  int rounds = pc.count;
  const int taken = primary_weapon_pickup(slot);
  // In multiplayer an owned gun offers just the rounds beyond VULCAN_AMMO_PER_POWERUP, so one
  // holding exactly that many gives nothing and stays.
  if (multiplayer() && !taken) rounds -= VULCAN_AMMO_PER_POWERUP;
  if (rounds < 1) return taken;
  // The rounds go to the vulcan slot for the rail too, as the two guns share their ammunition.
  const int added = primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, rounds);
  pc.count -= added;
  // A new gun uses up the powerup even when not all its rounds fitted.
  if (taken) return 1;
  if (added <= 0) return 0;
  powerup_pickup_notice(7, 14, 21, 0, "%s!", Game_text[TXT_VULCAN_AMMO]);
  *sound_id = POWERUP_VULCAN_AMMO;
  *ammo_taken = true;
  // Used up only once emptied. If rounds remain, the result is 0 and the two output values still
  // get the ammunition sound played.
  return pc.count == 0;
}

// A primary weapon without ammunition of its own; one owned gives energy.
int weapon_pickup(int slot) {
  if (primary_weapon_pickup(slot)) return 1;
  return multiplayer() ? 0 : powerup_energy_boost();
}

// A second cloak is refused while one is active, so the running time is neither restarted nor
// extended.
int cloak() {
  player& p = me();
  if (p.flags & PLAYER_FLAG_CLOAKED) {
    hud_message_add("%s %s!", Game_text[TXT_YOU_ARE_ALREADY], Game_text[TXT_CLOAKED]);
    return 0;
  }
  p.cloak_time = GameTime;
  p.flags |= PLAYER_FLAG_CLOAKED;
  ai_refresh_player_position();
  powerup_pickup_notice(-10, -10, -10, 0, "%s!", Game_text[TXT_CLOAKING_DEVICE]);
  return 1;
}

int invulnerability() {
  player& p = me();
  if (p.flags & PLAYER_FLAG_INVULNERABLE) {
    hud_message_add("%s %s!", Game_text[TXT_YOU_ARE_ALREADY], Game_text[TXT_INVULNERABLE]);
    return 0;
  }
  // The effect is timed from this moment, so it is set together with the flag; the refusal above
  // keeps a second powerup from renewing it.
  p.invulnerable_time = GameTime;
  p.flags |= PLAYER_FLAG_INVULNERABLE;
  powerup_pickup_notice(7, 14, 21, 0, "%s!", Game_text[TXT_INVULNERABILITY]);
  return 1;
}

int omega(object* obj) {
  if (primary_weapon_pickup(PRIMARY_SLOT_OMEGA)) {
    // The powerup's count holds a charge in fix here, not a number of rounds. An omega already
    // owned keeps its own charge.
    Omega_charge_level = obj->ctype.powerup_info.count;
    return 1;
  }
  return multiplayer() ? 0 : powerup_energy_boost();
}

int full_map() {
  player& p = me();
  if (p.flags & PLAYER_FLAG_MAP_ALL) return already_carried("the FULL MAP");
  p.flags |= PLAYER_FLAG_MAP_ALL;
  powerup_pickup_notice(15, 0, 15, 0, "FULL MAP!");
  return 1;
}

int converter() {
  player& p = me();
  if (p.flags & PLAYER_FLAG_CONVERTER) return already_carried("the Converter");
  p.flags |= PLAYER_FLAG_CONVERTER;
  // A key without a character would end the text early.
  char key = static_cast<char>(key_to_ascii(kc_key_for_control(KC_ENERGY_SHIELD)));
  if (key == '\0') key = '?';
  powerup_pickup_notice(15, 0, 15, 0, "Energy->Shield converter! (Press %c to use)", key);
  return 1;
}

// Equipment that plays its own sound too when taken.
int ammo_rack(int sound) {
  player& p = me();
  if (p.flags & PLAYER_FLAG_AMMO_RACK) return already_carried("the Ammo rack");
  p.flags |= PLAYER_FLAG_AMMO_RACK;
  if (sound >= 0) sound_play(sound, F1_0);
  powerup_pickup_notice(15, 0, 15, 0, "AMMO RACK!");
  return 1;
}

int afterburner(int sound) {
  player& p = me();
  if (p.flags & PLAYER_FLAG_AFTERBURNER) return already_carried("the Afterburner");
  p.flags |= PLAYER_FLAG_AFTERBURNER;
  if (sound >= 0) sound_play(sound, F1_0);
  powerup_pickup_notice(15, 15, 15, 0, "AFTERBURNER!");
  // Starts with a full tank, so the afterburner works at once.
  Afterburner_fuel = F1_0;
  return 1;
}

int headlight(int sound) {
  player& p = me();
  if (p.flags & PLAYER_FLAG_HEADLIGHT) return already_carried("the Headlight boost");
  p.flags |= PLAYER_FLAG_HEADLIGHT;
  if (sound >= 0) sound_play(sound, F1_0);
  powerup_pickup_notice(15, 0, 15, 0, "HEADLIGHT BOOST! (Headlight is %s)",
                        Headlight_on_pickup ? "ON" : "OFF");
  // Owning the headlight and having it lit are separate flags; the option decides whether it
  // lights at once, as the message just said.
  if (Headlight_on_pickup) p.flags |= PLAYER_FLAG_HEADLIGHT_ON;
  return 1;
}

// Gives -1 for an id outside the table, so callers test for a sound of 0 or more before playing
// it.
int pickup_sound(int id) {
  return id >= 0 && id < Num_powerup_types ? Powerup_info[id].hit_sound : -1;
}

// The rule of the powerup's id; *sound_id is the powerup whose sound goes
// with it and *ammo_taken tells a gun that stays after giving ammunition.
int apply(object* obj, int* sound_id, bool* ammo_taken) {
  player& p = me();
  // The bare numbers passed to weapon_pickup are primary slots. secondary_weapon_pickup takes the
  // slot and then the count, so single and four-packs of a missile differ in the second number
  // only.
  switch (obj->id) {
    case POWERUP_EXTRA_LIFE:
      p.lives++;
      powerup_pickup_notice(15, 15, 15, 0, "%s", Game_text[TXT_EXTRA_LIFE]);
      return 1;
    case POWERUP_ENERGY: return powerup_energy_boost();
    case POWERUP_SHIELD_BOOST: return shield_boost();
    case POWERUP_LASER: return laser_boost();
    case POWERUP_KEY_BLUE:
      return key_pickup(PLAYER_FLAG_BLUE_KEY, 0, 0, 15, TXT_BLUE, pickup_sound(obj->id));
    case POWERUP_KEY_RED:
      return key_pickup(PLAYER_FLAG_RED_KEY, 15, 0, 0, TXT_RED, pickup_sound(obj->id));
    case POWERUP_KEY_GOLD:
      return key_pickup(PLAYER_FLAG_GOLD_KEY, 15, 15, 7, TXT_YELLOW, pickup_sound(obj->id));
    case POWERUP_MISSILE_1: return secondary_weapon_pickup(0, 1);
    case POWERUP_MISSILE_4: return secondary_weapon_pickup(0, 4);
    case POWERUP_QUAD_LASER: return quad_lasers();
    case POWERUP_VULCAN: return gun_pickup(obj, PRIMARY_SLOT_VULCAN, sound_id, ammo_taken);
    case POWERUP_SCATTER: return weapon_pickup(2);
    case POWERUP_PLASMA: return weapon_pickup(3);
    case POWERUP_CHARGE: return weapon_pickup(4);
    case POWERUP_PROXIMITY_BOMB: return secondary_weapon_pickup(2, 4);
    case POWERUP_HOMING_1: return secondary_weapon_pickup(1, 1);
    case POWERUP_HOMING_4: return secondary_weapon_pickup(1, 4);
    case POWERUP_SMART_MISSILE: return secondary_weapon_pickup(3, 1);
    case POWERUP_MEGA_MISSILE: return secondary_weapon_pickup(4, 1);
    case POWERUP_VULCAN_AMMO: return powerup_vulcan_ammo();
    case POWERUP_CLOAK: return cloak();
    case POWERUP_INVULNERABILITY: return invulnerability();
    case POWERUP_EVERYTHING: powerup_give_everything(50); return 1;
    case POWERUP_GAUSS: return gun_pickup(obj, PRIMARY_SLOT_RAIL, sound_id, ammo_taken);
    case POWERUP_HELIX: return weapon_pickup(7);
    case POWERUP_EMBER: return weapon_pickup(8);
    case POWERUP_OMEGA: return omega(obj);
    case POWERUP_SUPER_LASER: return super_laser_boost();
    case POWERUP_FULL_MAP: return full_map();
    case POWERUP_CONVERTER: return converter();
    case POWERUP_AMMO_RACK: return ammo_rack(pickup_sound(obj->id));
    case POWERUP_AFTERBURNER: return afterburner(pickup_sound(obj->id));
    case POWERUP_HEADLIGHT: return headlight(pickup_sound(obj->id));
    case POWERUP_FLASH_1: return secondary_weapon_pickup(5, 1);
    case POWERUP_FLASH_4: return secondary_weapon_pickup(5, 4);
    case POWERUP_GUIDED_1: return secondary_weapon_pickup(6, 1);
    case POWERUP_GUIDED_4: return secondary_weapon_pickup(6, 4);
    case POWERUP_SMART_MINE: return secondary_weapon_pickup(7, 4);
    case POWERUP_MERCURY_1: return secondary_weapon_pickup(8, 1);
    case POWERUP_MERCURY_4: return secondary_weapon_pickup(8, 4);
    case POWERUP_SHAKER: return secondary_weapon_pickup(9, 1);
    // An unknown id gives nothing, makes no sound and stays in the mine.
    default: return 0;
  }
}

}  // namespace

// The loaded text is used as a printf format, so one expecting a number or a second argument would
// read the wrong data. A text without any conversion fits "s" as well and is ruled out by the
// second test; it and a null text give way to the built-in one.
const char* powerup_full_format() {
  const char* t = Game_text[TXT_ALREADY_FULL];
  // Exactly one conversion, and it takes the name.
  const bool one_name = t && text_format_fits(t, "s") && !text_format_fits(t, "");
  return one_name ? t : BUILTIN_FULL_FORMAT;
}

void powerup_animate(object* obj) {
  const int n = object_number(obj);
  clip_render& c = obj->rtype.vclip_info;
  // The object number varies the speed by up to 3/16 so that neighbouring powerups do not turn in
  // step: number 4 runs at normal speed, number 7 at 19/16 of it.
  c.frametime -= Last_frame_time + ((n & 3) * Last_frame_time >> 4);
  if (c.clip_num >= 0 && c.clip_num < Num_vclips) {
    const vclip& vc = Video_clips[c.clip_num];
    const int frames = std::min<int>(vc.num_frames, VCLIP_MAX_FRAMES);
    // A frame time of 0 would keep the loop below from ever ending.
    if (frames > 0 && vc.frame_time > 0) {
      // A long frame may advance several pictures: with 0.1 per picture and 0.02 left, 0.25 s
      // leads to -0.23, and three steps bring it to 0.07.
      while (c.frametime < 0) {
        c.frametime += vc.frame_time;
        // Odd object numbers play the clip backward. The wrap below also brings a picture number
        // beyond the clip back into range.
        int f = c.framenum + (n & 1 ? -1 : 1);
        if (f >= frames) f = 0;
        if (f < 0) f = frames - 1;
        c.framenum = static_cast<int8_t>(f);
      }
    }
  }
  // Shows the vanishing effect at the end of the powerup's life; the object itself is not removed
  // here.
  if (obj->lifeleft <= 0) {
    explosion_create(obj->segnum, &obj->pos, POWERUP_VANISH_SIZE, VCLIP_POWERUP_DISAPPEARS);
    if (VCLIP_POWERUP_DISAPPEARS < Num_vclips && Video_clips[VCLIP_POWERUP_DISAPPEARS].sound >= 0)
      sound_link_to_object_default(Video_clips[VCLIP_POWERUP_DISAPPEARS].sound, n, 0, F1_0);
  }
}

void powerup_render(object* obj) {
  const clip_render& c = obj->rtype.vclip_info;
  // Draws nothing unless both clip and picture lie inside their tables, since powerup_animate
  // leaves a bad clip number as it is.
  if (c.clip_num < 0 || c.clip_num >= Num_vclips || c.framenum < 0 ||
      c.framenum >= Video_clips[c.clip_num].num_frames || c.framenum >= VCLIP_MAX_FRAMES)
    return;
  object_draw_billboard(obj, Video_clips[c.clip_num].frames[c.framenum]);
}

// The common ending of a successful pickup: screen flash, message and score. Refusals call
// hud_message_add directly and so change neither palette nor score. Text longer than
// POWERUP_NOTICE_SIZE is cut.
void powerup_pickup_notice(int red, int green, int blue, uint32_t points, const char* format, ...) {
  char text[POWERUP_NOTICE_SIZE];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  palette_effect_add(red, green, blue);
  hud_message_add("%s", text);
  score_add_points(points);
}

int powerup_pick_up(object* obj) {
  const player& p = me();
  if (Player_dying || Local_player_object->type == OBJECT_TYPE_GHOST || p.shields < 0) return 0;
  powerup_control& pc = obj->ctype.powerup_info;
  // A creation time in the future would make the age negative and block the pickup until the clock
  // caught up; 0 switches the delay below off.
  if (pc.creation_time > GameTime) pc.creation_time = 0;
  // Keeps a ship from instantly taking back what a player has just dropped.
  if ((pc.flags & POWERUP_FLAG_PLAYER_DROPPED) && pc.creation_time > 0 &&
      GameTime - pc.creation_time < POWERUP_DROP_DELAY)
    return 0;
  int sound_id = obj->id;
  bool ammo_taken = false;
  // Brackets the call to apply, so the flag has to return to 1 whatever the rule's result.
  Pickup_messages_allowed = 0;
  const int used = apply(obj, &sound_id, &ammo_taken);
  Pickup_messages_allowed = 1;
  // A gun that gave only ammunition is not used up but still sounds; sound_id then names the
  // ammunition powerup instead of the gun.
  if (used || ammo_taken) {
    const int sound = pickup_sound(sound_id);
    if (sound >= 0) {
      sound_play(sound, F1_0);
      escort_check_goal_reached(object_number(obj));
    }
  }
  return used;
}

void powerup_give_everything(int missiles) {
  player& p = me();
  powerup_pickup_notice(30, 0, 30, 1, "MEGA-WOWIE-ZOWIE!");
  p.primary_weapon_flags = EVERYTHING_PRIMARIES;
  p.secondary_weapon_flags = EVERYTHING_SECONDARIES;
  for (uint16_t& a : p.primary_ammo)
    a = static_cast<uint16_t>(Primary_slot_max_ammo[PRIMARY_SLOT_VULCAN]);
  // With 50 missiles, slots 0 to 2 get 50 each and the others 10.
  for (int i = 0; i < MAX_SECONDARY_WEAPONS; i++)
    p.secondary_ammo[i] = static_cast<uint16_t>(i < 3 ? missiles : missiles / 5);
  record_laser_level(p.laser_level, LASER_TOP);
  p.energy = POWERUP_MAX_ENERGY;
  p.shields = POWERUP_MAX_SHIELDS;
  sync_ship_shields();
  p.flags |= PLAYER_FLAG_QUAD_LASERS;
  p.laser_level = SUPER_LASER_TOP;
  // Must follow the loop above, which would overwrite the smaller mine count.
  if (Game_mode_flags & GAME_MODE_GLOWING_PLAYERS) p.secondary_ammo[2] = EVERYTHING_MINES;
  gauges_invalidate_primary_box();
}

// Serves the energy powerup and also the fallback for items already owned. At full energy it
// returns 0, so such an item stays in the mine too.
int powerup_energy_boost() {
  player& p = me();
  if (p.energy >= POWERUP_MAX_ENERGY) {
    hud_already_full(TXT_ENERGY);
    return 0;
  }
  p.energy += boost_amount();
  if (p.energy > POWERUP_MAX_ENERGY) p.energy = POWERUP_MAX_ENERGY;
  powerup_pickup_notice(15, 15, 7, 0, "%s %s %d", Game_text[TXT_ENERGY], Game_text[TXT_NOW_AT],
                        rounded(p.energy));
  return 1;
}

// Any round that fits uses up the whole powerup; what does not fit is lost, unlike the rounds left
// in a gun.
int powerup_vulcan_ammo() {
  const uint8_t selected = Primary_weapon_selected;
  const int added = primary_ammo_pickup(0, PRIMARY_SLOT_VULCAN, VULCAN_AMMO_PER_POWERUP);
  if (added == 0) {
    // 64 bits are needed: a limit of 1568, doubled by the rack, times the scale is about 2.6
    // billion, beyond a signed 32-bit value.
    int64_t limit = Primary_slot_max_ammo[PRIMARY_SLOT_VULCAN];
    if (me().flags & PLAYER_FLAG_AMMO_RACK) limit *= 2;
    hud_message_add("%s %d %s!", Game_text[TXT_YOU_ALREADY_CARRY],
                    static_cast<int>(limit * VULCAN_AMMO_SCALE >> 16), Game_text[TXT_ROUNDS]);
  } else {
    powerup_pickup_notice(7, 14, 21, 0, "%s!", Game_text[TXT_VULCAN_AMMO]);
  }
  // Undoes any change of weapon made while adding the rounds, so picking up ammunition leaves the
  // selection as it was.
  Primary_weapon_selected = selected;
  return added != 0;
}
