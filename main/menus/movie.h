#pragma once
// The movie layer: movie libraries and playing movies.

// Opens the mission's own movie library in the mission slot.
void movie_library_init_mission(const char* filename);
