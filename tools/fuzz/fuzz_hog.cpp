// libFuzzer target: the input as a hog archive, used as the mission's hog;
// every entry is opened by name and read whole, by lines, by bytes and
// through seeks from each end.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/cfile.h"

namespace {

// expected_length: the directory's, or -1 when an earlier entry has the same
// name (the first one opens).
void read_entry(const char* name, int expected_length) {
  // A name that is also on disk opens the disk's file; skip it.
  cfile* f = cfile_open((std::string("\x01") + name).c_str(), "rb");
  if (!f) return;
  const int length = cfile_length(f);
  fuzz::require(expected_length < 0 || length == expected_length,
                "an entry opened with another length than its directory's");
  std::vector<uint8_t> whole;
  fuzz::require(cfile_read_rest(f, &whole) == 1 && static_cast<int>(whole.size()) == length,
                "an entry did not read whole");
  fuzz::require(cfile_eof(f) != 0 && cfile_getc(f) == -1, "an entry read past its end");
  // Seeks inside and outside, from each origin.
  const int targets[] = {0, length / 2, length, length + 1, -1};
  for (int whence = 0; whence < 3; whence++)
    for (int t : targets) {
      const int before = cfile_tell(f);
      const int base = whence == 0 ? 0 : whence == 1 ? before : length;
      const int offset = t - base;
      if (cfile_seek(f, offset, whence) == 0) {
        fuzz::require(t >= 0 && t <= length && cfile_tell(f) == t, "a seek landed elsewhere");
        if (t < length)
          fuzz::require(cfile_getc(f) == whole[static_cast<size_t>(t)], "a seek read other bytes");
      } else {
        fuzz::require(cfile_tell(f) == before, "a failed seek moved");
      }
    }
  cfile_seek(f, 0, 0);
  char line[40];
  while (cfile_gets(line, sizeof line, f)) {
  }
  cfile_seek(f, 0, 0);
  for (int k = 0; k < 4 && !cfile_eof(f); k++) std::free(cfile_read_line_alloc(f));
  cfile_seek(f, 0, 0);
  char text[20];
  if (length >= 4) cfile_read_string(text, sizeof text, f);
  cfile_close(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::init();
  fuzz::write_file("fuzz.hog", data, size);
  fuzz::run([] {
    hog_entry table[HOG_MAX_FILES];
    int count = 0;
    const int valid = cfile_read_hog_directory("fuzz.hog", table, &count);
    fuzz::require(count >= 0 && count <= HOG_MAX_FILES && (valid || count == 0),
                  "a directory count out of range");
    cfile_use_mission_hog("fuzz.hog");
    for (int i = 0; i < Mission_hog.count; i++) {
      const hog_entry& e = Mission_hog.entries[i];
      fuzz::require(e.name[HOG_NAME_SIZE - 1] == 0, "an entry name without its end");
      bool first = true;
      for (int j = 0; j < i && first; j++)
        first = strcasecmp(Mission_hog.entries[j].name, e.name) != 0;
      read_entry(e.name, first ? e.length : -1);
    }
  });
  cfile_use_mission_hog(nullptr);
  return 0;
}
