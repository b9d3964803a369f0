// Key bindings: the tables, the default rows, loading and storing the
// pilot's rows, the neighbour searches and the dump.
#include "main/game/kconfig.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "main/assets/text.h"
#include "main/game/config.h"
#include "platform/key.h"
#include "support/cfile.h"

namespace {

// Holds key and device bindings in two forms: byte rows in Kconfig_settings, one per control type,
// and item tables that add position, links, label and kind to each value. Loading copies row 0 and
// the row of Config_control_type into the tables, correcting device values on the way; storing
// copies the same two rows back. The searches work on item positions alone and supply the links
// that the dump recomputes before it builds its text. An item's index is also its byte position in
// the row, so the layouts, the default rows and the action enums must keep one order.
constexpr uint8_t U = KC_UNBOUND;

}  // namespace

// The layout of the binding screen. Toggle Bomb stands below Energy->Shield
// in the right column; its links other than up lead back to the first item.
const kc_table<NUM_KEY_CONTROLS> Kc_keyboard_layout = {{
    {0, 15, 49, 71, 26, 55, 2, 55, 1, "Pitch forward", BT_KEY, 255},
    {1, 15, 49, 100, 26, 50, 3, 0, 24, "Pitch forward", BT_KEY, 255},
    {2, 15, 57, 71, 26, 0, 4, 25, 3, "Pitch backward", BT_KEY, 255},
    {3, 15, 57, 100, 26, 1, 5, 2, 26, "Pitch backward", BT_KEY, 255},
    {4, 15, 65, 71, 26, 2, 6, 27, 5, "Turn left", BT_KEY, 255},
    {5, 15, 65, 100, 26, 3, 7, 4, 28, "Turn left", BT_KEY, 255},
    {6, 15, 73, 71, 26, 4, 8, 29, 7, "Turn right", BT_KEY, 255},
    {7, 15, 73, 100, 26, 5, 9, 6, 34, "Turn right", BT_KEY, 255},
    {8, 15, 85, 71, 26, 6, 10, 35, 9, "Slide on", BT_KEY, 255},
    {9, 15, 85, 100, 26, 7, 11, 8, 36, "Slide on", BT_KEY, 255},
    {10, 15, 93, 71, 26, 8, 12, 37, 11, "Slide left", BT_KEY, 255},
    {11, 15, 93, 100, 26, 9, 13, 10, 44, "Slide left", BT_KEY, 255},
    {12, 15, 101, 71, 26, 10, 14, 45, 13, "Slide right", BT_KEY, 255},
    {13, 15, 101, 100, 26, 11, 15, 12, 30, "Slide right", BT_KEY, 255},
    {14, 15, 109, 71, 26, 12, 16, 31, 15, "Slide up", BT_KEY, 255},
    {15, 15, 109, 100, 26, 13, 17, 14, 32, "Slide up", BT_KEY, 255},
    {16, 15, 117, 71, 26, 14, 18, 33, 17, "Slide down", BT_KEY, 255},
    {17, 15, 117, 100, 26, 15, 19, 16, 46, "Slide down", BT_KEY, 255},
    {18, 15, 129, 71, 26, 16, 20, 47, 19, "Bank on", BT_KEY, 255},
    {19, 15, 129, 100, 26, 17, 21, 18, 38, "Bank on", BT_KEY, 255},
    {20, 15, 137, 71, 26, 18, 22, 39, 21, "Bank left", BT_KEY, 255},
    {21, 15, 137, 100, 26, 19, 23, 20, 40, "Bank left", BT_KEY, 255},
    {22, 15, 145, 71, 26, 20, 48, 41, 23, "Bank right", BT_KEY, 255},
    {23, 15, 145, 100, 26, 21, 49, 22, 42, "Bank right", BT_KEY, 255},
    {24, 158, 49, 83, 26, 51, 26, 1, 25, "Fire primary", BT_KEY, 255},
    {25, 158, 49, 112, 26, 54, 27, 24, 2, "Fire primary", BT_KEY, 255},
    {26, 158, 57, 83, 26, 24, 28, 3, 27, "Fire secondary", BT_KEY, 255},
    {27, 158, 57, 112, 26, 25, 29, 26, 4, "Fire secondary", BT_KEY, 255},
    {28, 158, 65, 83, 26, 26, 34, 5, 29, "Fire flare", BT_KEY, 255},
    {29, 158, 65, 112, 26, 27, 35, 28, 6, "Fire flare", BT_KEY, 255},
    {30, 158, 105, 83, 26, 44, 32, 13, 31, "Accelerate", BT_KEY, 255},
    {31, 158, 105, 112, 26, 45, 33, 30, 14, "Accelerate", BT_KEY, 255},
    {32, 158, 113, 83, 26, 30, 46, 15, 33, "reverse", BT_KEY, 255},
    {33, 158, 113, 112, 26, 31, 47, 32, 16, "reverse", BT_KEY, 255},
    {34, 158, 73, 83, 26, 28, 36, 7, 35, "Drop Bomb", BT_KEY, 255},
    {35, 158, 73, 112, 26, 29, 37, 34, 8, "Drop Bomb", BT_KEY, 255},
    {36, 158, 85, 83, 26, 34, 44, 9, 37, "REAR VIEW", BT_KEY, 255},
    {37, 158, 85, 112, 26, 35, 45, 36, 10, "REAR VIEW", BT_KEY, 255},
    {38, 158, 133, 83, 26, 46, 40, 19, 39, "Cruise Faster", BT_KEY, 255},
    {39, 158, 133, 112, 26, 47, 41, 38, 20, "Cruise Faster", BT_KEY, 255},
    {40, 158, 141, 83, 26, 38, 42, 21, 41, "Cruise Slower", BT_KEY, 255},
    {41, 158, 141, 112, 26, 39, 43, 40, 22, "Cruise Slower", BT_KEY, 255},
    {42, 158, 149, 83, 26, 40, 52, 23, 43, "Cruise Off", BT_KEY, 255},
    {43, 158, 149, 112, 26, 41, 53, 42, 48, "Cruise Off", BT_KEY, 255},
    {44, 158, 93, 83, 26, 36, 30, 11, 45, "Automap", BT_KEY, 255},
    {45, 158, 93, 112, 26, 37, 31, 44, 12, "Automap", BT_KEY, 255},
    {46, 158, 121, 83, 26, 32, 38, 17, 47, "Afterburner", BT_KEY, 255},
    {47, 158, 121, 112, 26, 33, 39, 46, 18, "Afterburner", BT_KEY, 255},
    {48, 15, 161, 71, 26, 22, 50, 43, 49, "Cycle Primary", BT_KEY, 255},
    {49, 15, 161, 100, 26, 23, 51, 48, 52, "Cycle Primary", BT_KEY, 255},
    {50, 15, 169, 71, 26, 48, 1, 53, 51, "Cycle Second", BT_KEY, 255},
    {51, 15, 169, 100, 26, 49, 24, 50, 54, "Cycle Second", BT_KEY, 255},
    {52, 158, 163, 83, 26, 42, 54, 49, 53, "Headlight", BT_KEY, 255},
    {53, 158, 163, 112, 26, 43, 55, 52, 50, "Headlight", BT_KEY, 255},
    {54, 158, 171, 83, 26, 52, 56, 51, 55, "Energy->Shield", BT_KEY, 255},
    {55, 158, 171, 112, 26, 53, 0, 54, 0, "Energy->Shield", BT_KEY, 255},
    {56, 158, 179, 83, 26, 54, 0, 0, 0, "Toggle Bomb", BT_KEY, 255},
}};

