// The portal traversal against an independent picture: for each camera
// pose, a double-precision ray through the centre of every pixel finds the
// first drawn side through open sides, and the ID render of the real
// renderer must show that side there (pixels next to an edge aside). A hole
// or an overdraw in the traversal fails it. And every view of the kit's
// levels writes its whole canvas, also from an eye on a side's plane.
#include <gtest/gtest.h>

#include <random>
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

// An eye on the second plane of a side split along its 1-3 diagonal is
// moved off that plane, which its first corner does not lie on.
TEST(EyeClearOfSides, TheSecondPlaneOfASideSplitAlongOneThree) {
  for (int corner = 0; corner < 8; corner++) {
    minebuild::Mine m = minebuild::corridor(1);
    m.move_vertex(m.corner(0, corner), i2f(2), i2f(3), i2f(1));
    ASSERT_EQ(m.install(), 0);
    for (int s = 0; s < MAX_SIDES_PER_SEGMENT; s++) {
      const side& sd = Segment_table[0].sides[s];
      if (sd.type != SIDE_TYPE_TRI_13) continue;
      SCOPED_TRACE(testing::Message() << "corner " << corner << ", side " << s);
      int16_t v[4];
      side_vertex_numbers(v, 0, s);
      vector eye = {0, 0, 0};
      for (int k : {1, 2, 3}) vec_scale_add_to(&eye, &Mine_vertices[v[k]], F1_0 / 3);
      view_position_clear_of_sides(&eye, 0);
      vector t;
      vec_sub(&t, &eye, &Mine_vertices[v[1]]);
      EXPECT_GE(std::abs(vec_dot(&t, &sd.normals[1])), EYE_SIDE_CLEARANCE - 2);
      return;
    }
  }
  FAIL() << "no warped corner gives a side split along 1-3";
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

// The pixels a view leaves as they were: all of them, or those inside a
// side that the ray oracle finds drawn (an exit to the outside is not drawn;
// pixels next to an edge between two sides are left out). The view is drawn
// over two different fillings of the canvas and the two compared.
int unwritten_pixels(target& t, int segnum, const vector& pos, const matrix& orient) {
  std::vector<uint8_t> first;
  for (const uint8_t fill : {uint8_t{0xfd}, uint8_t{0x02}}) {
    std::fill(t.pixels.begin(), t.pixels.end(), fill);
    place_viewer(segnum, pos, orient);
    render_view(t);
    if (first.empty()) first = t.pixels;
  }
  size_t differ = 0;
  for (size_t i = 0; i < first.size(); i++) differ += first[i] != t.pixels[i];
  if (differ == 0 || differ == first.size()) return static_cast<int>(differ);
  const std::vector<int> ids = oracle_ids(Render_list[0]);
  int n = 0;
  for (int y = 1; y < H - 1; y++)
    for (int x = 1; x < W - 1; x++) {
      const size_t i = static_cast<size_t>(y * W + x);
      if (first[i] == t.pixels[i] || ids[i] <= 0) continue;
      bool inside = true;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
          inside = inside && ids[static_cast<size_t>((y + dy) * W + x + dx)] == ids[i];
      n += inside;
    }
  return n;
}

matrix looking_along(const vector& forward) {
  matrix m;
  vector f = forward;
  vector_to_matrix(&m, &f, nullptr, nullptr);
  return m;
}

// The kit frame tool's path meets a side's plane halfway between two
// segment centres (every eighth pose), looking straight through it; eyes
// at random places on the sides between two segments (open sides and
// doors) look through the side, back into the segment and anywhere, from
// either segment.
TEST_F(VisibilityKit, EveryViewWritesTheWholeCanvasAlsoFromASidesPlane) {
  Render_depth = RENDER_DEPTH_DEFAULT;
  std::mt19937 rng(38);
  std::uniform_real_distribution<double> share(0.05, 0.95), turn(-1.0, 1.0);
  for (const char* name : {"k2kit-1.rl2", "k2kit-2.rl2", "k2kit-3.rl2", "k2kit-s.rl2"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    for (int s = 0; s <= Highest_segment_index; s++) Segment_table[s].objects = -1;
    const std::vector<kitscene::pose> path = kitscene::camera_path(160);
    int failed = 0;
    for (size_t f = 0; f < path.size(); f++) {
      const int n = unwritten_pixels(t_, path[f].segnum, path[f].pos, path[f].orient);
      if (n && failed++ < 5)
        ADD_FAILURE() << "path frame " << f << ": " << n << " pixels unwritten";
    }
    int on_planes = 0;
    for (int k = 0; k < 120; k++) {
      const int segnum = static_cast<int>(rng() % static_cast<unsigned>(Num_segments));
      const int sidenum = static_cast<int>(rng() % MAX_SIDES_PER_SEGMENT);
      const int child = Segment_table[segnum].children[sidenum];
      if (child < 0) continue;
      int16_t v[4];
      side_vertex_numbers(v, segnum, sidenum);
      const double a = share(rng), b = share(rng);
      const double w[4] = {(1 - a) * (1 - b), a * (1 - b), a * b, (1 - a) * b};
      vector eye{0, 0, 0};
      for (int c = 0; c < 4; c++) {
        eye.x += static_cast<fix>(Mine_vertices[v[c]].x * w[c]);
        eye.y += static_cast<fix>(Mine_vertices[v[c]].y * w[c]);
        eye.z += static_cast<fix>(Mine_vertices[v[c]].z * w[c]);
      }
      const vector in = Segment_table[segnum].sides[sidenum].normals[0];
      vector out = in;
      vec_scale(&out, -F1_0);
      vector any{static_cast<fix>(turn(rng) * F1_0), static_cast<fix>(turn(rng) * F1_0),
                 static_cast<fix>(turn(rng) * F1_0)};
      if (vec_magnitude_quick(&any) < F1_0 / 8) any = out;
      for (const vector& forward : {out, in, any})
        for (const int from : {segnum, static_cast<int>(child)}) {
          on_planes++;
          const int n = unwritten_pixels(t_, from, eye, looking_along(forward));
          if (n && failed++ < 5)
            ADD_FAILURE() << "eye on side " << sidenum << " of segment " << segnum << " in segment "
                          << from << ": " << n << " pixels unwritten";
        }
    }
    EXPECT_GT(on_planes, 100);
    EXPECT_EQ(failed, 0);
  }
}

}  // namespace
