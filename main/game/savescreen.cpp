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
#include "support/strutil.h"

// Runs saving and restoring from the menus down to the files. A save picks a file, moves the
// slot's earlier game to the backup slot, then writes the new game; a restore works the other way
// and hands the file to savegame_read_file. In single player each slot's game travels with a copy
// of the secret-level file, so both are staged first and renamed into place afterwards. Game time
// is paused from before the menus until the work ends, and each early return after the pause has
// to resume it.
int Savegame_last_slot = 0;

namespace {

// Size of the file-name buffers; snprintf cuts a longer name short instead of running past the
// end.
constexpr int NAME_SIZE = 32;
constexpr const char* READ_ERROR = "Cannot read from file <%s>: %s";
constexpr const char* COPY_WRITE_ERROR = "Cannot write to file <%s>: %s";
constexpr const char* UNKNOWN_ERROR = "Unknown Error";

bool single_player() { return (Game_mode_flags & GAME_MODE_MULTI) == 0; }

// Indexed by slot, null where there is no picture. It sits at file level because the menu's draw
// callback gets no pointer of its own; it is filled before the restore menu runs and emptied after
// it.
bitmap* Savegame_thumbnails[SAVEGAME_SLOTS];

// A plain file of the data folder read whole: 1, 0 when there is none, -1
// when it is there but cannot be read whole.
int read_disk_file(const char* name, std::vector<uint8_t>* out) {
  out->clear();
  cfile* fp = cfile_open_disk(name, "rb");
  if (!fp) return 0;
  const int whole = cfile_read_rest(fp, out);
  cfile_close(fp);
  return whole ? 1 : -1;
}

// The text must hold exactly two %s, the file name and then the reason, as READ_ERROR and
// COPY_WRITE_ERROR do.
void copy_error(const char* text, const char* name) {
  message_box(nullptr, 1, Game_text[TXT_OK], text, name, UNKNOWN_ERROR);
}

// Deletes a plain file when it is there: 0, or 1 when it stays.
int delete_if_there(const char* name) {
  // Only an answer of 1 counts as a plain file to delete; any other answer is reported as success
  // with nothing touched.
  if (cfile_exist(name) != 1) return 0;
  return cfile_delete(name);
}

// A slot's game and its secret copy (copy null: the slot has none, and an
// earlier copy is deleted), each written whole before either takes the
// place of the old one: 0 when both are in place; 1 after a message box,
// the slot's earlier game and copy then as they were (short of a failure
// between the two renames).
int write_slot(const char* game, const std::vector<uint8_t>& bytes, const char* copy_name,
               const std::vector<uint8_t>* copy) {
  // Staging comes first for both files because it is the step that needs disk space; until the
  // first commit the old pair is still in place.
  if (cfile_write_staged(game, bytes.data(), bytes.size()) != 0) {
    message_box(nullptr, 1, Game_text[TXT_OK], "%s", SAVEGAME_WRITE_ERROR);
    return 1;
  }
  if (copy && cfile_write_staged(copy_name, copy->data(), copy->size()) != 0) {
    cfile_discard_staged(game);
    copy_error(COPY_WRITE_ERROR, copy_name);
    return 1;
  }
  // The game is renamed before its copy. When this fails neither old file has been replaced, so
  // dropping the staged copy restores the earlier state.
  if (cfile_commit_staged(game) != 0) {
    if (copy) cfile_discard_staged(copy_name);
    message_box(nullptr, 1, Game_text[TXT_OK], "%s", SAVEGAME_WRITE_ERROR);
    return 1;
  }
  // Both arms give nonzero on failure. By now the new game is already in place, so a failure here
  // leaves it beside the earlier copy.
  if (copy ? cfile_commit_staged(copy_name) != 0 : delete_if_there(copy_name) != 0) {
    copy_error(COPY_WRITE_ERROR, copy_name);
    return 1;
  }
  return 0;
}

// A slot's secret copy: the pilot's own, else one under the slot's earlier
// name, shared by every pilot ("%xsecret.sgc"), when the game in it is this
// pilot's. 1 read (name says from where), 0 none, -1 unreadable.
int read_slot_copy(int slot, std::vector<uint8_t>* out, char* name, int size) {
  savegame_secret_copy_name(name, size, slot);
  const int got = read_disk_file(name, out);
  // Returns for 1 and for -1 alike: a copy of the pilot's own that exists but cannot be read is an
  // error, and does not fall back on the shared name.
  if (got != 0) return got;
  char shared[NAME_SIZE];
  // The shared name counts from 1 in hexadecimal: slot 0 gives "1secret.sgc" and slot 9 gives 10,
  // "asecret.sgc".
  std::snprintf(shared, sizeof shared, "%xsecret.sgc", slot + 1);
  if (read_disk_file(shared, out) == 1 &&
      savegame_callsign_is(*out, Player_records[Player_num].callsign)) {
    std::snprintf(name, static_cast<size_t>(size), "%s", shared);
    return 1;
  }
  // The shared file may have been read and found to belong to another pilot, so its bytes are
  // dropped. The name still holds the pilot's own copy name.
  out->clear();
  return 0;
}

// The game of a slot about to be saved over becomes the autosave backup in
// slot 9, with its secret copy when copies are kept (single player); the
// slot itself stays until the new game replaces it. 1 when done or when
// there is no game to keep; 0 after a message box (nothing changed).
int keep_autosave_backup(const char* filename, int slot, bool copies) {
  std::vector<uint8_t> bytes;
  // A file that cannot be read whole, or that has fewer than 8 + 20 = 28 bytes, has no complete
  // description to replace. It counts as no game to keep, and the save goes on.
  if (read_disk_file(filename, &bytes) != 1 ||
      bytes.size() < SAVEGAME_DESC_OFFSET + SAVEGAME_DESC_SIZE)
    return 1;
  char desc[SAVEGAME_DESC_SIZE] = {};
  std::snprintf(desc, sizeof desc, "%s", AUTOSAVE_DESCRIPTION);
  // All 20 bytes are replaced, the 17 characters and three NULs, so nothing of the old description
  // is left behind the new one.
  std::memcpy(bytes.data() + SAVEGAME_DESC_OFFSET, desc, sizeof desc);
  char backup[NAME_SIZE];
  savegame_slot_name(backup, sizeof backup, SAVEGAME_AUTOSAVE_SLOT);
  if (!copies) {
    if (cfile_write_replace(backup, bytes.data(), bytes.size()) == 0) return 1;
    if (single_player()) message_box(nullptr, 1, Game_text[TXT_OK], "%s", SAVEGAME_WRITE_ERROR);
    return 0;
  }
  std::vector<uint8_t> copy;
  char copy_name[NAME_SIZE], backup_copy[NAME_SIZE];
  const int has_copy = read_slot_copy(slot, &copy, copy_name, sizeof copy_name);
  if (has_copy < 0) {
    copy_error(READ_ERROR, copy_name);
    return 0;
  }
  savegame_secret_copy_name(backup_copy, sizeof backup_copy, SAVEGAME_AUTOSAVE_SLOT);
  // write_slot gives 0 for success, hence the comparison. Without a copy it gets null and deletes
  // slot 9's earlier one, which belonged to a different game.
  return write_slot(backup, bytes, backup_copy, has_copy ? &copy : nullptr) == 0;
}

}  // namespace

