// The movie layer.
#include "main/menus/movie.h"

#include "support/console.h"

// Logs the request; no library is opened for the mission.
void movie_library_init_mission(const char* filename) {
  console_print(LOG_DEBUG, "Mission movie library <%s> not opened\n", filename);
}

int play_movie(const char*, int) { return 0; }

int Robot_movies_resolution = 0;

void movie_libraries_init() {}
