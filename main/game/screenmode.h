#pragma once
// Screen modes: the menu screen and the game screen, the game window.

inline constexpr int SCREEN_MODE_MENU = 0;
inline constexpr int SCREEN_MODE_GAME = 1;

// The game window's size in pixels.
extern int Game_window_width;
extern int Game_window_height;
// A cockpit mode to restore when play ends, -1 none.
extern int Cockpit_mode_saved;

// Sets the menu (0) or game (1) screen; returns 1. Keeps the screen the
// display has: the menus and the title share the 320 x 200 screen.
int screen_mode_set(int mode);
// The menu screen for a menu or box opened during play.
void screen_mode_menu_if_needed();
// Asks the cockpit to be redrawn whole at the next frame; returns 1. Asks
// nothing of the cockpit: it draws no picture.
int cockpit_redraw_request();
// Per display page the cockpit mode last drawn on it; -1 redraws the
// cockpit on the next frame.
extern int Page_cockpit_mode[2];
// The screen mode set last; -1 after a movie took the screen, so that the
// next set is made again.
extern int Screen_mode_current;
// Lays the cockpit's windows out for the cockpit mode. Lays out none: the
// game window is the whole screen.
void cockpit_window_setup();
// Makes the cockpit mode current when it differs from Cockpit_mode. Lays
// out no window now: the mode is kept.
void cockpit_set_mode(int mode);
