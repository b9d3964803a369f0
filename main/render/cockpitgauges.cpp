// The gauges of the full cockpit and the status bar.
#include "main/render/cockpitgauges.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/palette.h"
#include "main/assets/text.h"
#include "main/game/gamekeys.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/render/cockpit.h"
#include "main/render/endlevel.h"
#include "main/render/gauges.h"
#include "main/weapons/select.h"

// Draws the player's gauges in two layouts, one for the full cockpit and one for the status bar,
// each in low and high resolution. Gauges with a level are composed on a small canvas: the full
// picture, then black over the spent part, then a masked copy to the page. Most others go straight
// to the current canvas, which must be the page with its font chosen. What was last drawn is
// remembered per page where a gauge is redrawn only on change. The cloak fade and the
// invulnerability animation advance by Last_frame_time when drawn, so they keep time at any frame
// rate.
int Homing_light_state[2] = {-1, -1};
// Brightness of the ship picture: CLOAK_FADE_FULL shows it whole, 0 at its darkest.
int Cloak_fade_level = CLOAK_FADE_FULL;
// Change of the level per step: -1 for the first fade to dark, 2 and -2 for the pulsing, 0 when no
// fade runs.
int Cloak_fade_step;

namespace {

// A number of successive rows that share the same first and last column.
struct span_run {
  uint8_t first, last;
  int count;
};

// Unrolls the runs from the top row down: {3, 11, 6} fills rows 0 to 5 with columns 3 to 11. Rows
// beyond the table are cut and rows that no run reaches stay {0, 0}, so the counts have to add up
// to Rows.
template <size_t Rows>
constexpr std::array<gauge_span, Rows> expand(std::initializer_list<span_run> runs) {
  std::array<gauge_span, Rows> s{};
  size_t i = 0;
  for (const span_run& r : runs)
    for (int k = 0; k < r.count && i < Rows; k++) s[i++] = {r.first, r.last};
  return s;
}

// The counts add up to 32; lengthening one run means shortening another.
constexpr std::array<gauge_span, 32> Afterburner_low = expand<32>({{3, 11, 6},
                                                                   {2, 11, 1},
                                                                   {2, 10, 6},
                                                                   {1, 10, 3},
                                                                   {1, 9, 4},
                                                                   {0, 9, 2},
                                                                   {0, 8, 4},
                                                                   {1, 8, 1},
                                                                   {2, 8, 1},
                                                                   {3, 8, 1},
                                                                   {4, 8, 1},
                                                                   {5, 8, 1},
                                                                   {6, 7, 1}});
constexpr std::array<gauge_span, 65> Afterburner_high = expand<65>({{5, 20, 2},
                                                                    {5, 19, 10},
                                                                    {4, 19, 2},
                                                                    {4, 18, 12},
                                                                    {3, 18, 6},
                                                                    {3, 17, 8},
                                                                    {1, 17, 4},
                                                                    {1, 16, 8},
                                                                    {3, 16, 2},
                                                                    {5, 16, 2},
                                                                    {7, 16, 2},
                                                                    {9, 15, 2},
                                                                    {10, 14, 3},
                                                                    {11, 13, 1},
                                                                    {12, 13, 1}});

// The cloak fade's timer and the invulnerability animation.
fix Cloak_fade_timer;
int Invulnerable_frame;
fix Invulnerable_timer;
constexpr fix INVULNERABLE_FRAME_TIME = 6553;  // ten frames a second, near enough

// Draws into the canvas, then puts the page back.
class on_canvas {
 public:
  explicit on_canvas(canvas* cv) : page_(Current_canvas) { canvas_select(cv); }
  ~on_canvas() { canvas_select(page_); }
  // A copy would select the page a second time when it is destroyed.
  on_canvas(const on_canvas&) = delete;
  on_canvas& operator=(const on_canvas&) = delete;
  canvas* page() const { return page_; }

