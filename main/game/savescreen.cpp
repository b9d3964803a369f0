// The save and restore screens.
#include "main/game/savescreen.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/blit.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/scale.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/menus/dialog.h"
#include "main/menus/menu.h"
#include "main/menus/options.h"
#include "main/render/hud.h"
#include "main/weapons/damage.h"
#include "main/weapons/reactor.h"
#include "support/cfile.h"
#include "support/error.h"

int Savegame_last_slot = 0;

namespace {

constexpr int NAME_SIZE = 32;
constexpr int COPY_CHUNK = 1024;

bool single_player() { return (Game_mode_flags & GAME_MODE_MULTI) == 0; }

bitmap* Savegame_thumbnails[SAVEGAME_SLOTS];

// Marks a saved game as the autosave backup and moves it to slot 9.
void make_autosave_backup(const char* filename) {
  std::vector<uint8_t> bytes;
  if (!cfile_read_all(filename, &bytes) || bytes.size() < SAVEGAME_DESC_OFFSET + SAVEGAME_DESC_SIZE)
    return;
  char desc[SAVEGAME_DESC_SIZE] = {};
  std::snprintf(desc, sizeof desc, "%s", AUTOSAVE_DESCRIPTION);
  std::memcpy(bytes.data() + SAVEGAME_DESC_OFFSET, desc, sizeof desc);
  char backup[NAME_SIZE];
  savegame_slot_name(backup, sizeof backup, SAVEGAME_AUTOSAVE_SLOT);
  if (cfile_write_replace(backup, bytes.data(), bytes.size()) == 0) cfile_delete(filename);
}

}  // namespace

void savegame_slot_name(char* out, int size, int slot) {
  std::snprintf(out, static_cast<size_t>(size), "%s.sg%x", Player_records[Player_num].callsign,
                slot);
}

void savegame_secret_copy_name(char* out, int size, int slot) {
  std::snprintf(out, static_cast<size_t>(size), "%xsecret.sgc", slot + 1);
}

int file_copy(const char* source, const char* destination) {
  cfile* out = cfile_open(destination, "wb");
  if (!out) return -1;
  cfile* in = cfile_open(source, "rb");
  if (!in) {
    cfile_close(out);
    return -2;
  }
  char buffer[COPY_CHUNK];
  while (!cfile_eof(in)) {
    const int n = cfile_read(buffer, 1, COPY_CHUNK, in);
    if (cfile_error(in)) error_fatal("Cannot read from file <%s>: %s", source, "Unknown Error");
    if (n <= 0) break;
    if (cfile_write(buffer, 1, n, out) != n || cfile_error(out))
      error_fatal("Cannot write to file <%s>: %s", destination, "Unknown Error");
  }
  if (cfile_close(in) != 0) {
    cfile_close(out);
    return -3;
  }
  if (cfile_close(out) != 0) return -4;
  return 0;
}

int savegame_choose_save_slot(char* filename, int filename_size, char* description) {
  char texts[SAVEGAME_AUTOSAVE_SLOT][SAVEGAME_DESC_SIZE];
  menu_item items[SAVEGAME_AUTOSAVE_SLOT] = {};
  for (int i = 0; i < SAVEGAME_AUTOSAVE_SLOT; i++) {
    char name[NAME_SIZE];
    savegame_slot_name(name, sizeof name, i);
    static savegame_summary summary;
    if (savegame_read_summary(name, &summary))
      std::snprintf(texts[i], sizeof texts[i], "%s", summary.description);
    else
      std::snprintf(texts[i], sizeof texts[i], "%s", Game_text[TXT_EMPTY_SLOT]);
    items[i].type = MENU_ITEM_INPUT_MENU;
    items[i].text = texts[i];
    items[i].text_len = SAVEGAME_DESC_SIZE - 1;
  }
  const int choice = menu_run_from_item(nullptr, "Save Game", SAVEGAME_AUTOSAVE_SLOT, items,
                                        nullptr, Savegame_last_slot);
  if (choice < 0 || choice >= SAVEGAME_AUTOSAVE_SLOT) return 0;
  savegame_slot_name(filename, filename_size, choice);
  std::snprintf(description, SAVEGAME_DESC_SIZE, "%s", texts[choice]);
  Savegame_last_slot = choice;
  return choice + 1;
}

