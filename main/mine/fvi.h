#pragma once
// Vector intersection: what a point or sphere moving along a line through
// the mine hits first.
#include <cstdint>

#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int FVI_FLAG_CHECK_OBJECTS = 0x01;
inline constexpr int FVI_FLAG_PASS_TRANSPARENT_WALLS = 0x02;
inline constexpr int FVI_FLAG_TEST_TEXTURE_PIXEL = 0x04;
inline constexpr int FVI_FLAG_COLLECT_SEGMENTS = 0x08;
inline constexpr int FVI_FLAG_IGNORE_POWERUPS = 0x10;

inline constexpr int FVI_HIT_NONE = 0;
inline constexpr int FVI_HIT_WALL = 1;
inline constexpr int FVI_HIT_OBJECT = 2;
inline constexpr int FVI_HIT_BAD_START = 3;

inline constexpr int FVI_MAX_SEGMENTS = 100;

struct fvi_request {
  const vector* p0;
  const vector* p1;
  int start_segment;
  fix radius;              // 0 for a point
  int16_t own_object;      // -1 none
  const int* ignore_list;  // ended by -1, or null
  int flags;               // FVI_FLAG_*
};

struct fvi_result {
  int hit_kind;  // FVI_HIT_*
  vector hit_point;
  int hit_segment;
  int hit_side;
  int hit_side_segment;
  int hit_object;
  vector hit_normal;
  int segment_count;
  int segments[FVI_MAX_SEGMENTS];
};

// The hit kind; the result says where the line stops.
int fvi_find_intersection(const fvi_request* q, fvi_result* r);