 private:
  canvas* page_;
};

void black_span(int x1, int x2, int y) {
  canvas_set_color(gauge_color(0, 0, 0));
  draw_span_clipped(x1, x2, y);
}

// A gauge canvas drawn from its picture (the whole canvas, so nothing of an
// earlier black-out stays), then put on the page with colour 255
// transparent after the black-out.
template <typename Blackout>
void canvas_gauge(int id, int x, int y, Blackout blackout) {
  canvas* cv = Gauge_canvases[id];
  if (!cv) return;
  {
    // The inner block ends before the copy below, so the destructor has made the page current
    // again by then.
    on_canvas drawing(cv);
    canvas_clear(255);
    gauge_draw_opaque(Gauge_canvas_pictures[id], 0, 0);
    blackout(cv->bm.w, cv->bm.h);
  }
  bitmap_draw_masked_clipped(x, y, &cv->bm);
}

void print(int x, int y, int color, const char* text) {
  canvas_set_font_colors(color, -1);
  draw_string(x, y, text);
}

// Gives 0 when the canvas has no font, so the callers can still work out their positions.
int font_height() { return Current_canvas->cur_font ? Current_canvas->cur_font->height : 0; }

// Ten pictures in steps of ten points, the fullest first: 100 and 95 give GAUGE_SHIELD_0, 45 gives
// the fifth after it, and anything below 10, negative values included, gives the last.
int shield_picture_number(int shields) {
  return GAUGE_SHIELD_0 + (shields < 100 ? 9 - std::max(shields, 0) / 10 : 0);
}

// The three keys' pictures: owned, not owned.
void keys(int owned_first, int missing_first, const int (&x)[2][3], const int (&y)[2][3]) {
  const uint32_t flags = Player_records[Player_num].flags;
  // The pictures of a set must follow one another in this order, as k is added to the number of
  // the first.
  static constexpr uint32_t bits[3] = {PLAYER_FLAG_BLUE_KEY, PLAYER_FLAG_GOLD_KEY,
                                       PLAYER_FLAG_RED_KEY};
  const int h = gauges_hires();
  for (int k = 0; k < 3; k++)
    gauge_draw((flags & bits[k] ? owned_first : missing_first) + k, x[h][k], y[h][k]);
}

}  // namespace

const std::array<gauge_span, 32> Afterburner_spans = Afterburner_low;
const std::array<gauge_span, 65> Afterburner_spans_hires = Afterburner_high;

// Two mirrored slanted bars that empty from their outer ends inwards. Each row is blackened over
// about d pixels: at 50 energy in low resolution d is 61 - 50 * 61 / 100 = 31, and at 0 it is the
// whole 61, cut at the inner edge.
void gauge_cockpit_energy(int energy) {
  const int e = std::clamp(energy, 0, 100);
  const int r = gauge_pick(61, 125);
  const int d = r - e * r / 100;
  // The inner edge slants as well: it is set in by 0 pixels in the top quarter of the rows, 1 in
  // the middle half and 2 in the bottom quarter.
  auto band = [](int i, int n) { return i < n / 4 ? 0 : i < 3 * n / 4 ? 1 : 2; };
  canvas_gauge(GAUGE_CANVAS_ENERGY_LEFT, gauge_pick(70, 137), gauge_pick(131, 314),
               [&](int w, int n) {
                 if (e >= 100) return;
                 for (int i = 0; i < n; i++) {
                   // The outer edge starts at column n - 1 in the top row and moves one pixel left
                   // per row, to 0 in the last.
                   const int x1 = n - 1 - i, x2 = std::min(x1 + d, w - 1 - band(i, n));
                   if (x1 < x2) black_span(x1, x2, i);
                 }
               });
  canvas_gauge(GAUGE_CANVAS_ENERGY_RIGHT, gauge_pick(190, 380), gauge_pick(131, 314),
               [&](int w, int n) {
                 if (e >= 100) return;
                 for (int i = 0; i < n; i++) {
                   // The mirror image: the outer edge runs from w - n in the top row to w - 1 in
                   // the last.
                   const int x2 = w - n + i, x1 = std::max(x2 - d, band(i, n));
                   if (x1 < x2) black_span(x1, x2, i);
                 }
               });
}