void savegame_thumbnail_draw(int, menu_item* items, int*, int citem) {
  if (citem <= 0 || citem > SAVEGAME_SLOTS) return;
  const bitmap* thumb = Savegame_thumbnails[citem - 1];
  if (!thumb) return;
  const int width = Current_canvas->bm.w;
  if (!Menu_hires) {
    bitmap_draw_clipped((width - SAVEGAME_THUMB_W) / 2, items[0].y - 5, thumb);
    return;
  }
  canvas* big = canvas_create(200, 120);
  if (!big) return;
  canvas* previous = canvas_select(big);
  const fix corners[6] = {0, 0, 0, 0, 200 * F1_0, 120 * F1_0};
  bitmap_draw_scaled(thumb, corners);
  canvas_select(previous);
  bitmap_draw_clipped((width - 200) / 2, items[0].y - 10, &big->bm);
  canvas_free(big);
}

int savegame_choose_restore_slot(char* filename, int filename_size) {
  char texts[SAVEGAME_SLOTS][SAVEGAME_DESC_SIZE];
  menu_item items[SAVEGAME_SLOTS + 1] = {};
  static char room[] = "\n\n\n\n";
  items[0].type = MENU_ITEM_TEXT;
  items[0].text = room;
  int found = 0;
  for (int i = 0; i < SAVEGAME_SLOTS; i++) {
    char name[NAME_SIZE];
    savegame_slot_name(name, sizeof name, i);
    static savegame_summary summary;
    menu_item& item = items[i + 1];
    item.text = texts[i];
    Savegame_thumbnails[i] = nullptr;
    if (!savegame_read_summary(name, &summary)) {
      item.type = MENU_ITEM_TEXT;
      std::snprintf(texts[i], sizeof texts[i], "%s", Game_text[TXT_EMPTY_SLOT]);
      continue;
    }
    found++;
    item.type = MENU_ITEM_CHOICE;
    std::snprintf(texts[i], sizeof texts[i], "%s", summary.description);
    if (bitmap* bm = bitmap_create(SAVEGAME_THUMB_W, SAVEGAME_THUMB_H)) {
      for (int y = 0; y < SAVEGAME_THUMB_H; y++)
        std::memcpy(bm->data + y * bm->row_size, summary.thumbnail + y * SAVEGAME_THUMB_W,
                    SAVEGAME_THUMB_W);
      bitmap_remap(bm, summary.palette, -1, -1);
      Savegame_thumbnails[i] = bm;
    }
  }
  if (!found) {
    message_box(nullptr, 1, "Ok", "No saved games were found!");
    return 0;
  }
  const bool invert = Screen_mode_index == 3;
  if (invert) Screen_flags ^= SCREEN_FLAG_MENUS_IN_GAME_MODE;
  const int picture_mode = Menu_picture_mode;
  Menu_picture_mode = 1;
  const int choice =
      menu_run_sized(nullptr, "Select Game to Restore", SAVEGAME_SLOTS + 1, items,
                     savegame_thumbnail_draw, Savegame_last_slot + 1, nullptr, 190, -1);
  Menu_picture_mode = picture_mode;
  if (invert) Screen_flags ^= SCREEN_FLAG_MENUS_IN_GAME_MODE;
  for (bitmap*& bm : Savegame_thumbnails) {
    bitmap_free(bm);
    bm = nullptr;
  }
  if (choice <= 0 || choice > SAVEGAME_SLOTS) return 0;
  savegame_slot_name(filename, filename_size, choice - 1);
  if (choice != SAVEGAME_SLOTS) Savegame_last_slot = choice - 1;
  return choice;
}

