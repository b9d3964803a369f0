// The tests' way of running the real program (kvx_test::run_kvx_on_kit):
// the key script and the arguments reach it as they are, whatever they
// hold, since no shell reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kvx_test.h"

namespace {

TEST(RealProgram, AKeyScriptWithAQuoteReachesTheGameWhole) {
  // The callsign box takes no quote: the pilot made is "kvx", and the keys
  // after the quote (the control type, Quit) must arrive for the program
  // to end by itself.
  kvx_test::scratch_dir root;
  const kvx_test::command_result r =
      kvx_test::run_kvx_on_kit(root, "kv'x<ENTER><ENTER>q<ENTER>", {}, false);
  const std::string log = kvx_test::read_file(root.file("stdout.txt"));
  ASSERT_EQ(r.status, 0) << r.out << log;
  EXPECT_TRUE(std::filesystem::exists(root.path / "data" / "kvx.plr")) << log;
  EXPECT_EQ(log.find("KVX_KEYS"), std::string::npos) << log;
}

TEST(RealProgram, ArgumentsAndTheEnvironmentReachTheProgramAsTheyAre) {
  // Quotes, spaces and a shell's special characters are bytes like others.
  kvx_test::scratch_dir dir;
  const std::string odd = "it's \"$(a)\" `b` & c; *";
  const kvx_test::command_result printed =
      kvx_test::run_program(dir.str(), {"/usr/bin/printf", "[%s][%s]", odd, ""}, {}, 30);
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, "[" + odd + "][]");
  const kvx_test::command_result env = kvx_test::run_program(
      dir.str(), {"/usr/bin/env"},
      kvx_test::environment_with({"HOME"}, {"KVX_ODD=" + odd, "PATH=/nowhere"}), 30);
  EXPECT_EQ(env.status, 0);
  EXPECT_NE(env.out.find("\nKVX_ODD=" + odd + "\n"), std::string::npos) << env.out;
  EXPECT_NE(env.out.find("PATH=/nowhere\n"), std::string::npos) << env.out;
  EXPECT_EQ(("\n" + env.out).find("\nHOME="), std::string::npos) << env.out;
  // It runs in the folder given; one that outlives its time is stopped.
  EXPECT_EQ(kvx_test::run_program(dir.str(), {"/bin/pwd"}, {}, 30).out, dir.str() + "\n");
  EXPECT_EQ(kvx_test::run_program(dir.str(), {"/bin/sleep", "60"}, {}, 1).status, -1);
}

// A program that sends its output elsewhere (as the game does, to its log
// files) and then waits for a key that never comes is stopped all the same,
// with what its shell started; so is a shell command.
TEST(RealProgram, AProgramThatClosesItsOutputIsStoppedAtItsTime) {
  kvx_test::scratch_dir dir;
  EXPECT_EQ(kvx_test::run_program(
                dir.str(), {"/bin/sh", "-c", "exec >/dev/null 2>&1; sleep 40; sleep 40"}, {}, 1)
                .status,
            -1);
  EXPECT_EQ(kvx_test::run_command("exec >/dev/null; sleep 40", 1).status, -1);
  EXPECT_EQ(kvx_test::run_command("echo out; echo err >&2", 30).out, "out\n");
}

}  // namespace
