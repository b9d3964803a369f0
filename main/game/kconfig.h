#pragma once
// Key bindings: the pilot's binding rows, their defaults, and the tables the
// control reading uses.
#include <cstdint>

inline constexpr int CONTROL_MAX_TYPES = 8;
inline constexpr int MAX_CONTROLS = 60;
inline constexpr uint8_t KC_UNBOUND = 255;

// The pilot's bindings, one row of MAX_CONTROLS bytes per control type
// (row 0 the keyboard), as stored in the pilot file.
extern uint8_t Kconfig_settings[CONTROL_MAX_TYPES][MAX_CONTROLS];
// A new pilot's bindings, the same shape.
extern const uint8_t default_kconfig_settings[CONTROL_MAX_TYPES][MAX_CONTROLS];

// Puts Kconfig_settings into the binding tables. Copies nothing: the rows
// are the only binding tables there are.
void kc_tables_load_settings();
// The binding screen of one table (0 keyboard, 1 joystick, 2 mouse, 3 the
// second joystick table). Shows nothing and returns at once.
void controls_configure(int table, const char* title);
