#pragma once
// Stand-in for the device's game display library gx.dll.
//
// The device shows what is written into its 176 x 220 RGB565 frame buffer at
// once. Here the library keeps that buffer in memory and shows it in an SDL
// window (at an integer scale, for a desktop) when `gx_device_show` is called
// at the end of each presentation; headless (SDL_VIDEODRIVER=dummy) it works
// the same. It can also write every shown frame to a numbered PPM file.
//
// The library is registered under "gx.dll" with the LoadLibraryW /
// GetProcAddressW stand-in, and its functions are found there by their
// decorated export names, as on the device.
#include <cstdint>

struct SDL_Surface;

constexpr int GX_WIDTH = 176;
constexpr int GX_HEIGHT = 220;
constexpr int GX_FULLSCREEN = 0x01;  // GXOpenDisplay flag

struct gx_display_properties {
  uint32_t width;
  uint32_t height;
  int32_t x_pitch;  // bytes from one pixel to the next
  int32_t y_pitch;  // bytes from one row to the next
  int32_t bits_per_pixel;
  uint32_t format;
};

struct gx_key_list {
  int16_t up, down, left, right, a, b, c, start;
};

// The library's functions (found through GetProcAddressW by the display).
int GXOpenDisplay(void* window, uint32_t flags);
int GXCloseDisplay();
void* GXBeginDraw();
int GXEndDraw();
int GXOpenInput();
int GXCloseInput();
gx_display_properties GXGetDisplayProperties();
gx_key_list GXGetDefaultKeys(int options);
int GXSuspend();
int GXResume();
int GXSetViewport(unsigned long top, unsigned long height, unsigned long reserved1,
                  unsigned long reserved2);
int GXIsDisplayDRAMBuffer();

// Decorated export names of the twelve functions, in the order above.
constexpr int GX_EXPORT_COUNT = 12;
extern const char16_t* const Gx_export_names[GX_EXPORT_COUNT];

// Makes "gx.dll" known to the library loader (on = 1) or absent (on = 0).
void gx_library_install(int on);
// Installs the library as the device has it, unless a choice was made
// already: present, or absent when the flag KVX_NO_GAPI is 1.
void gx_library_install_default();

// The device window (176 x 220 at the window scale, a software surface at
// the desktop's depth when that is 15, 16, 24 or 32 bits a pixel, else 16,
// never full screen): opened on first use once SDL video is up, then kept;
// null when SDL cannot open it.
SDL_Surface* gx_device_window();
// Shows a 176 x 220 frame in the device window, scaled, and dumps it when
// frame dumps are on.
void gx_device_show(const uint16_t* frame);
// Writes a 176 x 220 frame into a surface (locked when it must be) at an
// integer scale, in the surface's own pixel format (2, 3 or 4 bytes a
// pixel, any masks), in one pass: each frame pixel p shows red
// ((p >> 11) & 31) << 3, green ((p >> 6) & 31) << 3 and blue (p & 31) << 3,
// the colours of the frame dumps. Returns 0 and writes nothing when the
// surface has another pixel size or is smaller than the scaled frame.
int gx_device_present(SDL_Surface* surface, const uint16_t* frame, int scale);
// Forgets the device window (its surface belongs to SDL).
void gx_device_close();
// Window scale for a desktop, 1 to 8: decided once SDL video is up, before
// the first window opens (setting_window_scale: KVX_WINDOW_SCALE, else the
// largest scale up to 3 that fits the desktop). gx_device_set_scale
// overrides it (clamped).
void gx_device_set_scale(int scale);
int gx_device_scale();
// Frame dumps: each shown frame is written to "<prefix>NNNNNN.ppm"; null or
// "" turns them off (default from KVX_FRAME_DUMP, refused with a line on the
// log when its folder does not exist). A file that cannot be written stops
// the dumps, with a line on the log.
void gx_device_set_frame_dump(const char* prefix);
// Number of frames shown so far.
int gx_device_frames_shown();
// Time spent so far writing frames into the window and having SDL show
// them, in nanoseconds (for timing tools).
int64_t gx_device_window_time_ns();
