// The options menu and the settings screens it opens.
#include "main/menus/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/palette.h"
#include "main/assets/text.h"
#include "main/game/config.h"
#include "main/game/gamekeys.h"
#include "main/game/gameseq.h"
#include "main/game/playerfile.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/controltype.h"
#include "main/menus/detail.h"
#include "main/menus/dialog.h"
#include "main/menus/menu.h"
#include "main/menus/songs.h"
#include "main/weapons/select.h"
#include "platform/cdaudio.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "platform/joy.h"
#include "support/args.h"
#include "support/console.h"

// Builds each settings screen as a local array of menu items, runs it and copies the item values
// back into the global settings. options_menu is the hub: it opens the chosen screen, comes back
// to its own list and writes the player file once when it is left. The looping screens run until
// the menu returns a negative number and keep the last chosen row in a static. Brightness, volumes
// and CD music change at once through callbacks, while the other settings are read after a menu
// returns. Resolution changes end in render_buffers_create.
int Auto_leveling = 1;
int Show_reticle = 1;
int Missile_view = 1;
int Headlight_on_pickup = 0;
int Guided_in_main_view = 1;
int Automap_hires_always = 1;
// An index into Screen_modes, or -1, which makes screen_mode_menu and screen_mode_set_index refuse
// any change.
int Screen_mode_index = 0;
int Screen_mode_choice = 0;

namespace {

char Empty_text[] = "";

struct screen_mode_entry {
  int w, h;
  int method;
  int flags;
};
// The order is fixed by its users: Screen_mode_index holds a position in this table,
// screen_mode_menu lists its rows in the same order, and index 2 (320 x 400) has its own case in
// the checks.
constexpr screen_mode_entry Screen_modes[SCREEN_MODE_COUNT] = {
    {320, 200, 0, SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT},
    {640, 480, 0, SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT},
    {320, 400, 0, SCREEN_FLAG_DOUBLE_BUFFER},
    {640, 400, 0, SCREEN_FLAG_MENUS_IN_GAME_MODE},
    {800, 600, 0, SCREEN_FLAG_MENUS_IN_GAME_MODE},
    {1024, 768, 0, SCREEN_FLAG_MENUS_IN_GAME_MODE},
    {1280, 1024, 0, SCREEN_FLAG_MENUS_IN_GAME_MODE},
};

// Does not check the index, so callers bring it into range first.
int mode_word(int index) { return screen_mode_make(Screen_modes[index].w, Screen_modes[index].h); }

// Menu items hold a plain char pointer, so const is cast away for fixed texts. An input item needs
// a writable array instead, because the typed text ends up in it.
char* text_of(const char* s) { return const_cast<char*>(s); }

// Sets neither redraw, group nor text_len; callers that need them set them afterwards on a zeroed
// item.
void set_item(menu_item& it, int type, const char* text, int value = 0, int min = 0, int max = 0) {
  it.type = type;
  it.text = text_of(text);
  it.value = value;
  it.min_value = min;
  it.max_value = max;
}

void sorry(const char* text) {
  message_box(Game_text[TXT_SORRY], 1, Game_text[TXT_OK], "%s", text);
}

// Options menu items.
enum {
  // The values are row positions, and so also what the menu returns. The gaps at 1, 4 and 8 are
  // blank rows, which OPT_COUNT includes.
  OPT_SOUND = 0,
  OPT_CONTROLS = 2,
  OPT_CALIBRATE = 3,
  OPT_BRIGHTNESS = 5,
  OPT_DETAIL = 6,
  OPT_SCREEN_MODE = 7,
  OPT_PRIMARY_ORDER = 9,
  OPT_SECONDARY_ORDER = 10,
  OPT_TOGGLES = 11,
  OPT_PORT = 12,
  OPT_COUNT = 13,
};

// Sound menu items.
enum {
  // Row 3 is the blank line between the sliders and the checkboxes.
  SND_EFFECTS = 0,
  SND_MUSIC = 1,
  SND_CD = 2,
  SND_REDBOOK = 4,
  SND_STEREO = 5,
  SND_COUNT = 6,
};

constexpr int GAME_SOUND_VOLUME_SAMPLE = 26;

// The MIDI slider while no CD track plays, the CD slider while one does.
void sound_sliders_follow_cd(menu_item* items) {
  // Both rows change type together, so exactly one of them is a slider. They have to be redrawn
  // because the type alters how a row looks.
  const bool cd = Cd_track_playing != 0;
  items[SND_MUSIC].type = cd ? MENU_ITEM_TEXT : MENU_ITEM_SLIDER;
  items[SND_CD].type = cd ? MENU_ITEM_SLIDER : MENU_ITEM_TEXT;
  items[SND_MUSIC].redraw = items[SND_CD].redraw = 1;
}

}  // namespace

