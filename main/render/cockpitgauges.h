#pragma once
// The gauges of the full cockpit and the status bar: energy, afterburner,
// the shield picture with the invulnerability animation, the energy and
// shield numbers, keys, the homing-lock light, the bomb count, lives, and
// the ship picture that fades while the player is cloaked. The framework
// (gauges.h) decides when each one draws; each draws on the current page
// at the positions of the layout and leaves that page selected.
#include <array>

#include "main/render/gauges.h"
#include "support/fix.h"

// The font's narrow one, put in place of '1' in counts.
inline constexpr char GAUGE_NARROW_ONE = static_cast<char>(132);
// The cloak lasts 30.0 s: the ship picture stays dark until 27.0 s of it.
inline constexpr fix CLOAK_TIME = 30 * F1_0;
inline constexpr fix CLOAK_PULSE_DELAY = 27 * F1_0;
inline constexpr fix INVULNERABLE_TIME = 30 * F1_0;
// The highest laser level of the normal laser (4 and 5 are the stronger one).
inline constexpr int MAX_LASER_LEVEL = 3;
// The cloak fade: full light and the step time (1/64 s).
inline constexpr int CLOAK_FADE_FULL = 33;
inline constexpr fix CLOAK_FADE_STEP_TIME = 1024;

// The afterburner canvases' black-out spans, one per row from the top (32
// low, 65 high): the rows of the picture that empty first.
extern const std::array<gauge_span, 32> Afterburner_spans;
extern const std::array<gauge_span, 65> Afterburner_spans_hires;

// Full cockpit. energy: whole units (anything: the bars show 0..100);
// charge 0 .. 1.0 (held to that).
void gauge_cockpit_energy(int energy);
void gauge_cockpit_afterburner(fix charge);
void gauge_cockpit_shield_picture(int shields);
void gauge_cockpit_numbers(int shields, int energy);
void gauge_cockpit_keys();
// The light blinks while a homing weapon is locked on, and goes off at
// once for the exit sequence; it draws only when its state changes.
void gauge_cockpit_homing_light();

// Status bar.
void gauge_status_energy(int energy);
void gauge_status_afterburner();
void gauge_status_shield_picture(int shields);
void gauge_status_shield_number(int shields);
void gauge_status_keys();
void gauge_status_lives();

// The invulnerability animation in place of the shield picture of the
// mode (the shield picture itself during the last 4.0 s, every other half
// second).
void gauge_invulnerable_picture();
// The ship picture at (x, y) faded by the cloak: cloaked 0 or 1, shown the
// page's last value (-1 none).
void gauge_ship_picture_cloak(int cloaked, int shown, int x, int y);
// The cloak fade: the ship picture's light 0..33 (33 full) and its step
// per 1/64 s (0 idle, -1 fading out, 2 rising, -2 falling).
extern int Cloak_fade_level;
extern int Cloak_fade_step;
int cloak_fade_running();
void cloak_fade_stop();
// The bomb count "B:nn" of the kind a bomb drop would use, at (x, y) on a
// background colour (-1: transparent, the HUD): with every_frame whenever
// the count is not 0, else when it changed on the page.
void gauge_bomb_count(int x, int y, int background, int every_frame);
// Per page, the homing light drawn: -1 not yet, 0 off, 1 on.
extern int Homing_light_state[2];
