// Robot paths and the path pool.
#include "main/ai/aipath.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/render/frame.h"
#include "support/console.h"

// Finds routes through the segment graph, stores them for the robots and steers the robots along
// them. The routes share one pool: path_build writes a new one at the free index, install gives
// the range to the robot and moves the index on, and the range it had before is abandoned until
// path_collect_garbage closes the gap. Building, collecting and resetting can therefore move or
// drop a path, so robot_path has to be asked again after them. path_follow_frame is the per-frame
// entry, and it replaces paths that are lost, finished or unwanted.
path_point Point_segs[MAX_POINT_SEGS];
int Point_segs_next_free;
int Path_last_collection_frame;
int Path_last_trim_frame;

namespace {

constexpr int POOL_HALF = 1250;
constexpr int POOL_THREE_QUARTERS = 1875;
constexpr int POOL_NEARLY_FULL = 2470;
constexpr fix FAR_FROM_PLAYER = 200 * F1_0;

// A search's points: one per segment, and a side-centre point between each
// two.
path_point Build_points[2 * MAX_SEGMENTS];

// Accepts null, since path_build may run without an object.
bool is_companion(const object* obj) {
  return obj && obj->type == OBJECT_TYPE_ROBOT && ai_robot_info(obj)->companion;
}

int player_segment() { return Local_player_object->segnum; }

// The player's segment to avoid, or -1 while the robot is in it.
int avoid_player_segment(const object* obj) {
  return obj->segnum == player_segment() ? -1 : player_segment();
}

// A ray through the mine from a to b; its hit kind.
int cast(const vector* a, int segnum, const vector* b, fix radius, const object* own,
         int flags = 0) {
  const fvi_request q{
      a, b, segnum, radius, static_cast<int16_t>(own ? object_number(own) : -1), nullptr, flags};
  fvi_result hit;
  return fvi_find_intersection(&q, &hit);
}

// The robot's path as a range of the used pool, null when it has none.
path_point* robot_path(const object* obj) {
  // The result points into the pool and goes stale once a path is built or points are collected.
  const object_ai_control& ai = obj->ctype.ai_info;
  if (ai.path_start < 0 || ai.path_length <= 0 ||
      ai.path_start + ai.path_length > Point_segs_next_free)
    return nullptr;
  return &Point_segs[ai.path_start];
}

// Records a path maker may write at the free index.
int pool_room() { return std::min(MAX_POINT_SEGS - Point_segs_next_free, MAX_PATH_POINTS); }

// The path just built at the free index becomes the robot's; 1 when the
// pool then had to be reset.
bool install(object* obj, int count) {
  object_ai_control& ai = obj->ctype.ai_info;
  ai.path_start = static_cast<int16_t>(Point_segs_next_free);
  ai.path_length = static_cast<int16_t>(count);
  ai.path_index = 0;
  Point_segs_next_free += count;
  // The reset drops the new path with the others, and callers see this as a failure or by asking
  // robot_path again.
  if (Point_segs_next_free > POINT_SEGS_RESET_LEVEL) {
    path_reset_all();
    return true;
  }
  ai.flags[AI_FLAG_PATH_DIR] = 1;
  return false;
}

void drop_path(object* obj) {
  obj->ctype.ai_info.path_start = -1;
  obj->ctype.ai_info.path_length = 0;
}

int side_pass_flags(const segment& seg, int sidenum) {
  if (seg.children[sidenum] < 0) return 0;
  // The value has bit 1 set, the bit path_build tests for an open way.
  if (seg.sides[sidenum].wall == -1) return 5;
  return wall_doorway_flags(&seg, sidenum);
}

bool wall_hidden_closed(const wall& w) {
  // The clip number is checked before it indexes the animation table, as a wall may have none.
  return w.clip_num >= 0 && w.clip_num < Num_wall_anims &&
         (Wall_animations[w.clip_num].flags & WALL_ANIM_FLAG_HIDDEN) &&
         w.state == WALL_STATE_CLOSED;
}

int path_end_segment(const object* obj) {
  const object_ai_control& ai = obj->ctype.ai_info;
  const path_point* path = robot_path(obj);
  return path ? path[ai.path_length - 1].segnum : -1;
}

}  // namespace

void path_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void path_shuffle_sides(int8_t order[6]) {
  for (int i = 0; i < 6; i++) order[i] = static_cast<int8_t>(i);
  // The product shifted down by 15 runs from 0 to 5: the largest draw, 0x7fff, times 6 gives 5.
  for (int i = 0; i < 6; i++) std::swap(order[i], order[(rand_next() * 6) >> 15]);
}

