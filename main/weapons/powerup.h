#pragma once
// Powerups: objects of type POWERUP whose id says what they give. They turn
// through their clip, are drawn as a picture facing the viewer, and are
// applied to the local player when the ship touches one: energy, shields,
// lives, laser levels, keys, weapons, ammunition and equipment, each with
// its palette flash, HUD message and pick-up sound. A powerup that cannot
// be used says why on the HUD and stays in the mine; in single player some
// of them give energy instead.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"

// Powerup ids (an object's id). 7, 8, 9, 24 and 26 are not used; ids from
// POWERUP_ID_COUNT up do nothing.
inline constexpr int POWERUP_EXTRA_LIFE = 0;
inline constexpr int POWERUP_ENERGY = 1;
inline constexpr int POWERUP_SHIELD_BOOST = 2;
inline constexpr int POWERUP_LASER = 3;
inline constexpr int POWERUP_KEY_BLUE = 4;
inline constexpr int POWERUP_KEY_RED = 5;
inline constexpr int POWERUP_KEY_GOLD = 6;
inline constexpr int POWERUP_MISSILE_1 = 10;  // concussion missiles
inline constexpr int POWERUP_MISSILE_4 = 11;
inline constexpr int POWERUP_QUAD_LASER = 12;
inline constexpr int POWERUP_VULCAN = 13;
inline constexpr int POWERUP_SCATTER = 14;
inline constexpr int POWERUP_PLASMA = 15;
inline constexpr int POWERUP_CHARGE = 16;
inline constexpr int POWERUP_PROXIMITY_BOMB = 17;  // four bombs
inline constexpr int POWERUP_HOMING_1 = 18;
inline constexpr int POWERUP_HOMING_4 = 19;
inline constexpr int POWERUP_SMART_MISSILE = 20;
inline constexpr int POWERUP_MEGA_MISSILE = 21;
inline constexpr int POWERUP_VULCAN_AMMO = 22;
inline constexpr int POWERUP_CLOAK = 23;
inline constexpr int POWERUP_INVULNERABILITY = 25;
inline constexpr int POWERUP_EVERYTHING = 27;
inline constexpr int POWERUP_GAUSS = 28;  // the rail cannon
inline constexpr int POWERUP_HELIX = 29;
inline constexpr int POWERUP_EMBER = 30;
inline constexpr int POWERUP_OMEGA = 31;
inline constexpr int POWERUP_SUPER_LASER = 32;
inline constexpr int POWERUP_FULL_MAP = 33;
inline constexpr int POWERUP_CONVERTER = 34;
inline constexpr int POWERUP_AMMO_RACK = 35;
inline constexpr int POWERUP_AFTERBURNER = 36;
inline constexpr int POWERUP_HEADLIGHT = 37;
inline constexpr int POWERUP_FLASH_1 = 38;
inline constexpr int POWERUP_FLASH_4 = 39;
inline constexpr int POWERUP_GUIDED_1 = 40;
inline constexpr int POWERUP_GUIDED_4 = 41;
inline constexpr int POWERUP_SMART_MINE = 42;  // four mines
inline constexpr int POWERUP_MERCURY_1 = 43;
inline constexpr int POWERUP_MERCURY_4 = 44;
inline constexpr int POWERUP_SHAKER = 45;
inline constexpr int POWERUP_ID_COUNT = 46;

// Bit of a powerup's control flags: the local player ejected it. Such a
// powerup cannot be taken within POWERUP_DROP_DELAY of its creation time.
inline constexpr int32_t POWERUP_FLAG_PLAYER_DROPPED = 1;
inline constexpr fix POWERUP_DROP_DELAY = 2 * F1_0;
// Energy and shields never grow past this.
inline constexpr fix POWERUP_MAX_ENERGY = 200 * F1_0;
inline constexpr fix POWERUP_MAX_SHIELDS = 200 * F1_0;
// The clip (and its sound) of a powerup whose life runs out.
inline constexpr int VCLIP_POWERUP_DISAPPEARS = 62;
// The longest pick-up notice; longer ones are cut.
inline constexpr int POWERUP_NOTICE_SIZE = 120;

// 0 while powerup_pick_up runs, 1 otherwise; the HUD filter of multiplayer
// games reads it.
extern int Pickup_messages_allowed;

// The POWERUP control step: the clip turns (forward for even object
// numbers, backward for odd ones, at four slightly different rates); a
// powerup whose life has run out vanishes in clip 62. A clip outside the
// table, without frames or with a frame time of 0 does not turn.
void powerup_animate(object* powerup);
// Draws the current frame of its clip, its longer side the object's size.
void powerup_render(object* powerup);
// The feedback of a pick-up: the text (cut to POWERUP_NOTICE_SIZE - 1
// characters) as a HUD message, the palette flash and the points.
void powerup_pickup_notice(int red, int green, int blue, uint32_t points, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Applies the powerup to the local player: 1 when it was used up (the
// caller removes it), 0 when it stays. Nothing while the player is dying,
// the ship is a ghost or its shields are below 0, nor for the player's own
// ejected powerup during its delay.
int powerup_pick_up(object* powerup);
// Every weapon but the super laser slot, full ammunition, `missiles` of the
// first three secondaries and a fifth of that of the others, full energy
// and shields, quad lasers and laser level 5.
void powerup_give_everything(int missiles);
// (6 - Skill_level) x 3.0 energy (27.0 at skill 0), to at most 200.0: 1 when
// energy was added, 0 (with a HUD message) when it was full.
int powerup_energy_boost();
// 98 rounds of vulcan ammunition: 1 when some were taken; the selected
// primary stays as it was.
int powerup_vulcan_ammo();
// The text of an amount that is already at its maximum: the game text when
// it holds exactly one "%s", else the built-in one.
const char* powerup_full_format();
