/*
 * Runs the host versions of the Windows file, text, module, library, message box and time calls
 * and compares them with the behaviour known from Windows. The file tests share a fixture that
 * builds a small tree of mixed-case names and makes it the device root, so each path goes through
 * the same case-ignoring lookup before it reaches the disk. The device root, the library registry
 * and the last error are state of the whole process: a test puts back what it sets, and
 * GetLastError is read right after the call that failed.
 */
#include "platform/standins/wince.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "kvx_test.h"

using kvx_test::scratch_dir;
using kvx_test::write_file;
namespace fs = std::filesystem;

namespace {

// Gives each test a tree of its own. Its names mix upper and lower case on purpose: on a host file
// system that tells case apart, a lookup that compared names exactly would miss them.
class DeviceTest : public ::testing::Test {
 protected:
  // Being a member, the folder outlives TearDown, so the device root is pointed away from it
  // first.
  scratch_dir root;
  void SetUp() override {
    wince_set_device_root(root.str().c_str());
    fs::create_directories(root.path / "Missions" / "Sub");
    write_file(root.file("Missions/Sub/Level.RL2"), "level");
    write_file(root.file("Missions/first.msn"), "m1");
    // This name and second.mn2 differ in the case of their stems and in their extensions, so one
    // pattern can be made to match either or both.
    write_file(root.file("Missions/SECOND.MSN"), "m2");
    write_file(root.file("Missions/second.mn2"), "m3");
    write_file(root.file("kvx.ini"), "ini");
  }
  // Null drops the fixture's root; the next one comes from KVX_ROOT or the current folder, as the
  // first test below shows.
  void TearDown() override { wince_set_device_root(nullptr); }
  // Canonical, because the results compared with it are resolved paths: a temporary folder reached
  // through a symbolic link would otherwise never compare equal.
  std::string root_path() { return fs::canonical(root.path).string(); }

