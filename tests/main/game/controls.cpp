// The control reading over a fake input source: the durations by the
// bindings, the pitch ramp, slide and bank re-routing, the clamps, cruise,
// the dead ship, unbound items, the buttons, and each key asked once a
// frame in the reading's order.
#include "main/game/controls.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "main/game/config.h"
#include "main/game/gametime.h"
#include "main/game/kconfig.h"
#include "main/game/player.h"
#include "main/weapons/select.h"
#include "platform/key.h"
#include "platform/timer.h"

namespace {

// The fake devices: per key what the player did this frame. Held time and
// press count are reported once and then reset, as the keyboard does.
struct fake_inputs {
  // Asking takes the time: fake_held zeroes the entry it returns, so a second question about the
  // same key in one poll gets 0 and the lost time shows up in the results.
  std::array<fix, 256> held{};
  std::array<int, 256> presses{};
  // Unlike held and presses, this stays set after a poll. A test that needs the key up again has
  // to clear it or call SetUp.
  std::array<uint8_t, 256> down{};
  int raw_axes[4] = {0, 0, 0, 0};
  std::array<int, 32> joy_down{};
  // Holds held-time and press-count questions in the order they came. fake_down and the joystick
  // functions do not write here, so the order checks say nothing about them.
  std::vector<std::string> log;
};
fake_inputs Fake;

fix fake_held(int k) {
  Fake.log.push_back(kvx_test::numbered("held ", k));
  const fix t = Fake.held[static_cast<size_t>(k)];
  Fake.held[static_cast<size_t>(k)] = 0;
  return t;
}
int fake_count(int k) {
  Fake.log.push_back(kvx_test::numbered("count ", k));
  const int n = Fake.presses[static_cast<size_t>(k)];
  Fake.presses[static_cast<size_t>(k)] = 0;
  return n;
}
int fake_down(int k) { return Fake.down[static_cast<size_t>(k)]; }
void fake_axes(int raw[4]) {
  for (int i = 0; i < 4; i++) raw[i] = Fake.raw_axes[i];
}
// Button numbers outside 0..31 read as up, which keeps an out-of-range binding from indexing past
// joy_down.
int fake_joy_state(int b) { return b >= 0 && b < 32 ? Fake.joy_down[static_cast<size_t>(b)] : 0; }

class Controls : public ::testing::Test {
 protected:
  // With F1_0 at 65536 this is 3276, and the expected values below carry its integer rounding: FT
  // / 16 is 204, FT / 8 is 409, FT / 2 is 1638.
  static constexpr fix FT = F1_0 / 20;
  // Some tests call this again in their body to get fresh bindings, an empty log and no keys down,
  // so it must set everything itself and not lean on TearDown having run.
  void SetUp() override {
    Fake = fake_inputs{};
    source = Control_platform_inputs;
    source.key_held_time = fake_held;
    source.key_press_count = fake_count;
    source.key_down = fake_down;
    source.joystick_read_axes = fake_axes;
    source.joystick_button_state = fake_joy_state;
    // The reading gets a pointer into this fixture object, so TearDown has to replace it before
    // the object is destroyed.
    controls_set_input_source(&source);
    // Tests write bindings straight into these tables. Starting over from the layouts keeps one
    // test's keys out of the next.
    kc_keyboard = Kc_keyboard_layout;
    kc_joystick = Kc_joystick_layout;
    kc_mouse = Kc_mouse_layout;
    std::memcpy(Kconfig_settings, default_kconfig_settings, sizeof Kconfig_settings);
    Config_control_type = 0;
    // Must come after the settings and the control type are in place, since it loads the tables
    // from them. The joystick test changes the type and so calls it again.
    kc_tables_load_settings();
    std::memset(&Current_controls, 0, sizeof Current_controls);
    Cruise_throttle = 0;
    Joystick_last_read_time = 0;
    Last_frame_time = FT;
    Player_dying = 0;
    Player_num = 0;
    Player_records[0] = player{};
    timer_set_clock(clock);
  }
  void TearDown() override {
    controls_set_input_source(nullptr);
    timer_set_clock(nullptr);
    Config_control_type = 0;
    Player_dying = 0;
  }
  // A key held for the whole frame.
  static void hold(int key, fix time = FT) {
    // A poll spends the held time but not the down flag, so a key meant to stay held over several
    // frames needs hold() before each poll.
    Fake.held[static_cast<size_t>(key)] = time;
    Fake.down[static_cast<size_t>(key)] = 1;
  }
  // Leaves the down flag alone: a press by itself raises a button's count while its state stays 0.
  static void press(int key, int n = 1) { Fake.presses[static_cast<size_t>(key)] = n; }
  // Each reading is 50 ms after the last. Clock_ms is not reset between tests, so it is well past
  // the zero that SetUp puts in Joystick_last_read_time.
  static uint32_t clock() { return Clock_ms += 50; }
  static inline uint32_t Clock_ms = 1000;
  control_input_source source;
  const control_state& c = Current_controls;
};

// The record's layout: six fix durations, then fourteen bytes, 38 in all.
TEST(ControlState, ThirtyEightPackedBytes) {
  // Six 4-byte durations and fourteen bytes make 38. With ordinary 4-byte alignment the size would
  // round up to 40, so this fails if the packing is lost.
  EXPECT_EQ(sizeof(control_state), 38u);
  EXPECT_EQ(sizeof Current_controls, 38u);
  EXPECT_EQ(offsetof(control_state, forward_thrust_time), 20u);
  EXPECT_EQ(offsetof(control_state, rear_view_down_count), 24u);
  EXPECT_EQ(offsetof(control_state, automap_state), 33u);
  EXPECT_EQ(offsetof(control_state, headlight_count), 37u);
}

TEST_F(Controls, HoldingPitchForwardRampsUpToTheClamp) {
  for (int frame = 1; frame <= 10; frame++) {
    hold(KEY_UP);
    controls_poll();
    // Steps of 204 reach 1632 on frame 8, still under the limit of 1638. Frame 9 would give 1836,
    // so the clamp first acts there and frame 10 shows that it holds.
    EXPECT_EQ(c.pitch_time, std::min(frame * (FT / 16), FT / 2)) << "frame " << frame;
  }
  EXPECT_EQ(c.pitch_time, FT / 2);
  // A frame without the key restarts the ramp.
  Fake.down = {};
  controls_poll();
  EXPECT_EQ(c.pitch_time, 0);
  hold(KEY_PAD8);
  controls_poll();
  EXPECT_EQ(c.pitch_time, FT / 16);
  // The other way starts again from one step.
  hold(KEY_DOWN);
  // KEY_PAD8 is still marked down here, but its held time went in the previous poll, so only
  // KEY_DOWN has time to give.
  controls_poll();
  EXPECT_EQ(c.pitch_time, -FT / 16);
}

TEST_F(Controls, DurationsByTheBindingsWithSlideAndBankReRouting) {
  struct case_t {
    const char* name;
    std::vector<int> keys;
    fix pitch, vertical, heading, sideways, bank, forward;
  };
  // A turn key gives an eighth of its held time as heading, but the whole of it once re-routed to
  // sliding or banking: 409 against 3276 for a full frame.
  const case_t cases[] = {
      {"turn left", {KEY_LEFT}, 0, 0, -FT / 8, 0, 0, 0},
      {"turn right on the pad", {KEY_PAD6}, 0, 0, FT / 8, 0, 0, 0},
      {"bank on turns into banking", {KEY_LEFT}, 0, 0, 0, 0, FT, 0},
      {"slide on turns into sliding", {KEY_LALT, KEY_LEFT}, 0, 0, 0, -FT, 0, 0},
      {"slide on pitches into vertical", {KEY_LALT, KEY_UP}, 0, FT, 0, 0, 0, 0},
      {"slide keys", {KEY_PAD1, KEY_PADMINUS}, 0, FT, 0, -FT, 0, 0},
      {"bank keys", {KEY_E}, 0, 0, 0, 0, -FT, 0},
      {"both accelerate keys clamp to the frame", {KEY_A, KEY_W}, 0, 0, 0, 0, 0, FT},
      {"reverse", {KEY_Z}, 0, 0, 0, 0, 0, -FT},
  };
  for (const case_t& k : cases) {
    // Clears the down flags of the case before. Otherwise the left Alt of a slide case would still
    // re-route the keys of the cases after it.
    SetUp();
    // The item after KC_ACCELERATE is the second key for the same action. With A and W both held
    // the sum is 2 x FT, which must come out as FT.
    kc_keyboard[KC_ACCELERATE + 1].value = KEY_W;
    if (std::string(k.name) == "bank on turns into banking") {
      kc_keyboard[KC_BANK_ON].value = KEY_LSHFT;
      hold(KEY_LSHFT);
    }
    for (int key : k.keys) hold(key);
    controls_poll();
    EXPECT_EQ(c.pitch_time, k.pitch) << k.name;
    EXPECT_EQ(c.vertical_thrust_time, k.vertical) << k.name;
    EXPECT_EQ(c.heading_time, k.heading) << k.name;
    EXPECT_EQ(c.sideways_thrust_time, k.sideways) << k.name;
    EXPECT_EQ(c.bank_time, k.bank) << k.name;
    EXPECT_EQ(c.forward_thrust_time, k.forward) << k.name;
  }
}

TEST_F(Controls, CruiseGivesThrustOnlyWithoutAThrustKey) {
  kc_keyboard[KC_CRUISE_FASTER].value = KEY_1;
  kc_keyboard[KC_CRUISE_SLOWER].value = KEY_2;
  kc_keyboard[KC_CRUISE_OFF].value = KEY_3;
  hold(KEY_1);
  controls_poll();
  // A cruise key held for the whole frame moves the throttle by 5, and for half the frame by 2.5:
  // the step follows the held share of the frame.
  EXPECT_EQ(Cruise_throttle, 5 * F1_0);
  // The throttle works as a percentage of the frame time: 5 x 3276 = 16380, and 16380 / 100 gives
  // 163.
  EXPECT_EQ(c.forward_thrust_time, fix_mul(5 * F1_0, FT) / 100);
  hold(KEY_1);
  hold(KEY_Z, FT / 2);
  controls_poll();
  // The throttle still climbs while the reverse key overrides its thrust, so cruise would resume
  // at the new setting once the key is let go.
  EXPECT_EQ(Cruise_throttle, 10 * F1_0);
  EXPECT_EQ(c.forward_thrust_time, -FT / 2) << "a thrust key wins over cruise";
  hold(KEY_2, FT / 2);
  controls_poll();
  EXPECT_EQ(Cruise_throttle, 10 * F1_0 - 5 * F1_0 / 2);
  // The throttle stays within 0..100.
  hold(KEY_1, 30 * FT);
  controls_poll();
  // 7.5 from before plus 30 x 5 would be 157.5, so the upper limit has to act.
  EXPECT_EQ(Cruise_throttle, 100 * F1_0);
  press(KEY_3);
  controls_poll();
  EXPECT_EQ(Cruise_throttle, 0);
  hold(KEY_2);
  controls_poll();
  EXPECT_EQ(Cruise_throttle, 0);
  Cruise_throttle = 40 * F1_0;
  cruise_speed_reset();
  EXPECT_EQ(Cruise_throttle, 0);
}

TEST_F(Controls, ADeadShipKeepsOnlyPitchHeadingBankAutomapAndCruise) {
  Player_dying = 1;
  kc_keyboard[KC_CRUISE_FASTER].value = KEY_1;
  for (int key : {KEY_UP, KEY_RIGHT, KEY_Q, KEY_A, KEY_PAD1, KEY_PADMINUS, KEY_1, KEY_LCTRL})
    hold(key);
  press(KEY_LCTRL);
  press(KEY_TAB, 2);
  Fake.down[KEY_TAB] = 1;
  controls_poll();
  EXPECT_EQ(c.pitch_time, FT / 16);
  EXPECT_EQ(c.heading_time, FT / 8);
  EXPECT_EQ(c.bank_time, FT);
  EXPECT_EQ(c.vertical_thrust_time, 0);
  EXPECT_EQ(c.sideways_thrust_time, 0);
  // KEY_A is held as well and would give the full FT on a living ship. The small value shows that
  // its time was dropped while the cruise share was still added.
  EXPECT_EQ(c.forward_thrust_time, fix_mul(5 * F1_0, FT) / 100) << "only the cruise";
  EXPECT_EQ(c.fire_primary_down_count, 0);
  // The fire key is both pressed and down, so the count and the state each have to be suppressed.
  EXPECT_EQ(c.fire_primary_state, 0);
  EXPECT_EQ(c.automap_down_count, 2);
  EXPECT_EQ(c.automap_state, 1);
  EXPECT_EQ(Cruise_throttle, 5 * F1_0);
}

TEST_F(Controls, ButtonsCountPressesOfBothKeysAndTheirStates) {
  press(KEY_LCTRL, 2);
  press(KEY_RCTRL, 1);
  Fake.down[KEY_RCTRL] = 1;
  press(KEY_SPC);
  press(KEY_F, 3);
  press(KEY_B);
  press(KEY_R);
  Fake.down[KEY_S] = 1;
  press(KEY_COMMA, 2);
  press(KEY_PERIOD);
  press(KEY_H);
  controls_poll();
  EXPECT_EQ(c.fire_primary_down_count, 3);
  EXPECT_EQ(c.fire_primary_state, 1);
  EXPECT_EQ(c.fire_secondary_down_count, 1);
  EXPECT_EQ(c.fire_secondary_state, 0);
  EXPECT_EQ(c.fire_flare_down_count, 3);
  EXPECT_EQ(c.drop_bomb_down_count, 1);
  EXPECT_EQ(c.rear_view_down_count, 1);
  EXPECT_EQ(c.afterburner_state, 1);
  EXPECT_EQ(c.cycle_primary_count, 2);
  EXPECT_EQ(c.cycle_secondary_count, 1);
  EXPECT_EQ(c.headlight_count, 1);
  // Counts are 8-bit and wrap.
  press(KEY_LCTRL, 200);
  press(KEY_RCTRL, 100);
  controls_poll();
  // 300 - 256 = 44. The count is also set anew each poll: had the 3 from the first poll stayed in,
  // the result would be 47.
  EXPECT_EQ(c.fire_primary_down_count, 44);
}

TEST_F(Controls, UnboundItemsReadNothingWhateverKey255Does) {
  for (kc_item& it : kc_keyboard) it.value = KC_UNBOUND;
  hold(255);
  press(255, 4);
  controls_poll();
  control_state zero{};
  // Comparing raw bytes is sound because the record is packed and has no padding with undefined
  // contents.
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof zero), 0);
  EXPECT_TRUE(Fake.log.empty()) << Fake.log.front();
}

