// Shared helpers of the asset-store tests: a scratch data directory, a
// little-endian byte writer for hand-made fixtures, and fatal messages sent
// to standard error so that death tests can match them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/error.h"

namespace fixture {

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(int v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(int v) {
    u8(v & 0xff);
    return u8((v >> 8) & 0xff);
  }
  Bytes& i32(int64_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) u8(static_cast<int>((u >> (8 * i)) & 0xff));
    return *this;
  }
  Bytes& str(const char* s, size_t n) {
    for (size_t i = 0; i < n; i++) u8(i < std::strlen(s) ? s[i] : 0);
    return *this;
  }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  Bytes& append(const Bytes& o) {
    b.insert(b.end(), o.b.begin(), o.b.end());
    return *this;
  }
  size_t size() const { return b.size(); }
  void poke(size_t at, int size, int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < size; i++) b[at + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xff);
  }
};

// A fresh directory made the data directory of the file layer.
class DataDir {
 public:
  DataDir() { cfile_set_hog_dir(path_.c_str()); }
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::vector<uint8_t>& data) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
  }
  void write(const std::string& name, const std::string& text) const {
    write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  void copy_from_kit(const std::string& name) const {
    std::filesystem::copy_file(std::string(KVX_DATA_DIR) + "/" + name, path_ + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  kvx_test::scratch_dir dir_;
  std::string path_ = dir_.str();
};

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The command line of the program under test.
inline void set_args(std::vector<std::string> args) {
  args.insert(args.begin(), "kvx");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  args_init(static_cast<int>(argv.size()), argv.data());
}

// Fatal messages go to standard error (death tests read it).
inline void fatal_to_stderr() {
  error_init([](const char* m) { std::fprintf(stderr, "%s\n", m); }, nullptr);
}

// Counts the warnings given.
inline int Warnings = 0;
inline std::string Last_warning;
inline void count_warnings() {
  Warnings = 0;
  set_warning_hook([](const char* t) {
    Warnings++;
    Last_warning = t;
  });
}

}  // namespace fixture