void options_menu_callback(int, menu_item* items, int*, int citem) {
  // Applies the level while the slider is being moved, so the user sees the effect before leaving
  // the row.
  if (citem == OPT_BRIGHTNESS) gamma_set_level(items[OPT_BRIGHTNESS].value);
}

void options_menu() {
  // Static, so the menu reopens on the row last chosen, even on a later visit.
  static int last = 0;
  for (;;) {
    menu_item items[OPT_COUNT] = {};
    // Every row starts as blank text; those not overwritten below stay as spacers.
    for (menu_item& it : items) set_item(it, MENU_ITEM_TEXT, Empty_text);
    set_item(items[OPT_SOUND], MENU_ITEM_CHOICE, "Sound effects & music...");
    set_item(items[OPT_CONTROLS], MENU_ITEM_CHOICE, Game_text[TXT_MENU_CONTROLS]);
    set_item(items[OPT_CALIBRATE], MENU_ITEM_CHOICE, Game_text[TXT_CALIBRATE_JOYSTICK]);
    set_item(items[OPT_BRIGHTNESS], MENU_ITEM_SLIDER, Game_text[TXT_BRIGHTNESS], gamma_get_level(),
             0, 16);
    set_item(items[OPT_DETAIL], MENU_ITEM_CHOICE, Game_text[TXT_MENU_DETAIL_LEVELS]);
    set_item(items[OPT_SCREEN_MODE], MENU_ITEM_CHOICE, "Screen resolution...");
    set_item(items[OPT_PRIMARY_ORDER], MENU_ITEM_CHOICE, "Primary autoselect ordering...");
    set_item(items[OPT_SECONDARY_ORDER], MENU_ITEM_CHOICE, "Secondary autoselect ordering...");
    set_item(items[OPT_TOGGLES], MENU_ITEM_CHOICE, "Toggles...");
    set_item(items[OPT_PORT], MENU_ITEM_CHOICE, "KVX options...");
    const int r = menu_run_from_item(nullptr, Game_text[TXT_OPTIONS], OPT_COUNT, items,
                                     options_menu_callback, last);
    // A negative result means the menu was left. Choosing a row without a screen of its own, such
    // as brightness, just shows the menu again.
    if (r < 0) break;
    last = r;
    switch (r) {
      case OPT_SOUND: sound_menu(); break;
      case OPT_CONTROLS: control_type_menu(); break;
      case OPT_CALIBRATE: joystick_calibrate_prompt(); break;
      case OPT_DETAIL: detail_level_menu(); break;
      case OPT_SCREEN_MODE: screen_mode_menu(); break;
      case OPT_PRIMARY_ORDER: weapon_primary_order_menu(); break;
      case OPT_SECONDARY_ORDER: weapon_secondary_order_menu(); break;
      case OPT_TOGGLES: toggles_menu(); break;
      case OPT_PORT: port_options_menu(); break;
      default: break;
    }
  }
  // Runs after the loop, so changes made in any of the screens opened from here are saved
  // together.
  player_file_write();
}