TEST_F(Controls, EachKeyIsAskedOnceAFrameInTheReadingsOrder) {
  // One key bound to two actions drives both: its held time is asked once
  // and serves each binding.
  kc_keyboard[KC_SLIDE_UP].value = KEY_A;
  hold(KEY_A);
  controls_poll();
  EXPECT_EQ(c.vertical_thrust_time, FT);
  EXPECT_EQ(c.forward_thrust_time, FT);

  // With the default keys and nothing pressed, the queries of a frame.
  SetUp();
  controls_poll();
  auto held = [](int k) { return kvx_test::numbered("held ", k); };
  auto count = [](int k) { return kvx_test::numbered("count ", k); };
  const std::vector<std::string> order = {
      held(KEY_UP),       held(KEY_PAD8),    held(KEY_DOWN),    held(KEY_PAD2),    // pitch
      held(KEY_PADMINUS), held(KEY_PADPLUS),                                       // vertical
      held(KEY_LEFT),     held(KEY_PAD4),    held(KEY_RIGHT),   held(KEY_PAD6),    // heading
      held(KEY_PAD1),     held(KEY_PAD3),                                          // sideways
      held(KEY_Q),        held(KEY_PAD7),    held(KEY_E),       held(KEY_PAD9),    // bank
      held(KEY_A),        held(KEY_Z),                                             // forward
      count(KEY_H),       count(KEY_COMMA),  count(KEY_PERIOD), count(KEY_LCTRL),  // buttons
      count(KEY_RCTRL),   count(KEY_SPC),    count(KEY_F),      count(KEY_B),
      count(KEY_R),       count(KEY_TAB),  // automap
  };
  // Comparing the whole list catches an extra, missing or repeated question as well as a changed
  // order.
  EXPECT_EQ(Fake.log, order);

  // Slide and bank both on: the turn keys are asked once, for sliding, and
  // the same answer banks.
  SetUp();
  kc_keyboard[KC_BANK_ON].value = KEY_LSHFT;
  hold(KEY_LSHFT);
  hold(KEY_LALT);
  hold(KEY_LEFT);
  controls_poll();
  EXPECT_EQ(c.sideways_thrust_time, -FT);
  EXPECT_EQ(c.bank_time, FT);
  int asked = 0;
  for (const std::string& q : Fake.log) asked += q == held(KEY_LEFT);
  EXPECT_EQ(asked, 1);
}

