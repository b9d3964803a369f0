// libFuzzer target: the input as the game-data file, read with the kit's
// bitmap archive and sounds; every model it holds is then drawn from several
// sides, whole and in parts, twice over.
#include <cstddef>
#include <cstdint>

#include "fuzz_draw.h"
#include "fuzz_gamedata.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_files("karvane2.ham");
    fuzz::draw_init();
    return true;
  }();
  (void)ready;
  fuzz::write_file("karvane2.ham", data, size);
  if (fuzz::gamedata_load()) fuzz::run([] { fuzz::draw_models(0); });
  fuzz::gamedata_unload();
  return 0;
}
