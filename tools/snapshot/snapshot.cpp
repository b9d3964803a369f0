// kvx-snapshot DATADIR OUTDIR: loads a data set through the game's own
// readers and draws, with the game's own 3D pipeline, every polygon model
// (lit and textured, from four sides) and every overlay texture merged over
// a base texture in its four orientations, into PPM pictures in OUTDIR (made
// when it does not exist):
//   model%03d.ppm   one 320 x 200 picture per model of the table, four views
//   texmerge%03d.ppm  one picture per overlay texture (by texture number)
// and prints one line per picture on standard output:
//   model <n> <name> textures <t> radius <r> pixels <p0> <p1> <p2> <p3>
//   merged <t> <name> over <b> <name> pixels <p0> <p1> <p2> <p3>
// where p is the number of pixels each view or orientation drew. The
// exit tunnel's model files, when present, are loaded after the game-data
// models with their picture files as textures.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "graphics/draw.h"
#include "graphics/gr.h"
#include "graphics/iff.h"
#include "graphics/palette.h"
#include "graphics/render3d.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/render/frame.h"
#include "platform/digi.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/error.h"

namespace {

constexpr int SHOT_W = 320, SHOT_H = 200;
constexpr int VIEW_W = SHOT_W / 2, VIEW_H = SHOT_H / 2;
constexpr uint8_t EMPTY = 255;  // never drawn: the texture mapper skips it
constexpr int TEXTURE = 64, TEXTURE_GAP = 4;

std::string Out_dir;

// Writes the bitmap as a binary PPM in the colours of Game_palette; pixels
// of colour EMPTY come out black.
bool write_ppm(const std::string& name, const bitmap* bm) {
  const std::string path = Out_dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "kvx-snapshot: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", bm->w, bm->h);
  std::vector<uint8_t> row(static_cast<size_t>(bm->w) * 3);
  bool ok = true;
  for (int y = 0; y < bm->h && ok; y++) {
    for (int x = 0; x < bm->w; x++) {
      const uint8_t c = bm->data[y * bm->row_size + x];
      for (int k = 0; k < 3; k++)
        row[static_cast<size_t>(3 * x + k)] =
            c == EMPTY ? 0 : static_cast<uint8_t>(Game_palette[3 * c + k] * 255 / 63);
    }
    ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
  }
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "kvx-snapshot: short write on %s\n", path.c_str());
  return ok;
}

int count_drawn(const bitmap* bm) {
  int n = 0;
  for (int y = 0; y < bm->h; y++)
    for (int x = 0; x < bm->w; x++) n += bm->data[y * bm->row_size + x] != EMPTY;
  return n;
}

// The exit tunnel: its six picture files become object bitmaps (tunnel
// textures first, then the destroyed tunnel's), then its two model files.
std::vector<bitmap> Exit_bitmaps;

void load_exit_models() {
  if (!cfile_exist("exit01.tof") || !cfile_exist("exit01d.tof")) return;
  static const char* const pictures[6] = {"steel1.bbm", "rbot061.bbm", "rbot062.bbm",
                                          "steel1.bbm", "rbot061.bbm", "rbot063.bbm"};
  const int first = Num_object_bitmaps;
  if (first + 6 > MAX_OBJ_BITMAPS) error_fatal("No room for the exit tunnel's textures");
  Exit_bitmaps.resize(6);
  for (int i = 0; i < 6; i++) {
    bitmap& bm = Exit_bitmaps[static_cast<size_t>(i)];
    uint8_t palette[768];
    const int rc = iff_load(pictures[i], &bm, BITMAP_LINEAR, palette);
    if (rc != 0) error_fatal("Exit tunnel picture <%s>: %s", pictures[i], iff_error_text(rc));
    if (bm.w != 64 || bm.h != 64) error_fatal("Bitmap <%s> is not 64x64", pictures[i]);
    bitmap_remap(&bm, palette, Iff_has_transparent_color ? Iff_transparent_color : -1, 254);
    char name[16];
    std::snprintf(name, sizeof name, "exittex%d", i);
    const bitmap_ref ref = piggy_add_bitmap(&bm, name);
    Piggy_bitmap_offsets[ref] = 0;
    Object_bitmaps[first + i] = ref;
    Object_bitmap_ptrs[first + i] = static_cast<int16_t>(first + i);
  }
  Num_object_bitmaps = first + 6;
  polymodel_load("exit01.tof", 3, first, nullptr);
  polymodel_load("exit01d.tof", 3, first + 3, nullptr);
}

