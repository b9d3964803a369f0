/*
 * Starts the program, runs its main loop and closes it down. SDL_main reads the arguments, finds
 * the data, loads texts and settings, opens the display, loads the game data and lets the player
 * choose a pilot; each stage uses what the ones before it set up. main_loop then repeats
 * main_loop_pass, which runs the menus or the game as Main_loop_mode says, until that mode becomes
 * MAIN_MODE_QUIT. The option functions turn arguments into the shared settings defined here, most
 * of which keep their defaults when an option is absent.
 */
#include "main/game/startup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/palette.h"
#include "graphics/pcx.h"
#include "graphics/render3d.h"
#include "graphics/scanline.h"
#include "graphics/texmap.h"
#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/texmerge.h"
#include "main/assets/text.h"
#include "main/game/config.h"
#include "main/game/controls.h"
#include "main/game/gametime.h"
#include "main/game/hooks.h"
#include "main/game/mission.h"
#include "main/game/pilot.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/menus/demo.h"
#include "main/menus/detail.h"
#include "main/menus/dialog.h"
#include "main/menus/mainmenu.h"
#include "main/menus/movie.h"
#include "main/menus/options.h"
#include "main/menus/songs.h"
#include "main/menus/subtitles.h"
#include "main/mine/effects.h"
#include "main/mine/object.h"
#include "main/render/endlevel.h"
#include "main/render/gauges.h"
#include "main/render/render.h"
#include "main/weapons/fireball.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "platform/event.h"
#include "platform/joy.h"
#include "platform/key.h"
#include "platform/mouse.h"
#include "platform/standins/wince.h"
#include "platform/timer.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/memreport.h"
#include "support/strutil.h"

int Main_loop_mode = MAIN_MODE_MENU;
int Game_mode_flags = GAME_MODE_OVER;
int Disk_error_flag = 0;
// This and the next two are only defaults; SDL_main settles them from the options and from whether
// the display takes 640 x 480.
int Menu_hires = 1;
int Art_hires = 1;
int Movie_hires = 1;
int Max_framerate = 80;
// In fix units, where 65536 is one second: 0x1000 is 4096, or 0.0625 seconds.
fix Rear_view_leave_time = 0x1000;
int Autodemo = 0;
int Skip_briefings = 0;
int Requested_screen_mode = 0;
int Automap_screen_mode = screen_mode_make(640, 480);
int Automap_game_resolution = 0;

// Nonzero: the HUD shows the frame rate.
console_var r_framerate = {"r_framerate", "0", 0, 0.0f, nullptr};

void program_exit() { error_exit(0); }

void game_warning_box(const char* text) {
  // A multiplayer game cannot stop its clock for one player, and in the menus there is no play to
  // pause. The answer is kept, so the resume matches the pause even if the mode changes while the
  // box is open.
  const bool pause = !(Game_mode_flags & GAME_MODE_MULTI) && Main_loop_mode == MAIN_MODE_GAME;
  if (pause) game_time_pause();
  // The warning is outside text: it is shown, never used as a format.
  message_box(Game_text[TXT_WARNING], 1, Game_text[TXT_OK], "%s", text);
  if (pause) game_time_resume();
}

// Runs through atexit once game_init has registered it, so it also takes effect when the program
// ends early through exit.
void game_exit() {
  screen_buffers_free();
  gauge_canvases_free();
  effect_clips_show_first_frame();
  clear_warning_hook();
}

int startup_data_directory() {
  // The executable's folder: its full path cut at the last separator.
  WCHAR module[4096];
  // The size is given in characters, not bytes, as the wide call expects.
  if (GetModuleFileNameW(nullptr, module, sizeof module / sizeof module[0]) > 0) {
    if (char* path = str_wide_to_ansi_alloc(module)) {
      char* cut = std::strrchr(path, '\\');
      // A path may hold both kinds of separator; the one further right ends the folder. Without a
      // backslash, cut is null and any slash found is taken.
      if (char* slash = std::strrchr(path, '/'); slash > cut) cut = slash;
      if (cut) {
        *cut = 0;
        cfile_set_hog_dir(path);
      }
      std::free(path);
    }
  }
  // Comes after the executable's folder so that the option has the last word.
  if (const char* dir = args_value("-hogdir")) cfile_set_hog_dir(dir);
  console_print(LOG_INFO, "Data directory: %s\n", Cfile_hog_dir);
  return Cfile_hog_dir_set;
}

