// Writes the seeds of the fuzz targets whose inputs the kit does not hold
// as files of their own:
//   fuzz_seeds KITDIR OUTDIR
// OUTDIR/fuzz_level, OUTDIR/fuzz_mission and OUTDIR/fuzz_songs get the
// levels, missions and song lists of the kit's hogs, OUTDIR/fuzz_hog small
// hogs of the kit's smaller entries, OUTDIR/fuzz_rle every run-length
// bitmap of the kit's bitmap archive (in the target's input form) and
// OUTDIR/fuzz_args option files with command lines; OUTDIR/fuzz_extratables,
// OUTDIR/fuzz_hxm and OUTDIR/fuzz_pog the extra tables, replacement files
// and custom textures of the missions' hogs in KITDIR/missions;
// OUTDIR/fuzz_savegame saved games of a new game on the kit's first level.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_gamedata.h"
#include "graphics/rle.h"
#include "main/assets/piggy.h"
#include "main/game/savegame.h"
#include "platform/digi.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/error.h"

namespace {

using bytes = std::vector<uint8_t>;
std::string Out;
int Written = 0;

bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), {});
}

void write_seed(const std::string& target, const std::string& name, const bytes& b) {
  std::filesystem::create_directories(Out + "/" + target);
  std::ofstream out(Out + "/" + target + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  Written += static_cast<bool>(out);
}

struct entry {
  std::string name;
  bytes data;
};

// The entries of a hog file (empty when it is not one).
std::vector<entry> hog_entries(const bytes& hog) {
  std::vector<entry> out;
  if (hog.size() < 3 || std::memcmp(hog.data(), "KHF", 3) != 0) return out;
  for (size_t p = 3; p + 17 <= hog.size();) {
    const char* name = reinterpret_cast<const char*>(hog.data() + p);
    const uint32_t len = hog[p + 13] | hog[p + 14] << 8 | hog[p + 15] << 16 |
                         static_cast<uint32_t>(hog[p + 16]) << 24;
    if (len > hog.size() - p - 17) break;
    out.push_back({std::string(name, strnlen(name, 13)),
                   bytes(hog.begin() + static_cast<std::ptrdiff_t>(p + 17),
                         hog.begin() + static_cast<std::ptrdiff_t>(p + 17 + len))});
    p += 17 + len;
  }
  return out;
}

bytes make_hog(const std::vector<const entry*>& entries) {
  bytes b{'K', 'H', 'F'};
  for (const entry* e : entries) {
    char name[13] = {};
    std::snprintf(name, sizeof name, "%s", e->name.c_str());
    b.insert(b.end(), name, name + 13);
    const uint32_t len = static_cast<uint32_t>(e->data.size());
    for (int k = 0; k < 4; k++) b.push_back(static_cast<uint8_t>(len >> (8 * k)));
    b.insert(b.end(), e->data.begin(), e->data.end());
  }
  return b;
}

bool has_extension(const std::string& name, const char* ext) {
  const size_t n = std::strlen(ext);
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

void hog_seeds(const std::string& kit) {
  std::vector<const entry*> small;
  std::vector<entry> all;
  for (const auto& f : std::filesystem::directory_iterator(kit))
    if (has_extension(f.path().filename().string(), ".hog") ||
        has_extension(f.path().filename().string(), ".mn2")) {
      std::vector<entry> e = hog_entries(read_file(f.path().string()));
      all.insert(all.end(), std::make_move_iterator(e.begin()), std::make_move_iterator(e.end()));
    }
  for (const entry& e : all) {
    if (has_extension(e.name, ".rl2") || has_extension(e.name, ".sl2"))
      write_seed("fuzz_level", e.name, e.data);
    if (has_extension(e.name, ".mn2")) write_seed("fuzz_mission", e.name, e.data);
    if (has_extension(e.name, ".sng")) write_seed("fuzz_songs", e.name, e.data);
    if (e.data.size() < 30000) small.push_back(&e);
  }
  // Hogs of a few of the small entries each, and an empty one.
  for (size_t i = 0; i < small.size(); i += 3) {
    std::vector<const entry*> some(
        small.begin() + static_cast<std::ptrdiff_t>(i),
        small.begin() + static_cast<std::ptrdiff_t>(std::min(i + 3, small.size())));
    write_seed("fuzz_hog", "seed" + std::to_string(i / 3) + ".hog", make_hog(some));
  }
  write_seed("fuzz_hog", "empty.hog", make_hog({}));
  // The second missions' hogs: their levels, extra tables, replacement files
  // and custom textures.
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(kit + "/missions", ec)) {
    if (!has_extension(f.path().filename().string(), ".hog")) continue;
    for (const entry& e : hog_entries(read_file(f.path().string()))) {
      if (has_extension(e.name, ".rl2")) write_seed("fuzz_level", e.name, e.data);
      if (has_extension(e.name, ".ham")) write_seed("fuzz_extratables", e.name, e.data);
      if (has_extension(e.name, ".hxm")) write_seed("fuzz_hxm", e.name, e.data);
      if (has_extension(e.name, ".pog")) write_seed("fuzz_pog", e.name, e.data);
    }
  }
}

void rle_seeds(const std::string& kit) {
  cfile_set_hog_dir(kit.c_str());
  static char program[] = "kvx";
  static char* argv[] = {program, nullptr};
  args_init(1, argv);
  Sound_sample_rate = 11025;
  if (!piggy_startup()) return;
  // Every eighth one: the kinds of bitmap repeat.
  for (int i = 1, rle = 0; i < Piggy_bitmap_count; i++) {
    if (!(Piggy_bitmap_stored_flags[i] & BITMAP_RLE) || rle++ % 8 != 0) continue;
    piggy_make_bitmap_resident(static_cast<bitmap_ref>(i));
    const bitmap& bm = Piggy_bitmaps[i];
    const uint32_t size = rle_data_size(&bm);
    if (size == 0) continue;
    bytes b{static_cast<uint8_t>(bm.w), static_cast<uint8_t>(bm.w >> 8), static_cast<uint8_t>(bm.h),
            bm.flags};
    b.insert(b.end(), bm.data, bm.data + size);
    write_seed("fuzz_rle", "bitmap" + std::to_string(i), b);
  }
  piggy_shutdown();
}

void args_seeds(const std::string& kit) {
  bytes ini = read_file(kit + "/kvx.ini");
  write_seed("fuzz_args", "kvx.ini", ini);
  const char line[] = "\0\0-hogdir\0data\0-Display176x220\0-nosound\0-ini\0kvx.ini\0";
  ini.insert(ini.end(), line, line + sizeof line - 1);
  write_seed("fuzz_args", "with-arguments", ini);
}

// A saved game of a new game on the kit's first level, with the level's
// state and between levels.
void savegame_seeds(const char* kit) {
  setenv("KVX_FUZZ_DATA", kit, 1);
  fuzz::kit_mission_base(true);
  for (int between : {0, 1}) {
    bytes b;
    savegame_build(&b, "seed", between);
    write_seed("fuzz_savegame", between ? "between.sgc" : "level.sgc", b);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds KITDIR OUTDIR\n");
    return 2;
  }
  Out = argv[2];
  error_init(nullptr, nullptr);
  hog_seeds(argv[1]);
  rle_seeds(argv[1]);
  args_seeds(argv[1]);
  savegame_seeds(argv[1]);
  std::printf("fuzz_seeds: %d seeds\n", Written);
  return Written > 0 ? 0 : 1;
}