TEST_F(Controls, TheDeleteKeyStopsEverything) {
  hold(KEY_A);
  hold(KEY_UP);
  press(KEY_LCTRL);
  Fake.down[KEY_DEL] = 1;
  controls_poll();
  control_state zero{};
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof zero), 0);
}

TEST_F(Controls, AJoystickAxisPitchesBySensitivityAndInvertBox) {
  Config_control_type = 1;
  kc_tables_load_settings();  // pitch on axis 1, turn on axis 0
  // SetUp does not touch the sensitivity, so the test sets it here and puts it back at the end.
  Config_stick_sensitivity = 8;
  Fake.raw_axes[1] = 138 * 256;  // past the dead zone of 10: (138 - 10) x 128 / 118
  // 16384 / 118 gives 138, which is above 128, so t comes to 138 x 3276 / 128 = 3531, more than a
  // whole frame. Both pitch checks below therefore end at the clamp of 1638.
  const int v = (128 * 128) / 118;
  controls_poll();
  const fix t = static_cast<fix>(int64_t{v} * FT / 128);
  EXPECT_EQ(Joystick_axis_times[1], t);
  EXPECT_EQ(c.pitch_time, std::max(-t, -FT / 2));
  // The item after the pitch axis is its invert box, and 1 flips the sign of the pitch.
  kc_joystick[KCD_PITCH_AXIS + 1].value = 1;
  Current_controls = {};
  controls_poll();
  EXPECT_EQ(c.pitch_time, std::min(t, FT / 2)) << "inverted";
  // Within the dead zone nothing moves.
  Fake.raw_axes[1] = 9 * 256;
  Current_controls = {};
  controls_poll();
  EXPECT_EQ(c.pitch_time, 0);
  // A joystick button: fire primary on button 0.
  Fake.joy_down[0] = 1;
  controls_poll();
  EXPECT_EQ(c.fire_primary_state, 1);
  EXPECT_EQ(kc_joystick_is_bank_button(0), 0);
  kc_joystick[KCD_BANK_LEFT].value = 0;
  EXPECT_EQ(kc_joystick_is_bank_button(0), 1);
  // Items without a button hold KC_UNBOUND too, so asking about that value must not count as a
  // match with one of them.
  EXPECT_EQ(kc_joystick_is_bank_button(KC_UNBOUND), 0);
  Config_stick_sensitivity = 8;
}

