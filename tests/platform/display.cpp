/*
 * Draws into the paletted screen surface, or changes its palette, and checks the 16-bit colours
 * that reach the 176 by 220 device frame. Video is opened once for the whole suite, so the tests
 * share one screen, and each begins with a known palette and no gamma. Palette changes are
 * followed in two ways: Screen_rgb565 holds the converted colours, and the count of frames shown
 * tells whether a call sent anything to the device. Where each single frame matters, frames are
 * dumped to files and read back.
 */
#include "platform/display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "kvx_test.h"
#include "platform/standins/gapi.h"

namespace {

namespace fs = std::filesystem;

struct DisplayTest : ::testing::Test {
  // Done once per suite because a second video_init is refused with -1.
  static void SetUpTestSuite() {
    // The last argument keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(video_init(), 0);
    ASSERT_EQ(video_set_mode(SCREEN_MODE_320x200), 0);
  }
  void SetUp() override {
    // Gamma and the no-fade switch are globals that several tests change.
    Gamma_level = 0;
    Palette_no_fade = 0;
    for (int i = 0; i < 256; i++) {
      // Palette components run from 0 to 63. Colour 5, for example, is red 5, green 15, blue 58.
      Game_palette[i * 3] = static_cast<uint8_t>(i % 64);
      Game_palette[i * 3 + 1] = static_cast<uint8_t>((i * 3) % 64);
      Game_palette[i * 3 + 2] = static_cast<uint8_t>(63 - i % 64);
    }
    // Also ends a fade-out left by an earlier test; while faded out, gamma and tint changes would
    // not be shown.
    screen_palette_set(Game_palette);
  }
  // Takes components of 0..63 and scales them by 4 to eight bits, red in the lowest byte. It does
  // not clamp, so callers pass values already limited to 63.
  static uint16_t expect(int r, int g, int b) {
    return color_pack_rgb565(static_cast<uint32_t>(r * 4) | static_cast<uint32_t>(g * 4) << 8 |
                             static_cast<uint32_t>(b * 4) << 16);
  }
};

}  // namespace

TEST_F(DisplayTest, SecondInitChangesNothing) {
  screen* before = Screen;
  EXPECT_EQ(video_init(), -1);
  EXPECT_EQ(Screen, before);
  // Here 0 means the mode can be set and 1 that it cannot.
  EXPECT_EQ(video_mode_check(SCREEN_MODE_320x200), 0);
  EXPECT_EQ(video_mode_check(screen_mode_make(640, 480)), 1);
}

TEST_F(DisplayTest, ScreenRecordAndPresent) {
  ASSERT_NE(Screen, nullptr);
  EXPECT_EQ(Screen->width, 320);
  EXPECT_EQ(Screen->height, 200);
  // 960 / 800 is (320 * 3) / (200 * 4) = 1.2: on a 4:3 picture, the pixels are 1.2 times as tall
  // as they are wide.
  EXPECT_EQ(Screen->aspect, fix_div(960, 800));
  EXPECT_EQ(static_cast<void*>(Current_canvas), static_cast<void*>(Screen));
  bitmap& bm = Screen->cv.bm;
  // Rows are row_size bytes apart, which need not equal the width. The sum wraps at 256, as the
  // masked index below does.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) bm.data[y * bm.row_size + x] = static_cast<uint8_t>(x + y);
  screen_update();
  int rows[DEVICE_HEIGHT], cols[DEVICE_WIDTH];
  // Gives the source row for each device row and the source column for each device column, so the
  // expected colour can be worked out from x + y.
  display_pattern(320, 200, rows, cols);
  for (int i = 0; i < DEVICE_HEIGHT; i++)
    for (int j = 0; j < DEVICE_WIDTH; j++)
      ASSERT_EQ(Display_frame_buffer[i * DEVICE_WIDTH + j],
                Screen_rgb565[(cols[j] + rows[i]) & 0xff]);
  EXPECT_EQ(static_cast<void*>(Display_frame_buffer), GXBeginDraw());
}

