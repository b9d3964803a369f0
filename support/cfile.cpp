#include "support/cfile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/standins/wince.h"
#include "support/bytes.h"
#include "support/error.h"
#include "support/strutil.h"

char Cfile_hog_dir[CFILE_DIR_SIZE];
int Cfile_hog_dir_set = 0;

hog_directory Mission_hog;
hog_directory Main_hog;
hog_directory Alternate_hog;

namespace {
int Internal_fail_flag = 0;
int* Fail_flag = &Internal_fail_flag;

// The stream position relative to the entry, after a read or write.
void update_position(cfile* fp) {
  long pos = std::ftell(fp->file);
  if (pos < 0) return;
  long rel = pos - fp->lib_offset;
  fp->raw_position = rel > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rel);
}

// Remembers a hog's file name; 0 (with a warning) when it does not fit.
int set_hog_name(hog_directory* dir, const char* hogname) {
  if (!str_copy(dir->filename, sizeof dir->filename, hogname)) {
    warning("Hog file name too long (len=%d, max=%d)", static_cast<int>(std::strlen(hogname)),
            static_cast<int>(sizeof dir->filename) - 1);
    dir->filename[0] = 0;
    return 0;
  }
  return 1;
}

const hog_entry* find_entry(const hog_directory& dir, const char* name) {
  for (int i = 0; i < dir.count; i++)
    if (str_icmp(dir.entries[i].name, name) == 0) return &dir.entries[i];
  return nullptr;
}

// Reads the hog into dir (name and entries); in_use is left to the caller.
int load_hog(hog_directory* dir, const char* hogname) {
  dir->count = 0;
  if (!set_hog_name(dir, hogname)) return 0;
  return cfile_read_hog_directory(dir->filename, dir->entries, &dir->count);
}

// The stream mode without the text flag (streams here have no text mode).
void plain_mode(char* out, size_t size, const char* mode) {
  size_t n = 0;
  for (const char* p = mode; *p && n + 1 < size; p++)
    if (*p != 't') out[n++] = *p;
  out[n] = 0;
}

struct write_fault {
  cfile_fault_kind kind = CFILE_FAULT_NONE;
  int bytes = 0;
  std::string match;
  int count = 0;
};
write_fault Fault;

// The fault that strikes the named file, CFILE_FAULT_NONE when none does.
int fault_for(const char* name) {
  if (Fault.kind == CFILE_FAULT_NONE || !name || !std::strstr(name, Fault.match.c_str()))
    return CFILE_FAULT_NONE;
  return Fault.kind;
}

// The fault that strikes the named file opened for writing or for reading.
int fault_for_mode(const char* name, bool writing) {
  const int fault = fault_for(name);
  return (fault == CFILE_FAULT_READ) == writing ? CFILE_FAULT_NONE : fault;
}

bool read_only(const char* name) {
  if (fault_for(name) != CFILE_FAULT_READ_ONLY) return false;
  Fault.count++;
  return true;
}

// A rename fails in a read-only folder and under CFILE_FAULT_RENAME.
bool rename_refused(const char* name) {
  const int fault = fault_for(name);
  if (fault != CFILE_FAULT_READ_ONLY && fault != CFILE_FAULT_RENAME) return false;
  Fault.count++;
  return true;
}

