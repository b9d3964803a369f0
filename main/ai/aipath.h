#pragma once
// Robot paths through the mine: lists of points, one per segment (with a
// point just past each side centre where a safe path bends), found by a
// breadth-first search through the sides the robot may pass. Every path
// lives in the one pool Point_segs, each robot owning one contiguous range
// (path_start, path length, walked from path_index by the path direction);
// paths are appended at Point_segs_next_free, compacted by a collection
// when the pool fills and all dropped when that is not enough.
#include <cstdint>

#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_POINT_SEGS = 2500;
// Installing a path that leaves more records used than this resets all.
inline constexpr int POINT_SEGS_RESET_LEVEL = 2440;
// A path's points and its index fit a signed byte.
inline constexpr int MAX_PATH_POINTS = 127;
// path_build's depth when asked for -1.
inline constexpr int PATH_DEFAULT_DEPTH = 30;
// The path makers' depth when asked for -1.
inline constexpr int PATH_MAKER_DEFAULT_DEPTH = 10;

struct path_point {
  int32_t segnum;
  vector point;
};

extern path_point Point_segs[MAX_POINT_SEGS];
// The first free record, 0..MAX_POINT_SEGS.
extern int Point_segs_next_free;
extern int Path_last_collection_frame;
extern int Path_last_trim_frame;

// A path from segment start toward end (-2: none, the search runs to the
// depth limit) into out, at most max_points points (the search's points
// beyond it are dropped from the end), *count the number written. Depth -1
// is 30. With random the side order is shuffled; with safety the side
// centres are inserted, and when the path would not fit the pool every
// path is reset and -1 returned. avoid_seg (-1 none) is never entered.
int path_build(object* obj, int start, int end, path_point* out, int16_t* count, int max_depth,
               int random, int safety, int avoid_seg, int max_points);
// The path makers: each builds at Point_segs_next_free and installs the
// path as the robot's. Depth -1 is 10.
void path_to_player(object* obj, int max_depth, int safety);
void path_to_segment(object* obj, int segnum, int max_depth, int safety);
void path_to_hide_segment(object* obj, int max_depth);
void path_random(object* obj, int length, int avoid_seg);
void path_random_same(object* obj, int length, int avoid_seg);
// The robot flies along its path; vec_to_target may be null.
void path_follow_frame(object* obj, int visibility, int previous_visibility,
                       const vector* vec_to_target);
// Every AI object loses its path; the pool keeps the morphing robots'.
void path_reset_all();
// Copies the paths of robots down to the front of the pool.
void path_collect_garbage();
// A collection or a reset when the pool is filling.
void path_check_pool();
// After repeated collisions: one point back, or back to the segment centre
// and home.
void ai_path_resume(object* obj);
// 1 when obj (null: the guide-bot's searches) may pass the wall on the side.
int ai_door_passable(const object* obj, int segnum, int sidenum);

// The search's steps, for the path makers and the guide-bot.
void path_shuffle_sides(int8_t order[6]);
// Inserts the point just past each side centre, then drops those where the
// path hardly bends; *count grows to at most 2 * count - 1 (the array must
// hold that many).
void insert_center_points(path_point* points, int16_t* count);
void path_pull_off_walls(path_point* points, int count, const object* obj, int random);
// Drops the first 0..2 points that the robot sees; the new count.
int path_trim_visible_start(const object* obj, path_point* points, int count);
void path_skip_point(object* obj, const path_point* goal);
void path_move_along(object* obj, const path_point* goal, int visibility,
                     const vector* vec_to_target);
// The module's debug line (level 2).
void path_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
