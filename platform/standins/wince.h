#pragma once
// Stand-in for the device's core system library: the wide-character file
// calls, code-page conversions, the module file name, the library loader and
// message boxes, over Linux.
//
// The device has one file system, rooted at the device root: the folder named
// by the environment variable KVX_ROOT, else the working directory. Names use
// "\" or "/" between components. A name that starts with a separator is
// taken from the device root ("\stdout.txt", "/kvx.ini"), as is every relative
// name ("demos/x.dem"); an absolute name whose first component is a folder
// of the host's root (the executable's folder, a "-hogdir" path) is used as
// it stands. The
// device's file system ignores case: a component that is not present under
// its exact name is matched ignoring case.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The device's 16-bit character (Linux wchar_t has 32 bits).
using WCHAR = char16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using BOOL = int;
using HANDLE = void*;
using HMODULE = void*;
using HWND = void*;
using FARPROC = void (*)();

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
inline constexpr int MAX_PATH = 260;

// Code pages and conversion flags.
inline constexpr UINT CP_ACP = 0;
inline constexpr DWORD WC_COMPOSITECHECK = 0x200;
inline constexpr DWORD WC_DEFAULTCHAR = 0x40;
inline constexpr DWORD WC_SEPCHARS = 0x20;

// File attributes of a find result.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Message box styles and answers.
inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr int IDOK = 1;

// Error codes of GetLastError.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];
};

DWORD GetLastError();

// Code-page conversions. The system code page is Windows-1252. A source
// length of -1 means NUL-terminated (the terminator is converted too); a
// destination size of 0 asks for the length needed. Return the number of
// characters written (or needed), 0 on failure (GetLastError tells why:
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER,
// ERROR_NO_UNICODE_TRANSLATION).
int WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR* src, int src_len, char* dst,
                        int dst_size, const char* default_char, BOOL* used_default);
int MultiByteToWideChar(UINT code_page, DWORD flags, const char* src, int src_len, WCHAR* dst,
                        int dst_size);

// The executable's full path (from /proc/self/exe), NUL-terminated, cut to
// size - 1 characters. Returns the characters stored, 0 on failure.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);

// Finds the files of a folder whose names match the pattern's last component
// (with "*" and "?", ignoring case; "." and ".." are never reported).
// INVALID_HANDLE_VALUE when nothing matches.
HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

BOOL DeleteFileW(const WCHAR* name);
BOOL MoveFileW(const WCHAR* old_name, const WCHAR* new_name);
BOOL CreateDirectoryW(const WCHAR* name, void* security);

// The library loader. The stand-in libraries (gx.dll and the like) are
// registered by name with wince_library_register; LoadLibraryW finds them
// ignoring case, GetProcAddressW finds their exports by exact name.
HMODULE LoadLibraryW(const WCHAR* name);
FARPROC GetProcAddressW(HMODULE module, const WCHAR* name);
BOOL FreeLibrary(HMODULE module);

// Logs "MessageBox: <caption>: <text>" to standard error and returns IDOK at
// once (nothing is shown and nothing waits for a key).
int MessageBoxW(HWND window, const WCHAR* text, const WCHAR* caption, UINT type);

// Milliseconds since the first call, and sleeping.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// The number of this process, which no other running process has.
DWORD GetCurrentProcessId();

// ---- Stand-in services (not part of the device library) ----

// One export of a stand-in library.
struct wince_export {
  const WCHAR* name;
  FARPROC proc;
};

// Registers (or replaces) a stand-in library under its file name; the table
// must live as long as it is registered. At most 16 libraries.
void wince_library_register(const WCHAR* name, const wince_export* exports, int count);
// Makes a library absent again (LoadLibraryW fails for it).
void wince_library_unregister(const WCHAR* name);

// The device root: KVX_ROOT, else the working directory (as an absolute
// path). wince_set_device_root changes it (null: back to the default).
const char* wince_device_root();
void wince_set_device_root(const char* folder);

// The host path of a device name: the root chosen as described above, "\"
// changed to "/", and every component that is absent under its exact name
// replaced by the first entry of its folder that matches it ignoring case.
// Components that match nothing stay as given (for files about to be made).
std::string wince_host_path(const char* name);

// fopen of a device name (through wince_host_path).
FILE* wince_fopen(const char* name, const char* mode);

// Narrow <-> wide with the system code page, for the stand-ins and tests.
std::u16string wince_widen(const char* narrow);
std::string wince_narrow(const WCHAR* wide);
