#pragma once
// The movie layer: up to four open movie libraries (files of many ".mve"
// movies), full-screen movies that block until they end or Escape, and the
// looping robot movie that a briefing steps frame by frame.
#include <cstdint>

struct cfile;

inline constexpr int MOVIE_LIBRARY_SLOTS = 4;
inline constexpr int MOVIE_LIBRARY_SLOT_MISSION = 3;
// Entries read from a hog archive used as a library.
inline constexpr int MOVIE_LIBRARY_HOG_ENTRIES = 50;
// Entries accepted from a "KMVL" directory.
inline constexpr int MOVIE_LIBRARY_MAX_ENTRIES = 1000;
inline constexpr int MOVIE_NAME_SIZE = 13;

struct movie_library_entry {
  char name[MOVIE_NAME_SIZE];
  int32_t offset;  // of the movie's first byte in the library file
  int32_t length;
};

inline constexpr uint8_t MOVIE_LIBRARY_ALTERNATE = 1;  // found in the alternate data directory

struct movie_library {
  char filename[100];
  int32_t count = 0;
  uint8_t flags = 0;
  movie_library_entry* entries = nullptr;  // count entries, owned
};

// Null or an owned library: "intro-l.mvl", "other-l.mvl", "robots-l.mvl",
// then the mission's own robot movies.
extern movie_library* Movie_libraries[MOVIE_LIBRARY_SLOTS];
// The three standard names; opening rewrites their resolution letter, so
// they hold the names opened ('*' when none could be).
extern char Movie_library_names[3][MOVIE_NAME_SIZE];
// 0 while no robot movie library is open, 1 when the low-resolution one
// is, 2 the high-resolution one.
extern int Robot_movies_resolution;
// The alternate data directory ("." by default).
extern char Alternate_data_dir[40];
// The offset of the movie last found, where a robot movie rewinds to.
extern int Robot_movie_offset;

// At start-up: opens the three standard libraries (each required) and
// registers movie_libraries_close_all at exit.
void movie_libraries_init();
// Replaces the mission slot's library (not required, robot movies).
void movie_library_init_mission(const char* filename);
// Opens `filename` into `slot`, trying the other resolution letter and the
// alternate directory; leaves the slot null when nothing was found
// (warnings only when required). With "-nomovies" it opens nothing.
void movie_library_init(char* filename, int slot, int robot, int required);
// A "KMVL" library or a hog archive read as one; null for anything else,
// or for a directory that is cut short or reaches past the file's end (with
// a warning). A hog whose length field cannot be read is fatal.
movie_library* movie_library_open(const char* filename);
void movie_library_close(int slot);
void movie_libraries_close_all();
// The library file positioned at the movie's first byte (searched in slot
// order, names ignoring case), or null. The caller closes it.
cfile* movie_open_from_libraries(const char* name, int required);

// 0 not played, 1 played to the end, 2 aborted by Escape (also by an
// Escape already waiting in the key buffer; other waiting keys are thrown
// away). Adds ".mve" to a name without one; names of more than 15
// characters are not played.
int play_movie(const char* name, int required);
// Plays one movie at (x, y) (-1: centred) in 640 x 480 or 320 x 200;
// results as play_movie. Pause shows the pause text until a key.
int RunMovie(const char* name, int hires, int required, int x, int y);
// The pause text centred on the screen in a black box.
void movie_pause_message(const char* text);

// 1 when the robot movie runs (sound off), else 0.
int InitRobotMovie(const char* name);
// Advances the robot movie by one frame, looping at its end; 1.
int robot_movie_step();
void robot_movie_end();

// The decoder's callbacks, registered by RunMovie.
void movie_show_frame(unsigned char* pixels, int buffer_width, int buffer_height, int source_x,
                      int source_y, int width, int height, int destination_x, int destination_y);
// Keeps entry 0 black and 255 grey unless the movie's range covers them.
void movie_set_palette(unsigned char* colours, int first, int count);
