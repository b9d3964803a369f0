// The keyboard through SDL's event queue: events are injected with
// SDL_PushEvent under the dummy video driver and read back through the
// keyboard's queries, which pump the queue themselves.
#include "platform/key.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/digi.h"
#include "platform/event.h"
#include "platform/timer.h"
#include "support/args.h"

namespace {

constexpr int32_t SYM_A = 'a';
// Its events reach the queue and are counted there, but they add nothing to the key buffer, which
// lets the repeat test advance the count alone.
constexpr int32_t SYM_UNKNOWN = 294;  // F13: no key has it

// Queues one key event without handling it; the next query or event_pump does that. The function
// returns void because ASSERT_EQ needs it, and a failed push leaves only this helper, not the
// calling test.
void push_key(int32_t sym, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = static_cast<SDLKey>(sym);
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void tap(int32_t sym) {
  push_key(sym, true);
  push_key(sym, false);
}

// SDL's video is started once for the suite, since its event queue needs it, and is shared by the
// tests. Keyboard state is therefore reset before each one.
class Keyboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
  void SetUp() override {
    keyboard_init();
    // Events left over from the previous test are handled first and then wiped by the clear, so
    // they cannot be counted in this one.
    event_pump();
    key_clear_all();
  }
};

TEST_F(Keyboard, PressAndReleaseCountsHoldsAndBuffers) {
  push_key(SYM_A, true);
  EXPECT_EQ(key_press_count(KEY_A), 1);
  // Reading a press count also resets it, so the same press is not reported twice.
  EXPECT_EQ(key_press_count(KEY_A), 0);
  EXPECT_EQ(Keys_pressed[KEY_A], 1);
  SDL_Delay(40);
  push_key(SYM_A, false);
  event_pump();
  EXPECT_EQ(Keys_pressed[KEY_A], 0);
  fix held = key_held_time(KEY_A);
  // The key was down for at least the 40 ms delay; 35 leaves room for coarse timers, and the wide
  // upper limit for a busy machine.
  EXPECT_GE(held, timer_ms_to_fix(35));
  EXPECT_LT(held, timer_ms_to_fix(2000));
  EXPECT_EQ(key_held_time(KEY_A), 0);
  EXPECT_EQ(key_get_buffered(), KEY_A);
  // The release put nothing in the buffer: one press gives one buffered key.
  EXPECT_EQ(key_get_buffered(), 0);
}

TEST_F(Keyboard, HeldTimeIsReportedInIntervals) {
  push_key(SYM_A, true);
  event_pump();
  SDL_Delay(30);
  // Reading the time of a key that is still down starts a new interval. The second reading thus
  // covers the second 30 ms only, not 60.
  fix first = key_held_time(KEY_A);
  SDL_Delay(30);
  fix second = key_held_time(KEY_A);
  EXPECT_GE(first, timer_ms_to_fix(25));
  EXPECT_GE(second, timer_ms_to_fix(25));
  EXPECT_LT(first + second, timer_ms_to_fix(2000));
  push_key(SYM_A, false);
  fix rest = key_held_time(KEY_A);
  EXPECT_LT(rest, timer_ms_to_fix(25)) << "only the time since the last call";
}

TEST_F(Keyboard, ModifiersInTheBuffer) {
  struct modifier_case {
    int32_t sym;
    int scan;
    int bit;
  };
  const modifier_case cases[] = {
      {304, KEY_LSHFT, KEY_MOD_SHIFT}, {303, KEY_RSHFT, KEY_MOD_SHIFT},
      {306, KEY_LCTRL, KEY_MOD_CTRL},  {305, KEY_RCTRL, KEY_MOD_CTRL},
      {308, KEY_LALT, KEY_MOD_ALT},    {307, KEY_RALT, KEY_MOD_ALT},
      {127, KEY_DEL, KEY_MOD_DEL},
  };
  for (const modifier_case& c : cases) {
    SCOPED_TRACE(c.scan);
    key_clear_all();
    // All four events are queued before the first read, so the letter must keep the modifier that
    // was down when it was pressed, although both keys are up again by the end of the queue.
    push_key(c.sym, true);
    push_key(SYM_A, true);
    push_key(SYM_A, false);
    push_key(c.sym, false);
    // A modifier key is buffered as a key too, and already carries its own bit.
    EXPECT_EQ(key_get_buffered(), c.scan | c.bit);
    EXPECT_EQ(key_get_buffered(), KEY_A | c.bit);
    EXPECT_EQ(key_get_buffered(), 0);
  }
  EXPECT_EQ(key_to_ascii(KEY_A | KEY_MOD_SHIFT), 'A');
  EXPECT_EQ(key_to_ascii(KEY_A), 'a');
}

TEST_F(Keyboard, RepeatCountsEventsWhileHeld) {
  push_key(SYM_A, true);
  EXPECT_EQ(key_get_buffered(), KEY_A);
  // The repeat is driven by the number of events, not by time. With KEY_REPEAT_EVENTS at 30, these
  // 29 leave the held key one event short.
  for (int i = 0; i < KEY_REPEAT_EVENTS - 1; i++) push_key(SYM_UNKNOWN, true);
  EXPECT_FALSE(key_buffer_has_key()) << "29 further events";
  // A release of another key counts as an event as well, and as the 30th it triggers the repeat.
  // The next repeats come at events 32, 34 and so on while the key is held.
  push_key(SYM_UNKNOWN, false);
  EXPECT_EQ(key_get_buffered(), KEY_A) << "the 30th further event repeats";
  push_key(SYM_UNKNOWN, true);
  EXPECT_FALSE(key_buffer_has_key());
  push_key(SYM_UNKNOWN, true);
  EXPECT_EQ(key_get_buffered(), KEY_A) << "then every second event";
  push_key(SYM_A, false);
  for (int i = 0; i < 40; i++) push_key(SYM_UNKNOWN, true);
  EXPECT_FALSE(key_buffer_has_key()) << "released keys do not repeat";
  // Repeats fill the buffer but are not presses, so the count stays at the one real press.
  EXPECT_EQ(key_press_count(KEY_A), 1);
}

TEST_F(Keyboard, BufferKeepsFifteenKeys) {
  const char letters[] = "qwertyuiopasdfgh";
  // Sixteen keys arrive with no read between them, one more than the buffer holds. The newest is
  // lost and the fifteen older ones keep their order.
  for (int i = 0; i < 16; i++) tap(letters[i]);
  const int scans[] = {KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I,
                       KEY_O, KEY_P, KEY_A, KEY_S, KEY_D, KEY_F, KEY_G};
  fix last = 0;
  for (int scan : scans) {
    // Starting at -1 makes a time that was not filled in fail the comparison with last, which is
    // never below 0.
    fix t = -1;
    EXPECT_EQ(key_get_buffered_with_time(&t), scan);
    EXPECT_GE(t, last);
    last = t;
  }
  EXPECT_EQ(key_get_buffered(), 0) << "the 16th key was dropped";
  EXPECT_EQ(key_press_count(KEY_H), 1) << "but it was counted";
}

TEST_F(Keyboard, WaitForKey) {
  // The key has to be queued before the call, which otherwise has nothing to return and keeps
  // waiting.
  push_key('z', true);
  EXPECT_EQ(key_wait_for_key(), KEY_Z);
  keyboard_close();
  // With the keyboard closed no key can arrive, so the wait gives up at once with 0 instead of
  // hanging.
  EXPECT_EQ(key_wait_for_key(), 0);
  keyboard_init();
  EXPECT_EQ(Keyboard_initialised, 1);
}

// Time for the script tests: it stands still until a test changes this value, so the ends of
// pauses can be checked to the millisecond.
uint32_t Script_clock_ms;
uint32_t script_clock() { return Script_clock_ms; }

TEST_F(Keyboard, AScriptTypesItsKeysAndWaitsWhereItSays) {
  // The keys come one per ask; a pause holds back what follows it for its
  // milliseconds from the first ask that reaches it, then the rest comes.
  timer_set_clock(script_clock);
  Script_clock_ms = 1000;
  // The result counts the script's items, pauses included: a, WAIT 250, ESC, WAIT 0 and ENTER make
  // 5.
  ASSERT_EQ(key_script_set("a<WAIT 250><ESC><WAIT 0><ENTER>"), 5);
  EXPECT_EQ(key_get_buffered_with_time(nullptr), KEY_A);
  Script_clock_ms = 5000;  // the pause begins when it is reached
  EXPECT_EQ(key_get_buffered_with_time(nullptr), 0);
  Script_clock_ms = 5249;
  EXPECT_EQ(key_get_buffered_with_time(nullptr), 0);
  // A running pause still counts as pending: WAIT 250, ESC, WAIT 0 and ENTER are left.
  EXPECT_EQ(key_script_pending(), 4);
  Script_clock_ms = 5250;
  EXPECT_EQ(key_get_buffered_with_time(nullptr), KEY_ESC);
  // WAIT 0 ends in the same ask that reaches it, so no ask comes back empty between ESC and ENTER.
  EXPECT_EQ(key_get_buffered_with_time(nullptr), KEY_ENTER);
  EXPECT_EQ(key_get_buffered_with_time(nullptr), 0);
  EXPECT_EQ(key_script_pending(), 0);
  // Across the wrap of the fix clock (65536 s).
  Script_clock_ms = 65536000 - 256;
  // The pause starts 256 ms before the wrap and lasts 1000, so it ends 744 ms after it. A plain
  // comparison of the two clock values would go wrong here, because the end is the smaller number.
  ASSERT_EQ(key_script_set("<WAIT 1000>b"), 2);
  EXPECT_EQ(key_get_buffered_with_time(nullptr), 0);
  Script_clock_ms = 65536000 + 743;
  EXPECT_EQ(key_get_buffered_with_time(nullptr), 0);
  Script_clock_ms = 65536000 + 744;
  EXPECT_EQ(key_get_buffered_with_time(nullptr), KEY_B);
  // A pause without a whole number of milliseconds, or longer than ten
  // minutes, is no script.
  for (const char* bad :
       {"<WAIT>", "<WAIT x>", "<WAIT -5>", "<WAIT 1.5>", "<WAIT 600001>", "<WAIT 5 >"})
    EXPECT_EQ(key_script_set(bad), -1) << bad;
  EXPECT_EQ(key_script_set("<WAIT 600000>"), 1);
  // Script and clock are shared by the whole program: left in place, they would feed keys and a
  // stopped time to the tests that follow.
  key_script_set(nullptr);
  timer_set_clock(nullptr);
}

TEST_F(Keyboard, AScriptHoldsAKeyBetweenItsPressAndRelease) {
  // A pressed key is down, counted and buffered like a key of the keyboard;
  // the flight reads its held time while it is down and after it is let up.
  timer_set_clock(script_clock);
  Script_clock_ms = 2000;
  ASSERT_EQ(key_script_set("<PRESS A><WAIT 500><RELEASE A>b"), 4);
  EXPECT_EQ(key_get_buffered_with_time(nullptr), KEY_A);
  EXPECT_EQ(Keys_pressed[KEY_A], 1);
  EXPECT_EQ(key_press_count(KEY_A), 1);
  EXPECT_EQ(key_get_buffered_with_time(nullptr), 0);  // the pause begins
  Script_clock_ms = 2200;
  // The tolerance of one unit is for rounding: each clock value is cut to a fix before the two are
  // subtracted.
  EXPECT_NEAR(key_held_time(KEY_A), timer_ms_to_fix(200), 1);
  EXPECT_EQ(key_get_buffered_with_time(nullptr), 0);
  EXPECT_EQ(Keys_pressed[KEY_A], 1);
  Script_clock_ms = 2500;
  // The release comes with the pause's end, and the next key after it.
  EXPECT_EQ(key_get_buffered_with_time(nullptr), KEY_B);
  // One ask did three things at 2500: it ended the pause, let A up and returned the b that
  // follows.
  EXPECT_EQ(Keys_pressed[KEY_A], 0);
  // The reading at 2200 already took the first 200 ms, so 2500 - 2200 = 300 remain; after that
  // nothing is left to report.
  EXPECT_NEAR(key_held_time(KEY_A), timer_ms_to_fix(300), 1);
  EXPECT_EQ(key_held_time(KEY_A), 0);
  EXPECT_EQ(key_get_buffered_with_time(nullptr), 0);
  EXPECT_EQ(key_script_pending(), 0);
  for (const char* bad : {"<PRESS>", "<PRESS >", "<PRESS NOSUCHKEY>", "<RELEASE ab>"})
    EXPECT_EQ(key_script_set(bad), -1) << bad;
  key_script_set(nullptr);
  timer_set_clock(nullptr);
}

// Keys pressed while nothing read the keyboard (a level loading after a
// briefing was skipped) are still in SDL's queue: clearing forgets them too.
TEST_F(Keyboard, ClearingForgetsKeysStillInTheQueue) {
  const int32_t SYM_SPACE = ' ';
  tap(SYM_SPACE);
  // No release follows this press, yet after the clear the key must read as up.
  push_key(SYM_A, true);
  key_clear_all();
  EXPECT_EQ(key_press_count(KEY_SPC), 0);
  EXPECT_EQ(key_press_count(KEY_A), 0);
  EXPECT_EQ(Keys_pressed[KEY_A], 0);
  EXPECT_EQ(key_get_buffered(), 0);
  // A key pressed after the clear counts as usual.
  tap(SYM_SPACE);
  EXPECT_EQ(key_press_count(KEY_SPC), 1);
}

TEST_F(Keyboard, OutOfRangeCodesReadZero) {
  EXPECT_EQ(key_held_time(-1), 0);
  // KEY_CODES is the first code past the end of the table.
  EXPECT_EQ(key_held_time(KEY_CODES), 0);
  EXPECT_EQ(key_press_count(-5), 0);
  EXPECT_EQ(key_press_count(1 << 20), 0);
}

TEST_F(Keyboard, QuitEndsTheProgramWithStatusZero) {
  // The statement runs in a child process, so the exit does not end the test program. Status 3
  // would mean that the query's pump had let the quit event pass.
  EXPECT_EXIT(
      {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        key_press_count(KEY_A);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Keyboard, QuitRunsTheGamesExitFirst) {
  // Status 0 alone would not tell the hook from the default exit, so the hook's line on stderr,
  // which the last argument matches, is the proof that it ran.
  EXPECT_EXIT(
      {
        event_set_quit_hook([] {
          std::fprintf(stderr, "the game's exit\n");
          std::exit(0);
        });
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        key_press_count(KEY_A);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "the game's exit");
}

// The input start-up: sound unless "-nosound", then the keyboard, with no
// key repeat of SDL's own.
TEST(InputInit, StartsSoundUnlessToldAndTheKeyboard) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  for (bool nosound : {true, false}) {
    SCOPED_TRACE(nosound);
    char program[] = "kvx", option[] = "-nosound";
    char* argv[] = {program, option, nullptr};
    // The option is in argv both times; a count of 1 hides it from the parser.
    args_init(nosound ? 2 : 1, argv);
    // Closed first, so that Keyboard_initialised can be 1 only through input_init.
    keyboard_close();
    input_init();
    EXPECT_EQ(Keyboard_initialised, 1);
    EXPECT_EQ(Sound_initialised, nosound ? 0 : 1);
    int delay = -1, interval = -1;
    SDL_GetKeyRepeat(&delay, &interval);
    // In SDL a delay of 0 turns key repeat off. SDL's repeats would otherwise arrive as extra
    // key-down events on top of the keyboard's own repeat.
    EXPECT_EQ(delay, 0);
    sound_close();
    args_free();
  }
}

TEST(KeyTable, HoldsTheKeysOfTheKeyboard) {
  int keys = 0;
  std::set<int32_t> symbols;
  for (int i = 0; i < KEY_CODES; i++) {
    const key_table_entry& e = Key_table[i];
    // A negative symbol marks a code without a key; such an entry must have an empty name and 255,
    // the value for no character.
    if (e.sdl_symbol < 0) {
      EXPECT_STREQ(e.name, "") << i;
      EXPECT_EQ(e.character, 255) << i;
      continue;
    }
    keys++;
    EXPECT_STRNE(e.name, "") << i;
    // An SDL symbol may belong to one code only, or a key event could not be assigned to a single
    // key.
    EXPECT_TRUE(symbols.insert(e.sdl_symbol).second) << "symbol used twice: " << i;
  }
  EXPECT_EQ(keys, 101);
  EXPECT_EQ(Key_table[KEY_ENTER].sdl_symbol, 13);
  EXPECT_STREQ(Key_table[KEY_ENTER].name, "\x83");
  EXPECT_STREQ(Key_table[KEY_PADENTER].name, "PAD\x83");
  EXPECT_EQ(Key_table[KEY_PADENTER].sdl_symbol, 271);
  EXPECT_STREQ(Key_table[KEY_DEL].name, "DEL");
  EXPECT_STREQ(Key_table[KEY_A].name, "A");
  EXPECT_EQ(Key_table[KEY_A].sdl_symbol, 'a');
}

TEST(KeyTable, CharactersFollowTheUsLayout) {
  struct ascii_case {
    int code;
    int expected;
  };
  const ascii_case cases[] = {
      {KEY_1, '1'},
      {KEY_1 | KEY_MOD_SHIFT, '!'},
      {KEY_2 | KEY_MOD_SHIFT, '@'},
      {KEY_6 | KEY_MOD_SHIFT, '^'},
      {KEY_0 | KEY_MOD_SHIFT, ')'},
      {KEY_MINUS | KEY_MOD_SHIFT, '_'},
      {KEY_EQUAL | KEY_MOD_SHIFT, '+'},
      {KEY_QUOTE | KEY_MOD_SHIFT, '"'},
      {KEY_BACKQUOTE | KEY_MOD_SHIFT, '~'},
      {KEY_BACKSLASH, '\\'},
      {KEY_SLASH | KEY_MOD_SHIFT, '?'},
      {KEY_SPC, ' '},
      {KEY_SPC | KEY_MOD_SHIFT, ' '},
      {KEY_PADMULTIPLY, '*'},
      {KEY_PADMULTIPLY | KEY_MOD_SHIFT, 255},
      {KEY_F1, 255},
      {KEY_ENTER, 255},
      {KEY_M | KEY_MOD_CTRL, 'm'},
      {KEY_Z | KEY_MOD_SHIFT | KEY_MOD_ALT, 'Z'},
      {0x1ff, 255},
  };
  // Shift selects the second character of a key, while Ctrl and Alt leave the character as it is:
  // M with Ctrl is still 'm'. 255 means that the combination types nothing.
  for (const ascii_case& c : cases) EXPECT_EQ(key_to_ascii(c.code), c.expected) << c.code;
}

TEST(Timer, Conversions) {
  EXPECT_EQ(timer_ms_to_fix(1500), 0x18000);
  // A fix has 65536 units to the second, so 1 ms is 65.536 units and is cut to 65. That is why 65
  // converts back to 0 ms and 66 is the first value to give 1.
  EXPECT_EQ(timer_ms_to_fix(1), 65);
  EXPECT_EQ(timer_ms_to_fix(999), 0xFFBE);
  EXPECT_EQ(timer_fix_to_ms(0x8000), 500u);
  EXPECT_EQ(timer_fix_to_ms(65), 0u) << "below 1/1000 s";
  EXPECT_EQ(timer_fix_to_ms(66), 1u);
  EXPECT_EQ(timer_fix_to_ms(-0x10000), 0u);
  // Past 2^15 seconds the fix clock wraps; differences still come out right.
  fix before = timer_ms_to_fix(32767999);
  fix after = timer_ms_to_fix(32768001);
  EXPECT_EQ(timer_elapsed(after, before), timer_ms_to_fix(2));
  // The product needs more than 32 bits; it is divided at full width and only then cut to its low
  // 32 bits.
  EXPECT_EQ(static_cast<uint32_t>(timer_ms_to_fix(0xFFFFFFFFu)), 0x89374B85u);
}

}  // namespace
