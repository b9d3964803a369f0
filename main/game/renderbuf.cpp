// The render buffers and the game window.
#include "main/game/renderbuf.h"

#include <algorithm>
#include <cstdlib>

// Owns the canvases a frame is drawn into and copied to. render_buffers_create frees the previous
// set, allocates the buffer, lays the page over Screen and calls game_window_set, which replaces
// the window's sub-canvas inside the buffer. Screen must exist before the buffers are made, and
// the buffer before a window is set.
int Game_window_x, Game_window_y, Game_window_w, Game_window_h;
int Game_window_max_w, Game_window_max_h;
canvas* Page_canvases[2];
int Render_page;
canvas* Render_buffer_canvas;
canvas* Game_window_canvas;
uint8_t Screen_flags;
int Render_method;
int Rear_view_on;
int Pause_box_up;

namespace {

bool Release_registered = false;

// Frees the sub-canvases before the buffer and clears the pointers, so that a repeated call finds
// nothing to free. Page 1 is the same pointer as page 0 and must not be freed again.
void render_buffers_free() {
  if (Page_canvases[0]) canvas_free_sub(Page_canvases[0]);
  if (Game_window_canvas) canvas_free_sub(Game_window_canvas);
  if (Render_buffer_canvas) canvas_free(Render_buffer_canvas);
  Page_canvases[0] = Page_canvases[1] = nullptr;
  Game_window_canvas = nullptr;
  Render_buffer_canvas = nullptr;
}

}  // namespace

void render_buffers_create(int, int w, int h, int render_method, uint8_t flags) {
  if (!Release_registered) {
    Release_registered = true;
    std::atexit(render_buffers_free);
  }
  render_buffers_free();
  Render_method = render_method;
  Screen_flags = flags;
  Render_buffer_canvas = canvas_create(w, std::max(h, 200));
  // One page over the screen's canvas: the display shows a single frame.
  canvas* screen_canvas = &Screen->cv;
  Page_canvases[0] =
      canvas_create_sub(screen_canvas, 0, 0, screen_canvas->bm.w, screen_canvas->bm.h);
  Page_canvases[1] = Page_canvases[0];
  Game_window_max_w = w;
  Game_window_max_h = h;
  game_window_set(0, 0, w, h);
}

void game_window_set(int x, int y, int w, int h) {
  Game_window_x = x;
  Game_window_y = y;
  Game_window_w = w;
  Game_window_h = h;
  if (Game_window_canvas) canvas_free_sub(Game_window_canvas);
  Game_window_canvas = canvas_create_sub(Render_buffer_canvas, x, y, w, h);
}

canvas* current_page_canvas() { return Page_canvases[Render_page & 1]; }
