// Robot paths: the search against an independent breadth-first search on
// generated mines (hop counts, the depth limit, the avoided segment), side
// centres, door passability, the pool's limits, its collection and resets,
// and path following.
#include "main/ai/aipath.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>

#include "ai_fixture.h"

namespace {

using aifix::Harness;

// Breadth-first distances over the sides the robot may pass, never entering
// `avoid`; -1 unreachable.
std::vector<int> bfs(int start, const object* obj, int avoid) {
  std::vector<int> dist(static_cast<size_t>(Highest_segment_index + 1), -1);
  std::deque<int> q{start};
  dist[static_cast<size_t>(start)] = 0;
  while (!q.empty()) {
    const int s = q.front();
    q.pop_front();
    const segment& seg = Segment_table[s];
    for (int side = 0; side < 6; side++) {
      const int c = seg.children[side];
      if (c < 0 || c == avoid || dist[static_cast<size_t>(c)] != -1) continue;
      const bool open = seg.sides[side].wall == -1 || (wall_doorway_flags(&seg, side) & 1) ||
                        ai_door_passable(obj, s, side);
      if (!open) continue;
      dist[static_cast<size_t>(c)] = dist[static_cast<size_t>(s)] + 1;
      q.push_back(c);
    }
  }
  return dist;
}

// A random mine: cells of a 5 x 3 x 5 grid kept with probability 2/3, the
// rest of the grid dropped; some sides get closed walls or doors.
minebuild::Mine random_mine(std::mt19937& gen) {
  minebuild::Mine m;
  std::bernoulli_distribution keep(2.0 / 3);
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 3; j++)
      for (int k = 0; k < 5; k++)
        if (keep(gen) || m.segs.empty()) m.cell(i, j, k, minebuild::EDGE);
  m.connect();
  return m;
}

void add_random_walls(std::mt19937& gen) {
  std::uniform_int_distribution<int> pick(0, 9);
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int side = 0; side < 6; side++) {
      const int c = Segment_table[s].children[side];
      if (c < s || Segment_table[s].sides[side].wall != -1 || Num_walls + 2 > MAX_WALLS) continue;
      const int r = pick(gen);
      if (r == 0) minebuild::add_door(s, side, WALL_TYPE_CLOSED);
      if (r == 1) minebuild::add_door(s, side, WALL_TYPE_DOOR);
    }
}

class Paths : public Harness {};

TEST_F(Paths, HopCountsMatchABreadthFirstSearchWithinTheDepthAndAvoidance) {
  std::mt19937 gen(2024);
  int reached = 0, limited = 0, avoided_checks = 0;
  for (int trial = 0; trial < 60; trial++) {
    mine(random_mine(gen));
    add_random_walls(gen);
    std::uniform_int_distribution<int> seg_pick(0, Highest_segment_index);
    object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
    for (int q = 0; q < 20; q++) {
      const int start = seg_pick(gen), end = seg_pick(gen);
      const int depth = std::uniform_int_distribution<int>(1, 12)(gen);
      int avoid = q % 3 == 0 ? seg_pick(gen) : -1;
      // The player's segment to avoid brings in line tests the model lacks.
      if (avoid == Local_player_object->segnum) avoid = -1;
      object_relink(object_number(r), start);
      r->pos = centre(start);
      path_point pts[MAX_POINT_SEGS];
      int16_t count = -1;
      ASSERT_EQ(path_build(r, start, end, pts, &count, depth, 1, 0, avoid, MAX_POINT_SEGS), 0);
      const int av = avoid == start || avoid == end ? -1 : avoid;
      const std::vector<int> d = bfs(start, r, av);
      ASSERT_GE(count, 1);
      EXPECT_EQ(pts[0].segnum, start);
      for (int i = 1; i < count; i++) {
        const int a = pts[i - 1].segnum, b = pts[i].segnum;
        EXPECT_NE(find_connecting_side(&Segment_table[b], &Segment_table[a]), -1)
            << "not neighbours";
        EXPECT_EQ(d[static_cast<size_t>(b)], i) << "step " << i << " is not one hop further";
        if (av != -1) {
          EXPECT_NE(b, av) << "entered the avoided segment";
          avoided_checks++;
        }
      }
      const int last = pts[count - 1].segnum;
      const int hops = count - 1;
      const int de = d[static_cast<size_t>(end)];
      if (de != -1 && de <= depth) {
        EXPECT_EQ(last, end) << "trial " << trial << " query " << q;
        EXPECT_EQ(hops, de);
        reached++;
      } else {
        int farthest = 0;
        for (int x : d) farthest = std::max(farthest, x);
        EXPECT_EQ(hops, std::min(depth, farthest)) << "trial " << trial << " query " << q;
        limited++;
      }
    }
  }
  EXPECT_GT(reached, 300);
  EXPECT_GT(limited, 100);
  EXPECT_GT(avoided_checks, 100);
}

