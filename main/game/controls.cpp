// The per-frame control reading.
#include "main/game/controls.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/game/config.h"
#include "main/game/gamekeys.h"
#include "main/game/gametime.h"
#include "main/game/kconfig.h"
#include "main/game/player.h"
#include "main/render/hud.h"
#include "main/weapons/select.h"
#include "platform/digi.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "support/args.h"
#include "support/console.h"

// These globals and the frame's device record feed controls_poll, which rebuilds Current_controls
// from scratch on each call. It clears the cached answers, reads joystick and mouse into Dev, then
// sums keys, axes and buttons for each movement through the binding tables. Device access goes
// through Input, so another source can stand in for the platform. Cruise_throttle and the joystick
// axis times last between calls, while pitch and heading continue from the previous record. The
// limits are applied at the end, once every contribution has been added.
uint8_t Config_stick_sensitivity = 8;
control_state Current_controls;
fix Cruise_throttle;
int Dump_movie_frames;
fix Joystick_axis_times[4];
fix Joystick_last_read_time;
int External_controller_present;

namespace {

// Axes are read again after this long (0.025 s).
constexpr fix JOYSTICK_READ_INTERVAL = 1638;
// Dead zones are measured on the scaled axis value, where 128 is full deflection.
constexpr int JOYSTICK_DEAD_ZONE = 10;
constexpr int JOYSTICK_THROTTLE_DEAD_ZONE = 20;
constexpr int SOUND_BAD_SELECTION = 156;
constexpr int SOUND_GOOD_SELECTION_SECONDARY = 154;
constexpr int SECONDARY_SLOT_PROXIMITY = 2;
constexpr int SECONDARY_SLOT_SMART_MINE = 7;

// Reports zero for all four axes, whatever the stub does.
void platform_read_axes(int raw[4]) {
  for (int i = 0; i < 4; i++) raw[i] = 0;
  joystick_read_axes_stub(0xf);
}
void platform_set_button(int button, int state, fix time) {
  joystick_set_button_stub(button, state, time, 0);
}
void platform_mouse_delta(int* dx, int* dy, int* dz) { mouse_get_delta_xyz_stub(dx, dy, dz); }
// The stub fills an array of INPUT_READINGS entries, so it needs a full-size buffer even though
// only the first two are passed on.
void platform_mouse_inputs(int readings[2]) {
  int all[INPUT_READINGS];
  input_read_stub(all);
  readings[0] = all[0];
  readings[1] = all[1];
}
uint32_t platform_mouse_buttons() { return static_cast<uint32_t>(Mouse_state.buttons); }
// The range check keeps a code outside the table from indexing past Keys_pressed; such a key
// counts as up.
int platform_key_down(int scan_code) {
  return scan_code >= 0 && scan_code < KEY_CODES ? Keys_pressed[scan_code] : 0;
}

// Never null: controls_set_input_source puts the platform's table in place of a null pointer.
const control_input_source* Input = &Control_platform_inputs;

// The answers of this frame to the queries that report what happened since
// they were last asked (a key's held time and press count, a device
// button's): each is asked once, the first time a binding needs it, and
// that answer serves every binding of the frame.
template <typename T>
struct frame_answers {
  std::array<T, 256> value;
  std::array<uint8_t, 256> asked;
  // code must be 0..255, as nothing here checks it. The query runs only on the first request after
  // forget; a second direct query could find the held time or count already used up.
  T get(int code, T (*query)(int)) {
    if (!asked[code]) {
      asked[code] = 1;
      value[code] = query(code);
    }
    return value[code];
  }
  // Clearing the marks is enough, since a stale value is overwritten before it is returned.
  void forget() { asked.fill(0); }
};
// Keys, joystick buttons and mouse buttons need tables of their own because their numbers overlap.
frame_answers<fix> Key_held, Joy_time, Mouse_time;
frame_answers<int> Key_count, Joy_count, Mouse_count;

// The unbound test comes first, so KC_UNBOUND is never looked up as if it were a real key.
fix held(int scan_code) {
  return scan_code == KC_UNBOUND ? 0 : Key_held.get(scan_code, Input->key_held_time);
}
int count(int scan_code) {
  return scan_code == KC_UNBOUND ? 0 : Key_count.get(scan_code, Input->key_press_count);
}
// Asked afresh each time: this is the present state, which asking does not use up. The result is 0
// or 1.
int down(int scan_code) { return scan_code == KC_UNBOUND ? 0 : Input->key_down(scan_code) != 0; }

// An action's two keys.
int key1(int action) { return kc_keyboard[action].value; }
// The two bindings of an action are neighbours in the table, so action must be the index of the
// first one.
int key2(int action) { return kc_keyboard[action + 1].value; }
// The times add up, so two keys held for the whole frame give twice the frame time; controls_poll
// limits the total later.
fix held_both(int action) {
  const fix a = held(key1(action));
  return a + held(key2(action));
}
// held / divisor of each key, divided key by key.
fix held_both_div(int action, int divisor) {
  // Dividing each key first drops two remainders: 15 and 15 divided by 16 give 0, while their sum
  // 30 would give 1.
  const fix a = held(key1(action)) / divisor;
  return a + held(key2(action)) / divisor;
}
int count_both(int action) {
  const int a = count(key1(action));
  return a + count(key2(action));
}
int down_either(int action) { return down(key1(action)) || down(key2(action)); }

// The devices of this frame.
struct device_frame {
  int control_type;
  int joystick;  // present
  int mouse;     // present
  std::array<fix, KC_MOUSE_AXES> mouse_axes;
  uint32_t mouse_buttons;
  fix frame_time;
  fix sensitivity;
};
// Must be filled before any of the joystick or mouse helpers below is used, since they test its
// presence flags.
device_frame Dev;

// Joystick items: the axis time of the bound axis, the invert box after the
// axis item, the bound button's held time, count and state.
fix joy_axis(int item) {
  // The bound check keeps an item whose value is not an axis number from indexing past
  // Joystick_axis_times.
  const int v = kc_joystick[item].value;
  return Dev.joystick && v < KC_JOY_AXES ? Joystick_axis_times[v] : 0;
}
int joy_inverted(int item) { return kc_joystick[item + 1].value == 1; }
fix joy_time(int item) {
  const int v = kc_joystick[item].value;
  return Dev.joystick && v != KC_UNBOUND ? Joy_time.get(v, Input->joystick_button_down_time) : 0;
}
int joy_count(int item) {
  const int v = kc_joystick[item].value;
  return Dev.joystick && v != KC_UNBOUND ? Joy_count.get(v, Input->joystick_button_down_count) : 0;
}
int joy_state(int item) {
  const int v = kc_joystick[item].value;
  return Dev.joystick && v != KC_UNBOUND && Input->joystick_button_state(v);
}

fix mouse_axis(int item) {
  const int v = kc_mouse[item].value;
  return Dev.mouse && v < KC_MOUSE_AXES ? Dev.mouse_axes[v] : 0;
}
int mouse_inverted(int item) { return kc_mouse[item + 1].value == 1; }
fix mouse_time(int item) {
  const int v = kc_mouse[item].value;
  return Dev.mouse && v != KC_UNBOUND ? Mouse_time.get(v, Input->mouse_button_down_time) : 0;
}
int mouse_count(int item) {
  const int v = kc_mouse[item].value;
  return Dev.mouse && v != KC_UNBOUND ? Mouse_count.get(v, Input->mouse_button_down_count) : 0;
}
int mouse_state(int item) {
  const int v = kc_mouse[item].value;
  return Dev.mouse && v != KC_UNBOUND && Input->mouse_button_state(v);
}
// Reads the button mask taken at the start of the poll rather than asking the source. The bound on
// v keeps the shift within the mask.
int mouse_bit(int item) {
  const int v = kc_mouse[item].value;
  return Dev.mouse && v < KC_MOUSE_BUTTON_BITS && ((Dev.mouse_buttons >> v) & 1);
}
// Control type 6 reads mouse button times as axes.
fix button_axis(int button) {
  // Shares the Mouse_time answers with mouse_time, so a button that is both bound and used as an
  // axis reports the same time in both places.
  return Dev.control_type == 6 ? Mouse_time.get(button, Input->mouse_button_down_time) : 0;
}

// +value or -value by the sign wanted for an inverted and a plain item.
fix signed_by(fix value, int inverted, int sign_inverted, int sign_plain) {
  return (inverted ? sign_inverted : sign_plain) * value;
}
// S x t / 8 for the rotation axes.
fix scaled(fix t) { return static_cast<fix>(static_cast<int64_t>(Dev.sensitivity) * t / 8); }
// Turns value / divisor into a share of the frame time: 64 of 128 gives half the frame.
// Multiplying first, in 64 bits, keeps the precision.
fix frame_part(int64_t value, int64_t divisor) {
  return static_cast<fix>(value * Dev.frame_time / divisor);
}

// Refreshes Joystick_axis_times and Dev.joystick. Between two reads the earlier axis times stay in
// force.
void read_joystick() {
  const int type = Dev.control_type;
  const fix now = timer_get_fix_seconds();
  // Type 3 is read on every call, so its emulated hat buttons are updated with the current frame
  // time.
  if (now - Joystick_last_read_time >= JOYSTICK_READ_INTERVAL || type == 3) {
    if (type >= 1 && type <= 4) {
      Joystick_last_read_time = now;
      int raw[4];
      Input->joystick_read_axes(raw);
      for (int i = 0; i < 4; i++) {
        if (type == 3 && i == 3) {
          // A four-position hat: its reading picks one emulated button.
          const int maximum = Joystick_calibration[3].maximum;
          // A maximum below 2 gives 0 and avoids a division by zero. Otherwise the reading becomes
          // a percentage: 100 of 200 gives 50, which selects button 11. Above 88 no direction is
          // pressed, and button 0 matches none of the four.
          const int p = maximum < 2 ? 0 : static_cast<int>(int64_t{raw[3]} * 100 / maximum);
          const int button = p > 88 ? 0 : p > 63 ? 7 : p > 39 ? 11 : p < 16 ? 19 : 15;
          // All four are set each time, so the direction pressed before is released when the hat
          // moves.
          for (int b : {7, 11, 15, 19})
            Input->joystick_set_button(b, b == button, b == button ? Dev.frame_time : 0);
          continue;
        }
        int v = joystick_axis_scale(raw[i]);
        // The larger dead zone goes to whichever axis is bound to the throttle, not to a fixed
        // one.
        const int d = i == kc_joystick[KCD_THROTTLE_AXIS].value ? JOYSTICK_THROTTLE_DEAD_ZONE
                                                                : JOYSTICK_DEAD_ZONE;
        // Stretches what lies beyond the dead zone back to the full range, so movement starts from
        // zero instead of jumping. With d = 10, a reading of 69 becomes 59 * 128 / 118 = 64, and
        // 128 stays 128.
        if (v > d)
          v = ((v - d) * 128) / (128 - d);
        else if (v < -d)
          v = ((v + d) * 128) / (128 - d);
        else
          v = 0;
        Joystick_axis_times[i] = frame_part(v, 128);
      }
      Dev.joystick = 1;
    } else {
      // Without a joystick type the axis times are cleared, or the last deflection would keep
      // acting.
      Dev.joystick = 0;
      for (fix& t : Joystick_axis_times) t = 0;
    }
  } else {
    // The clock is a 32-bit fixed-point number that can wrap to negative. Moving the last read
    // time along makes the next read fall due after the usual interval instead of waiting for the
    // clock to catch up.
    if (now < 0 && Joystick_last_read_time >= 0) Joystick_last_read_time = now;
    Dev.joystick = 1;
  }
}

// Clears everything first, so control types without a mouse see zero axes and no buttons.
void read_mouse() {
  Dev.mouse_axes = {};
  Dev.mouse_buttons = 0;
  Dev.mouse = 0;
  if (Dev.control_type == 5) {
    int dx = 0, dy = 0, dz = 0;
    Input->mouse_get_delta(&dx, &dy, &dz);
    // A movement of 35 units sideways or 25 in the second direction counts as one full frame, so
    // dx = 7 gives a fifth of it. The third axis gets a whole frame time per unit.
    Dev.mouse_axes = {frame_part(dx, 35), frame_part(dy, 25), frame_part(dz, 1)};
    Dev.mouse_buttons = Input->mouse_get_buttons();
    Dev.mouse = 1;
  } else if (Dev.control_type == 6) {
    int r[2] = {0, 0};
    Input->mouse_read_inputs(r);
    Dev.mouse_axes = {frame_part(r[0], 128), frame_part(r[1], 128), 0};
    Dev.mouse_buttons = Input->mouse_get_buttons();
    Dev.mouse = 1;
  }
}

// Holding a key keeps the rotation growing: k adds to the last value while
// both have the same sign.
fix accumulate(fix k, fix last) {
  // Releasing the key (k = 0) drops the value to zero at once, and reversing starts again from k.
  // With last = 300, k = 100 gives 400 but k = -100 gives -100.
  if (k == 0 || (k > 0 && last < 0) || (k < 0 && last > 0)) return k;
  return last + k;
}

// Flips which bomb the slot prefers, but only if the other kind is in stock; otherwise the choice
// stays and a message says why.
void toggle_bomb() {
  const player& p = Player_records[Player_num];
  const int smart_chosen = Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY] != 0;
  const int proximity = p.secondary_ammo[SECONDARY_SLOT_PROXIMITY];
  const int smart = p.secondary_ammo[SECONDARY_SLOT_SMART_MINE];
  if (!proximity && !smart) {
    sound_play(SOUND_BAD_SELECTION, F1_0);
    // The test looks at the kind not chosen now: with smart mines chosen, proximity bombs must be
    // in stock to switch.
    hud_message_add("No bombs available!");
  } else if (smart_chosen ? proximity : smart) {
    Secondary_key_prefers_super[SECONDARY_SLOT_PROXIMITY] = smart_chosen ? 0 : 1;
    sound_play(SOUND_GOOD_SELECTION_SECONDARY, F1_0);
  } else {
    sound_play(SOUND_BAD_SELECTION, F1_0);
    hud_message_add("No %s available!", smart_chosen ? "Proximity bombs" : "Smart mines");
  }
}

