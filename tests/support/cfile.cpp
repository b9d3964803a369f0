/*
 * Exercises the file layer that opens names either as plain files or as entries inside hog
 * archives, then its writers and their injected faults. The fixture points the device root and the
 * data directory at one scratch folder and clears the three global hogs; tests write hogs there,
 * load them and read through the same calls the program uses. An error that ends the process is
 * tested in a child process, so the test itself goes on. Hog tables, data directory, open file
 * count and write fault are shared by the whole process, and SetUp does not reset the fault, so a
 * test that sets one must clear it.
 */
#include "support/cfile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "platform/standins/wince.h"

using kvx_test::hog_entry_bytes;
using kvx_test::literal;
using kvx_test::scratch_dir;
using kvx_test::write_file;

namespace {

// Holds the scratch folder and the short helpers for writing a hog and reading a file by name.
class CfileTest : public ::testing::Test {
 protected:
  scratch_dir dir;
  void SetUp() override {
    wince_set_device_root(dir.str().c_str());
    cfile_set_hog_dir(dir.str().c_str());
    // The hog tables are global. Left over, they would answer for names that a test expects to be
    // missing.
    Main_hog = {};
    Mission_hog = {};
    Alternate_hog = {};
  }
  void TearDown() override { wince_set_device_root(nullptr); }
  // Puts the signature before the entries; loading the hog is left to the test.
  void hog(const std::string& name, const std::string& entries) {
    write_file(dir.file(name), "KHF" + entries);
  }
  // Returns a marker for a file that does not open, so a missing file and an empty one compare
  // differently.
  std::string read_all(const char* name) {
    cfile* f = cfile_open(name, "rb");
    if (!f) return "<none>";
    std::string s(static_cast<size_t>(cfile_length(f)), '\0');
    int n = cfile_read(s.data(), 1, cfile_length(f), f);
    // Cut to the count actually read, so a short read shows as shorter text instead of trailing
    // zeros.
    s.resize(static_cast<size_t>(n));
    cfile_close(f);
    return s;
  }
};

// Numbered names keep the entries distinct, each with a single byte of data.
std::string many_entries(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += hog_entry_bytes(kvx_test::numbered("f", i) + ".txt", "x");
  return s;
}

// An entry is a 13-byte name, a 4-byte length and the data. A hog may end only between entries: an
// end inside a name, a length or the data makes the whole directory invalid, and the count is then
// 0 even if earlier entries were good.
TEST_F(CfileTest, HogDirectoryValidity) {
  struct {
    const char* what;
    std::string bytes;
    int valid;
    int count;
  } cases[] = {
      {"no entries", "KHF", 1, 0},
      {"two entries", "KHF" + hog_entry_bytes("a.txt", "abc") + hog_entry_bytes("b.txt", ""), 1, 2},
      {"exactly 300", "KHF" + many_entries(300), 1, 300},
      {"other signature", "KHG" + hog_entry_bytes("a.txt", "abc"), 0, 0},
      {"too short for a signature", "KH", 0, 0},
      {"cut inside a length",
       "KHF" + hog_entry_bytes("a.txt", "abc") + std::string("b.txt\0\0\0\0\0\0\0\0\x03\x00", 15),
       0, 0},
      {"cut inside a name", "KHF" + hog_entry_bytes("a.txt", "abc") + "b.t", 0, 0},
      {"negative length", "KHF" + std::string("a.txt\0\0\0\0\0\0\0\0", 13) + kvx_test::le32(-1), 0,
       0},
      {"data past the end",
       "KHF" + std::string("a.txt\0\0\0\0\0\0\0\0", 13) + kvx_test::le32(10) + "abc", 0, 0},
  };
  for (auto& c : cases) {
    write_file(dir.file("t.hog"), c.bytes);
    hog_entry table[HOG_MAX_FILES];
    // Starts at -1, so the count must really be written, on failure too.
    int count = -1;
    EXPECT_EQ(cfile_read_hog_directory("t.hog", table, &count), c.valid) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
  }
  hog_entry table[HOG_MAX_FILES];
  int count = -1;
  EXPECT_EQ(cfile_read_hog_directory("missing.hog", table, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(CfileTest, HogEntryOffsetsAndTerminatedNames) {
  // A 13-byte name without its NUL is cut to 12 characters.
  hog("t.hog", hog_entry_bytes("abcdefghijklm", "12") + hog_entry_bytes("b.txt", "345"));
  hog_entry table[HOG_MAX_FILES];
  int count;
  ASSERT_EQ(cfile_read_hog_directory("t.hog", table, &count), 1);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(table[0].name, "abcdefghijkl");
  // The signature takes 3 bytes and the header of each entry 13 + 4 = 17, so the first data starts
  // at 20. Two bytes of data and another header put the second at 39.
  EXPECT_EQ(table[0].offset, 3 + 17);
  EXPECT_EQ(table[0].length, 2);
  EXPECT_EQ(table[1].offset, 3 + 17 + 2 + 17);
  EXPECT_EQ(table[1].length, 3);
}

TEST_F(CfileTest, MoreThan300EntriesIsFatal) {
  // One entry more than the table holds.
  hog("big.hog", many_entries(301));
  // The child's standard output is sent to standard error because that is the stream an exit test
  // compares with the expected message.
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        cfile_init_main_hog("big.hog");
      },
      ::testing::ExitedWithCode(1), literal("\nError: HOGFILE is limited to 300 files.\n"));
  // The limit is checked before the 301st entry is stored: a table of
  // exactly 300 entries is never written past its end (AddressSanitizer
  // would end the process otherwise, with another status).
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        auto* table = new hog_entry[HOG_MAX_FILES];
        int count = 0;
        cfile_read_hog_directory("big.hog", table, &count);
        delete[] table;
      },
      ::testing::ExitedWithCode(1), literal("\nError: HOGFILE is limited to 300 files.\n"));
}