// A goal within the depth limit is not traded for a segment at the limit
// found while the goal waits in the queue: from the middle of a corridor,
// segments at the limit lie on both sides of a goal one short of it.
TEST_F(Paths, AGoalJustInsideTheDepthLimitIsReached) {
  mine(minebuild::corridor(13));
  object* r = robot(aifix::KIT_DRONE, 5, centre(5), AI_BEHAVIOR_NORMAL);
  for (int depth = 3; depth <= 5; depth++) {
    for (int random = 0; random < 2; random++) {
      path_point pts[64];
      int16_t count;
      ASSERT_EQ(path_build(r, 5, 8, pts, &count, depth, random, 0, -1, 64), 0);
      EXPECT_EQ(count, 4) << depth;
      EXPECT_EQ(pts[count - 1].segnum, 8) << depth;
    }
  }
  path_point pts[64];
  int16_t count;
  path_build(r, 5, 8, pts, &count, 2, 0, 0, -1, 64);
  EXPECT_EQ(count, 3);
}

TEST_F(Paths, ARandomPathFromAClosedEndRunsToTheOtherEndWithoutSideCentres) {
  mine(minebuild::corridor(3));
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  ai(r).previous_visibility = 0;
  path_random(r, 5, -1);
  const object_ai_control& a = r->ctype.ai_info;
  ASSERT_EQ(a.path_length, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(Point_segs[a.path_start + i].segnum, i);
  }
  EXPECT_EQ(ai(r).mode, AI_MODE_PATH);
  EXPECT_EQ(Point_segs_next_free, 3);
}

TEST_F(Paths, SideCentresStayOnlyWhereThePathBends) {
  // Straight: the side-centre points are dropped again.
  mine(minebuild::corridor(4));
  path_point pts[16];
  int16_t n = 4;
  for (int i = 0; i < 4; i++) pts[i] = {i, centre(i)};
  insert_center_points(pts, &n);
  EXPECT_EQ(n, 4);
  // Two cubes, the second one's far face pushed sideways: its centre moves
  // by half the push, and the path bends at the shared side by an angle
  // whose cosine is 10 / sqrt(100 + (push / 2)^2).
  for (int push : {8, 16}) {
    minebuild::Mine m = minebuild::corridor(2);
    for (int c = 0; c < 4; c++) m.move_vertex(m.corner(1, c), i2f(push), 0, 0);
    mine(m);
    pts[0] = {0, centre(0)};
    pts[1] = {1, centre(1)};
    n = 2;
    insert_center_points(pts, &n);
    if (push == 8) {
      EXPECT_EQ(n, 2) << "cosine 0.93 is straight enough";
      continue;
    }
    ASSERT_EQ(n, 3) << "cosine 0.78 bends";
    // Just past the side centre, inside the second cube.
    EXPECT_EQ(pts[1].segnum, 1);
    EXPECT_EQ(find_point_segment(&pts[1].point, 1), 1);
    vector side_c;
    side_center_point(&side_c, &Segment_table[0],
                      find_connecting_side(&Segment_table[1], &Segment_table[0]));
    EXPECT_EQ(pts[1].point.x, side_c.x);
    EXPECT_EQ(pts[1].point.z, side_c.z - (centre(0).z - side_c.z) / 16);
  }
}

