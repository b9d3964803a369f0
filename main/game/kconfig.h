#pragma once
// Key bindings: the four tables of binding items (the keyboard, the
// joystick, the second joystick table and the mouse), the pilot's binding
// rows and their defaults, the copying between the two, the neighbour
// searches of the binding screen and the "kconfig.cod" dump of the tables.
//
// Every action has two keyboard items (2n and 2n + 1, the action's two
// keys) and one item in each device table. The control reading reads the
// items' values every frame; KC_UNBOUND binds nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr int CONTROL_MAX_TYPES = 8;
inline constexpr int MAX_CONTROLS = 60;
inline constexpr uint8_t KC_UNBOUND = 255;

inline constexpr int NUM_KEY_CONTROLS = 57;
inline constexpr int NUM_OTHER_CONTROLS = 31;
// The mouse table's slots past these are empty.
inline constexpr int NUM_MOUSE_CONTROLS = 28;

// Item kinds.
inline constexpr uint8_t BT_KEY = 0;
inline constexpr uint8_t BT_MOUSE_BUTTON = 1;
inline constexpr uint8_t BT_MOUSE_AXIS = 2;
inline constexpr uint8_t BT_JOY_BUTTON = 3;
inline constexpr uint8_t BT_JOY_AXIS = 4;
inline constexpr uint8_t BT_INVERT = 5;

// Largest values a device item can hold: the joystick has 4 axes and 20
// buttons, the mouse 3 axes and 32 button bits.
inline constexpr int KC_JOY_AXES = 4;
inline constexpr int KC_JOY_BUTTONS = 20;
inline constexpr int KC_MOUSE_AXES = 3;
inline constexpr int KC_MOUSE_BUTTON_BITS = 32;

// One binding item. Positions are on the 320 x 200 binding screen: the
// label at (x, y), the value box at (x + w1, y), w2 wide (w1 0: no box).
// The neighbours u, d, l, r are the items the cursor keys lead to (-1: found
// by the searches below when first used).
struct kc_item {
  int16_t id;
  int16_t x, y;
  int16_t w1, w2;
  int16_t u, d, l, r;
  const char* text;  // null in an empty slot
  uint8_t type;      // BT_*
  uint8_t value;     // scan code, button, axis, 0/1 for an invert box; KC_UNBOUND
};

// The keyboard items by action: each action's first key (its second key is
// the next item). Toggle Bomb has one key.
enum kc_key_action : int {
  KC_PITCH_FORWARD = 0,
  KC_PITCH_BACKWARD = 2,
  KC_TURN_LEFT = 4,
  KC_TURN_RIGHT = 6,
  KC_SLIDE_ON = 8,
  KC_SLIDE_LEFT = 10,
  KC_SLIDE_RIGHT = 12,
  KC_SLIDE_UP = 14,
  KC_SLIDE_DOWN = 16,
  KC_BANK_ON = 18,
  KC_BANK_LEFT = 20,
  KC_BANK_RIGHT = 22,
  KC_FIRE_PRIMARY = 24,
  KC_FIRE_SECONDARY = 26,
  KC_FIRE_FLARE = 28,
  KC_ACCELERATE = 30,
  KC_REVERSE = 32,
  KC_DROP_BOMB = 34,
  KC_REAR_VIEW = 36,
  KC_CRUISE_FASTER = 38,
  KC_CRUISE_SLOWER = 40,
  KC_CRUISE_OFF = 42,
  KC_AUTOMAP = 44,
  KC_AFTERBURNER = 46,
  KC_CYCLE_PRIMARY = 48,
  KC_CYCLE_SECONDARY = 50,
  KC_HEADLIGHT = 52,
  KC_ENERGY_SHIELD = 54,
  KC_TOGGLE_BOMB = 56,
};