// Blackens rows from the top down along the outline in the table. Half a charge in low resolution
// gives n = 16 of the 32 rows, an empty one all 32.
void gauge_cockpit_afterburner(fix charge) {
  const fix q = std::clamp(charge, 0, F1_0);
  const bool hires = gauges_hires();
  const gauge_span* spans = hires ? Afterburner_high.data() : Afterburner_low.data();
  const int table_rows =
      hires ? static_cast<int>(Afterburner_high.size()) : static_cast<int>(Afterburner_low.size());
  // The table has a row for each row of the canvas; the charge held to
  // 0 .. 1.0 keeps n within it.
  canvas_gauge(GAUGE_CANVAS_AFTERBURNER, gauge_pick(44, 88), gauge_pick(158, 377), [&](int, int) {
    const int n = static_cast<int>((int64_t{F1_0 - q} * table_rows) >> 16);
    for (int i = 0; i < n; i++) black_span(spans[i].first, spans[i].last, i);
  });
}

void gauge_cockpit_shield_picture(int shields) {
  gauge_draw(shield_picture_number(shields), gauge_pick(146, 292), gauge_pick(155, 374));
}

// Both numbers share one canvas whose picture is laid down afresh each time, so no old digits
// remain under the new ones.
void gauge_cockpit_numbers(int shields, int energy) {
  canvas* cv = Gauge_canvases[GAUGE_CANVAS_NUMBERS];
  if (!cv) return;
  {
    on_canvas drawing(cv);
    // The current font is a field of the canvas, so it is chosen after the switch.
    gauge_font_select();
    canvas_clear(255);
    gauge_draw_opaque(GAUGE_NUMBERS, 0, 0);
    auto x_for = [](int v) {
      // Shorter numbers start further right, at 3, 5 or 7 pixels in low resolution, which keeps
      // them roughly centred. Negative values take the one-digit place.
      return v >= 100 ? gauge_pick(3, 7) : v < 10 ? gauge_pick(7, 15) : gauge_pick(5, 11);
    };
    char text[16];
    std::snprintf(text, sizeof text, "%d", energy);
    print(x_for(energy), gauge_pick(2, 4), gauge_color(50, 36, 12), text);
    std::snprintf(text, sizeof text, "%d", shields);
    print(x_for(shields), gauge_pick(15, 33), gauge_color(28, 28, 46), text);
  }
  bitmap_draw_masked_clipped(gauge_pick(154, 308), gauge_pick(130, 316), &cv->bm);
}

void gauge_cockpit_keys() {
  static constexpr int x[2][3] = {{272, 273, 274}, {535, 537, 539}};
  static constexpr int y[2][3] = {{152, 162, 172}, {374, 395, 416}};
  keys(GAUGE_KEY_BLUE, GAUGE_KEY_BLUE_OFF, x, y);
}

// Draws only when the lamp on this page has to change. A state of -1 equals neither lit nor dark
// and so forces a drawing, except during the end-level sequence, which merely puts out a lit lamp.
void gauge_cockpit_homing_light() {
  int& state = Homing_light_state[Current_page & 1];
  const int x = gauge_pick(7, 14), y = gauge_pick(171, 415);
  auto show = [&](int on) {
    gauge_draw(on ? GAUGE_HOMING_ON : GAUGE_HOMING_OFF, x, y);
    state = on;
  };
  if (Endlevel_state != ENDLEVEL_NONE) {
    if (state == 1) show(0);
    return;
  }
  if (Player_records[Player_num].homing_object_dist < 0) {
    if (state != 0) show(0);
    return;
  }
  // GameTime counts 65536 to the second, so this bit flips every quarter of a second and the lamp
  // blinks twice a second.
  const int on = (GameTime & 0x4000) ? 1 : 0;
  if (state != on) show(on);
}

