/*
 * Tracks which keys are down and queues key presses for the game to read. Events arrive through
 * key_handle_event, which updates every key's state and puts presses and repeats into a ring
 * buffer, with modifier bits added. Most readers pump SDL events first, then take keys from the
 * buffer or consult the per-key counts and times. A key script, set by call or from the
 * environment, supplies keys whenever the buffer is empty.
 */
#include "platform/key.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/standins/settings.h"
#include "platform/timer.h"

namespace {

// Marks a key without a character; key_to_ascii returns it as it stands.
constexpr uint8_t NO_CHAR = 255;

struct key_def {
  int code;
  const char* name;
  int32_t symbol;
};

// The keys that are not printable, with SDL's symbols for them.
constexpr key_def Special_keys[] = {
    {KEY_ESC, "ESC", 27},        {KEY_BSPC, "BSPC", 8},
    {KEY_TAB, "TAB", 9},         {KEY_ENTER, "\x83", 13},
    {KEY_LCTRL, "LCTRL", 306},   {KEY_LSHFT, "LSHFT", 304},
    {KEY_RSHFT, "RSHFT", 303},   {KEY_PADMULTIPLY, "PAD*", 268},
    {KEY_LALT, "LALT", 308},     {KEY_SPC, "SPC", 32},
    {KEY_CPSLK, "CPSLK", 301},   {KEY_F1, "F1", 282},
    {KEY_F2, "F2", 283},         {KEY_F3, "F3", 284},
    {KEY_F4, "F4", 285},         {KEY_F5, "F5", 286},
    {KEY_F6, "F6", 287},         {KEY_F7, "F7", 288},
    {KEY_F8, "F8", 289},         {KEY_F9, "F9", 290},
    {KEY_F10, "F10", 291},       {KEY_NMLCK, "NMLCK", 300},
    {KEY_SCLK, "SCLK", 302},     {KEY_PAD7, "PAD7", 263},
    {KEY_PAD8, "PAD8", 264},     {KEY_PAD9, "PAD9", 265},
    {KEY_PADMINUS, "PAD-", 269}, {KEY_PAD4, "PAD4", 260},
    {KEY_PAD5, "PAD5", 261},     {KEY_PAD6, "PAD6", 262},
    {KEY_PADPLUS, "PAD+", 270},  {KEY_PAD1, "PAD1", 257},
    {KEY_PAD2, "PAD2", 258},     {KEY_PAD3, "PAD3", 259},
    {KEY_PAD0, "PAD0", 256},     {KEY_PADPERIOD, "PAD.", 266},
    {KEY_F11, "F11", 292},       {KEY_F12, "F12", 293},
    {KEY_PAUSE, "PAUSE", 19},    {KEY_PADENTER, "PAD\x83", 271},
    {KEY_RCTRL, "RCTRL", 305},   {KEY_PADDIVIDE, "PAD/", 267},
    {KEY_PRSCR, "PRSCR", 316},   {KEY_RALT, "RALT", 307},
    {KEY_HOME, "HOME", 278},     {KEY_UP, "UP", 273},
    {KEY_PGUP, "PGUP", 280},     {KEY_LEFT, "LEFT", 276},
    {KEY_RIGHT, "RIGHT", 275},   {KEY_END, "END", 279},
    {KEY_DOWN, "DOWN", 274},     {KEY_PGDN, "PGDN", 281},
    {KEY_INS, "INS", 277},       {KEY_DEL, "DEL", 127},
};

// The printable keys: scan code, name, unshifted character (also the SDL
// symbol) and the US layout's shifted character.
struct printable_def {
  int code;
  const char* name;
  char plain;
  char shifted;
};
constexpr printable_def Printable_keys[] = {
    {KEY_1, "1", '1', '!'},           {KEY_2, "2", '2', '@'},        {KEY_3, "3", '3', '#'},
    {KEY_4, "4", '4', '$'},           {KEY_5, "5", '5', '%'},        {KEY_6, "6", '6', '^'},
    {KEY_7, "7", '7', '&'},           {KEY_8, "8", '8', '*'},        {KEY_9, "9", '9', '('},
    {KEY_0, "0", '0', ')'},           {KEY_MINUS, "-", '-', '_'},    {KEY_EQUAL, "=", '=', '+'},
    {KEY_Q, "Q", 'q', 'Q'},           {KEY_W, "W", 'w', 'W'},        {KEY_E, "E", 'e', 'E'},
    {KEY_R, "R", 'r', 'R'},           {KEY_T, "T", 't', 'T'},        {KEY_Y, "Y", 'y', 'Y'},
    {KEY_U, "U", 'u', 'U'},           {KEY_I, "I", 'i', 'I'},        {KEY_O, "O", 'o', 'O'},
    {KEY_P, "P", 'p', 'P'},           {KEY_LBRACKET, "[", '[', '{'}, {KEY_RBRACKET, "]", ']', '}'},
    {KEY_A, "A", 'a', 'A'},           {KEY_S, "S", 's', 'S'},        {KEY_D, "D", 'd', 'D'},
    {KEY_F, "F", 'f', 'F'},           {KEY_G, "G", 'g', 'G'},        {KEY_H, "H", 'h', 'H'},
    {KEY_J, "J", 'j', 'J'},           {KEY_K, "K", 'k', 'K'},        {KEY_L, "L", 'l', 'L'},
    {KEY_SEMICOL, ";", ';', ':'},     {KEY_QUOTE, "'", '\'', '"'},   {KEY_BACKQUOTE, "`", '`', '~'},
    {KEY_BACKSLASH, "\\", '\\', '|'}, {KEY_Z, "Z", 'z', 'Z'},        {KEY_X, "X", 'x', 'X'},
    {KEY_C, "C", 'c', 'C'},           {KEY_V, "V", 'v', 'V'},        {KEY_B, "B", 'b', 'B'},
    {KEY_N, "N", 'n', 'N'},           {KEY_M, "M", 'm', 'M'},        {KEY_COMMA, ",", ',', '<'},
    {KEY_PERIOD, ".", '.', '>'},      {KEY_SLASH, "/", '/', '?'},
};

// Unlisted codes get an empty name, which key_named skips, and the symbol -1, which matches none
// of the listed symbols. Keypad multiply and space sit in the special table, so their characters
// are filled in afterwards.
constexpr key_table build_key_table() {
  key_table t{};
  for (auto& e : t) e = {"", NO_CHAR, NO_CHAR, -1};
  for (const key_def& k : Special_keys) t[k.code] = {k.name, NO_CHAR, NO_CHAR, k.symbol};
  for (const printable_def& k : Printable_keys)
    t[k.code] = {k.name, static_cast<uint8_t>(k.plain), static_cast<uint8_t>(k.shifted),
                 static_cast<uint8_t>(k.plain)};
  t[KEY_PADMULTIPLY].character = '*';
  t[KEY_SPC].character = ' ';
  t[KEY_SPC].shifted = ' ';
  return t;
}

struct buffered_key {
  // Scan code in the low byte, combined with the KEY_MOD bits in force when the key was queued.
  uint16_t code;
  fix time;
};
buffered_key Key_buffer[KEY_BUFFER_SIZE];
// Head is the next entry to read and tail the next to write. Equal values mean empty, so one slot
// stays unused and the buffer holds KEY_BUFFER_SIZE - 1 keys.
int Key_buffer_head;
int Key_buffer_tail;

bool Keyboard_exit_registered;

void buffer_put(int code, fix time) {
  int next = (Key_buffer_tail + 1) % KEY_BUFFER_SIZE;
  if (next == Key_buffer_head) return;  // full: the key is dropped
  Key_buffer[Key_buffer_tail] = {static_cast<uint16_t>(code), time};
  Key_buffer_tail = next;
}

// Reads the keys held at this moment. Since key_change_state marks a key as down before calling
// this, pressing Shift alone queues Shift with its own modifier bit.
int modifiers() {
  int mods = 0;
  if (Keys_pressed[KEY_LSHFT] || Keys_pressed[KEY_RSHFT]) mods |= KEY_MOD_SHIFT;
  if (Keys_pressed[KEY_LALT] || Keys_pressed[KEY_RALT]) mods |= KEY_MOD_ALT;
  if (Keys_pressed[KEY_LCTRL] || Keys_pressed[KEY_RCTRL]) mods |= KEY_MOD_CTRL;
  if (Keys_pressed[KEY_DEL]) mods |= KEY_MOD_DEL;
  return mods;
}

bool code_valid(int scan_code) { return scan_code >= 0 && scan_code < KEY_CODES; }

// A key of the script typed, pressed or released, or a pause of wait_ms
// before the next item.
constexpr uint32_t SCRIPT_WAIT_MAX_MS = 600000;
enum class script_action : uint8_t { type, wait, press, release };
struct script_item {
  uint16_t code;
  uint32_t wait_ms;
  script_action action;
};
std::vector<script_item> Key_script;
// Index of the next item to run; items before it are finished but stay in the vector.
size_t Key_script_next;
// When the pause at Key_script_next ends, once it has begun.
fix Key_script_wait_until;
bool Key_script_waiting;

// The two Enter keys are spelled out here because their table names contain the byte 0x83. Code 0
// means no key, so the search starts at 1.
int key_named(std::string_view name) {
  if (name == "ENTER") return KEY_ENTER;
  if (name == "PADENTER") return KEY_PADENTER;
  for (int i = 1; i < KEY_CODES; i++)
    if (Key_table[i].name[0] && name == Key_table[i].name) return i;
  return 0;
}

// The lowest matching scan code wins. A shifted character brings the Shift bit along: '!' gives
// KEY_1 with KEY_MOD_SHIFT.
int key_of_character(char c) {
  for (int i = 1; i < KEY_CODES; i++) {
    if (Key_table[i].character == static_cast<uint8_t>(c)) return i;
    if (Key_table[i].shifted == static_cast<uint8_t>(c)) return i | KEY_MOD_SHIFT;
  }
  return 0;
}

}  // namespace

