// The main menu and its options.
#include "main/menus/mainmenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/font.h"
#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/assets/gamefont.h"
#include "main/assets/text.h"
#include "main/game/config.h"
#include "main/game/gameseq.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/pause.h"
#include "main/game/pilot.h"
#include "main/game/player.h"
#include "main/game/playerfile.h"
#include "main/game/savescreen.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/credits.h"
#include "main/menus/demo.h"
#include "main/menus/dialog.h"
#include "main/menus/movie.h"
#include "main/menus/options.h"
#include "main/menus/scores.h"
#include "main/menus/songs.h"
#include "platform/display.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/fix.h"
#include "support/strutil.h"

// Shows the main menu over a full-screen picture and carries out the entry picked, as long as
// Main_loop_mode stays MAIN_MODE_MENU. Each round of main_menu_loop rebuilds two parallel arrays,
// the items and their option codes, runs the menu and hands the code at the returned index to
// do_option. While the menu waits, main_menu_idle_callback swallows Escape and, after a time
// without keys, starts a demo or the movie and closes the menu by replacing the key. Quit and an
// idle demo end the loop by changing Main_loop_mode.
int Main_menu_choice = 0;

namespace {

// Set before every showing: the idle callback draws the version texts once.
int Draw_version_texts = 0;
// 25 seconds in fixed point, F1_0 being one second.
constexpr fix IDLE_TIME = 25 * F1_0;

// menu_item wants a writable text, but the menu code writes through it just for input items, so
// constant strings can back the other types.
char* text_of(const char* s) { return const_cast<char*>(s); }

// Tries the picture of the current resolution, then its other name, then menud.pcx. The last name
// is returned without a check; menu_show_background_pcx ends the program when it cannot be read.
const char* menu_picture() {
  const char* name = Art_hires ? "menub.pcx" : "menu.pcx";
  if (cfile_exist(name)) return name;
  name = Art_hires ? "menuob.pcx" : "menuo.pcx";
  if (cfile_exist(name)) return name;
  if (cfile_exist("menud.pcx")) return "menud.pcx";
  return "menub.pcx";
}

// Runs inside the menu loop, where the menu's box is the current canvas. The texts are placed on
// the whole screen, so that canvas is selected here and the box put back at the end.
void draw_version_texts() {
  canvas* previous = Current_canvas;
  canvas_select(&Screen->cv);
  canvas_set_font(Game_fonts[Game_fonts_hires ? 1 : 0]);
  canvas_set_font_colors(palette_closest_color(12, 12, 12), -1);
  // The line of the font drawn, so that it is not cut at the screen's edge.
  const int y = Screen->height - Current_canvas->cur_font->height - 2;
  draw_string(FONT_CENTERED, y, Game_text[TXT_MENU_VERSION_LINE]);
  // Two columns clear of the last canvas column the device shows: the 176
  // device columns leave out the right edge of a wide canvas.
  int rows[DEVICE_HEIGHT], cols[DEVICE_WIDTH];
  display_pattern(Screen->width, Screen->height, rows, cols);
  int w, h, aw;
  font_string_size("V2.2", &w, &h, &aw);
  draw_printf(cols[DEVICE_WIDTH - 1] + 1 - w - 2, y, "V%d.%d", 1, 2);
  if (cfile_exist("missions/kvx.hog")) {
    canvas_set_font(Game_fonts[4 + (Game_fonts_hires ? 1 : 0)]);
    if (Art_hires)
      draw_string(495, 88, "Halvern");
    else
      draw_string(248, 37, "Halvern");
  }
  canvas_select(previous);
}

void load_level_prompt() {
  char text[11] = "";
  menu_item item = {};
  item.type = MENU_ITEM_INPUT;
  item.text = text;
  // One less than the buffer, which must also hold the terminator.
  item.text_len = 10;
  menu_run(nullptr, "Enter level to load", 1, &item, nullptr);
  const int level = std::atoi(text);
  // atoi gives 0 for text without a number, so 0 is refused. Negative levels pass down to the
  // lowest secret level: with limits -2 and 8, the levels -2, -1 and 1 to 8 are accepted.
  if (level != 0 && level >= Mission_lowest_secret_level && level <= Mission_last_level) {
    screen_palette_fade_out(Game_palette, 32);
    game_start_new(level);
  }
}

void choose_song() {
  const char* names[MAX_SONGS];
  const int n = std::clamp(Song_count, 0, MAX_SONGS);
  for (int i = 0; i < n; i++) names[i] = Song_list[i].filename;
  // The list gets pointers into Song_list, not copies. With no songs it returns -1 at once and
  // nothing is played.
  const int song = list_box_with_callback("Select Song", n, names, 1, nullptr);
  if (song >= 0) songs_play(song, 0);
}

// The level to start a mission on: 1, or one the pilot reached and asks
// for. 0 when the player gave up.
int start_level_prompt(int highest) {
  // Asks again until the level lies in 1..highest: with highest 7, typing 9 brings the message and
  // a new prompt that starts at "1" again. Escape or an empty field gives up.
  for (;;) {
    char prompt[64], level_text[11] = "1";
    std::snprintf(prompt, sizeof prompt, "%s %d", Game_text[TXT_HIGHEST_LEVEL_REACHED], highest);
    menu_item items[2] = {};
    items[0].type = MENU_ITEM_TEXT;
    items[0].text = prompt;
    items[1].type = MENU_ITEM_INPUT;
    items[1].text = level_text;
    items[1].text_len = 10;
    const int r = menu_run(nullptr, Game_text[TXT_START_ON_WHICH_LEVEL], 2, items, nullptr);
    if (r == -1 || !level_text[0]) return 0;
    const int level = std::atoi(level_text);
    if (level >= 1 && level <= highest) return level;
    message_box(nullptr, 1, Game_text[TXT_OK], "%s", Game_text[TXT_LEVEL_NOT_CHOSEN]);
  }
}

}  // namespace

