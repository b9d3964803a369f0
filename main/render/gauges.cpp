// The gauge framework.
#include "main/render/gauges.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/palette.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/assets/text.h"
#include "main/game/controls.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/options.h"
#include "main/render/cockpit.h"
#include "main/render/cockpitgauges.h"
#include "main/render/hud.h"
#include "main/render/hudgauges.h"
#include "main/render/score.h"
#include "main/render/viewwin.h"
#include "main/render/weaponbox.h"
#include "support/console.h"
#include "support/error.h"

// Draws the cockpit and status bar gauges on the screen page and the HUD readouts over the 3D
// view. Many gauges are redrawn just when their value differs from the one cached for the current
// page; each page has its own cache because a change must reach both pages' pixels.
// gauges_draw_cockpit makes the gauge canvases anew when the resolution changes, then hands over
// to the routine for the cockpit mode. gauges_reset_cache marks the cached values stale and is
// needed whenever the pages no longer show what the caches say.
gauge_page_cache Gauge_page_cache[2];
canvas* Gauge_canvases[GAUGE_CANVAS_COUNT];
int Line_spacing;

// The first index is the resolution, the second the canvas, in the same order as
// Gauge_canvas_pictures below. Entry 2, for GAUGE_NUMBERS, is 19 x 22 or 38 x 55.
const gauge_size Gauge_canvas_sizes[2][GAUGE_CANVAS_COUNT] = {
    {{64, 8}, {64, 8}, {19, 22}, {12, 32}, {16, 29}, {16, 13}},
    {{133, 21}, {133, 21}, {38, 55}, {21, 65}, {32, 60}, {33, 29}},
};
const int Gauge_canvas_pictures[GAUGE_CANVAS_COUNT] = {
    GAUGE_ENERGY_LEFT, GAUGE_ENERGY_RIGHT,  GAUGE_NUMBERS,
    GAUGE_AFTERBURNER, GAUGE_STATUS_ENERGY, GAUGE_STATUS_AFTERBURNER,
};

namespace {

constexpr int SMALL_FONT = 8;

// The cockpit's weapon windows: rounded at the four corners (the corner
// rows from the top; the bottom rows mirror them), straight sides between.
template <size_t Rows>
constexpr std::array<gauge_span, Rows> rounded_window(const std::array<gauge_span, 4>& corner,
                                                      int repeat, gauge_span middle) {
  // Every row starts as the straight middle, then the corner rows overwrite both ends. With 107
  // rows and repeat 2, corner 1 fills rows 2 and 3 and, mirrored, 104 and 103. Rows must be at
  // least 8 * repeat, or the two ends would overlap.
  std::array<gauge_span, Rows> s{};
  for (gauge_span& row : s) row = middle;
  for (int c = 0; c < 4; c++)
    for (int k = 0; k < repeat; k++) {
      const size_t i = static_cast<size_t>(c * repeat + k);
      s[i] = corner[static_cast<size_t>(c)];
      s[Rows - 1 - i] = corner[static_cast<size_t>(c)];
    }
  return s;
}

constexpr auto Cockpit_primary_spans =
    rounded_window<43>({{{8, 51}, {6, 53}, {5, 54}, {3, 55}}}, 1, {2, 56});
constexpr auto Cockpit_secondary_spans =
    rounded_window<43>({{{6, 53}, {4, 55}, {3, 56}, {2, 57}}}, 1, {1, 58});
constexpr auto Cockpit_primary_spans_hires =
    rounded_window<107>({{{16, 103}, {12, 107}, {10, 109}, {6, 111}}}, 2, {4, 113});
constexpr auto Cockpit_secondary_spans_hires =
    rounded_window<107>({{{12, 107}, {8, 111}, {6, 113}, {4, 115}}}, 2, {2, 117});

}  // namespace

// A span table needs one entry per box row: 151 to 193 is 43 rows, 364 to 470 is 107.
// gauge_box_copy indexes it by the distance from the top, so a change of box height needs a
// matching row count.
const gauge_box Gauge_boxes[2][GAUGE_BOX_COUNT] = {
    {{63, 151, 121, 193, Cockpit_primary_spans.data()},
     {202, 151, 263, 193, Cockpit_secondary_spans.data()},
     {34, 153, 89, 196, nullptr},
     {169, 153, 224, 196, nullptr}},
    {{121, 364, 242, 470, Cockpit_primary_spans_hires.data()},
     {404, 363, 529, 469, Cockpit_secondary_spans_hires.data()},
     {68, 381, 179, 473, nullptr},
     {338, 381, 449, 473, nullptr}},
};

