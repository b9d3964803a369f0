// Screen modes, render buffers and the game window's layout.
#include "main/game/screenmode.h"

#include <algorithm>

#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/overlay.h"
#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/game/cheats.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/options.h"
#include "main/render/cockpit.h"
#include "main/render/hud.h"
#include "platform/display.h"
#include "support/console.h"
#include "support/error.h"

// Keeps three things in step: the display's mode, the off-screen render canvas and the two screen
// pages, and places the game window inside them. render_buffers_create settles the game's mode and
// makes the canvas; screen_mode_set then switches the display between menu and game. In game mode
// it calls cockpit_window_setup, which turns Cockpit_mode into a rectangle for game_window_set.
// The views are sub-canvases of Render_canvas and the pages are sub-canvases of Screen, so they
// must be laid again whenever their parent changes. The buffers must exist before the game mode is
// set, because the window is cut to the view canvases.
int Game_screen_mode = SCREEN_MODE_320x200;
uint8_t Screen_flags = SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT;
int Render_method = 0;
canvas* Render_canvas = nullptr;
canvas Render_view_canvases[2];
canvas Game_window_canvases[2];
canvas Render_pages[2];
int Current_page = 0;
int Screen_mode_current = -1;
int Game_window_left = 0;
int Game_window_top = 0;
int Game_window_width = 320;
int Game_window_height = 200;
int Game_window_max_width = 320;
int Game_window_max_height = 200;
int Cockpit_mode_saved = -1;
int Cockpit_relayout_pending = 0;
int Page_cockpit_mode[2] = {-1, -1};
bitmap Background_bitmap;

