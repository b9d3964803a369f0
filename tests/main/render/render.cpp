// Mine drawing: the per-entry object lists and their order, the chains it
// walks, the record of drawn robots, how sides become faces, the faces'
// light and textures, and the flashing light.
#include "main/render/render.h"

#include <gtest/gtest.h>

#include <vector>

#include "../mine/mine_builder.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/mine/dynlight.h"
#include "main/render/automap.h"
#include "main/weapons/reactor.h"
#include "main/weapons/shake.h"
#include "render_fixture.h"
#include "support/error.h"

namespace {

using namespace rfix;

// Faces drawn through the textured hook: segment, side, vertex count and
// the corners' light.
struct drawn_face {
  int seg, side, n;
  fix light[8];
};
std::vector<drawn_face> Faces;
void record_face(bitmap*, int n, point3d** pts) {
  drawn_face f{Render_face_segment, Render_face_side, n, {}};
  for (int i = 0; i < n && i < 8; i++) f.light[i] = pts[i]->l;
  Faces.push_back(f);
}

class MineDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    objects_reset_from(1);
    Frames_rendered = 0;
    Render_depth = RENDER_DEPTH_DEFAULT;
    Faces.clear();
    Reactor_destroyed = 0;
    Shake_pitch_sum = 0;
    Flash_light = F1_0;
    for (int i = 0; i < RENDERED_WINDOW_COUNT; i++) Rendered_windows[i] = rendered_window{};
    std::fill(std::begin(Object_was_lit), std::end(Object_was_lit), uint8_t{0});
    for (auto& l : Object_lists) l[0] = -1;
  }
  void TearDown() override {
    render3d_set_hooks(nullptr, nullptr, nullptr);
    objects_reset_from(1);
  }
  void install(minebuild::Mine& m) {
    ASSERT_EQ(m.install(), 0);
    std::fill(std::begin(Dynamic_light), std::end(Dynamic_light), 0);
  }
  // An object of no drawing in the segment, linked at the head of its list.
  int add(uint8_t type, int segnum, const vector& pos, fix size = F1_0, uint8_t id = 0) {
    const int n = ++Highest_object_index;
    object& o = Object_table[n];
    o = object{};
    o.type = type;
    o.id = id;
    o.signature = n + 100;
    o.render_type = RENDER_TYPE_NONE;
    o.pos = pos;
    o.size = size;
    o.attached_obj = -1;
    object_link_to_segment(n, segnum);
    return n;
  }
  void view(int segnum, const vector& pos, const matrix& orient) {
    place_viewer(segnum, pos, orient);
    render_view(t_);
  }
  std::vector<int> drawn(int window = 0) const {
    const rendered_window& w = Rendered_windows[window];
    return std::vector<int>(w.objects, w.objects + w.count);
  }
  plain_textures textures_{8};
  target t_;
};

const matrix Down = {{-F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}};

vector centre(int s) {
  vector c;
  segment_center_point(&c, &Segment_table[s]);
  return c;
}

TEST_F(MineDraw, FiveObjectsContinueInTheFirstOverflowList) {
  minebuild::Mine m = minebuild::corridor(3);
  install(m);
  for (int i = 0; i < 5; i++) object_list_add(10 + i, 0);
  EXPECT_EQ(Object_lists[0][3], 13);
  EXPECT_EQ(Object_lists[0][4], -RENDER_LIST_MAX);
  EXPECT_EQ(Object_lists[RENDER_LIST_MAX][0], 14);
  EXPECT_EQ(Object_lists[RENDER_LIST_MAX][1], -1);
  // With every overflow list taken, a fifth object is dropped.
  for (int o = RENDER_LIST_MAX; o < OBJECT_LISTS_COUNT; o++) Object_lists[o][0] = 1;
  for (int i = 0; i < 4; i++) object_list_add(20 + i, 1);
  const int dropped = Render_objects_dropped;
  object_list_add(30, 1);
  EXPECT_EQ(Render_objects_dropped, dropped + 1);
  EXPECT_EQ(Object_lists[1][4], -1);
}

TEST_F(MineDraw, ObjectsAreDrawnFarthestFirstAcrossOverflowLists) {
  minebuild::Mine m = minebuild::corridor(2);
  install(m);
  std::vector<int> robots;
  for (int i = 0; i < 7; i++)
    robots.push_back(add(OBJECT_TYPE_ROBOT, 1, {i2f(10), i2f(10), -i2f(22 + 2 * i)}));
  view(0, {i2f(10), i2f(10), -i2f(2)}, Down);
  const std::vector<int> want(robots.rbegin(), robots.rend());
  EXPECT_EQ(drawn(), want);
}

