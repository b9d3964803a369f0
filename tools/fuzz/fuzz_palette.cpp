// libFuzzer target: the input as a palette file (colours and fade table),
// loaded as the game loads a level's palette, then the colour searches, the
// derived tables and a remap through it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::init();
    fuzz::copy_kit_file("durozi.256");  // the fallback of a file that is too short
    return true;
  }();
  (void)ready;
  fuzz::write_file("fuzz.256", data, size);
  fuzz::run([&] {
    palette_forget_last_loaded();
    palette_load_named("fuzz.256", 0, 1);
    palette_update_derived(1);
    for (int c = 0; c < 64; c += 7) {
      const int near = palette_closest_color(c, 63 - c, c / 2);
      fuzz::require(near >= 0 && near < 256, "a closest colour out of range");
    }
    fuzz::require(palette_closest_color_15bpp(size ? data[0] << 7 | data[size - 1] : 0) < 256,
                  "a 15-bit colour out of range");
    for (int level = 0; level <= GAMMA_LEVEL_MAX + 1; level += 4) gamma_set_level(level);
    // The input's own colours remapped onto the palette it loaded.
    uint8_t source[PALETTE_SIZE] = {};
    for (size_t i = 0; i < PALETTE_SIZE && i < size; i++) source[i] = data[i];
    std::vector<uint8_t> pixels(256);
    for (int i = 0; i < 256; i++) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    bitmap bm{};
    bitmap_init(&bm, BITMAP_LINEAR, 0, 0, 16, 16, 16, pixels.data());
    bitmap_remap(&bm, source, size ? data[0] : -1, size > 1 ? data[1] : -1);
  });
  gamma_set_level(0);
  return 0;
}
