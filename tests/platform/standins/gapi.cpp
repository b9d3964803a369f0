// The device window's present: the frame buffer written in a surface's own
// pixel format at the window scale, for every pixel size and byte order SDL
// can give a window.
#include "platform/standins/gapi.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct surface_format {
  const char* name;
  int bits;
  Uint32 r, g, b;
};

// The formats of X visuals (and of SDL's own surfaces): 15 and 16 bits,
// three bytes and four, red high or low.
const surface_format Formats[] = {
    {"RGB565", 16, 0xF800, 0x07E0, 0x001F},
    {"RGB555", 16, 0x7C00, 0x03E0, 0x001F},
    {"BGR565", 16, 0x001F, 0x07E0, 0xF800},
    {"RGB888", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"BGR888", 24, 0x0000FF, 0x00FF00, 0xFF0000},
    {"xRGB8888", 32, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {"xBGR8888", 32, 0x000000FF, 0x0000FF00, 0x00FF0000},
    {"RGBx8888", 32, 0xFF000000, 0x00FF0000, 0x0000FF00},
};

// A frame of every kind of value, bit 5 (unused by the device's packing)
// included.
std::vector<uint16_t> random_frame(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint16_t> frame(GX_WIDTH * GX_HEIGHT);
  for (uint16_t& p : frame) p = static_cast<uint16_t>(rng());
  frame[0] = 0xFFFF;
  frame[GX_WIDTH - 1] = 0x0000;
  frame[frame.size() - 1] = 0xF7DF;
  return frame;
}

Uint32 pixel_at(const SDL_Surface* s, int x, int y) {
  const auto* p =
      static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 3:
      return SDL_BYTEORDER == SDL_LIL_ENDIAN
                 ? Uint32{p[0]} | Uint32{p[1]} << 8 | Uint32{p[2]} << 16
                 : Uint32{p[2]} | Uint32{p[1]} << 8 | Uint32{p[0]} << 16;
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// An 8-bit channel value in the bits of a mask: its high bits.
Uint32 channel(Uint32 mask, Uint32 value) {
  const int shift = std::countr_zero(mask), bits = std::popcount(mask);
  return (value >> (8 - bits)) << shift;
}

TEST(DevicePresent, WritesEveryFormatAtEveryScaleAsTheFrameScaled) {
  const std::vector<uint16_t> frame = random_frame(38);
  for (const surface_format& f : Formats)
    for (int scale = 1; scale <= 8; scale++) {
      const int w = GX_WIDTH * scale, h = GX_HEIGHT * scale;
      // One row more than the frame needs, filled with a marker: the
      // present writes exactly the scaled frame.
      SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w + 1, h + 1, f.bits, f.r, f.g, f.b, 0);
      ASSERT_NE(s, nullptr) << f.name;
      std::memset(s->pixels, 0xA5, static_cast<size_t>(s->pitch) * s->h);
      ASSERT_EQ(gx_device_present(s, frame.data(), scale), 1) << f.name;
      int wrong = 0, touched = 0;
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          const uint16_t p = frame[static_cast<size_t>((y / scale) * GX_WIDTH + x / scale)];
          const Uint32 want = channel(f.r, ((p >> 11) & 31) << 3) |
                              channel(f.g, ((p >> 6) & 31) << 3) | channel(f.b, (p & 31) << 3);
          wrong += pixel_at(s, x, y) != want;
        }
      const int bytes = s->format->BytesPerPixel;
      for (int y = 0; y <= h; y++) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int i = y == h ? 0 : w * bytes; i < (w + 1) * bytes; i++) touched += row[i] != 0xA5;
      }
      EXPECT_EQ(wrong, 0) << f.name << " at scale " << scale;
      EXPECT_EQ(touched, 0) << f.name << " at scale " << scale << ": outside the frame";
      SDL_FreeSurface(s);
    }
}