constexpr key_table Key_table = build_key_table();
const char* Key_names[KEY_CODES];
uint8_t Keys_pressed[KEY_CODES];
key_state Key_states[KEY_CODES];
fix Key_last_time;
uint8_t Key_repeat_enabled;
int Keyboard_initialised;

// Clears just the flag, so the next key_clear_all or buffered read starts the keyboard again.
void keyboard_close() { Keyboard_initialised = 0; }

void keyboard_init() {
  if (Keyboard_initialised) return;
  // Must be set before key_clear_all, which calls keyboard_init while the flag is 0; the two would
  // otherwise call each other without end.
  Keyboard_initialised = 1;
  Key_last_time = timer_get_fix_seconds();
  Key_repeat_enabled = 1;
  for (int i = 0; i < KEY_CODES; i++) Key_names[i] = Key_table[i].name;
  key_clear_all();
  // A malformed script is reported and leaves the script empty, while an empty string is accepted
  // as a script of no items.
  if (const char* script = std::getenv("KVX_KEYS"); script && key_script_set(script) < 0)
    setting_refused("KVX_KEYS", script, "a key script", "none");
  if (!Keyboard_exit_registered) {
    Keyboard_exit_registered = true;
    std::atexit(keyboard_close);
  }
}

void key_clear_all() {
  if (!Keyboard_initialised) keyboard_init();
  // Pending events are handled first so that the resets below wipe them out too; they would
  // otherwise turn up as fresh keys at the next pump.
  event_pump();
  Key_buffer_head = Key_buffer_tail = 0;
  for (buffered_key& k : Key_buffer) k = {};
  fix now = timer_get_fix_seconds();
  for (int i = 0; i < KEY_CODES; i++) {
    Keys_pressed[i] = 0;
    Key_states[i] = {0, 0, now, 0, 0};
  }
}

