// kvx-frameview DATADIR LEVEL [-out DIR] [-frames N] [-preset N] [-window [-uncapped]]
//               [-at SEGMENT -toward SEGMENT|oOBJECT]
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
// With -at, every frame is seen from the centre of that segment, looking at
// the centre of the -toward segment or at object number OBJECT (o12).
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
               "[-uncapped]] [-at SEGMENT -toward SEGMENT|oOBJECT]\n");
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
  int at = -1;
  const char* toward = nullptr;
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
    else if (!std::strcmp(argv[i], "-at") && i + 1 < argc)
      at = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "-toward") && i + 1 < argc)
      toward = argv[++i];
    else
      return usage();
  }
  if (frames < 1 || preset < 0 || preset > 4 || (uncapped && !window) || (at >= 0) != !!toward)
    return usage();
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
  std::vector<kitscene::pose> path;
  if (at >= 0) {
    const int object = toward[0] == 'o' ? std::atoi(toward + 1) : -1;
    const int target = object < 0 ? std::atoi(toward) : -1;
    if (at > Highest_segment_index || object > Highest_object_index ||
        target > Highest_segment_index || (object < 0 && target < 0)) {
      std::fprintf(stderr, "kvx-frameview: no such segment or object\n");
      return 1;
    }
    kitscene::pose p;
    p.segnum = at;
    segment_center_point(&p.pos, &Segment_table[at]);
    vector to = object >= 0 ? Object_table[object].pos : vector{};
    if (target >= 0) segment_center_point(&to, &Segment_table[target]);
    vector dir;
    vec_sub(&dir, &to, &p.pos);
    p.orient = Local_player_object->orient;
    if (vec_magnitude_quick(&dir) > F1_0) vector_to_matrix(&p.orient, &dir, nullptr, nullptr);
    path.assign(static_cast<size_t>(frames), p);
  } else {
    path = kitscene::camera_path(frames);
  }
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