// The names are tried in order and the first that opens is used. SDL_main goes on after a 0, so
// help can still be shown; the later check of the game texts ends a start without data.
int startup_main_hog() {
  for (const char* name : {"karvane2.hog", "v2udid.hog"}) {
    if (cfile_init_main_hog(name)) {
      console_print(LOG_INFO, "Main hog: %s (%d files)\n", name, Main_hog.count);
      return 1;
    }
  }
  warning(
      "Could not find a valid hog file (karvane2.hog or v2udid.hog)\nPossible locations "
      "are:\n\tCurrent directory\nOr use the -hogdir option to specify an alternate location.");
  return 0;
}

namespace {

// Each format is handed to printf with the text as its one argument, so it must hold exactly one
// %s. The spaces before it line up the column.
struct option_help {
  const char* format;
  const char* text;
};
constexpr option_help Option_help[] = {
    {"  -noredundancy   %s\n", "Do not send messages when picking up redundant items in multi"},
    {"  -shortpackets   %s\n", "Set shortpackets to default as on"},
    {"  -maxfps <n>     %s\n", "Set maximum framerate (1-100)"},
    {"  -notitles       %s\n", "Do not show titlescreens on startup"},
    {"  -hogdir <dir>   %s\n", "set shared data directory to <dir>"},
    {"  -ini <file>     %s\n", "option file (alternate to command line), defaults to kvx.ini"},
    {"  -autodemo       %s\n", "Start in demo mode"},
    {"  -bigpig         %s\n", "FIXME: Undocumented"},
    {"  -debug          %s\n", "Enable very verbose output"},
    {"  -grabmouse      %s\n", "Keeps the mouse from wandering out of the window"},
    {"  -invulnerability %s\n", "Make yourself invulnerable"},
    {"  -ipxnetwork <num> %s\n", "Use IPX network number <num>"},
    {"  -kelvo          %s\n", "FIXME: Undocumented"},
    {"  -joyslow        %s\n", "FIXME: Undocumented"},
    {"  -lowresmovies   %s\n", "Play low resolution movies if available (for slow machines)"},
    {"  -macdata        %s\n", "Read (and, for editor, write) mac data files (swap colors)"},
    {"  -nocdrom        %s\n", "FIXME: Undocumented"},
    {"  -nomixer        %s\n", "Don't crank music volume"},
    {"  -nomovies       %s\n", "Don't play movies"},
    {"  -noscreens      %s\n", "Skip briefing screens"},
    {"  -noredbook      %s\n", "Disable redbook audio"},
    {"  -norun          %s\n", "Bail out after initialization"},
    {"  -subtitles      %s\n", "Turn on movie subtitles (English-only)"},
    {"  -text <file>    %s\n", "Specify alternate .tex file"},
    {"  -xcontrol       %s\n", "FIXME: Undocumented"},
    {"  -xname          %s\n", "FIXME: Undocumented"},
    {"  -xver           %s\n", "FIXME: Undocumented"},
    {"  -tmap <t>       %s\n", "select texmapper to use (c,fp,i386,pent,ppro)"},
    {"  -<X>x<Y>        %s\n", "Change screen resolution to <X> by <Y>"},
    {"  -niceautomap    %s\n", "Free cpu while doing automap"},
    {"  -automap<X>x<Y> %s\n", "Set automap resolution to <X> by <Y>"},
    {"  -automap_gameres %s\n", "Set automap to use the same resolution as in game"},
    {"  -rearviewtime t %s\n",
     "time holding rearview key to use toggle mode (default 0.0625 seconds)"},
};

// The screen flags of a "-<X>x<Y>" size, before double-buffering is
// cleared.
int screen_size_flags(int w, int h) {
  // The two sizes that allow a cockpit also draw the menus in the game mode; the next group draws
  // menus there but has no cockpit.
  if ((w == 320 && h == 200) || (w == 640 && h == 480))
    return SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT;
  if ((w == 640 && h == 400) || (w == 800 && h == 600) || (w == 1024 && h == 768) ||
      (w == 1280 && h == 1024))
    return SCREEN_FLAG_MENUS_IN_GAME_MODE;
  // Once screen_size_option has cleared this bit, any other size has no flags left, so opening a
  // menu during play switches the display to the menu mode.
  return SCREEN_FLAG_DOUBLE_BUFFER;
}

// The game screen's size option and the render buffers made for it.
void screen_size_option() {
  int w = 640, h = 480, flags = SCREEN_FLAG_DOUBLE_BUFFER;
  if (args_find_resolution("", &w, &h)) {
    flags = screen_size_flags(w, h);
    console_print(LOG_INFO, "Using %ix%i ...\n", w, h);
  }
  console_print(LOG_INFO, "Double-buffering disabled...\n");
  flags &= ~SCREEN_FLAG_DOUBLE_BUFFER;
  Requested_screen_mode = screen_mode_make(w, h);
  render_buffers_create(Requested_screen_mode, w, h, 0, flags);
}

// "-xcontrol a b": both read as C integers (a base prefix allowed).
void external_controller_option() {
  const int i = args_find("-xcontrol");
  // args_find gives the option's position, 0 when absent. Both values must follow it: an option at
  // position 3 needs at least 6 arguments in the list.
  if (!i || i + 2 >= Num_args) return;
  external_controller_init(static_cast<int>(std::strtol(Args[i + 1], nullptr, 0)),
                           static_cast<int>(std::strtol(Args[i + 2], nullptr, 0)));
}

// The display's failure text of the game texts takes the error code where
// it has its one %d; any other text is shown as it stands.
[[noreturn]] void display_failure(int rc) {
  const char* text = Game_text[TXT_DISPLAY_SETUP_FAILED] ? Game_text[TXT_DISPLAY_SETUP_FAILED] : "";
  const char* code = std::strstr(text, "%d");
  int conversions = 0;
  // Every percent sign counts, so a text with "%%" or a second conversion takes the plain form at
  // the end.
  for (const char* c = std::strchr(text, '%'); c; c = std::strchr(c + 1, '%')) conversions++;
  if (code && conversions == 1) {
    const int head = static_cast<int>(code - text);
    // The text is printed in two pieces around the code and never used as a format. "Error %d!"
    // with code 5 has a head of 6 characters and gives "Error 5!".
    error_fatal("%.*s%d%s", head, text, rc, code + 2);
  }
  error_fatal("%s (%d)", text, rc);
}

// The closing picture's name: the first of the candidates that exists, or
// null.
const char* order_picture_name() {
  // The picture for the current resolution comes first and the other resolution's orderk2 picture
  // serves as a fallback before the warning picture.
  const char* candidates[] = {
      Art_hires ? "ordrk2ob.pcx" : "ordrk2o.pcx", Art_hires ? "orderk2b.pcx" : "orderk2.pcx",
      Art_hires ? "orderk2.pcx" : "orderk2b.pcx", Art_hires ? "warningb.pcx" : "warning.pcx"};
  for (const char* name : candidates)
    if (cfile_exist(name)) return name;
  return nullptr;
}

void automap_size_option() {
  int w = 0, h = 0;
  const int found = args_find_resolution("automap", &w, &h);
  if (found) {
    Automap_screen_mode = screen_mode_make(w, h);
    Automap_game_resolution = 0;
  }
  const int gameres = args_find("-automap_gameres");
  // When both options are given, the earlier one wins: -automap_gameres at position 2 beats a size
  // at position 4, while in the other order the size is used.
  if (gameres && (!found || gameres < found)) Automap_game_resolution = 1;
  if (Automap_game_resolution)
    console_print(LOG_INFO, "automap using game resolution ...\n");
  else
    console_print(LOG_INFO, "automap using %ix%i ...\n", screen_mode_width(Automap_screen_mode),
                  screen_mode_height(Automap_screen_mode));
}

// The loading picture: the resolution's own, else the fallbacks in turn.
const char* title_picture_name() {
  // Each name is tested before use except the last, which is returned unchecked; if that is
  // missing too, SDL_main stops when it tries to show it.
  const char* name = Art_hires ? "karvaneb.pcx" : "karvane.pcx";
  if (cfile_exist(name)) return name;
  name = Art_hires ? "krvaneob.pcx" : "karvaneo.pcx";
  if (cfile_exist(name)) return name;
  if (cfile_exist("karvaned.pcx")) return "karvaned.pcx";
  return "karvaneb.pcx";
}

}  // namespace

