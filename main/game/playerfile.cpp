// The pilot file.
#include "main/game/playerfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/config.h"
#include "main/game/controls.h"
#include "main/game/gamekeys.h"
#include "main/game/kconfig.h"
#include "main/game/mission.h"
#include "main/game/pilot.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/menus/dialog.h"
#include "main/menus/options.h"
#include "main/render/cockpit.h"
#include "main/weapons/select.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "support/bytes.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/strutil.h"

// Reads and writes a pilot's settings file and keeps the highest level reached per mission.
// Reading goes through parse, which fills a temporary pilot_record, and apply, which copies it to
// the global settings after the whole file has proved readable. Writing collects the globals in a
// buffer in the same field order and then replaces the file in one call. The highest-level
// routines read the file first, so they also replace the settings in memory with the stored ones.
highest_level Highest_levels[MAX_HIGHEST_LEVELS];
int Highest_level_count = 0;
int Default_difficulty = 1;
char Guidebot_name[GUIDEBOT_NAME_SIZE] = "GUIDE-BOT";
// This copy is what player_file_write stores. Reading a file sets both names, so a change to
// Guidebot_name alone does not reach the file.
char Guidebot_name_saved[GUIDEBOT_NAME_SIZE] = "GUIDE-BOT";
uint8_t Digit_key_bindings[DIGIT_KEY_BINDINGS_SIZE];
// Read from files after version 20 and written back unchanged; older files give 0.
uint8_t Player_file_kept_byte = 0;