TEST_F(MineDraw, AWeaponNearARobotIsDrawnAfterIt) {
  minebuild::Mine m = minebuild::corridor(2);
  install(m);
  const int robot = add(OBJECT_TYPE_ROBOT, 1, {i2f(10), i2f(10), -i2f(30)}, i2f(3));
  const int weapon = add(OBJECT_TYPE_WEAPON, 1, {i2f(10), i2f(10), -i2f(28)}, F1_0);
  object_sort_item items[2] = {{weapon, i2f(26)}, {robot, i2f(28)}};
  // Nearer or not, the weapon counts as nearer within the sum of the sizes.
  EXPECT_LT(object_sort_compare(&items[0], &items[1]), 0);
  items[0].dist = i2f(30);
  EXPECT_LT(object_sort_compare(&items[0], &items[1]), 0);
  EXPECT_GT(object_sort_compare(&items[1], &items[0]), 0);
  items[0].dist = i2f(40);
  EXPECT_GT(object_sort_compare(&items[0], &items[1]), 0);
}

TEST_F(MineDraw, TheSortStaysInBoundsAndRepeatsItselfForAnyComparison) {
  minebuild::Mine m = minebuild::corridor(1);
  install(m);
  // Weapons and fireballs of id 95 at nearly one distance: the comparison
  // is not an ordering (a before b, b before c, c before a).
  std::vector<object_sort_item> items;
  for (int i = 0; i < OBJECT_SORT_USED; i++) {
    const uint8_t type = i % 3 == 0   ? OBJECT_TYPE_WEAPON
                         : i % 3 == 1 ? OBJECT_TYPE_FIREBALL
                                      : OBJECT_TYPE_ROBOT;
    const int n = add(type, 0, centre(0), i2f(5), i % 2 ? 95 : 3);
    items.push_back({n, i2f(20) + (i * 7919 % 13) * F1_0 / 4});
  }
  std::vector<object_sort_item> a = items, b = items;
  object_sort_items(a.data(), static_cast<int>(a.size()));
  object_sort_items(b.data(), static_cast<int>(b.size()));
  std::vector<int> in, out;
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_EQ(a[i].objnum, b[i].objnum);
    in.push_back(items[i].objnum);
    out.push_back(a[i].objnum);
  }
  std::sort(in.begin(), in.end());
  std::sort(out.begin(), out.end());
  EXPECT_EQ(in, out);  // a permutation: nothing lost or repeated
}

TEST_F(MineDraw, AnObjectReachingIntoANearerSegmentIsDrawnWithIt) {
  minebuild::Mine m = minebuild::corridor(3);
  install(m);
  // A robot in segment 1 just behind the side to segment 0, and a big one
  // in segment 0 farther from the eye: the first is drawn after segment
  // 0's objects... only if it moved to segment 0's list.
  const int reaching = add(OBJECT_TYPE_ROBOT, 1, {i2f(10), i2f(10), -i2f(21)}, i2f(3));
  const int near_robot = add(OBJECT_TYPE_ROBOT, 0, {i2f(10), i2f(10), -i2f(15)}, F1_0);
  view(0, {i2f(10), i2f(10), -i2f(1)}, Down);
  EXPECT_EQ(drawn(), (std::vector<int>{reaching, near_robot}));
  // The reactor stays with its own segment: drawn first, before segment 0.
  Object_table[reaching].type = OBJECT_TYPE_REACTOR;
  const int marker = add(OBJECT_TYPE_ROBOT, 1, {i2f(10), i2f(10), -i2f(35)}, F1_0);
  view(0, {i2f(10), i2f(10), -i2f(1)}, Down);
  EXPECT_EQ(drawn(), (std::vector<int>{marker, near_robot}));
}

