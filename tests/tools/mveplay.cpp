// The movie player: a library's listing, and the window scale it plays at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kvx_test.h"

using kvx_test::read_file;
using kvx_test::scratch_dir;
using kvx_test::write_file;

namespace {

// Runs the player with dummy video and sound drivers, so it needs no screen or audio device.
// Standard error is merged into the output, which lets the tests check messages too. The arguments
// go to the shell as they are, so callers must quote paths.
kvx_test::command_result run_player(const std::string& args, const std::string& env = "") {
  return kvx_test::run_command("env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env +
                               " '" KVX_BINARY_DIR "/tools/kvx-mveplay' " + args + " 2>&1");
}

TEST(MoviePlayerTool, ListsALibrarysMovies) {
  const std::string other = KVX_DATA_DIR "/other-l.mvl";
  const std::string bytes = read_file(other);
  // The header takes 8 bytes and each of the two entries 17: a 13-byte name and a 4-byte length.
  // The length reads below reach byte 41, so this must stop the test on a shorter file.
  ASSERT_GT(bytes.size(), 8 + 2 * 17u);
  auto r = run_player("-list '" + other + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  // Each entry's length, as the directory stores it, and the movies fill the file.
  auto length_at = [&](size_t at) {
    // Little-endian. The bytes are made unsigned first because char may be signed, and the top one
    // is widened so that its shift cannot overflow an int.
    return static_cast<long>(static_cast<uint8_t>(bytes[at]) |
                             static_cast<uint8_t>(bytes[at + 1]) << 8 |
                             static_cast<uint8_t>(bytes[at + 2]) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
  };
  const long pla = length_at(8 + 13), end = length_at(8 + 17 + 13);
  EXPECT_EQ(8 + 2 * 17 + pla + end, static_cast<long>(bytes.size()));
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "pla.mve      %10ld\nend.mve      %10ld\n2 entries in %s\n", pla, end,
                other.c_str());
  EXPECT_EQ(r.out, expected);

  // A hog archive serves as a library too.
  r = run_player("-list '" KVX_DATA_DIR "/karvane2.hog'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("kvxdemo.txt ", 0), 0u) << r.out;

  // Neither a library nor whole: refused.
  scratch_dir dir;
  // One file per fault: a last movie one byte short, a count of 1000 with only two entries behind
  // it, a negative count, and a hog entry with two of its three data bytes. The loop adds a file
  // of another kind and one that does not exist.
  write_file(dir.file("cut.mvl"), bytes.substr(0, bytes.size() - 1));
  write_file(dir.file("many.mvl"), "KMVL" + kvx_test::le32(1000) + bytes.substr(8));
  write_file(dir.file("negative.mvl"), "KMVL" + kvx_test::le32(-1));
  write_file(dir.file("cut.hog"), "KHF" + kvx_test::hog_entry_bytes("a.mve", "abc").substr(0, 19));
  for (const std::string& bad :
       {std::string(KVX_DATA_DIR "/default.256"), dir.file("cut.mvl"), dir.file("many.mvl"),
        dir.file("negative.mvl"), dir.file("cut.hog"), dir.file("none.mvl")}) {
    r = run_player("-list '" + bad + "'");
    EXPECT_EQ(r.status, 1) << bad << "\n" << r.out;
    EXPECT_EQ(r.out.rfind("kvx-mveplay: ", 0), 0u) << r.out;
  }
  // Naming a movie along with -list gives status 2, apart from the 1 of an unreadable library.
  EXPECT_EQ(run_player("-list '" + other + "' pla.mve").status, 2);
}

TEST(MoviePlayerTool, PlaysAtTheGamesWindowScale) {
  // The robot movie plays in a 320 x 200 screen. Headless the desktop's size
  // is unknown: the default scale, or the one set.
  const std::string robots = "-nosound -frames 2 '" KVX_DATA_DIR "/robots-l.mvl' rba.mve";
  // The window is 320 x 200 times the scale: 3 gives 960 x 600 and 5 gives 1600 x 1000. A scale of
  // 0 is out of range, so a warning comes first and 3 is used.
  struct {
    const char* env;
    const char* line;
  } cases[] = {
      {"", "rba.mve: 2 frames of 160x120 (8-bit) in a 960x600 window in "},
      {"KVX_WINDOW_SCALE=1", "rba.mve: 2 frames of 160x120 (8-bit) in a 320x200 window in "},
      {"KVX_WINDOW_SCALE=5", "rba.mve: 2 frames of 160x120 (8-bit) in a 1600x1000 window in "},
      {"KVX_WINDOW_SCALE=0",
       "KVX_WINDOW_SCALE=0: not a whole number from 1 to 8; using 3\n"
       "rba.mve: 2 frames of 160x120 (8-bit) in a 960x600 window in "},
  };
  for (const auto& c : cases) {
    auto r = run_player(robots, c.env);
    EXPECT_EQ(r.status, 0) << c.env << "\n" << r.out;
    // Only the start is compared; what follows "window in" is left open.
    EXPECT_EQ(r.out.rfind(c.line, 0), 0u) << c.env << "\n" << r.out;
  }
  // A movie the library lacks is an error, and the message points to -list.
  auto r = run_player("-nosound '" KVX_DATA_DIR "/robots-l.mvl' nothing.mve");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("(-list shows them)"), std::string::npos) << r.out;
}

}  // namespace