namespace {

// The layout the canvases were made for, -1 none.
int Canvas_layout = -1;

// Must run before the caller stores the new flags, since the cache supplies the old value for the
// demo.
void demo_flags_event(gauge_page_cache& c, uint32_t flags) {
  if (Demo_state == DEMO_STATE_RECORDING)
    demo_record_player_flags(static_cast<int>(c.flags), static_cast<int>(flags & 0xffff));
}

// Each gauge follows one order: compare with the cache, record old and new values, draw, then
// store. Storing earlier would lose the old value for the demo. Energy and shield numbers share
// one panel, so a change of either redraws both.
void full_cockpit_gauges(gauge_page_cache& c, int e, int s) {
  const player& p = Player_records[Player_num];
  if (e != c.energy) {
    if (Demo_state == DEMO_STATE_RECORDING) demo_record_player_energy(c.energy, e);
    gauge_cockpit_energy(e);
    gauge_cockpit_numbers(s, e);
    c.energy = e;
  }
  if (Afterburner_fuel != c.afterburner) {
    if (Demo_state == DEMO_STATE_RECORDING)
      demo_record_player_afterburner(c.afterburner, Afterburner_fuel);
    gauge_cockpit_afterburner(Afterburner_fuel);
    c.afterburner = Afterburner_fuel;
  }
  // While this lasts the picture is drawn on every call. The cache gets a value that differs from
  // the real one, such as 81 for 80 shields, so that the ordinary branch sees a change afterwards.
  if (p.flags & PLAYER_FLAG_INVULNERABLE) {
    gauge_cockpit_numbers(s, e);
    gauge_invulnerable_picture();
    c.shields = s ^ 1;  // the shield picture returns when it ends
  } else if (s != c.shields) {
    if (Demo_state == DEMO_STATE_RECORDING) demo_record_player_shields(c.shields, s);
    gauge_cockpit_shield_picture(s);
    gauge_cockpit_numbers(s, e);
    c.shields = s;
  }
  // Widened to 64 bits so that a set top bit is not read as a minus sign in the comparison.
  if (int64_t{p.flags} != c.flags) {
    demo_flags_event(c, p.flags);
    gauge_cockpit_keys();
    c.flags = p.flags;
  }
  gauge_cockpit_homing_light();
  gauge_bomb_count(gauge_pick(275, 546), gauge_pick(186, 445), gauge_color(0, 0, 0), 0);
}

// Works like full_cockpit_gauges, with score and lives added. The shield number is drawn after the
// shield picture in both branches.
void status_bar_gauges(gauge_page_cache& c, int e, int s) {
  const player& p = Player_records[Player_num];
  if (e != c.energy) {
    if (Demo_state == DEMO_STATE_RECORDING) demo_record_player_energy(c.energy, e);
    gauge_status_energy(e);
    c.energy = e;
  }
  if (Afterburner_fuel != c.afterburner) {
    if (Demo_state == DEMO_STATE_RECORDING)
      demo_record_player_afterburner(c.afterburner, Afterburner_fuel);
    gauge_status_afterburner();
    c.afterburner = Afterburner_fuel;
  }
  if (p.flags & PLAYER_FLAG_INVULNERABLE) {
    gauge_invulnerable_picture();
    c.shields = s ^ 1;
    gauge_status_shield_number(s);
  } else if (s != c.shields) {
    if (Demo_state == DEMO_STATE_RECORDING) demo_record_player_shields(c.shields, s);
    gauge_status_shield_picture(s);
    c.shields = s;
    gauge_status_shield_number(s);
  }
  if (int64_t{p.flags} != c.flags) {
    demo_flags_event(c, p.flags);
    gauge_status_keys();
    c.flags = p.flags;
  }
  // In competitive games the lives and score entries of the cache hold total kills and the kill
  // goal count instead, so both the comparison and the stored value follow this choice.
  const bool apart = gauges_multi_scored_apart();
  const int lives = apart ? p.net_kills_total : p.lives;
  if (lives != c.lives) {
    gauge_status_lives();
    c.lives = lives;
  }
  const int score = apart ? p.kill_goal_count : p.score;
  if (score != c.score) {
    gauge_status_score();
    c.score = score;
  }
  if (!apart) gauge_status_score_added();
  gauge_bomb_count(gauge_pick(171, 342), gauge_pick(191, 458), gauge_color(5, 5, 5), 0);
}

void cloak_gauge(gauge_page_cache& c) {
  const player& p = Player_records[Player_num];
  const int cloaked = (p.flags & PLAYER_FLAG_CLOAKED) ? 1 : 0;
  // With the state unchanged and no fade running, an uncloaked ship needs no drawing, and a
  // cloaked one needs none until CLOAK_PULSE_DELAY has passed since cloaking. After that it is
  // redrawn on every call.
  if (cloaked == c.cloak_shown && !cloak_fade_running()) {
    if (!cloaked) return;
    if (GameTime - p.cloak_time < CLOAK_PULSE_DELAY) return;
  }
  if (Cockpit_mode == COCKPIT_FULL)
    gauge_ship_picture_cloak(cloaked, c.cloak_shown, gauge_pick(151, 303), gauge_pick(160, 384));
  else
    gauge_ship_picture_cloak(cloaked, c.cloak_shown, gauge_pick(128, 258), gauge_pick(168, 405));
  // Stored last, because the drawing call above needs the old state beside the new one.
  c.cloak_shown = cloaked;
}

// Draws the messages itself, since hud_gauges_draw returns right after this call and does not
// reach its own message drawing.
void rear_view_label() {
  hud_messages_draw();
  canvas_set_font_colors(gauge_color(0, 62, 0), -1);
  const char* text = Game_text[TXT_REAR_VIEW];
  const int bottom = Demo_state == DEMO_STATE_PLAYBACK ? 14 : 10;
  draw_string((Current_canvas->bm.w - gauge_text_width(text)) / 2, Current_canvas->bm.h - bottom,
              text);
}

}  // namespace

