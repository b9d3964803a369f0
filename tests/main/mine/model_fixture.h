// Polygon models built in the tests: a tree of submodels whose streams
// begin with their points, for morphing and gun points.
#pragma once
#include <cstdint>
#include <vector>

#include "main/assets/polymodel.h"
#include "support/fix.h"
#include "support/vecmat.h"

namespace modelfix {

// The model byte code's records used here (the interpreter's numbering).
inline constexpr int OP_END = 0, OP_POINTS = 1, OP_POINTS_AT = 7;

struct Sub {
  int parent;  // -1 for the root
  vector offset;
  std::vector<vector> points;
};

// Owns the byte code of the model it installs.
struct Model {
  std::vector<uint8_t> code;
  void put16(int v) {
    code.push_back(static_cast<uint8_t>(v));
    code.push_back(static_cast<uint8_t>(v >> 8));
  }
  void put32(int32_t v) {
    for (int i = 0; i < 4; i++)
      code.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  // Into Polygon_model_table[slot]: submodel 0 uses POINTS, the others
  // POINTS_AT after the points of those before them.
  void install(int slot, const std::vector<Sub>& subs) {
    polygon_model& pm = Polygon_model_table[slot];
    pm = polygon_model{};
    code.clear();
    int first = 0;
    for (size_t i = 0; i < subs.size(); i++) {
      pm.submodel_ptrs[i] = static_cast<int32_t>(code.size());
      pm.submodel_parents[i] =
          subs[i].parent < 0 ? SUBMODEL_NO_PARENT : static_cast<uint8_t>(subs[i].parent);
      pm.submodel_offsets[i] = subs[i].offset;
      const int n = static_cast<int>(subs[i].points.size());
      if (i == 0) {
        put16(OP_POINTS);
        put16(n);
      } else {
        put16(OP_POINTS_AT);
        put16(n);
        put16(first);
        put16(0);
      }
      for (const vector& p : subs[i].points) {
        put32(p.x);
        put32(p.y);
        put32(p.z);
      }
      put16(OP_END);
      first += n;
    }
    pm.n_models = static_cast<int32_t>(subs.size());
    pm.model_data = code.data();
    pm.model_data_size = static_cast<int32_t>(code.size());
    pm.rad = 5 * F1_0;
    if (Num_polygon_models <= slot) Num_polygon_models = slot + 1;
  }
  static void uninstall(int slot) { Polygon_model_table[slot].model_data = nullptr; }
};

inline vector v(double x, double y, double z) {
  return {static_cast<fix>(x * 65536), static_cast<fix>(y * 65536), static_cast<fix>(z * 65536)};
}

}  // namespace modelfix
