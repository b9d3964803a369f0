// libFuzzer target: the input as the pilot file of the pilot "fuzz". A
// refused file is told in a message box, drawn on the headless display and
// closed by a scripted key; the tables a read file fills must stay within
// their sizes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fuzz_support.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "platform/display.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/args.h"

namespace {

// Each read moves the time on by 5 ms, the first giving 1005, so a wait on this clock ends after a
// number of reads rather than in real time.
uint32_t Clock_ms = 1000;
uint32_t fake_clock() { return Clock_ms += 5; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs at the first input only; later inputs reuse the display, fonts and texts set up here.
  static const bool ready = [] {
    fuzz::init();
    // The loads below open their files from the scratch directory, so the fonts, the palette and
    // the texts have to be copied there first.
    for (const auto& f : std::filesystem::directory_iterator(fuzz::kit_dir())) {
      const std::string name = f.path().filename().string();
      if (name.ends_with(".fnt") || name == "default.256" || name == "karvane.tex")
        fuzz::copy_kit_file(name);
    }
    // SDL reads these when its subsystems start, so they must be set before video_init.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static char program[] = "kvx";
    static char* argv[] = {program, nullptr};
    args_init(1, argv);
    game_text_load();
    fuzz::require(video_init() == 0 && video_set_mode(SCREEN_MODE_320x200) == 0,
                  "no headless display");
    palette_load_file("default.256");
    canvas_select(nullptr);
    game_fonts_load();
    timer_set_clock(fake_clock);
    // The callsign has to match the name of the file written for each input below.
    std::snprintf(Player_records[Player_num].callsign, CALLSIGN_LEN + 1, "%s", "fuzz");
    return true;
  }();
  (void)ready;
  fuzz::write_file("fuzz.plr", data, size);
  // Queued afresh for each input, since the box of an earlier one may have used the key up.
  fuzz::require(key_script_set("<ENTER>") == 1, "no key for the message box");
  // True means only that no fatal error was thrown, so the checks also run after a file that was
  // refused with a message.
  if (fuzz::run(player_file_read)) {
    fuzz::require(Highest_level_count >= 0 && Highest_level_count <= MAX_HIGHEST_LEVELS,
                  "a level count out of range");
    // The count is checked before it bounds this loop. strnlen returns the full field size when no
    // terminator is found, which fails the comparison.
    for (int i = 0; i < Highest_level_count; i++)
      fuzz::require(
          strnlen(Highest_levels[i].mission, HIGHEST_LEVEL_NAME_SIZE) < HIGHEST_LEVEL_NAME_SIZE,
          "a mission name without its end");
    fuzz::require(strnlen(Guidebot_name, GUIDEBOT_NAME_SIZE) < GUIDEBOT_NAME_SIZE &&
                      strnlen(Guidebot_name_saved, GUIDEBOT_NAME_SIZE) < GUIDEBOT_NAME_SIZE,
                  "a guide-bot name without its end");
  }
  // When no box was shown the scripted key is still waiting; dropping it keeps one input from
  // affecting the next.
  key_script_set("");
  key_clear_all();
  return 0;
}