// Judges a walled side by who asks. A player object passes any door, an ordinary robot needs a
// suitable type or behavior, and a companion, or a null object, goes through the longer list of
// rules below. The order of the tests matters, since the first one that applies settles the
// answer.
int ai_door_passable(const object* obj, int segnum, int sidenum) {
  const segment& seg = Segment_table[segnum];
  const int wn = seg.sides[sidenum].wall;
  // A side without a wall yields 0 here; path_build finds such sides open through side_pass_flags.
  if (seg.children[sidenum] < 0 || wn < 0 || wn >= Num_walls) return 0;
  const wall& w = Wall_table[wn];
  const uint32_t player_flags = Player_records[Player_num].flags;
  if (obj && obj->type == OBJECT_TYPE_PLAYER) return w.type == WALL_TYPE_DOOR;
  if (obj && !is_companion(obj)) {
    if (obj->type != OBJECT_TYPE_ROBOT) return 0;
    const int b = obj->ctype.ai_info.behavior;
    if (!(obj->id == ROBOT_ID_DOOR_OPENER || b == AI_BEHAVIOR_FLEE || b == AI_BEHAVIOR_SNIPE))
      return 0;
    if (w.keys == WALL_KEY_NONE)
      return w.type == WALL_TYPE_DOOR && !(w.flags & WALL_FLAG_DOOR_LOCKED);
    // A keyed wall opens to the robot only when the player holds one of its keys.
    return (player_flags & w.keys) != 0;
  }
  if (w.flags & WALL_FLAG_GUIDEBOT_BLOCKED) {
    if ((w.type == WALL_TYPE_DOOR && w.state == WALL_STATE_CLOSED) || w.type == WALL_TYPE_CLOSED ||
        (w.type == WALL_TYPE_ILLUSION && !(w.flags & WALL_FLAG_ILLUSION_OFF)))
      return 0;
  }
  // A coloured key settles the matter before type, trigger or lock are looked at.
  if (w.keys & (WALL_KEY_BLUE | WALL_KEY_RED | WALL_KEY_GOLD)) return (player_flags & w.keys) != 0;
  if (w.keys == WALL_KEY_NONE && w.type != WALL_TYPE_DOOR && w.type != WALL_TYPE_CLOSED) return 1;
  // A search without an object follows the mode of the live Guidebot, if there is one.
  const object* guide = obj;
  if (!guide && object_in_use(Guidebot_object) && is_companion(&Object_table[Guidebot_object]))
    guide = &Object_table[Guidebot_object];
  if (guide && Robot_ai_state[object_number(guide)].mode == AI_MODE_GUIDE_RETURN) {
    if (w.type == WALL_TYPE_CLOSED) return 0;
    // On the way back a door counts as passable unless it is both locked and closed.
    if (w.type == WALL_TYPE_DOOR)
      return !((w.flags & WALL_FLAG_DOOR_LOCKED) && w.state == WALL_STATE_CLOSED);
  }
  // A wall that a trigger controls may still open, so even a closed type passes here unless it is
  // a hidden door that is shut.
  if (w.controlling_trigger != -1) return !wall_hidden_closed(w);
  if (w.type == WALL_TYPE_CLOSED) return 0;
  return !wall_hidden_closed(w);
}

