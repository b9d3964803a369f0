// A kit level seen from its player start through the game's own frame
// composition: the data set's asset store, a level with its palette, the
// render buffers over a screen, a fixed camera path through the level, and
// the frame's picture as a PPM file or a checksum. Shared by kvx-frameview,
// the golden-frame test and the frame benchmark.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/gr.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "main/assets/gamedata.h"
#include "main/assets/gamefont.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/assets/text.h"
#include "main/game/gametime.h"
#include "main/game/hooks.h"
#include "main/game/pause.h"
#include "main/game/rearview.h"
#include "main/game/screenmode.h"
#include "main/menus/detail.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/render/cockpit.h"
#include "main/render/frame.h"
#include "main/render/hud.h"
#include "support/args.h"
#include "support/cfile.h"

namespace kitscene {

// A 320 x 200 screen record over pixels of its own, for drawing without a
// display.
struct headless_screen {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200, 0);
  screen scr{};
  headless_screen() {
    canvas_init(&scr.cv, pixels.data(), BITMAP_LINEAR, 320, 200);
    scr.width = 320;
    scr.height = 200;
    scr.mode = (320 << 16) | 200;
    scr.aspect = 0x13333;
  }
};

// Starts what a frame needs from the data set in data_dir (once): the main
// hog, texts, the asset store, the fonts, the 3D pipeline and the merged
// textures. Screen must be set (the fonts load into its canvas).
inline bool start(const char* data_dir) {
  static bool done = false, ok = false;
  if (done) return ok;
  done = true;
  game_hooks_register();
  cfile_set_hog_dir(data_dir);
  static char prog[] = "kvx";
  static char* argv[] = {prog};
  args_init(1, argv);
  if (cfile_init_main_hog("karvane2.hog") != 1) return false;
  game_text_load();
  palette_load_file("default.256");
  canvas_select(&Screen->cv);
  game_fonts_load();
  polymodel_table_init();
  if (piggy_startup() != 1) return false;
  render3d_init();
  texture_cache_init(10);
  ok = true;
  return ok;
}

// Reads the level and its palette; the local ship at the player start is
// the viewer; the game window is the whole screen (full-screen cockpit).
inline bool load_level(const char* name) {
  if (read_level_file(name) != LEVEL_READ_OK) return false;
  palette_load_file(Current_level_palette[0] ? Current_level_palette : "default.256");
  Viewer_object = Local_player_object;
  render_buffers_create(Screen->mode, Screen->width, Screen->height, 0, 0);
  Cockpit_mode = COCKPIT_FULL_SCREEN;
  hud_messages_clear();
  Frames_rendered = 0;
  GameTime = 0;
  Last_frame_time = F1_0 / 30;
  return true;
}

// The kit level with the most segments (its file name).
inline const char* largest_level() {
  static const char* const Levels[] = {"k2kit-1.rl2", "k2kit-2.rl2", "k2kit-3.rl2", "k2kit-s.rl2"};
  const char* best = Levels[0];
  int most = -1;
  for (const char* l : Levels)
    if (read_level_file(l) == LEVEL_READ_OK && Num_segments > most) {
      most = Num_segments;
      best = l;
    }
  return best;
}

struct pose {
  int segnum;
  vector pos;
  matrix orient;
};

// A fixed path from the player start: from segment to the neighbour
// visited least so far (ties by a seeded draw), `steps` poses between each
// two centres, looking toward the next centre.
inline std::vector<pose> camera_path(int frames, unsigned seed = 1, int steps = 8) {
  std::mt19937 rng(seed);
  std::vector<pose> path;
  std::vector<int> visits(MAX_SEGMENTS, 0);
  int seg = Local_player_object->segnum;
  vector from = Local_player_object->pos;
  while (static_cast<int>(path.size()) < frames) {
    visits[static_cast<size_t>(seg)]++;
    int open[MAX_SIDES_PER_SEGMENT], n = 0, fewest = 1 << 30;
    for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++) {
      const int c = Segment_table[seg].children[s];
      if (c < 0) continue;  // the camera passes doors
      const int v = visits[static_cast<size_t>(c)];
      if (v < fewest) {
        fewest = v;
        n = 0;
      }
      if (v == fewest) open[n++] = c;
    }
    const int next = n ? open[rng() % static_cast<unsigned>(n)] : seg;
    vector to;
    segment_center_point(&to, &Segment_table[next]);
    vector dir;
    vec_sub(&dir, &to, &from);
    matrix m = Local_player_object->orient;
    if (vec_magnitude_quick(&dir) > F1_0) vector_to_matrix(&m, &dir, nullptr, nullptr);
    for (int i = 0; i < steps && static_cast<int>(path.size()) < frames; i++) {
      pose p;
      p.pos = from;
      vec_scale_add_to(&p.pos, &dir, i * (F1_0 / steps));
      p.segnum = find_point_segment(&p.pos, seg);
      if (p.segnum < 0) p.segnum = seg;
      p.orient = m;
      path.push_back(p);
    }
    seg = next;
    from = to;
  }
  return path;
}

// Puts the viewer (the local ship) at the pose.
inline void place(const pose& p) {
  object& o = *Local_player_object;
  if (o.segnum != p.segnum) object_relink(0, p.segnum);
  o.pos = p.pos;
  o.orient = p.orient;
}

// The screen's picture as a binary PPM in the palette's colours.
inline bool write_ppm(const std::string& path, const canvas* cv) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", cv->bm.w, cv->bm.h);
  std::vector<uint8_t> row(static_cast<size_t>(cv->bm.w) * 3);
  for (int y = 0; y < cv->bm.h; y++) {
    for (int x = 0; x < cv->bm.w; x++) {
      const uint8_t c = cv->bm.data[y * cv->bm.row_size + x];
      for (int k = 0; k < 3; k++)
        row[static_cast<size_t>(x * 3 + k)] =
            static_cast<uint8_t>(Game_palette[c * 3 + k] * 255 / 63);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

// CRC-32 of the canvas's pixels, row by row.
inline uint32_t canvas_crc(const canvas* cv) {
  uint32_t crc = 0xffffffffu;
  for (int y = 0; y < cv->bm.h; y++)
    for (int x = 0; x < cv->bm.w; x++) {
      crc ^= cv->bm.data[y * cv->bm.row_size + x];
      for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
  return ~crc;
}

}  // namespace kitscene
