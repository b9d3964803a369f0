// Pilot selection and new pilots.
#include "main/game/pilot.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "main/assets/text.h"
#include "main/game/config.h"
#include "main/game/controls.h"
#include "main/game/kconfig.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/menus/dialog.h"
#include "main/menus/options.h"
#include "support/cfile.h"
#include "support/strutil.h"

int callsign_valid(const char* name) {
  if (!name) return 0;
  const size_t n = std::strlen(name);
  if (n == 0 || n > static_cast<size_t>(CALLSIGN_LEN)) return 0;
  for (size_t i = 0; i < n; i++) {
    // isalnum is undefined for negative values, and a plain char above 127 may be negative, hence
    // the cast.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c) && c != '_' && c != '-') return 0;
  }
  return 1;
}

namespace {

char* callsign() { return Player_records[Player_num].callsign; }

// The size includes the terminator.
void set_callsign(const char* name) { str_copy(callsign(), CALLSIGN_LEN + 1, name); }

bool pilot_file_exists(const char* name) {
  char file[32];
  std::snprintf(file, sizeof file, "%s.plr", name);
  cfile* f = cfile_open_disk(file, "rb");
  if (!f) return false;
  cfile_close(f);
  return true;
}

}  // namespace

int pilot_create_new(int allow_abort) {
  char name[CALLSIGN_LEN + 1];
  // The field starts with the current callsign. It lives outside the loop, so a refused name is
  // still there to be edited on the next round.
  str_copy(name, sizeof name, callsign());
  for (;;) {
    menu_item item = {};
    item.type = MENU_ITEM_INPUT;
    item.text = name;
    item.text_len = CALLSIGN_LEN;
    // This is a global read by the menu's input fields. It has to be cleared right after the menu,
    // or later input fields would be held to callsign characters too.
    Menu_allowed_chars = CALLSIGN_CHARS;
    const int r = menu_run(nullptr, Game_text[TXT_ENTER_PILOT_NAME], 1, &item, nullptr);
    Menu_allowed_chars = nullptr;
    if (r < 0) {
      if (allow_abort) return 0;
      continue;
    }
    if (!callsign_valid(name)) continue;
    if (pilot_file_exists(name)) {
      message_box(nullptr, 1, Game_text[TXT_OK], "%s '%s' %s", Game_text[TXT_A_PILOT_NAMED], name,
                  Game_text[TXT_ALREADY_EXISTS]);
      continue;
    }
    // A result of 0 goes back to the name. The current callsign changes and a file is written only
    // once both name and settings are accepted.
    if (pilot_new_settings()) break;
  }
  set_callsign(name);
  player_file_write();
  return 1;
}

int pilot_select() {
  bool allow_cancel = true;
  // No pilot yet: defaults are loaded first, then the last player's name is taken as a starting
  // point if it is valid. If it is not, the callsign stays empty and cancelling is turned off.
  if (!callsign()[0]) {
    Config_control_type = 0;
    Config_stick_sensitivity = 8;
    std::memcpy(Kconfig_settings, default_kconfig_settings, sizeof Kconfig_settings);
    kc_tables_load_settings();
    set_callsign(callsign_valid(Config_last_player) ? Config_last_player : "");
    allow_cancel = callsign()[0] != 0;
  }
  char previous[CALLSIGN_LEN + 1];
  // The name to fall back on when the chosen pilot's file does not read.
  str_copy(previous, sizeof previous, callsign());
  for (;;) {
    char chosen[FILE_SELECT_NAME_LEN + 1] = {};
    if (!file_select(Game_text[TXT_SELECT_PILOT_TITLE], "*.plr", chosen, allow_cancel)) {
      // Escape keeps the current pilot, once its file reads.
      if (allow_cancel && previous[0]) {
        set_callsign(previous);
        if (player_file_read() == 0) break;
      }
      continue;
    }
    // An entry that starts with '<' stands for creating a pilot. callsign_valid refuses that
    // character, so no pilot created here can be taken for it.
    if (chosen[0] == '<') {
      if (!pilot_create_new(allow_cancel)) continue;
    } else {
      set_callsign(chosen);
    }
    // A newly created pilot is read back through the same path as a chosen one. On failure the
    // earlier callsign returns and the selector opens again.
    if (player_file_read() == 0) break;
    set_callsign(previous);
  }
  screen_mode_set_index(Screen_mode_choice);
  config_write();
  return 1;
}
