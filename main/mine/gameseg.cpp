// Point location and mine distances.
#include "main/mine/gameseg.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "main/game/gametime.h"
#include "support/console.h"

// Locates points in the mine and measures distances through it, with helpers for segment geometry,
// depth numbering and packed object positions. Point location goes depth-first from a hint segment
// towards the point, and may then fall back to scanning the segments in order. Path distance is a
// breadth-first search over passable sides, with longer results kept in a small ring of entries
// that expires by game time. Both searches work on shared globals, so neither may run concurrently
// with itself, and the path search also leaves its segment count in a global for the caller.
uint8_t Trace_visited[MAX_SEGMENTS];
int Trace_depth;
int No_exhaustive_point_search;
int Exhaustive_search_count;
int Point_search_fail_count;
int Connected_segment_distance;
distance_cache_entry Distance_cache[DISTANCE_CACHE_SIZE];
int Distance_cache_next;
fix Distance_cache_flush_time;

namespace {

constexpr fix CACHE_MIN_DISTANCE = 0x500000;  // 80.0: shorter paths are cheap to find again
constexpr fix CACHE_LIFETIME = 0x20000;       // 2.0 s
constexpr fix NOT_CONNECTED_DISTANCE = i2f(NOT_CONNECTED);

// Keeps 7 bits of fraction: 0.5 (0x8000) becomes 64. The clamp is needed because 1.0 would give
// 128, which an int8_t can't hold.
int8_t pack_orientation(fix x) {
  if (x >= F1_0) return 127;
  if (x <= -F1_0) return -127;
  return static_cast<int8_t>(x >> 9);
}

}  // namespace

void gameseg_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

// Recursive step of the point search. Trace_depth must be 0 on an outside call, as that alone
// clears the visited marks; each exit after the increment takes it back down.
int trace_segs(const vector* point, int segnum) {
  if (Trace_depth >= Num_segments) {
    console_print(LOG_DEBUG, "trace_segs: Segment not found\n");
    gameseg_log("trace_segs (gameseg): Error: infinite loop\n");
    return -1;
  }
  if (Trace_depth == 0) std::memset(Trace_visited, 0, sizeof Trace_visited);
  // Marks outlast a failed branch, so a dead end is tested once per search and loops of segments
  // end.
  if (Trace_visited[segnum]) return -1;
  Trace_visited[segnum] = 1;
  Trace_depth++;
  fix dist[MAX_SIDES_PER_SEGMENT];
  int mask = get_seg_dists(point, segnum, dist);
  // No side has the point behind it, so the point is in this segment.
  if (mask == 0) {
    Trace_depth--;
    return segnum;
  }
  const segment* seg = &Segment_table[segnum];
  for (;;) {
    // The side the point lies farthest behind goes first.
    int best = -1;
    fix best_dist = 0;
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      if ((mask & (1 << k)) && seg->children[k] >= 0 && dist[k] < best_dist) {
        best = k;
        best_dist = dist[k];
      }
    if (best == -1) {
      Trace_depth--;
      return -1;
    }
    // Only negative distances are chosen above, so 0 retires this side. If its branch fails, the
    // next pass takes the next farthest side.
    dist[best] = 0;
    int found = trace_segs(point, seg->children[best]);
    if (found >= 0) {
      Trace_depth--;
      return found;
    }
  }
}

// A start of -1 skips the trace. The trace can fail for a point that is in the mine, since it only
// crosses sides the point lies behind; the scan then returns the lowest-numbered segment holding
// it.
int find_point_segment(const vector* point, int start) {
  if (start != -1) {
    int found = trace_segs(point, start);
    if (found != -1) return found;
  }
  if (No_exhaustive_point_search) return -1;
  Exhaustive_search_count++;
  gameseg_log("Warning: doing exhaustive search to find point segment (%i times)\n",
              Exhaustive_search_count);
  for (int i = 0; i <= Highest_segment_index; i++) {
    segment_masks m;
    get_seg_masks(&m, point, i, 0);
    if (m.center_mask == 0) return i;
  }
  Point_search_fail_count++;
  gameseg_log("Warning: could not find point segment (%i times)\n", Point_search_fail_count);
  return -1;
}

void distance_cache_clear() {
  for (distance_cache_entry& e : Distance_cache) e.seg_a = -1;
  Distance_cache_next = 0;
}

