// The demo movies and the movie libraries ("intro-l.mvl", "other-l.mvl",
// "robots-l.mvl") that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct movie_entry {
  std::string name;  // at most 12 characters, for example "intro.mve"
  std::vector<uint8_t> bytes;
};

// A ".mvl" library: "KMVL", the count, the directory and the movies.
std::vector<uint8_t> datakit_movie_library(const std::vector<movie_entry>& movies);

// The demo movies, made from frames drawn and sound made here.
std::vector<uint8_t> datakit_intro_movie();
std::vector<uint8_t> datakit_level_movie(int seed);
std::vector<uint8_t> datakit_robot_movie();

// Writes the three movie libraries into the output folder.
bool datakit_write_movies(const std::string& out_dir);
