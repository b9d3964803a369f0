// libFuzzer target: PCX pictures, into bitmaps of their own and into one
// that already has pixels.
#include <cstddef>
#include <cstdint>

#include "graphics/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  bitmap bm;
  bitmap_clear_data_ptr(&bm);
  uint8_t palette[768];
  pcx_decode(data, size, &bm, BITMAP_LINEAR, palette);
  bitmap_free_data(&bm);
  bitmap* fixed = bitmap_create(48, 40);
  pcx_decode(data, size, fixed, BITMAP_LINEAR, nullptr);
  bitmap_free(fixed);
  return 0;
}