// Called only while the player is alive; otherwise these fields keep the zeros from the start of
// controls_poll. Sums are cut to 8 bits, so 256 presses would read as 0. Headlight and weapon
// cycling take no mouse input.
void read_buttons(control_state& c) {
  c.afterburner_state = static_cast<uint8_t>(
      down_either(KC_AFTERBURNER) || joy_state(KCD_AFTERBURNER) || mouse_state(KCD_AFTERBURNER));
  c.headlight_count = static_cast<uint8_t>(count_both(KC_HEADLIGHT) + joy_count(KCD_HEADLIGHT));
  c.cycle_primary_count =
      static_cast<uint8_t>(count_both(KC_CYCLE_PRIMARY) + joy_count(KCD_CYCLE_PRIMARY));
  c.cycle_secondary_count =
      static_cast<uint8_t>(count_both(KC_CYCLE_SECONDARY) + joy_count(KCD_CYCLE_SECONDARY));
  c.fire_primary_down_count = static_cast<uint8_t>(
      count_both(KC_FIRE_PRIMARY) + joy_count(KCD_FIRE_PRIMARY) + mouse_count(KCD_FIRE_PRIMARY));
  c.fire_primary_state = static_cast<uint8_t>(
      down_either(KC_FIRE_PRIMARY) || joy_state(KCD_FIRE_PRIMARY) || mouse_state(KCD_FIRE_PRIMARY));
  c.fire_secondary_down_count =
      static_cast<uint8_t>(count_both(KC_FIRE_SECONDARY) + joy_count(KCD_FIRE_SECONDARY) +
                           mouse_count(KCD_FIRE_SECONDARY));
  c.fire_secondary_state =
      static_cast<uint8_t>(down_either(KC_FIRE_SECONDARY) || joy_state(KCD_FIRE_SECONDARY) ||
                           mouse_state(KCD_FIRE_SECONDARY));
  c.fire_flare_down_count = static_cast<uint8_t>(
      count_both(KC_FIRE_FLARE) + joy_count(KCD_FIRE_FLARE) + mouse_count(KCD_FIRE_FLARE));
  c.drop_bomb_down_count = static_cast<uint8_t>(
      count_both(KC_DROP_BOMB) + joy_count(KCD_DROP_BOMB) + mouse_count(KCD_DROP_BOMB));
  c.rear_view_down_count = static_cast<uint8_t>(
      count_both(KC_REAR_VIEW) + joy_count(KCD_REAR_VIEW) + mouse_count(KCD_REAR_VIEW));
  c.rear_view_down_state = static_cast<uint8_t>(
      down_either(KC_REAR_VIEW) || joy_state(KCD_REAR_VIEW) || mouse_state(KCD_REAR_VIEW));

  // Several presses within one frame still switch once, since only a count above zero matters.
  if (count(kc_keyboard[KC_TOGGLE_BOMB].value) > 0) toggle_bomb();
  // Each key transfers for its own held time, so holding both moves energy for the two times
  // added. A key already released by now transfers nothing.
  if (Player_records[Player_num].flags & PLAYER_FLAG_CONVERTER) {
    for (int k : {key1(KC_ENERGY_SHIELD), key2(KC_ENERGY_SHIELD)})
      if (down(k)) energy_to_shield_transfer(held(k));
  }
}

}  // namespace

