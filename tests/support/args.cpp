/*
 * Builds argument tables from a command line and an option file and checks what the lookups
 * return. The fixture's init passes the words to args_init, which puts them in the global Args and
 * Num_args and then adds the entries of the option file; table copies the result out for
 * comparison. Since init reads the option file from the device root, a test must write that file
 * first.
 */
#include "support/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvx_test.h"
#include "platform/standins/wince.h"
#include "support/cfile.h"
#include "support/error.h"

using kvx_test::scratch_dir;
using kvx_test::write_file;

namespace {

// Each test starts with an empty scratch folder as device root, so an option file exists only if
// the test writes one.
class ArgsTest : public ::testing::Test {
 protected:
  scratch_dir root;
  void SetUp() override {
    // The option file is read before the data directory is set: from the
    // device root.
    wince_set_device_root(root.str().c_str());
    // An empty directory name makes file lookups use the device root, and clearing the main hog
    // keeps an earlier test's entries from answering for the option file.
    Cfile_hog_dir[0] = 0;
    Main_hog = {};
  }
  void TearDown() override {
    args_free();
    wince_set_device_root(nullptr);
  }
  // The strings and the pointer list die when this returns, while the tests read Args afterwards,
  // so the table needs copies of its own. The list has no null at its end: only the count tells
  // where it stops.
  void init(std::vector<std::string> argv) {
    std::vector<char*> p;
    for (auto& a : argv) p.push_back(a.data());
    args_init(static_cast<int>(p.size()), p.data());
  }
  std::vector<std::string> table() {
    std::vector<std::string> t;
    for (int i = 0; i < Num_args; i++) t.push_back(Args[i]);
    return t;
  }
};

using strings = std::vector<std::string>;

// Words that begin with a dash are lowered and values keep their case. Lookups ignore case as
// well.
TEST_F(ArgsTest, CommandLineOptionsAreLowerCased) {
  init({"KVX", "-NoSound", "Value", "-HogDir"});
  EXPECT_EQ(table(), (strings{"KVX", "-nosound", "Value", "-hogdir"}));
  EXPECT_EQ(args_find("-NOSOUND"), 1);
  EXPECT_EQ(args_find("-missing"), 0);
  EXPECT_EQ(args_find("kvx"), 0);  // index 0 reads as absent
  EXPECT_STREQ(args_value("-nosound"), "Value");
  EXPECT_EQ(args_value("-hogdir"), nullptr);  // given last: no value
  EXPECT_EQ(args_value("-missing"), nullptr);
}

// Each line gives two entries, the option and the rest of the line after the first blank, so a
// value may hold blanks. A line without a value gives an empty string, and unlike the command line
// the file keeps the case of its options.
TEST_F(ArgsTest, OptionFileLines) {
  struct {
    const char* what;
    std::string file;
    strings added;
  } cases[] = {
      {"LF lines",
       "-hogdir /data/karvane\n-Verbose\n",
       {"-hogdir", "/data/karvane", "-Verbose", ""}},
      {"CRLF lines",
       "-hogdir two words\r\n-maxfps 30\r\n",
       {"-hogdir", "two words", "-maxfps", "30"}},
      {"no final line end", "-maxfps 30\n-NoSound", {"-maxfps", "30", "-NoSound", ""}},
      {"lone CR", "-a 1\r-b 2\r", {"-a", "1", "-b", "2"}},
      {"blank after the option", "-ini \n", {"-ini", ""}},
      {"empty file", "", {}},
  };
  for (auto& c : cases) {
    write_file(root.file("kvx.ini"), c.file);
    init({"kvx", "-x"});
    strings want = {"kvx", "-x"};
    // The file's entries come after those of the command line.
    want.insert(want.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(table(), want) << c.what;
  }
  // Mixed case from the option file is found ignoring case.
  write_file(root.file("kvx.ini"), "-NoSound\n");
  init({"kvx"});
  EXPECT_EQ(args_find("-nosound"), 1);
  // A value-less last option has no value.
  EXPECT_EQ(args_value("-nosound"), Args[2]);
  // An option from the file always has an entry after it, so its missing value reads as an empty
  // string and not as null.
  EXPECT_STREQ(Args[2], "");
  write_file(root.file("kvx.ini"), "-a 1\n-last");
  init({"kvx"});
  // The program name, two entries for -a and two for -last make 5.
  EXPECT_EQ(Num_args, 5);
  EXPECT_STREQ(args_value("-last"), "");
  // A null follows the last entry.
  EXPECT_EQ(Args[Num_args], nullptr);
}

TEST_F(ArgsTest, IniNamesAnotherOptionFile) {
  write_file(root.file("kvx.ini"), "-default 1\n");
  write_file(root.file("Other.INI"), "-other 2\n");
  init({"kvx", "-INI", "other.ini"});
  EXPECT_EQ(table(), (strings{"kvx", "-ini", "other.ini", "-other", "2"}));
  init({"kvx", "-ini"});  // no file named: the default one
  EXPECT_EQ(table(), (strings{"kvx", "-ini", "-default", "1"}));
  // A missing option file is no error; only the command line remains.
  std::remove(root.file("kvx.ini").c_str());
  init({"kvx"});
  EXPECT_EQ(table(), (strings{"kvx"}));
}

TEST_F(ArgsTest, CapacityStopsAtOneHundred) {
  std::string ini;
  // Sixty lines would add 120 entries to the program name, 121 in all against a limit of 100.
  for (int i = 0; i < 60; i++) ini += "-opt" + std::to_string(i) + " v\n";
  write_file(root.file("kvx.ini"), ini);
  ::testing::internal::CaptureStdout();
  init({"kvx"});
  std::fflush(stdout);
  // One warning names the first entry left out.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Warning: Too many arguments (at most 100); \"v\" and the rest are ignored\n");
  EXPECT_EQ(Num_args, MAX_ARGS);
  // Option N sits at index 1 + 2N, so -opt49 takes the last index, 99, and its value is the first
  // entry left out.
  EXPECT_STREQ(Args[MAX_ARGS - 1], "-opt49");
  EXPECT_EQ(Args[MAX_ARGS], nullptr);
  EXPECT_EQ(args_value("-opt49"), nullptr);
  strings many(150, "-z");
  std::remove(root.file("kvx.ini").c_str());
  init(many);
  EXPECT_EQ(Num_args, MAX_ARGS);
}

// A match needs the dash, the prefix, two positive numbers around an x and nothing more, in either
// case. Entries 1 to 6 each break one of these rules, so the plain form is found at 8 and the
// automap form at 7.
TEST_F(ArgsTest, Resolution) {
  init({"kvx", "-320", "-320x", "-0x200", "-320x200z", "320x200", "-640x-480", "-Automap800X600",
        "-320x200", "-automapx"});
  int w = 0, h = 0;
  EXPECT_EQ(args_find_resolution("", &w, &h), 8);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(args_find_resolution("automap", &w, &h), 7);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(args_find_resolution("window", &w, &h), 0);
  // A width too large for an int and a height of zero are both refused.
  init({"kvx", "-99999999999x2", "-2x0"});
  EXPECT_EQ(args_find_resolution("", &w, &h), 0);
}

}  // namespace
