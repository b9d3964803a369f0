// HUD gauges.
#include "main/render/hudgauges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/font.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/render/cockpit.h"
#include "main/render/cockpitgauges.h"
#include "main/render/endlevel.h"
#include "main/render/frame.h"
#include "main/render/gauges.h"
#include "main/render/hud.h"
#include "main/render/viewwin.h"
#include "main/render/weaponbox.h"
#include "main/weapons/fire.h"
#include "main/weapons/omega.h"
#include "main/weapons/select.h"
#include "platform/digi.h"

// Draws the local player's state as text lines and pictures on the current canvas, reading the
// player record and weapon globals afresh at each call. Lines are placed by counting Line_spacing
// from the canvas edges, and widths are measured in the current font, so the HUD font must be
// selected beforehand. While a demo is recorded, the page cache remembers the values last written,
// and a gauge records a value when it differs. The reticle is worked out as three picture offsets
// first and then drawn, and the homing warning has a text and a sound that are timed separately.
fix Homing_beep_time[2];

namespace {

// Mines leave from the ship's rear gun.
constexpr int MINE_GUN = 7;

// Names for secondary slots 5 to 9, indexed by slot - 5; slots 0 to 4 take theirs from Game_text.
constexpr const char* Secondary_hud_names[5] = {"Flash", "Guided", "SmrtMine", "Mercury", "Shaker"};

int hud_green() { return gauge_color(0, 62, 0); }

bool multiplayer() { return (Game_mode_flags & GAME_MODE_MULTI) != 0; }

int canvas_h() { return Current_canvas->bm.h; }
int canvas_w() { return Current_canvas->bm.w; }

// y of a line: single player, multiplayer (in lines from the bottom).
int line_y(int single, int multi) {
  return canvas_h() - (multiplayer() ? multi : single) * Line_spacing;
}

void print(int x, int y, const char* text) {
  canvas_set_font_colors(hud_green(), -1);
  draw_string(x, y, text);
}

void print_right(int y, const char* text) {
  print(canvas_w() - 5 - gauge_text_width(text), y, text);
}

// A timed power's line blinks in half seconds during its last seconds.
bool power_line_shown(fix started, fix lasts, fix blink) {
  // GameTime is 16.16 fixed point, so bit 0x8000 is its half second. Inside the blink time the
  // line is hidden at 10.25 seconds, where the bit is clear, and shown at 10.75; with more time
  // left it always shows.
  return !(started + lasts - GameTime <= blink && !(GameTime & 0x8000));
}

// Chosen by Game_fonts_hires, not by gauges_hires(), so the pictures match the resolution of the
// HUD font.
const bitmap* hud_picture(int number) { return gauge_picture_of(number, Game_fonts_hires ? 1 : 0); }

void hud_picture_draw(int number, int x, int y) {
  if (const bitmap* bm = hud_picture(number)) bitmap_draw_masked_clipped(x, y, bm);
}

}  // namespace

bool hud_long_message_shown() {
  const hud_message_ring& r = Hud_message_ring;
  if (r.count <= 0) return false;
  const int newest = (r.first + r.count - 1) % HUD_MESSAGE_SLOTS;
  return std::strlen(r.slots[newest]) > HUD_LONG_MESSAGE;
}

void hud_gauge_energy() {
  const int e = gauge_energy_shown();
  char text[64];
  std::snprintf(text, sizeof text, "%s: %i", Game_text[TXT_ENERGY], e);
  print(2, line_y(1, 5), text);
  gauge_page_cache& c = gauge_cache();
  // The text is drawn at each call, but a demo record is written on a change alone. It takes the
  // old and the new value, so the cache is updated after the call. The shields, afterburner and
  // ammo gauges follow the same pattern.
  if (Demo_state == DEMO_STATE_RECORDING && e != c.energy) {
    demo_record_player_energy(c.energy, e);
    c.energy = e;
  }
}