// The bar uses the energy held to 0..100 but the text gives the real value: 150 shows a full bar
// and the number 150.
void gauge_status_energy(int energy) {
  const int e = std::clamp(energy, 0, 100);
  const int x = gauge_pick(98, 196), y = gauge_pick(153, 382);
  canvas_gauge(GAUGE_CANVAS_STATUS_ENERGY, x, y, [&](int w, int h) {
    // The spent part is counted from the top: at 75 energy a quarter of the rows goes black. With
    // c at 0 the rectangle would end at row -1, hence the test.
    const int c = (100 - e) * h / 100;
    if (c > 0) {
      canvas_set_color(gauge_color(0, 0, 0));
      draw_rect(0, 0, w - 1, c - 1);
    }
  });
  char text[16];
  std::snprintf(text, sizeof text, "%d", energy);
  const int fh = font_height();
  const int w = gauge_pick(16, 32),
            h = Gauge_canvas_sizes[gauges_hires()][GAUGE_CANVAS_STATUS_ENERGY].h;
  // Written on the page after the bar has been copied there, so the number lies over it.
  print(x + (w - gauge_text_width(text)) / 2, y + h - fh - fh / 4, gauge_color(50, 36, 12), text);
}

// Reads Afterburner_fuel itself and needs no span table, as the bar here is a plain rectangle: at
// a quarter charge three quarters of the rows go black.
void gauge_status_afterburner() {
  const fix q = std::clamp(Afterburner_fuel, 0, F1_0);
  const int x = gauge_pick(98, 196), y = gauge_pick(184, 446);
  canvas_gauge(GAUGE_CANVAS_STATUS_AFTERBURNER, x, y, [&](int w, int h) {
    const int c = static_cast<int>((int64_t{F1_0 - q} * h) >> 16);
    if (c > 0) {
      canvas_set_color(gauge_color(0, 0, 0));
      draw_rect(0, 0, w - 1, c - 1);
    }
  });
  const int fh = font_height();
  const int w = gauge_pick(16, 33),
            h = Gauge_canvas_sizes[gauges_hires()][GAUGE_CANVAS_STATUS_AFTERBURNER].h;
  // The letters are drawn either way; only their colour tells whether the player has the
  // afterburner.
  const bool owned = Player_records[Player_num].flags & PLAYER_FLAG_AFTERBURNER;
  print(x + (w - gauge_text_width("AB")) / 2, y + h - fh - fh / 4,
        owned ? gauge_color(90, 0, 0) : gauge_color(24, 24, 24), "AB");
}

void gauge_status_shield_picture(int shields) {
  gauge_draw(shield_picture_number(shields), gauge_pick(123, 247), gauge_pick(163, 395));
}

// The old number is erased with the colour of the pixel just above and left of the rectangle,
// which the erasing never touches. The bar's picture must therefore be on the page already.
void gauge_status_shield_number(int shields) {
  const int fh = font_height();
  canvas_set_color(
      bitmap_get_pixel(&Current_canvas->bm, gauge_pick(134, 267), gauge_pick(154, 378)));
  draw_rect(gauge_pick(135, 268), gauge_pick(155, 379), gauge_pick(148, 295),
            gauge_pick(155, 379) + fh);
  char text[16];
  std::snprintf(text, sizeof text, "%d", shields);
  const int x = shields >= 100 ? gauge_pick(135, 268)
                : shields < 10 ? gauge_pick(139, 272)
                               : gauge_pick(137, 270);
  print(x, gauge_pick(155, 379), gauge_color(28, 28, 46), text);
}

void gauge_status_keys() {
  static constexpr int x[2][3] = {{11, 11, 11}, {26, 26, 26}};
  static constexpr int y[2][3] = {{153, 169, 185}, {390, 422, 454}};
  keys(GAUGE_STATUS_KEY_BLUE, GAUGE_STATUS_KEY_BLUE_OFF, x, y);
}

