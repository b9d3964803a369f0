// File finding in a temporary device root with names in mixed case.
#include "platform/findfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/standins/wince.h"

namespace fs = std::filesystem;

namespace {

// Builds a new device tree for each test and removes it afterwards, so names, case and sizes are
// known exactly. third.txt and fourth.dem.bak are there to be passed over: *.dem has to match the
// whole name, not a part of it.
class FindFile : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    char tmpl[] = "/tmp/kvx-findfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    fs::create_directory(root / "Demos");
    fs::create_directory(root / "MISSIONS");
    write(root / "Demos" / "First.DEM", 5);
    write(root / "Demos" / "second.dem", 1234);
    write(root / "Demos" / "third.txt", 1);
    write(root / "Demos" / "fourth.dem.bak", 1);
    write(root / "MISSIONS" / "Alpha.MN2", 7);
    write(root / "MISSIONS" / "beta.msn", 7);
    wince_set_device_root(root.c_str());
  }
  void TearDown() override {
    // Ends a search that a test left open before its directory is removed; with none open the call
    // only returns 1.
    file_find_close();
    wince_set_device_root(nullptr);
    fs::remove_all(root);
  }
  static void write(const fs::path& p, size_t size) {
    std::ofstream f(p, std::ios::binary);
    f << std::string(size, 'x');
  }

  // Every match of a pattern: name -> size.
  static std::set<std::pair<std::string, int>> find_all(const char* pattern) {
    // A set, because the order in which a directory lists its files is not fixed.
    std::set<std::pair<std::string, int>> found;
    find_file_result r;
    for (int status = file_find_first(pattern, &r); status == 0; status = file_find_next(&r))
      found.insert({r.name, r.size});
    file_find_close();
    return found;
  }
};

TEST_F(FindFile, PatternsMatchIgnoringCase) {
  using S = std::set<std::pair<std::string, int>>;
  EXPECT_EQ(find_all("demos/*.dem"), (S{{"First.DEM", 5}, {"second.dem", 1234}}));
  EXPECT_EQ(find_all("missions/*.mn2"), (S{{"Alpha.MN2", 7}}));
  EXPECT_EQ(find_all("MISSIONS/*.MSN"), (S{{"beta.msn", 7}}));
  // A backslash separates directories as well, and ? stands for one character.
  EXPECT_EQ(find_all("demos\\s?cond.dem"), (S{{"second.dem", 1234}}));
}

TEST_F(FindFile, NoMatchLeavesTheRecord) {
  find_file_result r;
  // The fill byte exposes a write to the record: size must stay four bytes of 0x5a, both when the
  // directory has no match and when there is no such directory.
  std::memset(&r, 0x5a, sizeof r);
  EXPECT_EQ(file_find_first("demos/*.none", &r), 1);
  EXPECT_EQ(file_find_first("nowhere/*.dem", &r), 1);
  EXPECT_EQ(r.size, 0x5a5a5a5a);
  EXPECT_EQ(r.name[0], 0x5a);
}

TEST_F(FindFile, NextAfterTwoMatches) {
  find_file_result r;
  ASSERT_EQ(file_find_first("demos/*.dem", &r), 0);
  EXPECT_EQ(file_find_next(&r), 0);
  std::memset(&r, 0x5a, sizeof r);
  EXPECT_EQ(file_find_next(&r), 1);
  EXPECT_EQ(r.size, 0x5a5a5a5a);
  // Running out of matches does not end the search: the close still finds it open and returns 0.
  EXPECT_EQ(file_find_close(), 0);
}

TEST_F(FindFile, NoSearchOpenTouchesNothing) {
  find_file_result r;
  std::memset(&r, 0x5a, sizeof r);
  EXPECT_EQ(file_find_next(&r), 1);
  EXPECT_EQ(file_find_close(), 1);
  EXPECT_EQ(r.size, 0x5a5a5a5a);
  EXPECT_EQ(r.name[0], 0x5a);
}

}  // namespace
