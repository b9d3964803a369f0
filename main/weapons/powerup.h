#pragma once
// Powerups.
#include "main/mine/object.h"

inline constexpr int POWERUP_EXTRA_LIFE = 0;
// The longest pick-up notice; a longer text is cut.
inline constexpr int PICKUP_NOTICE_LENGTH = 120;

// Draws a powerup object.
void powerup_render(object* obj);
// The feedback of a pick-up: the formatted text as a HUD message and the
// points to the score (score_add_points). Flashes nothing: the red, green
// and blue amounts are not used.
void powerup_pickup_notice(int red, int green, int blue, uint32_t points, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The POWERUP control step: the powerup's clip turns. Animates nothing
// now.
void powerup_animate(object* powerup);
