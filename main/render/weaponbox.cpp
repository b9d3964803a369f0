// The weapon boxes.
#include "main/render/weaponbox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/palette.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/menus/demo.h"
#include "main/render/cockpit.h"
#include "main/render/cockpitgauges.h"
#include "main/render/frame.h"
#include "main/render/gauges.h"
#include "main/render/viewwin.h"
#include "main/weapons/omega.h"
#include "main/weapons/select.h"

// Keeps the two weapon boxes up to date, each showing a weapon with its ammunition or a burst of
// static. A change of weapon fades the old picture out and the new one in, one step per frame,
// drawn on Render_canvas and then copied to the page. What each page shows is remembered in its
// own gauge cache, while the fades are shared by both pages, so a fade has to keep the two caches
// in step. Counts are drawn straight on the page once the box is still.
weapon_box_fade Weapon_box_fades[2];
// Time each window has spent on static; cockpit_view_window_render sets it back to 0 when static
// begins.
fix Weapon_box_static_time[2];

namespace {

// Positions by layout (low, high), full cockpit then status bar.
struct place {
  int x[2], y[2];
};
struct box_places {
  place picture, name, ammo;
};
constexpr box_places Cockpit_places[2] = {
    {{{64, 125}, {154, 370}}, {{87, 182}, {157, 400}}, {{93, 186}, {171, 420}}},
    {{{234, 466}, {154, 374}}, {{207, 413}, {157, 378}}, {{213, 428}, {171, 407}}},
};
constexpr box_places Status_places[2] = {
    {{{35, 69}, {154, 382}}, {{58, 118}, {157, 390}}, {{64, 126}, {171, 410}}},
    {{{198, 385}, {154, 382}}, {{171, 340}, {157, 389}}, {{180, 348}, {171, 414}}},
};

bool status_bar() { return Cockpit_mode == COCKPIT_STATUS_BAR; }

const box_places& places(int b) { return (status_bar() ? Status_places : Cockpit_places)[b & 1]; }

int box_id(int b) {
  return status_bar() ? (b ? GAUGE_BOX_STATUS_SECONDARY : GAUGE_BOX_STATUS_PRIMARY)
                      : (b ? GAUGE_BOX_COCKPIT_SECONDARY : GAUGE_BOX_COCKPIT_PRIMARY);
}

const gauge_box& box_of(int b) { return Gauge_boxes[gauges_hires()][box_id(b)]; }

int& shown_slot(gauge_page_cache& c, int b) { return b ? c.secondary_shown : c.primary_shown; }
int& ammo_shown(gauge_page_cache& c, int b) {
  return b ? c.secondary_ammo_shown : c.primary_ammo_shown;
}

int font_height() { return Current_canvas->cur_font ? Current_canvas->cur_font->height : 0; }

void print(int x, int y, const char* text) { draw_string(x, y, text); }

// The slot's count as the box shows it: rapid-fire rounds scaled, the
// omega's charge in percent.
int64_t primary_shown_value(int slot, int raw) {
  // Half a charge, 0x8000, shows as 50. Fractions are dropped.
  if (slot == PRIMARY_SLOT_OMEGA) return int64_t{raw} * 100 / F1_0;
  return int64_t{raw} * VULCAN_AMMO_SCALE / 65536;
}

// The vulcan and rail slots draw on one stock; slots other than these and the omega show no count.
// The cache holds the raw value, not the scaled one, and the demo gets the old value before it is
// overwritten.
void primary_ammo(gauge_page_cache& c, int slot) {
  const player& p = Player_records[Player_num];
  int raw;
  if (slot == PRIMARY_SLOT_VULCAN || slot == PRIMARY_SLOT_RAIL)
    raw = p.primary_ammo[PRIMARY_SLOT_VULCAN];
  else if (slot == PRIMARY_SLOT_OMEGA)
    raw = Omega_charge_level;
  else
    return;
  int& shown = slot == PRIMARY_SLOT_OMEGA ? c.omega_charge_shown : c.primary_ammo_shown;
  if (raw == shown) return;
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_primary_ammo(shown, raw);
  gauge_primary_ammo(primary_shown_value(slot, raw));
  shown = raw;
}

void secondary_ammo(gauge_page_cache& c, int slot) {
  const int ammo = Player_records[Player_num].secondary_ammo[slot];
  if (ammo == c.secondary_ammo_shown) return;
  // A change of ammunition also discards the bomb count remembered for this page.
  c.bomb_count_shown = 0x7fff;
  if (Demo_state == DEMO_STATE_RECORDING) demo_record_secondary_ammo(c.secondary_ammo_shown, ammo);
  gauge_secondary_ammo(ammo);
  c.secondary_ammo_shown = ammo;
}

}  // namespace