bool writing_mode(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// The bytes of a write of n that reach the file under its fault; *written
// counts what the writer believes it wrote.
size_t fault_allowed(int fault, int64_t* written, size_t n) {
  if (fault != CFILE_FAULT_FULL && fault != CFILE_FAULT_CLOSE && fault != CFILE_FAULT_READ)
    return n;
  int64_t room = Fault.bytes - *written;
  size_t allowed = room <= 0 ? 0 : static_cast<size_t>(room) < n ? static_cast<size_t>(room) : n;
  if (allowed < n) Fault.count++;
  *written += static_cast<int64_t>(fault == CFILE_FAULT_CLOSE ? n : allowed);
  return allowed;
}

// Writes n bytes under the file's fault: the bytes the writer is told were
// written.
size_t faulty_write(FILE* f, const void* data, size_t n, int fault, int64_t* written) {
  size_t allowed = fault_allowed(fault, written, n);
  size_t put = allowed ? std::fwrite(data, 1, allowed, f) : 0;
  return fault == CFILE_FAULT_CLOSE && put == allowed ? n : put;
}

// Closes a file written under a fault: a failure for CFILE_FAULT_CLOSE.
int faulty_close(FILE* f, int fault) {
  int result = std::fclose(f);
  if (fault != CFILE_FAULT_CLOSE) return result;
  Fault.count++;
  return EOF;
}

int file_call(const char* name, BOOL (*call)(const WCHAR*)) {
  if (read_only(name)) return 1;
  char path[CFILE_PATH_SIZE];
  if (!name || !cfile_build_path(path, sizeof path, name)) return 1;
  std::u16string wide = wince_widen(path);
  return call(wide.c_str()) ? 0 : 1;
}
}  // namespace

void cfile_set_hog_dir(const char* dir) {
  if (!dir) {
    Cfile_hog_dir_set = 0;
    return;
  }
  if (!str_copy(Cfile_hog_dir, sizeof Cfile_hog_dir, dir))
    error_fatal("Data directory name too long (len=%d, max=%d)", static_cast<int>(std::strlen(dir)),
                CFILE_DIR_SIZE - 1);
  Cfile_hog_dir_set = 1;
}

void cfile_set_fail_flag(int* flag) { Fail_flag = flag ? flag : &Internal_fail_flag; }

