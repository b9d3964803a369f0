#pragma once
// The joystick, the rumble device and the control types of the pilot. The device
// has no joystick: Joystick_present stays 0, positions read 0 and no button
// is ever down. The calibration values are kept only so that the
// configuration file can store them.

#include <cstdint>

#include "support/fix.h"

inline constexpr int JOYSTICK_AXES = 4;

struct joystick_axis_calibration {
  int32_t unused;
  int32_t minimum;
  int32_t centre;
  int32_t maximum;
};

extern int Joystick_present;
extern joystick_axis_calibration Joystick_calibration[JOYSTICK_AXES];
// Set by the control-type menu when a joystick type is chosen.
extern int Joystick_calibration_pending;

int joystick_init();
int joystick_get_buttons();
void joystick_get_pos(int* x, int* y);
int joystick_button_down_count(int button);
fix joystick_button_down_time(int button);
int joystick_button_state(int button);
int joystick_read_axes_stub(int axis_mask);
int joystick_flush_stub(int value);
int joystick_set_mode_stub(int mode);
int joystick_set_button_stub(int button, int state, int value, int flag);
void joystick_get_calibration(int minimum[JOYSTICK_AXES], int centre[JOYSTICK_AXES],
                              int maximum[JOYSTICK_AXES]);
void joystick_set_calibration(const int minimum[JOYSTICK_AXES], const int centre[JOYSTICK_AXES],
                              const int maximum[JOYSTICK_AXES]);
// A raw axis reading / 256, truncated toward zero.
int joystick_axis_scale(int raw);
// Clears Joystick_calibration_pending; with no joystick present tells the
// player so in a message box (the hook below) and returns the box's result.
int joystick_calibrate_prompt();

// The game's texts and message boxes sit above this library: the game
// registers at start-up the line that input_init logs when the joystick
// starts, and the box that tells the player no joystick is present. Without
// them the line is empty and the prompt returns -1, as a box left with Escape.
void joystick_set_game_hooks(const char* (*start_line)(), int (*no_joystick_box)());
// The registered start line ("" without one).
const char* joystick_start_line();

int rumble_start_stub(int amount);
int rumble_set_stub(fix strength);
int rumble_stop_stub(int value);

// The control-type menu is one of the game's menus
// (main/menus/controltype.h); these two map its radio buttons.
//
// The radio button of the control-type menu that stands for a stored
// control type: 0 keyboard, 1 joystick (types 1..4 and 7), 2 mouse (5, 6).
// Unknown types show as keyboard.
int control_type_radio(int control_type);
// The control type stored for a radio button: keyboard 0, joystick 1,
// mouse 5.
int control_type_of_radio(int radio);