TEST_F(MineDraw, BrokenObjectChainsEndTheWalkInsteadOfLooping) {
  minebuild::Mine m = minebuild::corridor(2);
  install(m);
  const int a = add(OBJECT_TYPE_ROBOT, 1, {i2f(10), i2f(10), -i2f(30)});
  const int b = add(OBJECT_TYPE_ROBOT, 1, {i2f(10), i2f(10), -i2f(32)});
  Object_table[a].next = static_cast<int16_t>(b);  // b -> a -> b -> ...
  view(0, {i2f(10), i2f(10), -i2f(2)}, Down);
  EXPECT_LE(drawn().size(), static_cast<size_t>(RENDERED_OBJECTS_MAX));
  // Attached objects in a ring: each drawn, the walk ends.
  Object_table[a].next = -1;
  Object_table[b].attached_obj = static_cast<int16_t>(a);
  Object_table[a].ctype.expl_info.next_attach = static_cast<int16_t>(a);
  render_object(b, 0);
  SUCCEED();
}

TEST_F(MineDraw, AnObjectLinkedToItselfIsUnlinkedAndNotDrawn) {
  minebuild::Mine m = minebuild::corridor(1);
  install(m);
  const int n = add(OBJECT_TYPE_HOSTAGE, 0, centre(0));
  Object_table[n].next = static_cast<int16_t>(n);
  Object_table[n].render_type = RENDER_TYPE_HOSTAGE;
  render_object(n, 0);
  EXPECT_EQ(Object_table[n].next, -1);
}

TEST_F(MineDraw, TheFiftyFirstRobotHalvesTheRecord) {
  rendered_window_begin(1, Viewer_object, 0, 3);
  Rendered_windows[1].count = 0;
  for (int i = 0; i < RENDERED_OBJECTS_MAX; i++) {
    Object_table[100 + i].type = OBJECT_TYPE_ROBOT;
    Object_table[100 + i].next = -1;
    Object_table[100 + i].render_type = RENDER_TYPE_NONE;
    render_object(100 + i, 1);
  }
  EXPECT_EQ(Rendered_windows[1].count, RENDERED_OBJECTS_MAX);
  Object_table[200].type = OBJECT_TYPE_PLAYER;
  Object_table[200].next = -1;
  render_object(200, 1);
  EXPECT_EQ(Rendered_windows[1].count, 26);
  EXPECT_EQ(Rendered_windows[1].objects[25], 200);
  EXPECT_EQ(Rendered_windows[1].objects[24], 124);
  EXPECT_EQ(Rendered_windows[1].view_kind, 3);
  objects_reset_from(1);
}

TEST_F(MineDraw, FaceTexturesOutsideTheTableAreRepairedBothWays) {
  minebuild::Mine m = minebuild::corridor(1);
  install(m);
  Segment_table[0].sides[0].texture = -5;
  Segment_table[0].sides[1].texture = static_cast<int16_t>(NumTextures);
  Segment_table[0].sides[2].overlay = static_cast<uint16_t>(0x4000 | NumTextures);
  render3d_set_hooks(record_face, nullptr, nullptr);
  view(0, centre(0), Down);
  EXPECT_EQ(Segment_table[0].sides[0].texture, 0);
  EXPECT_EQ(Segment_table[0].sides[1].texture, 0);
  EXPECT_EQ(Segment_table[0].sides[2].overlay, 0);
  EXPECT_FALSE(Faces.empty());
}