int cfile_build_path(char* out, int size, const char* name) {
  if (!out || size <= 0 || !name) return 0;
  int n = std::snprintf(out, static_cast<size_t>(size), "%s/%s", Cfile_hog_dir, name);
  if (n < 0 || n >= size) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

int cfile_read_hog_directory(const char* hogname, hog_entry* table, int* count) {
  *count = 0;
  FILE* f = cfile_open_plain(hogname, "rb");
  if (!f) return 0;
  int file_size = stream_length(f);
  char signature[3];
  if (file_size < 0 || std::fread(signature, 1, 3, f) != 3 ||
      std::memcmp(signature, "KHF", 3) != 0) {
    std::fclose(f);
    return 0;
  }
  int n = 0;
  int valid = 0;
  for (;;) {
    char name[HOG_NAME_SIZE];
    size_t got = std::fread(name, 1, HOG_NAME_SIZE, f);
    if (got == 0) {  // the end of the file ends the directory
      valid = 1;
      break;
    }
    if (got != HOG_NAME_SIZE) break;  // cut inside a name
    if (n == HOG_MAX_FILES) {
      std::fclose(f);
      error_fatal("HOGFILE is limited to %d files.\n", HOG_MAX_FILES);
    }
    unsigned char len_bytes[4];
    if (std::fread(len_bytes, 1, 4, f) != 4) break;  // cut inside the length
    int32_t length = byte_load_s32(len_bytes);
    long offset = std::ftell(f);
    if (length < 0 || offset < 0 || offset + static_cast<long>(length) > file_size) break;
    hog_entry* e = &table[n];
    std::memcpy(e->name, name, HOG_NAME_SIZE);
    e->name[HOG_NAME_SIZE - 1] = 0;
    e->offset = static_cast<int32_t>(offset);
    e->length = length;
    n++;
    if (std::fseek(f, length, SEEK_CUR) != 0) break;
  }
  std::fclose(f);
  *count = valid ? n : 0;
  return valid;
}

int cfile_init_main_hog(const char* hogname) {
  static hog_directory candidate;
  if (!hogname || !load_hog(&candidate, hogname)) return 0;
  Main_hog = candidate;
  Main_hog.in_use = 1;
  return 1;
}

int cfile_use_mission_hog(const char* hogname) {
  if (!hogname) {
    Mission_hog.in_use = 0;
    return 1;
  }
  load_hog(&Mission_hog, hogname);
  Mission_hog.in_use = 1;
  return Mission_hog.count > 0 ? 1 : 0;
}

int cfile_use_alternate_hog(const char* hogname) {
  if (!hogname) {
    Alternate_hog.in_use = 0;
    return 1;
  }
  load_hog(&Alternate_hog, hogname);
  Alternate_hog.in_use = 1;
  return Alternate_hog.count > 0 ? 1 : 0;
}

FILE* cfile_open_plain(const char* name, const char* mode) {
  char path[CFILE_PATH_SIZE];
  if (!name || !mode) return nullptr;
  if (!cfile_build_path(path, sizeof path, name)) {
    warning("File name too long (len=%d, max=%d)",
            static_cast<int>(std::strlen(Cfile_hog_dir) + 1 + std::strlen(name)),
            CFILE_PATH_SIZE - 1);
    return nullptr;
  }
  char m[16];
  plain_mode(m, sizeof m, mode);
  if (writing_mode(m) && read_only(name)) return nullptr;
  *Fail_flag = 0;
  FILE* f = wince_fopen(path, m);
  if (f && *Fail_flag) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

FILE* cfile_find_in_hogs(const char* name, int* length) {
  const hog_directory* dir = nullptr;
  const hog_entry* e = nullptr;
  if (Mission_hog.in_use && (e = find_entry(Mission_hog, name))) dir = &Mission_hog;
  if (!e && (e = find_entry(Main_hog, name))) dir = &Main_hog;
  if (!e && Alternate_hog.in_use && (e = find_entry(Alternate_hog, name))) dir = &Alternate_hog;
  if (!e) return nullptr;
  FILE* f = cfile_open_plain(dir->filename, "rb");
  if (!f) return nullptr;
  if (std::fseek(f, e->offset, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  if (length) *length = e->length;
  return f;
}

namespace {
// Every cfile that is open, in the order they were opened.
std::vector<cfile*> Open_files;

cfile* cfile_new(FILE* f, int32_t size, int32_t lib_offset) {
  cfile* fp = new (std::nothrow) cfile;
  if (!fp) {
    std::fclose(f);
    return nullptr;
  }
  *fp = {f, size, lib_offset, 0};
  Open_files.push_back(fp);
  return fp;
}
}  // namespace

cfile* cfile_open_disk(const char* name, const char* mode) {
  FILE* f = cfile_open_plain(name, mode);
  if (!f) return nullptr;
  int size = stream_length(f);
  cfile* fp = cfile_new(f, size < 0 ? 0 : size, 0);
  if (fp) fp->fault = fault_for_mode(name, writing_mode(mode));
  return fp;
}

cfile* cfile_open(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  bool skip_disk = name[0] == 1;
  if (skip_disk) name++;
  if (!skip_disk) {
    if (cfile* fp = cfile_open_disk(name, mode)) return fp;
  }
  int length = 0;
  FILE* f = cfile_find_in_hogs(name, &length);
  if (!f) return nullptr;
  if (str_icmp(mode, "rb") != 0) {
    std::fclose(f);
    error_fatal("mode must be rb for files in hog.\n");
  }
  long start = std::ftell(f);
  return cfile_new(f, length, static_cast<int32_t>(start < 0 ? 0 : start));
}

int cfile_close(cfile* fp) {
  if (!fp) return 0;
  for (size_t i = Open_files.size(); i-- > 0;)
    if (Open_files[i] == fp) {
      Open_files.erase(Open_files.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  int result = fp->file ? faulty_close(fp->file, fp->fault) : 0;
  delete fp;
  return result;
}

int cfile_open_count() { return static_cast<int>(Open_files.size()); }

void cfile_close_since(int count) {
  while (static_cast<int>(Open_files.size()) > (count < 0 ? 0 : count))
    cfile_close(Open_files.back());
}

int cfile_exist(const char* name) {
  if (!name) return 0;
  bool skip_disk = name[0] == 1;
  if (skip_disk) name++;
  if (!skip_disk) {
    if (FILE* f = cfile_open_plain(name, "rb")) {
      std::fclose(f);
      return 1;
    }
  }
  int length;
  if (FILE* f = cfile_find_in_hogs(name, &length)) {
    std::fclose(f);
    return 2;
  }
  return 0;
}

int cfile_size_by_name(const char* name) {
  cfile* fp = cfile_open(name, "rb");
  if (!fp) return -1;
  int size = cfile_length(fp);
  cfile_close(fp);
  return size;
}

int stream_length(FILE* stream) {
  if (!stream) return -1;
  long pos = std::ftell(stream);
  if (pos < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(stream);
  if (std::fseek(stream, pos, SEEK_SET) != 0 || end < 0 || end > INT_MAX) return -1;
  return static_cast<int>(end);
}

int cfile_length(cfile* fp) { return fp->size; }
int cfile_tell(cfile* fp) { return fp->raw_position; }
int cfile_eof(cfile* fp) { return fp->raw_position >= fp->size ? 1 : 0; }
int cfile_error(cfile* fp) { return std::ferror(fp->file); }

int cfile_read(void* buf, int elsize, int nelem, cfile* fp) {
  if (elsize <= 0 || nelem <= 0) return 0;
  int64_t wanted = static_cast<int64_t>(elsize) * nelem;
  int64_t left = static_cast<int64_t>(fp->size) - fp->raw_position;
  if (left <= 0) return 0;
  size_t n = static_cast<size_t>(wanted < left ? wanted : left);
  if (fp->fault == CFILE_FAULT_READ) n = fault_allowed(fp->fault, &fp->fault_written, n);
  size_t got = n ? std::fread(buf, 1, n, fp->file) : 0;
  fp->raw_position += static_cast<int32_t>(got);
  return static_cast<int>(got / static_cast<size_t>(elsize));
}

int cfile_getc(cfile* fp) {
  if (fp->raw_position >= fp->size) return -1;
  int c = std::fgetc(fp->file);
  if (c == EOF) return -1;
  fp->raw_position++;
  return c;
}

char* cfile_gets(char* buf, int size, cfile* fp) {
  if (!buf || size <= 0) return nullptr;
  if (size == 1) {
    buf[0] = 0;
    return buf;
  }
  int n = 0;
  for (;;) {
    if (fp->raw_position >= fp->size) {
      buf[n] = 0;
      return nullptr;
    }
    int c = cfile_getc(fp);
    if (c == -1) {  // the stream ended early
      buf[n] = 0;
      return nullptr;
    }
    if (c == '\r') {
      int next = cfile_getc(fp);
      if (next != -1) cfile_seek(fp, -1, SEEK_CUR);
      if (next == '\n') continue;  // the LF is read next
      c = '\n';
    }
    buf[n++] = static_cast<char>(c);
    if (c == '\n' || n == size - 1) {
      buf[n] = 0;
      return buf;
    }
  }
}

char* cfile_read_line_alloc(cfile* fp) {
  constexpr int size = 256;
  char* buf = static_cast<char*>(std::malloc(size));
  if (!buf) return nullptr;
  cfile_gets(buf, size, fp);
  return buf;
}

int cfile_seek(cfile* fp, int offset, int whence) {
  int64_t target;
  switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<int64_t>(fp->raw_position) + offset; break;
    case SEEK_END: target = static_cast<int64_t>(fp->size) + offset; break;
    default: return 1;
  }
  if (target < 0 || target > fp->size) return 1;
  int result = std::fseek(fp->file, static_cast<long>(fp->lib_offset + target), SEEK_SET);
  update_position(fp);
  return result;
}

namespace {
void read_exact(void* buf, int n, cfile* fp, const char* message) {
  if (cfile_read(buf, 1, n, fp) != n) error_fatal("%s", message);
}
}  // namespace

int cfile_read_rest(cfile* fp, std::vector<uint8_t>* out) {
  out->clear();
  int left = cfile_length(fp) - cfile_tell(fp);
  if (left <= 0) return left == 0;
  out->resize(static_cast<size_t>(left));
  if (cfile_read(out->data(), left, 1, fp) != 1) {
    out->clear();
    return 0;
  }
  return 1;
}

int cfile_read_disk(const char* name, std::vector<uint8_t>* out) {
  out->clear();
  cfile* fp = cfile_open_disk(name, "rb");
  if (!fp) return 0;
  int ok = cfile_read_rest(fp, out);
  cfile_close(fp);
  return ok;
}

// Writes the bytes to the open file `name` and closes it, under the write
// fault set for it: true when every byte reached the file.
static bool write_and_close(FILE* f, const char* name, const void* data, size_t size) {
  const int fault = fault_for_mode(name, true);
  int64_t written = 0;
  bool ok = size == 0 || faulty_write(f, data, size, fault, &written) == size;
  ok = std::fflush(f) == 0 && ok;
  ok = !std::ferror(f) && ok;
  return faulty_close(f, fault) == 0 && ok;
}

namespace {

// "name.<process>-<call><ext>": the name of a file beside `name` that one
// call of the safe replace writes or sets aside. No other call of this
// process and no other process running uses it: writers of one file at the
// same time never write into each other's temporary file, and a failing
// one removes only its own files.
std::string own_name(const std::string& name, const char* ext) {
  static uint32_t Calls = 0;
  char tail[48];
  std::snprintf(tail, sizeof tail, ".%lu-%lu%s", static_cast<unsigned long>(GetCurrentProcessId()),
                static_cast<unsigned long>(++Calls), ext);
  return name + tail;
}

// The file calls of a replace, on names of the data directory or on device
// paths (under the write faults either way).
struct replace_calls {
  bool (*move)(const std::string& from, const std::string& to);
  bool (*remove)(const std::string& name);
  bool (*exists)(const std::string& name);
};

bool opens(FILE* f) {
  if (f) std::fclose(f);
  return f != nullptr;
}

constexpr replace_calls Data_calls = {
    [](const std::string& from, const std::string& to) {
      return cfile_rename(from.c_str(), to.c_str()) == 0;
    },
    [](const std::string& name) { return cfile_delete(name.c_str()) == 0; },
    [](const std::string& name) { return opens(cfile_open_plain(name.c_str(), "rb")); }};

constexpr replace_calls Device_calls = {
    [](const std::string& from, const std::string& to) {
      return !rename_refused(from.c_str()) && !rename_refused(to.c_str()) &&
             MoveFileW(wince_widen(from.c_str()).c_str(), wince_widen(to.c_str()).c_str());
    },
    [](const std::string& name) {
      return !read_only(name.c_str()) && DeleteFileW(wince_widen(name.c_str()).c_str());
    },
    [](const std::string& name) { return opens(wince_fopen(name.c_str(), "rb")); }};

// Puts the written file `tmp` in place of `name`. The device never renames
// over a file: the earlier file steps aside under a name of this call and
// comes back when the new one cannot take its place. When another writer's
// file took the name meanwhile, that file stays and the earlier one, older
// than it, goes; while the name is free for a moment (another writer between
// its two renames) the return is tried again. True when the new file is in
// place; `tmp` is gone either way.
bool put_in_place(const std::string& tmp, const std::string& name, const replace_calls& calls) {
  const std::string old = own_name(name, ".old");
  const bool had_old = calls.move(name, old);
  if (calls.move(tmp, name)) {
    if (had_old) calls.remove(old);
    return true;
  }
  for (int tries = 0; had_old && tries < 100; tries++) {
    if (calls.move(old, name)) break;
    if (calls.exists(name)) {
      calls.remove(old);
      break;
    }
  }
  calls.remove(tmp);
  return false;
}

// Writes the bytes whole as a new file beside the data directory's `name`;
// its name, or "" (with nothing left behind) when the write failed.
std::string write_own_temp(const char* name, const void* data, size_t size) {
  const std::string tmp = own_name(name, ".tmp");
  FILE* f = cfile_open_plain(tmp.c_str(), "wb");
  if (!f) return {};
  if (!write_and_close(f, tmp.c_str(), data, size)) {
    cfile_delete(tmp.c_str());
    return {};
  }
  return tmp;
}

// The files staged and neither committed nor discarded yet: the name given
// and the file holding its new bytes.
struct staged_file {
  std::string name, tmp;
};
constexpr int STAGED_FILES_MAX = 8;
staged_file Staged_files[STAGED_FILES_MAX];
int Num_staged_files = 0;

int staged_index(const char* name) {
  for (int i = 0; i < Num_staged_files; i++)
    if (str_icmp(Staged_files[i].name.c_str(), name) == 0) return i;
  return -1;
}

// Takes the staged file of the name out of the table: its temporary file,
// "" when none is staged.
std::string unstage(const char* name) {
  const int i = name ? staged_index(name) : -1;
  if (i < 0) return {};
  std::string tmp = std::move(Staged_files[i].tmp);
  Staged_files[i] = std::move(Staged_files[--Num_staged_files]);
  Staged_files[Num_staged_files] = {};
  return tmp;
}

}  // namespace

int cfile_write_replace_path(const char* path, const void* data, size_t size) {
  if (!path) return 1;
  const std::string tmp = own_name(path, ".tmp");
  if (read_only(tmp.c_str())) return 1;
  FILE* f = wince_fopen(tmp.c_str(), "wb");
  if (!f) return 1;
  if (!write_and_close(f, tmp.c_str(), data, size)) {
    Device_calls.remove(tmp);
    return 1;
  }
  return put_in_place(tmp, path, Device_calls) ? 0 : 1;
}

int cfile_write_staged(const char* name, const void* data, size_t size) {
  if (!name) return 1;
  cfile_discard_staged(name);
  if (Num_staged_files == STAGED_FILES_MAX) return 1;
  std::string tmp = write_own_temp(name, data, size);
  if (tmp.empty()) return 1;
  Staged_files[Num_staged_files++] = {name, std::move(tmp)};
  return 0;
}

int cfile_commit_staged(const char* name) {
  const std::string tmp = unstage(name);
  if (tmp.empty()) return 1;
  return put_in_place(tmp, name, Data_calls) ? 0 : 1;
}

void cfile_discard_staged(const char* name) {
  const std::string tmp = unstage(name);
  if (!tmp.empty()) cfile_delete(tmp.c_str());
}

int cfile_write_replace(const char* name, const void* data, size_t size) {
  if (!name) return 1;
  const std::string tmp = write_own_temp(name, data, size);
  if (tmp.empty()) return 1;
  return put_in_place(tmp, name, Data_calls) ? 0 : 1;
}

int cfile_read_all(const char* name, std::vector<uint8_t>* out) {
  out->clear();
  cfile* fp = cfile_open(name, "rb");
  if (!fp) return 0;
  int ok = cfile_read_rest(fp, out);
  cfile_close(fp);
  return ok;
}

int32_t cfile_read_int(cfile* fp) {
  unsigned char b[4];
  read_exact(b, 4, fp, "Error reading int in cfile_read_int()");
  return byte_load_s32(b);
}

int16_t cfile_read_short(cfile* fp) {
  unsigned char b[2];
  read_exact(b, 2, fp, "Error reading short in cfile_read_short()");
  return byte_load_s16(b);
}

int8_t cfile_read_byte(cfile* fp) {
  unsigned char b;
  read_exact(&b, 1, fp, "Error reading byte in cfile_read_byte()");
  return static_cast<int8_t>(b);
}

fix cfile_read_fix(cfile* fp) {
  unsigned char b[4];
  read_exact(b, 4, fp, "Error reading fix in cfile_read_fix()");
  return byte_load_s32(b);
}

fixang cfile_read_fixang(cfile* fp) {
  unsigned char b[2];
  read_exact(b, 2, fp, "Error reading fixang in cfile_read_fixang()");
  return byte_load_s16(b);
}

void cfile_read_vector(vector* v, cfile* fp) {
  v->x = cfile_read_fix(fp);
  v->y = cfile_read_fix(fp);
  v->z = cfile_read_fix(fp);
}

void cfile_read_angles(angles* a, cfile* fp) {
  a->pitch = cfile_read_fixang(fp);
  a->bank = cfile_read_fixang(fp);
  a->heading = cfile_read_fixang(fp);
}

void cfile_read_matrix(matrix* m, cfile* fp) {
  cfile_read_vector(&m->right, fp);
  cfile_read_vector(&m->up, fp);
  cfile_read_vector(&m->forward, fp);
}

void cfile_read_string(char* buf, int size, cfile* fp) {
  int n = 0;
  for (;;) {
    char c = static_cast<char>(cfile_read_byte(fp));
    if (n < size - 1) buf[n++] = c;
    if (c == 0) break;
  }
  if (size > 0) buf[n < size ? n : size - 1] = 0;
}

int cfile_write(const void* buf, int elsize, int nelem, cfile* fp) {
  if (elsize <= 0 || nelem <= 0) return 0;
  size_t n = faulty_write(fp->file, buf, static_cast<size_t>(elsize) * static_cast<size_t>(nelem),
                          fp->fault, &fp->fault_written);
  update_position(fp);
  if (fp->raw_position > fp->size) fp->size = fp->raw_position;
  return static_cast<int>(n / static_cast<size_t>(elsize));
}

int cfile_putc(int c, cfile* fp) {
  unsigned char b = static_cast<unsigned char>(c);
  return cfile_write(&b, 1, 1, fp) == 1 ? b : EOF;
}

int cfile_puts(const char* str, cfile* fp) {
  size_t n = std::strlen(str);
  int r = n == 0 || faulty_write(fp->file, str, n, fp->fault, &fp->fault_written) == n ? 0 : EOF;
  update_position(fp);
  if (fp->raw_position > fp->size) fp->size = fp->raw_position;
  return r;
}

int cfile_write_int(int32_t value, cfile* fp) {
  uint32_t v = static_cast<uint32_t>(value);
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return cfile_write(b, 4, 1, fp);
}

int cfile_write_short(int16_t value, cfile* fp) {
  uint16_t v = static_cast<uint16_t>(value);
  unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  return cfile_write(b, 2, 1, fp);
}

int cfile_write_byte(int8_t value, cfile* fp) {
  unsigned char b = static_cast<unsigned char>(value);
  return cfile_write(&b, 1, 1, fp);
}

int cfile_write_string(const char* str, cfile* fp) {
  if (str && *str && cfile_write(str, static_cast<int>(std::strlen(str)), 1, fp) != 1) return 0;
  return cfile_write("", 1, 1, fp);
}

int cfile_delete(const char* filename) { return file_call(filename, DeleteFileW); }

int cfile_rename(const char* oldname, const char* newname) {
  if (rename_refused(oldname) || rename_refused(newname)) return 1;
  char from[CFILE_PATH_SIZE], to[CFILE_PATH_SIZE];
  if (!oldname || !newname || !cfile_build_path(from, sizeof from, oldname) ||
      !cfile_build_path(to, sizeof to, newname))
    return 1;
  return MoveFileW(wince_widen(from).c_str(), wince_widen(to).c_str()) ? 0 : 1;
}

int cfile_mkdir(const char* dirname) {
  return file_call(dirname, [](const WCHAR* name) { return CreateDirectoryW(name, nullptr); });
}

void cfile_set_write_fault(cfile_fault_kind kind, int bytes, const char* match) {
  Fault.kind = kind;
  Fault.bytes = bytes < 0 ? 0 : bytes;
  Fault.match = match ? match : "";
  Fault.count = 0;
}

int cfile_write_fault_count() { return Fault.count; }

int disk_free_space() { return 999999999; }