namespace {

constexpr uint8_t Signature[4] = {'R', 'L', 'P', 'K'};
// Either order is accepted. It does not decide how the numbers are read: that depends on the
// version field.
constexpr uint8_t Signature_other_order[4] = {'K', 'P', 'L', 'R'};
// These 140 bytes are skipped on reading and written as zeros, which keeps the fields behind them
// in place.
constexpr int MESSAGE_MACROS_SIZE = 4 * 35;
constexpr int OLD_CONTROL_ROWS = 7;  // 420 bytes before version 20
constexpr int JOYSTICK_NAME_SIZE = 128;

// Everything a pilot file holds, parsed before any of it is applied.
struct pilot_record {
  int16_t window_w, window_h;
  // The initializers here and below stand for fields that older versions lack; parse overwrites
  // them when the version has the field.
  int8_t difficulty, auto_leveling, show_reticle, cockpit_mode, screen_mode, missile_view,
      headlight_on_pickup, guided_in_main_view, automap_hires = 0;
  int highest_count;
  highest_level highest[MAX_HIGHEST_LEVELS];
  uint8_t controls[CONTROL_MAX_TYPES][MAX_CONTROLS];
  uint8_t control_type, kept_byte = 0, sensitivity;
  uint8_t primary_order[AUTOSELECT_ORDER_SIZE], secondary_order[AUTOSELECT_ORDER_SIZE];
  int32_t window_views[2];
  char guidebot[GUIDEBOT_NAME_SIZE] = "GUIDE-BOT";
  uint8_t digit_keys[DIGIT_KEY_BINDINGS_SIZE];
};

// The pilot file's name, or false when the callsign is no valid name.
bool pilot_file_name(char* out, size_t size) {
  // An invalid callsign stops here, before it becomes part of a file name. The longest name takes
  // 8 + 4 + 1 = 13 bytes of the callers' 32.
  const char* callsign = Player_records[Player_num].callsign;
  if (!callsign_valid(callsign)) return false;
  std::snprintf(out, size, "%s.plr", callsign);
  return true;
}

// Reads numbers from files of either byte order. With swap set, a 16-bit 0x1800 becomes 0x0018.
// Single bytes need no swapping and are read directly from the reader.
struct swapped_reader {
  byte_reader* r;
  bool swap;
  int16_t s16() {
    const uint16_t v = byte_read_u16(r);
    return static_cast<int16_t>(swap ? static_cast<uint16_t>(v << 8 | v >> 8) : v);
  }
  int32_t s32() {
    const uint32_t v = byte_read_u32(r);
    return static_cast<int32_t>(swap ? __builtin_bswap32(v) : v);
  }
};

void default_digit_keys(uint8_t* out) {
  std::fill(out, out + DIGIT_KEY_BINDINGS_SIZE, KC_UNBOUND);
  constexpr int Digits[10] = {KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0};
  // Digits go to the even entries 0 to 18, with key 1 first and key 0 last; the odd entries stay
  // unbound.
  for (int i = 0; i < 10; i++) out[2 * i] = static_cast<uint8_t>(Digits[i]);
}

// -1 with no message when the bytes are short; -2 wrong signature; -3 too
// old.
int parse(const std::vector<uint8_t>& bytes, pilot_record* p) {
  // Fields must be consumed in file order even when their value is dropped, since each position
  // depends on the ones before.
  byte_reader r = byte_reader_over(bytes);
  uint8_t sig[4];
  byte_read_bytes(&r, sig, 4);
  if (!byte_reader_ok(&r)) return -1;
  if (std::memcmp(sig, Signature, 4) != 0 && std::memcmp(sig, Signature_other_order, 4) != 0)
    return -2;
  int version = static_cast<int16_t>(byte_read_u16(&r));
  // A small version number read in the wrong byte order becomes large: 24 is 0x0018 and turns up
  // as 0x1800, or 6144. Any value from 256 up therefore means that the numbers need swapping.
  swapped_reader in{&r, version >= 256};
  if (in.swap)
    version = static_cast<int16_t>(static_cast<uint16_t>(version << 8 | (version >> 8 & 0xff)));
  // Checked before the version is compared, so a file cut off here counts as short and not as too
  // old.
  if (!byte_reader_ok(&r)) return -1;
  if (version < PLAYER_FILE_OLDEST_VERSION) return -3;
  p->window_w = in.s16();
  p->window_h = in.s16();
  p->difficulty = byte_read_s8(&r);
  p->auto_leveling = byte_read_s8(&r);
  p->show_reticle = byte_read_s8(&r);
  p->cockpit_mode = byte_read_s8(&r);
  p->screen_mode = byte_read_s8(&r);
  p->missile_view = byte_read_s8(&r);
  p->headlight_on_pickup = byte_read_s8(&r);
  p->guided_in_main_view = byte_read_s8(&r);
  if (version > 18) p->automap_hires = byte_read_s8(&r);
  p->highest_count = in.s16();
  // The count must be checked before the loop, because it bounds the writes into highest.
  if (!byte_reader_ok(&r) || p->highest_count < 0 || p->highest_count > MAX_HIGHEST_LEVELS)
    return -1;
  for (int i = 0; i < p->highest_count; i++) {
    byte_read_field_string(&r, HIGHEST_LEVEL_NAME_SIZE, p->highest[i].mission,
                           HIGHEST_LEVEL_NAME_SIZE);
    p->highest[i].level = byte_read_u8(&r);
  }
  byte_skip(&r, MESSAGE_MACROS_SIZE);
  const int rows = version < 20 ? OLD_CONTROL_ROWS : CONTROL_MAX_TYPES;
  // Defaults go in first: a file before version 20 overwrites 7 rows, and the remaining control
  // types keep their defaults.
  std::memcpy(p->controls, default_kconfig_settings, sizeof p->controls);
  byte_read_bytes(&r, p->controls, static_cast<size_t>(rows) * MAX_CONTROLS);
  p->control_type = byte_read_u8(&r);
  if (version > 20) p->kept_byte = byte_read_u8(&r);
  p->sensitivity = byte_read_u8(&r);
  // Primary and secondary entries alternate in the file, one byte each; player_file_write does the
  // same.
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++) {
    p->primary_order[i] = byte_read_u8(&r);
    p->secondary_order[i] = byte_read_u8(&r);
  }
  p->window_views[0] = in.s32();
  p->window_views[1] = in.s32();
  // The values read here and in the next step are dropped: none up to version 21, two in version
  // 22, three from 23 on. Leaving them unread would shift the guide-bot name and all that follows.
  if (version > 21) {
    in.s32();
    in.s32();
  }
  if (version > 22) in.s32();
  if (version >= 18) byte_read_cstring(&r, p->guidebot, sizeof p->guidebot);
  if (version > 23) {
    char joystick[JOYSTICK_NAME_SIZE];
    // Read just to reach the digit keys behind it; the text is not kept.
    byte_read_cstring(&r, joystick, sizeof joystick);
  }
  if (version >= 25) {
    byte_read_bytes(&r, p->digit_keys, sizeof p->digit_keys);
  } else {
    default_digit_keys(p->digit_keys);
  }
  // The reader's flag stays set after a short read, so this one test covers all the fields since
  // the count check.
  return byte_reader_ok(&r) ? 0 : -1;
}

