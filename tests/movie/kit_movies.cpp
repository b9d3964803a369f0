// The kit's movie libraries: each movie in them plays to its end, and the
// intro's sound, played through SDL's disk audio driver, is the 440 Hz tone
// of two seconds that the kit encoded (measured with sox).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "movie/mveaudio.h"
#include "movie/mveplay.h"
#include "mve_test_util.h"

using namespace mvetest;

namespace {

// The movies of a ".mvl" library, by name.
std::map<std::string, Bytes> library(const std::string& file) {
  std::ifstream in(std::string(KVX_DATA_DIR) + "/" + file, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, Bytes> movies;
  // A file that cannot be opened gives no bytes and so an empty map, which the tests notice as a
  // missing movie.
  if (b.size() < 8 || std::string(b.begin(), b.begin() + 4) != "KMVL") return movies;
  auto i32 = [&](size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
  };
  uint32_t n = i32(4);
  // Eight bytes of head, then 17 for each entry: 13 for the name and 4 for the length. The movies
  // follow back to back in the same order, so with two entries the first starts at 42.
  size_t offset = 8 + 17 * size_t(n);
  for (uint32_t k = 0; k < n; k++) {
    size_t e = 8 + 17 * size_t(k);
    std::string name(reinterpret_cast<const char*>(&b[e]));
    uint32_t length = i32(e + 13);
    // A movie that runs past the end stops the reading; those before it are kept.
    if (offset + length > b.size()) break;
    movies[name] = Bytes(b.begin() + long(offset), b.begin() + long(offset + length));
    offset += length;
  }
  return movies;
}

TEST(KitMovies, EveryMoviePlaysToItsEnd) {
  use_test_callbacks();
  mve_sound_enable(-1);
  struct {
    const char* library;
    const char* movie;
    int frames, width, height;
  } expected[] = {
      {"intro-l.mvl", "intro.mve", 36, 320, 200},
      {"other-l.mvl", "pla.mve", 10, 320, 200},
      {"other-l.mvl", "end.mve", 10, 320, 200},
      {"robots-l.mvl", "rba.mve", 12, 160, 120},
  };
  for (auto e : expected) {
    auto movies = library(e.library);
    ASSERT_EQ(movies.count(e.movie), 1u) << e.library << " " << e.movie;
    // Clears what the sinks saw, so the counts below belong to this movie alone.
    use_test_sinks();
    testing::internal::CaptureStderr();
    EXPECT_EQ(play_all(movies[e.movie]), e.frames) << e.movie;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << e.movie;
    EXPECT_EQ(Sink.frames, e.frames);
    EXPECT_EQ(Sink.width, e.width);
    EXPECT_EQ(Sink.height, e.height);
    EXPECT_GT(Sink.palette_calls, 0);
    EXPECT_NE(Sink.pixels.front(), Sink.pixels.back()) << e.movie << " does not move";
  }
  mve_set_clock(nullptr, nullptr);
}

TEST(KitMovies, IntroSoundThroughTheDiskDriver) {
  std::string out = std::string(KVX_BINARY_DIR) + "/movie_disk_audio.raw";
  std::remove(out.c_str());
  // Set before the movie opens the audio device, and with overwrite on, so that it replaces a
  // driver named earlier.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "200", 1);  // a little slower than real time
  mve_set_reader(read_memory);
  mve_set_allocator(counting_alloc, counting_free);
  mve_set_clock(nullptr, nullptr);
  mve_set_frame_sink(nullptr);
  mve_set_palette_sink(nullptr);
  mve_sound_enable(1);
  Bytes intro = library("intro-l.mvl")["intro.mve"];
  // The reader keeps only a pointer, so intro has to outlive the playing.
  Reader r{&intro};
  testing::internal::CaptureStderr();
  ASSERT_EQ(mve_movie_begin(&r, -1, -1, 0), 0);
  ASSERT_EQ(Mve_audio_opened, 1);
  while (!mve_movie_advance()) {
  }
  // Waits at most 200 * 50 ms = 10 seconds for the queued sound, so a stuck queue cannot hang the
  // test.
  for (int wait = 0; wait < 200 && mve_audio_pending() > 0; wait++) SDL_Delay(50);
  SDL_Delay(600);  // the last buffer reaches the file
  mve_movie_finish();
  testing::internal::GetCapturedStderr();
  // Shuts SDL down before sox reads the file.
  SDL_Quit();
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  // Keeps the left channel and trims the silence from both ends, the far one by reversing the
  // sound. The stat effect reports on stderr, hence the redirection.
  std::string cmd = "sox -t raw -r 22050 -e signed -b 16 -c 2 " + out +
                    " -n remix 1 silence 1 0.005 1% reverse silence 1 0.005 1% reverse stat 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string report;
  char line[256];
  while (fgets(line, sizeof line, p)) report += line;
  pclose(p);
  // If sox is missing or its report lacks a line, -1 stays and the checks below fail with the
  // report shown.
  double length = -1, frequency = -1;
  if (auto at = report.find("Length (seconds):"); at != std::string::npos)
    length = std::atof(report.c_str() + at + 17);
  if (auto at = report.find("Rough   frequency:"); at != std::string::npos)
    frequency = std::atof(report.c_str() + at + 18);
  EXPECT_NEAR(length, 2.0, 0.05) << report;
  EXPECT_NEAR(frequency, 440.0, 8.0) << report;
  if (!getenv("KVX_KEEP_AUDIO")) std::remove(out.c_str());
}

}  // namespace