TEST_F(Paths, DoorPassabilityByWhoAsks) {
  mine(aifix::door_rooms());
  const int s = aifix::DOOR_SEG, side = aifix::DOOR_SIDE;
  minebuild::add_door(s, side, WALL_TYPE_DOOR);
  wall& w = Wall_table[Segment_table[s].sides[side].wall];
  w.keys = WALL_KEY_NONE;
  object* normal = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  object* runner = robot(aifix::KIT_DRONE, 2, centre(2), AI_BEHAVIOR_FLEE);
  Robot_info[ROBOT_ID_DOOR_OPENER] = Robot_info[aifix::KIT_DRONE];
  object* opener = robot(ROBOT_ID_DOOR_OPENER, 3, centre(3), AI_BEHAVIOR_NORMAL);
  EXPECT_EQ(ai_door_passable(Local_player_object, s, side), 1);
  EXPECT_EQ(ai_door_passable(normal, s, side), 0);
  EXPECT_EQ(ai_door_passable(runner, s, side), 1);
  EXPECT_EQ(ai_door_passable(opener, s, side), 1);
  w.flags |= WALL_FLAG_DOOR_LOCKED;
  EXPECT_EQ(ai_door_passable(opener, s, side), 0);
  w.flags &= static_cast<uint8_t>(~WALL_FLAG_DOOR_LOCKED);
  w.keys = WALL_KEY_BLUE;
  EXPECT_EQ(ai_door_passable(opener, s, side), 0);
  Player_records[0].flags |= PLAYER_FLAG_BLUE_KEY;
  EXPECT_EQ(ai_door_passable(opener, s, side), 1);
  EXPECT_EQ(ai_door_passable(nullptr, s, side), 1);
  // The guide-bot's searches with no guide-bot: the returning test is
  // skipped, a closed keyless door passes unless hidden.
  w.keys = WALL_KEY_NONE;
  Guidebot_object = -1;
  EXPECT_EQ(ai_door_passable(nullptr, s, side), 1);
  Guidebot_object = object_number(normal);
  EXPECT_EQ(ai_door_passable(nullptr, s, side), 1);
  w.flags |= WALL_FLAG_GUIDEBOT_BLOCKED;
  EXPECT_EQ(ai_door_passable(nullptr, s, side), 0);
  w.flags &= static_cast<uint8_t>(~WALL_FLAG_GUIDEBOT_BLOCKED);
  // A returning guide-bot keeps out of a locked door; an object that is no
  // guide-bot (level start leaves the number at the ship) is no guide.
  w.flags |= WALL_FLAG_DOOR_LOCKED;
  Robot_info[aifix::KIT_GUIDE].companion = 1;
  object* guide = robot(aifix::KIT_GUIDE, 2, at(2, F1_0, 0, 0), AI_BEHAVIOR_NORMAL);
  Guidebot_object = object_number(guide);
  ASSERT_EQ(ai(guide).mode, AI_MODE_GUIDE_RETURN);
  EXPECT_EQ(ai_door_passable(nullptr, s, side), 0);
  Guidebot_object = 0;
  Robot_ai_state[0].mode = AI_MODE_GUIDE_RETURN;
  EXPECT_EQ(ai_door_passable(nullptr, s, side), 1);
  Robot_ai_state[0].mode = 0;
  Guidebot_object = -1;
  // No wall, no neighbour: never.
  EXPECT_EQ(ai_door_passable(nullptr, 0, 0), 0);
}

