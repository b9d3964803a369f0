/*
 * Answers pointer queries with zeros or the caller's own value, never consulting Mouse_state,
 * which only mouse_reset writes here; cursor visibility alone reaches SDL.
 */
#include "platform/mouse.h"

#include <SDL.h>

mouse_state Mouse_state;

namespace {
// Null is skipped, so a caller may ask for a single axis.
void zero(int* p) {
  if (p) *p = 0;
}
}  // namespace

void mouse_reset() { Mouse_state = mouse_state{}; }
int mouse_flush_stub(int value) { return value; }
void mouse_get_pos_stub(int* x, int* y) {
  zero(x);
  zero(y);
}
void mouse_get_delta_stub(int* dx, int* dy) {
  zero(dx);
  zero(dy);
}
void mouse_get_delta_xyz_stub(int* dx, int* dy, int* dz) {
  zero(dx);
  zero(dy);
  zero(dz);
}
int input_value_stub(int value) { return value; }
void input_read_stub(int* readings) {
  if (!readings) return;
  for (int i = 0; i < INPUT_READINGS; i++) readings[i] = 0;
}
fix mouse_button_down_time_stub(int) { return 0; }
int mouse_button_down_count_stub(int) { return 0; }
int mouse_button_state_stub(int) { return 0; }

void mouse_show_cursor(int show) {
  // A call before video starts is dropped, not remembered: repeat it afterwards.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}