TEST_F(DisplayTest, PaletteClampAndGamma) {
  uint8_t pal[768] = {};
  pal[3] = 200;  // colour 1 red above 63
  pal[4] = 50;
  screen_palette_set(pal);
  // The red of 200 is limited to 63 when the palette is set, and reading back returns the limited
  // value.
  EXPECT_EQ(Screen_rgb565[1], expect(63, 50, 0));
  uint8_t back[768];
  screen_palette_read(back);
  EXPECT_EQ(back[3], 63);
  Gamma_level = 16;
  screen_palette_set(pal);
  // Gamma is added to each component and the sum is limited to 63: 50 + 16 = 66 becomes 63, and 0
  // + 16 stays 16.
  EXPECT_EQ(Screen_rgb565[1], expect(63, 63, 16));
  EXPECT_EQ(Palette_faded_out, 0);
}

TEST_F(DisplayTest, GammaLevelClampsAndResendsOnlyOnChange) {
  gamma_set_level(20);
  EXPECT_EQ(gamma_get_level(), 16);
  int frames = gx_device_frames_shown();
  // The level is already 16 after clamping, so no frame is sent.
  gamma_set_level(16);
  EXPECT_EQ(gx_device_frames_shown(), frames);
  gamma_set_level(-3);
  EXPECT_EQ(gamma_get_level(), 0);
  EXPECT_EQ(gx_device_frames_shown(), frames + 1);
  screen_palette_clear();
  gamma_set_level(5);  // stored, not sent while faded out
  // The one extra frame comes from the clear; colour 200 stays black until a palette is set or
  // faded in.
  EXPECT_EQ(gx_device_frames_shown(), frames + 2);
  EXPECT_EQ(Gamma_level, 5);
  EXPECT_EQ(Screen_rgb565[200], 0);
}

TEST_F(DisplayTest, FlashTint) {
  Gamma_level = 10;
  screen_palette_set(Game_palette);
  int frames = gx_device_frames_shown();
  // The largest red with gamma is 63 + 10 = 73, so -80 takes it to zero or below for all colours.
  // The repeated call changes nothing and shows no frame.
  screen_palette_add_offset(-80, 0, 0);
  screen_palette_add_offset(-80, 0, 0);
  EXPECT_EQ(gx_device_frames_shown(), frames + 1);
  for (int i = 0; i < 256; i++) ASSERT_EQ(Screen_rgb565[i] >> 11, 0) << i;
  // Green and blue keep the gamma: 15 + 10 = 25, and 58 + 10 = 68 is limited to 63.
  EXPECT_EQ(Screen_rgb565[5], expect(0, std::min(15 + 10, 63), 58 + 10 > 63 ? 63 : 58 + 10));
  // Faded out: nothing happens.
  screen_palette_clear();
  frames = gx_device_frames_shown();
  screen_palette_add_offset(5, 5, 5);
  EXPECT_EQ(gx_device_frames_shown(), frames);
}

TEST_F(DisplayTest, Fades) {
  int frames = gx_device_frames_shown();
  screen_palette_fade_in(Game_palette, 32);  // not faded out: nothing
  EXPECT_EQ(gx_device_frames_shown(), frames);
  // A null palette fades the one now set, with one frame for each step.
  screen_palette_fade_out(nullptr, 32);
  EXPECT_EQ(gx_device_frames_shown(), frames + 32);
  EXPECT_EQ(Palette_faded_out, 1);
  for (int i = 0; i < 256; i++) ASSERT_EQ(Screen_rgb565[i], 0);
  screen_palette_fade_out(nullptr, 32);  // already faded out: nothing
  EXPECT_EQ(gx_device_frames_shown(), frames + 32);
  screen_palette_fade_in(Game_palette, 8);
  // Eight steps, then one more frame for the palette itself.
  EXPECT_EQ(gx_device_frames_shown(), frames + 32 + 8 + 1);
  EXPECT_EQ(Palette_faded_out, 0);
  EXPECT_EQ(Screen_rgb565[7], expect(7, 21, 56));
  // No steps, or "-nofade": at once.
  frames = gx_device_frames_shown();
  screen_palette_fade_out(Game_palette, 0);
  EXPECT_EQ(Palette_faded_out, 1);
  Palette_no_fade = 1;
  screen_palette_fade_in(Game_palette, 32);
  EXPECT_EQ(Palette_faded_out, 0);
  screen_palette_fade_out(nullptr, 32);
  EXPECT_EQ(Palette_faded_out, 1);
  // Three immediate changes, each costing a single frame.
  EXPECT_EQ(gx_device_frames_shown(), frames + 3);
}