// A breadth-first search over the segments: it spreads from start, notes each segment's parent,
// then walks the parents back from the end. A goal that is out of reach or beyond the depth limit
// still gives a path, to a segment reached on the way, so a return of 0 does not mean the goal was
// reached. The work arrays are static, so calls must not overlap.
int path_build(object* obj, int start, int end, path_point* out, int16_t* count, int max_depth,
               int random, int safety, int avoid_seg, int max_points) {
  static uint8_t visited[MAX_SEGMENTS];
  static int16_t parent[MAX_SEGMENTS];
  static int16_t depth[MAX_SEGMENTS];
  static int16_t queue[MAX_SEGMENTS];
  if (max_depth == -1) max_depth = PATH_DEFAULT_DEPTH;
  const int player_seg = player_segment();
  // A fleeing robot overrides its caller: the sides are shuffled and the player's segment is
  // avoided.
  if (obj && obj->type == OBJECT_TYPE_ROBOT && obj->ctype.ai_info.behavior == AI_BEHAVIOR_FLEE) {
    random = 1;
    avoid_seg = player_seg;
  }
  // Only this array is cleared; parent and depth are read just for segments that the present
  // search has marked.
  std::fill(visited, visited + Highest_segment_index + 1, 0);
  // Marking the segment as visited keeps the search out of it. A start or end is exempt, or no
  // path could begin or finish there.
  if (avoid_seg >= 0 && avoid_seg <= Highest_segment_index && avoid_seg != start &&
      avoid_seg != end)
    visited[avoid_seg] = 1;
  int8_t order[6] = {0, 1, 2, 3, 4, 5};
  if (random) path_shuffle_sides(order);
  visited[start] = 1;
  parent[start] = -1;
  depth[start] = 0;
  // The goal asked for; `end` follows the depth limit until it is found.
  const int goal = end;
  bool goal_found = false;
  int head = 0, tail = 0;
  int segnum = start;
  while (segnum != end) {
    // Reshuffles before about a quarter of the segments, so that equal routes vary within one
    // search.
    if (random && rand_next() < 0x2000) path_shuffle_sides(order);
    const segment& seg = Segment_table[segnum];
    for (int i = 0; i < MAX_SIDES_PER_SEGMENT; i++) {
      const int side = order[i];
      const int child = seg.children[side];
      if (child < 0) continue;
      bool usable = (side_pass_flags(seg, side) & 1) || ai_door_passable(obj, segnum, side);
      // Beside an avoided player's segment a side is used only when the robot, at its own size,
      // has a clear line to the side's centre.
      if (usable && avoid_seg != -1 && avoid_seg == player_seg && obj &&
          (segnum == avoid_seg || child == avoid_seg)) {
        vector centre;
        side_center_point(&centre, &seg, side);
        usable = cast(&obj->pos, obj->segnum, &centre, obj->size, obj) == FVI_HIT_NONE;
      }
      if (!usable || visited[child]) continue;
      visited[child] = 1;
      parent[child] = static_cast<int16_t>(segnum);
      depth[child] = static_cast<int16_t>(depth[segnum] + 1);
      // A segment is marked when queued and so enters at most once, which keeps the queue within
      // its array.
      queue[tail++] = static_cast<int16_t>(child);
      // At the depth limit the search ends there, unless the goal is
      // already queued within it.
      if (child == goal) {
        if (depth[child] <= max_depth) {
          goal_found = true;
          end = child;
        }
      } else if (depth[child] == max_depth && !goal_found) {
        // Each new segment at the limit becomes the end, so the search stops at the last one
        // queued there. A goal of -2, as path_random passes, matches no segment and always leads
        // here or to an empty queue.
        end = child;
      }
    }
    if (head >= tail) {
      // With nothing left to search, the last segment queued is among the farthest reached; a
      // closed-in start gives a path of one point.
      end = tail > 0 ? queue[tail - 1] : start;
      break;
    }
    segnum = queue[head++];
  }
  // Walk back from the end to the start.
  int n = 0;
  // The first walk counts the points so that the second can fill the array from its back, leaving
  // them in order from start to end.
  for (int s = end; s != -1; s = parent[s]) n++;
  int k = n;
  for (int s = end; s != -1; s = parent[s]) {
    path_point& p = Build_points[--k];
    p.segnum = s;
    segment_center_point(&p.point, &Segment_table[s]);
  }
  int16_t built = static_cast<int16_t>(n);
  if (safety) {
    // An output array outside the pool has no offset to check and counts from 0.
    const int at = out >= Point_segs && out < Point_segs + MAX_POINT_SEGS
                       ? static_cast<int>(out - Point_segs)
                       : 0;
    // The insertion can nearly double the points, so room for twice the count is asked for before
    // it begins. Failure drops the paths of the AI robots, not just this one.
    if (at + 2 * built + 2 > MAX_POINT_SEGS) {
      path_log("Resetting all paths because of safety_flag.\n");
      *count = 0;
      path_reset_all();
      return -1;
    }
    insert_center_points(Build_points, &built);
  }
  if (is_companion(obj)) path_pull_off_walls(Build_points, built, obj, 0);
  // Bounded before anything reaches the caller's array.
  const int kept = std::clamp<int>(built, 0, std::max(max_points, 0));
  std::copy(Build_points, Build_points + kept, out);
  *count = static_cast<int16_t>(kept);
  return 0;
}

void insert_center_points(path_point* points, int16_t* count) {
  const int n = *count;
  if (n < 2) return;
  // Works from the back because the list spreads out in place: points 0, 1, 2 move to 0, 2, 4, and
  // going forward would overwrite point 2 before it was read.
  for (int i = n - 1; i >= 1; i--) {
    points[2 * i] = points[i];
    const segment& from = Segment_table[points[i - 1].segnum];
    const segment& to = Segment_table[points[2 * i].segnum];
    const int side = find_connecting_side(&to, &from);
    vector c;
    side_center_point(&c, &from, side >= 0 ? side : 0);
    const vector& prev = points[i - 1].point;
    path_point& mid = points[2 * i - 1];
    mid.segnum = points[2 * i].segnum;
    // Goes 1/16 of the way from the previous centre beyond the side, so that the point lies inside
    // the segment it names and not on the border.
    mid.point = {c.x - (prev.x - c.x) / 16, c.y - (prev.y - c.y) / 16, c.z - (prev.z - c.z) / 16};
    if (find_point_segment(&mid.point, mid.segnum) == -1) {
      path_log("Warning: point not in ANY segment in aipath.c/insert_center_points.\n");
      mid.point = c;
    }
  }
  const int total = 2 * n - 1;
  // Side-centre points where the path hardly bends are dropped.
  static bool drop[2 * MAX_SEGMENTS];
  for (int j = 0; j < total; j++) {
    drop[j] = false;
    if (!(j & 1) || j + 1 >= total) continue;
    vector a, b;
    vec_sub(&a, &points[j + 1].point, &points[j].point);
    vec_sub(&b, &points[j].point, &points[j - 1].point);
    const fix dot = vec_dot(&b, &a);
    // Drops the point when the cosine of the bend exceeds 8/9, a turn of less than about 27
    // degrees. Both lengths are multiplied in because the vectors are not unit.
    drop[j] = fix_mul(vec_magnitude(&a), vec_magnitude(&b)) < dot * 9 / 8;
  }
  int kept = 0;
  // Packed only after the test of each point, so that every test saw the full list.
  for (int j = 0; j < total; j++)
    if (!drop[j]) points[kept++] = points[j];
  *count = static_cast<int16_t>(kept);
}