// An axis and its invert box share a label and a row but have separate value boxes: items 13 and
// 14 both stand at x 22, y 154, with boxes at 22 + 51 = 73 and 22 + 99 = 121. Invert boxes start
// at 255 like the rest and become 0 or 1 on the first load of a row into the table.
const kc_table<NUM_OTHER_CONTROLS> Kc_joystick_layout = {{
    {0, 25, 46, 85, 26, 15, 1, 24, 5, "Fire primary", BT_JOY_BUTTON, 255},
    {1, 25, 54, 85, 26, 0, 4, 5, 6, "Fire secondary", BT_JOY_BUTTON, 255},
    {2, 25, 85, 85, 26, 26, 3, 9, 10, "Accelerate", BT_JOY_BUTTON, 255},
    {3, 25, 93, 85, 26, 2, 25, 10, 11, "reverse", BT_JOY_BUTTON, 255},
    {4, 25, 62, 85, 26, 1, 26, 6, 7, "Fire flare", BT_JOY_BUTTON, 255},
    {5, 180, 46, 79, 26, 23, 6, 0, 1, "Slide on", BT_JOY_BUTTON, 255},
    {6, 180, 54, 79, 26, 5, 7, 1, 4, "Slide left", BT_JOY_BUTTON, 255},
    {7, 180, 62, 79, 26, 6, 8, 4, 26, "Slide right", BT_JOY_BUTTON, 255},
    {8, 180, 70, 79, 26, 7, 9, 26, 9, "Slide up", BT_JOY_BUTTON, 255},
    {9, 180, 78, 79, 26, 8, 10, 8, 2, "Slide down", BT_JOY_BUTTON, 255},
    {10, 180, 90, 79, 26, 9, 11, 2, 3, "Bank on", BT_JOY_BUTTON, 255},
    {11, 180, 98, 79, 26, 10, 12, 3, 12, "Bank left", BT_JOY_BUTTON, 255},
    {12, 180, 106, 79, 26, 11, 28, 11, 25, "Bank right", BT_JOY_BUTTON, 255},
    {13, 22, 154, 51, 26, 24, 15, 30, 14, "Pitch U/D", BT_JOY_AXIS, 255},
    {14, 22, 154, 99, 8, 30, 16, 13, 17, "Pitch U/D", BT_INVERT, 255},
    {15, 22, 162, 51, 26, 13, 0, 18, 16, "Turn L/R", BT_JOY_AXIS, 255},
    {16, 22, 162, 99, 8, 14, 17, 15, 19, "Turn L/R", BT_INVERT, 255},
    {17, 164, 154, 58, 26, 16, 19, 14, 18, "Slide L/R", BT_JOY_AXIS, 255},
    {18, 164, 154, 106, 8, 29, 20, 17, 15, "Slide L/R", BT_INVERT, 255},
    {19, 164, 162, 58, 26, 17, 21, 16, 20, "Slide U/D", BT_JOY_AXIS, 255},
    {20, 164, 162, 106, 8, 18, 22, 19, 21, "Slide U/D", BT_INVERT, 255},
    {21, 164, 172, 58, 26, 19, 23, 20, 22, "Bank L/R", BT_JOY_AXIS, 255},
    {22, 164, 172, 106, 8, 20, 24, 21, 23, "Bank L/R", BT_INVERT, 255},
    {23, 164, 180, 58, 26, 21, 5, 22, 24, "throttle", BT_JOY_AXIS, 255},
    {24, 164, 180, 106, 8, 22, 13, 23, 0, "throttle", BT_INVERT, 255},
    {25, 25, 109, 85, 26, 3, 27, 12, 28, "REAR VIEW", BT_JOY_BUTTON, 255},
    {26, 25, 70, 85, 26, 4, 2, 7, 8, "Drop Bomb", BT_JOY_BUTTON, 255},
    {27, 25, 117, 85, 26, 25, 30, 28, 29, "Afterburner", BT_JOY_BUTTON, 255},
    {28, 180, 114, 79, 26, 12, 29, 25, 27, "Cycle Primary", BT_JOY_BUTTON, 255},
    {29, 180, 122, 79, 26, 28, 18, 27, 30, "Cycle Secondary", BT_JOY_BUTTON, 255},
    {30, 25, 125, 85, 26, 27, 14, 29, 13, "Headlight", BT_JOY_BUTTON, 255},
}};