namespace {

// The HUD message class of a feature this target does not have.
constexpr int HUD_CLASS_NOT_SUPPORTED = 256;

// These replace the caller's flags whole, since those were chosen for the size that was refused.
constexpr uint8_t REFUSED_MODE_FLAGS = SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT;

// The game font of the cockpit layout (the fifth of the five).
constexpr int COCKPIT_LAYOUT_FONT = 4;

// Both sizes read as 0 while there is no screen, so a layout can be worked out without a null
// check.
int screen_width() { return Screen ? Screen->width : 0; }
int screen_height() { return Screen ? Screen->height : 0; }

// Sets the display's mode when it differs; a failure is fatal.
void display_mode_ensure(int mode, const char* failure) {
  if (Screen && Screen->mode == mode) return;
  if (video_set_mode(mode) != 0) error_fatal("%s", failure);
}

// Screen must exist here. Both pages cover the same pixels afterwards, so drawing to either one
// reaches the visible screen.
void pages_set_whole_screen() {
  for (canvas& page : Render_pages)
    canvas_init_sub(&page, &Screen->cv, 0, 0, screen_width(), screen_height());
}

// Centred in the largest window (status bar and full screen).
void window_centre() {
  // A 480 x 360 window within a largest size of 640 x 480 lands at (80, 60). With a status bar the
  // largest height already leaves out the bar, so the window is centred in the rows above it.
  game_window_set((Game_window_max_width - Game_window_width) / 2,
                  (Game_window_max_height - Game_window_height) / 2, Game_window_width,
                  Game_window_height);
}

void layout_full_screen() {
  // The status-bar layout lowers the largest height, so it is put back to the whole screen here.
  // With the cockpit flag the window then grows to the full size; without it a smaller window
  // keeps its size and is only cut when too large.
  Game_window_max_height = screen_height();
  const bool cockpit = Screen_flags & SCREEN_FLAG_COCKPIT;
  if (Game_window_height > Game_window_max_height || cockpit)
    Game_window_height = Game_window_max_height;
  if (Game_window_width > Game_window_max_width || cockpit)
    Game_window_width = Game_window_max_width;
  window_centre();
}

// The full and rear-view cockpits: the picture into the render canvas, its
// colour-255 window the game window. 0 when the picture gives no window.
int layout_cockpit_picture(int mode) {
  const bitmap* picture = cockpit_picture(mode);
  if (!picture || !Render_canvas) return 0;
  canvas_select(Render_canvas);
  bitmap_draw(0, 0, picture);
  bitmap window;
  // The search covers only the picture's own area, because the render canvas can be larger and
  // hold older pixels beyond it.
  bitmap_init_sub(&window, &Render_canvas->bm, 0, 0, picture->w, picture->h);
  int x0, y0, x1, y1;
  if (!mask_runs_find_bounds(&window, &x0, &y0, &x1, &y1)) {
    console_print(LOG_INFO, "Cockpit picture of mode %d has no window: full screen\n", mode);
    return 0;
  }
  // The bounds include their last column and row, hence the + 1: columns 10 to 309 make a window
  // 300 wide.
  game_window_set(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  return 1;
}

}  // namespace

const bitmap* cockpit_picture(int mode) {
  // The table holds one set of pictures for mode index 0 and a second set of equal size for the
  // other modes. With 12 entries, mode 2 is entry 2 in the first set and entry 8 in the second.
  const int base = Screen_mode_index == 0 ? 0 : Num_cockpits / 2;
  const int index = base + mode;
  if (mode < COCKPIT_FULL || mode > COCKPIT_STATUS_BAR || index >= Num_cockpits || !Screen)
    return nullptr;
  const bitmap_ref ref = Cockpit_bitmaps[index];
  // The picture is brought in before its size, pixels and flags are read; the test below still
  // turns it down if it has no data or is marked as paged out.
  piggy_make_bitmap_resident(ref);
  const bitmap* picture = &Piggy_bitmaps[ref];
  const bool fits =
      mode == COCKPIT_STATUS_BAR
          ? picture->w == Screen->width && picture->h > 0 && picture->h < Screen->height
          : picture->w == Screen->width && picture->h == Screen->height;
  if (!fits || !picture->data || (picture->flags & BITMAP_PAGED_OUT)) {
    console_print(LOG_INFO, "Cockpit picture %d (%d x %d) does not fit the %d x %d screen\n", index,
                  picture->w, picture->h, Screen->width, Screen->height);
    return nullptr;
  }
  return picture;
}

void render_buffers_create(int mode, int w, int h, int method, int flags) {
  // Nothing is stored until the mode has been checked, so the mode word, the size and the flags
  // below always describe the same screen.
  if (video_mode_check(mode) != 0) {
    console_print(LOG_INFO, "Screen mode %dx%d refused: 320x200\n", w, h);
    mode = SCREEN_MODE_320x200;
    w = 320;
    h = 200;
    flags = REFUSED_MODE_FLAGS;
  }
  Game_screen_mode = mode;
  Screen_flags = static_cast<uint8_t>(flags);
  Render_method = method;
  // The view and game window canvases refer to the old canvas from here until they are laid again
  // below, so nothing may draw through them in between.
  if (Render_canvas) canvas_free(Render_canvas);
  // The canvas has at least 200 rows even when the views are lower: a 320 x 100 screen gets 200
  // rows, of which the views use the first 100.
  Render_canvas = canvas_create(w, std::max(h, 200));
  if (!Render_canvas)
    error_fatal("Not enough memory for a %dx%d render buffer", w, std::max(h, 200));
  for (canvas& view : Render_view_canvases) canvas_init_sub(&view, Render_canvas, 0, 0, w, h);
  // Until a screen mode is set the pages are the whole screen.
  if (Screen) pages_set_whole_screen();
  // The window is cut to the view canvases, so this has to come after they are made.
  game_window_set(0, 0, w, h);
}

// The position is clamped first and the size then fits what is left: in a 320 x 200 view, x = 300
// with w = 100 gives w = 20. The result is at least 1 x 1, so a zero or negative size never
// reaches the sub-canvases.
void game_window_set(int x, int y, int w, int h) {
  const bitmap& view = Render_view_canvases[0].bm;
  x = std::clamp(x, 0, std::max<int>(view.w - 1, 0));
  y = std::clamp(y, 0, std::max<int>(view.h - 1, 0));
  w = std::clamp(w, 1, std::max(view.w - x, 1));
  h = std::clamp(h, 1, std::max(view.h - y, 1));
  for (int i = 0; i < 2; i++)
    canvas_init_sub(&Game_window_canvases[i], &Render_view_canvases[i], x, y, w, h);
  Game_window_left = x;
  Game_window_top = y;
  Game_window_width = w;
  Game_window_height = h;
}

int screen_mode_set(int mode) {
  if (mode != SCREEN_MODE_MENU && mode != SCREEN_MODE_GAME)
    error_fatal("Invalid screen mode %d", mode);
  // The target is settled before the test for an unchanged mode, so a fallback to 320 x 200 is
  // compared with what the display really shows.
  int target = Game_screen_mode;
  if (mode == SCREEN_MODE_MENU) {
    target = Menu_hires ? screen_mode_make(640, 480) : SCREEN_MODE_320x200;
    if (video_mode_check(target) != 0) target = SCREEN_MODE_320x200;
  } else if (video_mode_check(target) != 0) {
    target = SCREEN_MODE_320x200;
  }
  // Both the kind of mode and the display's own mode must match. The page in use is then kept,
  // whereas a whole set goes back to page 0.
  if (mode == Screen_mode_current && Screen && Screen->mode == target) {
    canvas_select(&Render_pages[Current_page]);
    return 1;
  }
  Screen_mode_current = mode;
  if (mode == SCREEN_MODE_MENU) {
    // This comes before the font choice below, which depends on it.
    Art_hires = Menu_hires;
    if (!Screen || Screen->mode != target) {
      display_mode_ensure(target, "Cannot set screen mode for menu");
      // While the screen is faded out the palette is left alone, or the picture would appear
      // before its fade-in.
      if (!Palette_faded_out) screen_palette_set(Game_palette);
    }
    pages_set_whole_screen();
    Game_fonts_hires = Game_fonts_hires_available && Art_hires ? 1 : 0;
  } else {
    if (!Screen || Screen->mode != target) {
      display_mode_ensure(target, "Cannot set desired screen mode for game!");
      // A new display mode loses what was drawn on the pages, so both count as stale and the
      // layout is done again.
      Cockpit_relayout_pending = 1;
      Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
    }
    const int W = screen_width(), H = screen_height();
    Game_window_max_width = W;
    Game_window_max_height = H;
    // The largest height must be known before the window is checked against it. On a 480-row
    // screen a bar of 80 rows leaves 400.
    if (Screen_flags & SCREEN_FLAG_COCKPIT) {
      if (Cockpit_mode == COCKPIT_STATUS_BAR)
        if (const bitmap* bar = cockpit_picture(COCKPIT_STATUS_BAR))
          Game_window_max_height = H - bar->h;
    } else if (Cockpit_mode != COCKPIT_LETTERBOX) {
      // Without the cockpit flag just two modes remain, letterbox and full screen.
      Cockpit_mode = COCKPIT_FULL_SCREEN;
    }
    if (Game_window_width <= 0 || Game_window_width > Game_window_max_width)
      Game_window_width = Game_window_max_width;
    if (Game_window_height <= 0 || Game_window_height > Game_window_max_height)
      Game_window_height = Game_window_max_height;
    canvas_init_sub(&Render_pages[0], &Screen->cv, 0, 0, W, H);
    // A second page below the first only where the screen has room for it.
    const bool two_pages = (Screen_flags & SCREEN_FLAG_DOUBLE_BUFFER) && Screen->cv.bm.h >= 2 * H;
    // Without room for a second page, page 1 covers the same pixels as page 0, so code that
    // switches pages still draws on the visible screen.
    canvas_init_sub(&Render_pages[1], &Screen->cv, 0, two_pages ? H : 0, W, H);
    cockpit_window_setup();
    if (Game_fonts_hires_available) {
      // The game's art and fonts follow the screen mode index instead of Menu_hires: indexes 0 and
      // 2 take the low resolution, the others the high one.
      Art_hires = Game_fonts_hires = Screen_mode_index == 0 || Screen_mode_index == 2 ? 0 : 1;
    } else {
      Game_fonts_hires = 0;
    }
    console_hook_a(0);
  }
  Current_page = 0;
  canvas_select(&Render_pages[0]);
  if (Screen_flags & SCREEN_FLAG_DOUBLE_BUFFER) canvas_show_page(&Render_pages[0]);
  return 1;
}

void screen_mode_menu_if_needed() {
  if (!(Screen_flags & SCREEN_FLAG_MENUS_IN_GAME_MODE)) screen_mode_set(SCREEN_MODE_MENU);
}

void cockpit_window_setup() {
  // Recorded ahead of the fallbacks below, so the demo holds the mode that was asked for, even if
  // this screen cannot show it.
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_cockpit_change(Cockpit_mode);
  if (!(Screen_flags & SCREEN_FLAG_COCKPIT) && Cockpit_mode >= COCKPIT_FULL &&
      Cockpit_mode <= COCKPIT_STATUS_BAR)
    Cockpit_mode = COCKPIT_FULL_SCREEN;
  canvas_select(nullptr);
  // The fonts lie in pairs, low resolution first, so the layout font is entry 8 or 9.
  if (font* f = Game_fonts[2 * COCKPIT_LAYOUT_FONT + Game_fonts_hires]) canvas_set_font(f);
  switch (Cockpit_mode) {
    case COCKPIT_FULL:
    case COCKPIT_REAR_VIEW:
      if (!layout_cockpit_picture(Cockpit_mode)) {
        // The fallback is written back to Cockpit_mode, so code that reads it later sees the
        // layout really in use.
        Cockpit_mode = COCKPIT_FULL_SCREEN;
        layout_full_screen();
      }
      break;
    case COCKPIT_STATUS_BAR:
      if (const bitmap* bar = cockpit_picture(COCKPIT_STATUS_BAR)) {
        // Worked out again here because cockpit_set_mode comes straight to this function, without
        // the limits set by screen_mode_set.
        Game_window_max_height = screen_height() - bar->h;
        Game_window_width = std::min(Game_window_width, Game_window_max_width);
        Game_window_height = std::min(Game_window_height, Game_window_max_height);
        window_centre();
      } else {
        Cockpit_mode = COCKPIT_FULL_SCREEN;
        layout_full_screen();
      }
      break;
    case COCKPIT_FULL_SCREEN: layout_full_screen(); break;
    case COCKPIT_LETTERBOX: {
      const int W = Render_view_canvases[0].bm.w, H = Render_view_canvases[0].bm.h;
      // The window takes seven tenths of the height, with equal bands above and below: 480 rows
      // give 336 with 72 on each side, and 200 give 140 with 30.
      const int h = H * 7 / 10;
      game_window_set(0, (H - h) / 2, W, h);
      break;
    }
    default: break;
  }
  // Laying out a cockpit picture leaves the render canvas selected, so the selection is put back
  // here.
  canvas_select(nullptr);
}

void cockpit_set_mode(int mode) {
  // An unchanged mode is not laid out again; a caller that needs that calls cockpit_window_setup
  // itself, as screen_mode_set does.
  if (mode == Cockpit_mode) return;
  Cockpit_mode = mode;
  cockpit_window_setup();
}

int cockpit_redraw_request() {
  Cockpit_relayout_pending = 1;
  Page_cockpit_mode[0] = Page_cockpit_mode[1] = -1;
  return -1;
}

canvas* current_page_canvas() { return &Render_pages[Current_page & 1]; }

void background_bitmap_load() {
  bitmap_free_data(&Background_bitmap);
  uint8_t palette[PALETTE_SIZE];
  const char* name = Cheat_status_picture ? "orvohead.pcx" : "statback.pcx";
  int rc = pcx_load(name, &Background_bitmap, BITMAP_LINEAR, palette);
  if (rc != 0 && Cheat_status_picture) {
    console_print(LOG_INFO, "File %s - PCX error: %s: statback.pcx instead\n", name,
                  pcx_error_text(rc));
    // Clearing the cheat makes later loads go straight to the plain picture. The second result
    // replaces the first, so only a failure of the plain picture is fatal.
    Cheat_status_picture = 0;
    name = "statback.pcx";
    rc = pcx_load(name, &Background_bitmap, BITMAP_LINEAR, palette);
  }
  if (rc != 0) error_fatal("File %s - PCX error: %s", name, pcx_error_text(rc));
  // The picture comes with its own palette, so its pixels mean nothing under the game's colours
  // until they are remapped.
  bitmap_remap(&Background_bitmap, palette, -1, -1);
}

int fullscreen_toggle_refuse() {
  hud_message_add_class(HUD_CLASS_NOT_SUPPORTED, "%s",
                        "fullscreen toggle not supported by this target");
  return -1;
}

void screen_buffers_free() {
  if (Render_canvas) canvas_free(Render_canvas);
  // Cleared so that a second call, or a later render_buffers_create, does not free the canvas
  // again.
  Render_canvas = nullptr;
  bitmap_free_data(&Background_bitmap);
}