// Goes by the size of the actual page, not by the fonts loaded. Both dimensions must reach 640 x
// 480; a missing page counts as low resolution.
int gauges_hires() {
  if (Screen_mode_index == 0) return 0;
  const canvas* page = current_page_canvas();
  return page && page->bm.w >= 640 && page->bm.h >= 480 ? 1 : 0;
}

gauge_page_cache& gauge_cache_of(int page) { return Gauge_page_cache[page & 1]; }
// Follows Current_page, so in double buffering it must be called after the page flip to match the
// page being drawn.
gauge_page_cache& gauge_cache() { return gauge_cache_of(Current_page); }

// Gives null for a number or bitmap reference out of range, which the drawing helpers take as
// nothing to draw. A paged-out picture is loaded first, as its pixels are needed. The result
// points into Piggy_bitmaps and is not the caller's to free.
const bitmap* gauge_picture_of(int number, int hires) {
  if (number < 0 || number >= std::min(Num_gauge_bitmaps, MAX_GAUGE_BITMAPS)) return nullptr;
  const bitmap_ref ref = hires ? Gauge_bitmaps_hires[number] : Gauge_bitmaps[number];
  if (ref >= MAX_BITMAP_FILES) return nullptr;
  if (Piggy_bitmaps[ref].flags & BITMAP_PAGED_OUT) piggy_make_bitmap_resident(ref);
  return &Piggy_bitmaps[ref];
}

const bitmap* gauge_picture(int number) { return gauge_picture_of(number, gauges_hires()); }

void gauge_draw(int number, int x, int y) {
  if (const bitmap* bm = gauge_picture(number)) bitmap_draw_masked_clipped(x, y, bm);
}

void gauge_draw_opaque(int number, int x, int y) {
  if (const bitmap* bm = gauge_picture(number)) bitmap_draw_clipped(x, y, bm);
}

// Source and target use the same coordinates, so the area is clipped to both at once. With x = -3
// and w = 10 it copies columns 0 to 6.
void gauge_copy_masked(int x, int y, int w, int h, const bitmap* source) {
  bitmap* dst = &Current_canvas->bm;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min({x + w - 1, source->w - 1, dst->w - 1});
  const int y1 = std::min({y + h - 1, source->h - 1, dst->h - 1});
  if (x1 >= x0 && y1 >= y0)
    bitmap_blit_rect_masked_generic(x1 - x0 + 1, y1 - y0 + 1, x0, y0, x0, y0, source, dst);
}

int gauge_color(int r, int g, int b) { return palette_closest_color(r, g, b); }

// Chosen by page size, unlike hud_font_select, which goes by Game_fonts_hires. Without a
// high-resolution font the low one is used.
void gauge_font_select() {
  font* f = gauges_hires() && Game_fonts[SMALL_FONT + 1] ? Game_fonts[SMALL_FONT + 1]
                                                         : Game_fonts[SMALL_FONT];
  if (f) canvas_set_font(f);
}

