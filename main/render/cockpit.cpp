#include "main/render/cockpit.h"

#include "graphics/draw.h"
#include "graphics/palette.h"

int Cockpit_mode = COCKPIT_FULL_SCREEN;

// Draws nothing: the cockpit pictures come with the cockpit modes.
void cockpit_picture_refresh(int) {}

// Fills it black, as without a border picture.
void game_window_tile_rect(int x, int y, int w, int h) {
  canvas_set_color(palette_closest_color(0, 0, 0));
  draw_rect(x, y, x + w - 1, y + h - 1);
}