void path_pull_off_walls(path_point* points, int count, const object* obj, int random) {
  if (count < 3) return;
  // Results are gathered apart, so each point is judged by its neighbours' original places and not
  // by moved ones.
  static vector moved[2 * MAX_SEGMENTS];
  const int n = std::min(count, 2 * MAX_SEGMENTS);
  for (int i = 0; i < n; i++) moved[i] = points[i].point;
  // The first and last points stay where they are.
  for (int i = 1; i < n - 1; i++) {
    const vector& p = points[i].point;
    const int seg = find_point_segment(&p, points[i].segnum);
    if (seg == -1) continue;
    vector a, b, dir;
    vec_normalized_dir_quick(&a, &p, &points[i - 1].point);
    vec_normalized_dir_quick(&b, &points[i + 1].point, &p);
    // At a real bend the two cross products give a direction in the plane of the bend, square to
    // the line between the neighbours and away from it. A nearly straight stretch has no such
    // plane and gets an axis direction below.
    if (std::abs(vec_dot(&a, &b)) <= F1_0 * 3 / 4) {
      vector span, bend;
      vec_sub(&span, &points[i + 1].point, &points[i - 1].point);
      vec_cross(&bend, &a, &b);
      vec_cross(&dir, &span, &bend);
    } else {
      fix r1 = 0, r2 = 0;
      if (random) {
        r1 = (rand_next() - 0x4000) / 2;
        r2 = (rand_next() - 0x4000) / 2;
      }
      const fix lead = std::abs(r1) + std::abs(r2) + F1_0;
      // The leading component exceeds the other two together, so the vector is never zero. Its
      // axis is z unless the path itself runs largely along z, in which case it is x.
      dir = std::abs(b.z) < F1_0 / 2 ? vector{r1, r2, lead} : vector{lead, r1, r2};
    }
    vec_normalize_quick(&dir);
    const segment& s = Segment_table[seg];
    // A quarter of the distance between two of the segment's corners, at most 10 units, keeps the
    // shift in proportion to the room.
    const fix reach = std::min(
        vec_distance(&Mine_vertices[s.verts[0]], &Mine_vertices[s.verts[6]]) / 4, 10 * F1_0);
    vector target;
    vec_scale_add(&target, &p, &dir, reach);
    bool clear = false;
    for (int tries = 0; tries < 3; tries++) {
      const fvi_request q{
          &p, &target, seg, obj->size, static_cast<int16_t>(object_number(obj)), nullptr, 0};
      fvi_result hit;
      if (fvi_find_intersection(&q, &hit) == FVI_HIT_NONE) {
        clear = true;
        break;
      }
      // After a hit, tries halfway between the point and the obstacle; three blocked tries leave
      // the point alone.
      vec_average(&target, &hit.hit_point, &p);
    }
    // The moved point must remain in the same segment, or the segment number stored with it would
    // be wrong.
    if (clear && find_point_segment(&target, seg) == seg) moved[i] = target;
  }
  for (int i = 0; i < n; i++) points[i].point = moved[i];
}

int path_trim_visible_start(const object* obj, path_point* points, int count) {
  if (count <= 4) return count;
  if (is_companion(obj)) {
    // A companion's path is trimmed at most once a frame, and the frame number is shared by all
    // companions.
    if (Path_last_trim_frame == Frames_rendered) return count;
    Path_last_trim_frame = Frames_rendered;
  }
  int drop = 0;
  // Up to two leading points that the robot can reach in a straight line at its own size are
  // dropped, so it need not return to its segment's centre first. With more than four points at
  // least three remain.
  while (drop < 2 &&
         cast(&obj->pos, obj->segnum, &points[drop].point, obj->size, obj) == FVI_HIT_NONE)
    drop++;
  if (drop > 0)
    std::memmove(points, points + drop, static_cast<size_t>(count - drop) * sizeof(path_point));
  return count - drop;
}

namespace {

// Builds a path from the robot's segment to `goal` at the free index and
// installs it, first trimmed of the start the robot sees when `trim` is
// set; false when the safety check failed or the pool had to be reset.
bool make_path(object* obj, int goal, int max_depth, int safety, bool trim) {
  path_point* out = &Point_segs[Point_segs_next_free];
  int16_t count;
  if (path_build(obj, obj->segnum, goal, out, &count,
                 max_depth == -1 ? PATH_MAKER_DEFAULT_DEPTH : max_depth, 1, safety, -1,
                 pool_room()) == -1) {
    // path_reset_all passes over objects that are not under AI control, so this robot's path is
    // dropped here as well.
    drop_path(obj);
    return false;
  }
  // Must come before install, which moves the free index by the count; points cut off later would
  // take up pool room until a collection.
  if (trim) count = static_cast<int16_t>(path_trim_visible_start(obj, out, count));
  return !install(obj, count);
}

}  // namespace

