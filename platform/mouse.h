#pragma once
// The mouse and the other pointing inputs. The device has none: every
// query reports no button held, pressed or timed and no position or motion.

#include <cstdint>

#include "support/fix.h"

struct mouse_state {
  int32_t x, y, z;
  int32_t dx, dy, dz;
  int32_t buttons;
};
extern mouse_state Mouse_state;

inline constexpr int INPUT_READINGS = 4;

void mouse_reset();
int mouse_flush_stub(int value);
void mouse_get_pos_stub(int* x, int* y);
void mouse_get_delta_stub(int* dx, int* dy);
void mouse_get_delta_xyz_stub(int* dx, int* dy, int* dz);
int input_value_stub(int value);
// Fills INPUT_READINGS readings with 0.
void input_read_stub(int* readings);
fix mouse_button_down_time_stub(int button);
int mouse_button_down_count_stub(int button);
int mouse_button_state_stub(int button);

// Shows or hides the desktop's pointer over the window (nothing before the
// display is open).
void mouse_show_cursor(int show);