// "-rearviewtime": seconds as fix, kept within the range of a fix.
fix rear_view_time_option(fix current) {
  const char* value = args_value("-rearviewtime");
  if (!value) return current;
  const double seconds = std::strtod(value, nullptr);
  // Clamping does not catch a value that is not a number, and converting one to an integer is
  // undefined, so the present setting stays.
  if (std::isnan(seconds)) return current;
  // Seconds a fix can hold, clamped before the scaling.
  return static_cast<fix>(std::clamp(seconds, -32768.0, 2147483647.0 / 65536.0) * 65536.0);
}

// "-maxfps n": taken when n is a number from 1 to 80.
int max_framerate_option(int current) {
  const char* value = args_value("-maxfps");
  if (!value) return current;
  char* end;
  const long n = std::strtol(value, &end, 10);
  // Text without leading digits leaves end at the start and is turned down. "60" gives 60, while
  // "0" and "100" keep the current rate; letters after the digits are ignored.
  return end != value && n >= 1 && n <= 80 ? static_cast<int>(n) : current;
}

void help_show() {
  // The plain file is preferred; only the second one needs its lines unscrambled.
  cfile* f = cfile_open("help.tex", "rb");
  const bool scrambled = !f;
  if (!f) f = cfile_open("help.txb", "rb");
  if (!f) {
    warning("Cannot load help text file.");
  } else {
    char line[100];
    for (;;) {
      // A last line without a line end can leave text in the buffer although the read reports the
      // end. It is still printed before the loop stops; an empty buffer ends the loop at once.
      const bool more = cfile_gets(line, sizeof line, f) != nullptr;
      if (!more && !line[0]) break;
      if (scrambled) {
        // The line end stays as it is.
        const size_t n = std::strlen(line);
        const bool has_end = n > 0 && line[n - 1] == '\n';
        if (has_end) line[n - 1] = 0;
        text_unscramble_line(line);
        if (has_end) line[n - 1] = '\n';
      }
      // Lines starting with a semicolon are left out. The test follows the unscrambling, as the
      // character cannot be recognised before it.
      if (line[0] != ';') std::printf("%s", line);
      if (!more) break;
    }
    cfile_close(f);
  }
  std::printf(" KVX Options:\n\n");
  for (const option_help& o : Option_help) std::printf(o.format, o.text);
  std::printf("\n");
  std::printf("KVX System Options:\n\n");
  std::printf("\n Help:\n\n");
  std::printf("  -help, -h, -?, ? %s\n", "View this help screen");
  std::printf("\n");
}

