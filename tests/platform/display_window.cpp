// The device window under a real X server (Xvfb): a screenshot of the
// window matches the dumped frame at the window scale.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "platform/display.h"
#include "platform/standins/gapi.h"

// The system library this test loads keeps some memory until exit: tell
// LeakSanitizer, also when the test runs without tools/test's settings.
extern "C" const char* __lsan_default_suppressions() { return "leak:libX11.so\n"; }

namespace fs = std::filesystem;
using kvx_test::read_file;

namespace {

bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string self_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return buf;
}

}  // namespace

// Runs inside Xvfb (started by the test below): shows one frame in a real
// window, dumps it and takes a screenshot of the X screen.
TEST(DisplayWindowChild, ShowAndShoot) {
  const char* dir = std::getenv("KVX_WINDOW_TEST_DIR");
  if (!dir) GTEST_SKIP() << "runs only inside the Xvfb test";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_VIDEO_WINDOW_POS", "0,0", 1);
  gx_device_set_scale(3);
  ASSERT_EQ(video_init(), 0);
  ASSERT_EQ(video_set_mode(SCREEN_MODE_320x200), 0);
  uint8_t pal[768];
  for (int i = 0; i < 256; i++) {
    pal[i * 3] = static_cast<uint8_t>(i % 64);
    pal[i * 3 + 1] = static_cast<uint8_t>((i / 4) % 64);
    pal[i * 3 + 2] = static_cast<uint8_t>((i * 7) % 64);
  }
  bitmap& bm = Screen->cv.bm;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++)
      bm.data[y * bm.row_size + x] = static_cast<uint8_t>(x * 3 + (y / 5) * 17);
  screen_palette_set(pal);
  gx_device_set_frame_dump((std::string(dir) + "/frame").c_str());
  screen_update();
  gx_device_set_frame_dump(nullptr);
  SDL_Delay(300);
  std::string cmd = "import -window root '" + std::string(dir) + "/shot.png'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const SDL_PixelFormat* fmt = SDL_GetVideoSurface()->format;
  FILE* f = std::fopen((std::string(dir) + "/format.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "%d %x %x %x\n", fmt->BytesPerPixel, fmt->Rmask, fmt->Gmask, fmt->Bmask);
  std::fclose(f);
  video_close();
}

// Runs the child test `name` of this program inside Xvfb with a screen of
// that size (and env in front); 0 when it passed. Its output goes to
// dir/child.log.
int run_in_xvfb(const fs::path& dir, const char* name, const char* screen,
                const std::string& env = "") {
  // Several test programs can start X servers at once: begin the search for
  // a free display number at one of our own, and try again if a server
  // could not be reached. The server must not reset when its last client
  // leaves: SDL opens the display once to see that it can and closes it
  // before opening it for good, and a connection made while the server
  // resets is refused (the more often, the busier the machine).
  int status = -1;
  for (int attempt = 0; attempt < 3 && status != 0; attempt++) {
    const int display = 200 + static_cast<int>((getpid() * 7 + attempt * 131) % 20000);
    const std::string run = "KVX_WINDOW_TEST_DIR='" + dir.string() + "' " + env +
                            " xvfb-run -a -n " + std::to_string(display) + " -s '-screen 0 " +
                            screen + " -noreset' '" + self_path() +
                            "' --gtest_filter=DisplayWindowChild." + name + " >'" +
                            (dir / "child.log").string() + "' 2>&1";
    status = std::system(run.c_str());
  }
  return status;
}

// Runs inside Xvfb (started by the test below): opens the window at the
// scale decided from the desktop and the environment and writes its size.
TEST(DisplayWindowChild, OpenAtTheDecidedScale) {
  const char* dir = std::getenv("KVX_WINDOW_TEST_DIR");
  if (!dir) GTEST_SKIP() << "runs only inside the Xvfb test";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_EQ(video_init(), 0);
  ASSERT_EQ(video_set_mode(SCREEN_MODE_320x200), 0);
  SDL_Surface* window = SDL_GetVideoSurface();
  ASSERT_NE(window, nullptr);
  FILE* f = std::fopen((std::string(dir) + "/size.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "%d x %d\n", window->w, window->h);
  std::fclose(f);
  video_close();
}

// A binary PPM's pixels (8 bits a channel), empty when it is not one.
std::vector<uint8_t> ppm_pixels(const std::string& path, int* w, int* h) {
  const std::string bytes = read_file(path);
  int max = 0, used = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", w, h, &max, &used) != 3 || max != 255) return {};
  const size_t size = static_cast<size_t>(*w) * *h * 3;
  if (bytes.size() < static_cast<size_t>(used) + 1 + size) return {};
  return std::vector<uint8_t>(bytes.begin() + used + 1, bytes.begin() + used + 1 + size);
}

// The window is opened at the X screen's own depth (SDL then writes no
// shadow surface) and shows the frame scaled: at 24 bits exactly, at 15 and
// 16 the same 5 bits a channel.
TEST(DisplayWindow, ScreenshotMatchesTheDumpAtTheWindowScaleAtEveryDepth) {
  if (std::getenv("KVX_WINDOW_TEST_DIR")) GTEST_SKIP() << "this is the child";
  if (!have("xvfb-run") || !have("Xvfb") || !have("import") || !have("convert"))
    GTEST_SKIP() << "Xvfb or ImageMagick missing";
  struct {
    const char* screen;
    const char* format;  // bytes a pixel and masks of the window
    bool exact;
  } cases[] = {
      {"640x720x24", "4 ff0000 ff00 ff\n", true},
      {"640x720x16", "2 f800 7e0 1f\n", false},
      {"640x720x15", "2 7c00 3e0 1f\n", false},
  };
  for (const auto& c : cases) {
    const fs::path dir = fs::temp_directory_path() / ("kvx_window_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(run_in_xvfb(dir, "ShowAndShoot", c.screen), 0) << "see " << (dir / "child.log");
    EXPECT_EQ(read_file((dir / "format.txt").string()), c.format) << c.screen;
    const std::string d = dir.string();
    const std::string prep = "convert '" + d + "/shot.png' -crop 528x660+0+0 +repage -depth 8 '" +
                             d + "/window.ppm' && convert '" + d +
                             "/frame000000.ppm' -filter point -scale 300% -depth 8 '" + d +
                             "/scaled.ppm'";
    ASSERT_EQ(std::system(prep.c_str()), 0) << c.screen;
    int ww = 0, wh = 0, sw = 0, sh = 0;
    const std::vector<uint8_t> window = ppm_pixels(d + "/window.ppm", &ww, &wh);
    const std::vector<uint8_t> scaled = ppm_pixels(d + "/scaled.ppm", &sw, &sh);
    ASSERT_EQ(ww, 528) << c.screen;
    ASSERT_EQ(wh, 660) << c.screen;
    ASSERT_EQ(sw, 528) << c.screen;
    ASSERT_EQ(sh, 660) << c.screen;
    ASSERT_EQ(window.size(), scaled.size()) << c.screen;
    size_t differing = 0;
    for (size_t i = 0; i < window.size(); i++)
      differing += c.exact ? window[i] != scaled[i] : (window[i] >> 3) != (scaled[i] >> 3);
    EXPECT_EQ(differing, 0u) << c.screen << " in " << d;
    if (!HasFailure()) fs::remove_all(dir);
  }
}

TEST(DisplayWindow, ScaleFitsASmallDesktopUnlessSet) {
  if (std::getenv("KVX_WINDOW_TEST_DIR")) GTEST_SKIP() << "this is the child";
  if (!have("xvfb-run") || !have("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  const fs::path dir = fs::temp_directory_path() / ("kvx_window_scale_" + std::to_string(getpid()));
  struct {
    const char* screen;
    const char* env;
    const char* size;
    const char* logged;  // a line of the log, or ""
  } cases[] = {
      {"1024x768x24", "", "528 x 660", ""},
      {"640x480x24", "", "352 x 440", ""},
      {"320x240x24", "", "176 x 220", ""},
      {"640x480x24", "KVX_WINDOW_SCALE=3", "528 x 660",
       "KVX_WINDOW_SCALE=3: the 528 x 660 window is larger than the 640 x 480 desktop; keeping "
       "it\n"},
      {"640x480x24", "KVX_WINDOW_SCALE=x", "352 x 440",
       "KVX_WINDOW_SCALE=x: not a whole number from 1 to 8; using 2\n"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(run_in_xvfb(dir, "OpenAtTheDecidedScale", c.screen, c.env), 0)
        << "see " << (dir / "child.log") << " (" << c.screen << " " << c.env << ")";
    EXPECT_EQ(read_file((dir / "size.txt").string()), std::string(c.size) + "\n")
        << c.screen << " " << c.env;
    const std::string text = read_file((dir / "child.log").string());
    // The one line when there is one, else none about the scale.
    const size_t line = *c.logged ? text.find(c.logged) : std::string::npos;
    if (*c.logged) {
      EXPECT_NE(line, std::string::npos) << c.screen << " " << c.env << "\n" << text;
    }
    EXPECT_EQ(text.find("KVX_WINDOW_SCALE"), line) << text;
    EXPECT_EQ(text.rfind("KVX_WINDOW_SCALE"), line) << text;
  }
  fs::remove_all(dir);
}
