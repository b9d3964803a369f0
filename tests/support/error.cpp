/*
 * Checks fatal errors, exit messages, warnings and console printing by the text they produce.
 * Cases that end the program run through EXPECT_EXIT in a child process, which matches the exit
 * code and standard error, so each child first sends standard output there. The others run in the
 * test process and read captured standard output. Both kinds depend on global state (the
 * threshold, the warning hook, the fatal escape), which the fixture or the test itself must put
 * back. What a child initialises or registers ends with it, so the parent stays as it was.
 */
#include "support/error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kvx_test.h"
#include "support/console.h"

using kvx_test::literal;
using kvx_test::stdout_to_stderr;
using ::testing::ExitedWithCode;

namespace {

// Hooks are plain function pointers and cannot capture, so the text collects in a global. It is
// appended, which makes an unwanted second call visible, but a test must clear it between checks.
std::string Hooked;
void record_hook(const char* text) { Hooked += text; }

// What console_print writes, captured from standard output.
std::string printed(void (*body)()) {
  ::testing::internal::CaptureStdout();
  body();
  // Pushes buffered text out while standard output still leads to the capture.
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

class ErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    console_init();
    // Levels 0 and below print at this threshold. It is set after console_init so that this value
    // is the one in force.
    con_threshold.value = 0.0f;
    clear_warning_hook();
    Hooked.clear();
  }
};

TEST_F(ErrorTest, FatalBeforeInitPrintsAtOnce) {
  // The message comes before the handler's text: without error_init, error_fatal prints first and
  // runs the exit handlers afterwards.
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        std::atexit([] { std::fputs("[handler]", stdout); });
        error_fatal("bad %s %d", "thing", 7);
      },
      ExitedWithCode(1), literal("\nError: bad thing 7\n[handler]"));
}

TEST_F(ErrorTest, FatalAfterInitPrintsAfterLaterCleanUps) {
  // Exit handlers run in reverse order of registration. error_init comes first, so its message is
  // printed last, after the output of clean-ups registered later.
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        error_init(nullptr, nullptr);
        std::atexit([] { std::fputs("[clean-up]", stdout); });
        error_fatal("late %d%%", 100);
      },
      ExitedWithCode(1), literal("[clean-up]\nError: late 100%\n"));
}

TEST_F(ErrorTest, ExitMessageHookAndEmptyMessage) {
  // The hook receives the formatted text without a newline and replaces the normal printing.
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        error_init([](const char* m) { std::fprintf(stderr, "<hook:%s>", m); }, "bye %d", 1);
        error_exit(0);
      },
      ExitedWithCode(0), literal("<hook:bye 1>"));
  // An empty message replaces the one given at the start and prints nothing, not even a newline;
  // the anchored pattern would catch one.
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        error_init(nullptr, "set at start");
        set_exit_message("%s", "");
        std::fputs("[end]", stderr);
        error_exit(0);
      },
      ExitedWithCode(0), "^\\[end\\]$");
}

TEST_F(ErrorTest, OverlongExitMessagesAreFatal) {
  // 256 characters fit; one more is fatal.
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        error_init(nullptr, nullptr);
        set_exit_message("%s", std::string(256, 'f').c_str());
        error_exit(0);
      },
      ExitedWithCode(0), literal(std::string(256, 'f') + "\n"));
  // error_init has not run in this child, so the fatal text appears at once with its leading
  // newline.
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        set_exit_message("%s", std::string(257, 'x').c_str());
      },
      ExitedWithCode(1),
      literal("\nError: Message too long in set_exit_message (len=257, max=256)\n"));
  std::string long_text(300, 'x');
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        set_exit_message("%s", long_text.c_str());
      },
      ExitedWithCode(1),
      literal("\nError: Message too long in set_exit_message (len=300, max=256)\n"));
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        error_init(nullptr, "%s", long_text.c_str());
      },
      ExitedWithCode(1), literal("\nError: Message too long in error_init (len=300, max=256)\n"));
}

TEST_F(ErrorTest, LongFatalTextIsCut) {
  std::string long_text(1000, 'y');
  // The prefix takes 8 characters and the terminator 1, which leaves EXIT_MESSAGE_SIZE - 9 for the
  // text. The closing newline is added outside that limit.
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        error_fatal("%s", long_text.c_str());
      },
      ExitedWithCode(1), literal("\nError: " + std::string(EXIT_MESSAGE_SIZE - 9, 'y') + "\n"));
}

TEST_F(ErrorTest, FatalInsideAnExitHandlerEndsAtOnce) {
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        error_init(nullptr, nullptr);
        std::atexit([] { std::fputs("[never]", stdout); });
        std::atexit([] { error_fatal("in handler"); });
        error_exit(0);
      },
      ExitedWithCode(1), "^\nError: in handler\n$");
}

