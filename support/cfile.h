#pragma once
// The archive file layer: every data file is opened through it, either as a
// plain file in the data directory or as an entry of a hog archive ("KHF",
// then entries of a 13-byte name, a little-endian 32-bit length and the
// data). Positions, sizes and end tests are those of the entry.
//
// Up to three hogs are searched, in this order, after the disk: the
// mission's hog, the main hog and the alternate hog (the first game's). Names
// are compared ignoring case.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int HOG_MAX_FILES = 300;
inline constexpr int HOG_NAME_SIZE = 13;
// Longest data directory, hog file name and built path (terminator included).
inline constexpr int CFILE_DIR_SIZE = 1024;
inline constexpr int CFILE_PATH_SIZE = 2048;

struct hog_entry {
  char name[HOG_NAME_SIZE];
  int32_t offset;  // of the entry's data from the start of the hog file
  int32_t length;
};

struct hog_directory {
  hog_entry entries[HOG_MAX_FILES];
  int count;
  char filename[CFILE_DIR_SIZE];
  int in_use;
};

struct cfile {
  FILE* file;
  int32_t size;               // of the plain file or of the hog entry
  int32_t lib_offset;         // of the entry's data in its hog (0 for a plain file)
  int32_t raw_position;       // relative to lib_offset
  int fault = 0;              // the fault this file was opened under (cfile_fault_kind)
  int64_t fault_written = 0;  // bytes written or read under it
};

// The data directory put in front of every plain-file and hog name.
extern char Cfile_hog_dir[CFILE_DIR_SIZE];
extern int Cfile_hog_dir_set;

extern hog_directory Mission_hog;
extern hog_directory Main_hog;
extern hog_directory Alternate_hog;

// Set-up and archives.
// Copies the directory into Cfile_hog_dir and sets Cfile_hog_dir_set; null
// clears only the flag. A directory too long for Cfile_hog_dir is fatal.
void cfile_set_hog_dir(const char* dir);
void cfile_set_fail_flag(int* flag);
// 1 when the hog was read (its name is then kept), else 0.
int cfile_init_main_hog(const char* hogname);
// Null stops using it (1). Else 1 when the hog has at least one entry.
int cfile_use_mission_hog(const char* hogname);
int cfile_use_alternate_hog(const char* hogname);
// Reads a hog's directory into table (HOG_MAX_FILES entries): 1 for a valid
// hog (also one with no entries), 0 when missing or not a valid hog (other
// signature, a cut or negative length, an entry past the file's end). More
// than HOG_MAX_FILES entries is fatal.
int cfile_read_hog_directory(const char* hogname, hog_entry* table, int* count);

// Opening and closing.
// Opens Cfile_hog_dir + "/" + name (a device path, see platform/standins/wince.h).
FILE* cfile_open_plain(const char* name, const char* mode);
// The stream of the hog holding the name, at the entry's data; its length.
FILE* cfile_find_in_hogs(const char* name, int* length);
// A name whose first byte is 1 skips the disk. Null when not found.
cfile* cfile_open(const char* name, const char* mode);
// The plain file of the data directory only, never an archive entry.
cfile* cfile_open_disk(const char* name, const char* mode);
int cfile_close(cfile* fp);
// The cfiles open now; cfile_close_since(n) closes every one opened after
// the first n still open. For harnesses that go on after a fatal error ended
// a reader that had files open.
int cfile_open_count();
void cfile_close_since(int count);
// 1 on disk, 2 in a hog, 0 neither.
int cfile_exist(const char* name);
// The size of the file or entry that cfile_open finds, -1 when none.
int cfile_size_by_name(const char* name);
int stream_length(FILE* stream);

// Reading; positions are relative to the entry. Nothing reads past the
// entry's end.
int cfile_length(cfile* fp);
int cfile_tell(cfile* fp);
int cfile_eof(cfile* fp);
int cfile_error(cfile* fp);
// Whole elements read.
int cfile_read(void* buf, int elsize, int nelem, cfile* fp);
// The next byte (0..255), -1 at the entry's end.
int cfile_getc(cfile* fp);
// One line of at most size - 1 characters; CR LF and a lone CR come back as
// LF. Null once the entry is used up (the unfinished last line then stands in
// the buffer).
char* cfile_gets(char* buf, int size, cfile* fp);
// A new 256-byte buffer holding the next line (cfile_gets); the caller frees
// it with free().
char* cfile_read_line_alloc(cfile* fp);
// whence 0 from the start, 1 from the position, 2 from the end; 0 on success.
// A target outside the entry fails (1) and leaves the position.
int cfile_seek(cfile* fp, int offset, int whence);