// In single player the count is redrawn only when it differs from the cached one; in multiplayer
// the number is erased and written at each call.
void gauge_status_lives() {
  gauge_page_cache& c = gauge_cache();
  const player& p = Player_records[Player_num];
  const bool multi = (Game_mode_flags & GAME_MODE_MULTI) != 0;
  const int right = gauge_pick(301, 613);
  // The label lies outside the erased areas, so it is needed only after the cache was reset.
  if (c.lives == GAUGE_REDRAW) {
    char label[64];
    std::snprintf(label, sizeof label, "%s:", Game_text[multi ? TXT_DEATHS : TXT_LIVES]);
    print(gauge_pick(237, 475), gauge_pick(186, 448), gauge_color(0, 40, 0), label);
  }
  const int fh = font_height();
  if (!multi) {
    if (c.lives == p.lives) return;
    const int x = gauge_pick(266, 537), y = gauge_pick(185, 447);
    const bitmap* icon = gauge_picture(GAUGE_LIVES);
    const int ih = icon ? icon->h : fh;
    canvas_set_color(gauge_color(0, 0, 0));
    draw_rect(x, y, right, y + ih - 1);
    // The ship in play is not counted: 3 lives show "x 2", while 1 or 0 leave the erased space
    // empty.
    if (p.lives < 2) return;
    gauge_draw(GAUGE_LIVES, x, y);
    char text[16];
    std::snprintf(text, sizeof text, "x %d", p.lives - 1);
    const int fw = Current_canvas->cur_font ? Current_canvas->cur_font->width : 0;
    print(x + (icon ? icon->w : 0) + fw, y, gauge_color(0, 40, 0), text);
    return;
  }
  // Left edge of the number last written on each page. Erasing has to start there, since the new
  // text may be narrower than the old.
  static int last_x[2] = {-1, -1};
  int& lx = last_x[Current_page & 1];
  // -1 marks the first call, and an edge beyond right can remain from the high resolution, where
  // right is 613 instead of 301. Both start again from right.
  if (lx < 0 || lx > right) lx = right;
  char text[16];
  std::snprintf(text, sizeof text, "%5d", p.net_kills_total);
  const int y = gauge_pick(186, 448);
  canvas_set_color(gauge_color(0, 0, 0));
  draw_rect(lx, y, right, y - 1 + fh);
  lx = right - 2 - gauge_text_width(text);
  print(lx, y, gauge_color(0, 40, 0), text);
}

void gauge_invulnerable_picture() {
  const player& p = Player_records[Player_num];
  const bool cockpit = Cockpit_mode == COCKPIT_FULL;
  const int x = cockpit ? gauge_pick(146, 292) : gauge_pick(123, 247);
  const int y = cockpit ? gauge_pick(155, 374) : gauge_pick(163, 395);
  // During the last four seconds the shield picture and the animation take turns of half a second,
  // as this bit of GameTime flips. The animation stands still meanwhile, because this path returns
  // before the timer is advanced.
  if (p.invulnerable_time + INVULNERABLE_TIME - GameTime <= 4 * F1_0 && !(GameTime & 0x8000)) {
    gauge_draw(shield_picture_number(gauge_shields_shown()), x, y);
    return;
  }
  gauge_draw(GAUGE_INVULNERABLE_0 + Invulnerable_frame, x, y);
  Invulnerable_timer += Last_frame_time;
  if (Invulnerable_timer >= INVULNERABLE_FRAME_TIME + 1) {
    // The number of frames gone by, found without a loop: a timer of 20000 gives 13446 / 6553 + 1
    // = 3 and leaves 341. The remainder lies between 1 and 6553 and carries over, so slow frames
    // lose no time.
    const fix n = (Invulnerable_timer - INVULNERABLE_FRAME_TIME - 1) / INVULNERABLE_FRAME_TIME + 1;
    Invulnerable_frame = static_cast<int>((Invulnerable_frame + n) % 10);
    Invulnerable_timer -= n * INVULNERABLE_FRAME_TIME;
  }
}

int cloak_fade_running() { return Cloak_fade_step != 0; }

// The level and the timer stay as they are; only the movement ends.
void cloak_fade_stop() { Cloak_fade_step = 0; }