// Four views of a model: its front, its left side, from above at three
// quarters, its back.
void snapshot_model(int n, canvas* shot) {
  static const angles views[4] = {
      {0, 0, static_cast<fixang>(0x8000)},
      {0, 0, 0x4000},
      {static_cast<fixang>(-0x1800), 0, static_cast<fixang>(0xa000)},
      {0, 0, 0},
  };
  const polygon_model& pm = Polygon_model_table[n];
  const fix distance = std::max(fix_mul(pm.rad, fl2f(1.7)), F1_0);
  int drawn[4];
  for (int v = 0; v < 4; v++) {
    canvas view{};
    canvas_init_sub(&view, shot, (v % 2) * VIEW_W, (v / 2) * VIEW_H, VIEW_W, VIEW_H);
    canvas_select(&view);
    canvas_clear(EMPTY);
    render3d_frame_start();
    render3d_set_view(&Zero_vector, &Identity_matrix, 0x9000);
    const vector pos{0, 0, distance};
    matrix orient;
    angles_to_matrix(&orient, &views[v]);
    polymodel_draw(&pos, &orient, nullptr, n, 0, F1_0, nullptr, nullptr, 0);
    render3d_frame_end();
    if (Instance_depth != 0) error_fatal("Model %d left %d instances open", n, Instance_depth);
    drawn[v] = count_drawn(&view.bm);
    Frames_rendered++;
  }
  canvas_select(nullptr);
  char file[32];
  std::snprintf(file, sizeof file, "model%03d.ppm", n);
  if (!write_ppm(file, &shot->bm)) error_exit(1);
  std::printf("model %d %s textures %d radius %.2f pixels %d %d %d %d\n", n,
              Polygon_model_names[n][0] ? Polygon_model_names[n] : "-", pm.n_textures, f2fl(pm.rad),
              drawn[0], drawn[1], drawn[2], drawn[3]);
}

bool is_overlay(int t) {
  const bitmap_ref ref = Texture_bitmaps[t];
  if (ref == 0 || ref >= Piggy_bitmap_count) return false;
  const int flags =
      Piggy_bitmap_offsets[ref] ? Piggy_bitmap_stored_flags[ref] : Piggy_bitmaps[ref].flags;
  return flags & (BITMAP_TRANSPARENT | BITMAP_SUPER_TRANSPARENT);
}

// Each overlay texture over the first texture without transparency, in
// its four orientations side by side.
void snapshot_merged_textures() {
  int base = -1;
  for (int t = 0; t < NumTextures && base < 0; t++)
    if (Texture_bitmaps[t] != 0 && !is_overlay(t)) base = t;
  if (base < 0) return;
  canvas* strip = canvas_create(4 * TEXTURE + 3 * TEXTURE_GAP, TEXTURE);
  if (!strip) error_fatal("Not enough memory for a picture");
  for (int t = 0; t < NumTextures; t++) {
    if (!is_overlay(t)) continue;
    canvas_select(strip);
    canvas_clear(EMPTY);
    int drawn[4];
    for (int o = 0; o < 4; o++) {
      const bitmap* merged = texture_cache_get_merged(base, t | o << 14);
      bitmap_draw(o * (TEXTURE + TEXTURE_GAP), 0, merged);
      drawn[o] = count_drawn(merged);
    }
    Frames_rendered++;
    canvas_select(nullptr);
    char file[32];
    std::snprintf(file, sizeof file, "texmerge%03d.ppm", t);
    if (!write_ppm(file, &strip->bm)) error_exit(1);
    std::printf("merged %d %s over %d %s pixels %d %d %d %d\n", t,
                Piggy_bitmap_names[Texture_bitmaps[t]], base,
                Piggy_bitmap_names[Texture_bitmaps[base]], drawn[0], drawn[1], drawn[2], drawn[3]);
  }
  canvas_free(strip);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvx-snapshot DATADIR OUTDIR\n");
    return 2;
  }
  Out_dir = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(Out_dir, ec);
  if (ec) {
    std::fprintf(stderr, "kvx-snapshot: cannot make the folder %s: %s\n", Out_dir.c_str(),
                 ec.message().c_str());
    return 1;
  }
  error_init([](const char* m) { std::fprintf(stderr, "kvx-snapshot:%s\n", m); }, nullptr);
  char* no_args[] = {argv[0]};
  args_init(1, no_args);
  cfile_set_hog_dir(argv[1]);

  palette_load_file("durozi.256");
  Sound_sample_rate = 11025;
  gamedata_init();
  texture_cache_init(10);
  render3d_init();
  load_exit_models();

  canvas* shot = canvas_create(SHOT_W, SHOT_H);
  if (!shot) error_fatal("Not enough memory for a picture");
  for (int n = 0; n < Num_polygon_models; n++) snapshot_model(n, shot);
  canvas_free(shot);
  snapshot_merged_textures();

  for (bitmap& bm : Exit_bitmaps) bitmap_free_data(&bm);
  std::fflush(stdout);
  return 0;
}
