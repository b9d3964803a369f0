#pragma once
// The debug keys.

// The level for which the exit path was last marked, -1 none.
extern int Debug_exit_path_level;

// Frames are being captured.
extern int Movie_capture_on;
// Keeps the frame just rendered; keeps none yet.
void movie_frame_capture();
// One key with the DEL key held (KEY_MOD_DEL), after every other handler.
// Knows no key yet.
void debug_keys(int key);