TEST_F(CfileTest, LookupPriority) {
  // Where each name lives; the file opened must come from the first place
  // in the order disk, mission hog, main hog, alternate hog.
  write_file(dir.file("disk.txt"), "disk");
  // Names are repeated across the places with different contents, so what is read tells which
  // place answered.
  hog("mission.hog", hog_entry_bytes("disk.txt", "mission") + hog_entry_bytes("m.txt", "mission") +
                         hog_entry_bytes("MA.TXT", "mission"));
  // The name both.txt is in this hog twice; the first entry wins.
  hog("main.hog", hog_entry_bytes("m.txt", "main") + hog_entry_bytes("ma.txt", "main") +
                      hog_entry_bytes("main.txt", "main") + hog_entry_bytes("both.txt", "main") +
                      hog_entry_bytes("both.txt", "main2"));
  hog("alt.hog", hog_entry_bytes("main.txt", "alt") + hog_entry_bytes("alt.txt", "alt"));
  ASSERT_EQ(cfile_init_main_hog("main.hog"), 1);
  ASSERT_EQ(cfile_use_mission_hog("mission.hog"), 1);
  ASSERT_EQ(cfile_use_alternate_hog("alt.hog"), 1);
  // A leading byte 1 skips the disk and goes straight to the hogs. The literal is split after it
  // because the d of disk would otherwise be read as another hex digit. In the last column 1 means
  // found on disk, 2 in a hog and 0 nowhere.
  struct {
    const char* name;
    const char* expected;
    int exist;
  } cases[] = {
      {"disk.txt", "disk", 1},
      {"DISK.TXT", "disk", 1},
      {"\x01"
       "disk.txt",
       "mission", 2},
      {"m.txt", "mission", 2},
      {"Ma.Txt", "mission", 2},
      {"MAIN.TXT", "main", 2},
      {"both.txt", "main", 2},
      {"alt.txt", "alt", 2},
      {"none.txt", "<none>", 0},
      {"\x01"
       "none.txt",
       "<none>", 0},
  };
  for (auto& c : cases) {
    EXPECT_EQ(read_all(c.name), c.expected) << c.name;
    EXPECT_EQ(cfile_exist(c.name), c.exist) << c.name;
  }
  // Without the mission hog the main hog answers; without the alternate hog
  // its names are gone.
  cfile_use_mission_hog(nullptr);
  // Null drops the alternate hog and leaves the main one in place.
  cfile_use_alternate_hog(nullptr);
  EXPECT_EQ(read_all("m.txt"), "main");
  EXPECT_EQ(read_all("alt.txt"), "<none>");
}

// Files left open by a reader that a fatal error ended, in a harness that
// goes on: those opened after a point are closed, the earlier ones stay.
TEST_F(CfileTest, FilesOpenedSinceAPointCanBeClosed) {
  write_file(dir.file("a.txt"), "a");
  hog("main.hog", hog_entry_bytes("h.txt", "h"));
  ASSERT_EQ(cfile_init_main_hog("main.hog"), 1);
  const int before = cfile_open_count();
  cfile* kept = cfile_open("a.txt", "rb");
  ASSERT_NE(kept, nullptr);
  // Taken after the first open, so that file lies before the mark and must survive.
  const int mark = cfile_open_count();
  cfile* h = cfile_open("h.txt", "rb");
  cfile* again = cfile_open("a.txt", "rb");
  ASSERT_TRUE(h && again);
  // A failed open must not raise the count.
  EXPECT_EQ(cfile_open("none.txt", "rb"), nullptr);
  EXPECT_EQ(cfile_open_count(), mark + 2);
  cfile_close(h);
  EXPECT_EQ(cfile_open_count(), mark + 1);
  // Closes only the second a.txt, as h is closed already. Its pointer must not be used after this.
  cfile_close_since(mark);
  EXPECT_EQ(cfile_open_count(), mark);
  // Reading from the earlier file shows that it is still open, beyond what the count says.
  EXPECT_EQ(cfile_getc(kept), 'a');
  cfile_close(kept);
  EXPECT_EQ(cfile_open_count(), before);
}

