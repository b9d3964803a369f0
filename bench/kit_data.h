// The benchmarks that run on the demo data set: it lies in <build>/data,
// the benchmark programs in <build>/bench.
#pragma once
#include <unistd.h>

#include <climits>
#include <string>

#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/mine/level.h"
#include "main/mine/segment.h"
#include "support/args.h"
#include "support/cfile.h"

// The kit's data directory: <build>/data beside <build>/bench.
inline std::string bench_kit_data_dir() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string(".");
  return path.substr(0, path.find_last_of('/')) + "/../data";
}

// Makes the kit's data the data directory and starts the asset store (once).
inline void bench_use_kit_data() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string path = bench_kit_data_dir();
  cfile_set_hog_dir(path.c_str());
  char prog[] = "kvx";
  char* argv[] = {prog};
  args_init(1, argv);
  polymodel_table_init();
  piggy_startup();
}

inline const char* const Bench_kit_levels[] = {"k2kit-1.rl2", "k2kit-2.rl2", "k2kit-3.rl2",
                                               "k2kit-s.rl2"};

// The kit's data with its main hog open (once).
inline void bench_use_kit_levels() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_use_kit_data();
  cfile_init_main_hog("karvane2.hog");
}

// Loads the kit's level with the most segments.
inline void bench_load_largest_level() {
  bench_use_kit_levels();
  static const char* largest = nullptr;
  if (!largest) {
    int most = -1;
    for (const char* name : Bench_kit_levels)
      if (read_level_file(name) == LEVEL_READ_OK && Num_segments > most) {
        most = Num_segments;
        largest = name;
      }
  }
  read_level_file(largest);
}
