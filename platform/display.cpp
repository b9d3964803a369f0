// Display presentation: the screen canvas turned into the device's frame
// buffer, and the screen palette.
#include "platform/display.h"

#include <algorithm>
#include <array>
#include <cstring>

uint8_t Screen_palette[PALETTE_SIZE];
int Palette_faded_out = 1;
uint16_t Screen_rgb565[256];
int Palette_no_fade = 0;
uint16_t* Display_frame_buffer = nullptr;

namespace {

// Canvas column shown by device pixel j within its group of five.
constexpr int GROUP_COLUMNS[5] = {0, 2, 3, 5, 7};

int row_320x200(int i) { return i - (i + 9) / 10; }
int column_320x200(int j) { return 9 * (j / 5) + GROUP_COLUMNS[j % 5]; }

// The pattern of the last canvas size presented.
struct pattern {
  int w = 0, h = 0;
  std::array<int, DEVICE_HEIGHT> rows{};
  std::array<int, DEVICE_WIDTH> cols{};
};
pattern Pattern;

}  // namespace

uint16_t color_pack_rgb565(uint32_t rgb) {
  const uint32_t r = rgb & 0xff, g = (rgb >> 8) & 0xff, b = (rgb >> 16) & 0xff;
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3));
}

void display_pattern(int w, int h, int* rows, int* cols) {
  for (int i = 0; i < DEVICE_HEIGHT; i++)
    rows[i] = h == 200 ? row_320x200(i) : static_cast<int>(static_cast<long long>(row_320x200(i)) * h / 200);
  for (int j = 0; j < DEVICE_WIDTH; j++)
    cols[j] = w == 320 ? column_320x200(j)
                       : static_cast<int>(static_cast<long long>(column_320x200(j)) * w / 320);
}

void display_convert(const uint8_t* pixels, int pitch, int w, int h, uint16_t* frame) {
  if (Pattern.w != w || Pattern.h != h) {
    display_pattern(w, h, Pattern.rows.data(), Pattern.cols.data());
    Pattern.w = w;
    Pattern.h = h;
  }
  const uint16_t* pal = Screen_rgb565;
  for (int i = 0; i < DEVICE_HEIGHT; i++) {
    uint16_t* d = frame + i * DEVICE_WIDTH;
    if (i > 0 && Pattern.rows[i] == Pattern.rows[i - 1]) {
      std::memcpy(d, d - DEVICE_WIDTH, DEVICE_WIDTH * sizeof(uint16_t));
      continue;
    }
    const uint8_t* s = pixels + static_cast<std::ptrdiff_t>(Pattern.rows[i]) * pitch;
    if (w == 320) {
      // Groups of five device pixels from nine canvas columns.
      for (int j = 0; j < DEVICE_WIDTH - 1; j += 5, s += 9) {
        d[j] = pal[s[0]];
        d[j + 1] = pal[s[2]];
        d[j + 2] = pal[s[3]];
        d[j + 3] = pal[s[5]];
        d[j + 4] = pal[s[7]];
      }
      d[DEVICE_WIDTH - 1] = pal[s[0]];
    } else {
      for (int j = 0; j < DEVICE_WIDTH; j++) d[j] = pal[s[Pattern.cols[j]]];
    }
  }
}