TEST_F(CfileTest, MissingOrEmptyHogs) {
  hog("empty.hog", "");
  EXPECT_EQ(cfile_init_main_hog("nothere.hog"), 0);
  // A hog with a signature and no entries is accepted as main hog but refused as mission hog.
  EXPECT_EQ(cfile_init_main_hog("empty.hog"), 1);
  EXPECT_EQ(cfile_use_mission_hog("empty.hog"), 0);
  EXPECT_EQ(cfile_use_alternate_hog("nothere.hog"), 0);
  // Null asks for no mission hog at all, which is a success.
  EXPECT_EQ(cfile_use_mission_hog(nullptr), 1);
  // A failed main hog keeps the one read before.
  hog("main.hog", hog_entry_bytes("a.txt", "abc"));
  ASSERT_EQ(cfile_init_main_hog("main.hog"), 1);
  EXPECT_EQ(cfile_init_main_hog("nothere.hog"), 0);
  EXPECT_EQ(read_all("a.txt"), "abc");
}

// An entry must behave like a file of its own although the bytes of the next entry follow directly
// in the hog.
TEST_F(CfileTest, EntryBounds) {
  hog("main.hog", hog_entry_bytes("first.bin", "abcd") + hog_entry_bytes("second.bin", "XYZ"));
  ASSERT_EQ(cfile_init_main_hog("main.hog"), 1);
  cfile* f = cfile_open("first.bin", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(cfile_length(f), 4);
  EXPECT_EQ(cfile_tell(f), 0);
  EXPECT_EQ(cfile_eof(f), 0);
  char buf[16] = {};
  EXPECT_EQ(cfile_read(buf, 1, 3, f), 3);
  EXPECT_EQ(cfile_eof(f), 0);
  EXPECT_EQ(cfile_getc(f), 'd');
  // The end is reported as soon as the position reaches it, without a failed read first as feof
  // would need.
  EXPECT_EQ(cfile_eof(f), 1);
  EXPECT_EQ(cfile_tell(f), 4);
  EXPECT_EQ(cfile_getc(f), -1);  // the hog goes on, the entry does not
  EXPECT_EQ(cfile_read(buf, 1, 10, f), 0);
  // A read is cut at the entry's end; whole elements are counted.
  ASSERT_EQ(cfile_seek(f, 1, SEEK_SET), 0);
  // Three bytes remain from offset 1, which is one whole element of 2. The odd byte is consumed as
  // well, so the position ends at 4.
  EXPECT_EQ(cfile_read(buf, 2, 5, f), 1);
  EXPECT_EQ(cfile_tell(f), 4);
  EXPECT_EQ(cfile_read(buf, 1, 0, f), 0);
  // Seeks count within the entry and stay inside it.
  EXPECT_EQ(cfile_seek(f, 0, SEEK_END), 0);
  EXPECT_EQ(cfile_tell(f), 4);
  EXPECT_EQ(cfile_seek(f, -1, SEEK_CUR), 0);
  EXPECT_EQ(cfile_getc(f), 'd');
  // An unknown origin is refused and the position stays where the read before left it.
  EXPECT_EQ(cfile_seek(f, 2, 3), 1);
  EXPECT_EQ(cfile_tell(f), 4);
  // Positions past the end or before the start are refused, and the check that follows shows that
  // none of them moved the file.
  EXPECT_NE(cfile_seek(f, 5, SEEK_SET), 0);
  EXPECT_NE(cfile_seek(f, -1, SEEK_SET), 0);
  EXPECT_NE(cfile_seek(f, 1, SEEK_END), 0);
  EXPECT_EQ(cfile_tell(f), 4);
  EXPECT_EQ(cfile_seek(f, 0, SEEK_SET), 0);
  EXPECT_EQ(cfile_getc(f), 'a');
  cfile_close(f);
}

TEST_F(CfileTest, TypedReadsAreLittleEndianAndStopAtTheEntry) {
  // The values take 4 + 2 + 1 + 4 + 2 = 13 bytes, with the low byte first. The entry after them
  // makes sure that the end seen below is the entry's and not the hog's.
  std::string data = kvx_test::le32(-123456) + std::string("\xfe\xff", 2) + "\x80" +
                     kvx_test::le32(0x00018000) + std::string("\x00\x40", 2);
  hog("main.hog", hog_entry_bytes("v.bin", data) + hog_entry_bytes("next.bin", "more bytes"));
  ASSERT_EQ(cfile_init_main_hog("main.hog"), 1);
  cfile* f = cfile_open("v.bin", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(cfile_read_int(f), -123456);
  EXPECT_EQ(cfile_read_short(f), -2);
  EXPECT_EQ(cfile_read_byte(f), -128);
  EXPECT_EQ(cfile_read_fix(f), 0x18000);
  EXPECT_EQ(cfile_read_fixang(f), 0x4000);
  EXPECT_EQ(cfile_eof(f), 1);
  cfile_close(f);
}

// The entry has one byte and is followed by another with plenty, so a read that ignored the
// entry's end would succeed. The single byte case reads twice because its first read is good.
TEST_F(CfileTest, ShortTypedReadsAreFatal) {
  hog("main.hog", hog_entry_bytes("one.bin", "\x01") + hog_entry_bytes("next.bin", "more bytes"));
  struct {
    void (*read)(cfile*);
    const char* message;
  } cases[] = {
      {[](cfile* f) { cfile_read_int(f); }, "Error reading int in cfile_read_int()"},
      {[](cfile* f) { cfile_read_short(f); }, "Error reading short in cfile_read_short()"},
      {[](cfile* f) { cfile_read_fix(f); }, "Error reading fix in cfile_read_fix()"},
      {[](cfile* f) { cfile_read_fixang(f); }, "Error reading fixang in cfile_read_fixang()"},
      {[](cfile* f) {
         cfile_read_byte(f);
         cfile_read_byte(f);
       },
       "Error reading byte in cfile_read_byte()"},
  };
  for (auto& c : cases) {
    // If the read returns, the child exits with 0 and the test fails on the status. The hog is
    // loaded in the child, so the parent's tables stay untouched.
    EXPECT_EXIT(
        {
          kvx_test::stdout_to_stderr();
          cfile_init_main_hog("main.hog");
          cfile* f = cfile_open("one.bin", "rb");
          if (f) c.read(f);
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), literal(std::string("\nError: ") + c.message + "\n"))
        << c.message;
  }
}

TEST_F(CfileTest, HogEntriesOpenOnlyForReading) {
  hog("main.hog", hog_entry_bytes("a.txt", "abc"));
  ASSERT_EQ(cfile_init_main_hog("main.hog"), 1);
  // The mode is compared ignoring case.
  cfile* f = cfile_open("a.txt", "RB");
  EXPECT_NE(f, nullptr);
  cfile_close(f);
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        cfile_open("a.txt", "rt");
      },
      ::testing::ExitedWithCode(1), literal("\nError: mode must be rb for files in hog.\n"));
}

