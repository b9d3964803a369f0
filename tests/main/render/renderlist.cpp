// The render list: the portal tables, the traversal's windows and passes,
// the vertex cache and its frame counter, and the portal order.
#include "main/render/renderlist.h"

#include <gtest/gtest.h>

#include <set>

#include "../mine/mine_builder.h"
#include "render_fixture.h"

namespace {

using namespace rfix;

class RenderList : public ::testing::Test {
 protected:
  void SetUp() override { Render_depth = RENDER_DEPTH_DEFAULT; }
  void TearDown() override { Render_depth = RENDER_DEPTH_DEFAULT; }
  // Sets the view of a viewer at pos looking along the matrix and builds
  // the list from its segment.
  void build(int segnum, const vector& pos, const matrix& orient) {
    place_viewer(segnum, pos, orient);
    canvas_select(&t_.cv);
    render3d_frame_start();
    View_position = pos;
    render3d_set_view(&pos, &orient, RENDER_ZOOM_DEFAULT);
    render_start_frame();
    render_list_build(segnum);
    render3d_frame_end();
  }
  int entry_of(int segnum) const { return Render_position[segnum]; }
  target t_;
};

// Looking toward -z (down the corridor), +z (out of its open end).
const matrix Down = {{-F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}};
const matrix Up = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
const matrix Along_x = {{0, 0, -F1_0}, {0, F1_0, 0}, {F1_0, 0, 0}};

TEST(RenderTables, EdgesAndSidesFollowTheCornerTable) {
  for (int a = 0; a < 6; a++)
    for (int b = 0; b < 6; b++) {
      std::set<int> shared;
      for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
          if (Side_corner_indices[a][i] == Side_corner_indices[b][j])
            shared.insert(Side_corner_indices[a][i]);
      const int8_t* e = Two_sides_edge[a][b];
      if (a == b || Opposite_side[a] == b) {
        EXPECT_EQ(e[0], -1);
        EXPECT_EQ(e[1], -1);
        continue;
      }
      ASSERT_EQ(shared.size(), 2u) << a << " " << b;
      EXPECT_EQ(e[0], *shared.begin());
      EXPECT_EQ(e[1], *shared.rbegin());
      // The edge's two sides are a and b.
      const int8_t* s = Edge_sides[e[0]][e[1]];
      EXPECT_EQ(s[0], std::min(a, b));
      EXPECT_EQ(s[1], std::max(a, b));
    }
  int edges = 0;
  for (int a = 0; a < 8; a++)
    for (int b = 0; b < 8; b++) {
      EXPECT_EQ(Edge_sides[a][b][0], Edge_sides[b][a][0]);
      edges += Edge_sides[a][b][0] >= 0;
    }
  EXPECT_EQ(edges, 24);  // 12 edges, both ways
}

TEST_F(RenderList, OneSegmentHoldsTheWholeCanvas) {
  minebuild::Mine m = minebuild::corridor(1);
  ASSERT_EQ(m.install(), 0);
  build(0, {i2f(10), i2f(10), -i2f(10)}, Down);
  EXPECT_EQ(Render_list_count, 1);
  EXPECT_EQ(Render_first_terminal, 1);
  const render_window& w = Render_windows[0];
  EXPECT_EQ(w.left, 0);
  EXPECT_EQ(w.top, 0);
  EXPECT_EQ(w.right, W - 1);
  EXPECT_EQ(w.bottom, H - 1);
}

TEST_F(RenderList, PortalsBehindTheEyeAreNeverLookedThrough) {
  minebuild::Mine m = minebuild::corridor(4);
  ASSERT_EQ(m.install(), 0);
  build(0, {i2f(10), i2f(10), -i2f(2)}, Up);
  EXPECT_EQ(Render_list_count, 1);
  build(0, {i2f(10), i2f(10), -i2f(2)}, Down);
  EXPECT_EQ(Render_list_count, 4);
}

TEST_F(RenderList, APortalAcrossTheEyePlaneGetsTheWholeParentWindow) {
  minebuild::Mine m = minebuild::corridor(3);
  ASSERT_EQ(m.install(), 0);
  // Near the portal to segment 1, looking along it: two of its corners lie
  // behind the eye.
  build(0, {i2f(10), i2f(10), -i2f(19)}, Along_x);
  ASSERT_GE(entry_of(1), 0);
  const render_window& w = Render_windows[entry_of(1)];
  EXPECT_EQ(w.left, 0);
  EXPECT_EQ(w.top, 0);
  EXPECT_EQ(w.right, W - 1);
  EXPECT_EQ(w.bottom, H - 1);
}

TEST(RenderWindow, PointsOnTheEdgeCountAsOutside) {
  const render_window w = {10, 20, 100, 80};
  struct {
    int x, y, code;
  } cases[] = {{50, 50, 0}, {10, 50, 1}, {9, 50, 1},  {11, 50, 0}, {100, 50, 2}, {99, 50, 0},
               {50, 20, 4}, {50, 21, 0}, {50, 80, 8}, {10, 80, 9}, {100, 20, 6}, {200, 0, 6}};
  for (const auto& c : cases)
    EXPECT_EQ(window_code_point(c.x, c.y, &w), c.code) << c.x << "," << c.y;
}

TEST_F(RenderList, DepthLimitsThePassesAndMarksTheLastFound) {
  minebuild::Mine m = minebuild::corridor(12);
  ASSERT_EQ(m.install(), 0);
  Render_depth = 6;
  build(0, {i2f(10), i2f(10), -i2f(10)}, Down);
  // Segment 6 is six portals away: listed in pass 5, never looked through.
  ASSERT_GE(entry_of(6), 0);
  EXPECT_EQ(Render_entry_depth[entry_of(6)], 5);
  EXPECT_EQ(entry_of(7), -1);
  EXPECT_LE(Render_first_terminal, entry_of(6));
  EXPECT_EQ(Render_list_count, 7);
  EXPECT_EQ(Render_visited[6], 1);
}

TEST_F(RenderList, AWiderSecondWindowIsUnitedAndLookedThroughAgain) {
  // Segment 3 of the 2 x 2 x 1 block is reached through 1 and through 2.
  minebuild::Mine m;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++)
      m.box(i * minebuild::EDGE, 0, -(j + 1) * minebuild::EDGE, (i + 1) * minebuild::EDGE,
            minebuild::EDGE, -j * minebuild::EDGE);
  m.connect();
  ASSERT_EQ(m.install(), 0);
  const matrix diagonal = {
      {-F1_0 * 7 / 10, 0, -F1_0 * 7 / 10}, {0, F1_0, 0}, {F1_0 * 7 / 10, 0, -F1_0 * 7 / 10}};
  build(0, {i2f(2), i2f(10), -i2f(2)}, diagonal);
  ASSERT_EQ(Render_list_count, 4);
  // The far cell's window holds both portal windows: it spans the canvas
  // across the two neighbours' windows.
  const render_window& far = Render_windows[entry_of(3)];
  const render_window& a = Render_windows[entry_of(1)];
  const render_window& b = Render_windows[entry_of(2)];
  EXPECT_LE(far.left, std::max(a.left, b.left));
  EXPECT_GE(far.right, std::min(a.right, b.right));
  EXPECT_EQ(Render_processed[entry_of(3)], 1);
}

