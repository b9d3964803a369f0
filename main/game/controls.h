#pragma once
// The per-frame control reading: once a frame controls_poll turns what the
// player did since the last frame into Current_controls, through the
// bindings of the key-binding tables (two keys per action, and one joystick
// or mouse item by the pilot's control type). The flight model, the firing
// code, weapon selection, the automap and the rear view read the record.
#include <cstdint>

#include "support/fix.h"

// Multiplier of the joystick and mouse axes, 0..16; 8 leaves them unscaled.
// Stored in the pilot file, set on the control-type menu.
extern uint8_t Config_stick_sensitivity;

// The controls of one frame: durations (fix seconds, signed; pitch at most
// half the frame time, the others at most the frame time) and the presses
// and states of the buttons. Counts are 8-bit and wrap.
// Packed: 38 bytes, the fix fields at 0..20 and the bytes from 24 on, with
// no padding after them.
struct __attribute__((packed)) control_state {
  fix pitch_time;            // positive: pitch forward
  fix vertical_thrust_time;  // positive: slide up
  fix heading_time;          // positive: turn right
  fix sideways_thrust_time;  // positive: slide right
  fix bank_time;             // positive: bank left
  fix forward_thrust_time;   // positive: accelerate
  uint8_t rear_view_down_count;
  uint8_t rear_view_down_state;
  uint8_t fire_primary_down_count;
  uint8_t fire_primary_state;
  uint8_t fire_secondary_state;
  uint8_t fire_secondary_down_count;
  uint8_t fire_flare_down_count;
  uint8_t drop_bomb_down_count;
  uint8_t automap_down_count;
  uint8_t automap_state;
  uint8_t afterburner_state;  // 1 while held
  uint8_t cycle_primary_count;
  uint8_t cycle_secondary_count;
  uint8_t headlight_count;
};
static_assert(sizeof(control_state) == 38, "the control record is 38 bytes");

extern control_state Current_controls;

// The cruise throttle in percent, 0..100.0: the forward speed the cruise
// keys set, used while no thrust key is held.
extern fix Cruise_throttle;
// Movie frames are being saved to files.
extern int Dump_movie_frames;
// The last reading of the four joystick axes as seconds of the frame, and
// when they were read.
extern fix Joystick_axis_times[4];
extern fix Joystick_last_read_time;

// Where controls_poll reads the player's inputs. The keyboard's held time
// and press count report what happened since they were last asked for that
// key; controls_poll asks each key at most once a frame and uses that
// answer wherever the key is bound. The joystick and mouse entries stand for
// the platform's, which report no device on the phone.
struct control_input_source {
  fix (*key_held_time)(int scan_code);
  int (*key_press_count)(int scan_code);
  int (*key_down)(int scan_code);
  // The four raw axis readings (the platform scales them by 1/256).
  void (*joystick_read_axes)(int raw[4]);
  int (*joystick_button_state)(int button);
  int (*joystick_button_down_count)(int button);
  fix (*joystick_button_down_time)(int button);
  void (*joystick_set_button)(int button, int state, fix time);
  void (*mouse_get_delta)(int* dx, int* dy, int* dz);
  // Control type 6's two readings.
  void (*mouse_read_inputs)(int readings[2]);
  // Bit n set while mouse button n is held.
  uint32_t (*mouse_get_buttons)();
  int (*mouse_button_state)(int button);
  int (*mouse_button_down_count)(int button);
  fix (*mouse_button_down_time)(int button);
};
// The platform's inputs.
extern const control_input_source Control_platform_inputs;
// Makes controls_poll read from the source (null: the platform's). The
// source must outlive its use.
void controls_set_input_source(const control_input_source* source);

// Fills Current_controls for this frame from the bindings and the frame
// time Last_frame_time. Pitch and heading carry over from the last frame
// (holding a key makes them grow up to the clamp); while the player is
// dying only pitch, heading, bank, the automap and cruise follow the
// controls. While the DEL key is down the record stays clear.
void controls_poll();
// Cruise_throttle := 0 (whenever the ship is put at its start).
void cruise_speed_reset();
// 1 when the joystick / mouse button is bound to bank left or bank right.
int kc_joystick_is_bank_button(int button);
int kc_mouse_is_bank_button(int button);
// The scan code bound to that keyboard item (0..56; KC_UNBOUND for an item
// outside the table or unbound).
int kc_key_for_control(int item);

// Starts the external controller of "-xcontrol" (interrupt number, data
// address): remembers both and its name ("-xname", every underscore a
// blank; "External Controller" without one) and version ("-xver"), and
// prints them. Nothing else reads the controller.
void external_controller_init(int interrupt, int address);
extern int External_controller_present;