TEST_F(Paths, DoorOpenersFleeingAndSnipingRobotsPathThroughDoorsOthersDoNot) {
  mine(aifix::door_rooms());
  minebuild::add_door(aifix::DOOR_SEG, aifix::DOOR_SIDE, WALL_TYPE_DOOR);
  Wall_table[Segment_table[aifix::DOOR_SEG].sides[aifix::DOOR_SIDE].wall].keys = WALL_KEY_NONE;
  object* normal = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  object* sniper = robot(aifix::KIT_DRONE, 0, at(0, F1_0, 0, 0), AI_BEHAVIOR_SNIPE);
  for (object* r : {normal, sniper}) {
    path_point pts[32];
    int16_t count;
    path_build(r, 0, 7, pts, &count, 20, 1, 0, -1, 32);
    const bool through = pts[count - 1].segnum == 7;
    EXPECT_EQ(through, r == sniper);
  }
}

TEST_F(Paths, AFleeingRobotNeverEntersThePlayersSegment) {
  mine(minebuild::t_junction(), 2);
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_FLEE);
  for (int i = 0; i < 30; i++) {
    path_point pts[32];
    int16_t count;
    path_build(r, 0, -2, pts, &count, 10, 0, 0, -1, 32);
    for (int k = 1; k < count; k++) {
      EXPECT_NE(pts[k].segnum, 2);
    }
  }
}

TEST_F(Paths, PoolWritesStayInsideThePoolAndPathsAtMost127Points) {
  // A corridor longer than a path may be.
  mine(minebuild::corridor(200));
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  path_random(r, 300, -1);
  EXPECT_EQ(r->ctype.ai_info.path_length, MAX_PATH_POINTS);
  EXPECT_EQ(Point_segs[r->ctype.ai_info.path_start + MAX_PATH_POINTS - 1].segnum,
            MAX_PATH_POINTS - 1);
  // Near the end of the pool a path is cut to the room left; the pool then
  // resets.
  Point_segs_next_free = MAX_POINT_SEGS - 5;
  Point_segs[MAX_POINT_SEGS - 1].segnum = 12345;
  path_point* out = &Point_segs[Point_segs_next_free];
  int16_t count;
  path_build(r, 0, -2, out, &count, 50, 0, 0, -1, MAX_POINT_SEGS - Point_segs_next_free);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(Point_segs[MAX_POINT_SEGS - 1].segnum, 4);
  // The safety check refuses a path whose side centres would not fit.
  Point_segs_next_free = MAX_POINT_SEGS - 40;
  place_ship(150, centre(150));
  path_to_player(r, 100, 1);
  EXPECT_EQ(r->ctype.ai_info.path_start, -1);
  EXPECT_EQ(r->ctype.ai_info.path_length, 0);
  EXPECT_EQ(Point_segs_next_free, 0);
}

// A random path whose installing resets the pool has no points to pull off
// the walls.
TEST_F(Paths, ARandomPathLostToAResetIsNotPulledOffTheWalls) {
  mine(minebuild::corridor(8));
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  ai(r).previous_visibility = 2;
  Point_segs_next_free = POINT_SEGS_RESET_LEVEL - 2;
  path_random(r, 6, -1);
  EXPECT_EQ(r->ctype.ai_info.path_start, -1);
  EXPECT_EQ(r->ctype.ai_info.path_length, 0);
  EXPECT_EQ(Point_segs_next_free, 0);
  EXPECT_EQ(ai(r).mode, AI_MODE_PATH);
}

