// The display when the device has no gx.dll: it says so and presents
// through SDL itself.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/draw.h"
#include "platform/display.h"
#include "platform/standins/gapi.h"

TEST(DisplayWithoutGapi, PresentsThroughSdl) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  gx_library_install(0);
  EXPECT_EQ(gapi_load(), 0);
  ASSERT_EQ(video_init(), 0);
  ASSERT_EQ(video_set_mode(SCREEN_MODE_320x200), 0);
  ASSERT_NE(Display_frame_buffer, nullptr);
  EXPECT_EQ(GXBeginDraw(), nullptr);  // the library's display was never opened
  uint8_t pal[768] = {};
  pal[3 * 9] = 63;
  screen_palette_set(pal);
  canvas_clear(9);
  int frames = gx_device_frames_shown();
  screen_update();
  EXPECT_EQ(gx_device_frames_shown(), frames + 1);
  EXPECT_EQ(Display_frame_buffer[0], 0xF800);
  EXPECT_EQ(Display_frame_buffer[DEVICE_WIDTH * DEVICE_HEIGHT - 1], 0xF800);
  video_close();
  EXPECT_EQ(Screen, nullptr);
  gx_library_install(1);
  EXPECT_EQ(gapi_load(), 1);
}
