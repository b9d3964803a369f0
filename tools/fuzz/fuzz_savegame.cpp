// libFuzzer target: the input as a saved game restored into a new game on
// the kit's first level: its summary read as the restore menu reads it,
// then the whole file. A file refused leaves the running game's level and
// player as they were; one restored leaves a player with its ship in the
// object table and a level of the kit's mission.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/game/savegame.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::kit_mission_base(true);
    return true;
  }();
  (void)ready;
  fuzz::write_file("fuzz.sgc", data, size);
  savegame_summary summary;
  fuzz::run([&] { savegame_read_summary("fuzz.sgc", &summary); });
  const int level = Current_level, segments = Num_segments;
  const player before = Player_records[Player_num];
  int restored = 0;
  if (fuzz::run([&] { restored = savegame_read_file("fuzz.sgc", 0); })) {
    if (!restored) {
      fuzz::require(Current_level == level && Num_segments == segments,
                    "a refused file changed the level");
      fuzz::require(std::memcmp(&before, &Player_records[Player_num], sizeof before) == 0,
                    "a refused file changed the player");
    } else {
      fuzz::require(Current_level >= Mission_lowest_secret_level &&
                        Current_level <= Mission_last_level && Current_level != 0,
                    "a level outside the mission");
      const int ship = Player_records[Player_num].objnum;
      fuzz::require(ship >= 0 && ship <= Highest_object_index, "a ship outside the object table");
    }
  }
  while (Game_time_pause_depth > 0) game_time_resume();
  fuzz::remove_file("fuzz.sgc");
  return 0;
}
