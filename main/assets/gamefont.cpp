// Game fonts and level palettes.
#include "main/assets/gamefont.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/font.h"
#include "graphics/rle.h"
#include "main/assets/piggy.h"
#include "platform/display.h"
#include "support/error.h"

// Keeps the game fonts in one table and carries a palette change through what depends on the
// colours. In palette_load_named a new archive is switched in first, then the colours are loaded,
// the screen is remapped, palette_update_derived runs and the change hooks follow. The two
// remembered names, of the palette and of the archive, decide which of these steps are skipped,
// and the forget functions clear them to force the work. Hooks have to be registered before the
// change they are meant to see.
font* Game_fonts[GAME_FONT_COUNT];
int Game_fonts_hires;
int Game_fonts_hires_available;
char Palette_last_loaded[PALETTE_NAME_SIZE];
char Palette_archive_name[PALETTE_NAME_SIZE];
uint8_t Palette_derived_copy[PALETTE_SIZE];

namespace {

constexpr const char* Font_files[GAME_FONT_COUNT] = {
    "font1-1.fnt",  "font1-1h.fnt", "font2-1.fnt",  "font2-1h.fnt", "font2-2.fnt",
    "font2-2h.fnt", "font2-3.fnt",  "font2-3h.fnt", "font3-1.fnt",  "font3-1h.fnt"};

bool Fonts_loaded = false;
bool Fonts_free_registered = false;
void (*Change_hooks[8])() = {};
int Change_hook_count = 0;
int (*Screen_shows_play_hook)() = nullptr;
void (*Menu_background_hook)() = nullptr;

// A palette name as a level file may give it: a plain file name that fits.
bool plain_name(const char* name) {
  size_t n = std::strlen(name);
  return n > 0 && n < PALETTE_NAME_SIZE && !std::strpbrk(name, "/\\:") && !std::strstr(name, "..");
}

}  // namespace

void game_fonts_load() {
  if (Fonts_loaded) return;
  Fonts_loaded = true;
  Game_fonts_hires_available = 1;
  for (int i = 0; i < GAME_FONT_COUNT; i += 2) {
    Game_fonts[i] = font_load(Font_files[i]);
    if (!Game_fonts[i]) error_fatal("Cannot load the game font <%s>", Font_files[i]);
  }
  for (int i = 1; i < GAME_FONT_COUNT; i += 2) {
    Game_fonts[i] = font_load(Font_files[i]);
    if (!Game_fonts[i]) Game_fonts_hires_available = 0;
  }
  // The fonts can be freed and loaded again, but the exit handler is registered a single time.
  if (!Fonts_free_registered) {
    Fonts_free_registered = true;
    std::atexit(game_fonts_free);
  }
}

void game_fonts_free() {
  if (!Fonts_loaded) return;
  Fonts_loaded = false;
  for (font*& f : Game_fonts) {
    if (f) font_close(f);
    f = nullptr;
  }
}

void palette_add_change_hook(void (*hook)()) {
  // A function registered twice keeps one slot, so it runs once per change and does not use up the
  // table.
  for (int i = 0; i < Change_hook_count; i++)
    if (Change_hooks[i] == hook) return;
  if (Change_hook_count >= 8) error_fatal("Too many palette change hooks");
  Change_hooks[Change_hook_count++] = hook;
}

void palette_set_game_hooks(int (*screen_shows_play)(), void (*menu_background_remap)()) {
  Screen_shows_play_hook = screen_shows_play;
  Menu_background_hook = menu_background_remap;
}

void palette_forget_last_loaded() { Palette_last_loaded[0] = '\0'; }
void palette_forget_archive_name() { Palette_archive_name[0] = '\0'; }

int palette_load_named(const char* name, int archive_flag, int keep_screen) {
  if (name && !plain_name(name)) {
    warning("Palette name <%.40s> is not a plain file name; using durozi.256", name);
    name = "durozi.256";
  }
  // No colours are loaded and no archive is opened here; a null name records an empty one.
  if (archive_flag == -2) {
    std::snprintf(Palette_archive_name, sizeof Palette_archive_name, "%s", name ? name : "");
    return 1;
  }
  char use[PALETTE_NAME_SIZE];
  std::snprintf(use, sizeof use, "%s", name ? name : Palette_archive_name);
  if (!use[0]) return 1;
  bool new_archive = archive_flag && strcasecmp(use, Palette_archive_name) != 0;
  if (new_archive) {
    // "durozi.256" becomes "durozi.pig". The four extra bytes cover a name without a dot: 12
    // characters, ".pig" and the terminator make 17.
    char pig[PALETTE_NAME_SIZE + 4];
    std::snprintf(pig, sizeof pig, "%s", use);
    char* dot = std::strrchr(pig, '.');
    if (dot) *dot = '\0';
    std::strcat(pig, ".pig");
    piggy_switch_pigfile(pig);
  }
  if (strcasecmp(use, Palette_last_loaded) != 0) {
    // The screen's pixels are indices into the old colours, so these must be saved before the load
    // replaces Game_palette.
    uint8_t old_palette[PALETTE_SIZE];
    std::memcpy(old_palette, Game_palette, PALETTE_SIZE);
    std::snprintf(Palette_last_loaded, sizeof Palette_last_loaded, "%s", use);
    palette_load_file(use);
    if (!keep_screen && Screen && Screen_shows_play_hook && Screen_shows_play_hook())
      bitmap_remap(&Screen->cv.bm, old_palette, -1, -1);
    if (!keep_screen && !Palette_faded_out) screen_palette_set(Game_palette);
    // Derived colours are brought up to date before the hooks run, so a hook sees the finished
    // state.
    palette_update_derived(0);
    for (int i = 0; i < Change_hook_count; i++) Change_hooks[i]();
  }
  // Runs even when the palette itself was already loaded, because the merged textures and the
  // run-length cache still hold pixels of the previous archive.
  if (new_archive) {
    std::snprintf(Palette_archive_name, sizeof Palette_archive_name, "%s", use);
    piggy_flush_merged_textures();
    rle_cache_clear();
  }
  return 1;
}

void palette_update_derived(int rebuild) {
  if (Menu_background_hook) Menu_background_hook();
  font_remap_color_fonts();
  if (rebuild) {
    uint8_t t[64];
    // Scales a 6-bit component by 7/16, rounded to nearest: 63 gives 27.56 and so 28. The mask
    // with 63 below keeps the index inside this table.
    for (int i = 0; i < 64; i++) t[i] = static_cast<uint8_t>(std::floor(0.4375 * i + 0.5));
    for (int c = 0; c < 256; c++)
      Fade_table[14 * 256 + c] = static_cast<uint8_t>(
          palette_closest_color(t[Game_palette[3 * c] & 63], t[Game_palette[3 * c + 1] & 63],
                                t[Game_palette[3 * c + 2] & 63]));
  }
  std::memcpy(Palette_derived_copy, Game_palette, PALETTE_SIZE);
}
