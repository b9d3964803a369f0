// libFuzzer target: the input as the first game's bitmap archive
// "karvane.pig", beside the kit's game data and the first game's palette:
// the textures of a first-generation level replaced from it, then the exit
// tunnel's textures and (for the edition's length) its models taken from it.
// The bitmaps it replaced and the tunnel's models are then drawn.
#include <cstddef>
#include <cstdint>

#include "fuzz_draw.h"
#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/assets/exitmodels.h"
#include "main/assets/firstgen.h"
#include "main/assets/polymodel.h"
#include "main/mine/mine_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_base();
    fuzz::copy_kit_file("karvane1.256");
    fuzz::draw_init();
    return true;
  }();
  (void)ready;
  fuzz::write_file(FIRST_GEN_PIG_FILE, data, size);
  Have_first_gen_archive = 1;
  const int models = Num_polygon_models;
  fuzz::run([] {
    piggy_load_first_gen_textures();
    fuzz::draw_replaced_bitmaps();
  });
  fuzz::run([models] {
    if (gamedata_load_exit_tunnel_models()) fuzz::draw_models(models);
  });
  // Back to the archive's own pictures, as the next level's palette load.
  fuzz::run([] { piggy_switch_pigfile("durozi.pig"); });
  piggy_free_replacements();
  piggy_free_first_gen_texture_map();
  gamedata_free_extra_models();
  gamedata_free_extra_bitmaps();
  fuzz::remove_file(FIRST_GEN_PIG_FILE);
  return 0;
}