// Slots past the last item stay empty.
const kc_table<NUM_OTHER_CONTROLS> Kc_mouse_layout = {{
    {0, 25, 46, 85, 26, 12, 1, 24, 5, "Fire primary", BT_MOUSE_BUTTON, 255},
    {1, 25, 54, 85, 26, 0, 4, 5, 6, "Fire secondary", BT_MOUSE_BUTTON, 255},
    {2, 25, 85, 85, 26, 26, 3, 9, 10, "Accelerate", BT_MOUSE_BUTTON, 255},
    {3, 25, 93, 85, 26, 2, 25, 10, 11, "reverse", BT_MOUSE_BUTTON, 255},
    {4, 25, 62, 85, 26, 1, 26, 6, 7, "Fire flare", BT_MOUSE_BUTTON, 255},
    {5, 180, 46, 59, 26, 24, 6, 0, 1, "Slide on", BT_MOUSE_BUTTON, 255},
    {6, 180, 54, 59, 26, 5, 7, 1, 4, "Slide left", BT_MOUSE_BUTTON, 255},
    {7, 180, 62, 59, 26, 6, 8, 4, 26, "Slide right", BT_MOUSE_BUTTON, 255},
    {8, 180, 70, 59, 26, 7, 9, 26, 9, "Slide up", BT_MOUSE_BUTTON, 255},
    {9, 180, 78, 59, 26, 8, 10, 8, 2, "Slide down", BT_MOUSE_BUTTON, 255},
    {10, 180, 90, 59, 26, 9, 11, 2, 3, "Bank on", BT_MOUSE_BUTTON, 255},
    {11, 180, 98, 59, 26, 10, 12, 3, 12, "Bank left", BT_MOUSE_BUTTON, 255},
    {12, 180, 106, 59, 26, 11, 0, 11, 25, "Bank right", BT_MOUSE_BUTTON, 255},
    {13, 103, 138, 58, 26, 27, 15, 25, 14, "Pitch U/D", BT_MOUSE_AXIS, 255},
    {14, 103, 138, 106, 8, 23, 16, 13, 15, "Pitch U/D", BT_INVERT, 255},
    {15, 103, 146, 58, 26, 13, 17, 14, 16, "Turn L/R", BT_MOUSE_AXIS, 255},
    {16, 103, 146, 106, 8, 14, 18, 15, 17, "Turn L/R", BT_INVERT, 255},
    {17, 103, 154, 58, 26, 15, 19, 16, 18, "Slide L/R", BT_MOUSE_AXIS, 255},
    {18, 103, 154, 106, 8, 16, 20, 17, 19, "Slide L/R", BT_INVERT, 255},
    {19, 103, 162, 58, 26, 17, 21, 18, 20, "Slide U/D", BT_MOUSE_AXIS, 255},
    {20, 103, 162, 106, 8, 18, 22, 19, 21, "Slide U/D", BT_INVERT, 255},
    {21, 103, 170, 58, 26, 19, 23, 20, 22, "Bank L/R", BT_MOUSE_AXIS, 255},
    {22, 103, 170, 106, 8, 20, 24, 21, 23, "Bank L/R", BT_INVERT, 255},
    {23, 103, 182, 58, 26, 21, 14, 22, 24, "throttle", BT_MOUSE_AXIS, 255},
    {24, 103, 182, 106, 8, 22, 5, 23, 0, "throttle", BT_INVERT, 255},
    {25, 25, 109, 85, 26, 3, 27, 12, 13, "REAR VIEW", BT_MOUSE_BUTTON, 255},
    {26, 25, 70, 85, 26, 4, 2, 7, 8, "Drop Bomb", BT_MOUSE_BUTTON, 255},
    {27, 25, 117, 85, 26, 25, 13, 25, 13, "Afterburner", BT_MOUSE_BUTTON, 255},
}};

