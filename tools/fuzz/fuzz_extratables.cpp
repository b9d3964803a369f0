// libFuzzer target: the input as a mission's extra tables after the kit's
// game data (with the signature when it begins with "MAHX", else without),
// every model it added then drawn; the tables then go back to the kit's.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
  fuzz::write_file("fuzz.ham", data, size);
  const int mode =
      size >= 4 && std::memcmp(data, "MAHX", 4) == 0 ? EXTRA_TABLES_SIGNED : EXTRA_TABLES_PLAIN;
  if (fuzz::run([mode] { gamedata_read_extra_tables("fuzz.ham", mode); }))
    fuzz::run([] { fuzz::draw_models(BASE_POLYGON_MODELS); });
  gamedata_free_extra_tables();
  fuzz::require(Num_polygon_models == Gamedata_file_counts.models &&
                    Num_robot_types == Gamedata_file_counts.robots,
                "the extra tables were not released");
  Instance_depth = 0;
  return 0;
}
