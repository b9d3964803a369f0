// libFuzzer target: the input as "exit.ham", the exit tunnel's two models,
// loaded after the kit's game data with the tunnel's pictures. Models that
// load are whole: their submodels within the table, every one hanging from
// the root, their textures the tunnel's six; the tables are back where they
// were once the models are released.
//
// The pictures are loaded again for every input, before the models. Their
// colour maps are made black: each picture's colours are then found in the
// game's palette once, not 256 times, which was nearly all of a run's time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/assets/exitmodels.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"

namespace {

// The kit's picture with every colour of its colour map black.
void copy_kit_picture_in_black(const std::string& name) {
  std::vector<uint8_t> bytes = fuzz::read_kit_file(name);
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const size_t length = size_t{bytes[at + 4]} << 24 | size_t{bytes[at + 5]} << 16 |
                          size_t{bytes[at + 6]} << 8 | bytes[at + 7];
    if (std::memcmp(&bytes[at], "CMAP", 4) == 0 && at + 8 + length <= bytes.size())
      std::memset(&bytes[at + 8], 0, length);
    at += 8 + length + (length & 1);
  }
  fuzz::write_file(name, bytes.data(), bytes.size());
}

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
      copy_kit_picture_in_black(p);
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