void hud_gauge_shields() {
  const player& p = Player_records[Player_num];
  const int s = gauge_shields_shown();
  char text[64];
  if (p.shields < 0)
    std::snprintf(text, sizeof text, "%s: 0", Game_text[TXT_SHIELD]);
  else
    std::snprintf(text, sizeof text, "%s: %i", Game_text[TXT_SHIELD], s);
  print(2, line_y(2, 6), text);
  gauge_page_cache& c = gauge_cache();
  if (Demo_state == DEMO_STATE_RECORDING && s != c.shields) {
    demo_record_player_shields(c.shields, s);
    c.shields = s;
  }
}

void hud_gauge_afterburner() {
  if (!(Player_records[Player_num].flags & PLAYER_FLAG_AFTERBURNER)) return;
  char text[32];
  // Fuel of 1.0 (65536) is 100%: 32768 * 100 >> 16 gives 50. The record below compares the raw
  // fuel, so it also notes changes too small to alter the percentage.
  std::snprintf(text, sizeof text, "burn: %d%%",
                static_cast<int>((int64_t{Afterburner_fuel} * 100) >> 16));
  print(2, line_y(3, 8), text);
  gauge_page_cache& c = gauge_cache();
  if (Demo_state == DEMO_STATE_RECORDING && Afterburner_fuel != c.afterburner) {
    demo_record_player_afterburner(c.afterburner, Afterburner_fuel);
    c.afterburner = Afterburner_fuel;
  }
}

void hud_gauge_cloak_invulnerable() {
  const player& p = Player_records[Player_num];
  if ((p.flags & PLAYER_FLAG_CLOAKED) && power_line_shown(p.cloak_time, CLOAK_TIME, 3 * F1_0))
    print(2, line_y(4, 7), Game_text[TXT_CLOAKED]);
  if ((p.flags & PLAYER_FLAG_INVULNERABLE) &&
      power_line_shown(p.invulnerable_time, INVULNERABLE_TIME, 4 * F1_0))
    print(2, line_y(5, 10), Game_text[TXT_INVULNERABLE]);
}

void hud_gauge_weapons() {
  const player& p = Player_records[Player_num];
  gauge_page_cache& c = gauge_cache();
  // Limits the slot to the last weapon, so that the text lookup does not run past the weapon
  // names.
  const int slot = std::min<int>(Primary_weapon_selected, MAX_PRIMARY_WEAPONS - 1);
  const char* name = Game_text[TXT_SHORT_LASER + slot];
  char text[96];
  // laser_level counts from 0 and is shown from 1.
  if (slot == PRIMARY_SLOT_LASER) {
    if (p.flags & PLAYER_FLAG_QUAD_LASERS)
      std::snprintf(text, sizeof text, "%s %s %i", Game_text[TXT_QUAD_FULL_SCREEN], name,
                    p.laser_level + 1);
    else
      std::snprintf(text, sizeof text, "%s %i", name, p.laser_level + 1);
  } else if (slot == PRIMARY_SLOT_VULCAN || slot == PRIMARY_SLOT_RAIL) {
    // Both weapons draw on the one ammo count kept in the vulcan slot. The scale is a fixed-point
    // factor, and the product is taken in 64 bits before the division.
    const int64_t rounds = int64_t{p.primary_ammo[PRIMARY_SLOT_VULCAN]} * VULCAN_AMMO_SCALE / 65536;
    std::snprintf(text, sizeof text, "%s: %lld", name, static_cast<long long>(rounds));
    gauge_narrow_ones(text);
  } else if (slot == PRIMARY_SLOT_OMEGA) {
    // A charge of 32768 gives 50, printed as 050; the three digits keep the text's length steady.
    const int64_t percent = int64_t{Omega_charge_level} * 100 / 65536;
    std::snprintf(text, sizeof text, "%s: %03lld", name, static_cast<long long>(percent));
    gauge_narrow_ones(text);
  } else {
    std::snprintf(text, sizeof text, "%s", name);
  }
  print_right(line_y(2, 6), text);
  if (Demo_state == DEMO_STATE_RECORDING) {
    // The demo gets the raw count or charge, not the scaled number in the text. Both go through
    // the same record call, but each has its own cache field.
    if (slot == PRIMARY_SLOT_VULCAN &&
        p.primary_ammo[PRIMARY_SLOT_VULCAN] != c.primary_ammo_shown) {
      demo_record_primary_ammo(c.primary_ammo_shown, p.primary_ammo[PRIMARY_SLOT_VULCAN]);
      c.primary_ammo_shown = p.primary_ammo[PRIMARY_SLOT_VULCAN];
    } else if (slot == PRIMARY_SLOT_OMEGA && Omega_charge_level != c.omega_charge_shown) {
      demo_record_primary_ammo(c.omega_charge_shown, Omega_charge_level);
      c.omega_charge_shown = Omega_charge_level;
    }
  }
  const int second = std::min<int>(Secondary_weapon_selected, MAX_SECONDARY_WEAPONS - 1);
  const char* short_name =
      second < 5 ? Game_text[TXT_HUD_SHORT_CONCUSSION + second] : Secondary_hud_names[second - 5];
  const int ammo = p.secondary_ammo[second];
  std::snprintf(text, sizeof text, "%s %d", short_name, ammo);
  print_right(line_y(1, 5), text);
  // One cache field serves all secondary weapons, so switching to one with a different count is
  // recorded as well.
  if (Demo_state == DEMO_STATE_RECORDING && ammo != c.secondary_ammo_shown) {
    demo_record_secondary_ammo(c.secondary_ammo_shown, ammo);
    c.secondary_ammo_shown = ammo;
  }
  const int fw = Current_canvas->cur_font ? Current_canvas->cur_font->width : 0;
  gauge_bomb_count(canvas_w() - 3 * fw - (Game_fonts_hires ? 0 : 2), line_y(3, 7), -1, 1);
}