TEST_F(RenderList, TheFiveHundredthEntryEndsTheTraversal) {
  minebuild::Mine m = minebuild::grid(9);
  ASSERT_EQ(m.install(), 0);
  Render_depth = 50;
  const matrix diagonal = {
      {F1_0 * 7 / 10, 0, -F1_0 * 7 / 10}, {0, F1_0, 0}, {F1_0 * 7 / 10, 0, F1_0 * 7 / 10}};
  const int start = (0 * 9 + 4) * 9 + 0;
  vector c;
  segment_center_point(&c, &Segment_table[start]);
  build(start, c, diagonal);
  EXPECT_EQ(Render_list_count, RENDER_LIST_MAX);
  EXPECT_LT(Render_first_terminal, RENDER_LIST_MAX);
  std::set<int> unique(Render_list, Render_list + Render_list_count);
  EXPECT_EQ(unique.size(), static_cast<size_t>(RENDER_LIST_MAX));
}

TEST_F(RenderList, VerticesRotateOncePerViewAndTheCounterWraps) {
  minebuild::Mine m = minebuild::corridor(2);
  ASSERT_EQ(m.install(), 0);
  canvas_select(&t_.cv);
  render3d_frame_start();
  const vector eye = {i2f(10), i2f(10), -i2f(10)};
  render3d_set_view(&eye, &Down, F1_0);
  render_start_frame();
  const int16_t v[1] = {0};
  render_rotate_list(1, v);
  const fix z = Vertex_points[0].z;
  Mine_vertices[0].z -= i2f(5);
  render_rotate_list(1, v);
  EXPECT_EQ(Vertex_points[0].z, z);  // the cached rotation
  render_start_frame();
  render_rotate_list(1, v);
  EXPECT_NE(Vertex_points[0].z, z);
  // At the wrap every stamp is cleared and counting starts at 1.
  Vertex_rotation_stamps[0] = 1;
  Render_frame_count = UINT32_MAX;
  render_start_frame();
  EXPECT_EQ(Render_frame_count, 1u);
  EXPECT_EQ(Vertex_rotation_stamps[0], 0u);
  render3d_frame_end();
}