void sound_menu_callback(int, menu_item* items, int*, int) {
  // Each volume is compared with its stored value, so a setter runs only when its slider has moved
  // and not on every callback.
  if (items[SND_EFFECTS].value != Config_digital_volume) {
    Config_digital_volume = items[SND_EFFECTS].value;
    sound_set_digital_volume(Config_digital_volume * 4096);
    // Plays after the new volume is set, so the user hears the level just chosen.
    sound_play_once(GAME_SOUND_VOLUME_SAMPLE, F1_0);
  }
  if (items[SND_MUSIC].value != Config_music_volume) {
    Config_music_volume = items[SND_MUSIC].value;
    music_set_volume_stub(Config_music_volume * 16);
  }
  if (items[SND_CD].value != Config_cd_music_volume) {
    Config_cd_music_volume = items[SND_CD].value;
    songs_set_redbook_volume(Config_cd_music_volume);
  }
  // The checkbox is compared with whether a track is really playing. If the two agree there is
  // nothing to switch, and the callback ends here.
  if ((items[SND_REDBOOK].value != 0) == (Cd_track_playing != 0)) return;
  if (items[SND_REDBOOK].value && args_find("-noredbook")) {
    sorry("Redbook audio has been disabled\non the command line");
    // Clearing the box makes it agree with the silent CD again, so the next callback does not
    // repeat the message.
    items[SND_REDBOOK].value = 0;
    items[SND_REDBOOK].redraw = 1;
    return;
  }
  Redbook_enabled = items[SND_REDBOOK].value;
  console_print(LOG_INFO, "Redbook_enabled = %d\n", Redbook_enabled);
  // Restarts the music that fits the place the menu was opened from: the menu song, or the song of
  // the current level. In other modes nothing is restarted.
  if (Main_loop_mode == MAIN_MODE_MENU)
    songs_play(0, 1);
  else if (Main_loop_mode == MAIN_MODE_GAME)
    songs_play_for_level(Current_level);
  // Success is judged by Cd_track_playing after the restart. On failure the box is cleared, and
  // sound_menu copies that 0 to Redbook_enabled when the menu returns.
  if (items[SND_REDBOOK].value && !Cd_track_playing) {
    sorry("Cannot start CD Music.  Insert\nyour Karvane II CD and try again");
    items[SND_REDBOOK].value = 0;
    items[SND_REDBOOK].redraw = 1;
  }
  sound_sliders_follow_cd(items);
}

void sound_menu() {
  static int last = 0;
  for (;;) {
    menu_item items[SND_COUNT] = {};
    set_item(items[SND_EFFECTS], MENU_ITEM_SLIDER, Game_text[TXT_SOUND_VOLUME],
             Config_digital_volume, 0, CONFIG_VOLUME_MAX);
    set_item(items[SND_MUSIC], MENU_ITEM_SLIDER, "MIDI music volume", Config_music_volume, 0,
             CONFIG_VOLUME_MAX);
    set_item(items[SND_CD], MENU_ITEM_SLIDER, "CD music volume", Config_cd_music_volume, 0,
             CONFIG_VOLUME_MAX);
    // Has to follow the set_item calls, which make both music rows sliders; this turns the unused
    // one into text.
    sound_sliders_follow_cd(items);
    set_item(items[3], MENU_ITEM_TEXT, Empty_text);
    // Ticked from actual playback and not from Redbook_enabled, matching the comparison in the
    // callback.
    set_item(items[SND_REDBOOK], MENU_ITEM_CHECKBOX, "CD Music (Redbook) enabled",
             Cd_track_playing != 0);
    set_item(items[SND_STEREO], MENU_ITEM_CHECKBOX, Game_text[TXT_SWAP_STEREO],
             Config_stereo_reverse);
    const int r = menu_run_from_item(nullptr, "Sound Effects & Music", SND_COUNT, items,
                                     sound_menu_callback, last);
    // Copied before the exit test, so leaving the menu keeps the changes as well.
    Redbook_enabled = items[SND_REDBOOK].value;
    Config_stereo_reverse = items[SND_STEREO].value;
    if (r < 0) break;
    last = r;
  }
  if (Config_music_volume == 0) music_play_file_stub(nullptr, nullptr, nullptr, 0);
}

