/*
 * Answers joystick and rumble calls for a device that has neither, while keeping calibration
 * values and two game callbacks. Most queries return a constant, their own argument or
 * Joystick_present. Two functions at the end translate between stored control types and menu
 * buttons.
 */
#include "platform/joy.h"

int Joystick_present = 0;
joystick_axis_calibration Joystick_calibration[JOYSTICK_AXES];
int Joystick_calibration_pending = 0;

namespace {
const char* (*Start_line_hook)() = nullptr;
int (*No_joystick_box_hook)() = nullptr;
}  // namespace

void joystick_set_game_hooks(const char* (*start_line)(), int (*no_joystick_box)()) {
  Start_line_hook = start_line;
  No_joystick_box_hook = no_joystick_box;
}

// Never returns null, so input_init can print the result with %s.
const char* joystick_start_line() {
  const char* line = Start_line_hook ? Start_line_hook() : nullptr;
  return line ? line : "";
}

int joystick_init() { return 0; }
int joystick_get_buttons() { return 0; }

// Either pointer may be null when the caller wants just one coordinate.
void joystick_get_pos(int* x, int* y) {
  if (x) *x = 0;
  if (y) *y = 0;
}

// These three report zero for every button as long as Joystick_present is 0.
int joystick_button_down_count(int) { return Joystick_present; }
fix joystick_button_down_time(int) { return Joystick_present; }
int joystick_button_state(int) { return Joystick_present; }
int joystick_read_axes_stub(int axis_mask) { return axis_mask; }
int joystick_flush_stub(int value) { return value; }
int joystick_set_mode_stub(int mode) { return mode; }
int joystick_set_button_stub(int button, int, int, int) { return button; }

void joystick_get_calibration(int minimum[JOYSTICK_AXES], int centre[JOYSTICK_AXES],
                              int maximum[JOYSTICK_AXES]) {
  // The field named unused is neither read nor written by these two functions.
  for (int i = 0; i < JOYSTICK_AXES; i++) {
    minimum[i] = Joystick_calibration[i].minimum;
    centre[i] = Joystick_calibration[i].centre;
    maximum[i] = Joystick_calibration[i].maximum;
  }
}

void joystick_set_calibration(const int minimum[JOYSTICK_AXES], const int centre[JOYSTICK_AXES],
                              const int maximum[JOYSTICK_AXES]) {
  for (int i = 0; i < JOYSTICK_AXES; i++) {
    Joystick_calibration[i].minimum = minimum[i];
    Joystick_calibration[i].centre = centre[i];
    Joystick_calibration[i].maximum = maximum[i];
  }
}

// For example, 300 gives 1 and -300 gives -1.
int joystick_axis_scale(int raw) { return raw / 256; }

int joystick_calibrate_prompt() {
  Joystick_calibration_pending = 0;
  if (Joystick_present) return Joystick_present;
  // -1 stands for a missing hook.
  return No_joystick_box_hook ? No_joystick_box_hook() : -1;
}

int rumble_start_stub(int amount) { return amount; }
int rumble_set_stub(fix strength) { return strength; }
int rumble_stop_stub(int value) { return value; }

int control_type_radio(int control_type) {
  switch (control_type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7: return 1;
    case 5:
    case 6: return 2;
    default: return 0;
  }
}

// Not a full inverse of control_type_radio: type 3 maps to button 1, which is stored as type 1,
// and type 6 comes back as 5.
int control_type_of_radio(int radio) {
  switch (radio) {
    case 1: return 1;
    case 2: return 5;
    default: return 0;
  }
}
