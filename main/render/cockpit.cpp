// Cockpit modes and the game window's size.
#include "main/render/cockpit.h"

#include <algorithm>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/palette.h"
#include "main/game/playerfile.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/render/frame.h"
#include "main/render/gauges.h"
#include "main/render/hud.h"
#include "support/console.h"

// Changes what surrounds the game window and how large the window is in answer to the player's
// keys, and repaints the surroundings when a page is out of date. The key functions settle on a
// mode or a size, pass it to cockpit_set_mode or game_window_set, and write the pilot file after a
// change. cockpit_picture_refresh compares Cockpit_mode with the mode remembered for the current
// page, so each of the two pages gets its own repaint. The margins are tiled from one background
// bitmap through game_window_tile_rect.
int Cockpit_mode = COCKPIT_FULL_SCREEN;

namespace {

constexpr const char* COCKPIT_HINT = "Press F3 to return to Cockpit mode";

bool cockpit_allowed() { return Screen_flags & SCREEN_FLAG_COCKPIT; }

// One step of the window size: 1/16 of the largest, even.
int step_of(int largest) { return (largest / 16) & ~1; }

// Sets the size variables alone; both callers change the mode straight afterwards.
void window_to_largest() {
  Game_window_width = Game_window_max_width;
  Game_window_height = Game_window_max_height;
}

void window_resize(int w, int h) {
  console_print(LOG_DEBUG, "NewW=%d NewH=%d VW=%d maxH=%d\n", w, h, Game_window_max_width,
                Game_window_max_height);
  // Half of what is left over goes on each side, which keeps the window centred as
  // border_fill_page expects: 280 of 320 wide gives a left edge of 20.
  game_window_set((Game_window_max_width - w) / 2, (Game_window_max_height - h) / 2, w, h);
}

void border_fill_page(canvas* page) {
  canvas* previous = Current_canvas;
  canvas_select(page);
  const int x = Game_window_left, y = Game_window_top, w = Game_window_width,
            h = Game_window_height;
  // With a centred window the margin below is as high as the one above: top 12 and height 176 give
  // 199 as the last row. Tiling down to the page's bottom instead would cover the status bar.
  const int bottom = 2 * y + h - 1;
  game_window_tile_rect(0, 0, x - 1, bottom);
  game_window_tile_rect(x + w, 0, page->bm.w - 1, bottom);
  // The side strips already hold the corners, so these two span only the window's width. A margin
  // of no size gives an inverted rectangle, which game_window_tile_rect drops.
  game_window_tile_rect(x, 0, x + w - 1, y - 1);
  game_window_tile_rect(x, y + h, x + w - 1, bottom);
  canvas_select(previous);
}

}  // namespace

void cockpit_mode_toggle() {
  console_print(LOG_DEBUG, "%d ", Frames_rendered);
  int mode;
  switch (Cockpit_mode) {
    case COCKPIT_FULL: {
      const bitmap* bar = cockpit_picture(COCKPIT_STATUS_BAR);
      mode = bar && Screen && Game_window_height <= Screen->height - bar->h ? COCKPIT_STATUS_BAR
                                                                            : COCKPIT_FULL_SCREEN;
      break;
    }
    case COCKPIT_STATUS_BAR:
    case COCKPIT_FULL_SCREEN:
      if (Rear_view_active) return;
      mode = COCKPIT_FULL;
      break;
    default: return;
  }
  cockpit_set_mode(mode);
  console_print(LOG_DEBUG, "Cockpit mode=%d\n", Cockpit_mode);
  hud_messages_clear();
  player_file_write();
}

void game_window_grow() {
  if (Cockpit_mode == COCKPIT_FULL) {
    // Enlarged first, because the toggle tests the window's height against the room above the
    // status bar.
    window_to_largest();
    cockpit_mode_toggle();
    // Added after the toggle, which clears the HUD messages and would wipe out the hint.
    hud_message_add("%s", COCKPIT_HINT);
    return;
  }
  // With cockpits allowed, the full screen, the rear view and the letterbox stop here; with the
  // flag clear the size can change in those modes too.
  if (Cockpit_mode != COCKPIT_STATUS_BAR && cockpit_allowed()) return;
  if (Game_window_width < Game_window_max_width && Game_window_height < Game_window_max_height) {
    // The smallest size need not lie on a step, so the last step is cut: a width of 145 out of 320
    // grows by 20 to 305, then to 320.
    window_resize(
        std::min(Game_window_width + step_of(Game_window_max_width), Game_window_max_width),
        std::min(Game_window_height + step_of(Game_window_max_height), Game_window_max_height));
  } else {
    cockpit_set_mode(COCKPIT_FULL_SCREEN);
  }
  hud_messages_clear();
  player_file_write();
}

