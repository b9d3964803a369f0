#include "main/game/debugkeys.h"

int Debug_exit_path_level = -1;

int Movie_capture_on = 0;

// Nothing switches capture on yet, so there is no frame to keep.
void movie_frame_capture() {}
void debug_keys(int) {}
