// libFuzzer target: the input as a level file, read after the kit's game
// data. A level the reader accepts is then walked as play walks it: every
// object located in the mine from its segment, the mine numbered by depth
// from the first object's segment, and paths found between objects.
#include <cstddef>
#include <cstdint>

#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"

namespace {

void walk_level() {
  // From the first object the reader kept (it drops those outside the mine).
  const object* first = nullptr;
  for (int i = 0; i <= Highest_object_index && !first; i++)
    if (Object_table[i].type != OBJECT_TYPE_NONE) first = &Object_table[i];
  if (!first) return;
  uint8_t depth[MAX_SEGMENTS];
  for (int s = 0; s < MAX_SEGMENTS; s++) depth[s] = 1;
  number_segments_by_depth(first->segnum, depth);
  distance_cache_clear();
  int located = 0;
  for (int i = 0; i <= Highest_object_index && located < 20; i++) {
    const object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_NONE) continue;
    located++;
    segment_masks masks;
    get_seg_masks(&masks, &o.pos, o.segnum, o.size);
    find_point_segment(&o.pos, o.segnum);
    find_connected_distance(&o.pos, o.segnum, &first->pos, first->segnum, 20, 0xff);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_base();
    return true;
  }();
  (void)ready;
  fuzz::write_file("fuzz.rl2", data, size);
  fuzz::run([] {
    if (read_level_file("fuzz.rl2") == LEVEL_READ_OK) walk_level();
  });
  return 0;
}
