/*
 * Builds one table of owned argument strings, first from the command line and then from the option
 * file, and answers lookups by scanning it from the start. An option on the command line therefore
 * wins over the same option in the file. Index 0 doubles as the not-found answer, which works
 * because that slot belongs to the program name.
 */
#include "support/args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "support/cfile.h"
#include "support/error.h"
#include "support/strutil.h"

char* Args[MAX_ARGS + 1];
int Num_args = 0;

namespace {
bool Full_warned = false;

// Appends a copy; at capacity warns once and refuses.
bool args_add(const char* text) {
  // The limit is one below the array size, so the last slot stays null as a terminator.
  if (Num_args >= MAX_ARGS) {
    if (!Full_warned) {
      warning("Too many arguments (at most %d); \"%.40s\" and the rest are ignored", MAX_ARGS,
              text);
      Full_warned = true;
    }
    return false;
  }
  char* copy = strdup(text);
  if (!copy) return false;
  Args[Num_args++] = copy;
  return true;
}

void strip_line_end(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) s[--n] = 0;
}

void read_option_file(const char* name) {
  cfile* f = cfile_open(name, "rt");
  if (!f) return;
  bool room = true;
  while (room && !cfile_eof(f)) {
    char* line = cfile_read_line_alloc(f);
    if (!line) break;
    strip_line_end(line);
    char* word = str_split_first_word(line, ' ');
    if (word) {
      // If only the word fits, it stays as the last entry and args_value finds no value for it.
      room = args_add(word) && args_add(line);
      std::free(word);
    }
    std::free(line);
  }
  cfile_close(f);
}
}  // namespace

void args_init(int argc, char** argv) {
  static bool registered = false;
  args_free();
  Full_warned = false;
  for (int i = 0; i < argc && argv && argv[i]; i++)
    if (!args_add(argv[i])) break;
  // Runs before the option file is read, so entries from the file keep their case.
  for (int i = 0; i < Num_args; i++)
    if (Args[i][0] == '-') str_lower(Args[i]);
  const char* ini = args_value("-ini");
  read_option_file(ini ? ini : "kvx.ini");
  if (!registered) {
    std::atexit(args_free);
    registered = true;
  }
}

int args_find(const char* option) {
  if (!option) return 0;
  for (int i = 0; i < Num_args; i++)
    if (str_icmp(Args[i], option) == 0) return i;
  return 0;
}

const char* args_value(const char* option) {
  // An option that is the last argument has no value.
  const int i = args_find(option);
  return i && i + 1 < Num_args ? Args[i + 1] : nullptr;
}

namespace {
// A decimal number like strtol, greater than 0 and within an int.
bool read_dimension(const char* s, char** end, int* out) {
  // strtol sets errno only on a failure, so a stale ERANGE would reject a good number.
  errno = 0;
  long v = std::strtol(s, end, 10);
  if (*end == s || errno == ERANGE || v <= 0 || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}
}  // namespace

int args_find_resolution(const char* name, int* width, int* height) {
  if (!name) name = "";
  size_t len = std::strlen(name);
  for (int i = 0; i < Num_args; i++) {
    const char* a = Args[i];
    if (a[0] != '-' || std::strlen(a + 1) < len || str_nicmp(a + 1, name, len) != 0) continue;
    char* end;
    int w, h;
    if (!read_dimension(a + 1 + len, &end, &w)) continue;
    if (*end != 'x' && *end != 'X') continue;
    const char* rest = end + 1;
    // With an empty name, -640x480 yields 640 and 480, while -640x480a is skipped because text
    // follows the height.
    if (!read_dimension(rest, &end, &h) || *end) continue;
    if (width) *width = w;
    if (height) *height = h;
    return i;
  }
  return 0;
}

void args_free() {
  for (int i = 0; i < Num_args; i++) {
    std::free(Args[i]);
    Args[i] = nullptr;
  }
  // With the count back at 0, the exit handler can run after an explicit call without freeing
  // anything twice.
  Num_args = 0;
}
