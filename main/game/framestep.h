#pragma once
// The frame step: one game frame. The player's timers, the picture of the
// world as the previous frame left it, the wait for the frame-rate cap and
// the frame time, the controls and keys, the game clock, then the world
// moved by that frame time: the exit sequence, or the objects, robots,
// weapons, walls, triggers and lights. Also the small per-frame services of
// the player's ship that the step calls and the fire-readiness tests.
#include "main/mine/object.h"
#include "support/fix.h"

// Primary and secondary shots still to fire.
extern int Primary_fire_count;
extern int Secondary_fire_count;
// Earliest game times of the next shots (the firing code sets them).
extern fix Next_primary_fire_time;
extern fix Next_secondary_fire_time;
extern fix Flare_next_fire_time;
// The charge cannon (primary slot 4): its charge, the game time its shot
// leaves (0 none), its last and next charging sound.
extern fix Charge_cannon_charge;
extern fix Charge_cannon_release_time;
extern fix Charge_cannon_sound_time;
extern fix Charge_cannon_next_sound_time;
// The headlight went out once for low energy.
extern int Headlight_low_energy_off;
// The afterburner control state and fuel seen in the last frame.
extern int Afterburner_sound_state;
extern fix Afterburner_sound_charge;

// The game clock wraps to the frame time past this (32167.0 s).
inline constexpr fix GAME_TIME_LIMIT = 0x7da70000;

// One game frame. With render 0 no frame is drawn; with read 0 the control
// record is cleared instead of read. Game over, the end of the game and the
// end of demo playback leave it through the restart point.
void game_frame_step(int render, int read);

// 1 when the primary may fire: GameTime has reached the next fire time (or
// that lies 2.0 s or more ahead); 0 while the player is dying.
int primary_fire_ready();
// 1 unless the next secondary fire time lies strictly within the next 5.0 s.
int secondary_fire_ready();
// 0 while the next flare lies strictly within the next 2.0 s; otherwise
// books the next flare (0.25 s on, 2.0 s when the energy is short of a
// flare's cost) and returns 1.
int flare_fire_ready();

void cloak_timeout_frame();
void invulnerability_timeout_frame();
void afterburner_sound_frame();
void ambient_sound_frame();
void primary_fire_request_frame();
void powerup_pickup_frame();
// Picks the powerup up when the ship is close enough and it is not dying.
void powerup_pickup_check(object* ship, int objnum);
