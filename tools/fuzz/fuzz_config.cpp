// libFuzzer target: the input as the configuration file "karvane.cfg"; the
// settings it leaves must be within their ranges.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "graphics/palette.h"
#include "main/game/config.h"
#include "main/menus/detail.h"
#include "main/menus/songs.h"
#include "support/args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser runs on the first input only, so set-up is not repeated for each one.
  // program and argv are static too, so they outlive it.
  static const bool ready = [] {
    fuzz::init();
    static char program[] = "kvx";
    static char* argv[] = {program, nullptr};
    args_init(1, argv);
    return true;
  }();
  (void)ready;
  fuzz::write_file("karvane.cfg", data, size);
  // The settings are checked only when the run reports success.
  if (fuzz::run(config_read)) {
    for (int v : {Config_digital_volume, Config_music_volume, Config_cd_music_volume})
      fuzz::require(v >= 0 && v <= CONFIG_VOLUME_MAX, "a volume out of range");
    fuzz::require(Config_detail_level >= 0 && Config_detail_level <= DETAIL_LEVEL_CUSTOM,
                  "a detail level out of range");
    fuzz::require(gamma_get_level() >= 0 && gamma_get_level() <= GAMMA_LEVEL_MAX,
                  "a gamma level out of range");
    // strnlen stops at the buffer size, so a name with no NUL yields exactly that size and fails
    // the test without a read past the buffer.
    fuzz::require(
        strnlen(Config_last_player, CONFIG_LAST_PLAYER_SIZE) < CONFIG_LAST_PLAYER_SIZE &&
            strnlen(Config_last_mission, CONFIG_LAST_MISSION_SIZE) < CONFIG_LAST_MISSION_SIZE,
        "a name without its end");
  }
  return 0;
}
