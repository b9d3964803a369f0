// The exit tunnel's models and their textures.
#include "main/assets/exitmodels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/iff.h"
#include "graphics/palette.h"
#include "main/assets/firstgen.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "support/cfile.h"
#include "support/error.h"

namespace {

// Loads six pictures and then two polygon models from the first source found, and undoes
// everything if a step fails. gamedata_load_exit_tunnel_models first releases the previous set,
// then registers the pictures as consecutive object bitmaps, which the models address through
// their first_texture. Exit_models_base and Extra_bitmap_next record what was added, and the two
// release functions work back from them. The models' base must therefore be set before any model
// data is read.
constexpr int EXIT_MODEL_TEXTURES = 3;
// The first three belong to the whole model, the last three to the destroyed one. Shared pictures
// are listed twice because each model needs its textures in one consecutive run.
constexpr const char* Exit_bitmap_names[2 * EXIT_MODEL_TEXTURES] = {
    "steel1.bbm", "rbot061.bbm", "rbot062.bbm", "steel1.bbm", "rbot061.bbm", "rbot063.bbm"};

// The model count before the exit models were added; -1 while none are.
int Exit_models_base = -1;
bool Release_registered;

// Closes the file on every way out of the scope, including the early returns; a file that did not
// open is skipped.
struct cfile_closer {
  cfile* fp;
  ~cfile_closer() {
    if (fp) cfile_close(fp);
  }
};

int refuse() {
  debug_log(0, "Can't load exit models!\n");
  return 0;
}

// The caller must have set Exit_model and Destroyed_exit_model and counted both slots. On false
// the models are only partly read, and the caller releases them.
bool read_exit_ham(cfile* fp, int first_texture) {
  polygon_model& whole = Polygon_model_table[Exit_model];
  polygon_model& ruin = Polygon_model_table[Destroyed_exit_model];
  polymodel_read_header(&whole, fp);
  polymodel_read_header(&ruin, fp);
  // Both headers are checked before any model data is read, since their counts govern it. More
  // than three textures would reach into the other model's pictures or past the last one.
  if (whole.n_textures > EXIT_MODEL_TEXTURES || ruin.n_textures > EXIT_MODEL_TEXTURES) return false;
  for (const polygon_model* pm : {&whole, &ruin})
    if (pm->n_models < 1 || pm->n_models > MAX_SUBMODELS) return false;
  // Set after the headers are read, as those fill the same records. With first_texture 200 the
  // whole model uses 200 to 202 and the ruin 203 to 205.
  whole.first_texture = static_cast<uint16_t>(first_texture);
  ruin.first_texture = static_cast<uint16_t>(first_texture + EXIT_MODEL_TEXTURES);
  polymodel_read_data(&whole, fp);
  polymodel_read_data(&ruin, fp);
  polymodel_compute_bounds(&whole);
  polymodel_compute_bounds(&ruin);
  return true;
}

}  // namespace

bitmap_ref gamedata_load_iff_bitmap(const char* filename) {
  // Keeps the extra slots above the game's own bitmaps, so loading never overwrites one of those.
  if (Extra_bitmap_next < Piggy_bitmap_count) Extra_bitmap_next = Piggy_bitmap_count;
  if (Extra_bitmap_next >= MAX_BITMAP_FILES) return 0;
  bitmap* bm = &Piggy_bitmaps[Extra_bitmap_next];
  // Decoded into a local record, so a failed load leaves the slot as it was and Extra_bitmap_next
  // unmoved.
  bitmap loaded;
  uint8_t palette[768];
  const int result = iff_load(filename, &loaded, BITMAP_LINEAR, palette);
  if (result != IFF_NO_ERROR) {
    debug_log(2, "Error loading exit model bitmap <%s> - IFF error: %s\n", filename,
              iff_error_text(result));
    return 0;
  }
  bitmap_remap(&loaded, palette, Iff_has_transparent_color ? Iff_transparent_color : -1, 254);
  loaded.avg_color = 0;
  *bm = loaded;
  Piggy_bitmap_offsets[Extra_bitmap_next] = 0;
  return static_cast<bitmap_ref>(Extra_bitmap_next++);
}

