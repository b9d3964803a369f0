#pragma once
// The keyboard: SDL's key events turned into PC-keyboard scan codes. Per
// key it keeps whether the key is down, how long it was held and how often
// it was pressed since it was last asked; a 16-slot ring queues pressed keys
// with their modifier bits and auto-repeat. Events are pumped only when the
// game asks the keyboard something.

#include <array>
#include <cstdint>

#include "support/fix.h"

// Scan codes (set 1; the extended keys at code + 128).
enum : int {
  KEY_ESC = 1,
  KEY_1 = 2,
  KEY_2,
  KEY_3,
  KEY_4,
  KEY_5,
  KEY_6,
  KEY_7,
  KEY_8,
  KEY_9,
  KEY_0,
  KEY_MINUS = 12,
  KEY_EQUAL = 13,
  KEY_BSPC = 14,
  KEY_TAB = 15,
  KEY_Q = 16,
  KEY_W,
  KEY_E,
  KEY_R,
  KEY_T,
  KEY_Y,
  KEY_U,
  KEY_I,
  KEY_O,
  KEY_P,
  KEY_LBRACKET = 26,
  KEY_RBRACKET = 27,
  KEY_ENTER = 28,
  KEY_LCTRL = 29,
  KEY_A = 30,
  KEY_S,
  KEY_D,
  KEY_F,
  KEY_G,
  KEY_H,
  KEY_J,
  KEY_K,
  KEY_L,
  KEY_SEMICOL = 39,
  KEY_QUOTE = 40,
  KEY_BACKQUOTE = 41,
  KEY_LSHFT = 42,
  KEY_BACKSLASH = 43,
  KEY_Z = 44,
  KEY_X,
  KEY_C,
  KEY_V,
  KEY_B,
  KEY_N,
  KEY_M,
  KEY_COMMA = 51,
  KEY_PERIOD = 52,
  KEY_SLASH = 53,
  KEY_RSHFT = 54,
  KEY_PADMULTIPLY = 55,
  KEY_LALT = 56,
  KEY_SPC = 57,
  KEY_CPSLK = 58,
  KEY_F1 = 59,
  KEY_F2,
  KEY_F3,
  KEY_F4,
  KEY_F5,
  KEY_F6,
  KEY_F7,
  KEY_F8,
  KEY_F9,
  KEY_F10,
  KEY_NMLCK = 69,
  KEY_SCLK = 70,
  KEY_PAD7 = 71,
  KEY_PAD8 = 72,
  KEY_PAD9 = 73,
  KEY_PADMINUS = 74,
  KEY_PAD4 = 75,
  KEY_PAD5 = 76,
  KEY_PAD6 = 77,
  KEY_PADPLUS = 78,
  KEY_PAD1 = 79,
  KEY_PAD2 = 80,
  KEY_PAD3 = 81,
  KEY_PAD0 = 82,
  KEY_PADPERIOD = 83,
  KEY_F11 = 87,
  KEY_F12 = 88,
  KEY_PAUSE = 97,
  KEY_PADENTER = 156,
  KEY_RCTRL = 157,
  KEY_PADDIVIDE = 181,
  KEY_PRSCR = 183,
  KEY_RALT = 184,
  KEY_HOME = 199,
  KEY_UP = 200,
  KEY_PGUP = 201,
  KEY_LEFT = 203,
  KEY_RIGHT = 205,
  KEY_END = 207,
  KEY_DOWN = 208,
  KEY_PGDN = 209,
  KEY_INS = 210,
  KEY_DEL = 211,
};

// Modifier bits of buffered key codes.
inline constexpr int KEY_MOD_SHIFT = 0x100;
inline constexpr int KEY_MOD_ALT = 0x200;
inline constexpr int KEY_MOD_CTRL = 0x400;
inline constexpr int KEY_MOD_DEL = 0x800;

inline constexpr int KEY_CODES = 256;
inline constexpr int KEY_BUFFER_SIZE = 16;
// Events while a key is held after which it repeats (then every second
// event).
inline constexpr int KEY_REPEAT_EVENTS = 30;

struct key_table_entry {
  const char* name;    // "" for codes that are no key
  uint8_t character;   // 255: none
  uint8_t shifted;     // 255: none
  int32_t sdl_symbol;  // -1: no key
};
using key_table = std::array<key_table_entry, KEY_CODES>;
extern const key_table Key_table;
extern const char* Key_names[KEY_CODES];

struct key_state {
  uint8_t last_state;   // 1 down
  int32_t counter;      // events seen while down, 1 at the press
  fix press_time;       // start of the time not yet reported
  fix held_time;        // held and not yet reported
  uint8_t press_count;  // presses not yet reported
};

extern uint8_t Keys_pressed[KEY_CODES];
extern key_state Key_states[KEY_CODES];
// Time of the latest press or held-key event.
extern fix Key_last_time;
// Set and restored by menus and the play loop; the handler repeats keys
// whatever its value.
extern uint8_t Key_repeat_enabled;
extern int Keyboard_initialised;

void keyboard_init();
void keyboard_close();
// Forgets every typed-ahead key: the events still waiting in SDL's queue are
// taken first (a key pressed while the game was loading is typed ahead too),
// then the buffer is emptied and every key is up with no presses or held
// time.
void key_clear_all();
// One key event: the SDL key symbol and whether it is a press.
void key_handle_event(int32_t sdl_symbol, int pressed);
int key_buffer_has_key();
int key_get_buffered();
int key_get_buffered_with_time(fix* time);
int key_wait_for_key();
fix key_held_time(int scan_code);
int key_press_count(int scan_code);
uint8_t key_to_ascii(int key_code);

// Keys typed by a script instead of a person (headless runs and tests): each
// time the game asks for a buffered key while none is waiting, the script's
// next key is delivered, as its code with modifier bits. A character stands
// for its key (an upper-case letter or a shifted sign with Shift); "<NAME>"
// names a key by its Key_names entry, or "ENTER" / "PADENTER", after any of
// the prefixes "C-" (Ctrl), "S-" (Shift), "A-" (Alt) and "D-" (the DEL key
// held, as the debug keys are typed): "kvx<ENTER><C-D><D-F12>". "<WAIT N>"
// delivers nothing for N milliseconds (at most 600000) of the timer's clock
// from the first ask that reaches it, then the script goes on: the game
// reads every waiting key at once, so keys meant for a later moment (in
// flight, or for a box that opens) wait behind it. "<PRESS NAME>" puts a key
// down (pressed, counted and buffered as a key of the keyboard) and
// "<RELEASE NAME>" lets it up: "<PRESS A><WAIT 2000><RELEASE A>" holds A for
// two seconds, as the flight controls read it.
// Replaces the script in use; returns the number of keys, or -1 (and no
// script) when the text names a key that does not exist. keyboard_init
// reads a script from the environment variable KVX_KEYS (a refused one is
// logged and none is used).
int key_script_set(const char* script);
// Keys of the script not yet delivered.
int key_script_pending();
