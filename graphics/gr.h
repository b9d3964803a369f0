#pragma once
// Bitmaps, canvases and the screen record.
//
// Every picture is a `bitmap`: a rectangle of 8-bit palette indices held
// somewhere in memory. A `canvas` adds drawing state and is the target of all
// 2D drawing; `Current_canvas` is the one drawn into. `Screen` wraps the
// canvas of the frame that the display presents.
//
// Pixel blocks that a bitmap owns come from std::malloc and are released with
// std::free. A loader that allocates pixels for a record itself (after
// `bitmap_clear_data_ptr`) sets `owns_data` so that `bitmap_free` and
// `bitmap_free_data` release them.
#include <cstddef>
#include <cstdint>

#include "support/fix.h"

struct font;

// Pixel layouts (the type field). Only linear bitmaps are ever made; drawing
// into a bitmap of another type has no effect.
constexpr uint8_t BITMAP_LINEAR = 0;

// Bitmap flags.
constexpr uint8_t BITMAP_TRANSPARENT = 0x01;        // colour 255 is not drawn
constexpr uint8_t BITMAP_SUPER_TRANSPARENT = 0x02;  // colour 254 cuts holes
constexpr uint8_t BITMAP_NO_LIGHTING = 0x04;        // texture mapper draws it unlit
constexpr uint8_t BITMAP_RLE = 0x08;                // data holds run-length data
constexpr uint8_t BITMAP_PAGED_OUT = 0x10;          // archive bitmap not resident
constexpr uint8_t BITMAP_RLE_BIG = 0x20;            // run-length data, 16-bit line lengths

// Largest width or height that a bitmap or canvas can be created with.
constexpr int BITMAP_MAX_SIZE = 32767;

struct bitmap {
  int16_t x = 0;  // offset inside the outermost parent (0 for a bitmap of its own)
  int16_t y = 0;
  int16_t w = 0;
  int16_t h = 0;
  uint8_t type = BITMAP_LINEAR;
  uint8_t flags = 0;
  int16_t row_size = 0;     // bytes from one row to the next
  uint8_t* data = nullptr;  // pixel (0, 0), or run-length data with BITMAP_RLE
  uint8_t avg_color = 0;    // one colour standing for the whole picture
  uint8_t owns_data = 0;    // 1 when data is a pixel block this record releases
};

struct canvas {
  bitmap bm;
  int16_t color = 0;      // drawing colour; the low byte is used
  int16_t draw_mode = 0;  // copied into sub-canvases, read by nothing
  font* cur_font = nullptr;
  int16_t font_fg = 0;  // colour of set glyph pixels
  int16_t font_bg = 0;  // colour of clear glyph pixels, -1 transparent
};

// The display record. It begins with its canvas, so `Screen` also designates
// the screen's canvas.
struct screen {
  canvas cv;
  int32_t mode = 0;  // (width << 16) | height
  int16_t width = 0;
  int16_t height = 0;
  fix aspect = 0;  // fix_div(width * 3, height * 4): 1.2 for 320 x 200
};

extern canvas* Current_canvas;
extern screen* Screen;

// Size in bytes of the pixel block made for a w x h bitmap: (w + 2) * h + 4.
std::size_t bitmap_block_size(int w, int h);

// A bitmap with its own pixel block; null when a size is <= 0 or > 32767 or
// memory is exhausted.
bitmap* bitmap_create(int w, int h);
// A record over pixels that stay the caller's; null as bitmap_create.
bitmap* bitmap_create_over_data(int w, int h, uint8_t* data);
void bitmap_init(bitmap* bm, int type, int x, int y, int w, int h, int row_size, uint8_t* data);
// As bitmap_init, with a pixel block of its own; false (and data null) when
// the size is out of range or memory is exhausted.
bool bitmap_init_alloc(bitmap* bm, int type, int x, int y, int w, int h, int row_size);
void bitmap_clear_data_ptr(bitmap* bm);
// A view of the w x h rectangle at (x, y) of the parent; it never owns pixels.
bitmap* bitmap_create_sub(bitmap* parent, int x, int y, int w, int h);
void bitmap_init_sub(bitmap* bm, bitmap* parent, int x, int y, int w, int h);
// Releases the pixels (when the record owns them) and the record.
void bitmap_free(bitmap* bm);
// Releases the pixels when the record owns them; data becomes null.
void bitmap_free_data(bitmap* bm);
void bitmap_set_transparent(bitmap* bm, int on);
void bitmap_set_super_transparent(bitmap* bm, int on);
// The pixel at (x, y); 0 outside the bitmap, for a bitmap of another type and
// for a paged-out one. Run-length bitmaps are decoded.
int bitmap_get_pixel(const bitmap* bm, int x, int y);
// Stores the colour's low byte when (x, y) lies inside a linear raw bitmap.
void bitmap_put_pixel(bitmap* bm, int x, int y, int color);

// A canvas with its own w x h pixels; null on failure (see bitmap_create).
canvas* canvas_create(int w, int h);
canvas* canvas_create_sub(canvas* parent, int x, int y, int w, int h);
void canvas_init(canvas* cv, uint8_t* data, int type, int w, int h);
void canvas_init_sub(canvas* cv, canvas* parent, int x, int y, int w, int h);
void canvas_free(canvas* cv);
void canvas_free_sub(canvas* cv);
canvas* canvas_show_page(canvas* cv);
// Current_canvas = cv, or the screen's canvas for null; returns it.
canvas* canvas_select(canvas* cv);
void canvas_set_color(int color);