void path_to_player(object* obj, int max_depth, int safety) {
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  s.player_seen_time = GameTime;
  s.goal_segment = Ai_target_segment;
  if (Ai_target_segment != -1) {
    // On failure the mode and the alert level stay as they were, and the robot has no path.
    if (!make_path(obj, Ai_target_segment, max_depth, safety, true)) return;
    s.mode = AI_MODE_PATH;
    s.alert_level = 0;
  }
  // Runs after the new path is installed: a collection keeps installed ranges only and would lose
  // points that still lie beyond the free index.
  path_check_pool();
}

// Unlike the other path makers this leaves the mode alone, so the caller has to choose one.
void path_to_segment(object* obj, int segnum, int max_depth, int safety) {
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  s.player_seen_time = GameTime;
  s.goal_segment = segnum;
  if (segnum != -1) {
    if (!make_path(obj, segnum, max_depth, safety, false)) return;
    s.alert_level = 0;
  }
  path_check_pool();
}

void path_to_hide_segment(object* obj, int max_depth) {
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  s.player_seen_time = GameTime;
  const int hide = obj->ctype.ai_info.hide_segment;
  // A hide segment outside the mine leaves the present path and mode untouched.
  if (hide >= 0 && hide <= Highest_segment_index) {
    if (!make_path(obj, hide, max_depth, 1, true)) return;
    s.mode = AI_MODE_PATH;
    s.alert_level = 0;
  }
  path_check_pool();
}

// Wanders to a segment about length steps away. The mode becomes AI_MODE_PATH whatever it was, so
// callers that need another must set it afterwards.
void path_random(object* obj, int length, int avoid_seg) {
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  object_ai_control& ai = obj->ctype.ai_info;
  int16_t count;
  // Without the safety check the search cannot fail.
  path_build(obj, obj->segnum, -2, &Point_segs[Point_segs_next_free], &count, length, 1, 0,
             avoid_seg, pool_room());
  install(obj, count);
  s.mode = AI_MODE_PATH;
  // The install may have reset the pool, hence the second test. A robot that had its target in
  // view gets its points shifted at random, which makes its route less regular.
  if (s.previous_visibility != 0 && robot_path(obj))
    path_pull_off_walls(robot_path(obj), ai.path_length, obj, 1);
  path_check_pool();
}

void path_random_same(object* obj, int length, int avoid_seg) {
  path_random(obj, length, avoid_seg);
}

// Puts the robot on the goal point at once and moves the index on, the cheap travel of robots far
// from the player. At the ends the path is walked back: with 5 points, index 4 is followed by 3
// and a direction of -1. A station robot heads for its hide segment instead and is not moved in
// that call.
void path_skip_point(object* obj, const path_point* goal) {
  object_ai_control& ai = obj->ctype.ai_info;
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  if (ai.path_length <= 1) return;
  const bool station = ai.behavior == AI_BEHAVIOR_STATION;
  if (ai.path_index <= 0) {
    if (station) {
      path_to_hide_segment(obj, 15);
      return;
    }
    ai.path_index = 1;
    ai.flags[AI_FLAG_PATH_DIR] = 1;
  } else if (ai.path_index < ai.path_length - 1) {
    ai.path_index = static_cast<int8_t>(ai.path_index + ai.flags[AI_FLAG_PATH_DIR]);
  } else {
    if (station) {
      path_to_hide_segment(obj, 15);
      if (ai.path_length == 0) s.mode = AI_MODE_STILL;
      return;
    }
    ai.flags[AI_FLAG_PATH_DIR] = -1;
    ai.path_index = static_cast<int8_t>(ai.path_length - 2);
  }
  const int n = object_number(obj);
  // The position is written first and the segment looked up from it. When none is found, the robot
  // goes to the centre of the segment it is still linked to.
  obj->pos = goal->point;
  const int seg = object_find_segment(obj);
  if (seg != goal->segnum)
    path_log("Object #%i goal supposed to be in segment #%i, but in segment #%i\n", n, goal->segnum,
             seg);
  if (seg == -1)
    segment_center_point(&obj->pos, &Segment_table[obj->segnum]);
  else if (seg != obj->segnum)
    object_relink(n, seg);
}