void toggles_menu() {
  static int last = 0;
  // Parallel to `texts`: row i shows and edits *globals[i]. The automap setting has to stay last,
  // because the loop that copies values back stops before hires_item.
  int* const globals[] = {&Auto_leveling,       &Show_reticle,        &Missile_view,
                          &Headlight_on_pickup, &Guided_in_main_view, &Escort_hot_keys,
                          &Automap_hires_always};
  const char* const texts[] = {"Ship auto-leveling",
                               "Show reticle",
                               "Missile view",
                               "Headlight on when picked up",
                               "Show guided missile in main display",
                               "Escort robot hot keys",
                               "Always show HighRes Automap"};
  constexpr int count = 7;
  constexpr int hires_item = 6;
  for (;;) {
    menu_item items[count] = {};
    for (int i = 0; i < count; i++)
      set_item(items[i], MENU_ITEM_CHECKBOX, texts[i], *globals[i] != 0);
    // Ticked only when the setting is on and high-resolution menus are available: a setting of 1
    // with Menu_hires 0 shows an empty box.
    items[hires_item].value = std::min(Automap_hires_always, Menu_hires) != 0;
    const int r = menu_run_from_item(nullptr, "Toggles", count, items, nullptr, last);
    for (int i = 0; i < hires_item; i++) *globals[i] = items[i].value;
    // Without Menu_hires the stored automap setting is left alone, so the empty box shown above
    // does not erase it. Ticking the box then just brings up the message.
    if (Menu_hires)
      Automap_hires_always = items[hires_item].value;
    else if (items[hires_item].value)
      message_box(Game_text[TXT_SORRY], 1, "OK", "%s",
                  "High Resolution modes are\nnot available on this video card");
    if (r < 0) break;
    last = r;
  }
}

void screen_mode_set_index(int index) {
  if (Screen_mode_index == -1 || Render_method != 0) return;
  // The range check comes first because mode_word indexes the table with this value. Each later
  // check may also fall back to index 0, so a bad request ends in 320 x 200 and not in an error.
  if (index < 0 || index >= SCREEN_MODE_COUNT) index = 0;
  // Without Menu_hires only 320 x 200 and 320 x 400 remain: index 4 (800 x 600) becomes 0.
  if (!Menu_hires && index != 2) index = 0;
  // Any result but 0 means the mode cannot be used.
  if (video_mode_check(mode_word(index)) != 0) index = 0;
  Screen_mode_index = index;
  const screen_mode_entry& e = Screen_modes[index];
  render_buffers_create(mode_word(index), e.w, e.h, e.method, e.flags);
  Screen_mode_choice = index;
  Screen_mode_current = -1;
}

void screen_mode_menu() {
  if (Screen_mode_index == -1 || Render_method != 0) {
    sorry("You may not change screen\nresolution when VR modes enabled.");
    return;
  }
  constexpr int count = 9;
  // Rows 0 and 3 are headings, so table indexes 0 and 1 are on rows 1 and 2, and indexes 2 to 6 on
  // rows 4 to 8.
  const char* const texts[count] = {"Modes w/ Cockpit:",  " 320x200",  " 640x480",
                                    "Modes w/o Cockpit:", " 320x400",  " 640x400",
                                    " 800x600",           " 1024x768", " 1280x1024"};
  menu_item items[count] = {};
  for (int i = 0; i < count; i++) {
    set_item(items[i], i == 0 || i == 3 ? MENU_ITEM_TEXT : MENU_ITEM_RADIO, texts[i]);
    items[i].group = 0;
  }
  // Turns a table index into its row by skipping the headings: index 1 gives row 2, index 2 gives
  // 2 + 1 + 1 = 4.
  const int current = std::min(Screen_mode_index + 1 + (Screen_mode_index > 1), count - 1);
  items[current].value = 1;
  // The result is not used; the radio left on decides, however the menu was closed.
  menu_run_from_item(nullptr, "Select screen mode", count, items, nullptr, current);
  int index = Screen_mode_index;
  for (int i = 0; i < count; i++)
    if (items[i].type == MENU_ITEM_RADIO && items[i].value) {
      // The reverse of the row formula: row 2 gives index 1, row 4 gives 4 - 1 - 1 = 2.
      index = i - 1 - (i > 3);
      break;
    }
  // Applies the same limits as screen_mode_set_index, but beforehand, so the user gets a message
  // instead of a silent fall back to 320 x 200.
  if ((index == 0 || index == 2 || Menu_hires) && video_mode_check(mode_word(index)) == 0) {
    if (index != Screen_mode_index) screen_mode_set_index(index);
  } else {
    sorry("Cannot set requested\nmode on this video card.");
  }
}

