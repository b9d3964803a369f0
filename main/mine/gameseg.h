#pragma once
// Point location and mine distances: the segment holding a point, the path
// length between two points through passable sides (with a small cache of
// long results), an orientation from a segment's shape, a random point in a
// segment, a numbering of segments by depth, and the packed position that
// demo recording stores.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/fix.h"
#include "support/vecmat.h"

// Deepest walk of find_connected_distance, and its path list.
inline constexpr int MAX_CONNECTED_DEPTH = 62;
inline constexpr int CONNECTED_PATH_MAX = 64;
inline constexpr int DISTANCE_CACHE_SIZE = 8;
// Connected_segment_distance and the cached count of unconnected points.
inline constexpr int NOT_CONNECTED = 1000;

struct distance_cache_entry {
  int seg_a;  // -1: the entry is empty
  int seg_b;
  int max_depth;  // the walk's depth limit, after limiting
  int pass_mask;
  int count;  // segments on the path; NOT_CONNECTED for a failure
  fix distance;
};

// The compressed place and motion of an object (23 bytes in demo files).
struct packed_position {
  int8_t orient[9];  // right.x, up.x, forward.x, right.y, up.y, ... forward.z
  int16_t pos[3];    // relative to the segment's corner 0, >> 10
  int16_t segment;
  int16_t vel[3];  // >> 12
};

extern uint8_t Trace_visited[MAX_SEGMENTS];
extern int Trace_depth;
// While set, find_point_segment gives up instead of searching every segment.
extern int No_exhaustive_point_search;
extern int Exhaustive_search_count;
extern int Point_search_fail_count;
// Segments on the path of the last find_connected_distance: 0 the same
// segment, 1 neighbours, else the path's count; NOT_CONNECTED when none.
extern int Connected_segment_distance;
extern distance_cache_entry Distance_cache[DISTANCE_CACHE_SIZE];
extern int Distance_cache_next;
extern fix Distance_cache_flush_time;

// Walks from the segment toward the point: the segment containing it, or -1.
int trace_segs(const vector* point, int segnum);
// The segment containing the point, walking from start (-1: search every
// segment at once); -1 when no segment holds it.
int find_point_segment(const vector* point, int start);
// Path length from a to b through sides whose pass flags share a bit with
// pass_mask, walking at most max_depth segments deep (above 62 is limited
// to 62; -1 means as deep as the path list holds). -1 when not connected.
fix find_connected_distance(const vector* p0, int seg0, const vector* p1, int seg1, int max_depth,
                            int pass_mask);
void distance_cache_clear();
// Caches a result longer than 80.0 (failures included) for its pair, depth
// and pass mask; a shorter one empties that pair's entry.
void distance_cache_add(int seg_a, int seg_b, int max_depth, int pass_mask, int count,
                        fix distance);
// Centre of side b minus centre of side a.
void segment_side_vector(const segment* seg, vector* out, int side_a, int side_b);
// Forward from side 5 to side 4, up from side 3 to side 1.
void segment_orientation(matrix* out, const segment* seg);
// A random point between the segment's centre and one of its corners.
void random_point_in_segment(vector* out, int segnum);
// Breadth-first depths (1 at start) of the segments whose byte is non-zero,
// written into those bytes; the greatest depth + 1 (1 when start is not
// allowed).
int number_segments_by_depth(int start, uint8_t depth[MAX_SEGMENTS]);
void object_pack_position(packed_position* out, const object* obj);
// The module's debug line (level 2).
void gameseg_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