// Working copies: loading changes their values and the dump changes their links, while the const
// layouts keep the starting state. The layouts must stay above these lines, since objects in one
// file are initialized in the order of their definitions.
kc_table<NUM_KEY_CONTROLS> kc_keyboard = Kc_keyboard_layout;
kc_table<NUM_OTHER_CONTROLS> kc_joystick = Kc_joystick_layout;
// A copy apart from kc_joystick, so loading control type 7 does not overwrite values loaded for
// types 1 to 4.
kc_table<NUM_OTHER_CONTROLS> kc_joystick_alt = Kc_joystick_layout;
kc_table<NUM_OTHER_CONTROLS> kc_mouse = Kc_mouse_layout;

// Starts as all zeros, which is not the same as unbound: 0 is a real button or axis number. Rows
// need to be filled before they are loaded into the tables.
uint8_t Kconfig_settings[CONTROL_MAX_TYPES][MAX_CONTROLS];

// In a device row, bytes 0 to 12 are buttons, 13 to 24 alternate axis and invert box, and 25 to 30
// are buttons again. Rows 1 to 5 have 1 at byte 13 and 0 at byte 15, so pitch uses axis 1 and
// turning axis 0, both with the invert byte after them at 0. Row 6 leaves its axes unbound. Bytes
// from 31 on have no item in a device table.
const uint8_t default_kconfig_settings[CONTROL_MAX_TYPES][MAX_CONTROLS] = {
    // The keyboard, two keys per action in the order of kc_keyboard.
    {
        KEY_UP,     KEY_PAD8,      // Pitch forward
        KEY_DOWN,   KEY_PAD2,      // Pitch backward
        KEY_LEFT,   KEY_PAD4,      // Turn left
        KEY_RIGHT,  KEY_PAD6,      // Turn right
        KEY_LALT,   U,             // Slide on
        U,          KEY_PAD1,      // Slide left
        U,          KEY_PAD3,      // Slide right
        U,          KEY_PADMINUS,  // Slide up
        U,          KEY_PADPLUS,   // Slide down
        U,          U,             // Bank on
        KEY_Q,      KEY_PAD7,      // Bank left
        KEY_E,      KEY_PAD9,      // Bank right
        KEY_LCTRL,  KEY_RCTRL,     // Fire primary
        KEY_SPC,    U,             // Fire secondary
        KEY_F,      U,             // Fire flare
        KEY_A,      U,             // Accelerate
        KEY_Z,      U,             // reverse
        KEY_B,      U,             // Drop Bomb
        KEY_R,      U,             // REAR VIEW
        U,          U,
        U,          U,
        U,          U,  // Cruise Faster, Cruise Slower, Cruise Off
        KEY_TAB,    U,  // Automap
        KEY_S,      U,  // Afterburner
        KEY_COMMA,  U,  // Cycle Primary
        KEY_PERIOD, U,  // Cycle Second
        KEY_H,      U,  // Headlight
        KEY_T,      U,  // Energy->Shield
        U,              // Toggle Bomb
        U,          0,
        0,  // no bindings
    },
    // Control type 1.
    {0, 1, U, U, U, U, U, U, U, U, U, U, U, 1, 0, 0, 0, U, 0, U, 0, U, 0, U, 0, U, U, U, U, U,
     U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U},
    // Control type 2.
    {5, 12, U, U, U, U, 7, 15, 19, 11, U, 6, 8, 1, 0, 0, 0, U, 0, U, 0, U, 0, U, 0, U, U, U, U, U,
     U, U,  U, U, U, U, U, U,  U,  U,  U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U},
    // Control type 3.
    {0, 1, U, U, 2, U, 7, 15, 19, 11, U, U, U, 1, 0, 0, 0, U, 0, U, 0, U, 0, U, 0, U, 3, U, U, U,
     U, U, U, U, U, U, U, U,  U,  U,  U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U},
    // Control type 4.
    {3, 0, 1, 2, U, U, U, U, U, U, U, U, U, 1, 0, 0, 0, U, 0, U, 0, U, 0, U, 0, U, U, U, U, U,
     U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U},
    // Control type 5.
    {0, 1, U, U, U, U, U, U, U, U, U, U, U, 1, 0, 0, 0, U, 0, U, 0, U, 0, U, 0, U, U, U, U, U,
     U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U},
    // Control type 6.
    {0, 1, U, U, 2, U, U, U, U, U, U, U, U, U, 0, U, 0, U, 0, U, 0, U, 0, U, 0, U, U, U, U, U,
     U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U},
    // Control type 7.
    {},
};