// A harness's escape takes the fatal message and returns control to it; once
// cleared, fatal errors end the program again.
TEST_F(ErrorTest, AFatalEscapeReturnsToTheHarness) {
  struct escaped {
    std::string message;
  };
  error_set_fatal_escape([](const char* m) { throw escaped{m}; });
  std::string caught;
  try {
    error_fatal("bad %s", "file");
  } catch (const escaped& e) {
    caught = e.message;
  }
  // Must come before the EXPECT_EXIT below, whose child would otherwise inherit the escape and
  // throw instead of exiting.
  error_set_fatal_escape(nullptr);
  EXPECT_EQ(caught, "\nError: bad file");
  // Leaving through the escape must not mark the program as exiting.
  EXPECT_EQ(error_exiting(), 0);
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        error_fatal("after");
      },
      ExitedWithCode(1), literal("\nError: after\n"));
}

TEST_F(ErrorTest, Warnings) {
  // The default hook prints at level -1, which every threshold lets through.
  con_threshold.value = -1.0f;
  EXPECT_EQ(printed([] { warning("low %d", 3); }), "Warning: low 3\n");
  set_warning_hook(record_hook);
  EXPECT_EQ(printed([] { warning("to the hook"); }), "");
  EXPECT_EQ(Hooked, "Warning: to the hook");
  // At level 2 the warning is logged as well.
  con_threshold.value = 2.0f;
  EXPECT_EQ(printed([] { warning("logged"); }), "Warning: logged\n");
  // A null hook drops the warning altogether: the threshold is still 2 here, yet the log copy is
  // missing too.
  set_warning_hook(nullptr);
  Hooked.clear();
  EXPECT_EQ(printed([] { warning("dropped"); }), "");
  // Brings back the default hook, even though the current hook is null and not the one named.
  clear_warning_hook(record_hook);
  con_threshold.value = 0.0f;
  EXPECT_EQ(printed([] { warning("back"); }), "Warning: back\n");
  EXPECT_EQ(Hooked, "");
  // A long warning is cut to its buffer.
  std::string out = printed([] { warning("%s", std::string(400, 'w').c_str()); });
  // "Warning: " is 9 characters and the terminator 1, hence EXIT_MESSAGE_SIZE - 10.
  EXPECT_EQ(out, "Warning: " + std::string(EXIT_MESSAGE_SIZE - 10, 'w') + "\n");
}

TEST_F(ErrorTest, ModuleDebugRoutinesPrintAtDebugLevelWithinTheirBuffer) {
  EXPECT_EQ(printed([] { debug_log(1, "hidden %d\n", 1); }), "");
  con_threshold.value = 2.0f;
  EXPECT_EQ(printed([] { debug_log(1, "shown %d\n", 2); }), "shown 2\n");
  // The text is cut to the 1023 characters the routine's buffer holds.
  std::string out = printed([] { debug_log(2, "%s", std::string(3000, 'd').c_str()); });
  EXPECT_EQ(out, std::string(1023, 'd'));
}

TEST_F(ErrorTest, ConsoleLevelsAndColourCodes) {
  EXPECT_EQ(printed([] { console_print(1, "info\n"); }), "");
  EXPECT_EQ(printed([] { console_print(0, "banner\n"); }), "banner\n");
  EXPECT_EQ(printed([] { console_print(-2, "exit\n"); }), "exit\n");
  // The first argument of debug_log is not a console level: 0 stays hidden at threshold 0 and
  // shows at 2.
  EXPECT_EQ(printed([] { debug_log(0, "debug %d\n", 1); }), "");
  con_threshold.value = 1.9f;  // truncated to 1
  EXPECT_EQ(printed([] { console_print(1, "info\n"); }), "info\n");
  EXPECT_EQ(printed([] { console_print(2, "debug\n"); }), "");
  con_threshold.value = 2.0f;
  EXPECT_EQ(printed([] { debug_log(0, "debug %d\n", 1); }), "debug 1\n");
  // The text is formatted once, so percent signs inside an argument come out unchanged.
  EXPECT_EQ(printed([] { console_print(0, "%s", "100% sure %d\n"); }), "100% sure %d\n");
  // Codes 1 and 2 vanish together with the byte after them, code 3 alone. The literal is split
  // because "\x03d" would read as a single hex escape.
  EXPECT_EQ(printed([] {
              console_print(0,
                            "a\x01"
                            "Xb\x02"
                            "Yc\x03"
                            "d");
            }),
            "abcd");
  // A code with no byte after it must stop at the terminator and not skip past it.
  EXPECT_EQ(printed([] { console_print(0, "end\x01"); }), "end");
  EXPECT_EQ(printed([] { console_print(0, "%s", std::string(3000, 'c').c_str()); }),
            std::string(2047, 'c'));
}

TEST_F(ErrorTest, ConsoleVariables) {
  // Static because the list keeps a pointer to it after the test returns.
  static console_var rate = {"r_framerate", "2.5", 0, 0.0f, nullptr};
  console_var_register(&rate);
  console_var_register(&rate);  // once only
  EXPECT_FLOAT_EQ(rate.value, 2.5f);
  EXPECT_EQ(console_var_find("r_framerate"), &rate);
  EXPECT_EQ(console_var_find("con_threshold"), &con_threshold);
  EXPECT_EQ(Console_vars, &con_threshold);
  EXPECT_EQ(con_threshold.next, &rate);
  // Registering twice must not link the variable to itself, which would make the list endless.
  EXPECT_EQ(rate.next, nullptr);
  EXPECT_EQ(console_hook_a(42), 42);
}

}  // namespace
