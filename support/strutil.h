#pragma once
// String routines: the first word, the parts of a path, UTF-16 conversion.
#include <cstddef>

#include "platform/standins/wince.h"

// A new copy (free with free()) of the text before the first sep; the text
// after it moves to the front of s (s becomes empty when there is none).
char* str_split_first_word(char* s, char sep);

// Drive: before the first ':'. Directory: up to and including the last "\"
// or "/". Name: the last part up to its first '.'; extension: after it (a
// last part without a dot is all name). Each output may be null; each is
// cut to its size (terminator included).
void split_path(const char* path, char* drive, int drive_size, char* dir, int dir_size, char* name,
                int name_size, char* ext, int ext_size);

// Converts with the system code page into a static 256-byte buffer (at most
// 255 bytes; "" when the conversion fails); each call overwrites the last.
const char* str_wide_to_narrow_static(const WCHAR* wide);
// New converted strings (free with free()); null for null or a failed
// conversion.
WCHAR* str_ansi_to_wide_alloc(const char* narrow);
char* str_wide_to_ansi_alloc(const WCHAR* wide);
// Lower-cases a writable string in place.
void str_lower(char* s);
// strcmp and strncmp ignoring ASCII case.
int str_icmp(const char* a, const char* b);
int str_nicmp(const char* a, const char* b, size_t n);
// Copies with a bound, always terminating (size > 0); returns 1 when the
// whole source fitted, 0 when it was cut.
int str_copy(char* dst, size_t size, const char* src);
// dest = name with everything after its first '.' replaced by ext (a
// leading '.' of ext skipped; '.' appended when the name has none). 0, and
// dest empty, when the result does not fit in size bytes.
int filename_set_extension(char* dest, size_t size, const char* name, const char* ext);
// dest = name cut at its first '.' or blank after the first character, then
// '.' and the first three characters of ext; a name whose cut comes after
// 122 characters is copied unchanged. 0, and dest empty, when the result
// does not fit in size bytes.
int filename_set_short_extension(char* dest, size_t size, const char* name, const char* ext);
