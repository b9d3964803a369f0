// libFuzzer target: the input as a level's custom textures after the kit's
// game data; every bitmap it replaced is then drawn, and the archive's
// own entries come back with the next level's (none).
#include <cstddef>
#include <cstdint>

#include "fuzz_draw.h"
#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/assets/piggy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_base();
    fuzz::draw_init();
    return true;
  }();
  (void)ready;
  fuzz::write_file("fuzz.POG", data, size);
  if (fuzz::run([] { piggy_load_custom_textures("fuzz.rl2"); }))
    fuzz::run([] { fuzz::draw_replaced_bitmaps(); });
  fuzz::run([] { piggy_load_custom_textures("none.rl2"); });
  fuzz::require(Piggy_replacement_data == nullptr, "the custom textures were not released");
  return 0;
}