void screen_resolution_menu() {
  constexpr int radios = 8;
  constexpr int count = radios + 1;
  // The radios in the order they are listed.
  constexpr int sizes[radios - 1][2] = {{320, 200}, {640, 480},  {320, 400},  {640, 400},
                                        {800, 600}, {1024, 768}, {1280, 1024}};
  const char* const listed[radios] = {"320x200", "640x480",  "320x400",   "640x400",
                                      "800x600", "1024x768", "1280x1024", "custom:"};
  menu_item items[count] = {};
  // Assumes the custom radio, the last one, until a listed size matches the requested mode.
  int on = radios - 1;
  for (int i = 0; i < radios; i++) {
    set_item(items[i], MENU_ITEM_RADIO, listed[i]);
    if (i < radios - 1 && screen_mode_make(sizes[i][0], sizes[i][1]) == Requested_screen_mode)
      on = i;
  }
  items[on].value = 1;
  // Room for any mode word; the field takes 11 characters.
  char field[24];
  // A mode word holds the width in its upper 16 bits and the height in its lower 16, so 640 and
  // 480 come out as "640x480".
  std::snprintf(field, sizeof field, "%ix%i", Requested_screen_mode >> 16,
                Requested_screen_mode & 0xffff);
  // Cuts the text to the length the input item accepts.
  field[11] = 0;
  set_item(items[radios], MENU_ITEM_INPUT, field);
  items[radios].text_len = 11;
  menu_run_from_item(
      nullptr, "Screen Resolution", count, items, [](int, menu_item*, int*, int) {}, 0);
  int w = 0, h = 0;
  for (int i = 0; i < radios; i++) {
    if (!items[i].value) continue;
    if (i < radios - 1) {
      w = sizes[i][0];
      h = sizes[i][1];
    } else {
      // Custom text without an "x" keeps the present resolution. Otherwise atoi stops at the "x",
      // so "800x600" gives 800 and then 600.
      const char* x = std::strchr(field, 'x');
      if (!x) return;
      w = std::atoi(field);
      // The mask keeps the height within its half of the mode word, so it cannot spill into the
      // width.
      h = std::atoi(x + 1) & 0xffff;
    }
    break;
  }
  // A negative or oversized width cannot be a screen: it keeps the resolution.
  if (w <= 0 || w > 0x7fff || h <= 0) return;
  const int mode = screen_mode_make(w, h);
  // An unchanged choice returns here and avoids rebuilding the render buffers.
  if (mode == Requested_screen_mode) return;
  Requested_screen_mode = mode;
  Game_window_width = w;
  Game_window_height = h;
  // The cockpit goes with the same two sizes that carry its flag in Screen_modes.
  const bool cockpit = (w == 320 && h == 200) || (w == 640 && h == 480);
  render_buffers_create(mode, w, h, 0,
                        cockpit ? SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT
                                : SCREEN_FLAG_MENUS_IN_GAME_MODE);
}

void port_options_menu() {
  static int last = 0;
  char field[12];
  for (;;) {
    // Written again on each pass, so the field shows the value in force, including one that was
    // just corrected.
    std::snprintf(field, sizeof field, "%d", Max_framerate);
    menu_item items[3] = {};
    set_item(items[0], MENU_ITEM_CHOICE, "Change Screen Resolution");
    set_item(items[1], MENU_ITEM_TEXT, "Maximum Framerate (1-80):");
    set_item(items[2], MENU_ITEM_INPUT, field);
    items[2].text_len = 3;
    const int r = menu_run_from_item(
        nullptr, "KVX options", 3, items, [](int, menu_item*, int*, int) {}, last);
    if (r < 0) break;
    last = r;
    if (r == 0) {
      screen_resolution_menu();
    } else if (r == 2) {
      // The typed number counts only when its row is chosen; leaving the menu drops it.
      Max_framerate = std::atoi(field);
      // Text that is not a number becomes 0 in atoi and is refused here too. Entering "120" brings
      // up the message and sets 80.
      if (Max_framerate < 1 || Max_framerate > 80) {
        message_box(Game_text[TXT_ERROR], 1, Game_text[TXT_OK], "%s",
                    "Invalid value for maximum framerate");
        Max_framerate = 80;
      }
    }
  }
}
