#pragma once
// Finding files by wildcard pattern ("demos/*.dem", "missions/*.mn2"),
// through the device's wide-character file search, one search at a time.

#include <cstdint>

inline constexpr int FIND_FILE_NAME_SIZE = 260;

struct find_file_result {
  int32_t size;  // low 32 bits of the file size
  char name[FIND_FILE_NAME_SIZE];
};

// Starts a search (ending any search still open): 0 and the first match in
// the record, or 1 when nothing matches (the record is then not written).
// Names that cannot be narrowed, or do not fit the record, are skipped.
int file_find_first(const char* pattern, find_file_result* result);
// The next match of the current search: 0 and the record filled, or 1 when
// there is no more (or no search is open).
int file_find_next(find_file_result* result);
// Ends the current search: 0 on success, 1 when none was open.
int file_find_close();
// 1 when the two device folder names lead to one and the same folder (the
// device root and the data directory can be one folder), else 0; 0 when
// either is missing.
int file_find_same_folder(const char* a, const char* b);