void path_move_along(object* obj, const path_point* goal, int visibility,
                     const vector* vec_to_target) {
  const object_ai_control& ai = obj->ctype.ai_info;
  const robot_info* r = ai_robot_info(obj);
  const robot_ai_state& s = Robot_ai_state[object_number(obj)];
  const bool sniper = ai.behavior == AI_BEHAVIOR_SNIPE;
  fix m = r->max_speed[Skill_level];
  // A fleeing robot or a sniper may travel at one and a half times its type's speed.
  if (s.mode == AI_MODE_FLEE || sniper) m = m * 3 / 2;
  vector d, u = Zero_vector, f = obj->orient.forward;
  vec_normalized_dir_quick(&d, &goal->point, &obj->pos);
  vec_copy_normalize_quick(&u, &obj->mtype.phys_info.velocity);
  vec_normalize_quick(&f);
  fix c = vec_dot(&d, &f);
  // Facing almost straight away from the goal, the old motion is dropped for the goal's direction.
  // Otherwise half the goal's direction is blended in, which rounds off corners.
  if (c < -0xf000) {
    u = d;
  } else {
    u.x += d.x / 2;
    u.y += d.y / 2;
    u.z += d.z / 2;
  }
  vec_normalize_quick(&u);
  // Speed follows the cosine to the goal, so a robot slows down until it has turned. Facing away
  // it keeps a quarter of the value: -0.8 becomes 0.2.
  if (c < 0) c = -(c / 4);
  // A sniper slows less in turns: 0.2 becomes 0.6.
  if (sniper && c < F1_0 / 2) c = (c + F1_0) / 2;
  vec_copy_scale(&obj->mtype.phys_info.velocity, &u, fix_mul(m, c));
  if (s.mode == AI_MODE_FLEE || r->companion || sniper) {
    // These robots turn at half the top level's time, whatever the skill.
    const fix t = r->turn_time[NUM_SKILL_LEVELS - 1] / 2;
    if (s.mode == AI_MODE_SNIPE_RETREAT_PATH) {
      // In a retreat the robot keeps facing a target it sees; without one it faces backward along
      // its way.
      if (visibility && vec_to_target) {
        ai_turn_towards_vector(vec_to_target, obj, t);
      } else {
        vector away = d;
        vec_scale(&away, -F1_0);
        ai_turn_towards_vector(&away, obj, t);
      }
    } else {
      ai_turn_towards_vector(&d, obj, t);
    }
  } else {
    ai_turn_towards_vector(&d, obj, r->turn_time[Skill_level]);
  }
}

