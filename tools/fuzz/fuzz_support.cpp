/*
 * Gives a fuzz target its own directory for the files it feeds to the game's readers, and turns
 * broken conditions into a process abort. The directory's path is shared state: init() sets it
 * once, and the file helpers call init() themselves, so they work in any order. Two kinds of
 * failure stay apart here: the game's fatal errors become a C++ exception that the harness can
 * catch, while die() ends the process. The canvas class is independent of all this and works by
 * filling a border with a known byte and comparing it later.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"

namespace fuzz {

namespace {
std::string Scratch;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}
}  // namespace

// A non-empty Scratch marks the set-up as done, so repeated calls cost one test.
const std::string& init() {
  if (!Scratch.empty()) return Scratch;
  struct stat st;
  const char* base = std::getenv("KVX_FUZZ_SCRATCH");
  // An empty variable counts as unset. The stat call makes sure /dev/shm is a directory before it
  // is chosen over /tmp.
  std::string pattern = base && *base                                       ? base
                        : stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm"
                                                                            : "/tmp";
  pattern += "/kvx_fuzz_XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer with a terminating zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) die("cannot make a scratch directory");
  Scratch = name.data();
  // Runs on a normal exit only: abort(), and so die(), skips atexit handlers and leaves the
  // directory behind.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Scratch, ignored);
  });
  error_set_fatal_escape([](const char*) { throw fatal_error{}; });
  console_init();
  con_threshold.value = -10.0f;
  set_warning_hook(nullptr);
  cfile_set_hog_dir(Scratch.c_str());
  return Scratch;
}

// The variable is read at the first call and the result kept, so a program that sets it must do so
// before then.
const std::string& kit_dir() {
  static const std::string dir = [] {
    const char* env = std::getenv("KVX_FUZZ_DATA");
    return std::string(env && *env ? env : "build/release/data");
  }();
  return dir;
}

void write_file(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = init() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) die("cannot write " + path);
  // An empty input skips fwrite and still leaves a file of zero length, replacing the previous
  // contents.
  if (size && std::fwrite(data, 1, size, f) != size) die("short write on " + path);
  // Buffered bytes may reach the disk only here, so a full disk can show up first as a failed
  // close.
  if (std::fclose(f) != 0) die("cannot write " + path);
}

void remove_file(const std::string& name) { unlink((init() + "/" + name).c_str()); }

std::vector<uint8_t> read_kit_file(const std::string& name) {
  std::ifstream in(kit_dir() + "/" + name, std::ios::binary);
  if (!in) die("the kit's " + name + " is missing from " + kit_dir());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void copy_kit_file(const std::string& name) {
  const std::vector<uint8_t> bytes = read_kit_file(name);
  write_file(name, bytes.data(), bytes.size());
}

// stride_ must stay declared before buffer_, whose size uses it. For 40 x 30 the stride is 72, the
// buffer 72 * 62 = 4464 bytes, and the first pixel lies at 16 * 72 + 16 = 1168.
guarded_canvas::guarded_canvas(int w, int h)
    : w_(w),
      h_(h),
      stride_(w + 2 * BORDER),
      buffer_(static_cast<size_t>(stride_) * (h + 2 * BORDER), GUARD) {
  bitmap_init(&cv_.bm, BITMAP_LINEAR, 0, 0, w, h, stride_,
              buffer_.data() + BORDER * stride_ + BORDER);
}

// Rows above and below the canvas are compared whole, the others only at their two ends. With a
// width of 40, a canvas row has bytes 0 to 15 and 56 to 71 checked.
bool guarded_canvas::intact() const {
  const std::vector<uint8_t> guard_row(static_cast<size_t>(stride_), GUARD);
  auto guarded = [&](size_t at, size_t n) {
    return std::memcmp(buffer_.data() + at, guard_row.data(), n) == 0;
  };
  const size_t stride = static_cast<size_t>(stride_), rows = static_cast<size_t>(h_ + 2 * BORDER);
  for (size_t y = 0; y < rows; y++) {
    const bool inside = y >= BORDER && y < static_cast<size_t>(BORDER + h_);
    if (inside ? !guarded(y * stride, BORDER) ||
                     !guarded(y * stride + BORDER + static_cast<size_t>(w_), BORDER)
               : !guarded(y * stride, stride))
      return false;
  }
  return true;
}

// Fills row by row, because one fill across the stride would overwrite the guard bytes between
// rows.
void guarded_canvas::clear(uint8_t colour) {
  for (int y = 0; y < h_; y++)
    std::memset(buffer_.data() + static_cast<size_t>(BORDER + y) * stride_ + BORDER, colour,
                static_cast<size_t>(w_));
}

void require(bool ok, const char* what) {
  if (!ok) die(what);
}

}  // namespace fuzz