void hud_font_select() {
  if (font* f = Game_fonts[SMALL_FONT + (Game_fonts_hires ? 1 : 0)]) canvas_set_font(f);
}

int gauge_text_width(const char* text) {
  if (!Current_canvas->cur_font) return 0;
  int w, h, aw;
  font_string_size(text, &w, &h, &aw);
  return w;
}

// Changes the text in place, one character for one, so it must be writable; measure it afterwards,
// as the widths may differ.
void gauge_narrow_ones(char* text) {
  for (char* c = text; *c; c++)
    if (*c == '1') *c = static_cast<char>(GAUGE_NARROW_ONE);
}

bool gauges_multi_scored_apart() {
  return (Game_mode_flags & GAME_MODE_MULTI) && !(Game_mode_flags & GAME_MODE_COOP);
}

// Half a unit is added before the fraction is dropped, so 49.6 shows as 50 and 49.4 as 49.
int gauge_energy_shown() { return f2i(Player_records[Player_num].energy + F0_5); }

// Rounded like the energy, but a negative value, as of a destroyed ship, shows as 0.
int gauge_shields_shown() { return std::max(f2i(Player_records[Player_num].shields + F0_5), 0); }

void gauges_reset_cache() {
  // Playback needs its own test: frame_render_and_show sets Game_mode_flags to the recorded mode
  // just while the cockpit gauges are drawn, and to 0 afterwards.
  const int score_reset = gauges_multi_scored_apart() || (Demo_state == DEMO_STATE_PLAYBACK &&
                                                          (Demo_game_mode & GAME_MODE_MULTI) &&
                                                          !(Demo_game_mode & GAME_MODE_COOP))
                              ? GAUGE_REDRAW_MULTI_SCORE
                              : GAUGE_REDRAW;
  for (gauge_page_cache& c : Gauge_page_cache) {
    c = {};
    c.score = score_reset;
    c.energy = c.shields = GAUGE_REDRAW;
    c.flags = GAUGE_REDRAW;
    c.primary_shown = c.secondary_shown = GAUGE_REDRAW;
    c.primary_ammo_shown = c.secondary_ammo_shown = GAUGE_REDRAW;
    c.omega_charge_shown = GAUGE_REDRAW;
    c.laser_level_shown = 0;
    c.lives = GAUGE_REDRAW;
    c.afterburner = GAUGE_REDRAW;
    c.cloak_shown = GAUGE_REDRAW;
    c.bomb_count_shown = 0;
  }
  // A fade left running would go on from a state the cleared cache no longer knows.
  cloak_fade_stop();
  Cockpit_window_kind[0] = Cockpit_window_kind[1] = 0;
}

void gauge_canvases_free() {
  for (canvas*& cv : Gauge_canvases) {
    if (cv) canvas_free(cv);
    cv = nullptr;
  }
  // gauges_hires gives 0 or 1, so -1 makes the next gauges_draw_cockpit create the canvases again.
  Canvas_layout = -1;
}

void gauge_canvases_create() {
  gauge_canvases_free();
  const int hires = gauges_hires();
  for (int i = 0; i < GAUGE_CANVAS_COUNT; i++) {
    const gauge_size size = Gauge_canvas_sizes[hires][i];
    Gauge_canvases[i] = canvas_create(size.w, size.h);
    if (!Gauge_canvases[i]) error_fatal("Not enough memory for the gauges");
    // The canvas pictures are drawn whole into their canvases: one of
    // another size is cut to it.
    const bitmap* bm = gauge_picture_of(Gauge_canvas_pictures[i], hires);
    // A picture of the wrong size is reported but does not stop the game; the canvas keeps the
    // size from the table.
    if (bm && (bm->w != size.w || bm->h != size.h))
      console_print(LOG_WARNING, "Gauge picture %d is %d x %d, its canvas %d x %d\n",
                    Gauge_canvas_pictures[i], bm->w, bm->h, size.w, size.h);
  }
  Canvas_layout = hires;
}

void gauges_invalidate_primary_box() {
  gauge_page_cache& c = gauge_cache();
  if (c.primary_shown != 0) return;
  const int level = Player_records[Player_num].laser_level;
  // One case is left alone: the laser level is above MAX_LASER_LEVEL while the box still shows a
  // lower one. Weapons other than number 0 were turned away above.
  if (level <= MAX_LASER_LEVEL ||
      (level > MAX_LASER_LEVEL && c.laser_level_shown > MAX_LASER_LEVEL))
    c.primary_shown = GAUGE_REDRAW;
}