void weapon_boxes_draw() {
  gauge_page_cache& c = gauge_cache();
  for (int b = 0; b < 2; b++) {
    const int slot = std::min<int>(b ? Secondary_weapon_selected : Primary_weapon_selected,
                                   MAX_PRIMARY_WEAPONS - 1);
    if (Cockpit_window_kind[b] == 0) {
      if (weapon_box_update(b, slot) && Render_canvas)
        gauge_box_copy(&box_of(b), &Render_canvas->bm);
      // The update goes first because it may start or end a fade. It also marks the count stale
      // whenever it redraws the box, as the copy wipes the digits, so they return in the frame the
      // box becomes still.
      if (Weapon_box_fades[b].state != WEAPON_BOX_FADE_STILL) continue;
      if (b == 0)
        primary_ammo(c, slot);
      else
        secondary_ammo(c, slot);
    } else if (Cockpit_window_kind[b] == VIEW_KIND_STATIC) {
      weapon_box_static(b);
    }
  }
}

int weapon_box_update(int b, int slot) {
  if (!Render_canvas) return 0;
  gauge_page_cache& c = gauge_cache();
  gauge_page_cache& other = gauge_cache_of(Current_page + 1);
  canvas* page = Current_canvas;
  canvas_select(Render_canvas);
  gauge_font_select();
  const int laser = Player_records[Player_num].laser_level;
  weapon_box_fade& f = Weapon_box_fades[b];
  int& shown = shown_slot(c, b);
  const bool laser_change = b == 0 && slot == 0 && laser != c.laser_level_shown;
  // A box marked GAUGE_REDRAW passes this test too, but the branch for it below sets the state
  // back to still, so it is redrawn at once without a fade.
  if ((slot != shown || laser_change) && f.state == WEAPON_BOX_FADE_STILL) {
    f.state = WEAPON_BOX_FADING_OUT;
    f.level = WEAPON_BOX_FADE_FULL;
  }
  const fix step = Last_frame_time * WEAPON_BOX_FADE_RATE;
  int drew = 0;
  if (shown == GAUGE_REDRAW) {
    weapon_box_draw_slot(b, slot, laser);
    ammo_shown(c, b) = GAUGE_REDRAW;
    c.omega_charge_shown = GAUGE_REDRAW;
    shown = slot;
    c.laser_level_shown = laser;
    f.state = WEAPON_BOX_FADE_STILL;
    drew = 1;
  } else if (f.state == WEAPON_BOX_FADING_OUT) {
    // The old slot and laser level are drawn until the level reaches 0, where the new weapon takes
    // over.
    weapon_box_draw_slot(b, shown, c.laser_level_shown);
    ammo_shown(c, b) = GAUGE_REDRAW;
    c.omega_charge_shown = GAUGE_REDRAW;
    f.level -= step;
    if (f.level <= 0) {
      f.state = WEAPON_BOX_FADING_IN;
      // Both pages take the new slot together. Otherwise the other page would still hold the old
      // one at its next turn and send the fade back to fading out.
      shown = shown_slot(other, b) = slot;
      c.laser_level_shown = other.laser_level_shown = laser;
      f.level = 0;
    }
    drew = 1;
  } else if (f.state == WEAPON_BOX_FADING_IN) {
    if (slot == shown) {
      weapon_box_draw_slot(b, slot, laser);
      c.omega_charge_shown = GAUGE_REDRAW;
      ammo_shown(c, b) = GAUGE_REDRAW;
      f.level += step;
      if (f.level >= WEAPON_BOX_FADE_FULL) {
        f.state = WEAPON_BOX_FADE_STILL;
        // The other page was last drawn at a darker step, so it needs one more redraw at full
        // brightness.
        shown_slot(other, b) = GAUGE_REDRAW;
      }
      drew = 1;
    } else {
      // Another weapon was selected during the fade in: the fade turns back from its present
      // level.
      f.state = WEAPON_BOX_FADING_OUT;
    }
  }
  if (f.state != WEAPON_BOX_FADE_STILL) {
    const gauge_box& box = box_of(b);
    // Darkens the picture just drawn, so it must come after it. The level is put back afterwards,
    // or later rectangles would be darkened as well.
    Darkening_level = std::clamp(f2i(f.level), 0, FADE_LEVEL_COUNT - 1);
    draw_rect(box.left, box.top, box.right, box.bottom);
    Darkening_level = FADE_LEVEL_COUNT;
  }
  canvas_select(page);
  return drew;
}

// The laser level is passed in so that a fade out can keep the picture of the level being
// replaced. The names must lie in slot order in Game_text, starting from the two text numbers used
// here.
void weapon_box_draw_slot(int secondary, int slot, int laser_level) {
  slot = std::clamp(slot, 0, MAX_PRIMARY_WEAPONS - 1);
  int id = secondary ? Secondary_slot_weapon_id[slot] : Primary_slot_weapon_id[slot];
  if (!secondary && slot == 0 && laser_level > MAX_LASER_LEVEL) id = SUPER_LASER_WEAPON_ID;
  const char* name = Game_text[(secondary ? TXT_SHORT_CONCUSSION : TXT_SHORT_LASER) + slot];
  const box_places& at = places(secondary);
  const int h = gauges_hires();
  weapon_box_draw(id, box_id(secondary), at.picture.x[h], at.picture.y[h], name, at.name.x[h],
                  at.name.y[h]);
}

