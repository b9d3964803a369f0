// Polygon models of the kit: shapes built from code and compiled into the
// model byte code, with the 734-byte model header of the game-data file.
#pragma once
#include <string>
#include <vector>

#include "kit.h"

namespace kit {

struct V3 { double x, y, z; };

struct BuiltModel {
  std::string name;
  Bytes header;                        // 734 bytes
  Bytes code;                          // the byte code
  std::vector<std::string> textures;   // bitmap names, texture index order
  int submodels = 0;
  std::vector<V3> gun_points;          // for robots and the ship: in submodel space
  std::vector<int> gun_submodels;
  double radius = 0;
};

// The kit's models in table order; model_number finds one by name.
const std::vector<BuiltModel>& models();
int model_number(const std::string& name);

}  // namespace kit
