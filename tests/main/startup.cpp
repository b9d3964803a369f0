// The program's start-up, run as the real executable: its streams go to the
// device root's "stdout.txt" and "stderr.txt".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kvx_test.h"

using kvx_test::hog_entry_bytes;
using kvx_test::read_file;
using kvx_test::scratch_dir;
using kvx_test::write_file;
namespace fs = std::filesystem;

namespace {

// Runs the built kvx program in a scratch directory and checks its exit status and what it wrote.
// Each test fills its own root with the hog, text or option files it needs, calls run_kvx, and
// then reads stdout.txt and stderr.txt from that root. Output that was not redirected arrives
// through a pipe instead. Many comparisons are of the whole text, so an extra line or a changed
// order of the start-up messages fails them.
struct run_result {
  int status;
  std::string terminal;  // what reached the pipe (unredirected streams)
};

// Runs kvx with the device root set; env is put in front of the command.
run_result run_kvx(const scratch_dir& root, const std::string& args, const std::string& env = "") {
  // The cd makes "-hogdir ." mean the scratch root. An inherited KVX_NO_REDIRECT is dropped first;
  // since env comes later in the command, a test can still set it again. The dummy SDL drivers let
  // the program run without a screen or sound device, and 2>&1 brings stderr into the same pipe.
  std::string cmd = "cd '" + root.str() + "' && env -u KVX_NO_REDIRECT KVX_ROOT='" + root.str() + "' " +
                    env + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" KVX_BINARY_DIR "/kvx' " +
                    args + " 2>&1";
  run_result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.terminal.append(buf, n);
  // Called after the pipe is read to its end, so the program cannot block on a full pipe while
  // pclose waits for it.
  int st = pclose(p);
  // pclose gives a wait status, not an exit code. A shell that did not exit normally is reported
  // as -1, the same as a failed popen.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

const std::string No_hog_warning =
    "Warning: Could not find a valid hog file (karvane2.hog or v2udid.hog)\nPossible locations "
    "are:\n\tCurrent directory\nOr use the -hogdir option to specify an alternate location.\n";
const std::string No_text_warning = "Warning: Cannot open file KARVANE.TEX or KARVANE.TXB\n";

TEST(Startup, WithoutHogWarnsAndEnds) {
  scratch_dir root;
  run_result r = run_kvx(root, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.terminal, "");
  // Whole-file comparison: the hog warning comes first, then the text warning, and neither stops
  // the program from ending with status 0.
  EXPECT_EQ(read_file(root.file("stdout.txt")), No_hog_warning + No_text_warning);
  EXPECT_FALSE(fs::exists(root.path / "stderr.txt"));  // empty: deleted
}

TEST(Startup, DataDirectoryIsTheExecutablesFolder) {
  scratch_dir root;
  // Upper case here and lower case in the other tests: the option is recognised either way.
  run_result r = run_kvx(root, "-VERBOSE");
  EXPECT_EQ(r.status, 0);
  std::string out = read_file(root.file("stdout.txt"));
  // canonical() resolves symbolic links, so the build path is compared in its resolved form.
  EXPECT_NE(out.find("Data directory: " + fs::canonical(KVX_BINARY_DIR).string() + "\n"),
            std::string::npos)
      << out;
}

TEST(Startup, OptionFileNamesTheHogDirectory) {
  // Two directories, so the hog can only be found through the kvx.ini in the root.
  scratch_dir root, data;
  write_file(data.file("karvane2.hog"),
             "KHF" + hog_entry_bytes("a.txt", "abc") + hog_entry_bytes("b.txt", "de"));
  std::string texts;
  // Each line names its own index, t0 to t648, so a text seen in the log tells which entry was
  // used.
  for (int i = 0; i < 649; i++) texts += "t" + std::to_string(i) + "\n";
  write_file(data.file("karvane.tex"), texts);
  // The lines end in CR LF; a carriage return left on the directory name would make the lookup
  // fail.
  write_file(root.file("kvx.ini"), "-hogdir " + data.str() + "\r\n-verbose\r\n");
  run_result r = run_kvx(root, "");
  EXPECT_EQ(r.status, 0);
  std::string out = read_file(root.file("stdout.txt"));
  EXPECT_NE(out.find("Data directory: " + data.str() + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Main hog: karvane2.hog (2 files)\n"), std::string::npos) << out;
  // The texts are loaded before the joystick start-up logs one of them.
  EXPECT_NE(out.find("\nt607"), std::string::npos) << out;
  // No warning at all means that both the hog and the text file were found in the data directory.
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST(Startup, DemoHogIsTheSecondChoice) {
  scratch_dir root;
  // The file name is in upper case but is reported in lower case, so the lookup must ignore case
  // even on a case-sensitive file system.
  write_file(root.file("V2UDID.HOG"), "KHF" + hog_entry_bytes("a.txt", "abc"));
  run_result r = run_kvx(root, "-hogdir . -verbose");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(read_file(root.file("stdout.txt")).find("Main hog: v2udid.hog (1 files)\n"),
            std::string::npos);
}

TEST(Startup, FatalErrorEndsWithItsMessageAndStatus1) {
  scratch_dir root;
  std::string entries;
  // One entry more than the 300 allowed.
  for (int i = 0; i < 301; i++) entries += hog_entry_bytes("f" + std::to_string(i), "x");
  write_file(root.file("karvane2.hog"), "KHF" + entries);
  run_result r = run_kvx(root, "-hogdir .");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(root.file("stdout.txt")), "\nError: HOGFILE is limited to 300 files.\n\n");
  EXPECT_FALSE(fs::exists(root.path / "stderr.txt"));
}

TEST(Startup, OpensTheDisplayAndPassesTheScanlineChoice) {
  // Without gx.dll the display says so, which shows that start-up opened it.
  scratch_dir root;
  // The hog holds only a.txt, so the hog warning is absent while the text warning still comes
  // first.
  write_file(root.file("karvane2.hog"), "KHF" + hog_entry_bytes("a.txt", "abc"));
  run_result r = run_kvx(root, "-hogdir . -tmap xyz -nosound", "KVX_NO_GAPI=1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(root.file("stdout.txt")), No_text_warning +
                                                   "unknown tmap requested, using c tmap\n"
                                                   "gx.dll is missing: presenting through SDL\n");
  // The message box text goes to stderr, so here stderr.txt has content and is kept.
  EXPECT_EQ(read_file(root.file("stderr.txt")),
            "MessageBox: tqmBrakkmoorzy: GAPI (GX.DLL) wasn't found.Using GDI driver.\n");
}

TEST(Startup, StreamsCanStayOnTheTerminal) {
  scratch_dir root;
  run_result r = run_kvx(root, "", "KVX_NO_REDIRECT=1");
  EXPECT_EQ(r.status, 0);
  // The pipe carries exactly what stdout.txt holds in the redirected run, and no file is created.
  EXPECT_EQ(r.terminal, No_hog_warning + No_text_warning);
  EXPECT_FALSE(fs::exists(root.path / "stdout.txt"));
}

}  // namespace
