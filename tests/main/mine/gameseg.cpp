// Point location and mine distances.
#include "main/mine/gameseg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "main/game/gametime.h"
#include "main/mine/wall.h"
#include "mine_builder.h"

namespace {

using minebuild::EDGE;

vector centre_of(int segnum) {
  vector c;
  segment_center_point(&c, &Segment_table[segnum]);
  return c;
}

class PointLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    No_exhaustive_point_search = 0;
    Exhaustive_search_count = 0;
    Point_search_fail_count = 0;
  }
};

TEST_F(PointLocation, FromEverySegmentOfTheGrid) {
  minebuild::grid(8).install();
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> which(0, Highest_segment_index);
  for (int start = 0; start <= Highest_segment_index; start++) {
    for (int i = 0; i < 3; i++) {
      int target = i == 0 ? start : which(rng);
      vector p;
      random_point_in_segment(&p, target);
      ASSERT_EQ(find_point_segment(&p, start), target) << "from " << start;
      ASSERT_EQ(Trace_depth, 0);
    }
  }
  EXPECT_EQ(Exhaustive_search_count, 0) << "every walk found its segment";
}

TEST_F(PointLocation, WalkAroundACornerOfTheJunction) {
  // From the end of the branch to the far end of the corridor the straight
  // line leaves the mine: the walk goes by the sides the point lies behind.
  minebuild::t_junction().install();
  for (int start = 0; start <= Highest_segment_index; start++)
    for (int target = 0; target <= Highest_segment_index; target++) {
      vector p = centre_of(target);
      EXPECT_EQ(find_point_segment(&p, start), target) << start << " -> " << target;
    }
  EXPECT_EQ(Exhaustive_search_count, 0);
}

TEST_F(PointLocation, PointOutsideTheMineSearchesEverythingThenFails) {
  minebuild::t_junction().install();
  vector inside = centre_of(3);
  // Just across the side between segments 0 and 1: one step.
  vector across = {EDGE / 2, EDGE / 2, -EDGE - 300};
  EXPECT_EQ(find_point_segment(&across, 0), 1);
  EXPECT_EQ(find_point_segment(&inside, -1), 3);
  EXPECT_EQ(Exhaustive_search_count, 1);
  vector outside = {-i2f(50), EDGE / 2, -EDGE / 2};
  EXPECT_EQ(find_point_segment(&outside, 0), -1);
  EXPECT_EQ(Exhaustive_search_count, 2);
  EXPECT_EQ(Point_search_fail_count, 1);
  No_exhaustive_point_search = 1;
  EXPECT_EQ(find_point_segment(&outside, 0), -1);
  EXPECT_EQ(find_point_segment(&inside, -1), -1);
  EXPECT_EQ(Exhaustive_search_count, 2);
  EXPECT_EQ(Point_search_fail_count, 1);
  // A point in a segment the walk cannot reach through neighbours: a
  // second mine part without a link.
  No_exhaustive_point_search = 0;
  minebuild::Mine m = minebuild::corridor(2);
  m.box(i2f(100), 0, 0, i2f(120), EDGE, EDGE);
  m.install();
  vector far = centre_of(2);
  EXPECT_EQ(find_point_segment(&far, 0), 2);
  EXPECT_EQ(Exhaustive_search_count, 3);
}

class ConnectedDistance : public ::testing::Test {
 protected:
  void SetUp() override {
    GameTime = 0;
    Distance_cache_flush_time = 0;
    distance_cache_clear();
  }
};

// The path through the centres of the corridor from segment a to b, from
// and to the given points.
fix corridor_distance(const vector& pa, int a, const vector& pb, int b) {
  fix d = 0;
  int step = b > a ? 1 : -1;
  vector prev = pa;
  for (int s = a + step; s != b; s += step) {
    vector c = centre_of(s);
    d += vec_distance_quick(&prev, &c);
    prev = c;
  }
  return d + vec_distance_quick(&prev, &pb);
}

