#pragma once
// Powerups.
#include "main/mine/object.h"

// Powerup ids.
inline constexpr int POWERUP_EXTRA_LIFE = 0;
inline constexpr int POWERUP_ENERGY = 1;
inline constexpr int POWERUP_SHIELD_BOOST = 2;
inline constexpr int POWERUP_LASER = 3;
inline constexpr int POWERUP_KEY_BLUE = 4;
inline constexpr int POWERUP_KEY_RED = 5;
inline constexpr int POWERUP_KEY_GOLD = 6;
inline constexpr int POWERUP_MISSILE_1 = 10;
inline constexpr int POWERUP_MISSILE_4 = 11;
inline constexpr int POWERUP_QUAD_LASER = 12;
inline constexpr int POWERUP_VULCAN = 13;
inline constexpr int POWERUP_VULCAN_AMMO = 22;
inline constexpr int POWERUP_CLOAK = 23;
inline constexpr int POWERUP_INVULNERABILITY = 25;
inline constexpr int POWERUP_GAUSS = 28;
inline constexpr int POWERUP_OMEGA = 31;
inline constexpr int POWERUP_SUPER_LASER = 32;
inline constexpr int POWERUP_FULL_MAP = 33;
inline constexpr int POWERUP_CONVERTER = 34;
inline constexpr int POWERUP_AMMO_RACK = 35;
inline constexpr int POWERUP_AFTERBURNER = 36;
inline constexpr int POWERUP_HEADLIGHT = 37;

// The longest pick-up notice; a longer text is cut.
inline constexpr int PICKUP_NOTICE_LENGTH = 120;

// Draws a powerup object.
void powerup_render(object* obj);
// The feedback of a pick-up: the formatted text as a HUD message and the
// points to the score (score_add_points). Flashes nothing: the red, green
// and blue amounts are not used.
// The local player takes the powerup as when flying into it; 1 when it was
// used up. Takes none yet: returns 0.
int powerup_pick_up(object* powerup);
void powerup_pickup_notice(int red, int green, int blue, uint32_t points, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The POWERUP control step: the powerup's clip turns. Animates nothing
// now.
void powerup_animate(object* powerup);