TEST_F(Paths, PoolThresholdsCollectOrReset) {
  mine(minebuild::corridor(10));
  object* a = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  object* b = robot(aifix::KIT_DRONE, 5, centre(5), AI_BEHAVIOR_NORMAL);
  auto give = [](object* r, int start, int length) {
    r->ctype.ai_info.path_start = static_cast<int16_t>(start);
    r->ctype.ai_info.path_length = static_cast<int16_t>(length);
    for (int i = 0; i < length; i++) Point_segs[start + i] = {i, {i, start, 0}};
  };
  struct Case {
    int used, since;
    bool collected, reset;
  } cases[] = {
      {1250, 1000, false, false}, {1251, 256, false, false}, {1251, 257, true, false},
      {1875, 257, true, false},   {1876, 16, false, false},  {1876, 17, true, false},
      {2470, 17, true, false},    {2471, 2, true, false},    {2471, 1, false, true},
      {2471, 0, false, true},
  };
  for (const Case& c : cases) {
    give(a, 1000, 3);
    give(b, 200, 4);
    Point_segs_next_free = c.used;
    Frames_rendered = 5000;
    Path_last_collection_frame = Frames_rendered - c.since;
    path_check_pool();
    const bool collected = Path_last_collection_frame == Frames_rendered;
    if (c.reset) {
      EXPECT_EQ(a->ctype.ai_info.path_length, 0) << c.used << "/" << c.since;
      EXPECT_EQ(Point_segs_next_free, 0);
    } else if (c.collected) {
      EXPECT_TRUE(collected) << c.used << "/" << c.since;
      // In order of their old starts, packed to the front, points intact.
      EXPECT_EQ(b->ctype.ai_info.path_start, 0);
      EXPECT_EQ(a->ctype.ai_info.path_start, 4);
      EXPECT_EQ(Point_segs[4].point.y, 1000);
      EXPECT_EQ(Point_segs[6].segnum, 2);
      EXPECT_EQ(Point_segs_next_free, 7);
    } else {
      EXPECT_FALSE(collected) << c.used << "/" << c.since;
      EXPECT_EQ(Point_segs_next_free, c.used);
    }
  }
}

TEST_F(Paths, CollectionDropsRangesOutsideTheUsedPoolAndKeepsMorphingRobots) {
  mine(minebuild::corridor(6));
  object* good = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  object* past = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_NORMAL);
  object* negative = robot(aifix::KIT_DRONE, 2, centre(2), AI_BEHAVIOR_NORMAL);
  object* morph = robot(aifix::KIT_DRONE, 3, centre(3), AI_BEHAVIOR_NORMAL);
  auto give = [](object* r, int start, int length) {
    r->ctype.ai_info.path_start = static_cast<int16_t>(start);
    r->ctype.ai_info.path_length = static_cast<int16_t>(length);
  };
  Point_segs_next_free = 100;
  give(good, 50, 3);
  give(past, 98, 30);
  give(negative, -7, 2);
  give(morph, 60, 2);
  morph->control_type = CONTROL_TYPE_MORPH;
  Point_segs[50].segnum = 3;
  Point_segs[60].segnum = 4;
  path_collect_garbage();
  EXPECT_EQ(good->ctype.ai_info.path_start, 0);
  EXPECT_EQ(Point_segs[0].segnum, 3);
  EXPECT_EQ(morph->ctype.ai_info.path_start, 3);
  EXPECT_EQ(Point_segs[3].segnum, 4);
  for (object* r : {past, negative}) {
    EXPECT_EQ(r->ctype.ai_info.path_start, -1);
    EXPECT_EQ(r->ctype.ai_info.path_length, 0);
  }
  EXPECT_EQ(Point_segs_next_free, 5);
  // A reset keeps only the morphing robot's.
  path_reset_all();
  EXPECT_EQ(good->ctype.ai_info.path_length, 0);
  EXPECT_EQ(morph->ctype.ai_info.path_start, 0);
  EXPECT_EQ(morph->ctype.ai_info.path_length, 2);
  EXPECT_EQ(Point_segs[0].segnum, 4);
  EXPECT_EQ(Point_segs_next_free, 2);
  morph->control_type = CONTROL_TYPE_AI;
}

TEST_F(Paths, APathLeftFromAnEmptiedPoolIsNoPath) {
  mine(minebuild::corridor(5));
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  // A level file's range, the pool emptied at level preparation.
  r->ctype.ai_info.path_start = 40;
  r->ctype.ai_info.path_length = 4;
  Point_segs_next_free = 0;
  for (int i = 40; i < 44; i++) Point_segs[i] = {i, {0, 0, 0}};
  ai(r).mode = AI_MODE_PATH;
  path_follow_frame(r, 0, 0, nullptr);
  EXPECT_EQ(r->ctype.ai_info.path_start, 0);
  EXPECT_GE(r->ctype.ai_info.path_length, 1);
  for (int i = 0; i < r->ctype.ai_info.path_length; i++) {
    EXPECT_LE(Point_segs[i].segnum, 4);
  }
}