void hud_gauge_keys() {
  const uint32_t flags = Player_records[Player_num].flags;
  const int w = Current_canvas->cur_font ? Current_canvas->cur_font->width : 0;
  // Each key has its own place, so a missing one leaves a gap: with a font width of 4 they stand
  // at x 2, 8 and 14.
  const int y = 3 * Line_spacing;
  if (flags & PLAYER_FLAG_BLUE_KEY) hud_picture_draw(GAUGE_HUD_KEY_BLUE, 2, y);
  if (flags & PLAYER_FLAG_GOLD_KEY) hud_picture_draw(GAUGE_HUD_KEY_BLUE + 1, w + w / 2 + 2, y);
  if (flags & PLAYER_FLAG_RED_KEY) hud_picture_draw(GAUGE_HUD_KEY_BLUE + 2, (w + w / 2 + 1) * 2, y);
}

void hud_gauge_lives() {
  // Gives way to a long newest message, which could run into this corner.
  if (hud_long_message_shown()) return;
  const player& p = Player_records[Player_num];
  char text[64];
  if (multiplayer()) {
    std::snprintf(text, sizeof text, "%s: %d", Game_text[TXT_DEATHS], p.net_kills_total);
    print(10, 3, text);
    return;
  }
  // The ship in use is counted in lives, so 1 means no spare and shows nothing, while 3 shows "x
  // 2".
  if (p.lives < 2) return;
  const bitmap* icon = hud_picture(GAUGE_LIVES);
  if (!icon) return;
  bitmap_draw_masked_clipped(10, 3, icon);
  std::snprintf(text, sizeof text, "x %d", p.lives - 1);
  canvas_set_font_colors(gauge_color(0, 40, 0), -1);
  draw_string(icon->w + icon->w / 2 + 10, 4, text);
}

void hud_gauge_homing_text() {
  // A negative distance means there is no lock to warn of. Bit 0x4000 of GameTime changes every
  // quarter second, which makes the text blink.
  if (Player_records[Player_num].homing_object_dist < 0 || !(GameTime & 0x4000)) return;
  int y = canvas_h() - Line_spacing;
  if (Cockpit_mode == COCKPIT_FULL_SCREEN) {
    // Above a view box at the bottom, while one is drawn.
    for (const int w : {0, 1}) {
      const cockpit_view_rect& r = Cockpit_view_rects[w];
      if (Cockpit_window_kind[w] != 0 && r.full_screen_shown) {
        // The box's row is relative to the page, so Game_window_top is taken off to get a canvas
        // row. The minimum keeps the text from going below the bottom line, and the first box
        // shown decides.
        y = std::min(y, r.y - Game_window_top - Line_spacing);
        break;
      }
    }
  }
  const char* text = Game_text[TXT_LOCK_WARNING];
  print((canvas_w() - gauge_text_width(text)) / 2, y, text);
}

