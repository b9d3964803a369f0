/*
 * Runs a wildcard search through the wide-character find calls and returns each match as a narrow
 * name with its size. One file-wide handle holds the search, so starting another ends the first.
 * Matches that store_match refuses are passed over.
 */
#include "platform/findfile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/standins/wince.h"
#include "support/strutil.h"

namespace {

HANDLE Find_handle = INVALID_HANDLE_VALUE;

struct free_deleter {
  void operator()(void* p) const { std::free(p); }
};
// For buffers from the string converters, released with free.
template <typename T>
using c_string = std::unique_ptr<T, free_deleter>;

// Fills the record from a find result; false when the name cannot be
// narrowed or is too long for the record.
bool store_match(const WIN32_FIND_DATAW& data, find_file_result* result) {
  // The extra element guarantees a terminator even if cFileName fills its whole array.
  WCHAR name[MAX_PATH + 1];
  std::memcpy(name, data.cFileName, sizeof data.cFileName);
  name[MAX_PATH] = 0;
  c_string<char> narrow(str_wide_to_ansi_alloc(name));
  if (!narrow) return false;
  size_t len = std::strlen(narrow.get());
  if (len >= sizeof result->name) return false;
  result->size = static_cast<int32_t>(data.nFileSizeLow);
  std::memcpy(result->name, narrow.get(), len + 1);
  return true;
}

// Moves on from the current find result to the first that can be stored.
int next_storable(WIN32_FIND_DATAW& data, find_file_result* result) {
  while (FindNextFileW(Find_handle, &data)) {
    if (store_match(data, result)) return 0;
  }
  return 1;
}

}  // namespace

int file_find_first(const char* pattern, find_file_result* result) {
  file_find_close();
  c_string<WCHAR> wide(str_ansi_to_wide_alloc(pattern));
  if (!wide) return 1;
  WIN32_FIND_DATAW data;
  Find_handle = FindFirstFileW(wide.get(), &data);
  if (Find_handle == INVALID_HANDLE_VALUE) return 1;
  if (store_match(data, result)) return 0;
  if (next_storable(data, result) == 0) return 0;
  // Matches existed but none could be stored, so the search is closed and file_find_next will
  // return 1.
  file_find_close();
  return 1;
}

int file_find_next(find_file_result* result) {
  if (Find_handle == INVALID_HANDLE_VALUE) return 1;
  WIN32_FIND_DATAW data;
  return next_storable(data, result);
}

int file_find_close() {
  if (Find_handle == INVALID_HANDLE_VALUE) return 1;
  BOOL ok = FindClose(Find_handle);
  Find_handle = INVALID_HANDLE_VALUE;
  return ok ? 0 : 1;
}

int file_find_same_folder(const char* a, const char* b) {
  struct stat sa, sb;
  if (stat(wince_host_path(a).c_str(), &sa) != 0 || stat(wince_host_path(b).c_str(), &sb) != 0)
    return 0;
  // Comparing device and inode numbers recognises one folder under two different spellings.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