// Types 1 to 4 share one table, as do 5 and 6, so a table holds the bindings of just one of its
// types at a time. The pointer leads to the working table, and writing through it changes the live
// bindings.
kc_item* kc_device_table(int control_type) {
  if (control_type >= 1 && control_type <= 4) return kc_joystick.data();
  if (control_type == 5 || control_type == 6) return kc_mouse.data();
  if (control_type == 7) return kc_joystick_alt.data();
  return nullptr;
}

// The mouse types also give 31, which includes the three empty slots after item 27. A loop up to
// this count has to allow for a null text.
int kc_device_count(int control_type) {
  return kc_device_table(control_type) ? NUM_OTHER_CONTROLS : 0;
}

namespace {

// A value the item's device cannot have binds nothing: the control reading
// indexes the axes by it and shifts the mouse's button bits by it.
uint8_t checked_value(const kc_item& item, uint8_t value) {
  // The limit depends on the item's kind, not on its index. Empty mouse slots have type 0, which
  // equals BT_KEY, so their bytes take the default branch and come through a load unchanged.
  switch (item.type) {
    // An invert box has no unbound state: 255 or 2 turns into 0, not inverted.
    case BT_INVERT: return value == 1 ? 1 : 0;
    // With 4 axes, 3 is kept and 4 becomes KC_UNBOUND.
    case BT_JOY_AXIS: return value < KC_JOY_AXES ? value : KC_UNBOUND;
    case BT_MOUSE_AXIS: return value < KC_MOUSE_AXES ? value : KC_UNBOUND;
    // The mouse's button bits fill a 32-bit word, so 31 is the highest usable shift.
    case BT_MOUSE_BUTTON: return value < KC_MOUSE_BUTTON_BITS ? value : KC_UNBOUND;
    default: return value;
  }
}

}  // namespace

