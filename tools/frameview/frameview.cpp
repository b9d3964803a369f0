// kvx-frameview DATADIR LEVEL [-out DIR] [-frames N] [-preset N] [-window [-uncapped]]
// shows a level of a data set through the game's frame composition: the
// level's mine, objects, lights and HUD messages, seen from its player start
// and then along a fixed path through the level (the path of the frame
// benchmark). Without -window it draws headless and writes each frame as
// DIR/frameNNN.ppm (DIR defaults to the working directory; made when
// missing); with -window it shows the frames in the game's window at 30 per
// second until Escape or the last frame. Either way it prints one line per
// frame: "frame <n> segment <s> crc <crc32 of the canvas>". With -window
// -uncapped it draws the frames in the window as fast as it can, prints no
// line per frame (the checksum would be timed too) and ends with the frames
// a second and the share of the time spent presenting them in the window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kit_scene.h"
#include "main/render/hud.h"
#include "platform/display.h"
#include "platform/event.h"
#include "platform/key.h"
#include "platform/standins/gapi.h"
#include "platform/timer.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kvx-frameview DATADIR LEVEL [-out DIR] [-frames N] [-preset N] [-window "
               "[-uncapped]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const char* data = argv[1];
  const char* level = argv[2];
  std::string out = ".";
  int frames = 1, preset = 4;
  bool window = false, uncapped = false;
  for (int i = 3; i < argc; i++) {
    if (!std::strcmp(argv[i], "-out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "-frames") && i + 1 < argc)
      frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "-preset") && i + 1 < argc)
      preset = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "-window"))
      window = true;
    else if (!std::strcmp(argv[i], "-uncapped"))
      uncapped = true;
    else
      return usage();
  }
  if (frames < 1 || preset < 0 || preset > 4 || (uncapped && !window)) return usage();
  kitscene::headless_screen headless;
  if (window) {
    if (video_init() != 0 || video_set_mode(SCREEN_MODE_320x200) != 0 || !Screen) {
      std::fprintf(stderr, "kvx-frameview: cannot open the display\n");
      return 1;
    }
    input_init();
  } else {
    Screen = &headless.scr;
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
  }
  if (!kitscene::start(data)) {
    std::fprintf(stderr, "kvx-frameview: cannot read the data set in %s\n", data);
    return 1;
  }
  if (!kitscene::load_level(level)) {
    std::fprintf(stderr, "kvx-frameview: cannot read the level %s\n", level);
    return 1;
  }
  detail_level_apply_preset(preset);
  if (window) screen_palette_set(Game_palette);
  hud_message_add("%s", Current_level_name);
  const std::vector<kitscene::pose> path = kitscene::camera_path(frames);
  if (uncapped) {
    using clock_type = std::chrono::steady_clock;
    const int64_t shown_before = gx_device_window_time_ns();
    const auto start = clock_type::now();
    int drawn = 0;
    for (; drawn < frames; drawn++) {
      kitscene::place(path[static_cast<size_t>(drawn)]);
      frame_render_and_show();
      Frames_rendered++;
      GameTime += Last_frame_time;
      if (key_get_buffered() == KEY_ESC) break;
    }
    const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    const double shown = static_cast<double>(gx_device_window_time_ns() - shown_before) * 1e-9;
    std::printf(
        "%d frames in %.3f s at scale %d: %.0f frames a second; present %.1f%% "
        "(%.1f us a frame)\n",
        drawn, seconds, gx_device_scale(), drawn / seconds, 100 * shown / seconds,
        drawn ? shown / drawn * 1e6 : 0.0);
    return 0;
  }
  fix next = timer_get_fix_seconds();
  for (int f = 0; f < frames; f++) {
    kitscene::place(path[static_cast<size_t>(f)]);
    frame_render_and_show();
    Frames_rendered++;
    GameTime += Last_frame_time;
    std::printf("frame %d segment %d crc %08x\n", f, Local_player_object->segnum,
                kitscene::canvas_crc(&Screen->cv));
    if (window) {
      next += F1_0 / 30;
      while (timer_get_fix_seconds() < next) timer_sleep(F1_0 / 200);
      if (key_get_buffered() == KEY_ESC) break;
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "/frame%03d.ppm", f);
      if (!kitscene::write_ppm(out + name, &Screen->cv)) return 1;
    }
  }
  return 0;
}
