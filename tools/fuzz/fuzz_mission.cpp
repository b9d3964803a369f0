// libFuzzer target: the input as a mission file in "missions/", listed by
// its header as the mission list does and then loaded as the current
// mission; its level tables must hold names that end inside their slots.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/game/mission.h"

namespace {

// Run only after mission_load has accepted the mission. The counts are checked before the loops
// that use them as bounds, so a bad count is reported before it can index past a table.
void check_tables() {
  fuzz::require(Mission_last_level >= 0 && Mission_last_level <= MAX_LEVELS_PER_MISSION,
                "a level count out of range");
  for (int i = 0; i < Mission_last_level; i++)
    fuzz::require(
        strnlen(Mission_level_files[i], MISSION_LEVEL_NAME_SIZE) < MISSION_LEVEL_NAME_SIZE,
        "a level name without its end");
  // Secret levels are numbered downwards from -1, so a lowest level of -3 means three of them and
  // 0 means none.
  const int secrets = -Mission_lowest_secret_level;
  fuzz::require(secrets >= 0 && secrets <= MAX_SECRET_LEVELS_PER_MISSION,
                "a secret level count out of range");
  for (int i = 0; i < secrets; i++) {
    fuzz::require(
        strnlen(Mission_secret_level_files[i], MISSION_LEVEL_NAME_SIZE) < MISSION_LEVEL_NAME_SIZE,
        "a secret level name without its end");
    // Base levels are checked only for the first MAX_SECRET_BASE_LEVELS secret levels, and each
    // must name an existing ordinary level.
    if (i < MAX_SECRET_BASE_LEVELS)
      fuzz::require(
          Secret_level_base_levels[i] >= 1 && Secret_level_base_levels[i] <= Mission_last_level,
          "a secret level's base level out of range");
  }
  fuzz::require(strnlen(Briefing_file_name, MISSION_FILE_NAME_SIZE) < MISSION_FILE_NAME_SIZE &&
                    strnlen(Ending_file_name, MISSION_FILE_NAME_SIZE) < MISSION_FILE_NAME_SIZE,
                "a briefing or ending name without its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_base();
    mkdir((fuzz::init() + "/missions").c_str(), 0700);
    return true;
  }();
  (void)ready;
  fuzz::write_file("missions/fuzz.mn2", data, size);
  fuzz::run([] {
    // No list index equals -1, so entry 0 is not taken for a built-in mission.
    Builtin_mission_num = First_gen_builtin_mission_num = -1;
    if (!mission_read_header("fuzz.mn2", 0, MISSION_LOCATION_MISSIONS)) return;
    fuzz::require(strnlen(Mission_list[0].mission_name, MISSION_NAME_SIZE) < MISSION_NAME_SIZE,
                  "a mission title without its end");
    // The header was read into entry 0, and the list is now made to hold just that entry before it
    // is loaded.
    Mission_count = 1;
    if (mission_load(0)) check_tables();
  });
  // Stands outside the run so that it also happens after an input that ended in a fatal error.
  cfile_use_mission_hog(nullptr);
  return 0;
}
