#pragma once
// The control-type menu of the options: the pilot's input device
// (keyboard, joystick, mouse), the axis sensitivity, and the key bindings of
// the chosen device.
struct menu_item;

// Runs the menu until Escape; Config_control_type and
// Config_stick_sensitivity take what was chosen.
void control_type_menu();
// Follows the radio buttons while the menu runs: a change of control type
// reloads the binding tables, and a joystick type asks for calibration.
void control_type_menu_callback(int nitems, menu_item* items, int* last_key, int citem);
