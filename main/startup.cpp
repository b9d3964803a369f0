#include "main/startup.h"

#include <cstdlib>
#include <cstring>

#include "graphics/scanline.h"
#include "main/text.h"
#include "platform/digi.h"
#include "platform/display.h"
#include "platform/event.h"
#include "platform/sdl_main.h"
#include "platform/wince.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/console.h"
#include "support/error.h"
#include "support/memreport.h"
#include "support/strutil.h"

int Main_loop_mode = MAIN_MODE_MENU;
int Game_mode_flags = GAME_MODE_OVER;
int Disk_error_flag = 0;
int Hires_available = 0;

// Nonzero: the HUD shows the frame rate.
console_var r_framerate = {"r_framerate", "0", 0, 0.0f, nullptr};

void program_exit() { error_exit(0); }

void game_warning_box(const char* text) { console_print(LOG_WARNING, "%s\n", text); }

int startup_data_directory() {
  // The executable's folder: its full path cut at the last separator.
  WCHAR module[4096];
  if (GetModuleFileNameW(nullptr, module, sizeof module / sizeof module[0]) > 0) {
    if (char* path = str_wide_to_ansi_alloc(module)) {
      char* cut = std::strrchr(path, '\\');
      if (char* slash = std::strrchr(path, '/'); slash > cut) cut = slash;
      if (cut) {
        *cut = 0;
        cfile_set_hog_dir(path);
      }
      std::free(path);
    }
  }
  if (const char* dir = args_value("-hogdir")) cfile_set_hog_dir(dir);
  console_print(LOG_INFO, "Data directory: %s\n", Cfile_hog_dir);
  return Cfile_hog_dir_set;
}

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

extern "C" int SDL_main(int argc, char* argv[]) {
  console_init();
  mem_init();
  error_init(nullptr, nullptr);
  args_init(argc, argv);
  if (args_find("-debug"))
    con_threshold.value = 2.0f;
  else if (args_find("-verbose"))
    con_threshold.value = 1.0f;
  startup_data_directory();
  cfile_set_fail_flag(&Disk_error_flag);
  startup_main_hog();
  // The texts come first: the start-up of the devices logs some of them.
  game_text_load();
  if (args_find("-sound22k")) Sound_sample_rate = 22050;
  if (args_find("-sound11k")) Sound_sample_rate = 11025;
  platform_pre_input_stub(0);
  input_init();
  tmap_select_scanlines(args_value("-tmap"));
  // The configuration file is read here once it exists.
  if (args_find("-nofade")) Palette_no_fade = 1;
  // 640 x 480 is never a mode of the device.
  Hires_available = !args_find("-nohires") && !args_find("-nohighres") &&
                    video_mode_check(screen_mode_make(640, 480)) == 0;
  video_init();
  video_set_mode(SCREEN_MODE_320x200);
  console_var_register(&r_framerate);
  // The rest of the game (texts, data, menus) starts here as it is built.
  console_print(LOG_INFO, "kvx: start-up done; the game itself is not built yet.\n");
  return 0;
}
