// The whole-level check: on the kit's levels the ship flies its route,
// stopping now and then; the robots notice it, follow it along paths and
// through doors, chase, hide, run and snipe, shoot at it, and none leaves
// the mine in 10,000 frames.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ai_fixture.h"

namespace {

using aifix::Harness;

constexpr int FRAMES = 10000;
constexpr fix SHIP_SPEED = 12 * F1_0;

class KitLevels : public Harness, public ::testing::WithParamInterface<const char*> {
 protected:
  // The ship's route: a path through every door from its start to the
  // segment farthest along the level.
  std::vector<path_point> route() {
    static path_point pts[MAX_POINT_SEGS];
    int16_t count = 0;
    path_build(Local_player_object, Local_player_object->segnum, -2, pts, &count, 400, 0, 0, -1,
               MAX_POINT_SEGS);
    return std::vector<path_point>(pts, pts + count);
  }
};

bool is_door(int seg, int side) {
  const int w = Segment_table[seg].sides[side].wall;
  return w >= 0 && w < Num_walls && Wall_table[w].type == WALL_TYPE_DOOR;
}

TEST_P(KitLevels, RobotsNoticeFollowThroughDoorsAndShootAndStayInTheMine) {
  kit_level(GetParam());
  // The ship takes no harm and holds every key.
  Player_records[0].flags |= PLAYER_FLAG_INVULNERABLE | PLAYER_FLAG_ALL_KEYS;
  const std::vector<path_point> way = route();
  ASSERT_GT(way.size(), 20u);
  // Flies 5 s, hovers 10 s; opens the doors it comes to.
  size_t leg = 0;
  fix along = 0;
  script_player([&] {
    const bool flying = (GameTime / (15 * F1_0)) % 1 == 0 && (GameTime % (15 * F1_0)) < 5 * F1_0;
    if (!flying || leg + 1 >= way.size()) return;
    const vector& a = way[leg].point;
    const vector& b = way[leg + 1].point;
    const fix length = vec_distance(&a, &b);
    along += fix_mul(SHIP_SPEED, Last_frame_time);
    while (along >= length && leg + 1 < way.size()) {
      along -= length;
      const int from = way[leg].segnum, to = way[leg + 1].segnum;
      const int side = find_connecting_side(&Segment_table[to], &Segment_table[from]);
      if (side != -1 && is_door(from, side)) {
        const wall& w = Wall_table[Segment_table[from].sides[side].wall];
        if (w.state == WALL_STATE_CLOSED && !(w.flags & WALL_FLAG_DOOR_LOCKED))
          door_start_opening(&Segment_table[from], side);
      }
      if (++leg + 1 >= way.size()) break;
    }
    const vector& p = way[leg].point;
    const vector& q = way[std::min(leg + 1, way.size() - 1)].point;
    const fix l = vec_distance(&p, &q);
    vector pos = p;
    if (l > 0) {
      vector d;
      vec_sub(&d, &q, &p);
      vec_scale_add_to(&pos, &d, fix_div(along, l));
    }
    const int seg = find_point_segment(&pos, Local_player_object->segnum);
    if (seg == -1) return;
    Local_player_object->pos = pos;
    if (seg != Local_player_object->segnum) object_relink(0, seg);
  });

  // Robots that made a path to the ship, that travelled at least three
  // segments while after it, that crossed a door's side.
  std::set<int> noticed, pathed, followed, through_doors;
  std::map<int, int> last_seg;
  std::map<int, std::set<int>> path_segments;
  std::set<int> modes;
  int shots = 0, outside = 0;
  std::set<int> seen_shots;
  for (int f = 0; f < FRAMES; f++) {
    frame();
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if (o.type == OBJECT_TYPE_WEAPON && o.ctype.laser_info.parent_type == OBJECT_TYPE_ROBOT &&
          seen_shots.insert(o.signature).second)
        shots++;
      if (o.type != OBJECT_TYPE_ROBOT || o.control_type != CONTROL_TYPE_AI) continue;
      const robot_ai_state& s = Robot_ai_state[i];
      modes.insert(s.mode);
      if (s.alert_level >= 3 || s.previous_visibility == 2) noticed.insert(o.signature);
      if (s.mode == AI_MODE_PATH && s.goal_segment == Ai_target_segment &&
          o.ctype.ai_info.path_length > 1)
        pathed.insert(o.signature);
      if (find_point_segment(&o.pos, o.segnum) == -1) outside++;
      const auto it = last_seg.find(o.signature);
      if (it != last_seg.end() && it->second != o.segnum) {
        const int side = find_connecting_side(&Segment_table[o.segnum], &Segment_table[it->second]);
        if (side != -1 && is_door(it->second, side)) through_doors.insert(o.signature);
        if ((s.mode == AI_MODE_PATH || s.mode == AI_MODE_CHASE) && noticed.count(o.signature)) {
          path_segments[o.signature].insert(o.segnum);
          if (path_segments[o.signature].size() >= 3) followed.insert(o.signature);
        }
      }
      last_seg[o.signature] = o.segnum;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GE(noticed.size(), 4u);
  EXPECT_GE(pathed.size(), 2u);
  EXPECT_GE(followed.size(), 3u);
  EXPECT_GE(through_doors.size(), 1u);
  EXPECT_GT(shots, 20);
  // They chase, get behind the ship, run from it and snipe.
  for (int mode : {AI_MODE_CHASE, AI_MODE_PATH, AI_MODE_BEHIND, AI_MODE_FLEE, AI_MODE_SNIPE_FIRE}) {
    EXPECT_TRUE(modes.count(mode)) << "mode " << mode;
  }
  EXPECT_GE(leg + 1, way.size() / 2) << "the ship got along its route";
}

INSTANTIATE_TEST_SUITE_P(Levels, KitLevels, ::testing::ValuesIn(kitfix::Kit_levels),
                         [](const auto& info) {
                           std::string name = std::string(info.param).substr(0, 7);
                           name[5] = '_';
                           return name;
                         });

}  // namespace
