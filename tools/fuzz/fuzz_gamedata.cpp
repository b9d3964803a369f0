#include "fuzz_gamedata.h"

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "graphics/render3d.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/sounddata.h"
#include "main/game/hooks.h"
#include "platform/digi.h"
#include "support/args.h"

namespace fuzz {

void gamedata_files(const char* except) {
  init();
  for (const char* name : {"durozi.pig", "karvane2.ham", "karvane2.s11", "durozi.256"})
    if (std::strcmp(name, except) != 0) copy_kit_file(name);
  static char program[] = "kvx";
  static char* argv[] = {program, nullptr};
  args_init(1, argv);
  Sound_sample_rate = 11025;
}

bool gamedata_load() {
  const int open_files = cfile_open_count();
  if (run(gamedata_init, false)) return true;
  // The archive's own file goes with the archive; what else the ended reader
  // held open is closed here.
  gamedata_unload();
  cfile_close_since(open_files);
  return false;
}

void gamedata_unload() {
  piggy_shutdown();
  polymodel_free_all();
  Num_polygon_models = 0;
  Instance_depth = 0;
}

void gamedata_base() {
  gamedata_files("");
  game_hooks_register();
  require(gamedata_load(), "the kit's game data does not load");
}

}  // namespace fuzz