namespace {

// One key's state goes to `state` (1 down, 0 up) at `now`: presses are
// counted and buffered, held times summed, a held key repeats.
void key_change_state(int i, uint8_t state, fix now) {
  key_state& k = Key_states[i];
  if (!k.last_state && state) {
    Keys_pressed[i] = 1;
    k.press_count++;
    // Counts the events during which the key has been down, not time. It restarts at 0 on release.
    k.counter++;
    k.press_time = Key_last_time = now;
  } else if (k.last_state && !state) {
    Keys_pressed[i] = 0;
    k.counter = 0;
    // Adds up over several presses until key_held_time collects it. Unsigned arithmetic lets the
    // sum wrap without signed overflow.
    k.held_time = static_cast<fix>(static_cast<uint32_t>(k.held_time) +
                                   static_cast<uint32_t>(timer_elapsed(now, k.press_time)));
  } else if (k.last_state && state) {
    k.counter++;
    Key_last_time = now;
  }
  if (state) {
    // A held key repeats on odd counts above KEY_REPEAT_EVENTS, that is, on every second event
    // once past the threshold.
    bool repeat = k.counter > KEY_REPEAT_EVENTS && (k.counter & 1);
    if (!k.last_state || repeat) buffer_put(i | modifiers(), Key_last_time);
  }
  // Updated last, because the tests above compare the new state with the previous one.
  k.last_state = state;
}

}  // namespace

