// libFuzzer target: the input as "exit.ham", the exit tunnel's two models,
// loaded after the kit's game data with the tunnel's pictures. Models that
// load are whole: their submodels within the table, every one hanging from
// the root, their textures the tunnel's six; the tables are back where they
// were once the models are released.
#include <cstddef>
#include <cstdint>

#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/assets/exitmodels.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"

namespace {

void check_model(const polygon_model& pm) {
  fuzz::require(pm.n_models >= 1 && pm.n_models <= MAX_SUBMODELS, "a submodel count off the table");
  fuzz::require(pm.n_textures <= 3, "more textures than the tunnel has for a model");
  for (int i = 1; i < pm.n_models; i++) {
    int m = i;
    for (int steps = 0; m != 0 && steps <= pm.n_models; steps++) m = pm.submodel_parents[m];
    fuzz::require(m == 0, "a submodel that does not hang from the root");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int models = 0, bitmaps = 0;
  static const bool ready = [] {
    fuzz::gamedata_base();
    for (const char* p : {"steel1.bbm", "rbot061.bbm", "rbot062.bbm", "rbot063.bbm"})
      fuzz::copy_kit_file(p);
    models = Num_polygon_models;
    bitmaps = Num_object_bitmaps;
    return true;
  }();
  (void)ready;
  fuzz::write_file("exit.ham", data, size);
  int loaded = 0;
  if (fuzz::run([&] { loaded = gamedata_load_exit_tunnel_models(); }) && loaded) {
    check_model(Polygon_model_table[Exit_model]);
    check_model(Polygon_model_table[Destroyed_exit_model]);
  }
  gamedata_free_extra_models();
  gamedata_free_extra_bitmaps();
  fuzz::require(Num_polygon_models == models && Num_object_bitmaps == bitmaps,
                "the tables are not back where they were");
  fuzz::remove_file("exit.ham");
  return 0;
}