TEST_F(ConnectedDistance, AlongCorridorAndThroughJunction) {
  minebuild::t_junction().install();
  vector a = centre_of(0), b = centre_of(0);
  b.x += 100;
  EXPECT_EQ(find_connected_distance(&a, 0, &b, 0, 30, PASS_FLAG_FLY), vec_distance_quick(&a, &b));
  EXPECT_EQ(Connected_segment_distance, 0);
  vector c1 = centre_of(1);
  EXPECT_EQ(find_connected_distance(&a, 0, &c1, 1, 30, PASS_FLAG_FLY), vec_distance_quick(&a, &c1));
  EXPECT_EQ(Connected_segment_distance, 1);
  vector c4 = centre_of(4);
  EXPECT_EQ(find_connected_distance(&a, 0, &c4, 4, 30, PASS_FLAG_FLY),
            corridor_distance(a, 0, c4, 4));
  EXPECT_EQ(Connected_segment_distance, 5);
  // 0 -> 7 goes 0, 1, 2, 5, 6, 7.
  vector c7 = centre_of(7);
  const int path[] = {1, 2, 5, 6};
  fix want = vec_distance_quick(&a, &c1);
  for (int i = 0; i + 1 < 4; i++) {
    vector x = centre_of(path[i]), y = centre_of(path[i + 1]);
    want += vec_distance_quick(&x, &y);
  }
  vector c6 = centre_of(6);
  want += vec_distance_quick(&c6, &c7);
  EXPECT_EQ(find_connected_distance(&a, 0, &c7, 7, 30, PASS_FLAG_FLY), want);
  EXPECT_EQ(Connected_segment_distance, 6);
}

TEST_F(ConnectedDistance, ClosedDoorsBlockFlyingButNotSeeingWhenTransparent) {
  minebuild::corridor(6).install();
  minebuild::add_door(2, 5, WALL_TYPE_DOOR);
  vector a = centre_of(0), b = centre_of(5);
  EXPECT_EQ(find_connected_distance(&a, 0, &b, 5, 30, PASS_FLAG_FLY), -1);
  EXPECT_EQ(Connected_segment_distance, NOT_CONNECTED);
  // A door that is opened lets the same walk through (a new pass mask is a
  // new cache key, so the failure above does not answer it).
  Wall_table[0].flags = Wall_table[1].flags = WALL_FLAG_DOOR_OPENED;
  EXPECT_EQ(find_connected_distance(&a, 0, &b, 5, 30, PASS_FLAG_FLY | PASS_FLAG_SEE_PAST),
            corridor_distance(a, 0, b, 5));
  // The neighbouring shortcut obeys the door too.
  Wall_table[0].flags = Wall_table[1].flags = 0;
  vector c2 = centre_of(2), c3 = centre_of(3);
  EXPECT_EQ(find_connected_distance(&c2, 2, &c3, 3, 30, PASS_FLAG_FLY), -1);
}

TEST_F(ConnectedDistance, DepthLimit) {
  minebuild::corridor(8).install();
  vector a = centre_of(0);
  vector c2 = centre_of(2), c3 = centre_of(3);
  EXPECT_EQ(find_connected_distance(&a, 0, &c2, 2, 3, PASS_FLAG_FLY),
            corridor_distance(a, 0, c2, 2));
  EXPECT_EQ(find_connected_distance(&a, 0, &c3, 3, 3, PASS_FLAG_FLY), -1);
  // In the grid, segment (0,0,2) is two steps from (0,0,0), but other
  // segments at depth 3 are entered before it is taken from the queue.
  minebuild::grid(3).install();
  vector g0 = centre_of(0), g2 = centre_of(2);
  EXPECT_EQ(find_connected_distance(&g0, 0, &g2, 2, 3, PASS_FLAG_FLY), -1);
  EXPECT_NE(find_connected_distance(&g0, 0, &g2, 2, 4, PASS_FLAG_FLY), -1);
}

