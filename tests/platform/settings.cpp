// The strict parse of the environment settings and the window scale that
// fits the desktop.
#include "platform/standins/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/standins/gapi.h"

namespace {

TEST(Settings, WholeNumbers) {
  struct {
    const char* text;
    int taken;
    int value;
  } cases[] = {
      {"3", 1, 3},   {"1", 1, 1},  {"8", 1, 8},  {"08", 1, 8},
      {"0", 0, 0},   {"9", 0, 0},  {"-1", 0, 0}, {"abc", 0, 0},
      {"3x", 0, 0},  {" 3", 0, 0}, {"3 ", 0, 0}, {"+3", 0, 0},
      {"3.0", 0, 0}, {"", 0, 0},   {"-", 0, 0},  {"99999999999999999999", 0, 0},
      {"0x3", 0, 0},
  };
  for (const auto& c : cases) {
    // -7 lies outside the range, so it shows that refused text leaves the caller's value alone.
    int value = -7;
    // The whole text must be a decimal number within 1 to 8: blanks, a plus sign or trailing
    // characters refuse it, as does a number too large for an int. A leading zero does not mean
    // octal, so "08" is 8.
    EXPECT_EQ(setting_parse_int(c.text, 1, 8, &value), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(value, c.taken ? c.value : -7) << '"' << c.text << '"';
  }
  int value = 0;
  EXPECT_EQ(setting_parse_int(nullptr, 1, 8, &value), 0);
  // The minus sign is accepted as such; "-1" above fails only because of its range.
  EXPECT_EQ(setting_parse_int("-5", -10, 10, &value), 1);
  EXPECT_EQ(value, -5);
}

TEST(Settings, Seconds) {
  struct {
    const char* text;
    int taken;
    double value;
  } cases[] = {
      {"5", 1, 5.0},  {"0", 1, 0.0},     {"0.25", 1, 0.25}, {".5", 1, 0.5},
      {"2.", 1, 2.0}, {"3600", 1, 3600}, {"3601", 0, 0},    {"-1", 0, 0},
      {"abc", 0, 0},  {"1e3", 0, 0},     {"inf", 0, 0},     {"nan", 0, 0},
      {".", 0, 0},    {"1.2.3", 0, 0},   {"", 0, 0},        {" 1", 0, 0},
  };
  for (const auto& c : cases) {
    double value = -7;
    // Both ends, 0 and 3600, are allowed. Digits may be missing on one side of the point but not
    // on both, and exponents, "inf" and "nan" are refused although strtod would take them.
    EXPECT_EQ(setting_parse_seconds(c.text, 3600.0, &value), c.taken) << '"' << c.text << '"';
    EXPECT_EQ(value, c.taken ? c.value : -7) << '"' << c.text << '"';
  }
}

TEST(Settings, Flags) {
  struct {
    const char* text;
    int flag;
  } cases[] = {{nullptr, 0}, {"", 0},    {"0", 0},  {"1", 1},
               {"yes", -1},  {"00", -1}, {"2", -1}, {"1 ", -1}};
  // Unset, empty and "0" all mean off. Anything but exactly "0" or "1" gives -1, so that a caller
  // can tell a mistake from a plain off.
  for (const auto& c : cases)
    EXPECT_EQ(setting_parse_flag(c.text), c.flag) << (c.text ? c.text : "(unset)");
}

// What a reader returns for a value of the environment, and what it logs.
struct reading {
  int result;
  std::string log;
};

// Runs one reader with the variable set to value, or unset when value is null, and returns its
// result with what it printed to stdout. The variable is removed again afterwards, so no reading
// depends on the one before.
template <class F>
reading read_with(const char* name, const char* value, F read) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
  testing::internal::CaptureStdout();
  const int result = read();
  reading r{result, testing::internal::GetCapturedStdout()};
  unsetenv(name);
  return r;
}

// Each text goes through all three readers, since one may accept what another refuses: "2.5" is a
// valid time but neither a scale nor a flag. Unset and empty give the default silently; other
// refused text is logged with the value used instead.
TEST(Settings, ReadersSayWhatTheyRefuseAndWhatTheyUse) {
  const char* name = "KVX_TEST_SETTING";
  struct {
    const char* value;
    int scale, scale_taken, flag;
    int wait_tenths;
    const char* scale_log;
    const char* flag_log;
    const char* wait_log;
  } cases[] = {
      {nullptr, 3, 0, 0, 50, "", "", ""},
      {"", 3, 0, 0, 50, "", "", ""},
      {"0", 3, 0, 0, 0, "KVX_TEST_SETTING=0: not a whole number from 1 to 8; using 3\n", "", ""},
      {"1", 1, 1, 1, 10, "", "", ""},
      {"2.5", 3, 0, 0, 25, "KVX_TEST_SETTING=2.5: not a whole number from 1 to 8; using 3\n",
       "KVX_TEST_SETTING=2.5: not 0 or 1; using 0\n", ""},
      {"abc", 3, 0, 0, 50, "KVX_TEST_SETTING=abc: not a whole number from 1 to 8; using 3\n",
       "KVX_TEST_SETTING=abc: not 0 or 1; using 0\n",
       "KVX_TEST_SETTING=abc: not a number of seconds from 0 to 3600; using 5\n"},
      {"-1", 3, 0, 0, 50, "KVX_TEST_SETTING=-1: not a whole number from 1 to 8; using 3\n",
       "KVX_TEST_SETTING=-1: not 0 or 1; using 0\n",
       "KVX_TEST_SETTING=-1: not a number of seconds from 0 to 3600; using 5\n"},
  };
  for (const auto& c : cases) {
    const std::string v = c.value ? c.value : "(unset)";
    // -1 is neither answer, so it shows that setting_int writes taken even when it falls back to
    // the default.
    int taken = -1;
    reading r = read_with(name, c.value, [&] { return setting_int(name, 1, 8, 3, &taken); });
    EXPECT_EQ(r.result, c.scale) << v;
    EXPECT_EQ(taken, c.scale_taken) << v;
    EXPECT_EQ(r.log, c.scale_log) << v;
    r = read_with(name, c.value, [&] { return setting_flag(name); });
    EXPECT_EQ(r.result, c.flag) << v;
    EXPECT_EQ(r.log, c.flag_log) << v;
    r = read_with(name, c.value,
                  [&] { return static_cast<int>(setting_seconds(name, 3600.0, 5.0) * 10 + 0.5); });
    // Seconds are compared as whole tenths: 2.5 becomes 25, and the default of 5 becomes 50.
    EXPECT_EQ(r.result, c.wait_tenths) << v;
    EXPECT_EQ(r.log, c.wait_log) << v;
  }
  // A long value is cut in the log.
  const std::string long_value(200, 'x');
  // Of the 200 characters only the first 64 appear in the message.
  reading r = read_with(name, long_value.c_str(), [&] { return setting_flag(name); });
  EXPECT_EQ(r.log, std::string(name) + "=" + std::string(64, 'x') + ": not 0 or 1; using 0\n");
}

TEST(Settings, WindowScaleFitsTheDesktop) {
  // The window is 176 x 220 times the scale.
  struct {
    int w, h, scale;
  } cases[] = {
      {0, 0, 3},     {1920, 1080, 3}, {1024, 768, 3}, {640, 480, 2}, {528, 660, 3},
      {527, 660, 2}, {528, 659, 2},   {352, 440, 2},  {351, 440, 1}, {320, 240, 1},
      {100, 100, 1}, {3840, 2160, 3}, {1024, 0, 3},
  };
  // The result is the largest scale up to 3 whose window fits in both directions, and never less
  // than 1. Scale 3 needs 528 x 660, so 527 x 660 drops to 2; 100 x 100 fits none and still gets
  // 1. A width or height of 0 gives 3.
  for (const auto& c : cases)
    EXPECT_EQ(window_scale_fitting(GX_WIDTH, GX_HEIGHT, c.w, c.h), c.scale) << c.w << " x " << c.h;
  // A movie window of 320 x 200.
  EXPECT_EQ(window_scale_fitting(320, 200, 1024, 768), 3);
  // Scale 3 would be 960 x 600: the height just fits, but the width exceeds 800.
  EXPECT_EQ(window_scale_fitting(320, 200, 800, 600), 2);
}

}  // namespace