void joystick_options() {
  // This also skips the mode options below, which have no use without a joystick.
  if (args_find("-nojoystick")) {
    console_print(LOG_INFO, "\n%s", Game_text[TXT_JOYSTICK_DISABLED]);
    return;
  }
  console_print(LOG_INFO, "\n%s", Game_text[TXT_INIT_JOYSTICK]);
  joystick_init();
  constexpr struct {
    const char* option;
    int text;
    int mode;
  } Modes[] = {{"-joyslow", TXT_JOYSTICK_SLOW, 1},
               {"-joypolled", TXT_JOYSTICK_POLLED, 2},
               {"-joybios", TXT_JOYSTICK_BIOS, 4}};
  // The options do not exclude each other: each one given is reported and passed on, in table
  // order.
  for (const auto& m : Modes) {
    if (!args_find(m.option)) continue;
    console_print(LOG_INFO, "%s", Game_text[m.text]);
    joystick_set_mode_stub(m.mode);
  }
}

void game_init() {
  static bool exit_registered = false;
  // Registered once even if this function runs again, since atexit would otherwise call game_exit
  // once for each registration.
  if (!exit_registered) std::atexit(game_exit);
  exit_registered = true;
  objects_init();
  init_effect_clip_timers();
  ai_noop_hook(0);
  gauge_canvases_create();
  wall_explosions_reset();
  // Remaps the picture to Game_palette, so the caller must have filled that palette first;
  // SDL_main does so with the loading picture's colours.
  background_bitmap_load();
  Mine_render_mode = 2;
  detail_level_apply_preset(Config_detail_level);
  mission_build_list(0);
  console_var_register(&r_framerate);
}