// Run this after Kconfig_settings or Config_control_type changes; until then the tables still hold
// the earlier bindings. Keyboard values are copied without a check.
void kc_tables_load_settings() {
  for (int i = 0; i < NUM_KEY_CONTROLS; i++) kc_keyboard[i].value = Kconfig_settings[0][i];
  const int t = Config_control_type;
  kc_item* items = kc_device_table(t);
  // This test must come before the row is indexed: a control type outside 0..7 has no row in
  // Kconfig_settings. Type 0 also ends here, as its row is already loaded.
  if (!items) return;
  for (int i = 0; i < NUM_OTHER_CONTROLS; i++) {
    const uint8_t v = checked_value(items[i], Kconfig_settings[t][i]);
    items[i].value = v;
    // The corrected value also goes back to the row, so row and table agree and a bad byte does
    // not return with the next load.
    Kconfig_settings[t][i] = v;
  }
}

// Expects the device table to hold the bindings of the current Config_control_type. If the type
// went from 1 to 2 without a load between, the values of type 1 would be written into row 2,
// because both use kc_joystick. Row bytes past the last item are left as they are.
void kc_tables_store_settings() {
  for (int i = 0; i < NUM_KEY_CONTROLS; i++) Kconfig_settings[0][i] = kc_keyboard[i].value;
  const int t = Config_control_type;
  const kc_item* items = kc_device_table(t);
  if (!items) return;
  for (int i = 0; i < NUM_OTHER_CONTROLS; i++) Kconfig_settings[t][i] = items[i].value;
}

// Needs an exact match with the box's starting point; a position inside the box does not count.
// Keyboard item 0 is found at (15 + 71, 49) = (86, 49). If two boxes started at one point, the
// lower index would win. Empty slots are skipped by their null text, otherwise they would match at
// (0, 0).
int kc_find_item_at(const kc_item* items, int count, int x, int y) {
  for (int i = 0; i < count; i++)
    if (items[i].text && items[i].x + items[i].w1 == x && items[i].y == y) return i;
  return -1;
}

namespace {

// Steps from the item's value box until another box start is met: each step
// moves (dx, dy); leaving the grid along the scan wraps to the far edge and
// moves one line across (the next column for vertical scans, the next row
// for horizontal ones, in the direction `across`). At most one pass over
// the whole grid: the item itself when no other box is on it.
int search(const kc_item* items, int count, int index, int width, int height, int dx, int dy,
           int across) {
  // The scan starts at the value box, not at the label, because boxes are what kc_find_item_at
  // compares.
  int x = items[index].x + items[index].w1;
  int y = items[index].y;
  // Each step goes to a new grid point, so width * height steps make one full round and the last
  // of them lands on the starting box again. That bounds the loop: 64000 steps on a 320 x 200
  // grid.
  const long steps = static_cast<long>(width) * height;
  for (long n = 0; n < steps; n++) {
    x += dx;
    y += dy;
    // Example going down from keyboard item 55 at (270, 171): y reaches 200 and becomes 0 while x
    // goes to 271. The scan runs through the empty columns up to 319, wraps x to 0 and first meets
    // a box at (86, 49), item 0.
    if (dy != 0 && (y < 0 || y >= height)) {
      y = y < 0 ? height - 1 : 0;
      x += across;
      if (x < 0) x = width - 1;
      if (x >= width) x = 0;
    } else if (dx != 0 && (x < 0 || x >= width)) {
      // Example going right from keyboard item 25 at (270, 49): x reaches 320 and becomes 0 while
      // y goes to 50. The rows up to 56 are empty, so the next box is item 2 at (86, 57).
      x = x < 0 ? width - 1 : 0;
      y += across;
      if (y < 0) y = height - 1;
      if (y >= height) y = 0;
    }
    // Tested after the wrap, so the points on the far edge are examined too.
    const int i = kc_find_item_at(items, count, x, y);
    if (i >= 0) return i;
  }
  // Reached when no box was met at all, for instance with a width or height of 0. The link then
  // leads back to the item, which keeps it a valid index.
  return index;
}

}  // namespace

// Leaving the top edge continues at the bottom of the column to the left. From keyboard item 0 at
// (86, 49) the scan passes column 0, wraps to 319 and stops at (270, 171), item 55.
int kc_search_up(const kc_item* items, int count, int index, int width, int height) {
  return search(items, count, index, width, height, 0, -1, -1);
}

int kc_search_down(const kc_item* items, int count, int index, int width, int height) {
  return search(items, count, index, width, height, 0, 1, 1);
}