void path_follow_frame(object* obj, int visibility, int previous_visibility,
                       const vector* vec_to_target) {
  object_ai_control& ai = obj->ctype.ai_info;
  robot_ai_state& s = Robot_ai_state[object_number(obj)];
  const robot_info* r = ai_robot_info(obj);
  const int n = object_number(obj);
  // A range outside the used pool (a level's, or one the pool lost) is no
  // path.
  if (!robot_path(obj)) {
    // path_random changes the mode, so fleeing is saved and put back.
    const int mode = s.mode;
    path_random(obj, 5, -1);
    if (mode == AI_MODE_FLEE) s.mode = AI_MODE_FLEE;
  }
  // Fewer than two points give nothing to follow. Snipers and fleeing robots get a new route, a
  // companion carries on with what it has, and others stop.
  if (ai.path_length < 2) {
    if (ai.behavior == AI_BEHAVIOR_SNIPE || s.mode == AI_MODE_FLEE) {
      const bool snipe = ai.behavior == AI_BEHAVIOR_SNIPE;
      path_random(obj, 7, avoid_player_segment(obj));
      s.mode = snipe ? (r->thief ? AI_MODE_THIEF_APPROACH : AI_MODE_SNIPE_FIRE) : AI_MODE_FLEE;
    } else if (!r->companion) {
      s.mode = AI_MODE_STILL;
      ai.path_length = 0;
      return;
    }
  }
  if (!robot_path(obj)) return;
  // The index may lie one step outside the path after a frame that reached its end, so it is
  // clamped for reading.
  auto current = [&]() -> path_point& {
    return Point_segs[ai.path_start + std::clamp<int>(ai.path_index, 0, ai.path_length - 1)];
  };
  // Taken as a copy, since the calls below can move points within the pool.
  path_point g = current();
  fix e = vec_distance_quick(&obj->pos, &g.point);

  // While the player is dying the distance is taken from the viewer object.
  const object* ref = Player_dying ? Viewer_object : Local_player_object;
  if (vec_distance_quick(&obj->pos, &ref->pos) > FAR_FROM_PLAYER && visibility == 0 &&
      previous_visibility == 0 && ai_single_player()) {
    if (e < 2 * F1_0) {
      path_skip_point(obj, &g);
      return;
    }
    if (!r->companion && !r->thief) {
      const fix step = fix_mul(Last_frame_time, r->max_speed[Skill_level]) / 2;
      // Stands in for real flight by jumping at random moments. At speed 32 and a frame of 1/32
      // second the step is 0.5; with 20 units to go the ratio is 0.025 against a draw of up to
      // 0.25, a chance of one in ten. The first comparison also keeps 0 out of the division.
      if (e > step && !(fix_div(step, e) > rand_next() / 2)) return;
      path_skip_point(obj, &g);
      return;
    }
  }

  if (s.mode == AI_MODE_FLEE) {
    // A fleeing robot that neither sees the player nor is alert coasts to a halt and saves its
    // path for later.
    if (visibility == 0 && s.alert_level == 0) {
      vec_scale(&obj->mtype.phys_info.velocity, std::max(F1_0 - Last_frame_time / 2, F1_0 / 2));
      return;
    }
    // Each robot looks ahead on one frame in eight, staggered by object number, because the scan
    // covers the rest of its path.
    if ((Frames_rendered & 7) == (n & 7)) {
      for (int k = std::max<int>(ai.path_index, 0); k < ai.path_length; k++) {
        if (Point_segs[ai.path_start + k].segnum == player_segment()) {
          path_random(obj, 7, avoid_player_segment(obj));
          s.mode = AI_MODE_FLEE;
          break;
        }
      }
      if (visibility != 0) {
        // One second of alert keeps the robot running for a while after it loses sight of the
        // player.
        s.alert_level = 1;
        s.alert_timer = F1_0;
      }
    }
    if (!robot_path(obj)) return;
  }

  if (ai.path_index < 0) {
    ai.path_index = 0;
  } else if (ai.path_index >= ai.path_length) {
    // A fleeing robot past its last point needs a new route; others return to the last point.
    if (s.mode == AI_MODE_FLEE) {
      path_random(obj, 7, player_segment());
      if (!robot_path(obj)) return;
    } else {
      ai.path_index = static_cast<int8_t>(ai.path_length - 1);
    }
  }

  g = current();
  e = vec_distance_quick(&obj->pos, &g.point);
  const int first_index = ai.path_index;
  const int first_dir = ai.flags[AI_FLAG_PATH_DIR];
  // The reach grows with speed so that a fast robot does not overshoot: at 60 units a second and
  // 1/30 second a frame it is 2 * (2 + 1) = 6 units.
  const fix near =
      2 * (fix_mul(vec_magnitude_quick(&obj->mtype.phys_info.velocity), Last_frame_time) + F1_0);
  bool at_end = false;
  while (e < near) {
    const int next = ai.path_index + ai.flags[AI_FLAG_PATH_DIR];
    if (next < 0 || next >= ai.path_length) {
      // The index is left outside the path on purpose: the last branch below tells by it which end
      // was reached.
      ai.path_index = static_cast<int8_t>(next);
      at_end = true;
      break;
    }
    ai.path_index = static_cast<int8_t>(next);
    g = current();
    e = vec_distance_quick(&obj->pos, &g.point);
    // Ends a loop that makes no progress: with a direction of 0 the index would stay the same for
    // good.
    if (ai.path_index == first_index && ai.flags[AI_FLAG_PATH_DIR] == first_dir) {
      path_to_player(obj, 3, 1);
      break;
    }
  }

  if (at_end) {
    if (r->companion && Escort_ordered_goal == ESCORT_GOAL_SCRAM) {
      if (visibility == 0) {
        s.mode = AI_MODE_IDLE;
        obj->mtype.phys_info.velocity = Zero_vector;
        obj->mtype.phys_info.rotvel = Zero_vector;
        return;
      }
      path_random(obj, (rand_next() + 1) * 16, -1);
      // The start does not move here, so the points cut from the count stay in the pool until the
      // next collection.
      if (path_point* path = robot_path(obj))
        ai.path_length = static_cast<int16_t>(path_trim_visible_start(obj, path, ai.path_length));
      s.mode = AI_MODE_IDLE;
      return;
    }
    if (ai.behavior == AI_BEHAVIOR_PATROL) {
      path_random(obj, 10, player_segment());
    } else if (ai.behavior == AI_BEHAVIOR_STATION) {
      path_to_hide_segment(obj, 15);
      if (!(robot_path(obj) && path_end_segment(obj) == ai.hide_segment)) s.mode = AI_MODE_STILL;
      return;
    } else if (s.mode == AI_MODE_PATH) {
      path_to_player(obj, 10, 1);
      if (!(robot_path(obj) && path_end_segment(obj) == ai.hide_segment)) {
        s.mode = AI_MODE_STILL;
        return;
      }
    } else if (s.mode == AI_MODE_FLEE) {
      path_random(obj, 7, player_segment());
      // The first attempt may have filled the pool and caused a reset, which leaves room for a
      // second. If that fails as well, the robot gives up fleeing.
      if (!robot_path(obj)) path_random(obj, 7, player_segment());
      if (!robot_path(obj)) {
        ai.behavior = AI_BEHAVIOR_NORMAL;
        s.mode = AI_MODE_STILL;
        return;
      }
      s.mode = AI_MODE_FLEE;
    } else {
      // Picks the end opposite to the one just passed: with 6 points, an index of 6 gives 0 and an
      // index of -1 gives 5.
      const int end_index =
          ai.path_index <= std::abs(ai.path_index - ai.path_length) ? ai.path_length - 1 : 0;
      const vector& end_point = Point_segs[ai.path_start + end_index].point;
      // With a wall between, the robot turns round and walks the path back; the step returns the
      // index into range. With a clear way it goes straight to the other end and keeps its
      // direction, which makes a loop.
      if (cast(&obj->pos, obj->segnum, &end_point, obj->size, obj) == FVI_HIT_WALL) {
        ai.flags[AI_FLAG_PATH_DIR] = static_cast<int8_t>(-ai.flags[AI_FLAG_PATH_DIR]);
        ai.path_index = static_cast<int8_t>(ai.path_index + ai.flags[AI_FLAG_PATH_DIR]);
      } else {
        ai.path_index = static_cast<int8_t>(end_index);
      }
    }
  }
  if (!robot_path(obj)) return;
  g = current();
  path_move_along(obj, &g, visibility, vec_to_target);
}