TEST_F(ConnectedDistance, NoLimitStopsAtThePathListAndLargeLimitsAreCut) {
  // 70 segments: 69 steps need more than the 64 path points.
  minebuild::corridor(70).install();
  vector a = centre_of(0);
  vector c62 = centre_of(62), c63 = centre_of(63), c69 = centre_of(69), c61 = centre_of(61);
  EXPECT_EQ(find_connected_distance(&a, 0, &c69, 69, -1, PASS_FLAG_FLY), -1);
  EXPECT_EQ(find_connected_distance(&a, 0, &c63, 63, -1, PASS_FLAG_FLY),
            corridor_distance(a, 0, c63, 63));
  EXPECT_EQ(Connected_segment_distance, CONNECTED_PATH_MAX);
  // 100 is limited to 62: depth 61 is the deepest target.
  EXPECT_EQ(find_connected_distance(&a, 0, &c61, 61, 100, PASS_FLAG_FLY),
            corridor_distance(a, 0, c61, 61));
  EXPECT_EQ(find_connected_distance(&a, 0, &c62, 62, 100, PASS_FLAG_FLY), -1);
}

// From points far outside a short corridor (a level's far vertices put
// objects there) the path is longer than the fixed-point range: it is held
// to the largest distance, never wrapped round to a short or negative one.
TEST_F(ConnectedDistance, APathLongerThanTheFixedRangeIsTheLargestDistance) {
  minebuild::corridor(3).install();
  const vector a = {i2f(-30000), 0, 0}, b = {i2f(-30000), 0, i2f(-50)}, c1 = centre_of(1);
  ASSERT_GT(int64_t{vec_distance_quick(&a, &c1)} + vec_distance_quick(&c1, &b), INT32_MAX);
  EXPECT_EQ(find_connected_distance(&a, 0, &b, 2, 30, PASS_FLAG_FLY), INT32_MAX);
  EXPECT_EQ(Connected_segment_distance, 3);
}

TEST_F(ConnectedDistance, CacheKeepsLongResultsAndFailuresForTwoSeconds) {
  // Segments of 20.0: a path of 6 is longer than 80.0, one of 3 is not.
  minebuild::corridor(8).install();
  vector a = centre_of(0), c3 = centre_of(3), c6 = centre_of(6);
  fix long_d = find_connected_distance(&a, 0, &c6, 6, 30, PASS_FLAG_FLY);
  fix short_d = find_connected_distance(&a, 0, &c3, 3, 30, PASS_FLAG_FLY);
  ASSERT_GT(long_d, i2f(80));
  ASSERT_LE(short_d, i2f(80));
  // Move the end points' segments apart: a cached answer does not notice.
  Segment_table[3].children[4] = Segment_table[2].children[5] = -1;
  Segment_table[5].children[4] = Segment_table[4].children[5] = -1;
  GameTime = i2f(1);
  EXPECT_EQ(find_connected_distance(&a, 0, &c6, 6, 30, PASS_FLAG_FLY), long_d);
  EXPECT_EQ(Connected_segment_distance, 7);
  EXPECT_EQ(find_connected_distance(&a, 0, &c3, 3, 30, PASS_FLAG_FLY), -1)
      << "short paths are walked again";
  // The cache is keyed on depth and pass mask.
  EXPECT_EQ(find_connected_distance(&a, 0, &c6, 6, 29, PASS_FLAG_FLY), -1);
  EXPECT_EQ(find_connected_distance(&a, 0, &c6, 6, 30, PASS_FLAG_FLY | PASS_FLAG_DRAW), -1);
  // A cached failure is a failure, also on the next call.
  EXPECT_EQ(find_connected_distance(&a, 0, &c3, 3, 30, PASS_FLAG_FLY), -1);
  EXPECT_EQ(Connected_segment_distance, NOT_CONNECTED);
  // After 2.0 s, or when game time runs backward, everything is walked again.
  Segment_table[3].children[4] = 2;
  Segment_table[2].children[5] = 3;
  GameTime = 0x18000;
  EXPECT_EQ(find_connected_distance(&a, 0, &c3, 3, 30, PASS_FLAG_FLY), -1) << "still cached";
  GameTime = i2f(3) + 1;
  EXPECT_EQ(find_connected_distance(&a, 0, &c3, 3, 30, PASS_FLAG_FLY), short_d);
  EXPECT_EQ(find_connected_distance(&a, 0, &c6, 6, 30, PASS_FLAG_FLY), -1);
  Segment_table[5].children[4] = 4;
  Segment_table[4].children[5] = 5;
  GameTime = i2f(3) + 2;
  EXPECT_EQ(find_connected_distance(&a, 0, &c6, 6, 30, PASS_FLAG_FLY), -1) << "failure cached";
  GameTime = 0;
  EXPECT_EQ(find_connected_distance(&a, 0, &c6, 6, 30, PASS_FLAG_FLY), long_d);
}

