// What the fuzz targets share: fatal errors that return to the harness, a
// scratch data directory the readers open their files from, quiet logs, the
// kit's data set, and a canvas with guard bytes for what the inputs draw.
//
// A fatal error with its message is a sound end for a damaged input: the
// error layer's escape throws fatal_error, run() catches it and closes the
// files the ended reader left open, and the target then resets what the
// failed call left half built before the next input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/gr.h"
#include "support/cfile.h"

namespace fuzz {

struct fatal_error {};

// Once per process: the escape, silent console and warnings, and a fresh
// scratch directory (in $KVX_FUZZ_SCRATCH, else /dev/shm when it exists)
// made the data directory.
// Returns the directory.
const std::string& init();
// The kit's data set: $KVX_FUZZ_DATA, else build/release/data.
const std::string& kit_dir();

// Runs body; false when it ended in a fatal error. The files the body left
// open then are closed, unless close_files is false (the caller's reset then
// closes those it owns through their owner, and the rest itself).
template <typename Body>
bool run(Body body, bool close_files = true) {
  const int open_files = cfile_open_count();
  try {
    body();
    return true;
  } catch (const fatal_error&) {
    if (close_files) cfile_close_since(open_files);
    return false;
  }
}

// Files of the scratch directory.
void write_file(const std::string& name, const uint8_t* data, size_t size);
void remove_file(const std::string& name);
// Copies a file of the kit's data set into the scratch directory; a missing
// file ends the process (the run's set-up is wrong, not the input).
void copy_kit_file(const std::string& name);
std::vector<uint8_t> read_kit_file(const std::string& name);

// A canvas of w x h inside a border of guard bytes; intact() is false once
// anything was written outside the canvas.
class guarded_canvas {
 public:
  guarded_canvas(int w, int h);
  canvas* get() { return &cv_; }
  bool intact() const;
  void clear(uint8_t colour);

 private:
  static constexpr int BORDER = 16;
  static constexpr uint8_t GUARD = 0xA5;
  int w_, h_, stride_;
  std::vector<uint8_t> buffer_;
  canvas cv_{};
};

// Ends the process with a message when a condition that no input may break
// does not hold (libFuzzer reports it as a crash with the input).
void require(bool ok, const char* what);

}  // namespace fuzz
