// The file layer: opening hog entries, typed reads, line reads, the hash
// table.
#include "support/cfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/kvx_test.h"
#include "platform/standins/wince.h"
#include "support/hash.h"

namespace {

// A data directory with a full main hog (300 entries of 4 KiB).
struct hog_fixture {
  // Lives as long as the fixture, which is static, so the files stay available to each benchmark.
  kvx_test::scratch_dir dir;
  hog_fixture() {
    std::string bytes = "KHF";
    std::string data(4096, '\0');
    // The pattern repeats every 251 bytes, so byte 250 is 250 and byte 251 is 0 again.
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i % 251);
    for (int i = 0; i < HOG_MAX_FILES; i++)
      bytes += kvx_test::hog_entry_bytes("entry" + std::to_string(i) + ".bin", data);
    kvx_test::write_file(dir.file("main.hog"), bytes);
    std::string lines;
    // Each line is 39 bytes with its line end, which fits the 256-byte buffer of the line
    // benchmark.
    for (int i = 0; i < 1000; i++) lines += "a line of some forty characters or so\r\n";
    kvx_test::write_file(dir.file("lines.txt"), lines);
    // The hog is opened by its bare name, so the directories are set first.
    wince_set_device_root(dir.str().c_str());
    cfile_set_hog_dir(dir.str().c_str());
    cfile_init_main_hog("main.hog");
  }
};

// Builds the files on the first call only; later calls return the same object.
hog_fixture& fixture() {
  static hog_fixture f;
  return f;
}

// Open and close the last entry of a full hog (a disk miss, then the
// longest directory search).
void BM_cfile_open_hog_entry(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    // The name is in upper case but was stored in lower case, so finding it depends on a match
    // that ignores case.
    cfile* f = cfile_open("ENTRY299.BIN", "rb");
    benchmark::DoNotOptimize(f);
    cfile_close(f);
  }
}
BENCHMARK(BM_cfile_open_hog_entry);

void BM_cfile_read_int(benchmark::State& state) {
  fixture();
  cfile* f = cfile_open("entry0.bin", "rb");
  for (auto _ : state) {
    // Rewinds when fewer than 4 bytes are left: at 4092 of 4096 the read still fits, at 4096 it
    // starts over. These checks are part of the measured time.
    if (cfile_tell(f) + 4 > cfile_length(f)) cfile_seek(f, 0, SEEK_SET);
    benchmark::DoNotOptimize(cfile_read_int(f));
  }
  state.SetBytesProcessed(state.iterations() * 4);
  cfile_close(f);
}
BENCHMARK(BM_cfile_read_int);

void BM_cfile_gets(benchmark::State& state) {
  fixture();
  cfile* f = cfile_open("lines.txt", "rb");
  char line[256];
  for (auto _ : state) {
    // A pass that gets no line only rewinds, and the next one reads the first line again.
    if (!cfile_gets(line, sizeof line, f)) cfile_seek(f, 0, SEEK_SET);
    benchmark::DoNotOptimize(line[0]);
  }
  cfile_close(f);
}
BENCHMARK(BM_cfile_gets);

void BM_hashtable_search(benchmark::State& state) {
  // Static strings in a fixed array keep their addresses while the table is in use, so the table
  // may hold pointers to them.
  static std::string keys[1800];
  hashtable ht;
  hashtable_init(&ht, 1800);
  for (int i = 0; i < 1800; i++) {
    keys[i] = "bitmap" + std::to_string(i);
    hashtable_insert(&ht, keys[i].data(), i);
  }
  std::string query[64];
  // Queries are built before the timing starts. The highest is 63 * 27 = 1701, below 1800, so each
  // one names an inserted key, though in the other case.
  for (int i = 0; i < 64; i++) query[i] = "BITMAP" + std::to_string(i * 27);
  int i = 0;
  for (auto _ : state) {
    std::string& q = query[i++ & 63];
    benchmark::DoNotOptimize(hashtable_search(&ht, q.data()));
  }
  hashtable_free(&ht);
}
BENCHMARK(BM_hashtable_search);

}  // namespace
