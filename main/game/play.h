#pragma once
// The play loop: what the main loop runs while Main_loop_mode is
// MAIN_MODE_GAME. A level has been loaded already by what chose the game;
// game_play sets the screen and the game state up, then runs one frame
// step per pass and between frames serves the options menu, the automap
// and the request to leave.
//
// The restart point: every way out of a running game (leaving it, game
// over, its end, the end of demo playback) sets Main_loop_mode and jumps to
// the restart point, abandoning every function between the play loop and
// the jumping code. The jump is the exception restart_point, thrown by
// restart_point_jump and caught by the play loop, whose landing cleans up
// (and may jump once more, from demo_stop_playback), and by the main loop
// outside a game. It is the one exception the game throws.
#include <cstdint>

#include "main/mine/object.h"

struct restart_point {};

// Set by the key handlers during a frame, cleared at each pass.
extern int Automap_requested;
extern int Options_requested;
// Read by the menu framework: 0 during play, 4 while the leave-game box is
// up.
extern uint8_t Menu_context;
inline constexpr uint8_t MENU_CONTEXT_LEAVE_GAME = 4;
// Bit SUSPEND_ROBOTS stops robot makers and robots.
extern int Game_suspend_flags;
inline constexpr int SUSPEND_ROBOTS = 1;

// Jumps to the restart point. Main_loop_mode says where play goes next.
[[noreturn]] void restart_point_jump();

// Forgets every key, button and mouse movement not yet read, and the
// controls of the frame (before and after a screen takes over the
// keyboard).
void inputs_flush();
// Flying control, physics movement, no velocity, thrust or rotation.
void player_object_reset_motion(object* obj);
// The set-up at each entry of the play loop.
void game_setup();
// Runs play until it ends; returns to the main loop after the landing.
void game_play();
// The frame step the play loop calls; game_frame_step unless a test gives
// another (null puts it back).
void game_play_set_frame_step(void (*step)(int render, int read));
