/*
 * Pins how canvas rows and columns are picked for the smaller device frame, then uses that choice
 * to predict what display_convert writes. The fixed samples matter because the conversion test
 * takes display_pattern's arrays as its expected source. The last test pins the packing of colours
 * into 16 bits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"

TEST(DisplayPattern, RowsAndColumnsOf320x200) {
  int rows[DEVICE_HEIGHT], cols[DEVICE_WIDTH];
  display_pattern(320, 200, rows, cols);
  for (auto [i, r] :
       {std::pair{0, 0}, {1, 0}, {2, 1}, {10, 9}, {11, 9}, {12, 10}, {21, 18}, {219, 197}})
    EXPECT_EQ(rows[i], r) << "device row " << i;
  for (auto [j, c] : {std::pair{0, 0}, {1, 2}, {2, 3}, {3, 5}, {4, 7}, {5, 9}, {175, 315}})
    EXPECT_EQ(cols[j], c) << "device column " << j;
  for (int i = 1; i < DEVICE_HEIGHT; i++) {
    // A row is repeated at 1, 11, 21 and so on up to 211, 22 times in all, so device row 219 shows
    // canvas row 219 - 22 = 197.
    bool repeat = i % 10 == 1;
    EXPECT_EQ(rows[i], rows[i - 1] + (repeat ? 0 : 1)) << i;
  }
  // Taller and wider canvases scale the same pattern and stay inside.
  display_pattern(320, 400, rows, cols);
  EXPECT_EQ(rows[219], 394);
  display_pattern(640, 480, rows, cols);
  EXPECT_EQ(cols[175], 630);
  EXPECT_LT(rows[219], 480);
}

TEST(DisplayPattern, ConvertWritesExactlyTheFrame) {
  // Each canvas pixel holds its column (low byte) so that the colour table
  // maps it to its own column and row.
  for (int c = 0; c < 256; c++) Screen_rgb565[c] = static_cast<uint16_t>(c * 7 + 1);
  for (auto [w, h] : {std::pair{320, 200}, {320, 400}, {640, 480}}) {
    // Four spare bytes end each canvas row, so stepping by w instead of pitch would read shifted
    // pixels.
    const int pitch = w + 4;
    std::vector<uint8_t> canvas(static_cast<std::size_t>(pitch) * h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        canvas[y * pitch + x] = static_cast<uint8_t>((x * 3 + y * 5) & 0xff);
    constexpr int GUARD = 64;
    // The table's largest entry is 255 * 7 + 1 = 1786, so 0xBEEF inside the frame means a pixel
    // that was not written.
    std::vector<uint16_t> frame(DEVICE_WIDTH * DEVICE_HEIGHT + 2 * GUARD, 0xBEEF);
    display_convert(canvas.data(), pitch, w, h, frame.data() + GUARD);
    for (int k = 0; k < GUARD; k++) {
      ASSERT_EQ(frame[k], 0xBEEF);
      ASSERT_EQ(frame[frame.size() - 1 - k], 0xBEEF);
    }
    int rows[DEVICE_HEIGHT], cols[DEVICE_WIDTH];
    display_pattern(w, h, rows, cols);
    for (int i = 0; i < DEVICE_HEIGHT; i++)
      for (int j = 0; j < DEVICE_WIDTH; j++)
        ASSERT_EQ(frame[GUARD + i * DEVICE_WIDTH + j],
                  Screen_rgb565[canvas[rows[i] * pitch + cols[j]]])
            << w << "x" << h << " at " << j << "," << i;
  }
}

TEST(DisplayPattern, PackKeepsGreenInBits6To10) {
  // The low input byte lands in the top five bits and the high byte in the lowest five; bit 5
  // stays 0, which makes white 0xFFDF.
  EXPECT_EQ(color_pack_rgb565(0xFFFFFF), 0xFFDF);
  EXPECT_EQ(color_pack_rgb565(0xFFFFFF) & 0x20, 0);
  EXPECT_EQ(color_pack_rgb565(0x00FF00), 0x07C0);
  EXPECT_EQ(color_pack_rgb565(0x0000FF), 0xF800);
  EXPECT_EQ(color_pack_rgb565(0xFF0000), 0x001F);
}