TEST_F(RenderList, OppositeAndMalformedNeighboursCompareEqual) {
  minebuild::Mine m = minebuild::t_junction();
  ASSERT_EQ(m.install(), 0);
  View_position = {i2f(10), i2f(10), -i2f(50)};
  // Segment 2 has neighbours through sides 2 (+x, the branch), 4 and 5.
  EXPECT_EQ(children_compare(2, 4, 5), 0);
  EXPECT_EQ(children_compare(2, 5, 4), 0);
  int sides[2] = {4, 5};
  children_sort(2, 2, sides);
  EXPECT_EQ(sides[0], 4);
  EXPECT_EQ(sides[1], 5);
  EXPECT_EQ(children_sort(2, 0, sides), 0);
  // A neighbour that does not lead back, and one that lacks the edge's
  // vertices: no table is read at -1, the answer is "equal".
  Segment_table[2].children[2] = 7;
  EXPECT_EQ(children_compare(2, 2, 4), 0);
  EXPECT_EQ(children_compare(2, 4, 2), 0);
  EXPECT_EQ(segment_find_edge_side(7, Segment_table[2].verts[0], Segment_table[2].verts[1], -1),
            -1);
  EXPECT_EQ(segment_find_edge_side(-1, 0, 1, -1), -1);
}

TEST_F(RenderList, ThePortalThatMayHideTheOtherIsDrawnLater) {
  // Seen from the branch's side, the branch (5) and the corridor's far part
  // (3) share segment 2's edge; their order follows their facing.
  minebuild::Mine m = minebuild::t_junction();
  ASSERT_EQ(m.install(), 0);
  View_position = {i2f(70), i2f(10), -i2f(50)};
  // Through side 5 lies segment 3, whose side by the edge faces away from
  // the eye; through side 2 the branch, whose side faces it: the branch
  // goes first in the list and is drawn after segment 3.
  EXPECT_EQ(children_compare(2, 5, 2), 1);
  EXPECT_EQ(children_compare(2, 2, 5), -1);
  int sides[2] = {5, 2};
  EXPECT_EQ(children_sort(2, 2, sides), 2);
  EXPECT_EQ(sides[0], 2);
  EXPECT_EQ(sides[1], 5);
}

}  // namespace