void apply(const pilot_record& p) {
  Game_window_width = p.window_w;
  Game_window_height = p.window_h;
  // A skill outside the five levels becomes the new pilot's, as a control
  // type no menu knows becomes the keyboard.
  Default_difficulty =
      p.difficulty >= 0 && p.difficulty < NUM_SKILL_LEVELS ? p.difficulty : NEW_PILOT_DIFFICULTY;
  Auto_leveling = p.auto_leveling;
  Show_reticle = p.show_reticle;
  Cockpit_mode = p.cockpit_mode;
  Screen_mode_choice = p.screen_mode;
  Missile_view = p.missile_view;
  Headlight_on_pickup = p.headlight_on_pickup;
  Guided_in_main_view = p.guided_in_main_view;
  Automap_hires_always = p.automap_hires;
  // The count was checked by parse, so the copy fits. Entries beyond the count keep their old
  // contents and are not used.
  Highest_level_count = p.highest_count;
  std::copy(p.highest, p.highest + p.highest_count, Highest_levels);
  std::memcpy(Kconfig_settings, p.controls, sizeof Kconfig_settings);
  // A control type no menu knows would make every menu fatal.
  Config_control_type = p.control_type < CONTROL_MAX_TYPES ? p.control_type : 0;
  Player_file_kept_byte = p.kept_byte;
  Config_stick_sensitivity = p.sensitivity;
  weapon_orders_load(p.primary_order, p.secondary_order);
  Cockpit_window_views[0] = p.window_views[0];
  Cockpit_window_views[1] = p.window_views[1];
  // Runs after Kconfig_settings has been filled, here as in pilot_new_settings; keep that order.
  kc_tables_load_settings();
  str_copy(Guidebot_name, sizeof Guidebot_name, p.guidebot);
  str_copy(Guidebot_name_saved, sizeof Guidebot_name_saved, p.guidebot);
  std::memcpy(Digit_key_bindings, p.digit_keys, sizeof Digit_key_bindings);
}

}  // namespace

void digit_key_bindings_default() { default_digit_keys(Digit_key_bindings); }

int player_file_read() {
  char name[32];
  if (!pilot_file_name(name, sizeof name)) return -1;
  std::vector<uint8_t> bytes;
  if (!cfile_read_disk(name, &bytes)) return -1;
  auto* p = new pilot_record{};
  const int r = parse(bytes, p);
  // A file that fails to parse leaves every setting as it was. Failures with -2 and -3 show a
  // message, while a missing or short file fails silently.
  if (r == 0) apply(*p);
  delete p;
  if (r == -2) message_box(Game_text[TXT_ERROR], 1, Game_text[TXT_OK], "%s", "Invalid player file");
  if (r == -3)
    message_box(Game_text[TXT_ERROR], 1, Game_text[TXT_OK], "%s",
                Game_text[TXT_PILOT_FILE_TOO_OLD]);
  return r == 0 ? 0 : -1;
}

int player_file_write() {
  // Happens even when the callsign is invalid and no pilot file gets written.
  config_write();
  char name[32];
  if (!pilot_file_name(name, sizeof name)) return -1;
  byte_writer w;
  byte_write_bytes(&w, Signature, 4);
  byte_write_s16(&w, PLAYER_FILE_VERSION);
  byte_write_s16(&w, static_cast<int16_t>(Game_window_width));
  byte_write_s16(&w, static_cast<int16_t>(Game_window_height));
  // These nine bytes follow the order in which parse reads them. While Cockpit_mode_saved is not
  // -1 it is stored in place of the current mode.
  for (int v : {Default_difficulty, Auto_leveling, Show_reticle,
                Cockpit_mode_saved != -1 ? Cockpit_mode_saved : Cockpit_mode, Screen_mode_choice,
                Missile_view, Headlight_on_pickup, Guided_in_main_view, Automap_hires_always})
    byte_write_s8(&w, static_cast<int8_t>(v));
  byte_write_s16(&w, static_cast<int16_t>(Highest_level_count));
  for (int i = 0; i < Highest_level_count; i++) {
    byte_write_field_string(&w, Highest_levels[i].mission, HIGHEST_LEVEL_NAME_SIZE);
    byte_write_u8(&w, Highest_levels[i].level);
  }
  const uint8_t macros[MESSAGE_MACROS_SIZE] = {};
  byte_write_bytes(&w, macros, sizeof macros);
  byte_write_bytes(&w, Kconfig_settings, sizeof Kconfig_settings);
  byte_write_u8(&w, static_cast<uint8_t>(Config_control_type));
  byte_write_u8(&w, Player_file_kept_byte);
  byte_write_u8(&w, Config_stick_sensitivity);
  for (int i = 0; i < AUTOSELECT_ORDER_SIZE; i++) {
    byte_write_u8(&w, Primary_autoselect_order[i]);
    byte_write_u8(&w, Secondary_autoselect_order[i]);
  }
  byte_write_s32(&w, Cockpit_window_views[0]);
  byte_write_s32(&w, Cockpit_window_views[1]);
  // Fills the three values that parse drops for versions above 22.
  for (int i = 0; i < 3; i++) byte_write_s32(&w, 0);
  // The terminating NUL is written too, because parse reads this name as a C string of varying
  // length. The joystick name below gets its NUL through sizeof.
  byte_write_bytes(&w, Guidebot_name_saved, std::strlen(Guidebot_name_saved) + 1);
  static constexpr char Joystick_name[] = "DOS joystick";
  byte_write_bytes(&w, Joystick_name, sizeof Joystick_name);
  byte_write_bytes(&w, Digit_key_bindings, sizeof Digit_key_bindings);
  if (cfile_write_replace(name, w.bytes.data(), w.bytes.size()) != 0) {
    message_box(Game_text[TXT_ERROR], 1, Game_text[TXT_OK], "%s\n\n%s",
                Game_text[TXT_PILOT_NOT_SAVED], "Unknown Error");
    return -1;
  }
  return 0;
}

