#pragma once
// In-game keys and commands: the per-frame key dispatch by game state, the
// keys of play, the death and exit sequences and demo playback, the weapon
// controls, the bomb choice, the side-window cycle and the energy-to-shield
// transfer.
#include "support/fix.h"

// The view of each cockpit side window: 0 none, 1 guide-bot, 2 rear,
// 4 marker; and the marker each window shows (-1 none). Stored in the pilot
// file.
extern int Cockpit_window_views[2];
extern int Cockpit_window_markers[2];
inline constexpr int WINDOW_VIEW_NONE = 0;
inline constexpr int WINDOW_VIEW_GUIDE_BOT = 1;
inline constexpr int WINDOW_VIEW_REAR = 2;
inline constexpr int WINDOW_VIEW_MARKER = 4;
// Option of the toggles menu (initially on): shift+digit commands the
// guide-bot.
extern int Escort_hot_keys;
// Set once the first frame after the ship exploded has passed: only then do
// buttons end the death sequence.
extern int Death_skip_armed;
// The moment a demo single-step key was pressed (holding it steps on after
// 1.0 s).
extern fix Demo_step_time;
// GameTime of the last transfer sound.
extern fix Transfer_sound_time;

// The transfer's sound and its limits: energy is never taken below
// TRANSFER_ENERGY_FLOOR, shields never lifted above TRANSFER_SHIELDS_MAX;
// 20 energy a second becomes 10 shields.
inline constexpr int SOUND_ENERGY_TRANSFER = 241;
inline constexpr fix TRANSFER_ENERGY_FLOOR = 100 * F1_0;
inline constexpr fix TRANSFER_SHIELDS_MAX = 200 * F1_0;

// Called by controls_poll while the transfer control is held, with the time
// held in this frame. Refusals are HUD messages.
void energy_to_shield_transfer(fix time);

// Once per frame from the frame step: with no exit sequence the controls of
// the frame (cleared during demo playback and marker input), the rear view,
// the automap request and the weapon controls; the death sequence's skip by
// buttons; the demo's held VCR keys; then every key in the key buffer to
// the handlers of the state, the debug keys last.
void game_controls_frame();
// The weapon controls of the frame: one flare, secondary shots (one a
// frame), the cycle keys, the headlight, the bomb drops.
void weapon_keys_frame();
// The secondary slot a bomb drop uses (2 proximity, 7 smart mine): the
// remembered choice while the player has that kind or none of the other,
// else the other kind, which becomes the choice.
int bomb_kind_select();

// The key handlers. game_keys returns 1 after a key that changed the screen
// layout (the pause screen redraws its box then), else 0.
void death_keys(int key);
void endlevel_keys(int key);
void demo_playback_keys(int key);
void demo_vcr_frame();
int game_keys(int key);
void weapon_select_keys(int key);
// Side window 0 (left) or 1 (right): none -> rear -> guide-bot (while one
// exists, else none) -> none; a marker stays. Writes the pilot file.
void cockpit_window_cycle(int window);