// Whole files. The rest of an open file (from its position to its end), or
// the whole file that cfile_open finds by name, into an owned buffer: 1 when
// every byte was read, else 0 with the buffer empty.
int cfile_read_rest(cfile* fp, std::vector<uint8_t>* out);
int cfile_read_all(const char* name, std::vector<uint8_t>* out);
// The same for the plain file of the data directory only.
int cfile_read_disk(const char* name, std::vector<uint8_t>* out);

// Typed little-endian readers; a short read is fatal.
int32_t cfile_read_int(cfile* fp);
int16_t cfile_read_short(cfile* fp);
int8_t cfile_read_byte(cfile* fp);
fix cfile_read_fix(cfile* fp);
fixang cfile_read_fixang(cfile* fp);
void cfile_read_vector(vector* v, cfile* fp);
void cfile_read_angles(angles* a, cfile* fp);
void cfile_read_matrix(matrix* m, cfile* fp);
// Reads up to and including a NUL; stores at most size - 1 bytes and always
// terminates (the rest of a longer string is read and dropped).
void cfile_read_string(char* buf, int size, cfile* fp);

// Writing (plain files only).
int cfile_write(const void* buf, int elsize, int nelem, cfile* fp);
int cfile_putc(int c, cfile* fp);
int cfile_puts(const char* str, cfile* fp);
int cfile_write_int(int32_t value, cfile* fp);
int cfile_write_short(int16_t value, cfile* fp);
int cfile_write_byte(int8_t value, cfile* fp);
int cfile_write_string(const char* str, cfile* fp);
// Writes the bytes as the plain file `name` of the data directory: first as
// a new file beside it, "name.<process>-<call>.tmp", and only once every
// byte is written and the file closed in place of the old file (which steps
// aside meanwhile as "name.<process>-<call>.old"). The names are this call's
// own: writers of one file at the same time, in this process or others,
// never write into each other's files, and one that fails removes only its
// own. On any failure the old file stays as it was (or, when another writer
// replaced it meanwhile, that writer's file) and 1 is returned; 0 on
// success. Nothing but the file itself is left.
int cfile_write_replace(const char* name, const void* data, size_t size);
// The same for a device path (a file outside the data directory); the write
// faults strike it by its path.
int cfile_write_replace_path(const char* path, const void* data, size_t size);
// cfile_write_replace in two steps, for files that change together: every
// file is staged (written whole under a name of its own; 1 on failure, with
// nothing staged) before any is committed (put in place of the old file; 1
// when the old file stays, or nothing of the name is staged). A staged file
// that is not to be committed is discarded; staging a name again discards
// its earlier staging. At most 8 files are staged at once (1 beyond).
int cfile_write_staged(const char* name, const void* data, size_t size);
int cfile_commit_staged(const char* name);
void cfile_discard_staged(const char* name);

// Write faults, for tests of what a full disk or a read-only folder does to
// a writer. A fault set here strikes the plain files whose name (as given to
// the calls above, relative to the data directory) contains `match`, every
// plain file when `match` is empty; files opened take the fault set at
// their opening. The write faults reach cfile_open / cfile_open_disk for
// writing, cfile_write and the other writers, cfile_close, the staged and
// replacing writes, cfile_delete, cfile_rename and cfile_mkdir; the read
// fault cfile_read (and so the whole-file reads) of plain files opened for
// reading. Nothing is struck while the kind is CFILE_FAULT_NONE (the
// default).
enum cfile_fault_kind {
  CFILE_FAULT_NONE,
  // Opening for writing, deleting, renaming (either name) and making a
  // folder fail, as in a read-only folder.
  CFILE_FAULT_READ_ONLY,
  // A full disk: a file takes `bytes` bytes; a write past them writes what
  // fits and reports the short count (putc and puts report EOF).
  CFILE_FAULT_FULL,
  // A disk that fills while the file's last bytes wait in a buffer: writes
  // report success, only the first `bytes` bytes reach the file, and the
  // close reports a failure (the cut file stays).
  CFILE_FAULT_CLOSE,
  // A file that cannot be read to its end: a file opened for reading gives
  // its first `bytes` bytes, a longer read reads those and reports the short
  // count.
  CFILE_FAULT_READ,
  // Renames fail (either name); everything else works.
  CFILE_FAULT_RENAME,
};
void cfile_set_write_fault(cfile_fault_kind kind, int bytes = 0, const char* match = "");
// The times the fault set last struck (an open, write, close, delete,
// rename or mkdir refused or cut).
int cfile_write_fault_count();

// File system; names resolve as cfile_open resolves plain files. 0 on
// success, 1 on failure.
int cfile_delete(const char* filename);
int cfile_rename(const char* oldname, const char* newname);
int cfile_mkdir(const char* dirname);
int disk_free_space();

// The built path of a plain file (Cfile_hog_dir + "/" + name); 0 when it
// does not fit in size. For code that builds paths of its own.
int cfile_build_path(char* out, int size, const char* name);
