// Powerups.
#include "main/weapons/powerup.h"

#include <cstdarg>
#include <cstdio>

#include "main/render/hud.h"
#include "main/render/score.h"
#include "main/weapons/hostage.h"

// Shows the current frame of its clip as a billboard, as a hostage is drawn.
void powerup_render(object* obj) { hostage_draw(obj); }

int powerup_pick_up(object*) { return 0; }

void powerup_pickup_notice(int, int, int, uint32_t points, const char* format, ...) {
  char text[PICKUP_NOTICE_LENGTH];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  hud_message_add("%s", text);
  score_add_points(points);
}
void powerup_animate(object*) {}