// Every key is passed through key_change_state on each event, with its old state unless the symbol
// matches. An event for one key therefore also advances the repeat counters of the others still
// held.
void key_handle_event(int32_t sdl_symbol, int pressed) {
  fix now = timer_get_fix_seconds();
  for (int i = KEY_CODES - 1; i >= 0; i--) {
    uint8_t state = Key_states[i].last_state;
    if (Key_table[i].sdl_symbol == sdl_symbol) state = pressed ? 1 : 0;
    key_change_state(i, state, now);
  }
}

// Looks at the buffer alone, so script items still waiting do not count.
int key_buffer_has_key() {
  event_pump();
  return Key_buffer_head != Key_buffer_tail;
}

// Plain characters type themselves, and names go in angle brackets with optional C-, S-, A- and D-
// prefixes: "a<C-F1><WAIT 500>" makes three items. Returns the item count, or -1 on a syntax
// error. The old script is dropped at once and the new one is built aside, so an error leaves no
// script at all.
int key_script_set(const char* script) {
  Key_script.clear();
  Key_script_next = 0;
  Key_script_waiting = false;
  std::vector<script_item> keys;
  for (const char* p = script ? script : ""; *p;) {
    int code = 0;
    // A '<' with no '>' after it is typed as an ordinary character.
    if (*p == '<' && std::strchr(p, '>')) {
      const char* end = std::strchr(p, '>');
      std::string_view name(p + 1, static_cast<size_t>(end - p - 1));
      if (name.starts_with("WAIT ")) {
        const std::string_view digits = name.substr(5);
        uint32_t ms = 0;
        const auto [last, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
        // The number must fill the rest of the brackets, so an empty value, a sign or trailing
        // text is refused, as is a pause above ten minutes.
        if (ec != std::errc() || last != digits.data() + digits.size() || digits.empty() ||
            ms > SCRIPT_WAIT_MAX_MS)
          return -1;
        keys.push_back({0, ms, script_action::wait});
        p = end + 1;
        continue;
      }
      const bool press = name.starts_with("PRESS "), release = name.starts_with("RELEASE ");
      if (press || release) {
        std::string_view key = name.substr(press ? 6 : 8);
        int held = key_named(key);
        // The mask drops the Shift bit, since a press or release concerns the physical key: '!'
        // and '1' both mean KEY_1.
        if (held == 0 && key.size() == 1) held = key_of_character(key[0]) & 0xff;
        if (!held) return -1;
        keys.push_back({static_cast<uint16_t>(held), 0,
                        press ? script_action::press : script_action::release});
        p = end + 1;
        continue;
      }
      int mods = 0;
      for (;;) {
        if (name.starts_with("C-"))
          mods |= KEY_MOD_CTRL;
        else if (name.starts_with("S-"))
          mods |= KEY_MOD_SHIFT;
        else if (name.starts_with("A-"))
          mods |= KEY_MOD_ALT;
        else if (name.starts_with("D-"))
          mods |= KEY_MOD_DEL;
        else
          break;
        name.remove_prefix(2);
      }
      code = key_named(name);
      // Inside brackets Shift comes from the S- prefix alone, so "<!>" types plain KEY_1 while a
      // bare "!" types it shifted.
      if (code == 0 && name.size() == 1) code = key_of_character(name[0]) & 0xff;
      if (code) code |= mods;
      p = end + 1;
    } else {
      code = key_of_character(*p++);
    }
    if (!code) return -1;
    keys.push_back({static_cast<uint16_t>(code), 0, script_action::type});
  }
  Key_script = std::move(keys);
  return static_cast<int>(Key_script.size());
}

namespace {

// Puts the script's next key into the empty buffer, unless a pause of the
// script is still running (it begins when it is first reached).
void script_next_key() {
  while (Key_script_next < Key_script.size()) {
    const script_item& item = Key_script[Key_script_next];
    const fix now = timer_get_fix_seconds();
    switch (item.action) {
      case script_action::type:
        Key_script_next++;
        // A typed key goes straight into the buffer and leaves Keys_pressed and Key_states alone,
        // so key_press_count does not see it. Press and release items do change that state.
        buffer_put(item.code, now);
        return;
      case script_action::press:
      case script_action::release:
        Key_script_next++;
        key_change_state(item.code, item.action == script_action::press, now);
        // A press normally queues a key, which ends this call. A release queues nothing, so the
        // next item follows at once.
        if (Key_buffer_head != Key_buffer_tail) return;
        continue;
      case script_action::wait: break;
    }
    // The pause is not slept through: its end time is noted once, and later calls return without a
    // key until that time has passed.
    if (!Key_script_waiting) {
      Key_script_waiting = true;
      Key_script_wait_until = static_cast<fix>(
          static_cast<uint32_t>(now) + static_cast<uint32_t>(timer_ms_to_fix(item.wait_ms)));
    }
    if (timer_elapsed(now, Key_script_wait_until) < 0) return;
    Key_script_waiting = false;
    Key_script_next++;
  }
}

}  // namespace

// Counts pauses and releases as well as keys; a running pause counts until it ends.
int key_script_pending() { return static_cast<int>(Key_script.size() - Key_script_next); }

int key_get_buffered_with_time(fix* time) {
  if (!Keyboard_initialised) keyboard_init();
  event_pump();
  // Real key presses come first, as the script is consulted only when the buffer is empty.
  if (Key_buffer_head == Key_buffer_tail) script_next_key();
  if (Key_buffer_head == Key_buffer_tail) return 0;
  const buffered_key& k = Key_buffer[Key_buffer_head];
  Key_buffer_head = (Key_buffer_head + 1) % KEY_BUFFER_SIZE;
  if (time) *time = k.time;
  return k.code;
}

int key_get_buffered() {
  int code = key_get_buffered_with_time(nullptr);
  // Sleeps only when no key was found, so loops that poll, such as key_wait_for_key, do not spin.
  if (code == 0) timer_sleep(1);
  return code;
}

int key_wait_for_key() {
  if (!Keyboard_initialised) return 0;
  for (;;) {
    int code = key_get_buffered();
    if (code) return code;
  }
}

// Reading uses up the time it returns. If a key goes down at 0.0 s, is read at 0.5 s and released
// at 0.8 s, the first call gives 0.5 and the next 0.3. Moving press_time to now keeps any stretch
// from being counted twice.
fix key_held_time(int scan_code) {
  event_pump();
  if (!code_valid(scan_code)) return 0;
  key_state& k = Key_states[scan_code];
  if (k.last_state) {
    fix now = timer_get_fix_seconds();
    fix held = timer_elapsed(now, k.press_time);
    k.press_time = now;
    return held;
  }
  fix held = k.held_time;
  k.held_time = 0;
  return held;
}

// Returns the presses since the last call and resets the count, so two callers asking about one
// key would share them.
int key_press_count(int scan_code) {
  event_pump();
  if (!code_valid(scan_code)) return 0;
  int n = Key_states[scan_code].press_count;
  Key_states[scan_code].press_count = 0;
  return n;
}

uint8_t key_to_ascii(int key_code) {
  const key_table_entry& e = Key_table[key_code & 0xff];
  // Shift is the one modifier that matters here: Ctrl with A still gives 'a'.
  return (key_code & KEY_MOD_SHIFT) ? e.shifted : e.character;
}