void weapon_box_draw(int weapon_id, int box, int px, int py, const char* name, int tx, int ty) {
  const gauge_box& b = Gauge_boxes[gauges_hires()][std::clamp(box, 0, GAUGE_BOX_COUNT - 1)];
  canvas_set_color(gauge_color(0, 0, 0));
  // The picture is masked and the text has no box of its own, so the old contents must be cleared
  // first.
  draw_rect(b.left, b.top, b.right, b.bottom);
  if (weapon_id >= 0 && weapon_id < MAX_WEAPON_TYPES) {
    const weapon_info& w = Weapon_info[weapon_id];
    const bitmap_ref ref = Piggy_ham_version > 2 && gauges_hires() ? w.picture_high_res : w.picture;
    // An index out of range leaves out the picture only; the name is still drawn.
    if (ref < MAX_BITMAP_FILES) {
      piggy_make_bitmap_resident(ref);
      bitmap_draw_masked_clipped(px, py, &Piggy_bitmaps[ref]);
    }
  }
  canvas_set_font_colors(gauge_color(0, 40, 0), -1);
  const int fh = font_height(), line = fh + fh / 4;
  if (const char* brk = std::strchr(name, '\n')) {
    char first[64];
    std::snprintf(first, sizeof first, "%.*s",
                  static_cast<int>(std::min<ptrdiff_t>(brk - name, 63)), name);
    print(tx, ty, first);
    print(tx, ty + fh + 1, brk + 1);
  } else {
    print(tx, ty, name);
  }
  // With a font 8 high, line is 10: the level goes 10 below the name and the quad text 20 below.
  // Levels count from 0 and show from 1.
  if (weapon_id == 0 || weapon_id == SUPER_LASER_WEAPON_ID) {
    char text[64];
    const int level = Player_records[Player_num].laser_level;
    std::snprintf(text, sizeof text, "%s: %d", Game_text[TXT_LASER_LEVEL_SHORT],
                  std::clamp(level + 1, 0, 9));
    print(tx, ty + line, text);
    if (Player_records[Player_num].flags & PLAYER_FLAG_QUAD_LASERS)
      print(tx, ty + 2 * line, Game_text[TXT_QUAD]);
  }
}

void gauge_ammo_count(int x, int y, int64_t value, int wide) {
  const int fw = Current_canvas->cur_font ? Current_canvas->cur_font->width : 0;
  canvas_set_color(gauge_color(0, 0, 0));
  // Clears three and a half character widths when wide, else two and a half: 28 or 20 pixels for a
  // font 8 wide. Without this, new digits would be drawn over the old ones.
  draw_rect(x, y, x + fw * (wide ? 7 : 5) / 2, y + font_height());
  char text[24];
  std::snprintf(text, sizeof text, "%03lld", static_cast<long long>(value));
  gauge_narrow_ones(text);
  canvas_set_font_colors(gauge_color(40, 0, 0), -1);
  draw_string(x, y, text);
}

void gauge_primary_ammo(int64_t value) {
  const place& at = places(0).ammo;
  const int h = gauges_hires();
  gauge_ammo_count(at.x[h], at.y[h], value, 1);
}

void gauge_secondary_ammo(int64_t value) {
  const place& at = places(1).ammo;
  const int h = gauges_hires();
  gauge_ammo_count(at.x[h], at.y[h], value, 0);
}

void weapon_box_static(int b) {
  fix& time = Weapon_box_static_time[b & 1];
  time += Last_frame_time;
  const vclip* clip =
      Num_vclips > VCLIP_MONITOR_STATIC ? &Video_clips[VCLIP_MONITOR_STATIC] : nullptr;
  // When the clip has run out, or there is none to play, the window goes back to its weapon, which
  // weapon_boxes_draw draws from its next call.
  if (!clip || clip->play_time <= 0 || clip->num_frames <= 0 || time >= clip->play_time) {
    Cockpit_window_kind[b & 1] = 0;
    return;
  }
  const int frames = std::min<int>(clip->num_frames, VCLIP_MAX_FRAMES);
  // Spreads the frames evenly over the play time: 0.5 s into a clip of 1.0 s with 4 frames gives
  // frame 2.
  const int f =
      std::clamp(static_cast<int>(int64_t{time} * frames / clip->play_time), 0, frames - 1);
  const bitmap_ref ref = clip->frames[f];
  if (!Render_canvas || ref >= MAX_BITMAP_FILES) return;
  piggy_make_bitmap_resident(ref);
  const bitmap* frame = &Piggy_bitmaps[ref];
  const gauge_box& box = box_of(b);
  canvas* page = Current_canvas;
  canvas_select(Render_canvas);
  // A frame of no size covers nothing.
  if (frame->w > 0 && frame->h > 0)
    for (int y = box.top; y < box.bottom; y += frame->h)
      for (int x = box.left; x < box.right; x += frame->w) bitmap_draw_clipped(x, y, frame);
  canvas_select(page);
  // Tiles may reach past the right and bottom edges on Render_canvas, so the page gets the box
  // from there instead of the tiles directly.
  gauge_box_copy(&box, &Render_canvas->bm);
}