void pilot_select_at_start(const uint8_t* palette) {
  char* callsign = Player_records[Player_num].callsign;
  callsign[0] = 0;
  if (Autodemo) {
    // No pilot is chosen; the configuration keeps naming the last one.
    std::snprintf(callsign, CALLSIGN_LEN + 1, "%s", Config_last_player);
    return;
  }
  key_clear_all();
  // The pilot box appears over the loading picture, so the game takes that picture's colours. The
  // derived tables are updated after the copy because they depend on it.
  std::memcpy(Game_palette, palette, PALETTE_SIZE);
  palette_update_derived(1);
  pilot_select();
}

void joystick_drift_check() {
  if (Config_control_type < 1 || Config_control_type > 4) return;
  int x0, y0, x1, y1;
  joystick_get_pos(&x0, &y0);
  // Two readings are taken at least 0x28f apart, 655 / 65536 or about a hundredth of a second. The
  // short sleeps keep the wait from using the processor fully.
  const fix start = timer_get_fix_seconds();
  while (timer_elapsed(timer_get_fix_seconds(), start) < 0x28f) timer_sleep(F1_0 / 1000);
  joystick_get_pos(&x1, &y1);
  // A stick that holds still but away from the centre needs calibrating; one that moves is being
  // used. Readings of 45 and then 47 bring up the box, while 45 and then 90 do not. Values within
  // 30 of zero count as centred.
  const bool resting = std::abs(x1 - x0) < 30 && std::abs(y1 - y0) < 30;
  const bool off_centre =
      std::abs(x0) > 30 || std::abs(x1) > 30 || std::abs(y0) > 30 || std::abs(y1) > 30;
  // The box opens only when both conditions hold, and its first choice, number 0, starts the
  // calibration.
  if (resting && off_centre &&
      message_box(nullptr, 2, Game_text[TXT_CALIBRATE], Game_text[TXT_SKIP], "%s",
                  Game_text[TXT_JOYSTICK_OFF_CENTRE]) == 0)
    joystick_calibrate_prompt();
}

void order_screen_show() {
  canvas_select(nullptr);
  // The palette is cleared before the picture is drawn, so nothing shows until the fade-in.
  screen_palette_clear();
  // Keys pressed earlier would otherwise close the picture at once; the clearing at the end keeps
  // the closing key from whatever follows.
  key_clear_all();
  if (const char* name = order_picture_name()) {
    uint8_t palette[PALETTE_SIZE];
    if (pcx_show_fullscreen(name, palette) == 0) {
      screen_palette_fade_in(palette, 32);
      screen_update();
      while (!key_get_buffered() && !mouse_button_state_stub(0)) timer_sleep(F1_0 / 100);
      screen_palette_fade_out(palette, 32);
    }
  }
  key_clear_all();
}

