// The portal traversal against an independent picture: for each camera
// pose, a double-precision ray through the centre of every pixel finds the
// first drawn side through open sides, and the ID render of the real
// renderer must show that side there (pixels next to an edge aside). A hole
// or an overdraw in the traversal fails it.
#include <gtest/gtest.h>

#include <string>

#include "../mine/mine_builder.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/game/hooks.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "render_fixture.h"
#include "support/args.h"
#include "support/cfile.h"
#include "tools/frameview/kit_scene.h"

namespace {

using namespace rfix;

// The poses of one segment: its centre, looking along its own axes and
// turned by quarter and half turns and up and down.
std::vector<matrix> poses_of(int segnum) {
  matrix base;
  segment_orientation(&base, &Segment_table[segnum]);
  std::vector<matrix> out;
  const angles turns[] = {
      {0, 0, 0},      {0, 0, 0x4000},       {0, 0, -0x8000},          {0, 0, -0x4000},
      {0x2000, 0, 0}, {-0x2000, 0, 0x2000}, {0x1000, 0x1800, -0x2800}};
  for (const angles& a : turns) {
    matrix m, r;
    angles_to_matrix(&m, &a);
    matrix_multiply(&r, &m, &base);
    out.push_back(r);
  }
  return out;
}

struct pose_result {
  comparison c;
  int start;
};

pose_result check_pose(target& t, int segnum, const vector& pos, const matrix& orient) {
  place_viewer(segnum, pos, orient);
  render_ids(t);
  pose_result r{compare_ids(oracle_ids(segnum)), segnum};
  return r;
}

void expect_all_poses(target& t, const std::vector<int>& segments, const char* what) {
  long checked = 0;
  for (int s : segments) {
    vector c;
    segment_center_point(&c, &Segment_table[s]);
    for (const matrix& m : poses_of(s)) {
      const pose_result r = check_pose(t, s, c, m);
      checked += r.c.checked;
      EXPECT_EQ(r.c.wrong, 0) << what << " segment " << s << ": " << r.c.wrong << " of "
                              << r.c.checked << " pixels wrong, first at (" << r.c.first_x << ", "
                              << r.c.first_y << ") shows " << r.c.got << " instead of " << r.c.want;
    }
  }
  // The comparison covered most of each picture.
  EXPECT_GT(checked, static_cast<long>(segments.size()) * 7 * W * H / 2) << what;
}

class VisibilityBuilt : public ::testing::Test {
 protected:
  void SetUp() override {
    Render_depth = 50;
    Clear_window = 2;
    Frames_rendered = 0;
  }
  void TearDown() override { Render_depth = RENDER_DEPTH_DEFAULT; }
  plain_textures textures_{8};
  target t_;
};

TEST_F(VisibilityBuilt, BuilderMinesShowTheFirstSideEveryRayMeets) {
  struct mine_case {
    const char* name;
    minebuild::Mine m;
  };
  std::vector<mine_case> mines;
  mines.push_back({"corridor", minebuild::corridor(8)});
  mines.push_back({"t-junction", minebuild::t_junction()});
  mines.push_back({"grid", minebuild::grid(3)});
  // A bent corridor: the far end skewed so that sides are not square.
  minebuild::Mine bent = minebuild::corridor(6);
  bent.move_vertex(bent.corner(5, 4), i2f(6), i2f(3), 0);
  bent.move_vertex(bent.corner(5, 5), i2f(6), -i2f(2), 0);
  bent.move_vertex(bent.corner(3, 6), -i2f(4), i2f(1), 0);
  mines.push_back({"bent", bent});
  for (mine_case& mc : mines) {
    ASSERT_EQ(mc.m.install(), 0) << mc.name;
    std::vector<int> segs;
    for (int s = 0; s <= Highest_segment_index; s += std::max(1, Num_segments / 6))
      segs.push_back(s);
    expect_all_poses(t_, segs, mc.name);
  }
}

TEST_F(VisibilityBuilt, ClosedDoorsAndTerminalWindowsHideWhatLiesBehind) {
  minebuild::Mine m = minebuild::corridor(8);
  ASSERT_EQ(m.install(), 0);
  minebuild::add_door(3, 5, WALL_TYPE_CLOSED);
  expect_all_poses(t_, {0, 1, 5}, "door");
  // With a shallow traversal the far end is blacked out, never drawn.
  Render_depth = 2;
  place_viewer(0, vector{i2f(10), i2f(10), -i2f(1)}, identity());
  Viewer_object->orient = matrix{{-F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}};
  render_ids(t_);
  EXPECT_LT(Render_first_terminal, Render_list_count);
  for (int i = 0; i < Render_list_count; i++) EXPECT_LE(Render_list[i], 3);
}

class VisibilityKit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static kitscene::headless_screen loading;
    Screen = &loading.scr;
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
    Screen = nullptr;
  }
  void SetUp() override {
    Render_depth = 50;
    Clear_window = 2;
  }
  void TearDown() override { Render_depth = RENDER_DEPTH_DEFAULT; }
  target t_;
};

TEST_F(VisibilityKit, KitLevelsShowTheFirstSideEveryRayMeets) {
  for (const char* name : {"k2kit-1.rl2", "k2kit-2.rl2", "k2kit-3.rl2", "k2kit-s.rl2"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    for (int s = 0; s <= Highest_segment_index; s++) Segment_table[s].objects = -1;
    std::vector<int> segs = {Object_table[0].segnum};
    for (int s = 0; s <= Highest_segment_index; s += std::max(1, Num_segments / 5))
      segs.push_back(s);
    expect_all_poses(t_, segs, name);
  }
}

}  // namespace