TEST_F(Controls, ToggleBombSwitchesToTheOtherMineWhenThereIsOne) {
  kc_keyboard[KC_TOGGLE_BOMB].value = KEY_X;
  player& p = Player_records[0];
  struct toggle_case {
    int proximity, smart, prefers_smart, after;
  };
  // The preference flips only when the other kind is in stock. With 3 and 2 it goes both ways, and
  // with one kind at zero it stays as it was.
  const toggle_case cases[] = {
      {0, 0, 0, 0},  // no bombs at all
      {3, 2, 0, 1},  // to smart mines
      {3, 2, 1, 0},  // back to proximity bombs
      {3, 0, 0, 0},  // no smart mines to switch to
      {0, 4, 1, 1},  // no proximity bombs to switch to
  };
  for (const toggle_case& t : cases) {
    p.secondary_ammo[2] = static_cast<uint16_t>(t.proximity);
    p.secondary_ammo[7] = static_cast<uint16_t>(t.smart);
    Secondary_key_prefers_super[2] = static_cast<uint8_t>(t.prefers_smart);
    press(KEY_X);
    controls_poll();
    EXPECT_EQ(Secondary_key_prefers_super[2], t.after);
  }
  // SetUp does not reset this preference, so it is cleared here for later tests.
  Secondary_key_prefers_super[2] = 0;
}

TEST_F(Controls, KeyForControl) {
  EXPECT_EQ(kc_key_for_control(KC_FIRE_FLARE), KEY_F);
  EXPECT_EQ(kc_key_for_control(KC_BANK_ON), KC_UNBOUND);
  EXPECT_EQ(kc_key_for_control(-1), KC_UNBOUND);
  // The item numbers run from 0 to NUM_KEY_CONTROLS - 1, so this is the first one past the end.
  EXPECT_EQ(kc_key_for_control(NUM_KEY_CONTROLS), KC_UNBOUND);
}

}  // namespace