// Leaving the left edge continues at the right end of the row above, the reverse of
// kc_search_right.
int kc_search_left(const kc_item* items, int count, int index, int width, int height) {
  return search(items, count, index, width, height, -1, 0, -1);
}

int kc_search_right(const kc_item* items, int count, int index, int width, int height) {
  return search(items, count, index, width, height, 1, 0, 1);
}

// The order of the items does not matter, because the searches read positions and never links. The
// results can differ from the layout's links: on a 320 x 200 grid the left neighbour of keyboard
// item 0 becomes 56, whose box at (241, 179) is met before that of item 55, the layout's link.
void kc_recompute_links(kc_item* items, int count, int width, int height) {
  for (int i = 0; i < count; i++) {
    // An empty slot has no box to start from, so its links stay unchanged.
    if (!items[i].text) continue;
    items[i].u = static_cast<int16_t>(kc_search_up(items, count, i, width, height));
    items[i].d = static_cast<int16_t>(kc_search_down(items, count, i, width, height));
    items[i].l = static_cast<int16_t>(kc_search_left(items, count, i, width, height));
    items[i].r = static_cast<int16_t>(kc_search_right(items, count, i, width, height));
  }
}

namespace {

// Joystick buttons 0..27 by game text (-1: shown by number).
constexpr int Joystick_button_texts[] = {
    TXT_BUTTON_TRIGGER,
    TXT_BUTTON_2,
    TXT_BUTTON_3,
    TXT_BUTTON_4,
    -1,
    TXT_HAT_UP,
    TXT_BUTTON_LEFT,
    TXT_HAT_LEFT,
    TXT_BUTTON_RIGHT,
    -1,
    TXT_BUTTON_T6,
    TXT_HAT_RIGHT,
    TXT_BUTTON_MIDDLE,
    -1,
    TXT_BUTTON_T4,
    TXT_THROTTLE_AXIS,
    TXT_BUTTON_T3,
    -1,
    TXT_BUTTON_T5,
    TXT_HAT_DOWN,
    TXT_HAT_UP,
    TXT_BUTTON_LEFT,
    TXT_BUTTON_RIGHT,
    -1,
    TXT_BUTTON_T1,
    TXT_BUTTON_T2,
    TXT_BUTTON_LEFT,
    TXT_BUTTON_RIGHT,
};
// Has an entry for each of the KC_JOY_AXES values, so an axis that passed checked_value gets a
// game text.
constexpr int Joystick_axis_texts[] = {TXT_AXIS_X1, TXT_AXIS_Y1, TXT_AXIS_Z1, TXT_AXIS_UN};
// Only the first three mouse buttons have texts; button 3 is shown as "BTN3".
constexpr int Mouse_button_texts[] = {TXT_BUTTON_LEFT, TXT_BUTTON_RIGHT, TXT_BUTTON_MIDDLE};
constexpr int Mouse_axis_texts[] = {TXT_AXIS_LEFT_RIGHT, TXT_AXIS_FORWARD_BACK, TXT_AXIS_Z1};
constexpr int Invert_texts[] = {TXT_INVERT_OFF, TXT_INVERT_ON};

// Returns either a game text or the caller's buffer, and the caller tells the two apart by the
// pointer. Joystick button 4 has -1 in its table and gives "BTN4"; joystick button 28 lies past
// the table's end and gives "BTN28".
template <size_t N>
const char* named(const int (&texts)[N], int value, char* buffer, int size) {
  // The range test has to come first, as it guards the index. Negative values need no test because
  // the value comes from a uint8_t.
  if (value < static_cast<int>(N) && texts[value] >= 0) return Game_text[texts[value]];
  std::snprintf(buffer, static_cast<size_t>(size), "BTN%d", value);
  return buffer;
}

}  // namespace

const char* kc_binding_name(const kc_item* item, char* buffer, int size) {
  const int v = item->value;
  const char* name = "";
  // Unbound must be sorted out before the switch; otherwise a joystick button of 255 would be
  // shown as "BTN255".
  if (v != KC_UNBOUND) {
    switch (item->type) {
      case BT_KEY: name = Key_table[v].name; break;
      case BT_JOY_BUTTON: name = named(Joystick_button_texts, v, buffer, size); break;
      case BT_JOY_AXIS: name = named(Joystick_axis_texts, v, buffer, size); break;
      case BT_MOUSE_BUTTON: name = named(Mouse_button_texts, v, buffer, size); break;
      case BT_MOUSE_AXIS: name = named(Mouse_axis_texts, v, buffer, size); break;
      // An invert box may still hold a value above 1 if it was set without a load, and
      // Invert_texts has two entries.
      case BT_INVERT: name = v < 2 ? Game_text[Invert_texts[v]] : ""; break;
      default: break;
    }
  }
  // When named() has already written into buffer, copying is skipped: snprintf with the same
  // memory as source and destination is undefined. Other names are copied, cut to size - 1
  // characters if need be, and a null name becomes an empty string.
  if (name != buffer) std::snprintf(buffer, static_cast<size_t>(size), "%s", name ? name : "");
  return buffer;
}

