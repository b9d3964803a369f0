// The object table's consistency, checked after every test that changes it:
// the free list, the count, the highest index, the segment lists and the
// debris count all agree with the slots' types.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/mine/object.h"
#include "main/mine/segment.h"

namespace objfix {

// The centre of a segment of the mine tables.
inline vector centre_of(int segnum) {
  vector c;
  segment_center_point(&c, &Segment_table[segnum]);
  return c;
}

// Empty string when the table is consistent, else the first problem.
inline std::string table_problem() {
  // Entries below Objects_in_use are stale; from it upward they are the
  // free slots, each once.
  std::set<int> listed_free;
  if (Objects_in_use < 1 || Objects_in_use > MAX_OBJECTS) return "Objects_in_use out of range";
  for (int i = Objects_in_use; i < MAX_OBJECTS; i++) {
    int n = Object_free_list[i];
    if (n < 0 || n >= MAX_OBJECTS) return "free-list entry out of range";
    if (!listed_free.insert(n).second)
      return "object " + std::to_string(n) + " twice in the free list";
  }
  int highest = -1, debris = 0, in_use = 0;
  for (int i = 0; i < MAX_OBJECTS; i++) {
    const object& o = Object_table[i];
    if (o.type == OBJECT_TYPE_NONE) {
      if (!listed_free.count(i)) return "free slot " + std::to_string(i) + " not in the free list";
      if (o.segnum != -1) return "free slot " + std::to_string(i) + " in a segment";
      continue;
    }
    in_use++;
    highest = i;
    if (o.type == OBJECT_TYPE_DEBRIS) debris++;
    if (listed_free.count(i)) return "slot " + std::to_string(i) + " in use but listed free";
    if (o.segnum < 0 || o.segnum > Highest_segment_index)
      return "object " + std::to_string(i) + " in no segment";
  }
  if (in_use != Objects_in_use) return "Objects_in_use differs from the slots in use";
  if (highest != Highest_object_index) return "Highest_object_index is not the highest slot in use";
  if (debris != Debris_object_count) return "Debris_object_count differs from the debris";
  // Every object in use is in its own segment's list exactly once, with
  // links that agree both ways.
  int linked = 0;
  for (int s = 0; s <= Highest_segment_index; s++) {
    int prev = -1, steps = 0;
    for (int n = Segment_table[s].objects; n != -1; n = Object_table[n].next) {
      if (n < 0 || n >= MAX_OBJECTS || ++steps > MAX_OBJECTS)
        return "segment " + std::to_string(s) + "'s list is broken";
      const object& o = Object_table[n];
      if (o.type == OBJECT_TYPE_NONE) return "a free slot in segment " + std::to_string(s);
      if (o.segnum != s) return "object " + std::to_string(n) + " listed in another segment";
      if (o.prev != prev) return "object " + std::to_string(n) + "'s previous link is wrong";
      prev = n;
      linked++;
    }
  }
  if (linked != in_use) return "an object in use is in no list";
  return "";
}

// Runs the check after each test of the fixture.
class ObjectTableTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(table_problem(), ""); }
};

}  // namespace objfix
