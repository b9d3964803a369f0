// libFuzzer target: the input as a level's exit-data file, plain ("END") and
// then scrambled ("txb"), over the kit's first level and its pictures. The
// exit data is then whole (its exit point inside the terrain's inner grid,
// the pictures 64 x 64) or not loaded at all.
#include <cstddef>
#include <cstdint>

#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/mine/level.h"
#include "main/render/exitdata.h"
#include "main/render/terrain.h"
#include "support/cfile.h"

namespace {

void check_exit_data() {
  if (!Endlevel_data_loaded) return;
  fuzz::require(Terrain_size >= TERRAIN_MIN_SIZE, "a terrain too small");
  fuzz::require(Exit_grid_row >= 1 && Exit_grid_row <= Terrain_size - 2 && Exit_grid_column >= 1 &&
                    Exit_grid_column <= Terrain_size - 2,
                "the exit point off the inner grid");
  fuzz::require(Terrain_picture.w == EXIT_PICTURE_SIZE && Satellite_picture.h == EXIT_PICTURE_SIZE,
                "a picture of the wrong size");
  fuzz::require(Exit_segment >= 0, "no exit segment");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_base();
    for (const char* p : {"karvane2.hog", "ground1.bbm", "ground2.bbm", "height1.bbm",
                          "height2.bbm", "height3.bbm", "planet1.bbm", "planet2.bbm"})
      fuzz::copy_kit_file(p);
    fuzz::require(cfile_init_main_hog("karvane2.hog") == 1, "the kit's hog does not open");
    fuzz::require(read_level_file("k2kit-1.rl2") == LEVEL_READ_OK, "the kit's level does not load");
    return true;
  }();
  (void)ready;
  for (const char* name : {"fuzz.END", "fuzz.txb"}) {
    fuzz::write_file(name, data, size);
    Endlevel_data_loaded = 0;
    if (fuzz::run([] { endlevel_load_data_file("fuzz.rl2"); })) check_exit_data();
    fuzz::remove_file(name);
  }
  return 0;
}