namespace {

// Indexed by an item's type, so the order must follow the BT_ values 0 to 5.
const char* const Type_names[] = {"BT_KEY",        "BT_MOUSE_BUTTON", "BT_MOUSE_AXIS",
                                  "BT_JOY_BUTTON", "BT_JOY_AXIS",     "BT_INVERT"};

// Appends the formatted text to out.
__attribute__((format(printf, 2, 3))) void put(std::string* out, const char* format, ...) {
  // One call adds at most 255 characters and anything longer is cut. This is why kc_dump_text adds
  // a binding row value by value: 60 values of up to five characters, such as ",0xff", would not
  // fit in one call.
  char line[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  *out += line;
}

// The count must stop before the empty slots, since each label is printed with %s and a null text
// is not a valid argument for it.
void dump_table(std::string* out, const char* name, const kc_item* items, int count) {
  // The leading newline ends the line of the "};" before it, which dump_table writes without one.
  put(out, "\nkc_item %s = {\n", name);
  for (int i = 0; i < count; i++) {
    const kc_item& it = items[i];
    // The value column is the fixed text 255, as in the layouts. Current bindings appear just in
    // the rows at the top of the dump.
    put(out, "\t{ %2d,%3d,%3d,%3d,%3d,%3d,%3d,%3d,%3d,%c%s%c, %s, 255 },\n", it.id, it.x, it.y,
        it.w1, it.w2, it.u, it.d, it.l, it.r, '"', it.text, '"',
        it.type < 6 ? Type_names[it.type] : "BT_KEY");
  }
  put(out, "};");
}

}  // namespace

// The rows come from Kconfig_settings, although the text names the array default_kconfig_settings.
// Bindings changed in the tables show up here after kc_tables_store_settings has copied them to
// the rows.
std::string kc_dump_text() {
  std::string out;
  put(&out, "ubyte default_kconfig_settings[CONTROL_MAX_TYPES][MAX_CONTROLS] = {\n");
  for (const auto& row : Kconfig_settings) {
    // The first value stands outside the loop because it has no comma before it.
    put(&out, "{0x%x", row[0]);
    for (int j = 1; j < MAX_CONTROLS; j++) put(&out, ",0x%x", row[j]);
    put(&out, "},\n");
  }
  put(&out, "};\n");
  dump_table(&out, "kc_keyboard[NUM_KEY_CONTROLS]", kc_keyboard.data(), NUM_KEY_CONTROLS);
  dump_table(&out, "kc_joystick[NUM_OTHER_CONTROLS]", kc_joystick.data(), NUM_OTHER_CONTROLS);
  // Passes 28, not 31, to leave out the empty slots, while the written array size stays
  // NUM_OTHER_CONTROLS. In C the remaining elements of such an array are zero.
  dump_table(&out, "kc_mouse[NUM_OTHER_CONTROLS]", kc_mouse.data(), NUM_MOUSE_CONTROLS);
  return out;
}

// The links have to be recomputed before the text is built, or the dump would show the old ones.
// This changes the live tables, and the new links remain even when the write fails.
// kc_joystick_alt is neither recomputed nor dumped.
int kc_write_dump(const char* filename, int width, int height) {
  kc_recompute_links(kc_keyboard.data(), NUM_KEY_CONTROLS, width, height);
  kc_recompute_links(kc_joystick.data(), NUM_OTHER_CONTROLS, width, height);
  kc_recompute_links(kc_mouse.data(), NUM_MOUSE_CONTROLS, width, height);
  // Written whole: a failed write leaves an earlier dump as it was.
  const std::string text = kc_dump_text();
  // Any nonzero result of the write is turned into -1. The length is the text's size, so no
  // terminating zero goes into the file.
  return cfile_write_replace_path(filename, text.data(), text.size()) == 0 ? 0 : -1;
}