int savegame_save(int between_levels, int secret_kind, const char* filename) {
  if (Current_level < 0 && secret_kind == SECRET_KIND_NONE) {
    hud_message_add("Can't save in secret level!");
    return 0;
  }
  if (Boss_killed) return 0;
  savegame_log("CL=%d, NL=%d\n", Current_level, Next_level);
  if (secret_kind != SECRET_KIND_NONE && Reactor_destroyed) {
    savegame_log("Deleting secret.sgb so player can't return to base level.\n");
    cfile_delete(SECRET_BASE_FILE);
    return 0;
  }
  game_time_pause();
  char name[NAME_SIZE];
  char desc[SAVEGAME_DESC_SIZE] = {};
  int slot = 0;
  if (secret_kind == SECRET_KIND_KEEP) {
    std::snprintf(name, sizeof name, "%s", SECRET_BASE_FILE);
  } else if (secret_kind == SECRET_KIND_DIED) {
    std::snprintf(name, sizeof name, "%s", SECRET_LEVEL_FILE);
  } else if (filename) {
    std::snprintf(name, sizeof name, "%s", filename);
    std::snprintf(desc, sizeof desc, "%s", AUTOSAVE_DESCRIPTION);
  } else {
    slot = savegame_choose_save_slot(name, sizeof name, desc);
    if (!slot) {
      game_time_resume();
      return 0;
    }
  }
  if (slot && single_player()) {
    char copy[NAME_SIZE];
    savegame_secret_copy_name(copy, sizeof copy, slot - 1);
    savegame_log("Trying to copy secret.sgc to %s.\n", copy);
    if (cfile_exist(copy)) {
      savegame_log("Deleting file %s\n", copy);
      cfile_delete(copy);
    }
    if (cfile_exist(SECRET_LEVEL_FILE)) {
      savegame_log("Copying secret.sgc to %s.\n", copy);
      file_copy(SECRET_LEVEL_FILE, copy);
    }
  }
  if (slot && cfile_exist(name)) make_autosave_backup(name);
  return savegame_write_file(name, desc, between_levels);
}

int savegame_restore(int in_game, int secret_kind, const char* filename) {
  if (in_game && Current_level < 0 && secret_kind == SECRET_KIND_NONE) {
    hud_message_add("Can't restore in secret level!");
    return 0;
  }
  if (Demo_state == DEMO_STATE_RECORDING) demo_stop_recording();
  if (Demo_state != DEMO_STATE_NONE) return 0;
  game_time_pause();
  char name[NAME_SIZE];
  int choice = SAVEGAME_SLOTS;
  if (filename) {
    std::snprintf(name, sizeof name, "%s", filename);
  } else {
    choice = savegame_choose_restore_slot(name, sizeof name);
    if (!choice) {
      game_time_resume();
      return 0;
    }
  }
  if (secret_kind == SECRET_KIND_NONE && single_player()) {
    char copy[NAME_SIZE];
    savegame_secret_copy_name(copy, sizeof copy, choice - 1);
    savegame_log("Trying to copy %s to secret.sgc.\n", copy);
    if (cfile_exist(copy)) {
      savegame_log("Copying %s to secret.sgc\n", copy);
      file_copy(copy, SECRET_LEVEL_FILE);
    } else {
      cfile_delete(SECRET_LEVEL_FILE);
    }
  }
  if (in_game && choice != SAVEGAME_SLOTS) {
    savegame_log("Doing autosave, filenum = %i, != %i!\n", choice, SAVEGAME_SLOTS);
    char backup[NAME_SIZE];
    savegame_slot_name(backup, sizeof backup, SAVEGAME_AUTOSAVE_SLOT);
    savegame_save(0, secret_kind, backup);
  }
  if (in_game && secret_kind == SECRET_KIND_NONE &&
      message_box(nullptr, 2, "Yes", "No", "Restore Game?") != 0) {
    game_time_resume();
    return 0;
  }
  game_time_resume();
  return savegame_read_file(name, secret_kind);
}