void game_window_shrink() {
  if (cockpit_allowed()) {
    if (Cockpit_mode == COCKPIT_FULL) {
      window_to_largest();
      cockpit_set_mode(COCKPIT_STATUS_BAR);
      hud_message_add("%s", COCKPIT_HINT);
      player_file_write();
      return;
    }
    // From the full screen the first press changes only the mode; later presses reduce the size.
    if (Cockpit_mode == COCKPIT_FULL_SCREEN) {
      cockpit_set_mode(COCKPIT_STATUS_BAR);
      player_file_write();
      return;
    }
    if (Cockpit_mode != COCKPIT_STATUS_BAR) return;
  }
  // A largest window of 320 by 200 gives a least size of 145 by 90.
  const int least_w = Game_window_max_width * 10 / 22, least_h = Game_window_max_height * 10 / 22;
  if (Game_window_width <= least_w) return;
  window_resize(std::max(Game_window_width - step_of(Game_window_max_width), least_w),
                std::max(Game_window_height - step_of(Game_window_max_height), least_h));
  // The smaller window uncovers a rim of the old picture, which has to be tiled over.
  game_window_border_fill();
  hud_messages_clear();
  player_file_write();
}

void game_window_border_fill() {
  border_fill_page(current_page_canvas());
  if (Screen_flags & SCREEN_FLAG_DOUBLE_BUFFER)
    border_fill_page(&Render_pages[(Current_page + 1) & 1]);
}

void game_window_tile_rect(int x1, int y1, int x2, int y2) {
  const bitmap* tile = &Background_bitmap;
  const int bw = tile->w, bh = tile->h;
  // A tile of no size would also divide by zero below.
  if (bw <= 0 || bh <= 0 || !tile->data) return;
  bitmap* dst = &Current_canvas->bm;
  // Cut before the divisions, so that rows and columns start at 0 or more and no tile outside the
  // canvas is visited.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, dst->w - 1);
  y2 = std::min(y2, dst->h - 1);
  if (x2 < x1 || y2 < y1) return;
  for (int row = y1 / bh; row <= y2 / bh; row++) {
    const int top = std::max(row * bh, y1), bottom = std::min(row * bh + bh - 1, y2);
    for (int col = x1 / bw; col <= x2 / bw; col++) {
      // With tiles 64 wide and x1 = 100, the first col is 1, left is 100 and the blit starts at
      // column 36 of the tile. Neighbouring rectangles therefore join without a seam.
      const int left = std::max(col * bw, x1), right = std::min(col * bw + bw - 1, x2);
      bitmap_blit_rect(right - left + 1, bottom - top + 1, left, top, left - col * bw,
                       top - row * bh, tile, dst);
    }
  }
}

void cockpit_picture_refresh(int force) {
  int& shown = Page_cockpit_mode[Current_page & 1];
  if (shown == Cockpit_mode && !force) return;
  shown = Cockpit_mode;
  if (Render_method != 0) return;
  canvas_select(current_page_canvas());
  switch (Cockpit_mode) {
    case COCKPIT_FULL:
    case COCKPIT_REAR_VIEW:
      if (const bitmap* picture = cockpit_picture(Cockpit_mode)) bitmap_draw_masked(0, 0, picture);
      break;
    case COCKPIT_STATUS_BAR:
      if (const bitmap* bar = cockpit_picture(COCKPIT_STATUS_BAR))
        bitmap_draw_masked(0, Game_window_max_height, bar);
      game_window_border_fill();
      break;
    case COCKPIT_FULL_SCREEN: game_window_border_fill(); break;
    case COCKPIT_LETTERBOX: canvas_clear(palette_closest_color(0, 0, 0)); break;
    default: break;
  }
  canvas_select(current_page_canvas());
  // The picture has just covered the gauges, so their cache is reset to have them drawn again.
  if (Cockpit_mode == COCKPIT_FULL || Cockpit_mode == COCKPIT_STATUS_BAR) gauges_reset_cache();
}