// The device items (joystick and mouse tables alike; the mouse has none
// past KCD_AFTERBURNER). An axis item is followed by its invert box.
enum kc_device_item : int {
  KCD_FIRE_PRIMARY = 0,
  KCD_FIRE_SECONDARY = 1,
  KCD_ACCELERATE = 2,
  KCD_REVERSE = 3,
  KCD_FIRE_FLARE = 4,
  KCD_SLIDE_ON = 5,
  KCD_SLIDE_LEFT = 6,
  KCD_SLIDE_RIGHT = 7,
  KCD_SLIDE_UP = 8,
  KCD_SLIDE_DOWN = 9,
  KCD_BANK_ON = 10,
  KCD_BANK_LEFT = 11,
  KCD_BANK_RIGHT = 12,
  KCD_PITCH_AXIS = 13,
  KCD_TURN_AXIS = 15,
  KCD_SLIDE_LR_AXIS = 17,
  KCD_SLIDE_UD_AXIS = 19,
  KCD_BANK_AXIS = 21,
  KCD_THROTTLE_AXIS = 23,
  KCD_REAR_VIEW = 25,
  KCD_DROP_BOMB = 26,
  KCD_AFTERBURNER = 27,
  KCD_CYCLE_PRIMARY = 28,
  KCD_CYCLE_SECONDARY = 29,
  KCD_HEADLIGHT = 30,
};

template <size_t N>
using kc_table = std::array<kc_item, N>;

extern kc_table<NUM_KEY_CONTROLS> kc_keyboard;
// Control types 1..4.
extern kc_table<NUM_OTHER_CONTROLS> kc_joystick;
// Control type 7: the joystick table's layout again.
extern kc_table<NUM_OTHER_CONTROLS> kc_joystick_alt;
// Control types 5 and 6: NUM_MOUSE_CONTROLS items, then empty slots.
extern kc_table<NUM_OTHER_CONTROLS> kc_mouse;
// The tables as the program starts: every item unbound, the links of the
// screen's layout.
extern const kc_table<NUM_KEY_CONTROLS> Kc_keyboard_layout;
extern const kc_table<NUM_OTHER_CONTROLS> Kc_joystick_layout;
extern const kc_table<NUM_OTHER_CONTROLS> Kc_mouse_layout;

// The pilot's bindings, one row of MAX_CONTROLS bytes per control type (row
// 0 the keyboard's 57 values, row t the 31 values of control type t's device
// table), as the pilot file stores them.
extern uint8_t Kconfig_settings[CONTROL_MAX_TYPES][MAX_CONTROLS];
// A new pilot's bindings, the same shape.
extern const uint8_t default_kconfig_settings[CONTROL_MAX_TYPES][MAX_CONTROLS];

// The device table that control type t uses (null for the keyboard, 0, and
// for types outside 1..7), and the number of its items (0 for null).
kc_item* kc_device_table(int control_type);
int kc_device_count(int control_type);

// Kconfig_settings into the tables: row 0 into kc_keyboard, the row of
// Config_control_type into its device table. Values a device cannot have
// (an invert box other than 0 or 1 becomes 0; a joystick axis past 3, a
// mouse axis past 2, a mouse button past 31 become unbound) are corrected
// in the table and in the row. A control type outside 0..7 loads the
// keyboard only.
void kc_tables_load_settings();
// The tables back into Kconfig_settings (row 0 and the row of
// Config_control_type).
void kc_tables_store_settings();

// The item whose value box starts at (x, y), or -1.
int kc_find_item_at(const kc_item* items, int count, int x, int y);
// A neighbour found on a width x height grid from the item's value box:
// up and down scan its column and go on in the column to the left or right;
// left and right scan its row and go on in the row above or below; each
// wraps at the grid's edges. The item itself when no other box is on the
// grid.
int kc_search_up(const kc_item* items, int count, int index, int width, int height);
int kc_search_down(const kc_item* items, int count, int index, int width, int height);
int kc_search_left(const kc_item* items, int count, int index, int width, int height);
int kc_search_right(const kc_item* items, int count, int index, int width, int height);
// Every item's four links recomputed with the searches.
void kc_recompute_links(kc_item* items, int count, int width, int height);

// The name of an item's binding as the binding screen shows it ("" when
// unbound): a key's name, a game text for buttons and axes ("BTN%d" where
// none names it), the invert box's text. Into buffer (at least 16 bytes);
// returns buffer.
const char* kc_binding_name(const kc_item* item, char* buffer, int size);

// Writes the dump of the binding rows and the three tables (their links
// first recomputed on a width x height grid) as C source to the file (a
// device path), whole: 0 when written, -1 when not (an earlier file then
// stays as it was).
int kc_write_dump(const char* filename, int width, int height);
// The dump's text.
std::string kc_dump_text();
