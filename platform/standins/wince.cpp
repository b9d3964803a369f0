/*
 * Implements a set of Windows CE calls on top of POSIX: text conversion, files and folders,
 * library lookup, message boxes and time. Wide names are narrowed to code page 1252 and mapped to
 * a host path below a device root folder, matching existing entries without regard to case, before
 * a system call sees them. Searches collect their results up front and hand them out through a
 * heap-allocated handle. Libraries are entries in a fixed table that must be registered before
 * they can be loaded. Failures are mostly reported by a return value plus an error code kept per
 * thread.
 */
#include "platform/standins/wince.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Most successful calls leave this unchanged, so it is meaningful only right after a call that
// reported failure.
thread_local DWORD Last_error = ERROR_SUCCESS;

// ---- Code page 1252 ----

// Windows-1252 bytes 0x80..0x9f; the five unassigned bytes map to the C1
// control of the same value, as the system does.
constexpr std::array<char16_t, 32> Cp1252_high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9f the byte and the UTF-16 unit have the same value; for example 0x80 becomes
// 0x20AC while 0xE9 stays 0xE9.
char16_t cp1252_to_wide(unsigned char c) {
  if (c >= 0x80 && c < 0xa0) return Cp1252_high[c - 0x80];
  return c;
}

// The byte for a UTF-16 unit, or -1 when the code page has none.
int wide_to_cp1252(char16_t w) {
  if (w < 0x80 || (w >= 0xa0 && w <= 0xff)) return w;
  // The position in the table gives the byte: 0x20AC is entry 0, so 0x80. The unassigned values
  // such as 0x81 are in the table too and convert back to themselves.
  for (int i = 0; i < 32; i++)
    if (Cp1252_high[i] == w) return 0x80 + i;
  return -1;
}

bool known_code_page(UINT cp) { return cp == CP_ACP || cp == 1252 || cp == 1 /* CP_OEMCP */; }

size_t wide_length(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) n++;
  return n;
}

// ---- Names ----

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds A to Z only, so accented letters must match byte for byte.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool equal_ignoring_case(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char16_t x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char16_t>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char16_t>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "*" and "?" matching ignoring case.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Matches greedily and remembers the latest "*". On a mismatch that star takes one more
  // character and matching resumes after it. With "a*b" and "aXbYb", the star first takes "X",
  // then the "Y" after the matched "b" forces a retry, until the star holds "XbY" and the last "b"
  // matches.
  size_t p = 0, n = 0, star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      p++;
      n++;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') p++;
  return p == pattern.size();
}

bool path_exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is missing still counts as an existing
  // name.
  return lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of folder that matches component ignoring case: the exact name
// when present, else the first match in name order, else the component.
std::string match_component(const std::string& folder, const std::string& component, bool* found) {
  // The host's root already ends in a slash, so none is added there.
  std::string exact = folder + (folder.ends_with('/') ? "" : "/") + component;
  if (path_exists(exact)) {
    *found = true;
    return component;
  }
  *found = false;
  std::string best;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string_view n = e->d_name;
      if (n == "." || n == "..") continue;
      // readdir has no fixed order; keeping the smallest name makes the choice repeatable. For
      // "data.bin", with "Data.bin" and "DATA.bin" present, "DATA.bin" wins because "A" sorts
      // before "a".
      if (equal_ignoring_case(n, component) && (!*found || n < best)) {
        best = n;
        *found = true;
      }
    }
    closedir(d);
  }
  return *found ? best : component;
}

// Resolves the components of rest below base (an absolute folder).
std::string resolve_below(std::string base, std::string_view rest) {
  // Turns false at the first component with no match. Nothing can exist below it, so the remaining
  // names are appended as given, which lets callers build paths for files they are about to
  // create.
  bool resolving = true;
  size_t i = 0;
  // The bound is inclusive so that the last component, which has no slash after it, ends the loop
  // by moving i past the end. An empty rest passes through once and adds nothing.
  while (i <= rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string_view::npos) j = rest.size();
    std::string component(rest.substr(i, j - i));
    i = j + 1;
    if (component.empty() || component == ".") continue;
    // ".." is appended as it is, without a folder search, and left to the system to interpret.
    if (component != ".." && resolving) {
      bool found;
      component = match_component(base, component, &found);
      resolving = found;
    }
    if (!base.ends_with('/')) base += '/';
    base += component;
  }
  return base;
}