TEST(MineDistance, CacheRing) {
  distance_cache_clear();
  for (int i = 0; i < DISTANCE_CACHE_SIZE + 2; i++) distance_cache_add(i, 100, 30, 1, 5, i2f(90));
  EXPECT_EQ(Distance_cache_next, 2);
  EXPECT_EQ(Distance_cache[0].seg_a, DISTANCE_CACHE_SIZE);
  EXPECT_EQ(Distance_cache[1].seg_a, DISTANCE_CACHE_SIZE + 1);
  distance_cache_add(4, 100, 30, 1, 2, i2f(10));
  EXPECT_EQ(Distance_cache[4].seg_a, -1);
  EXPECT_EQ(Distance_cache_next, 2);
}

TEST(MineGeometry, OrientationSideVectorAndRandomPoints) {
  minebuild::t_junction().install();
  matrix m;
  segment_orientation(&m, &Segment_table[0]);
  // Forward from the back (side 5) to the front (side 4): +z; up from the
  // bottom (side 3) to the top (side 1): +y.
  EXPECT_EQ(m.forward.z, F1_0);
  EXPECT_EQ(m.up.y, F1_0);
  EXPECT_EQ(m.right.x, F1_0);
  vector v;
  segment_side_vector(&Segment_table[0], &v, 0, 2);
  EXPECT_EQ(v.x, EDGE);
  EXPECT_EQ(v.y, 0);
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int i = 0; i < 50; i++) {
      random_point_in_segment(&v, s);
      segment_masks mk;
      get_seg_masks(&mk, &v, s, 0);
      ASSERT_EQ(mk.center_mask, 0);
    }
}

TEST(MineGeometry, NumberSegmentsByDepth) {
  minebuild::t_junction().install();
  uint8_t depth[MAX_SEGMENTS] = {};
  for (int s = 0; s <= Highest_segment_index; s++) depth[s] = 1;
  depth[6] = 0;  // not allowed: the branch ends at 5
  EXPECT_EQ(number_segments_by_depth(0, depth), 5 + 1);
  const uint8_t want[] = {1, 2, 3, 4, 5, 4, 0, 1};
  for (int s = 0; s < 8; s++) EXPECT_EQ(depth[s], want[s]) << s;
  uint8_t none[MAX_SEGMENTS] = {};
  EXPECT_EQ(number_segments_by_depth(3, none), 1);
}

TEST(MineGeometry, PackedPosition) {
  minebuild::corridor(2).install();
  object obj{};
  obj.segnum = 1;
  const vector& corner = Mine_vertices[Segment_table[1].verts[0]];
  obj.pos = {corner.x + (5 << 10) + 1023, corner.y - (3 << 10), corner.z};
  obj.orient = {{F1_0, -F1_0, -0xffff}, {0xffff, 0x200, -1}, {-0x10001, i2f(2), 0}};
  obj.mtype.phys_info.velocity = {7 << 12, -(1 << 12), 4095};
  packed_position pp;
  object_pack_position(&pp, &obj);
  const int8_t orient[9] = {127, 127, -127, -127, 1, 127, -128, -1, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(pp.orient[i], orient[i]) << i;
  EXPECT_EQ(pp.pos[0], 5);
  EXPECT_EQ(pp.pos[1], -3);
  EXPECT_EQ(pp.pos[2], 0);
  EXPECT_EQ(pp.segment, 1);
  EXPECT_EQ(pp.vel[0], 7);
  EXPECT_EQ(pp.vel[1], -1);
  EXPECT_EQ(pp.vel[2], 0);
}

}  // namespace