void ai_path_resume(object* obj) {
  object_ai_control& ai = obj->ctype.ai_info;
  // About three times in four a station robot adopts its present segment as its post instead of
  // travelling back.
  if (ai.behavior == AI_BEHAVIOR_STATION && !ai_robot_info(obj)->companion &&
      rand_next() > 0x2000) {
    ai.hide_segment = obj->segnum;
    Robot_ai_state[object_number(obj)].mode = AI_MODE_STILL;
    path_log("Note: Bashing hide segment of robot %i to current segment because he's lost.\n",
             object_number(obj));
  }
  // Steps back to the point before the current one: index 3 with direction 1 becomes 2. Off either
  // end, the robot is centred and routed to its hide segment.
  const int i = ai.path_index - ai.flags[AI_FLAG_PATH_DIR];
  if (i >= 0 && i < ai.path_length) {
    ai.path_index = static_cast<int8_t>(i);
  } else {
    ai_move_towards_segment_center(obj);
    path_to_hide_segment(obj, 15);
  }
}

// Slides the paths in use down to the start of the pool and sets the free index behind them. Path
// starts change, so a pointer into the pool must not be kept across this call.
void path_collect_garbage() {
  Path_last_collection_frame = Frames_rendered;
  struct entry {
    int start, objnum;
  };
  static entry list[MAX_OBJECTS];
  int count = 0;
  for (int i = 0; i <= Highest_object_index; i++) {
    object& o = Object_table[i];
    // Robots still morphing keep their paths as well.
    if (o.type != OBJECT_TYPE_ROBOT ||
        (o.control_type != CONTROL_TYPE_AI && o.control_type != CONTROL_TYPE_MORPH))
      continue;
    object_ai_control& ai = o.ctype.ai_info;
    if (ai.path_length == 0) continue;
    // A range outside the used pool holds no path to keep.
    if (ai.path_start < 0 || ai.path_length < 0 ||
        ai.path_start + ai.path_length > Point_segs_next_free) {
      ai.path_start = -1;
      ai.path_length = 0;
      continue;
    }
    list[count++] = {ai.path_start, i};
  }
  // The order by start is essential: each path then moves down or stays, and never lands on one
  // that has yet to be moved. Paths at 0 to 9 and 40 to 49 end up at 0 to 9 and 10 to 19, with the
  // free index at 20.
  std::stable_sort(list, list + count,
                   [](const entry& a, const entry& b) { return a.start < b.start; });
  int free = 0;
  for (int k = 0; k < count; k++) {
    object_ai_control& ai = Object_table[list[k].objnum].ctype.ai_info;
    std::memmove(&Point_segs[free], &Point_segs[ai.path_start],
                 static_cast<size_t>(ai.path_length) * sizeof(path_point));
    ai.path_start = static_cast<int16_t>(free);
    free += ai.path_length;
  }
  Point_segs_next_free = free;
}

void path_reset_all() {
  for (int i = 0; i <= Highest_object_index; i++) {
    object& o = Object_table[i];
    // Paths of morphing robots survive the reset and are packed by the collection that follows.
    if (o.control_type == CONTROL_TYPE_AI) drop_path(&o);
  }
  path_collect_garbage();
}

// Collects more eagerly as the pool fills. Up to 1250 points nothing happens, up to 1875 a
// collection may come after more than 256 frames, and up to 2470 after more than 16. Beyond that
// it runs at once, unless one ran on this frame or the last.
void path_check_pool() {
  const int used = Point_segs_next_free;
  const int since = Frames_rendered - Path_last_collection_frame;
  if (used <= POOL_HALF) return;
  if (used <= POOL_THREE_QUARTERS) {
    if (since > 256) path_collect_garbage();
  } else if (used <= POOL_NEARLY_FULL) {
    if (since > 16) path_collect_garbage();
  } else if (since > 1) {
    path_log("Warning: Almost full garbage collection being performed: ");
    path_collect_garbage();
    path_log("Free records = %i/%i\n", MAX_POINT_SEGS - used, MAX_POINT_SEGS);
  } else {
    // A collection a moment ago did not free enough, so the AI robots give up their paths and must
    // build new ones.
    path_reset_all();
    path_log("Warning: Resetting all paths.  Point_segs buffer nearly exhausted.\n");
  }
}
