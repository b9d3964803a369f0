// libFuzzer target: the input as a level's replacement file after the kit's
// game data, every model then drawn; the replaced records then go back.
#include <cstddef>
#include <cstdint>

#include "fuzz_draw.h"
#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "graphics/render3d.h"
#include "main/assets/extratables.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_base();
    fuzz::draw_init();
    return true;
  }();
  (void)ready;
  fuzz::write_file("fuzz.HXM", data, size);
  if (fuzz::run([] { gamedata_load_hxm("fuzz.rl2"); })) fuzz::run([] { fuzz::draw_models(0); });
  gamedata_restore_replaced();
  Instance_depth = 0;
  return 0;
}