TEST_F(Paths, ARobotFliesItsPathRoundABend) {
  // The ship sits in a box of its own 100.0 above the start, unseen.
  minebuild::Mine m = aifix::l_bend(3, 3);
  m.box(0, i2f(100), -i2f(20), i2f(20), i2f(120), 0);
  mine(m, 6);
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  path_to_segment(r, 5, -1, 1);
  ai(r).mode = AI_MODE_PATH;
  ASSERT_GE(r->ctype.ai_info.path_length, 6);
  // Alert, so that it never sleeps between updates.
  ai(r).alert_level = 3;
  ai(r).alert_timer = 1000 * F1_0;
  std::set<int> visited;
  const int reached = run_until(
      [&] {
        visited.insert(r->segnum);
        return r->segnum == 5;
      },
      900);
  EXPECT_GT(reached, 0);
  EXPECT_EQ(visited, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(Paths, ADistantUnseenRobotSkipsToItsPointsInsteadOfFlying) {
  mine(minebuild::corridor(20), 19);
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  path_to_segment(r, 10, -1, 0);
  ai(r).mode = AI_MODE_PATH;
  // Points of segment centres 20.0 apart; the robot is placed at the first.
  ASSERT_EQ(r->ctype.ai_info.path_length, 11);
  const vector goal = Point_segs[r->ctype.ai_info.path_start + 1].point;
  r->ctype.ai_info.path_index = 1;
  r->pos = at(0, 0, 0, -F1_0 * 19);  // within 2.0 of point 1
  path_follow_frame(r, 0, 0, nullptr);
  EXPECT_EQ(r->pos.z, goal.z);
  EXPECT_EQ(r->segnum, 1);
  EXPECT_EQ(r->ctype.ai_info.path_index, 2);
}

TEST_F(Paths, AStuckRobotStepsBackOrGoesHome) {
  mine(minebuild::corridor(5));
  object* r = robot(aifix::KIT_DRONE, 2, centre(2), AI_BEHAVIOR_NORMAL);
  path_to_segment(r, 4, -1, 0);
  r->ctype.ai_info.path_index = 2;
  ai_path_resume(r);
  EXPECT_EQ(r->ctype.ai_info.path_index, 1);
  // At its first point it goes back to the segment centre and home.
  r->ctype.ai_info.path_index = 0;
  r->ctype.ai_info.hide_segment = 0;
  ai_path_resume(r);
  EXPECT_EQ(r->ctype.ai_info.path_index, 0);
  EXPECT_EQ(Point_segs[r->ctype.ai_info.path_start + r->ctype.ai_info.path_length - 1].segnum, 0);
}

TEST_F(Paths, AFleeingRobotReplansWhenThePlayerIsAhead) {
  mine(minebuild::t_junction(), 4);
  object* r = robot(aifix::KIT_DRONE, 0, centre(0), AI_BEHAVIOR_NORMAL);
  ai(r).mode = AI_MODE_FLEE;
  ai(r).alert_level = 2;
  path_to_segment(r, 4, -1, 0);
  ai(r).mode = AI_MODE_FLEE;
  const int old_start = r->ctype.ai_info.path_start;
  // Not this robot's frame of the eight: no re-plan.
  Frames_rendered = (object_number(r) + 1) & 7;
  path_follow_frame(r, 1, 1, nullptr);
  EXPECT_EQ(r->ctype.ai_info.path_start, old_start);
  Frames_rendered = object_number(r) & 7;
  path_follow_frame(r, 1, 1, nullptr);
  EXPECT_NE(r->ctype.ai_info.path_start, old_start);
  EXPECT_EQ(ai(r).mode, AI_MODE_FLEE);
  for (int i = 0; i < r->ctype.ai_info.path_length; i++) {
    EXPECT_NE(Point_segs[r->ctype.ai_info.path_start + i].segnum, 4);
  }
}

}  // namespace