bitmap* gamedata_load_64x64_bitmap(const char* filename) {
  // Tested before loading, so no extra slot is spent on a picture that could not be registered.
  if (Num_object_bitmaps >= MAX_OBJ_BITMAPS) return nullptr;
  bitmap_ref ref = gamedata_load_iff_bitmap(filename);
  if (!ref) {
    // The first game's archive holds the picture under its base name.
    char base[PIGGY_NAME_SIZE];
    std::snprintf(base, sizeof base, "%s", filename);
    // Cuts the extension, so "steel1.bbm" is looked up as "steel1".
    if (char* dot = std::strrchr(base, '.')) *dot = '\0';
    ref = piggy_load_first_gen_bitmap(base);
  }
  if (!ref) return nullptr;
  bitmap* bm = &Piggy_bitmaps[ref];
  if (bm->w != 64 || bm->h != 64) error_fatal("Bitmap <%s> is not 64x64", filename);
  Object_bitmaps[Num_object_bitmaps] = ref;
  Object_bitmap_ptrs[Num_object_bitmaps] = static_cast<int16_t>(Num_object_bitmaps);
  Num_object_bitmaps++;
  return bm;
}

void gamedata_free_extra_models() {
  if (Exit_models_base < 0) return;
  // Frees from the top down until the count is back at the recorded base, which also covers a load
  // that failed halfway.
  while (Num_polygon_models > Exit_models_base)
    polymodel_free(&Polygon_model_table[--Num_polygon_models]);
  Exit_models_base = -1;
}

void gamedata_free_extra_bitmaps() {
  if (Extra_bitmap_next < Piggy_bitmap_count) Extra_bitmap_next = Piggy_bitmap_count;
  for (int i = Piggy_bitmap_count; i < Extra_bitmap_next; i++) {
    // Each extra picture was also registered as an object bitmap, so one is dropped per slot. This
    // relies on the extra ones being the last in that table.
    if (Num_object_bitmaps > 0) Num_object_bitmaps--;
    bitmap_free_data(&Piggy_bitmaps[i]);
    Piggy_bitmaps[i] = bitmap{};
  }
  Extra_bitmap_next = Piggy_bitmap_count;
}

int gamedata_load_exit_tunnel_models() {
  gamedata_free_extra_models();
  gamedata_free_extra_bitmaps();
  // Read after the release above, which lowers the count; the new pictures start here.
  const int first = Num_object_bitmaps;
  if (first + 2 * EXIT_MODEL_TEXTURES > MAX_OBJ_BITMAPS ||
      Num_polygon_models + 2 > MAX_POLYGON_MODELS)
    return refuse();
  for (const char* name : Exit_bitmap_names)
    if (!gamedata_load_64x64_bitmap(name)) {
      gamedata_free_extra_bitmaps();
      return refuse();
    }
  const int base = Num_polygon_models;
  if (cfile_closer ham{cfile_open("exit.ham", "rb")}; ham.fp) {
    Exit_model = base;
    Destroyed_exit_model = base + 1;
    Num_polygon_models += 2;
    // Recorded before reading, because gamedata_free_extra_models does nothing while the base is
    // -1 and a failed read could not be undone.
    Exit_models_base = base;
    if (!read_exit_ham(ham.fp, first)) {
      gamedata_free_extra_models();
      gamedata_free_extra_bitmaps();
      return refuse();
    }
  } else if (cfile_exist("exit01.tof") && cfile_exist("exit01d.tof")) {
    Exit_models_base = base;
    Exit_model = polymodel_load("exit01.tof", EXIT_MODEL_TEXTURES, first, nullptr);
    Destroyed_exit_model =
        polymodel_load("exit01d.tof", EXIT_MODEL_TEXTURES, first + EXIT_MODEL_TEXTURES, nullptr);
  } else if (piggy_first_gen_exit_models_present()) {
    cfile_closer pig{cfile_open(FIRST_GEN_PIG_FILE, "rb")};
    Exit_model = base;
    Destroyed_exit_model = base + 1;
    Num_polygon_models += 2;
    Exit_models_base = base;
    // The byte code follows the two headers there, as in "exit.ham".
    static_assert(FIRST_GEN_EXIT_CODE_POSITION ==
                  FIRST_GEN_EXIT_HEADERS_POSITION + 2 * POLYGON_MODEL_RECORD_SIZE);
    // The same reader serves this file once it is positioned at the headers. A missing file, a
    // failed seek and bad headers all end in the same release.
    if (!pig.fp || cfile_seek(pig.fp, FIRST_GEN_EXIT_HEADERS_POSITION, 0) != 0 ||
        !read_exit_ham(pig.fp, first)) {
      gamedata_free_extra_models();
      gamedata_free_extra_bitmaps();
      return refuse();
    }
  } else {
    gamedata_free_extra_bitmaps();
    return refuse();
  }
  // The flag keeps the exit handler from being registered again at each later exit sequence.
  if (!Release_registered) std::atexit(gamedata_free_extra_bitmaps);
  Release_registered = true;
  return 1;
}
