// libFuzzer target: the input as the sound file, read with the kit's bitmap
// archive and game data; every sound loaded must hold the bytes its length
// says.
#include <cstddef>
#include <cstdint>

#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "main/assets/sounddata.h"
#include "platform/digi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::gamedata_files("karvane2.s11");
    return true;
  }();
  (void)ready;
  fuzz::write_file("karvane2.s11", data, size);
  if (fuzz::gamedata_load()) {
    unsigned sum = 0;
    for (int i = 0; i < Piggy_sound_count; i++) {
      const game_sound& s = Piggy_sounds[i];
      fuzz::require(s.length >= 0, "a sound of negative length");
      if (!s.data || s.data == SOUND_NO_DATA || s.length == 0) continue;
      sum += s.data[0] + s.data[s.length - 1];
    }
    volatile unsigned keep = sum;
    (void)keep;
  }
  fuzz::gamedata_unload();
  return 0;
}