// Fills items and codes in step, so that the index the menu returns also finds the code. With both
// optional entries present there are exactly 10, the full MAIN_MENU_MAX_ITEMS; one more entry
// needs a larger limit, since add does not check it.
void main_menu_build(menu_item* items, int* codes, int* count) {
  screen_mode_set(SCREEN_MODE_MENU);
  int n = 0;
  auto add = [&](const char* text, int code) {
    items[n] = {};
    items[n].type = MENU_ITEM_CHOICE;
    items[n].text = text_of(text);
    codes[n++] = code;
  };
  add(Game_text[TXT_NEW_GAME], OPTION_NEW_GAME);
  add(Game_text[TXT_MENU_LOAD_GAME], OPTION_LOAD_GAME);
  add(Game_text[TXT_MENU_OPTIONS], OPTION_OPTIONS);
  add(Game_text[TXT_MENU_CHANGE_PILOT], OPTION_CHANGE_PILOT);
  add(Game_text[TXT_MENU_VIEW_DEMO], OPTION_VIEW_DEMO);
  add(Game_text[TXT_HIGH_SCORES], OPTION_HIGH_SCORES);
  if (cfile_exist("orderk2.pcx")) add(Game_text[TXT_MENU_ABOUT_DATA_SET], OPTION_ORDER);
  add(Game_text[TXT_MENU_CREDITS], OPTION_CREDITS);
  add(Game_text[TXT_QUIT], OPTION_QUIT);
  if (!(Game_mode_flags & GAME_MODE_MULTI)) add("  Load level...", OPTION_LOAD_LEVEL);
  *count = n;
}

void main_menu_idle_callback(int, menu_item*, int* last_key, int) {
  if (Draw_version_texts) {
    // Cleared first, so the texts are drawn in one pass per showing. In that pass the menu still
    // counts the screen as changed and presents it, texts included.
    Draw_version_texts = 0;
    draw_version_texts();
  }
  // A key of 0 means no key, so Escape does not close the main menu.
  if (*last_key == KEY_ESC) *last_key = 0;
  if (timer_elapsed(timer_get_fix_seconds(), Key_last_time) <= IDLE_TIME) return;
  const int n = demo_count_files();
  // One roll in n + 1 picks the movie, the others a demo: with 3 demos the movie has one chance in
  // four, with none it is certain.
  int r = rand_next() % (n + 1);
  while (r != 0) {
    // Restarts the idle time before the attempt. If no playback begins, a new roll decides, and a
    // 0 among the rolls ends the loop with the movie.
    Key_last_time = timer_get_fix_seconds();
    demo_start_playback(nullptr);
    if (Demo_state == DEMO_STATE_PLAYBACK) {
      // The changed mode ends main_menu_loop once the menu has closed.
      Main_loop_mode = MAIN_MODE_GAME;
      *last_key = MENU_KEY_CLOSE_NO_RESTORE;
      return;
    }
    r = rand_next() % (n + 1);
  }
  play_movie("intro.mve", 0);
  // Main_loop_mode is left alone here, so main_menu_loop opens the menu again; the close without
  // restore keeps the old screen contents from being copied back over the new ones.
  songs_play(0, 1);
  *last_key = MENU_KEY_CLOSE_NO_RESTORE;
  screen_mode_set(SCREEN_MODE_MENU);
}

