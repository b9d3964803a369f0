#pragma once
// Cockpit modes: what surrounds the game window.

inline constexpr int COCKPIT_FULL = 0;
inline constexpr int COCKPIT_REAR_VIEW = 1;
inline constexpr int COCKPIT_STATUS_BAR = 2;
inline constexpr int COCKPIT_FULL_SCREEN = 3;
inline constexpr int COCKPIT_LETTERBOX = 4;

extern int Cockpit_mode;

// Draws the cockpit picture of the mode into the page when the page shows
// another (force: always).
void cockpit_picture_refresh(int force);
// Covers the rectangle of the current page with the status-bar border.
void game_window_tile_rect(int x, int y, int w, int h);
