#pragma once
// Cockpit modes: what surrounds the game window, the player's keys that
// change the mode and the window's size, and the per-frame refresh of the
// picture that stays on each screen page.

inline constexpr int COCKPIT_FULL = 0;
inline constexpr int COCKPIT_REAR_VIEW = 1;
inline constexpr int COCKPIT_STATUS_BAR = 2;
inline constexpr int COCKPIT_FULL_SCREEN = 3;
inline constexpr int COCKPIT_LETTERBOX = 4;

// COCKPIT_FULL .. COCKPIT_LETTERBOX; stored in the pilot file.
extern int Cockpit_mode;

// The cockpit key: the full cockpit goes to the status bar (to the full
// screen when the window is too high for it), the status bar and the full
// screen to the full cockpit (not during the rear view); the rear view and
// the letterbox stay. Clears the HUD messages and writes the pilot file.
void cockpit_mode_toggle();
// The window-size keys: the window by 1/16 of the largest size in each
// direction (even steps), from 10/22 of it up to the largest, and from
// there to the full screen. From the full cockpit both switch to the status
// bar at the largest size with a HUD hint.
void game_window_grow();
void game_window_shrink();
// Tiles Background_bitmap over the margins of the window on the current
// page, and on the other page when double-buffered.
void game_window_border_fill();
// Tiles Background_bitmap over the inclusive rectangle of the current
// canvas (cut to the canvas); the tiles are aligned to the canvas origin.
void game_window_tile_rect(int x1, int y1, int x2, int y2);
// Draws the mode's picture on the current page when the page shows another
// mode (or with force): the cockpit picture, the status bar with the
// margins, the margins alone, or black for the letterbox.
void cockpit_picture_refresh(int force);