// Filled by position: the entries must keep the order of the fields in control_input_source.
const control_input_source Control_platform_inputs = {
    key_held_time,
    key_press_count,
    platform_key_down,
    platform_read_axes,
    joystick_button_state,
    joystick_button_down_count,
    joystick_button_down_time,
    platform_set_button,
    platform_mouse_delta,
    platform_mouse_inputs,
    platform_mouse_buttons,
    mouse_button_state_stub,
    mouse_button_down_count_stub,
    mouse_button_down_time_stub,
};

// Keeps the pointer, not a copy, so later changes to the source's table take effect too.
void controls_set_input_source(const control_input_source* source) {
  Input = source ? source : &Control_platform_inputs;
}

void controls_poll() {
  control_state& c = Current_controls;
  // Must be saved before the record is cleared, as accumulate builds on them.
  const fix last_pitch = c.pitch_time;
  const fix last_heading = c.heading_time;
  std::memset(&c, 0, sizeof c);
  for (auto* a : {&Key_held, &Joy_time, &Mouse_time}) a->forget();
  for (auto* a : {&Key_count, &Joy_count, &Mouse_count}) a->forget();

  const fix ft = Last_frame_time;
  // Dev has to be set before the two reads below, which choose the device by its control type and
  // scale by its frame time.
  Dev.control_type = Config_control_type;
  Dev.frame_time = ft;
  Dev.sensitivity = Config_stick_sensitivity;
  read_joystick();
  read_mouse();

  // While slide is on, the pitch controls drive vertical thrust and the turn controls sideways
  // thrust. Bank turns the turn controls into roll. If both are on, the turn controls feed both.
  const int slide_on =
      down_either(KC_SLIDE_ON) || joy_state(KCD_SLIDE_ON) || mouse_bit(KCD_SLIDE_ON);
  const int bank_on = down_either(KC_BANK_ON) || joy_state(KCD_BANK_ON) || mouse_bit(KCD_BANK_ON);
  const int alive = !Player_dying;

  // Pitch.
  if (!slide_on) {
    // A key held for full frames adds a sixteenth of the frame time per call, so at a steady frame
    // rate pitch reaches its limit of half a frame after 8 calls.
    fix k = held_both_div(KC_PITCH_FORWARD, 16);
    k -= held_both_div(KC_PITCH_BACKWARD, 16);
    k += (button_axis(6) - button_axis(5)) / 16;
    c.pitch_time = accumulate(k, last_pitch);
    // Axes are added after accumulate and so act at once. Without a key held they do not build up,
    // because accumulate then drops the last value.
    c.pitch_time +=
        signed_by(scaled(joy_axis(KCD_PITCH_AXIS)), joy_inverted(KCD_PITCH_AXIS), 1, -1);
    c.pitch_time +=
        signed_by(scaled(mouse_axis(KCD_PITCH_AXIS)), mouse_inverted(KCD_PITCH_AXIS), 1, -1);
  }

  // Vertical thrust.
  if (alive) {
    // Summed in a copy: the record's fields are packed.
    fix v = c.vertical_thrust_time;
    // Here the key times count in full, without the division by 16 or the growth used for pitch.
    if (slide_on) {
      v += held_both(KC_PITCH_FORWARD);
      v -= held_both(KC_PITCH_BACKWARD);
      v += signed_by(joy_axis(KCD_PITCH_AXIS), joy_inverted(KCD_PITCH_AXIS), -1, 1);
      v += signed_by(mouse_axis(KCD_PITCH_AXIS), mouse_inverted(KCD_PITCH_AXIS), 1, -1);
      v += button_axis(5) - button_axis(6);
    }
    v += held_both(KC_SLIDE_UP);
    v -= held_both(KC_SLIDE_DOWN);
    v += signed_by(joy_axis(KCD_SLIDE_UD_AXIS), joy_inverted(KCD_SLIDE_UD_AXIS), -1, 1);
    v += joy_time(KCD_SLIDE_UP) - joy_time(KCD_SLIDE_DOWN);
    v += mouse_time(KCD_SLIDE_UP) - mouse_time(KCD_SLIDE_DOWN);
    v += signed_by(mouse_axis(KCD_SLIDE_UD_AXIS), mouse_inverted(KCD_SLIDE_UD_AXIS), -1, 1);
    // These two buttons count at half strength.
    v += button_axis(3) / 2 - button_axis(4) / 2;
    c.vertical_thrust_time = v;
  }

  // Heading.
  if (!slide_on && !bank_on) {
    // Division by 8 instead of 16 suits the doubled limit: heading reaches a full frame time after
    // the same 8 full frames as pitch.
    fix k = -held_both_div(KC_TURN_LEFT, 8);
    k += held_both_div(KC_TURN_RIGHT, 8);
    k += (button_axis(10) - button_axis(9)) / 8;
    c.heading_time = accumulate(k, last_heading);
    c.heading_time +=
        signed_by(scaled(joy_axis(KCD_TURN_AXIS)), joy_inverted(KCD_TURN_AXIS), -1, 1);
    c.heading_time +=
        signed_by(scaled(mouse_axis(KCD_TURN_AXIS)), mouse_inverted(KCD_TURN_AXIS), -1, 1);
  }

  // Sideways thrust.
  if (alive) {
    fix s = c.sideways_thrust_time;
    if (slide_on) {
      s -= held_both(KC_TURN_LEFT);
      s += held_both(KC_TURN_RIGHT);
      s += signed_by(joy_axis(KCD_TURN_AXIS), joy_inverted(KCD_TURN_AXIS), -1, 1);
      s += signed_by(mouse_axis(KCD_TURN_AXIS), mouse_inverted(KCD_TURN_AXIS), -1, 1);
      s += button_axis(10) - button_axis(9);
    }
    s -= held_both(KC_SLIDE_LEFT);
    s += held_both(KC_SLIDE_RIGHT);
    s += signed_by(joy_axis(KCD_SLIDE_LR_AXIS), joy_inverted(KCD_SLIDE_LR_AXIS), 1, -1);
    s += joy_time(KCD_SLIDE_RIGHT) - joy_time(KCD_SLIDE_LEFT);
    s += mouse_time(KCD_SLIDE_RIGHT) - mouse_time(KCD_SLIDE_LEFT);
    s += signed_by(mouse_axis(KCD_SLIDE_LR_AXIS), mouse_inverted(KCD_SLIDE_LR_AXIS), -1, 1);
    c.sideways_thrust_time = s;
  }

  // Bank.
  {
    // Neither dying nor the slide modifier holds back bank, unlike the thrusts and the rotations
    // above.
    fix b = c.bank_time;
    if (bank_on) {
      b += held_both(KC_TURN_LEFT);
      b -= held_both(KC_TURN_RIGHT);
      // The turn axes go through scaled here as they do for heading, while the bank axes further
      // down are added without the sensitivity.
      b += signed_by(scaled(joy_axis(KCD_TURN_AXIS)), joy_inverted(KCD_TURN_AXIS), 1, -1);
      b += signed_by(scaled(mouse_axis(KCD_TURN_AXIS)), mouse_inverted(KCD_TURN_AXIS), -1, 1);
      b += button_axis(10) - button_axis(9);
    }
    b += held_both(KC_BANK_LEFT);
    b -= held_both(KC_BANK_RIGHT);
    b += signed_by(joy_axis(KCD_BANK_AXIS), joy_inverted(KCD_BANK_AXIS), 1, -1);
    b += joy_time(KCD_BANK_LEFT) - joy_time(KCD_BANK_RIGHT);
    b += mouse_time(KCD_BANK_LEFT) - mouse_time(KCD_BANK_RIGHT);
    b += signed_by(mouse_axis(KCD_BANK_AXIS), mouse_inverted(KCD_BANK_AXIS), -1, 1);
    b += button_axis(7) - button_axis(8);
    c.bank_time = b;
  }

  // Forward thrust.
  if (alive) {
    fix f = c.forward_thrust_time;
    f += held_both(KC_ACCELERATE);
    f -= held_both(KC_REVERSE);
    f += signed_by(joy_axis(KCD_THROTTLE_AXIS), joy_inverted(KCD_THROTTLE_AXIS), 1, -1);
    f += joy_time(KCD_ACCELERATE) - joy_time(KCD_REVERSE);
    f += signed_by(mouse_axis(KCD_THROTTLE_AXIS), mouse_inverted(KCD_THROTTLE_AXIS), 1, -1);
    f += mouse_time(KCD_ACCELERATE) - mouse_time(KCD_REVERSE);
    c.forward_thrust_time = f;
  }

  if (alive) read_buttons(c);

  c.automap_down_count = static_cast<uint8_t>(count_both(KC_AUTOMAP));
  c.automap_state = static_cast<uint8_t>(down_either(KC_AUTOMAP));

  // A key held for the whole frame gives 5 * ft / ft, so the throttle rises by 5 percent per call.
  for (int k : {key1(KC_CRUISE_FASTER), key2(KC_CRUISE_FASTER)})
    Cruise_throttle += fix_div(held(k) * 5, ft);
  for (int k : {key1(KC_CRUISE_SLOWER), key2(KC_CRUISE_SLOWER)})
    Cruise_throttle -= fix_div(held(k) * 5, ft);
  if (count_both(KC_CRUISE_OFF) > 0) Cruise_throttle = 0;
  Cruise_throttle = std::clamp(Cruise_throttle, 0, 100 * F1_0);
  // Cruise fills in only when the net thrust is exactly zero, which also happens when forward and
  // reverse cancel out. A throttle of 50 percent gives half the frame time.
  if (c.forward_thrust_time == 0) c.forward_thrust_time = fix_mul(Cruise_throttle, ft) / 100;

  // Only logs; the long frame time is still used as it is.
  if (ft > F1_0) console_print(1, "Bogus frame time of %.2f seconds\n", f2fl(ft));

  // Several keys and devices may together exceed the frame, so the sums are limited here. The
  // limits rely on ft not being negative, since clamp needs its lower bound at or below the upper
  // one.
  c.pitch_time = std::clamp(c.pitch_time, -ft / 2, ft / 2);
  c.vertical_thrust_time = std::clamp(c.vertical_thrust_time, -ft, ft);
  c.heading_time = std::clamp(c.heading_time, -ft, ft);
  c.sideways_thrust_time = std::clamp(c.sideways_thrust_time, -ft, ft);
  c.bank_time = std::clamp(c.bank_time, -ft, ft);
  c.forward_thrust_time = std::clamp(c.forward_thrust_time, -ft, ft);

  // Comes last so that it wipes everything gathered above. Pitch and heading then start from zero
  // on the next call, but a change to Cruise_throttle remains.
  if (down(KEY_DEL)) std::memset(&c, 0, sizeof c);
}