// A long path overwrites the slot next in turn. A short one isn't stored, but ends an older entry
// for the same query so that its outdated distance is not found again.
void distance_cache_add(int seg_a, int seg_b, int max_depth, int pass_mask, int count,
                        fix distance) {
  if (distance > CACHE_MIN_DISTANCE) {
    Distance_cache[Distance_cache_next] = {seg_a, seg_b, max_depth, pass_mask, count, distance};
    Distance_cache_next = (Distance_cache_next + 1) % DISTANCE_CACHE_SIZE;
    return;
  }
  for (distance_cache_entry& e : Distance_cache)
    if (e.seg_a == seg_a && e.seg_b == seg_b && e.max_depth == max_depth &&
        e.pass_mask == pass_mask) {
      e.seg_a = -1;
      return;
    }
}

// Returns -1 when no path is found within max_depth. Neighbours and points in one segment get the
// straight distance, without touching the cache.
fix find_connected_distance(const vector* p0, int seg0, const vector* p1, int seg1, int max_depth,
                            int pass_mask) {
  if (max_depth > MAX_CONNECTED_DEPTH) {
    gameseg_log("Warning: In find_connected_distance, max_depth = %i, limited to %i\n", max_depth,
                MAX_CONNECTED_DEPTH);
    max_depth = MAX_CONNECTED_DEPTH;
  } else if (max_depth < 0) {
    // No limit: as deep as the path list can hold.
    max_depth = CONNECTED_PATH_MAX;
  }
  if (seg0 == seg1) {
    Connected_segment_distance = 0;
    return vec_distance_quick(p0, p1);
  }
  const segment* a = &Segment_table[seg0];
  const segment* b = &Segment_table[seg1];
  int k = find_connecting_side(a, b);
  if (k != -1 && (side_pass_flags(b, k) & pass_mask)) {
    Connected_segment_distance = 1;
    return vec_distance_quick(p0, p1);
  }
  // The second test catches a clock that has gone back, which would otherwise keep old entries
  // alive until it caught up.
  if (GameTime - Distance_cache_flush_time > CACHE_LIFETIME ||
      GameTime < Distance_cache_flush_time) {
    distance_cache_clear();
    Distance_cache_flush_time = GameTime;
  }
  // The match is on the ordered pair and the already limited depth, not on the points: a hit
  // returns the distance measured for the earlier p0 and p1.
  for (const distance_cache_entry& e : Distance_cache)
    if (e.seg_a == seg0 && e.seg_b == seg1 && e.max_depth == max_depth &&
        e.pass_mask == pass_mask) {
      Connected_segment_distance = e.count;
      return e.count == NOT_CONNECTED ? -1 : e.distance;
    }

  // Breadth-first from a; each queue entry remembers the entry it came from.
  struct queue_entry {
    int16_t source_entry;  // -1: reached from a
    int16_t target;
    int16_t depth;
  };
  // A segment is marked visited when queued, so it enters at most once and the queue can't
  // overflow.
  queue_entry queue[MAX_SEGMENTS];
  uint8_t visited[MAX_SEGMENTS];
  std::memset(visited, 0, static_cast<size_t>(Highest_segment_index + 1));
  visited[seg0] = 1;
  int head = 0, tail = 0;
  int current = seg0, current_entry = -1, depth = 0;
  bool failed = false;
  while (current != seg1) {
    const segment* seg = &Segment_table[current];
    for (int s = 0; s < MAX_SIDES_PER_SEGMENT && !failed; s++) {
      int child = seg->children[s];
      if (child < 0 || visited[child] || !(side_pass_flags(seg, s) & pass_mask)) continue;
      queue[tail++] = {static_cast<int16_t>(current_entry), static_cast<int16_t>(child),
                       static_cast<int16_t>(depth + 1)};
      visited[child] = 1;
      // Reaching the limit fails at once, even if this child is seg1. With max_depth 3, a found
      // path has at most 2 steps and so fills 3 centres.
      if (depth + 1 == max_depth) failed = true;
    }
    if (failed || head == tail) {
      failed = true;
      break;
    }
    current_entry = head;
    current = queue[head].target;
    depth = queue[head].depth;
    head++;
  }
  if (failed) {
    Connected_segment_distance = NOT_CONNECTED;
    distance_cache_add(seg0, seg1, max_depth, pass_mask, NOT_CONNECTED, NOT_CONNECTED_DISTANCE);
    return -1;
  }

  // Point 0 is b, the last point a; every segment between carries its centre.
  vector centres[CONNECTED_PATH_MAX];
  int n = 0;
  // Follows the source entries back from seg1, so the list comes out reversed.
  for (int e = current_entry; e != -1; e = queue[e].source_entry)
    segment_center_point(&centres[n++], &Segment_table[queue[e].target]);
  segment_center_point(&centres[n++], a);
  // Summed in 64 bits: a path longer than the fixed-point range is held to
  // its largest distance.
  int64_t sum =
      int64_t{vec_distance_quick(p1, &centres[1])} + vec_distance_quick(p0, &centres[n - 2]);
  // The end centres are left out, as p1 and p0 stand in for them. With n = 3 the two distances to
  // the middle centre are the whole sum and this loop doesn't run.
  for (int i = 1; i < n - 2; i++) sum += vec_distance_quick(&centres[i], &centres[i + 1]);
  const fix d = static_cast<fix>(std::min<int64_t>(sum, INT32_MAX));
  Connected_segment_distance = n;
  distance_cache_add(seg0, seg1, max_depth, pass_mask, n, d);
  return d;
}

