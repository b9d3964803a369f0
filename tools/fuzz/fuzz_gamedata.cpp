#include "fuzz_gamedata.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "graphics/gr.h"
#include "graphics/render3d.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/sounddata.h"
#include "main/assets/texmerge.h"
#include "main/assets/text.h"
#include "main/game/hooks.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/player.h"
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

void kit_mission_base(bool start_game) {
  gamedata_base();
  copy_kit_file("karvane2.hog");
  require(cfile_init_main_hog("karvane2.hog") == 1, "the kit's hog does not open");
  game_text_load();
  require(mission_build_list(0) > 0, "no mission");
  require(mission_load(Builtin_mission_num) == 1, "the kit's mission does not load");
  Player_num = 0;
  std::strcpy(Player_records[0].callsign, "fuzz");
  // What the level start draws goes to a screen in memory, with the game's
  // fonts but the title font (kept here): without it no menu can show, so
  // boxes are only logged.
  static std::vector<uint8_t> pixels(320 * 200);
  static screen headless{};
  canvas_init(&headless.cv, pixels.data(), BITMAP_LINEAR, 320, 200);
  headless.width = 320;
  headless.height = 200;
  headless.mode = (320 << 16) | 200;
  if (!Screen) Screen = &headless;
  canvas_select(nullptr);
  for (const auto& e : std::filesystem::directory_iterator(kit_dir()))
    if (e.path().extension() == ".fnt") copy_kit_file(e.path().filename().string());
  game_fonts_load();
  texture_cache_init(10);
  static font* const title[2] = {Game_fonts[0], Game_fonts[1]};
  (void)title;
  Game_fonts[0] = Game_fonts[1] = nullptr;
  if (start_game) require(game_start_new(1) == 1, "the kit's first level does not start");
}

}  // namespace fuzz