int pilot_new_settings() {
  weapon_order_reset();
  for (;;) {
    menu_item items[7] = {};
    for (int i = 0; i < 7; i++) {
      items[i].type = MENU_ITEM_CHOICE;
      items[i].text = const_cast<char*>(Game_text[TXT_CONTROL_KEYPAD + i]);
    }
    // The clamp keeps the preselected item within the seven entries, whatever Config_control_type
    // holds.
    const int choice = menu_run_from_item(nullptr, Game_text[TXT_CHOOSE_CONTROLS], 7, items,
                                          nullptr, std::clamp(Config_control_type, 0, 6));
    // Cancelling returns 0 before the defaults below the loop are set; the weapon order has been
    // reset by then.
    if (choice < 0) return 0;
    std::memcpy(Kconfig_settings, default_kconfig_settings, sizeof Kconfig_settings);
    digit_key_bindings_default();
    kc_tables_load_settings();
    Config_control_type = choice;
    // Answer 0 is the first button, which returns to the menu. As Config_control_type is already
    // 3, the menu opens on that item again.
    if (choice == 3 &&
        message_box(Game_text[TXT_CONTROL_NOT_SUPPORTED], 2, "Choose another", Game_text[TXT_OK],
                    "%s", Game_text[TXT_CONTROL_NOT_AVAILABLE]) == 0)
      continue;
    if (choice >= 1 && choice <= 4) joystick_calibrate_prompt();
    break;
  }
  Default_difficulty = NEW_PILOT_DIFFICULTY;
  Auto_leveling = 1;
  Highest_level_count = 1;
  Highest_levels[0] = {};
  Highest_levels[0].level = 1;
  Config_stick_sensitivity = 8;
  Cockpit_window_views[0] = Cockpit_window_views[1] = 0;
  return 1;
}

int highest_level_entry() {
  const char* mission = Mission_current_file ? Mission_current_file : "";
  for (int i = 0; i < Highest_level_count; i++)
    if (str_icmp(Highest_levels[i].mission, mission) == 0) return i;
  // A mission not yet listed gets a new entry at level 0. When the table is full the last entry is
  // overwritten, so that mission's record is lost.
  const int i =
      Highest_level_count < MAX_HIGHEST_LEVELS ? Highest_level_count++ : MAX_HIGHEST_LEVELS - 1;
  str_copy(Highest_levels[i].mission, sizeof Highest_levels[i].mission, mission);
  Highest_levels[i].level = 0;
  return i;
}

void player_set_highest_level(int level) {
  // Fetches the stored records first, so that the write below does not replace them with stale
  // ones. Settings changed but not yet written are overwritten by this.
  player_file_read();
  highest_level& e = Highest_levels[highest_level_entry()];
  // The level can only rise: with 5 stored, 3 or a negative secret level changes nothing. The
  // clamp fits it into a byte, so 300 is stored as 255.
  if (e.level < level) e.level = static_cast<uint8_t>(std::clamp(level, 0, 255));
  player_file_write();
}

int player_get_highest_level() {
  player_file_read();
  // Must be looked up before highest_level_entry runs, since that call may overwrite the last
  // entry of a full table. A floor of 7 and an entry of 3 give 7.
  int floor = 0;
  if (!Mission_current_file || !Mission_current_file[0]) {
    for (int i = 0; i < Highest_level_count; i++)
      if (str_icmp(Highest_levels[i].mission, "SKLMHLT") == 0) floor = Highest_levels[i].level;
  }
  // For an unlisted mission this adds an entry in memory without writing the file.
  return std::max<int>(floor, Highest_levels[highest_level_entry()].level);
}