TEST_F(MineDraw, CornerLightIsStaticTimesFlashPlusDynamicAtMostOne) {
  minebuild::Mine m = minebuild::corridor(3);
  for (auto& sg : m.segs)
    for (auto& sd : sg.sides)
      sd.corners = {
          {{0, 0, F1_0 / 2}, {F1_0, 0, F1_0 / 2}, {F1_0, F1_0, F1_0 / 2}, {0, F1_0, F1_0 / 2}}};
  install(m);
  render3d_set_hooks(record_face, nullptr, nullptr);
  // The far wall of segment 2, seen whole from segment 0.
  auto far_wall = [] {
    std::vector<drawn_face> out;
    for (const drawn_face& f : Faces)
      if (f.seg == 2 && f.side == 5) out.push_back(f);
    return out;
  };
  view(0, {i2f(10), i2f(10), -i2f(2)}, Down);
  ASSERT_EQ(far_wall().size(), 1u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(far_wall()[0].light[i], F1_0 / 2);
  // Frame 0 recomputes the odd vertices (to 0 here); the even ones keep
  // their light.
  for (int v = 0; v <= Highest_vertex_index; v++) Dynamic_light[v] = v % 2 == 0 ? F1_0 : F1_0 / 8;
  Reactor_destroyed = 1;
  Flash_light = F1_0 / 2;
  Frames_rendered = 0;
  Faces.clear();
  view(0, {i2f(10), i2f(10), -i2f(2)}, Down);
  ASSERT_EQ(far_wall().size(), 1u);
  int16_t v[4];
  side_vertex_numbers(v, 2, 5);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(far_wall()[0].light[i], v[i] % 2 == 0 ? F1_0 : F1_0 / 4) << "corner " << i;
}

TEST_F(MineDraw, NearlyFlatTriangulatedSidesDrawAsOneQuad) {
  minebuild::Mine m = minebuild::corridor(3);
  // Bend the far wall of segment 2 slightly along its 0-2 diagonal.
  m.move_vertex(m.corner(2, 0), 0, 0, -F1_0 / 4);
  install(m);
  ASSERT_NE(Segment_table[2].sides[5].type, SIDE_TYPE_QUAD);
  render3d_set_hooks(record_face, nullptr, nullptr);
  Render_depth = 50;
  // From far away and straight on: one quad.
  view(0, {i2f(10), i2f(10), -i2f(1)}, Down);
  int quads = 0, triangles = 0;
  for (const drawn_face& f : Faces)
    if (f.seg == 2 && f.side == 5) (f.n == 4 ? quads : triangles)++;
  EXPECT_EQ(quads, 1);
  EXPECT_EQ(triangles, 0);
  // From inside its own segment at a slant: the two triangles.
  Faces.clear();
  const matrix slant = {{0, 0, -F1_0}, {0, F1_0, 0}, {F1_0, 0, 0}};
  view(2, {i2f(1), i2f(19), -i2f(59)}, slant);
  quads = triangles = 0;
  for (const drawn_face& f : Faces)
    if (f.seg == 2 && f.side == 5) (f.n == 4 ? quads : triangles)++;
  EXPECT_EQ(quads, 0);
  EXPECT_GE(triangles, 1);
}

TEST_F(MineDraw, SegmentsOffScreenOrSeenByRobotsAreNotMapped) {
  minebuild::Mine m = minebuild::corridor(3);
  install(m);
  std::fill(std::begin(Automap_visited), std::end(Automap_visited), uint8_t{0});
  view(0, {i2f(10), i2f(10), -i2f(2)}, Down);
  EXPECT_EQ(Automap_visited[0], 1);
  EXPECT_EQ(Automap_visited[2], 1);
  std::fill(std::begin(Automap_visited), std::end(Automap_visited), uint8_t{0});
  Local_player_object->type = OBJECT_TYPE_ROBOT;
  render_view(t_);
  EXPECT_EQ(Automap_visited[0], 0);
}

TEST_F(MineDraw, AnIllegalSideTypeIsFatal) {
  minebuild::Mine m = minebuild::corridor(1);
  install(m);
  Segment_table[0].sides[3].type = 9;
  place_viewer(0, centre(0), Down);
  EXPECT_DEATH(
      {
        kvx_test::stdout_to_stderr();
        canvas_select(&t_.cv);
        render3d_frame_start();
        View_position = centre(0);
        render3d_set_view(&View_position, &Down, F1_0);
        mine_render(0, 0, 0);
      },
      "Illegal side type in render_side, type = 9, segment # = 0, side # = 3");
}

TEST_F(MineDraw, TheFlashingLightFollowsTheSineOrTheTremor) {
  Skill_level = 1;
  Flash_angle = 0;
  Last_frame_time = F1_0 / 4;
  mine_flash_light_step();
  EXPECT_EQ(Flash_light, F1_0);  // nothing flashes
  Reactor_destroyed = 1;
  mine_flash_light_step();  // a quarter turn: sine 1
  EXPECT_NEAR(Flash_light, F1_0, 8);
  EXPECT_EQ(Flash_angle, 0x4000);
  Skill_level = 0;
  mine_flash_light_step();  // half a turn: sine 0, then (0.5 + 3) / 4
  EXPECT_NEAR(Flash_light, (F1_0 / 2 + 3 * F1_0) / 4, 8);
  Reactor_destroyed = 0;
  Shake_pitch_sum = F1_0 / 2;  // small tremors count 16 times
  Flash_angle = 0;
  Last_frame_time = F1_0 / 36;  // x 9: a quarter turn
  mine_flash_light_step();
  EXPECT_EQ(Flash_angle, 9 * (F1_0 / 36));
  EXPECT_NEAR(Flash_light, F1_0, 8);
  Skill_level = 1;
}

}  // namespace
