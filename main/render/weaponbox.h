#pragma once
// The weapon boxes: the two windows of the full cockpit and the status bar
// (primary on the left, secondary on the right) that show the selected
// weapon's picture, name, laser level and ammunition. A new selection fades
// the old weapon out to black and the new one in (33/68 s each way); after
// a cockpit view ends the window plays monitor static (video clip 99) once.
// A window is drawn into Render_canvas at its page position (a part of it
// no 3D view uses) and copied to the page through its shape.
#include "support/fix.h"

// Per window: 0 still, 1 fading out, 2 fading in; the level 0 .. 33.0.
struct weapon_box_fade {
  int state;
  fix level;
};
extern weapon_box_fade Weapon_box_fades[2];
// Per window, the time static has played.
extern fix Weapon_box_static_time[2];

inline constexpr int WEAPON_BOX_FADE_STILL = 0;
inline constexpr int WEAPON_BOX_FADING_OUT = 1;
inline constexpr int WEAPON_BOX_FADING_IN = 2;
inline constexpr fix WEAPON_BOX_FADE_FULL = 33 * F1_0;
// Fade levels per second.
inline constexpr int WEAPON_BOX_FADE_RATE = 68;
// The monitor static, and the weapon whose picture the laser shows from
// level 4.
inline constexpr int VCLIP_MONITOR_STATIC = 99;
inline constexpr int SUPER_LASER_WEAPON_ID = 30;
// Rapid-fire rounds are shown as this much per round (x / 65536).
inline constexpr int64_t VULCAN_AMMO_SCALE = 835939;

// Both windows of the current mode (the status bar's in COCKPIT_STATUS_BAR,
// else the full cockpit's), on the current page.
void weapon_boxes_draw();
// Draws window b (0 primary, 1 secondary) for the slot into Render_canvas
// when it must (a new weapon, a fade step, a laser change); 1 when it drew
// (the caller copies the window to the page).
int weapon_box_update(int b, int slot);
void weapon_box_draw_slot(int secondary, int slot, int laser_level);
// On the current canvas: the box black, the weapon's picture at (px, py),
// its name at (tx, ty) (two lines at a line break), the laser level and
// quad lasers for the lasers.
void weapon_box_draw(int weapon_id, int box, int px, int py, const char* name, int tx, int ty);
// "%03d" of the value at (x, y) in red with narrow ones, over black;
// wide: the primary's wider field.
void gauge_ammo_count(int x, int y, int64_t value, int wide);
void gauge_primary_ammo(int64_t value);
void gauge_secondary_ammo(int64_t value);
// One frame of static in window b; at the clip's end the window shows its
// weapon again.
void weapon_box_static(int b);