void cruise_speed_reset() { Cruise_throttle = 0; }

// The first test matters: without it an unbound button would match a bank item that is itself
// unbound.
int kc_joystick_is_bank_button(int button) {
  return button != KC_UNBOUND && (kc_joystick[KCD_BANK_LEFT].value == button ||
                                  kc_joystick[KCD_BANK_RIGHT].value == button);
}

int kc_mouse_is_bank_button(int button) {
  return button != KC_UNBOUND &&
         (kc_mouse[KCD_BANK_LEFT].value == button || kc_mouse[KCD_BANK_RIGHT].value == button);
}

// Returns the key of that one item; an action's second key has to be asked for by its own index.
int kc_key_for_control(int item) {
  if (item < 0 || item >= NUM_KEY_CONTROLS) return KC_UNBOUND;
  const int k = kc_keyboard[item].value;
  console_print(2, "Returning %c!\n", k != KC_UNBOUND ? key_to_ascii(k) : ' ');
  return k;
}

void external_controller_init(int interrupt, int address) {
  char name[64] = "External Controller";
  // An option given as the last argument has no value after it, so the default name stays.
  if (int i = args_find("-xname"); i > 0 && i + 1 < Num_args) {
    // Names longer than 63 characters are cut. "My_Stick" is shown as "My Stick", since
    // underscores stand for blanks on the command line.
    std::snprintf(name, sizeof name, "%s", Args[i + 1]);
    for (char* p = name; *p; p++)
      if (*p == '_') *p = ' ';
  }
  int version = 0;
  // Stays 0 without the option, and text that is not a number also gives 0.
  if (int i = args_find("-xver"); i > 0 && i + 1 < Num_args) version = std::atoi(Args[i + 1]);
  External_controller_present = 1;
  // The address passes through unsigned first, so one with its top bit set is not sign-extended
  // when widened to a pointer.
  std::printf("%s int: 0x%x, data: 0x%p, ver:%d\n", name, interrupt,
              reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<unsigned>(address))),
              version);
}
