#pragma once
// Screen modes, the render buffers, the game window and its layout for each
// cockpit mode.
//
// The game draws its 3D views off screen into Render_canvas; the game
// window is the rectangle of it that one view fills, and the frame
// composition copies that rectangle to the same place of the screen page.
// The display switches between the menu mode and the game mode; a mode the
// display refuses becomes 320 x 200 with the cockpit allowed.
//
// Some of these globals have other names in the renderer's description:
// Current_page is its Render_page, Render_canvas its Render_buffer_canvas,
// Render_pages its Page_canvases, Game_window_canvases[0] its
// Game_window_canvas, Game_window_left / _top / _width / _height /
// _max_width / _max_height its Game_window_x / _y / _w / _h / _max_w /
// _max_h, Cockpit_relayout_pending its Cockpit_refresh_pending,
// Cockpit_mode_saved its Return_cockpit_mode and Background_bitmap its
// Border_bitmap.
#include <cstdint>

#include "graphics/gr.h"

inline constexpr int SCREEN_MODE_MENU = 0;
inline constexpr int SCREEN_MODE_GAME = 1;

inline constexpr uint8_t SCREEN_FLAG_DOUBLE_BUFFER = 1;
inline constexpr uint8_t SCREEN_FLAG_MENUS_IN_GAME_MODE = 4;
inline constexpr uint8_t SCREEN_FLAG_COCKPIT = 8;

// The game screen's mode word (width << 16 | height) and flags.
extern int Game_screen_mode;
extern uint8_t Screen_flags;
// The render method; every caller gives 0 (one view).
extern int Render_method;
// Off-screen canvas of the game screen's width, at least 200 rows; null
// before render_buffers_create and after game_exit.
extern canvas* Render_canvas;
// The two view canvases (both the whole game screen of Render_canvas) and
// the game window inside each.
extern canvas Render_view_canvases[2];
extern canvas Game_window_canvases[2];
// The two display pages: sub-canvases of the screen canvas, the second
// below the first only when double-buffered on a screen twice as high.
extern canvas Render_pages[2];
// The page being drawn, 0 or 1.
extern int Current_page;
// SCREEN_MODE_MENU, SCREEN_MODE_GAME, or -1 (the next set is done whole).
extern int Screen_mode_current;
// The game window in page coordinates, and its largest size in the
// current cockpit mode.
extern int Game_window_left;
extern int Game_window_top;
extern int Game_window_width;
extern int Game_window_height;
extern int Game_window_max_width;
extern int Game_window_max_height;
// A cockpit mode to go back to after the rear view, a death or a demo,
// -1 none.
extern int Cockpit_mode_saved;
// The next frame lays the window out again before it renders.
extern int Cockpit_relayout_pending;
// The cockpit mode last drawn on each page, -1 stale.
extern int Page_cockpit_mode[2];
// The status-bar background picture tiled around a reduced window,
// remapped to Game_palette.
extern bitmap Background_bitmap;

// Keeps the mode, flags and method (a mode the display refuses becomes
// 320 x 200 with SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT),
// makes Render_canvas anew with its view canvases, lays both pages over the
// whole screen and sets the window to the whole screen. The program ends when no render canvas can
// be made.
void render_buffers_create(int mode, int w, int h, int method, int flags);
// SCREEN_MODE_MENU or SCREEN_MODE_GAME; another value is fatal. Sets the
// display's mode when it differs, lays out the pages (and in game mode the
// cockpit window), selects page 0. Returns 1.
int screen_mode_set(int mode);
// The menu screen for a menu or box opened during play, unless menus are
// drawn in the game mode.
void screen_mode_menu_if_needed();
// Places the game window at (x, y, w, h) of both view canvases (cut to
// them) and records it in Game_window_left .. Game_window_height.
void game_window_set(int x, int y, int w, int h);
// Lays out the game window for Cockpit_mode. The full and rear-view
// cockpits take the bounding box of their picture's colour-255 window; a
// picture that is missing, does not fit the screen or has no window
// gives the full screen instead (logged).
void cockpit_window_setup();
// Stores the mode and lays it out, when it differs from Cockpit_mode.
void cockpit_set_mode(int mode);
// The next frame lays out and redraws the cockpit; returns -1.
int cockpit_redraw_request();
canvas* current_page_canvas();
// "statback.pcx" (or "orvohead.pcx" while the status-picture cheat is on)
// into Background_bitmap. A cheat picture that cannot be read gives
// "statback.pcx" and clears the cheat; an unreadable "statback.pcx" is
// fatal.
void background_bitmap_load();
// Says that the full-screen toggle is not supported; returns -1.
int fullscreen_toggle_refuse();
// The cockpit picture of a mode for the current screen mode (the second
// half of Cockpit_bitmaps beyond the 320 x 200 mode), made resident; null
// when there is none or it does not fit the screen (a status bar must be as
// wide as the screen and lower than it, the others the screen's size).
const bitmap* cockpit_picture(int mode);
// Frees the render canvas and the background's pixels (at exit).
void screen_buffers_free();