// Copies row by row at equal coordinates in source and target, so the source must be laid out like
// the page. In the low-resolution primary box, row 151 has the span 8 to 51 and a left edge of 63,
// so columns 71 to 114 are copied. The span index counts from the box's own top, which keeps the
// shape right when upper rows are clipped.
void gauge_box_copy(const gauge_box* box, const bitmap* source) {
  bitmap* dst = &Current_canvas->bm;
  const int right = std::min({box->right, source->w - 1, dst->w - 1});
  const int bottom = std::min({box->bottom, source->h - 1, dst->h - 1});
  for (int y = std::max(box->top, 0); y <= bottom; y++) {
    int x0 = box->left, x1 = box->right;
    if (box->spans) {
      const gauge_span& s = box->spans[y - box->top];
      x0 = box->left + s.first;
      x1 = box->left + s.last;
    }
    x0 = std::max(x0, 0);
    x1 = std::min(x1, right);
    if (x1 >= x0) bitmap_blit_rect(x1 - x0 + 1, 1, x0, y, x0, y, source, dst);
  }
}

// An empty hook of the HUD gauges: nothing is drawn through it.
void hud_gauge_stub(int) {}

void gauges_draw_cockpit() {
  canvas* page = current_page_canvas();
  if (!page) return;
  // Also true on the first call, when no canvases exist yet. The canvases must fit the resolution
  // before any gauge is drawn.
  if (gauges_hires() != Canvas_layout) gauge_canvases_create();
  canvas_select(page);
  gauge_font_select();
  const player& p = Player_records[Player_num];
  // A negative distance means there is nothing to record.
  if (Demo_state == DEMO_STATE_RECORDING && p.homing_object_dist >= 0)
    demo_record_homing_distance(p.homing_object_dist);
  gauge_page_cache& c = gauge_cache();
  const int e = gauge_energy_shown(), s = gauge_shields_shown();
  if (Cockpit_mode == COCKPIT_FULL)
    full_cockpit_gauges(c, e, s);
  else if (Cockpit_mode == COCKPIT_STATUS_BAR)
    status_bar_gauges(c, e, s);
  else
    return;
  cloak_gauge(c);
  weapon_boxes_draw();
}

void hud_gauges_draw() {
  hud_font_select();
  const int fh = Current_canvas->cur_font ? Current_canvas->cur_font->height : 0;
  // A quarter of the font height is added between lines: a height of 8 gives 10. Without a font it
  // is 0.
  Line_spacing = fh + fh / 4;
  if (Rear_view_active) {
    if (Cockpit_mode != COCKPIT_REAR_VIEW) rear_view_label();
    return;
  }
  if (Cockpit_mode == COCKPIT_REAR_VIEW) return;
  // While movie frames are dumped, score, keys, messages and lives are left out of the picture.
  const bool dumping = Dump_movie_frames != 0;
  if (Cockpit_mode != COCKPIT_STATUS_BAR && !dumping) {
    hud_gauge_score();
    if (Score_added_time > 0) hud_gauge_score_added();
  }
  if (!dumping) hud_gauge_stub(Cockpit_mode);
  if (Cockpit_mode == COCKPIT_STATUS_BAR || Cockpit_mode == COCKPIT_FULL_SCREEN)
    hud_gauge_homing_text();
  if (Cockpit_mode == COCKPIT_FULL_SCREEN) {
    hud_gauge_energy();
    hud_gauge_shields();
    hud_gauge_afterburner();
    hud_gauge_weapons();
    if (!dumping) hud_gauge_keys();
    hud_gauge_cloak_invulnerable();
    // gauges_draw_cockpit does not compare flags in full-screen mode, so changes are recorded for
    // the demo here.
    if (Demo_state == DEMO_STATE_RECORDING) {
      gauge_page_cache& c = gauge_cache();
      const uint32_t flags = Player_records[Player_num].flags;
      if (int64_t{flags} != c.flags) {
        demo_flags_event(c, flags);
        c.flags = flags;
      }
    }
  }
  if (Show_reticle && Cockpit_mode != COCKPIT_LETTERBOX) reticle_draw(0);
  if (!dumping) hud_messages_draw();
  if (Cockpit_mode != COCKPIT_STATUS_BAR && !dumping) hud_gauge_lives();
}
