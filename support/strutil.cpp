/*
 * Cuts, converts, compares and copies C strings, and takes file names apart or gives them a new
 * extension. Functions that write to a caller's buffer take its size and terminate what they
 * write; some cut the text to fit, while the extension functions refuse and leave an empty string.
 * Strings returned by the word splitter and the two alloc converters come from malloc and belong
 * to the caller. Case is folded in one helper, so lower-casing and comparing agree.
 */
#include "support/strutil.h"

#include <cstdlib>
#include <cstring>

// Returns the first word and leaves the rest in s: "one two three" split at a space returns "one"
// and s becomes "two three". If the allocation fails, s is unchanged.
char* str_split_first_word(char* s, char sep) {
  if (!s) return nullptr;
  char* cut = std::strchr(s, sep);
  // strchr finds the terminator when asked for 0, and the move below would then read past the end
  // of the string.
  if (sep == 0) cut = nullptr;
  size_t len = cut ? static_cast<size_t>(cut - s) : std::strlen(s);
  char* word = static_cast<char*>(std::malloc(len + 1));
  if (!word) return nullptr;
  std::memcpy(word, s, len);
  word[len] = 0;
  // The remainder overlaps its destination, hence memmove.
  if (cut)
    std::memmove(s, cut + 1, std::strlen(cut + 1) + 1);
  else
    s[0] = 0;
  return word;
}

namespace {
void copy_part(char* out, int size, const char* from, size_t len) {
  // A null or empty output is skipped, so callers of split_path can leave out parts they do not
  // need.
  if (!out || size <= 0) return;
  size_t n = len < static_cast<size_t>(size - 1) ? len : static_cast<size_t>(size - 1);
  std::memcpy(out, from, n);
  out[n] = 0;
}
}  // namespace

void split_path(const char* path, char* drive, int drive_size, char* dir, int dir_size, char* name,
                int name_size, char* ext, int ext_size) {
  // Splits at the first colon, then the last slash of either kind, then the first dot after it.
  // "c:\game\v1.0\a.tar.gz" gives drive "c", dir "\game\v1.0\", name "a" and ext "tar.gz". Since
  // the dot is sought only in the file part, dots in directories do no harm.
  if (!path) path = "";
  const char* rest = path;
  if (const char* colon = std::strchr(path, ':')) {
    copy_part(drive, drive_size, path, static_cast<size_t>(colon - path));
    rest = colon + 1;
  } else {
    copy_part(drive, drive_size, "", 0);
  }
  const char* last = nullptr;
  for (const char* p = rest; *p; p++)
    if (*p == '\\' || *p == '/') last = p;
  const char* file = rest;
  if (last) {
    copy_part(dir, dir_size, rest, static_cast<size_t>(last + 1 - rest));
    file = last + 1;
  } else {
    copy_part(dir, dir_size, "", 0);
  }
  if (const char* dot = std::strchr(file, '.')) {
    copy_part(name, name_size, file, static_cast<size_t>(dot - file));
    copy_part(ext, ext_size, dot + 1, std::strlen(dot + 1));
  } else {
    copy_part(name, name_size, file, std::strlen(file));
    copy_part(ext, ext_size, "", 0);
  }
}

const char* str_wide_to_narrow_static(const WCHAR* wide) {
  // One shared buffer: the next call overwrites the earlier result. Text that does not fit in 256
  // bytes makes the conversion fail and gives "".
  static char buffer[256];
  buffer[0] = 0;
  if (!wide) return buffer;
  if (WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_SEPCHARS, wide, -1,
                          buffer, sizeof buffer, nullptr, nullptr) == 0)
    buffer[0] = 0;
  return buffer;
}

WCHAR* str_ansi_to_wide_alloc(const char* narrow) {
  if (!narrow) return nullptr;
  // The first call only measures. With a length of -1 the terminator is counted too, so n needs no
  // extra element.
  int n = MultiByteToWideChar(CP_ACP, 0, narrow, -1, nullptr, 0);
  if (n <= 0) return nullptr;
  auto* wide = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * static_cast<size_t>(n)));
  if (!wide) return nullptr;
  if (MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, n) == 0) {
    std::free(wide);
    return nullptr;
  }
  return wide;
}

char* str_wide_to_ansi_alloc(const WCHAR* wide) {
  if (!wide) return nullptr;
  int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return nullptr;
  auto* narrow = static_cast<char*>(std::malloc(static_cast<size_t>(n)));
  if (!narrow) return nullptr;
  if (WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, n, nullptr, nullptr) == 0) {
    std::free(narrow);
    return nullptr;
  }
  return narrow;
}

namespace {
// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

void str_lower(char* s) {
  if (!s) return;
  for (; *s; s++) *s = lower(*s);
}

int str_nicmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII.
    unsigned char x = static_cast<unsigned char>(lower(a[i]));
    unsigned char y = static_cast<unsigned char>(lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
    // Both strings end here. Without this, the unlimited count from str_icmp would run past the
    // terminators.
    if (!x) return 0;
  }
  return 0;
}

int str_icmp(const char* a, const char* b) { return str_nicmp(a, b, static_cast<size_t>(-1)); }

// Returns 1 only when the whole source fitted: "door" into 4 bytes stores "doo" and returns 0.
int str_copy(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return 0;
  if (!src) src = "";
  size_t len = std::strlen(src);
  size_t n = len < size ? len : size - 1;
  std::memcpy(dst, src, n);
  dst[n] = 0;
  return n == len ? 1 : 0;
}

int filename_set_extension(char* dest, size_t size, const char* name, const char* ext) {
  if (*ext == '.') ext++;
  const char* dot = std::strchr(name, '.');
  size_t stem = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  // Room for stem, dot, extension and terminator is checked before anything is written.
  if (stem + 1 + std::strlen(ext) + 1 > size) {
    if (size > 0) dest[0] = '\0';
    return 0;
  }
  // memmove lets dest and name be the same buffer.
  std::memmove(dest, name, stem);
  dest[stem] = '.';
  std::strcpy(dest + stem + 1, ext);
  return 1;
}

int filename_set_short_extension(char* dest, size_t size, const char* name, const char* ext) {
  if (*ext == '.') ext++;
  size_t length = std::strlen(name);
  if (length == 0) {
    if (size > 0) dest[0] = '\0';
    return size > 0;
  }
  // The scan starts at 1, so a leading dot or space stays part of the stem. A space ends the stem
  // just as a dot does.
  size_t i = 1;
  while (i < length && name[i] != '.' && name[i] != ' ') i++;
  // With a stem this long the name is copied unchanged, without the new extension.
  if (i > 122) {
    if (length + 1 > size) {
      if (size > 0) dest[0] = '\0';
      return 0;
    }
    std::memmove(dest, name, length + 1);
    return 1;
  }
  // At most three characters of the extension are used: "demo.x" with "html" becomes "demo.htm".
  size_t ext_length = std::strlen(ext) < 3 ? std::strlen(ext) : 3;
  if (i + 1 + ext_length + 1 > size) {
    if (size > 0) dest[0] = '\0';
    return 0;
  }
  std::memmove(dest, name, i);
  dest[i] = '.';
  std::memcpy(dest + i + 1, ext, ext_length);
  dest[i + 1 + ext_length] = '\0';
  return 1;
}