int main_menu_loop() {
  palette_load_named("default.256", 0, 1);
  // Without a callsign there is no pilot yet. The selection runs instead of the menu, and the menu
  // has to wait for the next call.
  if (!Player_records[Player_num].callsign[0]) {
    pilot_select();
    return 0;
  }
  int result = 0;
  while (Main_loop_mode == MAIN_MODE_MENU) {
    menu_item items[MAIN_MENU_MAX_ITEMS];
    int codes[MAIN_MENU_MAX_ITEMS], count = 0;
    main_menu_build(items, codes, &count);
    // Counts the idle time from this opening; otherwise a long stay in an option could start a
    // demo at once.
    Key_last_time = timer_get_fix_seconds();
    Main_menu_choice = std::max(Main_menu_choice, 0);
    // The picture is drawn anew for each showing, so the version texts must be too.
    Draw_version_texts = 1;
    result = menu_run_with_background("", nullptr, count, items, main_menu_idle_callback,
                                      Main_menu_choice, menu_picture());
    // An idle demo or movie closes the menu; it opens again on the same item.
    if (result >= 0) {
      // Remembered before the option runs, because the next opening starts on this item. Negative
      // results, from the idle callback, carry no item and are skipped.
      Main_menu_choice = result;
      do_option(codes[result]);
    }
  }
  if (Main_loop_mode == MAIN_MODE_GAME) screen_palette_fade_out(Game_palette, 32);
  return result;
}

void do_option(int code) {
  switch (code) {
    case OPTION_NEW_GAME: new_game_menu(); break;
    case OPTION_NOTHING: break;
    case OPTION_HIGH_SCORES:
      screen_palette_fade_out(Game_palette, 32);
      high_scores_show(-1);
      break;
    case OPTION_QUIT:
      screen_palette_fade_out(Game_palette, 32);
      Main_loop_mode = MAIN_MODE_QUIT;
      break;
    case OPTION_LOAD_GAME: savegame_restore(0, 0, nullptr); break;
    case OPTION_VIEW_DEMO: {
      char name[FILE_SELECT_NAME_LEN + 1];
      // name is filled just when a file was chosen, so playback depends on the result.
      if (file_select(Game_text[TXT_PLAY_WHICH_DEMO], "demos/*.dem", name, 1))
        demo_start_playback(name);
      break;
    }
    case OPTION_LOAD_LEVEL: load_level_prompt(); break;
    case OPTION_OPTIONS: options_menu(); break;
    case OPTION_KEYS_HELP: keys_help_show_from_menu(); break;
    case OPTION_CHANGE_PILOT: pilot_select(); break;
    case OPTION_CREDITS:
      screen_palette_fade_out(Game_palette, 32);
      songs_stop();
      credits_screen(nullptr);
      break;
    case OPTION_ORDER: order_screen_show(); break;
    case OPTION_CHOOSE_SONG: choose_song(); break;
    default: error_fatal("Unknown option %d in do_option", code);
  }
}

void new_game_menu() {
  const int n = mission_build_list(0);
  if (n < 2) {
    mission_load(0);
  } else {
    const char* names[MAX_MISSIONS];
    int first = 0;
    // Looks for the mission played last, ignoring case, to open the list on it; without a match
    // the list starts at the first mission.
    for (int i = 0; i < n && i < MAX_MISSIONS; i++) {
      names[i] = Mission_list[i].mission_name;
      if (str_icmp(names[i], Config_last_mission) == 0) first = i;
    }
    const int chosen =
        list_box("New Game\n\nSelect mission", std::min(n, MAX_MISSIONS), names, 1, first, nullptr);
    // Escape leaves before Config_last_mission or the loaded mission is touched.
    if (chosen < 0) return;
    str_copy(Config_last_mission, sizeof Config_last_mission, Mission_list[chosen].mission_name);
    if (!mission_load(chosen)) {
      message_box(nullptr, 1, Game_text[TXT_OK], "%s", "Error in Mission file");
      return;
    }
  }
  // The pilot's record is cut to the mission's last level: a record of 12 in a mission of 8 levels
  // offers 1 to 8. Below 2 there is nothing to choose and level 1 is taken.
  const int highest = std::min(player_get_highest_level(), Mission_last_level);
  int start = 1;
  if (highest >= 2) {
    start = start_level_prompt(highest);
    if (!start) return;
  }
  // difficulty_menu opens on Skill_level and compares the choice with it, so the pilot's default
  // must be put there first.
  Skill_level = Default_difficulty;
  if (difficulty_menu()) {
    screen_palette_fade_out(Game_palette, 32);
    game_start_new(start);
  }
}

int difficulty_menu() {
  menu_item items[5] = {};
  for (int i = 0; i < 5; i++) {
    items[i].type = MENU_ITEM_CHOICE;
    // The five skill names must stay consecutive in Game_text, in the order of the skill levels
    // 0..4.
    items[i].text = text_of(Game_text[TXT_SKILL_TRAINEE + i]);
  }
  const int choice =
      menu_run_from_item(nullptr, Game_text[TXT_DIFFICULTY_LEVEL], 5, items, nullptr, Skill_level);
  if (choice < 0) return 0;
  // The pilot file is written just when the choice differs, and this test must come before
  // Skill_level takes the new value.
  if (choice != Skill_level) {
    Default_difficulty = choice;
    player_file_write();
  }
  Skill_level = choice;
  console_print(LOG_DEBUG, "%s %s %i\n", Game_text[TXT_DIFFICULTY_LEVEL], Game_text[TXT_CHOSEN],
                choice);
  return 1;
}