TEST(DevicePresent, RefusesSurfacesItCannotWrite) {
  const std::vector<uint16_t> frame = random_frame(1);
  SDL_Surface* eight = SDL_CreateRGBSurface(SDL_SWSURFACE, GX_WIDTH, GX_HEIGHT, 8, 0, 0, 0, 0);
  SDL_Surface* small = SDL_CreateRGBSurface(SDL_SWSURFACE, GX_WIDTH * 2, GX_HEIGHT * 2 - 1, 32,
                                            0xFF0000, 0xFF00, 0xFF, 0);
  ASSERT_TRUE(eight && small);
  std::memset(eight->pixels, 7, static_cast<size_t>(eight->pitch) * eight->h);
  std::memset(small->pixels, 7, static_cast<size_t>(small->pitch) * small->h);
  EXPECT_EQ(gx_device_present(eight, frame.data(), 1), 0);
  EXPECT_EQ(gx_device_present(small, frame.data(), 2), 0);
  EXPECT_EQ(gx_device_present(small, frame.data(), 0), 0);
  EXPECT_EQ(static_cast<uint8_t*>(eight->pixels)[0], 7);
  EXPECT_EQ(static_cast<uint8_t*>(small->pixels)[0], 7);
  // The same surface at a scale it holds is written.
  EXPECT_EQ(gx_device_present(small, frame.data(), 1), 1);
  SDL_FreeSurface(eight);
  SDL_FreeSurface(small);
}

// The window is written only where the frame changed, and whole again
// when it is opened anew. Rows the frame keeps are marked in the window's
// own pixels: a row that was written again loses the mark.
TEST(DeviceWindow, WritesOnlyTheRowsThatChangedUntilItIsOpenedAgain) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  gx_device_set_scale(2);
  SDL_Surface* win = gx_device_window();
  ASSERT_NE(win, nullptr);
  std::vector<uint16_t> frame = random_frame(5);
  gx_device_show(frame.data());
  auto mark_row = [&](int y) {  // the first window row of frame row y
    std::memset(static_cast<uint8_t*>(win->pixels) + 2 * y * win->pitch, 0x5A,
                static_cast<size_t>(win->w) * win->format->BytesPerPixel);
  };
  auto marked = [&](int y) {
    return static_cast<const uint8_t*>(win->pixels)[2 * y * win->pitch + 7] == 0x5A;
  };
  auto shows = [&](int y) {
    SDL_Surface* want =
        SDL_CreateRGBSurface(SDL_SWSURFACE, win->w, win->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface* got = SDL_ConvertSurface(win, want->format, SDL_SWSURFACE);
    gx_device_present(want, frame.data(), 2);
    const bool same = std::memcmp(static_cast<uint8_t*>(want->pixels) + 2 * y * want->pitch,
                                  static_cast<uint8_t*>(got->pixels) + 2 * y * got->pitch,
                                  static_cast<size_t>(want->pitch) * 2) == 0;
    SDL_FreeSurface(want);
    SDL_FreeSurface(got);
    return same;
  };
  for (int y : {0, 10, 11, 219}) mark_row(y);
  frame[10 * GX_WIDTH + 3] ^= 0x0801;     // row 10 changes
  frame[219 * GX_WIDTH + 175] ^= 0x8000;  // and the last row
  gx_device_show(frame.data());
  EXPECT_TRUE(marked(0));
  EXPECT_TRUE(marked(11));
  EXPECT_FALSE(marked(10));
  EXPECT_FALSE(marked(219));
  EXPECT_TRUE(shows(10));
  EXPECT_TRUE(shows(219));
  // The same frame again writes nothing.
  gx_device_show(frame.data());
  EXPECT_TRUE(marked(0));
  // A window opened anew (another scale) is written whole.
  gx_device_set_scale(1);
  win = gx_device_window();
  ASSERT_NE(win, nullptr);
  gx_device_set_scale(2);
  win = gx_device_window();
  ASSERT_NE(win, nullptr);
  mark_row(0);
  mark_row(11);
  gx_device_show(frame.data());
  EXPECT_FALSE(marked(0));
  EXPECT_FALSE(marked(11));
  EXPECT_TRUE(shows(0));
  gx_device_close();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