// LF, CR and CR LF all end a line and are stored as one LF, so CR CR LF makes two line ends. With
// a size of 4 a line comes in pieces of 3 characters and a NUL: abc, def, then g with its line
// end.
TEST_F(CfileTest, GetsLineEnds) {
  struct {
    const char* what;
    std::string bytes;
    int size;
    std::vector<std::string> lines;  // "" stands for the null result
    std::string last_buffer;
  } cases[] = {
      {"CR LF and a lone CR", "ab\r\ncd\rx", 80, {"ab\n", "cd\n", ""}, "x"},
      {"LF", "one\ntwo\n", 80, {"one\n", "two\n", ""}, ""},
      {"CR at the entry's end", "ab\r", 80, {"ab\n", ""}, ""},
      {"CR CR LF", "a\r\r\nb\n", 80, {"a\n", "\n", "b\n", ""}, ""},
      {"long lines in pieces", "abcdefg\n", 4, {"abc", "def", "g\n", ""}, ""},
      {"NUL kept", std::string("a\0b\n", 4), 80, {std::string("a\0b\n", 4), ""}, ""},
      {"size 1", "abc", 1, {"", ""}, ""},
  };
  std::string entries;
  for (size_t i = 0; i < std::size(cases); i++)
    entries += hog_entry_bytes(kvx_test::numbered("l", i), cases[i].bytes);
  // A last entry with text of its own, so that a line read past the end of any case would pick up
  // foreign bytes.
  hog("main.hog", entries + hog_entry_bytes("after", "tail\n"));
  ASSERT_EQ(cfile_init_main_hog("main.hog"), 1);
  for (size_t i = 0; i < std::size(cases); i++) {
    auto& c = cases[i];
    cfile* f = cfile_open(kvx_test::numbered("l", i).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[80];
    for (const std::string& want : c.lines) {
      // Filled anew for each line, so a terminator left over from the line before cannot pass for
      // the new one.
      std::memset(buf, '#', sizeof buf);
      char* r = cfile_gets(buf, c.size, f);
      // Room for the terminator alone: the call succeeds with an empty string and could do so
      // forever, hence the break.
      if (c.size == 1) {
        EXPECT_EQ(r, buf) << c.what;
        EXPECT_EQ(buf[0], 0) << c.what;
        break;
      }
      if (want.empty()) {
        EXPECT_EQ(r, nullptr) << c.what;
        // Text after the last line end is not returned as a line: the result is null, but the
        // characters are left in the buffer, as the x of the first case shows.
        EXPECT_STREQ(buf, c.last_buffer.c_str()) << c.what;
      } else {
        ASSERT_EQ(r, buf) << c.what;
        // Compared by length, since a line may contain a NUL that would end a C string early.
        EXPECT_EQ(std::string(buf, want.size()), want) << c.what;
        EXPECT_EQ(buf[want.size()], 0) << c.what;
      }
    }
    cfile_close(f);
  }
}

TEST_F(CfileTest, ReadStringAlwaysTerminates) {
  std::string data = std::string("abcdef\0gh\0", 10);
  write_file(dir.file("s.bin"), data);
  cfile* f = cfile_open("s.bin", "rb");
  ASSERT_NE(f, nullptr);
  char buf[4] = {'#', '#', '#', '#'};
  // Stores what fits with a terminator and reads on to the NUL, so the next string starts in the
  // right place.
  cfile_read_string(buf, 4, f);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(cfile_tell(f), 7);  // after the NUL
  char big[16];
  cfile_read_string(big, sizeof big, f);
  EXPECT_STREQ(big, "gh");
  cfile_close(f);
}

TEST_F(CfileTest, SizeByName) {
  write_file(dir.file("plain.bin"), "12345");
  hog("main.hog", hog_entry_bytes("entry.bin", "abc") + hog_entry_bytes("x", "0123456789"));
  ASSERT_EQ(cfile_init_main_hog("main.hog"), 1);
  EXPECT_EQ(cfile_size_by_name("plain.bin"), 5);
  EXPECT_EQ(cfile_size_by_name("entry.bin"), 3);
  // The hog is also a plain file on disk: 3 for the signature, 17 + 3 for the first entry and 17 +
  // 10 for the second, 50 in all.
  EXPECT_EQ(cfile_size_by_name("main.hog"), 3 + 20 + 27);
  EXPECT_EQ(cfile_size_by_name("none.bin"), -1);
}

// Folders, opens, renames and deletes must all resolve a name ignoring case, or a file written
// under one spelling would be lost under another.
TEST_F(CfileTest, WritersAndFileSystemCallsShareOneNameRule) {
  cfile_set_hog_dir(dir.str().c_str());
  ASSERT_EQ(cfile_mkdir("Demos"), 0);
  EXPECT_EQ(cfile_mkdir("demos"), 1);  // exists already, ignoring case
  cfile* f = cfile_open("demos/tmp.dem", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(cfile_write_int(-2, f), 1);
  EXPECT_EQ(cfile_write_short(0x1234, f), 1);
  EXPECT_EQ(cfile_write_byte(-1, f), 1);
  EXPECT_EQ(cfile_write_string("hi", f), 1);
  // A null string is written as an empty one, a single zero byte.
  EXPECT_EQ(cfile_write_string(nullptr, f), 1);
  EXPECT_EQ(cfile_putc('!', f), '!');
  EXPECT_GE(cfile_puts("end", f), 0);
  // The terms follow the writes: int, short, byte, hi with its NUL, the null string, one
  // character, and end without a NUL, which makes 15.
  EXPECT_EQ(cfile_tell(f), 4 + 2 + 1 + 3 + 1 + 1 + 3);
  cfile_close(f);
  // Looks at the disk directly: the file must be in the folder made as Demos, not in a second one
  // called demos.
  EXPECT_TRUE(std::filesystem::exists(dir.path / "Demos" / "tmp.dem"));
  EXPECT_EQ(cfile_exist("DEMOS/TMP.DEM"), 1);
  f = cfile_open("demos/TMP.dem", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(cfile_read_int(f), -2);
  EXPECT_EQ(cfile_read_short(f), 0x1234);
  EXPECT_EQ(cfile_read_byte(f), -1);
  char s[8];
  cfile_read_string(s, sizeof s, f);
  EXPECT_STREQ(s, "hi");
  // This is the zero byte left by the null string.
  EXPECT_EQ(cfile_read_byte(f), 0);
  cfile_close(f);
  EXPECT_EQ(cfile_rename("demos/tmp.dem", "demos/Kept.dem"), 0);
  EXPECT_EQ(cfile_exist("demos/kept.dem"), 1);
  EXPECT_EQ(cfile_exist("demos/tmp.dem"), 0);
  write_file(dir.file("Demos/other.dem"), "x");
  EXPECT_EQ(cfile_rename("demos/other.dem", "demos/kept.dem"), 1);  // never replaces
  EXPECT_EQ(cfile_delete("DEMOS/KEPT.DEM"), 0);
  // The file is already gone, so deleting it again reports failure.
  EXPECT_EQ(cfile_delete("demos/kept.dem"), 1);
  EXPECT_EQ(disk_free_space(), 999999999);
}

TEST_F(CfileTest, EmptyDataDirectoryMeansTheDeviceRoot) {
  // Cleared by hand, because passing null to cfile_set_hog_dir keeps the old name, as the last
  // check here shows.
  Cfile_hog_dir[0] = 0;
  write_file(dir.file("Root.TXT"), "root");
  EXPECT_EQ(read_all("root.txt"), "root");
  cfile_set_hog_dir(nullptr);  // clears the flag only
  EXPECT_EQ(Cfile_hog_dir_set, 0);
  cfile_set_hog_dir("somewhere");
  EXPECT_EQ(Cfile_hog_dir_set, 1);
  EXPECT_STREQ(Cfile_hog_dir, "somewhere");
  cfile_set_hog_dir(nullptr);
  EXPECT_STREQ(Cfile_hog_dir, "somewhere");
}

TEST_F(CfileTest, OverlongNamesAreRejected) {
  // As long as the whole buffer, which leaves no room for the terminator; the longest name allowed
  // is one shorter.
  std::string long_dir(CFILE_DIR_SIZE, 'd');
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        cfile_set_hog_dir(long_dir.c_str());
      },
      ::testing::ExitedWithCode(1),
      literal("\nError: Data directory name too long (len=1024, max=1023)\n"));
  std::string long_name(CFILE_PATH_SIZE, 'n');
  // An overlong file name counts as not found, while an overlong data directory ends the program.
  EXPECT_EQ(cfile_open(long_name.c_str(), "rb"), nullptr);
  EXPECT_EQ(cfile_use_mission_hog(long_name.c_str()), 0);
  EXPECT_EQ(cfile_exist(long_name.c_str()), 0);
}

// Writes "0123456789" through each writer under each fault: what the writer
// reports, what is on disk, and that the earlier file survives a replace.
TEST_F(CfileTest, WriteFaultsStrikeEveryWriter) {
  // A fault has a kind, a number of bytes it lets through and a part of a name it applies to,
  // empty for every file. A full disk with 4 bytes of room cuts the two 5-byte writes to 4 in all.
  // A fault at close lets the writes report all 10 and shows only when the file is closed, with 6
  // bytes on disk. The .tmp case stops only the rename of the newly written file over the old one.
  struct {
    const char* what;
    cfile_fault_kind kind;
    int bytes;
    const char* match;
    int stream_written;  // what cfile_write reports (-1: the open fails)
    int close_result;    // 0 or EOF
    const char* stream_file;
    int replaced;  // cfile_write_replace succeeded
  } cases[] = {
      {"none", CFILE_FAULT_NONE, 0, "", 10, 0, "0123456789", 1},
      {"full after 4", CFILE_FAULT_FULL, 4, "", 4, 0, "0123", 0},
      {"full at once", CFILE_FAULT_FULL, 0, "", 0, 0, "", 0},
      {"room for all", CFILE_FAULT_FULL, 10, "", 10, 0, "0123456789", 1},
      {"fails at close", CFILE_FAULT_CLOSE, 6, "", 10, EOF, "012345", 0},
      {"fails only at close", CFILE_FAULT_CLOSE, 10, "", 10, EOF, "0123456789", 0},
      {"read-only", CFILE_FAULT_READ_ONLY, 0, "", -1, 0, nullptr, 0},
      {"other names only", CFILE_FAULT_FULL, 0, "other", 10, 0, "0123456789", 1},
      {"this name", CFILE_FAULT_READ_ONLY, 0, "out", -1, 0, nullptr, 0},
      {"renames fail", CFILE_FAULT_RENAME, 0, "", 10, 0, "0123456789", 0},
      {"the new file cannot take the old one's place", CFILE_FAULT_RENAME, 0, ".tmp", 10, 0,
       "0123456789", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir.file("out.bin"), "old");
    // Removed, so the content checked below cannot come from the case before.
    std::filesystem::remove(dir.path / "stream.out");
    cfile_set_write_fault(c.kind, c.bytes, c.match);
    // A replace gives 0 only if the whole new content is in place; otherwise the old file must be
    // intact.
    EXPECT_EQ(cfile_write_replace("out.bin", "0123456789", 10), c.replaced ? 0 : 1);
    EXPECT_EQ(kvx_test::read_file(dir.file("out.bin")), c.replaced ? "0123456789" : "old");
    // No temporary file may stay behind, whether the replace succeeded or not.
    EXPECT_EQ(kvx_test::replace_leftovers(dir.path), std::vector<std::string>{});
    // The same by a device path.
    write_file(dir.file("out.dev"), "old");
    EXPECT_EQ(cfile_write_replace_path(dir.file("out.dev").c_str(), "0123456789", 10),
              c.replaced ? 0 : 1);
    EXPECT_EQ(kvx_test::read_file(dir.file("out.dev")), c.replaced ? "0123456789" : "old");
    EXPECT_EQ(kvx_test::replace_leftovers(dir.path), std::vector<std::string>{});
    cfile* f = cfile_open("stream.out", "wb");
    if (c.stream_written < 0) {
      EXPECT_EQ(f, nullptr);
    } else {
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(cfile_write("01234", 1, 5, f) + cfile_write("56789", 1, 5, f), c.stream_written);
      // The result of closing has to be checked as well: in the close cases it is the only sign
      // that the data did not arrive.
      EXPECT_EQ(cfile_close(f), c.close_result);
      EXPECT_EQ(kvx_test::read_file(dir.file("stream.out")), c.stream_file);
    }
    // The counter tells whether the fault struck at all, which keeps a case from passing because
    // its fault never applied.
    EXPECT_EQ(cfile_write_fault_count() > 0, c.replaced == 0);
  }
  // The fault stays set for the whole process, and later tests would run under it.
  cfile_set_write_fault(CFILE_FAULT_NONE);
}

// Files staged together change only once each is written whole.
TEST_F(CfileTest, StagedFilesAreCommittedOrDiscarded) {
  write_file(dir.file("a.bin"), "old a");
  // Staging writes the new content beside the file; readers see the old one until the commit.
  ASSERT_EQ(cfile_write_staged("a.bin", "new a", 5), 0);
  EXPECT_EQ(read_all("a.bin"), "old a");
  cfile_set_write_fault(CFILE_FAULT_FULL, 2, "b.bin");
  EXPECT_EQ(cfile_write_staged("b.bin", "new b", 5), 1);
  // The failed staging of b.bin cleans up after itself, so only one file is left.
  EXPECT_EQ(kvx_test::replace_leftovers(dir.path).size(), 1u);  // a.bin's
  cfile_set_write_fault(CFILE_FAULT_NONE);
  cfile_discard_staged("a.bin");
  EXPECT_EQ(kvx_test::replace_leftovers(dir.path), std::vector<std::string>{});
  // A commit after a discard reports failure and leaves the old file alone.
  EXPECT_EQ(cfile_commit_staged("a.bin"), 1);  // nothing staged
  EXPECT_EQ(read_all("a.bin"), "old a");
  ASSERT_EQ(cfile_write_staged("a.bin", "new a", 5), 0);
  EXPECT_EQ(cfile_commit_staged("a.bin"), 0);
  EXPECT_EQ(read_all("a.bin"), "new a");
  EXPECT_EQ(kvx_test::replace_leftovers(dir.path), std::vector<std::string>{});
}

// Writers of one file at the same time each write files of their own: a
// file staged is not taken by a replace of its name meanwhile, and
// processes replacing one file over and over never tear it, lose it or
// leave files behind.
TEST_F(CfileTest, WritersOfOneFileNeverMeet) {
  ASSERT_EQ(cfile_write_staged("a.bin", "staged", 6), 0);
  ASSERT_EQ(cfile_write_replace("a.bin", "direct", 6), 0);
  EXPECT_EQ(read_all("a.bin"), "direct");
  // The staged content was kept apart from the direct replace, so the later commit wins.
  ASSERT_EQ(cfile_commit_staged("a.bin"), 0);
  EXPECT_EQ(read_all("a.bin"), "staged");

  constexpr int WRITERS = 3, WRITES = 300;
  // Each writer has its own length and letter: 20000 times a, 21000 times b, 22000 times c. A
  // mixture or a cut file therefore equals none of them.
  auto payload = [](int writer) {
    return std::string(static_cast<size_t>(20000 + writer * 1000), static_cast<char>('a' + writer));
  };
  // Written before the writers start, so the file exists from the beginning.
  write_file(dir.file("shared.bin"), payload(0));
  pid_t writers[WRITERS];
  for (int w = 0; w < WRITERS; w++) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      const std::string bytes = payload(w);
      int placed = 0;
      for (int i = 0; i < WRITES; i++)
        placed += cfile_write_replace("shared.bin", bytes.data(), bytes.size()) == 0;
      // _exit ends the child without running the exit handlers and buffered output inherited from
      // the test program. One placed file is enough, since single replaces may fail while the
      // writers compete.
      _exit(placed > 0 ? 0 : 1);
    }
  }
  // Meanwhile the file, when it is there, is always one writer's whole.
  int reads = 0, torn = 0, running = WRITERS, status[WRITERS];
  // Checks for finished writers without blocking, so the file is read again and again while they
  // work.
  while (running > 0) {
    for (int w = 0; w < WRITERS; w++)
      if (writers[w] > 0 && waitpid(writers[w], &status[w], WNOHANG) == writers[w]) {
        // Zero marks a writer as collected; it must not be waited for twice.
        writers[w] = 0;
        running--;
      }
    const std::string now = kvx_test::read_file(dir.file("shared.bin"));
    // An empty result means the file could not be read at that moment, which is not counted as a
    // torn read.
    if (now.empty()) continue;
    reads++;
    bool whole = false;
    for (int w = 0; w < WRITERS; w++) whole = whole || now == payload(w);
    torn += !whole;
  }
  for (int w = 0; w < WRITERS; w++)
    EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0) << "writer " << w;
  // Without a single successful read, the count of torn ones would prove nothing.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const std::string last = kvx_test::read_file(dir.file("shared.bin"));
  EXPECT_TRUE(last == payload(0) || last == payload(1) || last == payload(2)) << last.size();
  // Hundreds of replaces by three processes must leave no temporary file.
  EXPECT_EQ(kvx_test::replace_leftovers(dir.path), std::vector<std::string>{});
}