// Vector from the centre of side_a to the centre of side_b: corner sums are subtracted, then
// scaled by 0x4000 (0.25) to make averages.
void segment_side_vector(const segment* seg, vector* out, int side_a, int side_b) {
  vector sa = {0, 0, 0}, sb = {0, 0, 0};
  for (int i = 0; i < 4; i++) {
    vec_add_to(&sa, &Mine_vertices[seg->verts[Side_corner_indices[side_a][i]]]);
    vec_add_to(&sb, &Mine_vertices[seg->verts[Side_corner_indices[side_b][i]]]);
  }
  vec_sub(out, &sb, &sa);
  vec_scale(out, 0x4000);
}

void segment_orientation(matrix* out, const segment* seg) {
  vector forward, up;
  segment_side_vector(seg, &forward, 5, 4);
  segment_side_vector(seg, &up, 3, 1);
  vector_to_matrix(out, &forward, &up, nullptr);
}

void random_point_in_segment(vector* out, int segnum) {
  const segment* seg = &Segment_table[segnum];
  vector c, e;
  segment_center_point(&c, seg);
  int corner = (rand_next() * MAX_VERTICES_PER_SEGMENT) >> 15;
  vec_sub(&e, &Mine_vertices[seg->verts[corner]], &c);
  // Read as a fix, a random value below 0x8000 is under 0.5, so the point stays less than halfway
  // from the centre to the corner.
  vec_scale(&e, rand_next());
  vec_add(out, &c, &e);
}

// On entry a 0 in depth bars a segment; reached ones are overwritten with their depth, and
// unreached ones keep their value. A chain of three gets 1, 2, 3 and returns 4.
int number_segments_by_depth(int start, uint8_t depth[MAX_SEGMENTS]) {
  if (depth[start] == 0) return 1;
  int16_t queue[MAX_SEGMENTS];
  // Needed because a nonzero depth can't tell a numbered segment from one still waiting.
  uint8_t entered[MAX_SEGMENTS];
  std::memset(entered, 0, sizeof entered);
  int head = 0, tail = 0;
  depth[start] = 1;
  entered[start] = 1;
  queue[tail++] = static_cast<int16_t>(start);
  int last = start;
  while (head < tail) {
    last = queue[head++];
    const segment* seg = &Segment_table[last];
    for (int16_t child : seg->children) {
      if (child < 0 || depth[child] == 0 || entered[child]) continue;
      entered[child] = 1;
      depth[child] = static_cast<uint8_t>(depth[last] + 1);
      queue[tail++] = child;
    }
  }
  // Breadth-first order makes the last segment taken the deepest.
  return depth[last] + 1;
}

void object_pack_position(packed_position* out, const object* obj) {
  const matrix& m = obj->orient;
  const fix elements[9] = {m.right.x,   m.up.x,    m.forward.x, m.right.y,  m.up.y,
                           m.forward.y, m.right.z, m.up.z,      m.forward.z};
  for (int i = 0; i < 9; i++) out->orient[i] = pack_orientation(elements[i]);
  const vector& corner = Mine_vertices[Segment_table[obj->segnum].verts[0]];
  // Positions are relative to the segment's first corner, in 1/64 units, so that they fit 16 bits:
  // an offset of 10.0 becomes 640. Unpacking needs the segment number and the same mine vertices.
  out->pos[0] = static_cast<int16_t>((obj->pos.x - corner.x) >> 10);
  out->pos[1] = static_cast<int16_t>((obj->pos.y - corner.y) >> 10);
  out->pos[2] = static_cast<int16_t>((obj->pos.z - corner.z) >> 10);
  out->segment = obj->segnum;
  const vector& v = obj->mtype.phys_info.velocity;
  // Velocity keeps 1/16 units: 5.0 becomes 80.
  out->vel[0] = static_cast<int16_t>(v.x >> 12);
  out->vel[1] = static_cast<int16_t>(v.y >> 12);
  out->vel[2] = static_cast<int16_t>(v.z >> 12);
}
