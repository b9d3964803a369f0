#pragma once
// The developer's keys: combinations with the DEL key held (KEY_MOD_DEL)
// that play, demo playback and the pause screen pass on after their own
// handlers. Robot and reactor switches, free flight, lighting and zoom, the
// player's record edited in the "Wimp Menu", a path to the exit marked with
// powerups, and frame capture: up to MOVIE_CAPTURE_FRAMES rendered frames
// held in memory, then written as numbered PCX files. None of them marks the
// game as cheated.
#include <cstdint>

inline constexpr int MOVIE_CAPTURE_FRAMES = 250;
inline constexpr int MOVIE_CAPTURE_W = 320;
inline constexpr int MOVIE_CAPTURE_H = 200;
// The folder typed for the frames: 50 characters and the separator added
// after them.
inline constexpr int MOVIE_CAPTURE_DIR_LEN = 50;
inline constexpr int MOVIE_CAPTURE_DIR_SIZE = MOVIE_CAPTURE_DIR_LEN + 2;
// The debug path's search depth, and the room it leaves in the path pool.
inline constexpr int DEBUG_PATH_DEPTH = 100;
inline constexpr int DEBUG_PATH_POOL_MARGIN = 60;

// The level for which the exit path was last marked, -1 none.
extern int Debug_exit_path_level;

// Frames are being captured; the frames held (0..250); the number of the
// next file (counts on for the whole run); the folder the files go to
// (".\\" at first, always ending in "\\" or ":" once chosen).
extern int Movie_capture_on;
extern int Movie_capture_count;
extern int Movie_capture_file_number;
extern char Movie_capture_dir[MOVIE_CAPTURE_DIR_SIZE];

// One key of play, pause or demo playback.
void debug_keys(int key);
// The player's record edited: invulnerability, cloak, all keys, energy,
// shields, score, laser level, concussion missiles. Escape changes nothing.
void cheat_menu();
// Marks the path from the ship to the first side that leads out of the
// mine, if there is one.
void debug_path_to_exit();
// Marks the path from the ship to the goal segment with energy powerups
// (once a level); 1 when a path was marked.
int debug_path_show(int goal);
// Capture off: the held frames are written. Capture on: asks for the
// folder (Escape leaves capture off) and makes the frame store on first use
// (capture stays off when it cannot be had).
void movie_frame_capture_toggle();
// Keeps the current canvas's picture (its top-left 320 x 200 pixels, black
// where it is smaller); the 250th frame held writes them all.
void movie_frame_capture();
// Writes the held frames as "<dir>frmNNNN.pcx" with the palette read when
// capture started, with the game clock stopped meanwhile.
void movie_frame_flush();
