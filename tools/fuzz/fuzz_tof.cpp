// libFuzzer target: the input as a model file, loaded as a robot's model
// (guns and animation frames too) after the kit's game data, then drawn from
// several sides, whole and in parts, twice over.
#include <cstddef>
#include <cstdint>

#include "fuzz_draw.h"
#include "fuzz_gamedata.h"
#include "fuzz_support.h"
#include "graphics/polyobj.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"

namespace {

// The texture count the file's byte code asks for (-1 when it cannot be
// read), as the caller of polymodel_load knows it for its own files.
int textures_asked() {
  polygon_model pm{};
  int count = -1;
  fuzz::run([&] {
    polymodel_read_file(&pm, "fuzz.tof", nullptr);
    model_interp_scan(pm.model_data, pm.model_data_size);
    count = Interp_highest_texture + 1;
  });
  polymodel_free(&pm);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int base_models = 0, base_joints = 0;
  static const bool ready = [] {
    fuzz::gamedata_base();  // with the game's hooks: the robot joints of the frames
    fuzz::draw_init();
    base_models = Num_polygon_models;
    base_joints = Num_robot_joints;
    return true;
  }();
  (void)ready;
  fuzz::write_file("fuzz.tof", data, size);
  const int textures = textures_asked();
  if (textures >= 0 && textures < POLYMODEL_MAX_TEXTURES && textures <= MAX_OBJ_BITMAPS)
    fuzz::run([&] {
      robot_info robot{};
      polymodel_load("fuzz.tof", textures, 0, &robot);
      fuzz::draw_models(base_models);
    });
  for (int i = base_models; i < MAX_POLYGON_MODELS; i++) polymodel_free(&Polygon_model_table[i]);
  Num_polygon_models = base_models;
  Num_robot_joints = base_joints;
  Instance_depth = 0;
  return 0;
}
