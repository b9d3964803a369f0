// What the weapon tests share on top of the scenario harness: the ship's
// heading down the harness's corridor and a record changed for one test.
#pragma once
#include "support/vecmat.h"

namespace weapontest {

// Right -x, up +y, forward -z: the corridor runs toward -z.
inline constexpr matrix FACING_DOWN_THE_CORRIDOR = {{-F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}};

// Keeps a copy of a table entry and puts it back at the end of the scope.
template <typename T>
struct patched {
  T& entry;
  T saved;
  explicit patched(T& e) : entry(e), saved(e) {}
  ~patched() { entry = saved; }
  patched(const patched&) = delete;
  patched& operator=(const patched&) = delete;
};

}  // namespace weapontest