// Each field is an offset from the first picture of its reticle part. Primary is 0 not ready, 1
// ready, 2 ready with quad lasers; secondary is 0 to 2 for missiles and 3 or 4 for weapons leaving
// from the mine gun.
reticle_state reticle_state_now() {
  const player& p = Player_records[Player_num];
  reticle_state s{};
  const int primary = Primary_weapon_selected, secondary = Secondary_weapon_selected;
  if (primary_fire_ready() && weapon_availability(primary, 0) == WEAPON_USABLE)
    s.primary = primary == PRIMARY_SLOT_LASER && (p.flags & PLAYER_FLAG_QUAD_LASERS) ? 2 : 1;
  const bool ready = secondary_fire_ready() && weapon_availability(secondary, 1) == WEAPON_USABLE;
  // The range is tested before the slot is used as an index.
  if (secondary >= 0 && secondary < MAX_SECONDARY_WEAPONS &&
      Secondary_slot_gun[secondary] == MINE_GUN)
    s.secondary = ready ? 4 : 3;
  else
    s.secondary = !ready ? 0 : (Missile_gun_toggle & 1) ? 1 : 2;
  s.cross = s.primary > 0 || s.secondary > 0 ? 1 : 0;
  return s;
}

void reticle_draw(int force_large) {
  if (Demo_state == DEMO_STATE_PLAYBACK && Demo_guided_view) {
    guided_crosshair_draw();
    return;
  }
  const int cx = canvas_w() / 2, cy = canvas_h() / 2;
  const reticle_state s = reticle_state_now();
  // Small up to two thirds of the largest width: with 640, a canvas of 426 gives 1278 <= 1280 and
  // one of 427 does not.
  const bool small = !force_large && canvas_w() * 3 <= Game_window_max_width * 2;
  struct offsets {
    int cross_x, cross_y, primary_x, primary_y, secondary_x, secondary_y;
  };
  // By art resolution, then large and small.
  static constexpr offsets Offsets[2][2] = {
      {{-4, -2, -15, 6, -12, 1}, {-2, -1, -8, 2, -6, -2}},
      {{-8, -5, -30, 14, -24, 2}, {-4, -2, -16, 6, -12, 0}},
  };
  // Offsets run from the canvas centre to each picture's top left corner. A ready quad laser in
  // the small reticle draws picture 60 + 2 = 62.
  const offsets& o = Offsets[Game_fonts_hires ? 1 : 0][small ? 1 : 0];
  hud_picture_draw((small ? GAUGE_SMALL_RETICLE_CROSS : GAUGE_RETICLE_CROSS) + s.cross,
                   cx + o.cross_x, cy + o.cross_y);
  hud_picture_draw((small ? GAUGE_SMALL_RETICLE_PRIMARY : GAUGE_RETICLE_PRIMARY) + s.primary,
                   cx + o.primary_x, cy + o.primary_y);
  hud_picture_draw((small ? GAUGE_SMALL_RETICLE_SECONDARY : GAUGE_RETICLE_SECONDARY) + s.secondary,
                   cx + o.secondary_x, cy + o.secondary_y);
}

void homing_warning_beep() {
  const fix d = Player_records[Player_num].homing_object_dist;
  if (Endlevel_state != ENDLEVEL_NONE || Player_is_dead || d < 0) return;
  // The nearer the missile, the faster the beeps. A distance of 64 gives 0.5, so the next beep
  // comes after a quarter second; the limits put the gap between a sixteenth and half a second.
  const fix period = std::clamp(d / 128, F1_0 / 8, F1_0);
  fix& last = Homing_beep_time[Current_page & 1];
  // A time ahead of GameTime means the clock was set back; without this the beep would stay silent
  // until the clock caught up.
  if (GameTime < last) last = 0;
  if (GameTime - last > period / 2) {
    sound_play(SOUND_HOMING_WARNING, F1_0);
    last = GameTime;
  }
}
