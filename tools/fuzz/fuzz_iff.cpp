// libFuzzer target: IFF pictures held in memory.
#include <cstddef>
#include <cstdint>

#include "graphics/iff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  iff_memory_file f;
  f.bytes.assign(data, data + size);  // a block of exactly the input's size
  f.data = f.bytes.data();
  f.length = size;
  bitmap bm;
  bitmap_clear_data_ptr(&bm);
  uint8_t palette[768];
  if (iff_decode_bitmap(&f, &bm, BITMAP_LINEAR, palette) == IFF_NO_ERROR && bm.w * bm.h > 0) {
    volatile uint8_t last = bm.data[bm.w * bm.h - 1];  // the whole picture is there
    (void)last;
  }
  bitmap_free_data(&bm);
  iff_close_memory_file(&f);
  return 0;
}
