// libFuzzer target: the input as the song list "karvane.sng"; the names it
// leaves fit their fields and the count the table, and the level songs it
// chooses lie within it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "main/menus/songs.h"
#include "support/args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::init();
    static char program[] = "kvx";
    static char* argv[] = {program, nullptr};
    args_init(1, argv);
    return true;
  }();
  (void)ready;
  songs_reset();
  fuzz::write_file("karvane.sng", data, size);
  if (fuzz::run(songs_load_list)) {
    fuzz::require(Song_count >= SONGS_MIN && Song_count <= MAX_SONGS, "a song count out of range");
    for (int i = 0; i < Song_count; i++)
      for (const char* name :
           {Song_list[i].filename, Song_list[i].melodic_bank, Song_list[i].drum_bank})
        fuzz::require(name[0] && strnlen(name, SONG_NAME_SIZE) < SONG_NAME_SIZE,
                      "a song name out of its field");
    for (int level : {1, 7, 29, -1, -6}) {
      songs_play_for_level(level);
      fuzz::require(Song_playing >= SONG_NUMBER_FIRST_LEVEL && Song_playing < Song_count,
                    "a level song outside the list");
    }
  }
  songs_reset();
  return 0;
}