TEST_F(DisplayTest, ModesGetSurfacesOfTheirSize) {
  ASSERT_EQ(video_set_mode(screen_mode_make(320, 400)), 0);
  EXPECT_EQ(Screen->cv.bm.h, 400);
  canvas_select(nullptr);
  canvas_clear(3);  // the whole surface is there to draw into
  screen_update();
  uint8_t* pixels = Screen->cv.bm.data;
  ASSERT_EQ(video_set_mode(screen_mode_make(320, 400)), 0);
  // Keeping the surface means that pointers to its pixels survive setting the same size again.
  EXPECT_EQ(Screen->cv.bm.data, pixels);  // same size: the surface is kept
  // The other tests draw 320 by 200 pixels into the shared screen, so the mode has to be put back.
  ASSERT_EQ(video_set_mode(SCREEN_MODE_320x200), 0);
  EXPECT_EQ(Screen->height, 200);
  // Mode 0 is accepted and leaves the current screen as it is.
  EXPECT_EQ(video_set_mode(0), 0);
  EXPECT_EQ(Screen->height, 200);
}

TEST_F(DisplayTest, DumpedFrameReadsBackThroughImageMagick) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const fs::path dir = fs::temp_directory_path() / ("kvx_dump_" + std::to_string(getpid()));
  fs::create_directories(dir);
  bitmap& bm = Screen->cv.bm;
  // Blocks of 7 by 3 pixels in varying colours, so swapped or shifted pixels in the dump would
  // show.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++)
      bm.data[y * bm.row_size + x] = static_cast<uint8_t>((x / 7) ^ (y / 3));
  // The name is a prefix: a six-digit frame number, counted from 0, and the extension are added to
  // it.
  gx_device_set_frame_dump((dir / "f").string().c_str());
  screen_update();
  gx_device_set_frame_dump(nullptr);
  const fs::path dump = dir / "f000000.ppm", raw = dir / "f.rgb";
  ASSERT_TRUE(fs::exists(dump));
  // Raw output has three bytes per pixel and no header, which gives the exact size read below.
  std::string cmd = "convert '" + dump.string() + "' -depth 8 'rgb:" + raw.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  FILE* f = std::fopen(raw.string().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> rgb(DEVICE_WIDTH * DEVICE_HEIGHT * 3);
  ASSERT_EQ(std::fread(rgb.data(), 1, rgb.size(), f), rgb.size());
  std::fclose(f);
  for (int p = 0; p < DEVICE_WIDTH * DEVICE_HEIGHT; p++) {
    const uint16_t v = Display_frame_buffer[p];
    // Compares the top five bits of each component; the lowest of the six green bits is left out.
    ASSERT_EQ(rgb[p * 3] >> 3, v >> 11) << p;
    ASSERT_EQ(rgb[p * 3 + 1] >> 3, (v >> 6) & 31) << p;
    ASSERT_EQ(rgb[p * 3 + 2] >> 3, v & 31) << p;
  }
  fs::remove_all(dir);
}

