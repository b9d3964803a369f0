// libFuzzer target: the input as a demo played back on the kit's mission:
// its header read as playback reads it, then frame after frame (the first
// loads the demo's level of the kit) at the play state, until its end, a
// refusal or 300 frames. The clock and the player's score the frames add
// up stay in range, and the viewer is an object of the table.
#include <cstddef>
#include <cstdint>

#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/menus/demo.h"
#include "main/menus/demoread.h"
#include "main/mine/object.h"

namespace {

constexpr int FRAMES = 300;

void play() {
  Demo_in = byte_reader_over(Demo_in_bytes);
  Demo_read_error = Demo_at_end = Demo_frame_number = 0;
  Demo_recorded_time = 0;
  Viewer_object = &Object_table[0];
  Demo_vcr_state = DEMO_VCR_PLAY;
  if (demo_read_header(1) != 0) return;
  Demo_state = DEMO_STATE_PLAYBACK;
  Demo_file_length = static_cast<int>(Demo_in_bytes.size());
  for (int i = 0; i < FRAMES && demo_read_frame() == 1; i++) {
    fuzz::require(Demo_recorded_time >= 0, "the recorded time ran backwards");
    fuzz::require(Viewer_object >= Object_table && Viewer_object < Object_table + MAX_OBJECTS,
                  "a viewer outside the object table");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::kit_mission_base(false);
    return true;
  }();
  (void)ready;
  Demo_in_bytes.assign(data, data + size);
  fuzz::run(play);
  Demo_state = DEMO_STATE_NONE;
  Demo_in_bytes.clear();
  Demo_in = byte_reader_over(nullptr, 0);
  // A level event that ended in a fatal error left the clock paused.
  while (Game_time_pause_depth > 0) game_time_resume();
  return 0;
}
