#pragma once
// The gauge framework: the gauges of the full cockpit and the status bar,
// and the HUD gauges over the full-screen view.
//
// The cockpit and status-bar pictures stay on a screen page from frame to
// frame, so their gauges draw only when the value they show differs from
// what that page last showed (Gauge_page_cache, one per page); the HUD
// gauges lie over the 3D view and draw every frame. Gauge pictures come
// from the game data (Gauge_bitmaps, Gauge_bitmaps_hires) by the numbers
// below; six of them are drawn into off-screen canvases of a fixed size
// first and partly blacked out there.
//
// Layout: every position has a 320 x 200 value and a 640 x 480 one. The
// high-resolution layout (its positions, canvases, pictures and the
// high-resolution small font) is used only while Screen_mode_index is not 0
// and the page is at least 640 x 480: a refused mode leaves a 320 x 200 page,
// which keeps the low-resolution layout. Every gauge picture and text is
// drawn clipped to its canvas.
#include <cstdint>

#include "graphics/gr.h"

// Gauge picture numbers.
enum gauge_picture_number : int {
  GAUGE_SHIELD_0 = 0,         // 0..9, strongest shields first
  GAUGE_INVULNERABLE_0 = 10,  // 10..19, the animation
  GAUGE_AFTERBURNER = 20,
  GAUGE_ENERGY_LEFT = 21,
  GAUGE_ENERGY_RIGHT = 22,
  GAUGE_NUMBERS = 23,
  GAUGE_KEY_BLUE = 24,  // then gold, red; 27..29 not owned
  GAUGE_KEY_BLUE_OFF = 27,
  GAUGE_STATUS_KEY_BLUE = 30,  // then gold, red; 33..35 not owned
  GAUGE_STATUS_KEY_BLUE_OFF = 33,
  GAUGE_STATUS_ENERGY = 36,
  GAUGE_LIVES = 37,
  GAUGE_SHIP_0 = 38,           // 38..45, by player number
  GAUGE_RETICLE_CROSS = 46,    // large: cross 46 + X, primary 48 + P,
  GAUGE_RETICLE_PRIMARY = 48,  // secondary 51 + Q
  GAUGE_RETICLE_SECONDARY = 51,
  GAUGE_HOMING_ON = 56,
  GAUGE_HOMING_OFF = 57,
  GAUGE_SMALL_RETICLE_CROSS = 58,  // small: as the large ones
  GAUGE_SMALL_RETICLE_PRIMARY = 60,
  GAUGE_SMALL_RETICLE_SECONDARY = 63,
  GAUGE_HUD_KEY_BLUE = 68,  // then gold, red
  GAUGE_STATUS_AFTERBURNER = 71,
  GAUGE_PICTURE_COUNT = 72,
};

// The reset value of most page-cache fields: the gauge redraws.
inline constexpr int GAUGE_REDRAW = -1;
// The score's reset value in a multiplayer game scored apart.
inline constexpr int GAUGE_REDRAW_MULTI_SCORE = -99;

// What a render page last showed (Gauges_reset_cache gives the reset values).
struct gauge_page_cache {
  int score;  // or the kills counter in a multiplayer game scored apart
  int energy;
  int shields;
  int64_t flags;                       // the player's 32 flag bits; -1 none shown
  int primary_shown, secondary_shown;  // the slot in each weapon box
  int primary_ammo_shown, secondary_ammo_shown;
  int omega_charge_shown;
  int laser_level_shown;
  int lives;
  int afterburner;  // Afterburner_fuel, raw
  int cloak_shown;
  int bomb_count_shown;  // the signed bomb count (negative: smart mines)
};
extern gauge_page_cache Gauge_page_cache[2];

