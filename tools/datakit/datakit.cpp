// kvx-datakit OUTDIR: writes the original demo data set of kvx.
// kvx-datakit --pack-sounds OUT NAME=RAWFILE...: packs raw sounds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "kit.h"
#include "movies.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--pack-sounds") == 0) return kit::pack_sounds(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvx-datakit OUTDIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "kvx-datakit: cannot create %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  const std::string dir = argv[1];
  // Writers that define colours come first: the bitmaps are quantised to
  // the level palette found in the output directory.
  if (!kit::write_palettes(dir)) return 1;
  kit::palette_use(dir);
  if (!kit::write_game_text(dir)) return 1;
  if (!kit::write_help_text(dir)) return 1;
  if (!kit::write_bitmap_archive(dir)) return 1;
  if (!kit::write_game_data(dir)) return 1;
  if (!kit::write_model_files(dir)) return 1;
  if (!kit::write_sound_files(dir)) return 1;
  if (!kit::write_mission(dir)) return 1;
  if (!kit::write_annex_missions(dir)) return 1;
  if (!kit::write_demo(dir)) return 1;
  // Fonts and pictures take their colours from the palette written above.
  if (!kit::write_fonts(dir)) return 1;
  if (!kit::write_pictures(dir)) return 1;
  if (!kit::write_exit_data(dir)) return 1;
  if (!kit::write_first_gen(dir)) return 1;
  if (!kit::write_option_file(dir)) return 1;
  if (!kit::write_pilot_fixtures(dir)) return 1;
  if (!datakit_write_movies(dir)) return 1;
  if (!kit::write_briefings(dir)) return 1;
  if (!kit::write_song_list(dir)) return 1;
  if (!kit::write_credits(dir)) return 1;
  if (!kit::write_high_score_fixtures(dir)) return 1;
  // The main hog comes last: it packs what the writers above queued for it.
  if (!kit::write_main_hog(dir)) return 1;
  return 0;
}
