#pragma once
// The movie layer: movie libraries and playing movies.

// Opens the mission's own movie library in the mission slot.
void movie_library_init_mission(const char* filename);
// Plays a movie; 1 when it was played. Plays none: returns 0.
int play_movie(const char* name, int must_have);
// 0 while no robot movie library is open, 1 when the low-resolution one
// is, 2 the high-resolution one. None opens: 0.
extern int Robot_movies_resolution;

// Opens the movie libraries. Opens none: the data set has none.
void movie_libraries_init();
