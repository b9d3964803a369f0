#pragma once
// Display presentation: the screen canvas, its conversion into the device's
// 176 x 220 RGB565 frame buffer, and the screen palette with gamma, flashes
// and fades.
#include <cstdint>

#include "graphics/gr.h"
#include "graphics/palette.h"

struct SDL_Surface;

constexpr int DEVICE_WIDTH = 176;
constexpr int DEVICE_HEIGHT = 220;
constexpr int SCREEN_MODE_320x200 = (320 << 16) | 200;

constexpr int screen_mode_make(int w, int h) { return (w << 16) | h; }
constexpr int screen_mode_width(int mode) { return (mode >> 16) & 0xffff; }
constexpr int screen_mode_height(int mode) { return mode & 0xffff; }

// The device colour of each palette index as presented.
extern uint16_t Screen_rgb565[256];
// Set by the start-up for "-nofade": fades then happen at once.
extern int Palette_no_fade;
// The device frame buffer (176 x 220, rows of 176 pixels), null before
// video_init.
extern uint16_t* Display_frame_buffer;

// Loads gx.dll and looks up its functions; 0 (after a message box) when the
// library is missing, and the display then presents through SDL itself.
int gapi_load();
// Starts video and opens the device display; 0, or -1 when called again.
int video_init();
void video_close();
// 0 for 320 x 200, 1 for any other mode.
int video_mode_check(int mode);
// Opens the window and the screen surface for the mode; mode 0 does nothing.
int video_set_mode(int mode);
SDL_Surface* screen_surface_create(SDL_Surface* window, int w, int h);
// Converts the canvas of the screen surface into the frame buffer and shows it.
void screen_present(SDL_Surface* surface);
void screen_update();
// red | green << 8 | blue << 16, 8-bit components: red's top 5 bits at bits
// 11-15, green's at 6-10 (bit 5 clear), blue's at 0-4.
uint16_t color_pack_rgb565(uint32_t rgb);
void screen_palette_set(const uint8_t* palette);
void screen_palette_clear();
void screen_palette_add_offset(int dr, int dg, int db);
int screen_palette_fade_out(const uint8_t* palette, int steps);
int screen_palette_fade_in(const uint8_t* palette, int steps);
void screen_palette_read(uint8_t* out);

// Presentation pattern of a canvas of w x h pixels: device row i shows canvas
// row rows[i], device column j canvas column cols[j]. For 320 x 200 device
// row i shows row i - (i + 9) / 10 and column 9 * (j / 5) + {0,2,3,5,7}[j % 5];
// other sizes scale that pattern.
void display_pattern(int w, int h, int* rows, int* cols);
// Converts a canvas of w x h pixels (rows `pitch` bytes apart) into a
// 176 x 220 frame buffer through Screen_rgb565.
void display_convert(const uint8_t* pixels, int pitch, int w, int h, uint16_t* frame);