// An empty string means that no root has been settled yet. The function-local static is built on
// first use, whatever the order of static initialization elsewhere.
std::string& device_root_storage() {
  static std::string root;
  return root;
}

std::string absolute_folder(const char* folder) {
  std::string f = folder;
  if (!f.starts_with('/')) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) f = std::string(cwd) + "/" + f;
  }
  char real[PATH_MAX];
  // realpath fails for a folder that does not exist; the joined path is then kept as it is.
  // Trailing slashes are removed below, except for "/" itself, because wince_host_path expects a
  // slash right after the root's text.
  if (realpath(f.c_str(), real)) f = real;
  while (f.size() > 1 && f.ends_with('/')) f.pop_back();
  return f;
}

// ---- Find handles ----

struct find_state {
  // Copies of all results, taken when the search starts, so files added or deleted later do not
  // disturb the enumeration.
  std::vector<WIN32_FIND_DATAW> matches;
  size_t next = 0;
};

void fill_find_data(WIN32_FIND_DATAW* data, const std::string& folder, const std::string& name) {
  std::memset(data, 0, sizeof *data);
  struct stat st;
  std::string full = folder + "/" + name;
  if (stat(full.c_str(), &st) == 0) {
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // The size is split into two 32-bit halves: 5 GiB (0x140000000) gives a high part of 1 and a
    // low part of 0x40000000. Folders report 0.
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeLow = static_cast<DWORD>(size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  } else {
    // An entry that stat cannot follow, such as a broken link, is still listed, as a normal file
    // of size 0.
    data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  std::u16string w = wince_widen(name.c_str());
  // Longer names are cut to leave room for the terminator in cFileName.
  size_t n = std::min<size_t>(w.size(), MAX_PATH - 1);
  std::copy_n(w.begin(), n, data->cFileName);
  data->cFileName[n] = 0;
}

// ---- Libraries ----

constexpr int MAX_LIBRARIES = 16;

struct library_slot {
  std::u16string name;
  // Points at the array given at registration, without a copy, so that array must outlive the
  // registration.
  const wince_export* exports = nullptr;
  int count = 0;
  bool registered = false;
};

// The table never moves, which lets the address of a slot serve as the module handle.
std::array<library_slot, MAX_LIBRARIES>& libraries() {
  static std::array<library_slot, MAX_LIBRARIES> table;
  return table;
}

std::u16string_view last_component(std::u16string_view name) {
  // Folders are ignored when comparing libraries: "\\Windows\\gx.dll" is looked up as "gx.dll".
  size_t cut = name.find_last_of(u"\\/");
  return cut == std::u16string_view::npos ? name : name.substr(cut + 1);
}

library_slot* find_library(std::u16string_view name) {
  for (library_slot& s : libraries())
    if (s.registered && equal_ignoring_case(s.name, last_component(name))) return &s;
  return nullptr;
}

}  // namespace

DWORD GetLastError() { return Last_error; }

int WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR* src, int src_len, char* dst,
                        int dst_size, const char* default_char, BOOL* used_default) {
  (void)flags;
  // A src_len of -1 means terminated text; any other length must be positive. A dst_size of 0 asks
  // for the needed length, so dst may then be null.
  if (!known_code_page(code_page) || !src || src_len < -1 || src_len == 0 || dst_size < 0 ||
      (dst_size > 0 && !dst)) {
    Last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  // Each UTF-16 unit becomes exactly one byte, so the result's length is known before converting.
  // With -1 the terminator is counted and copied: "AB" gives 3. With an explicit length no
  // terminator is added.
  size_t n = src_len == -1 ? wide_length(src) + 1 : static_cast<size_t>(src_len);
  char fallback = default_char ? *default_char : '?';
  if (used_default) *used_default = FALSE;
  // Checked before the loop, so a buffer that is too small is left untouched rather than partly
  // filled.
  if (dst_size > 0 && n > static_cast<size_t>(dst_size)) {
    Last_error = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  for (size_t i = 0; i < n; i++) {
    int c = wide_to_cp1252(src[i]);
    // Also runs when only measuring, so used_default is reported then too. A surrogate pair counts
    // as two units and yields two fallback characters.
    if (c < 0) {
      c = static_cast<unsigned char>(fallback);
      if (used_default) *used_default = TRUE;
    }
    if (dst_size > 0) dst[i] = static_cast<char>(c);
  }
  return static_cast<int>(n);
}

int MultiByteToWideChar(UINT code_page, DWORD flags, const char* src, int src_len, WCHAR* dst,
                        int dst_size) {
  (void)flags;
  if (!known_code_page(code_page) || !src || src_len < -1 || src_len == 0 || dst_size < 0 ||
      (dst_size > 0 && !dst)) {
    Last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  // One unit per byte, with the same length rules as the opposite conversion: -1 includes the
  // terminator, an explicit length adds none.
  size_t n = src_len == -1 ? std::strlen(src) + 1 : static_cast<size_t>(src_len);
  if (dst_size > 0 && n > static_cast<size_t>(dst_size)) {
    Last_error = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  if (dst_size > 0)
    for (size_t i = 0; i < n; i++) dst[i] = cp1252_to_wide(static_cast<unsigned char>(src[i]));
  return static_cast<int>(n);
}

std::u16string wince_widen(const char* narrow) {
  std::u16string w;
  if (!narrow) return w;
  // The cast matters where char is signed: a byte from 0x80 up would otherwise be negative and
  // miss the table.
  for (const char* p = narrow; *p; p++) w += cp1252_to_wide(static_cast<unsigned char>(*p));
  return w;
}

// Units outside the code page become "?", so different wide names can narrow to the same text.
std::string wince_narrow(const WCHAR* wide) {
  std::string s;
  if (!wide) return s;
  for (const WCHAR* p = wide; *p; p++) {
    int c = wide_to_cp1252(*p);
    s += static_cast<char>(c < 0 ? '?' : c);
  }
  return s;
}

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
  // Only the running program, named by a null module, is supported.
  if (module || !buffer || size == 0) {
    Last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  char path[PATH_MAX];
  // readlink does not terminate its result, so one byte is held back for the zero stored below.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) {
    Last_error = ERROR_FILE_NOT_FOUND;
    return 0;
  }
  path[n] = 0;
  std::u16string w = wince_widen(path);
  // A short buffer gets a cut but terminated path. For "/opt/app" and size 5, "/opt" is stored, 4
  // is returned and the error code tells that it was cut.
  size_t stored = std::min<size_t>(w.size(), size - 1);
  std::copy_n(w.begin(), stored, buffer);
  buffer[stored] = 0;
  Last_error = stored < w.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS;
  return static_cast<DWORD>(stored);
}

const char* wince_device_root() {
  std::string& root = device_root_storage();
  // Settled on the first call and then kept, so a later change of KVX_ROOT or of the current
  // folder has no effect. The returned pointer is valid until the root is set again.
  if (root.empty()) {
    const char* env = std::getenv("KVX_ROOT");
    root = absolute_folder(env && *env ? env : ".");
  }
  return root.c_str();
}

void wince_set_device_root(const char* folder) {
  // Clearing first means that a null or empty folder brings back the default, worked out at the
  // next use.
  device_root_storage().clear();
  if (folder && *folder) device_root_storage() = absolute_folder(folder);
}

std::string wince_host_path(const char* name) {
  std::string n = name ? name : "";
  std::replace(n.begin(), n.end(), '\\', '/');
  std::string root = wince_device_root();
  // A name without a leading slash is taken from the device root, not from the process's current
  // folder.
  if (!n.starts_with('/')) return resolve_below(root, n);
  // Already inside the device root: a host path.
  if (n == root || (n.starts_with(root) && (root == "/" || n[root.size()] == '/')))
    return resolve_below("/", n);
  // A host path given as it stands (the executable's folder, "-hogdir"): its
  // first component is a folder of the host's root. A name directly in the
  // root ("\\stdout.txt") is the device's.
  size_t cut = n.find('/', 1);
  // With the root at "/srv/dev", "\\Data\\a.txt" becomes "/srv/dev/Data/a.txt" unless the host's
  // own root has a folder matching "Data", in which case that one is used.
  if (cut != std::string::npos) {
    bool found;
    std::string first = match_component("/", n.substr(1, cut - 1), &found);
    if (found && is_directory("/" + first)) return resolve_below("/", n);
  }
  return resolve_below(root, n);
}

FILE* wince_fopen(const char* name, const char* mode) {
  std::string path = wince_host_path(name);
  // Folders are not files on the device.
  if (is_directory(path)) {
    // fopen can open a folder for reading on Linux and fail only at the first read, so the refusal
    // and its errno are made here.
    errno = EISDIR;
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data) {
  if (!pattern || !data) {
    Last_error = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
  }
  std::string p = wince_narrow(pattern);
  std::replace(p.begin(), p.end(), '\\', '/');
  size_t cut = p.find_last_of('/');
  // The slash is kept when it is the first character, so "\\*.txt" searches the root: folder "/"
  // and mask "*.txt". "\\Data\\*.dat" gives "/Data" and "*.dat", and a bare mask leaves the folder
  // empty, which means the device root.
  std::string folder_name = cut == std::string::npos ? "" : p.substr(0, cut + (cut == 0 ? 1 : 0));
  std::string mask = cut == std::string::npos ? p : p.substr(cut + 1);
  std::string folder = wince_host_path(folder_name.c_str());
  // By Windows convention "*.*" also matches names without a dot, which the plain matcher would
  // leave out.
  if (mask == "*.*") mask = "*";
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string_view n = e->d_name;
      if (n == "." || n == "..") continue;
      if (wildcard_match(mask, n)) names.emplace_back(n);
    }
    closedir(d);
  }
  // A folder that cannot be opened ends here too, with the same error as one without matches.
  if (names.empty()) {
    Last_error = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  // Gives the same order on every host, since readdir promises none.
  std::sort(names.begin(), names.end());
  auto* state = new find_state;
  state->matches.resize(names.size());
  for (size_t i = 0; i < names.size(); i++) fill_find_data(&state->matches[i], folder, names[i]);
  *data = state->matches[0];
  // Entry 0 has just been returned, so FindNextFileW continues with entry 1. The caller owns the
  // handle and must pass it to FindClose to free it.
  state->next = 1;
  return state;
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
  if (!find || find == INVALID_HANDLE_VALUE || !data) {
    Last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  auto* state = static_cast<find_state*>(find);
  // The handle stays valid after the last entry; further calls keep failing this way until it is
  // closed.
  if (state->next >= state->matches.size()) {
    Last_error = ERROR_NO_MORE_FILES;
    return FALSE;
  }
  *data = state->matches[state->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (!find || find == INVALID_HANDLE_VALUE) {
    Last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // Frees the stored results, so the handle must not be used or closed again.
  delete static_cast<find_state*>(find);
  return TRUE;
}

namespace {
// Must run straight after the failed system call, before anything else can change errno. Codes not
// listed become ERROR_ACCESS_DENIED.
BOOL fail_with_errno() {
  Last_error = errno == ENOENT    ? ERROR_FILE_NOT_FOUND
               : errno == EEXIST  ? ERROR_ALREADY_EXISTS
               : errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                  : ERROR_ACCESS_DENIED;
  return FALSE;
}
}  // namespace

BOOL DeleteFileW(const WCHAR* name) {
  if (!name) return fail_with_errno();
  std::string path = wince_host_path(wince_narrow(name).c_str());
  // Folders are refused before unlink is tried, so the error code does not depend on the host's
  // errno for that case.
  if (is_directory(path)) {
    Last_error = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  return unlink(path.c_str()) == 0 ? TRUE : fail_with_errno();
}

BOOL MoveFileW(const WCHAR* old_name, const WCHAR* new_name) {
  if (!old_name || !new_name) {
    Last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  std::string from = wince_host_path(wince_narrow(old_name).c_str());
  std::string to = wince_host_path(wince_narrow(new_name).c_str());
  if (!path_exists(from)) {
    Last_error = ERROR_FILE_NOT_FOUND;
    return FALSE;
  }
  // The device never replaces an existing file (except the file itself
  // under another case of its name).
  if (path_exists(to) && to != from) {
    Last_error = ERROR_ALREADY_EXISTS;
    return FALSE;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? TRUE : fail_with_errno();
}

BOOL CreateDirectoryW(const WCHAR* name, void* security) {
  (void)security;
  if (!name) {
    Last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  std::string path = wince_host_path(wince_narrow(name).c_str());
  // A file of that name blocks the folder as well, and the match ignores case: "SAVE" is refused
  // where "save" exists.
  if (path_exists(path)) {
    Last_error = ERROR_ALREADY_EXISTS;
    return FALSE;
  }
  return mkdir(path.c_str(), 0777) == 0 ? TRUE : fail_with_errno();
}

void wince_library_register(const WCHAR* name, const wince_export* exports, int count) {
  if (!name) return;
  // Registering a known name again reuses its slot, so handles already given out see the new
  // exports.
  library_slot* slot = find_library(name);
  if (!slot) {
    for (library_slot& s : libraries())
      if (!s.registered) {
        slot = &s;
        break;
      }
  }
  if (!slot) {
    std::fprintf(stderr, "wince: too many stand-in libraries, %s not registered\n",
                 wince_narrow(name).c_str());
    return;
  }
  slot->name = std::u16string(last_component(name));
  slot->exports = exports;
  // A null export array gets a count of 0, which keeps GetProcAddressW from reading through it.
  slot->count = exports ? count : 0;
  slot->registered = true;
}

void wince_library_unregister(const WCHAR* name) {
  if (!name) return;
  // Resetting the slot makes it free for another library and causes GetProcAddressW to refuse old
  // handles while it stays free.
  if (library_slot* slot = find_library(name)) *slot = library_slot{};
}

HMODULE LoadLibraryW(const WCHAR* name) {
  library_slot* slot = name ? find_library(name) : nullptr;
  if (!slot) {
    Last_error = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  // The handle is the slot itself, with no count of loads, so loading twice gives the same handle.
  return slot;
}

FARPROC GetProcAddressW(HMODULE module, const WCHAR* name) {
  auto* slot = static_cast<library_slot*>(module);
  bool valid = false;
  // The handle is compared with the table's own addresses before it is used, so an unknown pointer
  // is never followed.
  for (library_slot& s : libraries())
    if (&s == slot && s.registered) valid = true;
  if (!valid || !name) {
    Last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  std::u16string_view wanted = name;
  // Export names must match exactly, including case, unlike library names. Entries without a name
  // are skipped.
  for (int i = 0; i < slot->count; i++)
    if (slot->exports[i].name && wanted == slot->exports[i].name) return slot->exports[i].proc;
  Last_error = ERROR_PROC_NOT_FOUND;
  return nullptr;
}

// Loading took no resources, so nothing is released: the library stays registered and its handle
// keeps working.
BOOL FreeLibrary(HMODULE module) { return module ? TRUE : FALSE; }

int MessageBoxW(HWND window, const WCHAR* text, const WCHAR* caption, UINT type) {
  (void)window;
  (void)type;
  // Writes the message to standard error and answers OK at once, without waiting for a user.
  std::fprintf(stderr, "MessageBox: %s: %s\n", wince_narrow(caption).c_str(),
               wince_narrow(text).c_str());
  std::fflush(stderr);
  return IDOK;
}

DWORD GetTickCount() {
  // Time counts from the first call, which therefore returns about 0. The steady clock is not
  // affected by changes to the system time.
  static const auto start = std::chrono::steady_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start);
  // Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; unsigned subtraction of
  // two readings still gives the right interval across one wrap.
  return static_cast<DWORD>(static_cast<uint64_t>(ms.count()));
}

void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