// Moves the fade on, then draws the ship darkened by it. A change of shown 0 to cloaked 1 starts a
// fade to dark, and uncloaking jumps to full brightness. Called with both at 1 and no fade
// running, it starts a pulse between dark and full that lasts until it is stopped or the cloak
// ends.
void gauge_ship_picture_cloak(int cloaked, int shown, int x, int y) {
  int level = Cloak_fade_level, step = Cloak_fade_step;
  // A shown of -1 gives no earlier state to fade from, so a cloaked ship begins dark.
  if (shown == -1 && cloaked == 1) level = 0;
  if (cloaked == 0) {
    level = CLOAK_FADE_FULL;
    step = 0;
  }
  if (cloaked == 1 && shown == 0) step = -1;
  // With both at 0 the level is already full and cannot rise, so nothing visible changes.
  if (cloaked == shown && step == 0) step = 2;
  if (step != 0) {
    Cloak_fade_timer -= Last_frame_time;
    // A slow frame may take several steps at once. The test of step ends the loop when a fade is
    // over, even with the timer still below 0.
    while (Cloak_fade_timer < 0 && step != 0) {
      level += step;
      Cloak_fade_timer += CLOAK_FADE_STEP_TIME;
      if (level >= CLOAK_FADE_FULL) {
        level = CLOAK_FADE_FULL;
        // Only the pulse of a cloaked ship turns round here. At the dark end -2 likewise becomes
        // 2, while the first fade of -1 stops.
        step = step == 2 && cloaked == 1 ? -2 : 0;
      } else if (level <= 0) {
        level = 0;
        step = step == -2 ? 2 : 0;
      }
    }
  }
  // Stored before the test of the picture, so the fade keeps time even when nothing can be drawn.
  Cloak_fade_level = level;
  Cloak_fade_step = step;
  const bitmap* ship = gauge_picture(GAUGE_SHIP_0 + std::clamp(Player_num, 0, 7));
  if (!ship || !Render_canvas) return;
  {
    // The ship is composed in Render_canvas at the same x and y as on the page, overwriting what
    // was there, so the page receives only the darkened result.
    on_canvas drawing(Render_canvas);
    bitmap_draw_clipped(x, y, ship);
    Darkening_level = level;
    draw_rect(x, y, x + ship->w - 1, y + ship->h - 1);
    // Put back so that later rectangles are not drawn at the ship's fade level.
    Darkening_level = FADE_LEVEL_COUNT;
  }
  gauge_copy_masked(x, y, ship->w, ship->h, &Render_canvas->bm);
}

// With every_frame the text is drawn at each call unless the count is 0; otherwise only when the
// value differs from the one last shown.
void gauge_bomb_count(int x, int y, int background, int every_frame) {
  const int kind = bomb_kind_select();
  // Held to 99 so that the text keeps its two digits.
  const int n = std::min<int>(Player_records[Player_num].secondary_ammo[kind], 99);
  // The sign tells the kinds apart: going from 4 of another kind to 4 smart mines turns v from 4
  // into -4 and so forces a redraw.
  const int v = kind == SECONDARY_SLOT_SMART_MINE ? -n : n;
  gauge_page_cache& c = gauge_cache();
  if (every_frame ? n == 0 : v == c.bomb_count_shown) return;
  if (Cockpit_mode == COCKPIT_STATUS_BAR) {
    canvas_set_color(background);
    draw_rect(gauge_pick(169, 338), gauge_pick(189, 453), gauge_pick(189, 378),
              gauge_pick(196, 470));
    canvas_set_color(gauge_color(10, 10, 10));
    // The box just erased includes this row, 189 in low resolution, so the line is drawn anew.
    draw_span_clipped(gauge_pick(168, 336), gauge_pick(189, 378), gauge_pick(189, 453));
  }
  // With none left the text takes the background colour, which blots out the old number.
  const int color = n > 0 ? (kind == SECONDARY_SLOT_PROXIMITY_BOMB ? gauge_color(55, 0, 0)
                                                                   : gauge_color(118, 100, 42))
                          : background;
  canvas_set_font_colors(color, background);
  char text[16];
  std::snprintf(text, sizeof text, "B:%02d", n);
  gauge_narrow_ones(text);
  draw_string(x, y, text);
  c.bomb_count_shown = v;
}
