// The game palette, the fade table, closest-colour search and gamma.
#include "graphics/palette.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "support/cfile.h"
#include "support/error.h"
#include "support/fix.h"

// Loads the palette with its fade rows, and turns arbitrary colours into pixel values by a
// nearest-match search. Searches against Game_palette go through a small cache whose answers hold
// only for the current palette, so loading or copying a palette empties it. Picture remapping
// builds a 256-entry map from those searches and then rewrites the pixels through it. Gamma
// changes reach the screen through a registered hook.
uint8_t Game_palette[PALETTE_SIZE];
uint8_t Fade_table[FADE_TABLE_SIZE];
int Darkening_level = FADE_LEVEL_COUNT;
int Gamma_level = 0;
color_cache_entry Color_cache[COLOR_CACHE_SIZE];
int Color_cache_count = 0;
uint8_t Screen_palette[PALETTE_SIZE];
int Palette_faded_out = 1;

namespace {

void (*Screen_hook)(const uint8_t* palette) = nullptr;

constexpr const char* DEFAULT_PALETTE = "durozi.256";

// A palette name names a file of the data directory or a hog entry, never a
// path: level files and missions are outside input.
bool palette_name_ok(std::string_view name) {
  // ".." is refused anywhere in the name, so "a..b" fails too.
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

// Reads a whole palette file into the buffers; false when it is missing or
// too short, leaving the game's tables untouched.
bool palette_read_file(const char* name, uint8_t* palette, uint8_t* fades) {
  if (!palette_name_ok(name)) return false;
  cfile* fp = cfile_open(name, "rb");
  if (!fp) return false;
  // A short fade table fails after palette has already been filled, so callers pass scratch
  // buffers.
  bool ok = cfile_read(palette, 1, PALETTE_SIZE, fp) == PALETTE_SIZE &&
            cfile_read(fades, 1, FADE_TABLE_SIZE, fp) == FADE_TABLE_SIZE;
  cfile_close(fp);
  return ok;
}

// Also keeps red below 255, the value that marks an unused cache entry.
int clamp63(int c) { return std::clamp(c, 0, 63); }

int closest_in(const uint8_t* pal, int r, int g, int b) {
  auto dist = [&](int c) {
    int dr = r - pal[c * 3], dg = g - pal[c * 3 + 1], db = b - pal[c * 3 + 2];
    return dr * dr + dg * dg + db * db;
  };
  int best = 0;
  int best_dist = dist(0);
  if (best_dist == 0) return 0;
  // Stops at 253 because bitmap_remap gives 254 and 255 to hole and transparent pixels. The strict
  // comparison below keeps the lowest index on a tie.
  for (int c = 1; c <= 253; c++) {
    int d = dist(c);
    if (d < best_dist) {
      best = c;
      best_dist = d;
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace

void palette_load_file(const char* name) {
  std::array<uint8_t, PALETTE_SIZE> palette;
  std::array<uint8_t, FADE_TABLE_SIZE> fades;
  if (!palette_read_file(name, palette.data(), fades.data()) &&
      !palette_read_file(DEFAULT_PALETTE, palette.data(), fades.data()))
    error_fatal("Can open neither palette file <%s> nor default palette file <%s>.\n", name,
                DEFAULT_PALETTE);
  std::memcpy(Game_palette, palette.data(), PALETTE_SIZE);
  std::memcpy(Fade_table, fades.data(), FADE_TABLE_SIZE);
  // Column 255 is forced in each row, whatever the file holds, so that darkening leaves pixel
  // value 255 unchanged.
  for (int level = 0; level < FADE_LEVEL_COUNT; level++) Fade_table[level * 256 + 255] = 255;
  Color_cache_count = 0;
}

void palette_copy(uint8_t* dest, const uint8_t* src, int length) {
  if (length > 0) std::memmove(dest, src, static_cast<std::size_t>(length));
  // Emptied whatever dest is, since it may be Game_palette.
  Color_cache_count = 0;
}

void color_cache_clear() {
  for (auto& e : Color_cache) e.r = 255;
}

void color_cache_add(int r, int g, int b, int index) {
  int pos;
  if (Color_cache_count < COLOR_CACHE_SIZE)
    pos = Color_cache_count++;
  else
    pos = (rand_next() * COLOR_CACHE_SIZE) >> 15;
  Color_cache[pos] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                      static_cast<uint8_t>(index)};
}

int palette_closest_color(int r, int g, int b) {
  r = clamp63(r);
  g = clamp63(g);
  b = clamp63(b);
  if (Color_cache_count == 0) color_cache_clear();
  for (int i = 0; i < Color_cache_count; i++) {
    // Copied by value because the swap below moves another entry into slot i before the index is
    // returned.
    const color_cache_entry e = Color_cache[i];
    if (e.r == r && e.g == g && e.b == b) {
      // A hit from slot 5 on moves one place forward, so colours asked for often are found sooner.
      if (i >= 5) std::swap(Color_cache[i], Color_cache[i - 1]);
      return e.index;
    }
  }
  int best = closest_in(Game_palette, r, g, b);
  color_cache_add(r, g, b, best);
  return best;
}

int palette_closest_color_15bpp(int color) {
  // Doubling brings 5-bit components to the 6-bit scale: 31 becomes 62.
  return palette_closest_color(((color >> 10) & 31) * 2, ((color >> 5) & 31) * 2, (color & 31) * 2);
}

int palette_closest_screen_color(int r, int g, int b) {
  // Bypasses the cache, which holds answers for Game_palette only.
  return closest_in(Screen_palette, clamp63(r), clamp63(g), clamp63(b));
}

void palette_build_color_map(const uint8_t* src_palette, uint8_t* map, int* counters) {
  for (int i = 0; i < 256; i++) {
    map[i] = static_cast<uint8_t>(
        palette_closest_color(src_palette[i * 3], src_palette[i * 3 + 1], src_palette[i * 3 + 2]));
    counters[i] = 0;
  }
}

void bitmap_remap_bytes(uint8_t* bytes, int n, const uint8_t* map, int* counters) {
  for (int i = 0; i < n; i++) {
    // Counted before the byte is overwritten, so counters are indexed by source colour. They add
    // up over calls, which lets bitmap_remap go row by row.
    counters[bytes[i]]++;
    bytes[i] = map[bytes[i]];
  }
}

void bitmap_remap(bitmap* bm, const uint8_t* src_palette, int transparent, int hole) {
  std::array<uint8_t, 256> map;
  std::array<int, 256> counters;
  palette_build_color_map(src_palette, map.data(), counters.data());
  bool has_transparent = transparent >= 0 && transparent <= 255;
  bool has_hole = hole >= 0 && hole <= 255;
  if (has_hole) map[hole] = 254;
  // Set after the hole, so transparent wins when both name the same colour.
  if (has_transparent) map[transparent] = 255;
  if (bm->type != BITMAP_LINEAR || !bm->data || (bm->flags & BITMAP_RLE)) return;
  if (bm->w == bm->row_size) {
    bitmap_remap_bytes(bm->data, bm->w * bm->h, map.data(), counters.data());
  } else {
    // Rows are wider than the picture here; the bytes past w are neither changed nor counted.
    for (int y = 0; y < bm->h; y++)
      bitmap_remap_bytes(bm->data + static_cast<std::ptrdiff_t>(y) * bm->row_size, bm->w,
                         map.data(), counters.data());
  }
  // The flag is set only if the source colour really occurred among the pixels.
  if (has_transparent && counters[transparent] > 0) bitmap_set_transparent(bm, 1);
  if (has_hole && counters[hole] > 0) bitmap_set_super_transparent(bm, 1);
}

void gamma_set_level(int level) {
  level = std::clamp(level, 0, GAMMA_LEVEL_MAX);
  if (level == Gamma_level) return;
  // Stored before the hook runs, so the display adds the new level when it sends the palette.
  Gamma_level = level;
  if (!Palette_faded_out && Screen_hook) Screen_hook(Game_palette);
}

void palette_set_screen_hook(void (*send)(const uint8_t* palette)) { Screen_hook = send; }

int gamma_get_level() { return Gamma_level; }