namespace {

void main_loop_pass() {
  switch (Main_loop_mode) {
    case MAIN_MODE_MENU:
      screen_mode_set(SCREEN_MODE_MENU);
      // In demo mode each menu pass starts another demo instead of the menu, and the program stops
      // if none begins to play.
      if (Autodemo) {
        demo_start_playback(nullptr);
        if (Demo_state != DEMO_STATE_PLAYBACK)
          error_fatal("No demo files were found for autodemo mode!");
      } else {
        joystick_drift_check();
        screen_palette_clear();
        main_menu_loop();
      }
      break;
    case MAIN_MODE_GAME: {
      // The mouse is held only while the game runs, so the menus leave the pointer free.
      const bool grab = args_find("-grabmouse");
      if (grab) input_grab(1);
      game_play();
      if (grab) input_grab(0);
      // The title song starts again only when play led back to the menus, not when the program is
      // quitting.
      if (Main_loop_mode == MAIN_MODE_MENU) songs_play(0, 1);
      break;
    }
    default: error_fatal("Invalid function mode %d", Main_loop_mode);
  }
}

}  // namespace

void main_loop() {
  // The restart point outside a game: a jump from the menus (a demo that
  // ends as it starts) lands here and the loop goes on.
  while (Main_loop_mode != MAIN_MODE_QUIT) {
    try {
      // After a jump, Main_loop_mode alone decides what the next pass does, so code that jumps
      // must have set it first.
      main_loop_pass();
    } catch (const restart_point&) {
    }
  }
}

