// Polygon models of the kit: shapes built from code and compiled into the
// model byte code, with the 734-byte model header of the game-data file.
#pragma once
#include <string>
#include <vector>

#include "kit.h"

namespace kit {

struct V3 {
  double x, y, z;
};

// One submodel as the model header and the model files describe it.
struct BuiltSub {
  int parent = -1;     // -1 for the root
  V3 offset{0, 0, 0};  // position in the parent
  V3 normal{0, 0, 1};  // the plane between it and its parent
  V3 point{0, 0, 0};
  double radius = 0;
  int code_offset = 0;  // start of its stream in the byte code
  V3 min{0, 0, 0}, max{0, 0, 0};
};

struct BuiltModel {
  std::string name;
  Bytes header;                       // 734 bytes
  Bytes code;                         // the byte code
  std::vector<std::string> textures;  // bitmap names, texture index order
  int submodels = 0;
  std::vector<V3> gun_points;  // for robots and the ship: in submodel space
  std::vector<int> gun_submodels;
  double radius = 0;
  std::vector<BuiltSub> subs;
  V3 min{0, 0, 0}, max{0, 0, 0};
};

// The kit's models in table order; model_number finds one by name.
const std::vector<BuiltModel>& models();
int model_number(const std::string& name);
// The models the game loads from model files (the exit tunnel and its
// destroyed form), with their file names as names.
const std::vector<BuiltModel>& file_models();
// The models of the kit's second missions: the warden (a robot type of the
// extra tables) and the crested drone (the drone's model in a replacement
// file), in that order.
const std::vector<BuiltModel>& mission_models();

}  // namespace kit