TEST_F(DisplayTest, AFrameDumpThatCannotBeWrittenStopsWithOneLine) {
  const fs::path dir = fs::temp_directory_path() / ("kvx_nodump_" + std::to_string(getpid()));
  // The directory has to be missing for the first dump to fail.
  fs::remove_all(dir);
  gx_device_set_frame_dump((dir / "f").string().c_str());
  testing::internal::CaptureStdout();
  screen_update();
  fs::create_directories(dir);  // too late: the dumps have stopped
  screen_update();
  const std::string log = testing::internal::GetCapturedStdout();
  gx_device_set_frame_dump(nullptr);
  EXPECT_EQ(log, "Cannot write the frame dump " + (dir / "f000000.ppm").string() +
                     ": No such file or directory; frame dumps stop\n");
  EXPECT_TRUE(fs::is_empty(dir));
  // One that opens but cannot be written whole (a full disk: the device
  // that is always full behind the dump's name) stops the same way.
  fs::create_symlink("/dev/full", dir / "g000000.ppm");
  gx_device_set_frame_dump((dir / "g").string().c_str());
  testing::internal::CaptureStdout();
  screen_update();
  // Would write the second dump if the failure had not stopped them; the log holds one line and no
  // such file appears.
  screen_update();
  const std::string full_log = testing::internal::GetCapturedStdout();
  gx_device_set_frame_dump(nullptr);
  EXPECT_EQ(full_log, "Cannot write the frame dump " + (dir / "g000000.ppm").string() +
                          ": No space left on device; frame dumps stop\n");
  EXPECT_FALSE(fs::exists(dir / "g000001.ppm"));
  fs::remove_all(dir);
}

// Each mode is set in a child process, since the error ends the program with code 1. The message
// is moved to stderr because that is where the exit check looks for it.
TEST_F(DisplayTest, ImpossibleModesAreFatal) {
  for (auto [w, h] : {std::pair{0, 200}, {40000, 200}})
    EXPECT_EXIT(
        {
          kvx_test::stdout_to_stderr();
          video_set_mode(screen_mode_make(w, h));
        },
        ::testing::ExitedWithCode(1),
        kvx_test::literal("\nError: Could not set " + std::to_string(w) + "x" + std::to_string(h) +
                          "x8 video mode\n\n"));
}

TEST_F(DisplayTest, FadeStepsFollowTheirRamps) {
  // One colour on the whole screen; every step of a fade is dumped.
  const fs::path dir = fs::temp_directory_path() / ("kvx_fade_" + std::to_string(getpid()));
  fs::create_directories(dir);
  canvas_select(nullptr);
  // Colour 9 has its components at bytes 27 to 29 of the palette, and any one pixel now stands for
  // the whole frame.
  canvas_clear(9);
  uint8_t pal[768] = {};
  pal[27] = 40;
  pal[28] = 20;
  pal[29] = 8;
  Gamma_level = 2;
  screen_palette_set(pal);
  // The first pixel of dumped frame n.
  auto shown = [&](int n) {
    char name[32];
    std::snprintf(name, sizeof name, "f%06d.ppm", n);
    std::string ppm = kvx_test::read_file((dir / name).string());
    const std::string header = "P6\n176 220\n255\n";
    EXPECT_EQ(ppm.compare(0, header.size(), header), 0) << name;
    const auto* rgb = reinterpret_cast<const uint8_t*>(ppm.data() + header.size());
    // Green keeps only its top five bits and the lowest stays zero: green 15 is 60 in eight bits,
    // and 60 >> 3 = 7.
    return static_cast<uint16_t>((rgb[0] >> 3) << 11 | (rgb[1] >> 3) << 6 | rgb[2] >> 3);
  };
  // Started after the palette was set, so frame 0 is the first step of the fade.
  gx_device_set_frame_dump((dir / "f").string().c_str());
  // Out: each step takes a quarter of the palette's own value off, and the
  // first starts without gamma.
  screen_palette_fade_out(nullptr, 4);
  // Frames 0 to 3. Step 1 shows 30, 15, 6 and step 4 is black.
  for (int s = 1; s <= 4; s++)
    EXPECT_EQ(shown(s - 1), expect(40 - 10 * s, 20 - 5 * s, 8 - 2 * s)) << "fade-out step " << s;
  // In: a quarter more each step, never above the value with gamma; then the
  // palette itself, with gamma.
  screen_palette_fade_in(pal, 4);
  // Frames 4 to 7. Step 4 reaches 40, 20, 8, and frame 8 then adds the gamma of 2.
  for (int s = 1; s <= 4; s++)
    EXPECT_EQ(shown(3 + s), expect(10 * s, 5 * s, 2 * s)) << "fade-in step " << s;
  EXPECT_EQ(shown(8), expect(42, 22, 10));
  gx_device_set_frame_dump(nullptr);
  fs::remove_all(dir);
}