extern "C" int SDL_main(int argc, char* argv[]) {
  game_hooks_register();
  console_init();
  mem_init();
  error_init(nullptr, nullptr);
  args_init(argc, argv);
  // The fuller output wins when both options are given.
  if (args_find("-debug"))
    con_threshold.value = 2.0f;
  else if (args_find("-verbose"))
    con_threshold.value = 1.0f;
  // The folder must be known before the main hog is looked for, and the hog must be open before
  // the texts and the help file are read from it.
  startup_data_directory();
  cfile_set_fail_flag(&Disk_error_flag);
  startup_main_hog();
  game_text_load();
  // Help is answered before input, display or sound are touched, so it works on a machine where
  // those would fail.
  if (args_find("-?") || args_find("-help") || args_find("?") || args_find("-h")) {
    help_show();
    set_exit_message("%s", "");
    return 0;
  }
  // Only a table without a single text is fatal; separate missing entries are let through.
  if (std::all_of(std::begin(Game_text), std::end(Game_text),
                  [](const char* t) { return !t || !*t; }))
    error_fatal(
        "The game texts could not be read (karvane.tex or karvane.txb): the data directory is %s",
        Cfile_hog_dir);
  console_print(LOG_BANNER, "\n");
  console_print(LOG_BANNER, "\n");
  if (args_find("-sound22k")) Sound_sample_rate = 22050;
  // Tested second, so the lower rate wins when both are given.
  if (args_find("-sound11k")) Sound_sample_rate = 11025;
  platform_pre_input_stub(0);
  input_init();
  Rear_view_leave_time = rear_view_time_option(Rear_view_leave_time);
  console_print(LOG_INFO, "Rear_view_leave_time=0x%x (%f sec)\n",
                static_cast<unsigned>(Rear_view_leave_time), Rear_view_leave_time / 65536.0);
  Max_framerate = max_framerate_option(Max_framerate);
  if (args_find("-autodemo")) Autodemo = 1;
  if (args_find("-noscreens")) Skip_briefings = 1;
  tmap_select_scanlines(args_value("-tmap"));
  Tmap_lighting_on = 1;
  console_print(LOG_INFO, "%s", Game_text[TXT_STARTING]);
  // The saved settings are read before game_init applies the detail level from them.
  config_read();
  joystick_options();
  if (!Render_canvas) screen_mode_set_index(0);
  // The buffers are made before the display is opened; if no screen exists yet, the pages are laid
  // out by the later screen_mode_set.
  screen_size_option();
  automap_size_option();
  external_controller_option();
  console_print(LOG_INFO, "\n%s\n\n", Game_text[TXT_GAME_BANNER]);
  if (args_find("-nofade")) Palette_no_fade = 1;
  // The display is asked about 640 x 480 as well, so a screen without that mode gets the
  // low-resolution art even if no option asks for it.
  if (args_find("-nohires") || args_find("-nohighres") ||
      video_mode_check(screen_mode_make(640, 480)) != 0) {
    Menu_hires = Art_hires = Movie_hires = 0;
  } else {
    Menu_hires = Art_hires = 1;
  }
  if (args_find("-lowresmovies")) Movie_hires = 0;
  // Any result other than 0 is a failure and ends the program with a message holding that code.
  if (const int rc = video_init()) display_failure(rc);
  console_print(LOG_DEBUG, "Initializing palette system...\n");
  palette_load_file("default.256");
  console_print(LOG_DEBUG, "Initializing font system...\n");
  game_fonts_load();
  console_print(LOG_DEBUG, "Initializing movie libraries...\n");
  movie_libraries_init();
  if (!args_find("-notitles")) {
    subtitles_load("intro.tex");
    play_movie("intro.mve", 1);
    subtitles_free();
  }
  songs_play(0, 1);
  console_print(LOG_DEBUG, "\nShowing loading screen...");
  const char* title = title_picture_name();
  video_set_mode(Art_hires ? screen_mode_make(640, 480) : SCREEN_MODE_320x200);
  // Chosen again for the loading screen, because high-resolution fonts need both the font files
  // and high-resolution art.
  Game_fonts_hires = Game_fonts_hires_available && Art_hires ? 1 : 0;
  uint8_t title_palette[PALETTE_SIZE];
  if (const int rc = pcx_show_fullscreen(title, title_palette))
    error_fatal("Couldn't load pcx file '%s', PCX load error: %s\n", title, pcx_error_text(rc));
  // The picture is already drawn at this point; going dark first lets it fade in from black.
  screen_palette_clear();
  screen_palette_fade_in(title_palette, 32);
  console_print(LOG_DEBUG, "\nDoing bm_init...");
  console_print(LOG_DEBUG, "\nDoing bm_init...");
  screen_update();
  gamedata_init();
  endlevel_init();
  std::memcpy(Game_palette, title_palette, PALETTE_SIZE);
  // Leaves after the game data has loaded but before the settings are written, so such a run does
  // not change them.
  if (args_find("-norun")) return 0;
  console_print(LOG_DEBUG, "\nInitializing 3d system...");
  render3d_init();
  console_print(LOG_DEBUG, "\nInitializing texture caching system...");
  texture_cache_init(10);
  console_print(LOG_DEBUG, "\nRunning game...\n");
  screen_mode_set(SCREEN_MODE_MENU);
  game_init();
  // The pilot box goes over the loading picture without its "Loading...".
  if (!Autodemo) pcx_show_fullscreen(title, title_palette);
  pilot_select_at_start(title_palette);
  screen_palette_fade_out(title_palette, 32);
  Game_mode_flags = GAME_MODE_OVER;
  if (Autodemo) {
    // main_loop's own catch is not in force yet, so a demo that ends as it starts has to be caught
    // here. If this demo does not play, the first menu pass tries another.
    try {
      demo_start_playback("karvane.dem");
    } catch (const restart_point&) {
    }
    if (Demo_state == DEMO_STATE_PLAYBACK) Main_loop_mode = MAIN_MODE_GAME;
  }
  main_loop();
  // Reached only when the main loop ends normally; a fatal error or an early return leaves the
  // settings file as it was.
  config_write();
  if (!args_find("-notitles")) order_screen_show();
  return 0;
}
