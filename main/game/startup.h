#pragma once
// The game's start-up and its small services (the process exit, the warning
// box of play).
#include <cstdint>

#include "support/console.h"
#include "support/fix.h"

inline constexpr int MAIN_MODE_QUIT = 0;
inline constexpr int MAIN_MODE_MENU = 1;
inline constexpr int MAIN_MODE_GAME = 2;
// The editor's mode: the play loop and the screen code test it; nothing
// here sets it.
inline constexpr int MAIN_MODE_EDITOR = 3;

inline constexpr int GAME_MODE_OVER = 0x80;
// The bits of the multiplayer kinds of game.
inline constexpr int GAME_MODE_MULTI = 0x26;
// Robots in a multiplayer game; co-operative play; a kind whose players
// glow.
inline constexpr int GAME_MODE_MULTI_ROBOTS = 0x08;
inline constexpr int GAME_MODE_COOP = 0x10;
inline constexpr int GAME_MODE_GLOWING_PLAYERS = 0x400;

// Which loop main runs next (MAIN_MODE_...).
extern int Main_loop_mode;
// Game-mode flags; GAME_MODE_OVER while no game is in progress.
extern int Game_mode_flags;
// The program's read-failure flag, registered with the file layer.
extern int Disk_error_flag;
// Menus, pictures and movies in 640 x 480 (pictures then use their "b.pcx"
// variants); cleared by "-nohires", "-nohighres" or a display that cannot
// set 640 x 480, and for movies by "-lowresmovies".
extern int Menu_hires;
extern int Art_hires;
extern int Movie_hires;
// Frame-rate cap, 1..80 ("-maxfps").
extern int Max_framerate;
// Holding the rear-view key longer than this ends the rear view on release
// ("-rearviewtime", seconds).
extern fix Rear_view_leave_time;
// "-autodemo": demos play in place of the main menu.
extern int Autodemo;
// "-noscreens": briefings are skipped.
extern int Skip_briefings;
// The game screen's mode word (width << 16 | height) of the "-<X>x<Y>"
// option, 640 x 480 without it.
extern int Requested_screen_mode;
// The automap's mode word ("-automap<X>x<Y>") and whether it uses the game's
// resolution instead ("-automap_gameres").
extern int Automap_screen_mode;
extern int Automap_game_resolution;
// The frame-rate display of the HUD (shown while its value is not 0).
extern console_var r_framerate;

// The game's main, which SDL's start-up shim calls once SDL is up
// (platform/sdl_main.h).
extern "C" int SDL_main(int argc, char* argv[]);

// Ends the process at once with status 0; the exit handlers run, nothing is
// saved.
[[noreturn]] void program_exit();

// The warning hook of play: a message box with the warning (game time
// paused around it in a single-player game).
void game_warning_box(const char* text);

// The values of "-rearviewtime" (seconds, clamped to what a fix holds) and
// "-maxfps" (taken from 1 to 80); current when the option is absent, has
// no value or, for the frame rate, no number in range.
fix rear_view_time_option(fix current);
int max_framerate_option(int current);

// Prints the help file ("help.tex", else the scrambled "help.txb") and the
// option list to standard output.
void help_show();
// The joystick options of start-up: "-nojoystick", "-joyslow", "-joypolled",
// "-joybios".
void joystick_options();
// The game module's start-up; registers game_exit at exit.
void game_init();
// At exit: frees the render canvas, the gauge canvases and the background's
// pixels, shows every effect clip's first frame and puts the default
// warning hook back. Safe to run more than once.
void game_exit();
// The pilot selection that ends start-up, over the title picture whose
// palette is given (nothing in autodemo mode).
void pilot_select_at_start(const uint8_t* palette);
// Before each main menu: with a joystick control type, offers calibration
// when the stick rests off centre.
void joystick_drift_check();
// The closing picture. Shows none: the data set has no closing picture.
void order_screen_show();
// The loop over Main_loop_mode: the main menu or the play loop, until
// MAIN_MODE_QUIT; an unknown mode is fatal.
void main_loop();

// The data directory of start-up: the executable's folder (the full path cut
// at its last separator), replaced by "-hogdir" when that is given, into
// Cfile_hog_dir. Then the main hog ("karvane2.hog", else "v2udid.hog"; a
// warning when neither is a hog). Returns 1 when a main hog was read.
int startup_data_directory();
int startup_main_hog();