TEST_F(CfileTest, ReadOnlyAndReadFaultsAndSingleBytes) {
  write_file(dir.file("a.txt"), "a");
  // Opened before the fault is set, to show that a file already open for writing stays writable.
  cfile* f = cfile_open("b.txt", "wb");
  ASSERT_NE(f, nullptr);
  cfile_set_write_fault(CFILE_FAULT_READ_ONLY);
  EXPECT_EQ(cfile_delete("a.txt"), 1);
  EXPECT_EQ(cfile_rename("a.txt", "c.txt"), 1);
  EXPECT_EQ(cfile_mkdir("sub"), 1);
  EXPECT_EQ(read_all("a.txt"), "a");   // reading goes on
  EXPECT_EQ(cfile_putc('x', f), 'x');  // opened before the fault
  cfile_close(f);
  // The refused delete, rename and mkdir make 3; the read and the write to the open file do not
  // count.
  EXPECT_EQ(cfile_write_fault_count(), 3);
  // Setting a fault starts the count again. The 2 bytes of room are used up by the two characters
  // written first, and each write after them fails.
  cfile_set_write_fault(CFILE_FAULT_FULL, 2, "b.txt");
  f = cfile_open("b.txt", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(cfile_putc('1', f), '1');
  EXPECT_GE(cfile_puts("2", f), 0);
  EXPECT_EQ(cfile_putc('3', f), EOF);
  EXPECT_EQ(cfile_puts("45", f), EOF);
  // Like the other writers it reports failure through its result, here 0 items written, and does
  // not end the program.
  EXPECT_EQ(cfile_write_int(7, f), 0);
  cfile_close(f);
  EXPECT_EQ(read_all("b.txt"), "12");
  cfile_set_write_fault(CFILE_FAULT_READ, 0, "a.txt");
  std::vector<uint8_t> bytes;
  EXPECT_EQ(cfile_read_all("b.txt", &bytes), 1);
  // The fault strikes only a.txt; the failed read must also clear the bytes left in the vector by
  // b.txt.
  EXPECT_EQ(cfile_read_all("a.txt", &bytes), 0);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(cfile_write_replace("a.txt", "xy", 2), 0);  // writing goes on
  EXPECT_EQ(cfile_write_fault_count(), 1);
  // One byte is let through, so the read of 2 is cut to the x of the new content.
  cfile_set_write_fault(CFILE_FAULT_READ, 1, "a.txt");
  f = cfile_open("a.txt", "rb");
  ASSERT_NE(f, nullptr);
  char two[2];
  EXPECT_EQ(cfile_read(two, 1, 2, f), 1);
  EXPECT_EQ(two[0], 'x');
  cfile_close(f);
  EXPECT_EQ(cfile_write_fault_count(), 1);
  cfile_set_write_fault(CFILE_FAULT_NONE);
  EXPECT_EQ(cfile_delete("a.txt"), 0);
  // Clearing the fault also resets the count.
  EXPECT_EQ(cfile_write_fault_count(), 0);
}

// On Linux a folder can be opened for reading as if it were a file, so the file layer has to
// refuse it itself, for opening and for the existence check alike.
TEST_F(CfileTest, FolderIsNotAFile) {
  std::filesystem::create_directory(dir.path / "sub");
  EXPECT_EQ(cfile_open("sub", "rb"), nullptr);
  EXPECT_EQ(cfile_exist("sub"), 0);
}

}  // namespace
