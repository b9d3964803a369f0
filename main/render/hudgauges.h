#pragma once
// HUD gauges, the reticle and the homing warning. In the full-screen mode
// the player's state is printed as lines in the corners of the game window,
// every frame over the 3D view; the reticle lies in the window's centre in
// every mode but the letterbox, the lives in the top left corner in every
// mode but the status bar, and the lock warning in the status-bar and
// full-screen modes. All draw on the current canvas (the game window) in
// the small font of Game_fonts_hires.
#include "support/fix.h"

// Per render page, the game time of the last lock-warning beep.
extern fix Homing_beep_time[2];
inline constexpr int SOUND_HOMING_WARNING = 122;
// A HUD message longer than this hides the lives and the score.
inline constexpr int HUD_LONG_MESSAGE = 38;

void hud_gauge_energy();
void hud_gauge_shields();
void hud_gauge_afterburner();
void hud_gauge_weapons();
void hud_gauge_keys();
void hud_gauge_cloak_invulnerable();
void hud_gauge_lives();
void hud_gauge_homing_text();

// What the reticle shows: the cross lit (0, 1), the primary (0 not ready,
// 1 ready, 2 ready with quad lasers), the secondary (0 not ready, 1 and 2
// ready with the next missile from the left or the right gun, 3 and 4 a
// mine not ready and ready).
struct reticle_state {
  int cross, primary, secondary;
};
reticle_state reticle_state_now();
// The reticle; small in a window narrower than two thirds of the screen
// unless force_large.
void reticle_draw(int force_large);
// Once a frame: the lock-warning beep, every d / 256 s for the nearest
// homing weapon d away (from 1/16 s to 1/2 s).
void homing_warning_beep();
// The newest HUD message is long enough to hide the lives and the score.
bool hud_long_message_shown();