  // Runs a whole search and returns the names found. A set makes the order of the folder
  // irrelevant, and a search that finds nothing gives an empty set.
  std::set<std::string> find(const char16_t* pattern) {
    std::set<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first match, so it is stored before FindNextFileW
    // is asked for another.
    do names.insert(wince_narrow(data.cFileName));
    while (FindNextFileW(h, &data));
    // The search must end because the names ran out and not through another error. This is read
    // before FindClose, which may set an error of its own.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

TEST_F(DeviceTest, DeviceRootFromTheEnvironment) {
  // The variable counts only once the fixture's explicit root is dropped by the null call that
  // follows.
  setenv("KVX_ROOT", root.str().c_str(), 1);
  wince_set_device_root(nullptr);
  EXPECT_EQ(std::string(wince_device_root()), root_path());
  // With neither a root nor the variable, the current folder is the root. Leaving the variable set
  // would also carry this test's folder into later ones.
  unsetenv("KVX_ROOT");
  wince_set_device_root(nullptr);
  EXPECT_EQ(std::string(wince_device_root()), fs::current_path().string());
}

// Path parts are matched one by one: a part that exists takes the spelling on disk, and one that
// does not stays as given. So missions/new/a.txt becomes Missions/new/a.txt under the root.
TEST_F(DeviceTest, HostPaths) {
  std::string r = root_path();
  struct {
    std::string name;
    std::string host;
  } cases[] = {
      {"\\kvx.ini", r + "/kvx.ini"},
      {"/KVX.INI", r + "/kvx.ini"},
      {"kvx.ini", r + "/kvx.ini"},
      {"\\stdout.txt", r + "/stdout.txt"},  // not there yet: as given
      {"missions\\sub\\level.rl2", r + "/Missions/Sub/Level.RL2"},
      {"MISSIONS/second.msn", r + "/Missions/SECOND.MSN"},
      {"missions/Second.mn2", r + "/Missions/second.mn2"},
      {"missions/new/a.txt", r + "/Missions/new/a.txt"},
      {"demos/x.dem", r + "/demos/x.dem"},
      {"", r},
      // Host folders as they stand: the root itself and others.
      {r + "/missions/first.msn", r + "/Missions/first.msn"},
  };
  for (auto& c : cases) EXPECT_EQ(wince_host_path(c.name.c_str()), c.host) << c.name;
  // A folder outside the device root. A leading slash alone does not make a host path, since
  // /KVX.INI above lands under the root, but the full path of this folder is kept and only its
  // last part is respelled.
  scratch_dir other;
  std::string o = fs::canonical(other.path).string();
  write_file(other.file("Data.hog"), "h");
  EXPECT_EQ(wince_host_path((o + "/data.hog").c_str()), o + "/Data.hog");
  EXPECT_EQ(wince_host_path((o + "\\x\\y.txt").c_str()), o + "/x/y.txt");
}

TEST_F(DeviceTest, FopenIgnoresCaseAndRefusesFolders) {
  FILE* f = wince_fopen("MISSIONS/SUB/LEVEL.rl2", "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  // Five of the eight zeroed bytes are filled, so the text is terminated for the string
  // comparison.
  EXPECT_EQ(std::fread(buf, 1, 5, f), 5u);
  EXPECT_STREQ(buf, "level");
  std::fclose(f);
  // On Linux a plain fopen of a folder for reading succeeds, so the refusal has to be made
  // explicitly.
  EXPECT_EQ(wince_fopen("missions", "rb"), nullptr);
  EXPECT_EQ(wince_fopen("nothing.txt", "rb"), nullptr);
}

TEST_F(DeviceTest, FindFiles) {
  using names = std::set<std::string>;
  EXPECT_EQ(find(u"missions\\*.msn"), (names{"SECOND.MSN", "first.msn"}));
  EXPECT_EQ(find(u"Missions/*.MN2"), (names{"second.mn2"}));
  // The question mark takes exactly one character and the star any extension, so both spellings of
  // the stem match.
  EXPECT_EQ(find(u"missions/s?cond.*"), (names{"SECOND.MSN", "second.mn2"}));
  // As on Windows, *.* also matches a name without a dot, here the folder Sub.
  EXPECT_EQ(find(u"missions/*.*"), (names{"SECOND.MSN", "first.msn", "second.mn2", "Sub"}));
  EXPECT_EQ(find(u"missions/*"), (names{"SECOND.MSN", "first.msn", "second.mn2", "Sub"}));
  EXPECT_EQ(find(u"*.ini"), (names{"kvx.ini"}));
  EXPECT_EQ(find(u"\\*.INI"), (names{"kvx.ini"}));
  EXPECT_EQ(find((wince_widen(root.str().c_str()) + u"/missions/f*").c_str()),
            (names{"first.msn"}));
  EXPECT_EQ(find(u"missions/*.dem"), names{});
  // A missing folder looks the same to the caller as a folder without a match.
  EXPECT_EQ(find(u"nofolder/*.dem"), names{});

  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(u"missions/sub/*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  FindClose(h);
  // Only the folder Missions begins this way, so the entry found must carry the folder attribute.
  h = FindFirstFileW(u"mis*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  // A search without a first match reports a missing file, not the end-of-names error that ends a
  // running search.
  EXPECT_EQ(FindFirstFileW(u"*.none", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DeviceTest, DeleteMoveAndMakeFolders) {
  EXPECT_TRUE(CreateDirectoryW(u"demos", nullptr));
  // The host would gladly make a second folder that differs only in case, so the existing one must
  // be found first.
  EXPECT_FALSE(CreateDirectoryW(u"DEMOS", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  write_file(root.file("demos/a.dem"), "a");
  write_file(root.file("demos/b.dem"), "b");
  // A POSIX rename would silently replace b.dem; the Windows call must refuse and leave both
  // files.
  EXPECT_FALSE(MoveFileW(u"demos/A.DEM", u"demos/b.dem"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileW(u"demos/A.DEM", u"demos/c.dem"));
  EXPECT_TRUE(fs::exists(root.path / "demos" / "c.dem"));
  EXPECT_FALSE(fs::exists(root.path / "demos" / "a.dem"));
  EXPECT_FALSE(MoveFileW(u"demos/none.dem", u"demos/d.dem"));
  EXPECT_TRUE(DeleteFileW(u"Demos\\C.dem"));
  EXPECT_FALSE(DeleteFileW(u"demos/c.dem"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileW(u"demos"));
}

TEST(WinceCodePage, Conversions) {
  char out[8];
  BOOL used = FALSE;
  // A length of -1 means up to and including the NUL: the letter, the euro sign as the single byte
  // 0x80, and the NUL make 3.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u20ac", -1, out, sizeof out, nullptr, &used), 3);
  EXPECT_STREQ(out, "a\x80");
  EXPECT_FALSE(used);
  // This character has no byte in the code page, so the given default is written and the flag set.
  // With an explicit length of 1 no NUL is added, hence the check of out[0] alone.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_DEFAULTCHAR, u"\u4e2d", 1, out, sizeof out, "#", &used),
            1);
  EXPECT_EQ(out[0], '#');
  EXPECT_TRUE(used);
  // Sizes: 0 asks for the length; too small fails.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcdef", -1, nullptr, 0, nullptr, nullptr), 7);
  // Ten letters and the NUL need 11 bytes, and the buffer has 8.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcdefghij", -1, out, sizeof out, nullptr, nullptr),
            0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, out, sizeof out, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WideCharToMultiByte(65001, 0, u"a", -1, out, sizeof out, nullptr, nullptr), 0);
  WCHAR w[8];
  // Three bytes and the NUL make 4. Byte 0x81 has no character assigned and passes through as
  // U+0081, which keeps the round trip below lossless.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80\xe9\x81", -1, w, 8), 4);
  EXPECT_EQ(std::u16string(w), u"\u20ac\u00e9\u0081");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdefghij", -1, w, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Every byte survives the round trip.
  std::string all;
  // Starts at 1 because a zero byte would end the C string.
  for (int c = 1; c < 256; c++) all += static_cast<char>(c);
  EXPECT_EQ(wince_narrow(wince_widen(all.c_str()).c_str()), all);
}

TEST(WinceModule, FileNameIsTheExecutable) {
  WCHAR path[4096];
  DWORD n = GetModuleFileNameW(nullptr, path, 4096);
  ASSERT_GT(n, 0u);
  std::string p = wince_narrow(path);
  // On Linux this link points to the running executable.
  EXPECT_EQ(p, fs::canonical("/proc/self/exe").string());
  WCHAR small[5];
  // A buffer that is too small gets what fits, 4 characters and the NUL, and the result is the 4
  // characters stored.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 4u);
  EXPECT_EQ(std::u16string(small), std::u16string(path, 4));
}

// These two are not called; the test only compares their addresses.
void proc_one() {}
void proc_two() {}

TEST(WinceLibraries, RegistryByName) {
  // Static, so the table stays valid however the registry refers to it.
  static const wince_export exports[] = {
      {u"?One@@YAXXZ", reinterpret_cast<FARPROC>(&proc_one)},
      {u"Two", reinterpret_cast<FARPROC>(&proc_two)},
  };
  EXPECT_EQ(LoadLibraryW(u"test.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  wince_library_register(u"test.dll", exports, 2);
  // The folder is dropped and the case ignored: this path finds the library registered as
  // test.dll.
  HMODULE lib = LoadLibraryW(u"\\Windows\\TEST.DLL");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(GetProcAddressW(lib, u"?One@@YAXXZ"), reinterpret_cast<FARPROC>(&proc_one));
  EXPECT_EQ(GetProcAddressW(lib, u"Two"), reinterpret_cast<FARPROC>(&proc_two));
  EXPECT_EQ(GetProcAddressW(lib, u"two"), nullptr);  // exports by exact name
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(lib));
  wince_library_unregister(u"Test.dll");
  EXPECT_EQ(LoadLibraryW(u"test.dll"), nullptr);
  // The handle from before is no longer good for a lookup once the library is unregistered.
  EXPECT_EQ(GetProcAddressW(lib, u"Two"), nullptr);
}

TEST(WinceMessageBox, LogsAndReturns) {
  ::testing::internal::CaptureStderr();
  // Returns at once with IDOK, without waiting for a user, and logs the caption before the text.
  EXPECT_EQ(MessageBoxW(nullptr, u"GAPI (GX.DLL) wasn't found.", u"Caption", MB_OK | MB_ICONERROR),
            IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "MessageBox: Caption: GAPI (GX.DLL) wasn't found.\n");
}

TEST(WinceTime, TicksAdvance) {
  DWORD a = GetTickCount();
  Sleep(5);
  // The unsigned difference stays right even if the counter wraps between the two readings. Only a
  // lower bound is checked, as a sleep may last longer.
  EXPECT_GE(GetTickCount() - a, 5u);
}

}  // namespace
