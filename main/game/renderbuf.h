#pragma once
// The render buffers and the game window: the off-screen canvas every 3D
// view of a frame is drawn into, the game window inside it, the two screen
// pages the frame is copied to, and the view flags of play.
#include <cstdint>

#include "graphics/gr.h"

inline constexpr uint8_t SCREEN_FLAG_DOUBLE_BUFFER = 1;
inline constexpr uint8_t SCREEN_FLAG_COCKPIT = 8;

// The game window in page coordinates and its largest size.
extern int Game_window_x, Game_window_y, Game_window_w, Game_window_h;
extern int Game_window_max_w, Game_window_max_h;
// The two screen pages (both the same area when not double-buffered) and
// the one being drawn.
extern canvas* Page_canvases[2];
extern int Render_page;
// The off-screen render buffer and the game window inside it.
extern canvas* Render_buffer_canvas;
extern canvas* Game_window_canvas;
extern uint8_t Screen_flags;
// 0 composes each frame; other methods leave the frame to their caller.
extern int Render_method;
// The rear view is on.
extern int Rear_view_on;
// The pause screen is up: its text is drawn as a boxed message.
extern int Pause_box_up;

// Keeps the method and flags, makes the render buffer (at least 200 rows)
// of the size and the pages over the screen, and sets the game window to
// the whole buffer.
void render_buffers_create(int mode, int w, int h, int render_method, uint8_t flags);
// The game window becomes that rectangle of the render buffer.
void game_window_set(int x, int y, int w, int h);
// The page canvas of Render_page.
canvas* current_page_canvas();
