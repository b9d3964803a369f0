#pragma once
// The debug keys.

// The level for which the exit path was last marked, -1 none.
extern int Debug_exit_path_level;

// Frames are being captured.
extern int Movie_capture_on;
// Keeps the frame just rendered; keeps none yet.
void movie_frame_capture();
