#pragma once
// The game's start-up and its small services (the process exit, the warning
// box of play).
#include "support/console.h"

inline constexpr int MAIN_MODE_QUIT = 0;
inline constexpr int MAIN_MODE_MENU = 1;
inline constexpr int MAIN_MODE_GAME = 2;

inline constexpr int GAME_MODE_OVER = 0x80;

// Which loop main runs next (MAIN_MODE_...).
extern int Main_loop_mode;
// Game-mode flags; GAME_MODE_OVER while no game is in progress.
extern int Game_mode_flags;
// The program's read-failure flag, registered with the file layer.
extern int Disk_error_flag;
// 1 when the high-resolution screen (640 x 480) can be used.
extern int Hires_available;
// The frame-rate display of the HUD (shown while its value is not 0).
extern console_var r_framerate;

// Ends the process at once with status 0; the exit handlers run, nothing is
// saved.
[[noreturn]] void program_exit();

// The warning hook of play: shows the warning to the player (until the menus
// exist, it is printed like the default hook).
void game_warning_box(const char* text);

// The data directory of start-up: the executable's folder (the full path cut
// at its last separator), replaced by "-hogdir" when that is given, into
// Cfile_hog_dir. Then the main hog ("karvane2.hog", else "v2udid.hog"; a
// warning when neither is a hog). Returns 1 when a main hog was read.
int startup_data_directory();
int startup_main_hog();