// The off-screen canvases, their sizes (low, high) and the picture each one
// is made from; a picture of another size is reported at set-up and drawn
// cut to its canvas.
enum gauge_canvas_id : int {
  GAUGE_CANVAS_ENERGY_LEFT,
  GAUGE_CANVAS_ENERGY_RIGHT,
  GAUGE_CANVAS_NUMBERS,
  GAUGE_CANVAS_AFTERBURNER,
  GAUGE_CANVAS_STATUS_ENERGY,
  GAUGE_CANVAS_STATUS_AFTERBURNER,
  GAUGE_CANVAS_COUNT,
};
struct gauge_size {
  int w, h;
};
extern const gauge_size Gauge_canvas_sizes[2][GAUGE_CANVAS_COUNT];
extern const int Gauge_canvas_pictures[GAUGE_CANVAS_COUNT];
// Null before gauge_canvases_create.
extern canvas* Gauge_canvases[GAUGE_CANVAS_COUNT];

// The weapon windows of the full cockpit and the status bar: inclusive
// page rectangles, and for the cockpit's windows the shape cut into its
// picture, one span per row from the top (first and last x from the left).
struct gauge_span {
  uint8_t first, last;
};
struct gauge_box {
  int left, top, right, bottom;
  const gauge_span* spans;  // bottom - top + 1 rows, or null: the rectangle
};
enum gauge_box_id : int {
  GAUGE_BOX_COCKPIT_PRIMARY,
  GAUGE_BOX_COCKPIT_SECONDARY,
  GAUGE_BOX_STATUS_PRIMARY,
  GAUGE_BOX_STATUS_SECONDARY,
  GAUGE_BOX_COUNT,
};
extern const gauge_box Gauge_boxes[2][GAUGE_BOX_COUNT];

// The height of a HUD line: the small font's height and a quarter of it.
extern int Line_spacing;

// The full-cockpit and status-bar gauges of the local player, on the
// current page: those whose value changed, and those that animate.
void gauges_draw_cockpit();
// The HUD gauges of the current cockpit mode, over the current canvas (the
// game window).
void hud_gauges_draw();
// Every page-cache field of both pages to its reset value, the cloak fade
// stopped, both cockpit windows back to their weapons: the next draw
// repaints everything.
void gauges_reset_cache();
// Makes the canvas pictures resident and creates the six canvases for the
// current layout; the program ends when one cannot be made. Frees those
// made before.
void gauge_canvases_create();
void gauge_canvases_free();
// The laser level changed outside the gauges: the current page's primary
// box redraws at once, except from level 3 or less to 4 or more while it
// shows the laser, which its fade shows.
void gauges_invalidate_primary_box();
// Copies the box from the source bitmap to the current canvas at the same
// coordinates: through its spans, or the whole rectangle; cut to both.
void gauge_box_copy(const gauge_box* box, const bitmap* source);
// Called by hud_gauges_draw; draws nothing.
void hud_gauge_stub(int cockpit_mode);

// For the gauge modules.
// 1 while the high-resolution layout is used (see above); the value of the
// current frame's gauge drawing.
int gauges_hires();
// The low or the high value, by the layout.
inline int gauge_pick(int low, int high) { return gauges_hires() ? high : low; }
// The page's cache: Render_page.
gauge_page_cache& gauge_cache();
gauge_page_cache& gauge_cache_of(int page);
// A gauge picture of the layout's art (hires: of the high-resolution
// table), made resident; null when the game data has no such picture.
const bitmap* gauge_picture(int number);
const bitmap* gauge_picture_of(int number, int hires);
// Draws it at (x, y) on the current canvas, colour 255 transparent or
// opaque.
void gauge_draw(int number, int x, int y);
void gauge_draw_opaque(int number, int x, int y);
// Copies the rectangle at (x, y) of the source to the same place of the
// current canvas, colour 255 transparent, cut to both.
void gauge_copy_masked(int x, int y, int w, int h, const bitmap* source);
// Palette index of a 6-bit colour (components above 63 are used as they are).
int gauge_color(int r, int g, int b);
// Selects the small game font of the layout (HUD: of Game_fonts_hires).
void gauge_font_select();
void hud_font_select();
// Width of a text in the current font.
int gauge_text_width(const char* text);
// Puts the font's narrow one (character 132) in place of every '1'.
void gauge_narrow_ones(char* text);
// A multiplayer game other than co-operative play: kills and deaths show
// in place of the score and the lives.
bool gauges_multi_scored_apart();
// The local player's energy and shields as the gauges show them: rounded
// to whole units, shields not below 0.
int gauge_energy_shown();
int gauge_shields_shown();