// The name depends on the current player's callsign, so the same slot number means another file
// once the pilot changes.
void savegame_slot_name(char* out, int size, int slot) {
  std::snprintf(out, static_cast<size_t>(size), "%s.sg%x", Player_records[Player_num].callsign,
                slot);
}

void savegame_secret_copy_name(char* out, int size, int slot) {
  std::snprintf(out, static_cast<size_t>(size), "%s.sc%x", Player_records[Player_num].callsign,
                slot);
}

// The source is held whole in memory before the destination is touched, so a failed read leaves
// the destination alone.
int file_copy(const char* source, const char* destination) {
  std::vector<uint8_t> bytes;
  const int got = read_disk_file(source, &bytes);
  if (got == 0) return -2;
  if (got < 0) return -3;
  return cfile_write_replace(destination, bytes.data(), bytes.size()) == 0 ? 0 : -1;
}

int savegame_choose_save_slot(char* filename, int filename_size, char* description) {
  // Nine entries, slots 0 to 8, which keeps the autosave slot out of the save menu.
  char texts[SAVEGAME_AUTOSAVE_SLOT][SAVEGAME_DESC_SIZE];
  menu_item items[SAVEGAME_AUTOSAVE_SLOT] = {};
  for (int i = 0; i < SAVEGAME_AUTOSAVE_SLOT; i++) {
    char name[NAME_SIZE];
    savegame_slot_name(name, sizeof name, i);
    // Static because the picture and palette make it more than 5,700 bytes, a lot for the stack.
    // Each pass overwrites it, so the description is copied out at once.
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
  // The menu edits the item's text in place, so this is the description as the player left it.
  std::snprintf(description, SAVEGAME_DESC_SIZE, "%s", texts[choice]);
  Savegame_last_slot = choice;
  // One more than the slot, so that 0 is free to mean that the menu was left.
  return choice + 1;
}

// Called by the restore menu as it draws. Item 0 is the blank room for the picture, so item n
// shows slot n - 1.
void savegame_thumbnail_draw(int, menu_item* items, int*, int citem) {
  if (citem <= 0 || citem > SAVEGAME_SLOTS) return;
  const bitmap* thumb = Savegame_thumbnails[citem - 1];
  if (!thumb) return;
  // Read before another canvas is selected below, since the centring needs the width of the menu's
  // canvas.
  const int width = Current_canvas->bm.w;
  if (!Menu_hires) {
    bitmap_draw_clipped((width - SAVEGAME_THUMB_W) / 2, items[0].y - 5, thumb);
    return;
  }
  canvas* big = canvas_create(200, 120);
  if (!big) return;
  canvas* previous = canvas_select(big);
  // Three x, y pairs in fixed point; the last stretches the 100 x 50 picture over the whole 200 x
  // 120 canvas.
  const fix corners[6] = {0, 0, 0, 0, 200 * F1_0, 120 * F1_0};
  bitmap_draw_scaled(thumb, corners);
  // The menu's canvas has to be current again before the enlarged picture is drawn onto it.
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
    // If no bitmap can be made the slot can still be chosen; the draw callback skips the null
    // picture.
    if (bitmap* bm = bitmap_create(SAVEGAME_THUMB_W, SAVEGAME_THUMB_H)) {
      // Copied row by row because a bitmap row may take more bytes than the 100 of the stored
      // picture.
      for (int y = 0; y < SAVEGAME_THUMB_H; y++)
        std::memcpy(bm->data + y * bm->row_size, summary.thumbnail + y * SAVEGAME_THUMB_W,
                    SAVEGAME_THUMB_W);
      // The stored pixels index the palette saved with them, so they are converted before being
      // shown under the current one.
      bitmap_remap(bm, summary.palette, -1, -1);
      Savegame_thumbnails[i] = bm;
    }
  }
  if (!found) {
    message_box(nullptr, 1, "Ok", "No saved games were found!");
    return 0;
  }
  // Kept in a local so that the second toggle after the menu matches the first, even if the screen
  // mode index changes meanwhile.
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
  // The save menu starts on this index and has no entry 9, so slot 9 is not remembered.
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
  // When saving, the secret kind only picks the file: KEEP writes the base level's and DIED the
  // secret level's. The names describe what a later restore does.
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
  // The game's secret copy goes with a slot chosen from the menu and with
  // the autosave backup of slot 9.
  char autosave[NAME_SIZE];
  savegame_slot_name(autosave, sizeof autosave, SAVEGAME_AUTOSAVE_SLOT);
  // Back from the menu's slot + 1 to the slot: 3 becomes 2. A save that did not come from the menu
  // gets -1, no copy, unless the test below finds slot 9's name.
  int copy_slot = slot ? slot - 1 : -1;
  if (secret_kind == SECRET_KIND_NONE && filename && str_icmp(filename, autosave) == 0)
    copy_slot = SAVEGAME_AUTOSAVE_SLOT;
  const bool copies = single_player() && copy_slot >= 0;
  std::vector<uint8_t> secret;
  // Read before the backup is made, so an unreadable secret-level file refuses the save while slot
  // 9 is still unchanged.
  const int has_secret = copies ? read_disk_file(SECRET_LEVEL_FILE, &secret) : 0;
  if (has_secret < 0) {
    copy_error(READ_ERROR, SECRET_LEVEL_FILE);
    game_time_resume();
    return 0;
  }
  if (slot && cfile_exist(name) && !keep_autosave_backup(name, slot - 1, copies)) {
    game_time_resume();
    return 0;
  }
  // No resume is needed here, as savegame_write_file resumes game time on every path.
  if (!copies) return savegame_write_file(name, desc, between_levels);

  char copy[NAME_SIZE];
  savegame_secret_copy_name(copy, sizeof copy, copy_slot);
  savegame_log("Copying secret.sgc to %s.\n", copy);
  std::vector<uint8_t> bytes;
  savegame_build(&bytes, desc, between_levels);
  const int failed = write_slot(name, bytes, copy, has_secret ? &secret : nullptr);
  game_time_resume();
  return failed ? 0 : 1;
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
  // A named file counts as slot 9: the value 10 skips the autosave below, and choice - 1 = 9
  // selects that slot's secret copy.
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
  // Choosing slot 9 must skip the autosave, which would overwrite the very game about to be
  // restored.
  if (in_game && choice != SAVEGAME_SLOTS) {
    savegame_log("Doing autosave, filenum = %i, != %i!\n", choice, SAVEGAME_SLOTS);
    char backup[NAME_SIZE];
    savegame_slot_name(backup, sizeof backup, SAVEGAME_AUTOSAVE_SLOT);
    savegame_save(0, secret_kind, backup);
  }
  // Button 0 is "Yes"; any other result counts as a refusal.
  if (in_game && secret_kind == SECRET_KIND_NONE &&
      message_box(nullptr, 2, "Yes", "No", "Restore Game?") != 0) {
    game_time_resume();
    return 0;
  }
  // The slot's secret copy becomes "secret.sgc" only once the game is
  // restored; it is staged first so that a full disk refuses the restore.
  const bool copies = secret_kind == SECRET_KIND_NONE && single_player();
  std::vector<uint8_t> secret;
  int has_secret = 0;
  if (copies) {
    char copy[NAME_SIZE];
    has_secret = read_slot_copy(choice - 1, &secret, copy, sizeof copy);
    savegame_log("Trying to copy %s to secret.sgc.\n", copy);
    if (has_secret < 0) {
      copy_error(READ_ERROR, copy);
      game_time_resume();
      return 0;
    }
    if (has_secret && cfile_write_staged(SECRET_LEVEL_FILE, secret.data(), secret.size()) != 0) {
      copy_error(COPY_WRITE_ERROR, SECRET_LEVEL_FILE);
      game_time_resume();
      return 0;
    }
  }
  game_time_resume();
  const int restored = savegame_read_file(name, secret_kind);
  // A refused restore drops the staged file, so the running game keeps its own "secret.sgc".
  if (copies && !restored && has_secret) cfile_discard_staged(SECRET_LEVEL_FILE);
  // Both arms give nonzero on failure. That is only reported: the game is already restored, so the
  // result stays 1.
  if (copies && restored &&
      (has_secret ? cfile_commit_staged(SECRET_LEVEL_FILE) : delete_if_there(SECRET_LEVEL_FILE)))
    copy_error(COPY_WRITE_ERROR, SECRET_LEVEL_FILE);
  return restored;
}
