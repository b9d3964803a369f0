// libFuzzer target: the input as the bitmap archive, read with the kit's
// game data and sounds; every bitmap is then paged in and drawn, and every
// model drawn with its textures.
#include <cstddef>
#include <cstdint>

#include "fuzz_draw.h"
#include "fuzz_gamedata.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_files("durozi.pig");
    fuzz::draw_init();
    return true;
  }();
  (void)ready;
  fuzz::write_file("durozi.pig", data, size);
  if (fuzz::gamedata_load())
    fuzz::run([] {
      fuzz::draw_bitmaps();
      fuzz::draw_models(0);
    });
  fuzz::gamedata_unload();
  return 0;
}
