// The intersection query: corridor fixtures of its cases, its face tests,
// texture coordinates and pixels, the outer-wall sphere test, and random
// rays through test mines and the kit's levels checked against an
// independent double-precision model of the mine.
#include "main/mine/fvi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "fvi_reference.h"
#include "graphics/gr.h"
#include "kit_fixture.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/wall.h"
#include "main/weapons/collide.h"
#include "mine_builder.h"
#include "support/args.h"
#include "support/cfile.h"

namespace {

using fviref::D3;
using minebuild::EDGE;

constexpr int TEX_PLAIN = 1;
constexpr int TEX_GLASS = 2;  // left half of every row transparent
constexpr int TEX_EMPTY = 3;  // a picture of no size

uint8_t Glass_pixels[64 * 64];

vector v3(double x, double y, double z) { return {fl2f(x), fl2f(y), fl2f(z)}; }

// Segment i of a corridor spans z from -20(i + 1) to -20i; x and y 0..20.
vector in_corridor(int segnum, double x = 10, double y = 10, double dz = 10) {
  return v3(x, y, -20.0 * segnum - dz);
}

fvi_result query(const vector& p0, const vector& p1, int seg, fix rad = 0, int flags = 0,
                 int own = -1, const int* ignore = nullptr) {
  fvi_request q{&p0, &p1, seg, rad, static_cast<int16_t>(own), ignore, flags};
  fvi_result r;
  std::memset(&r, 0x5a, sizeof r);
  EXPECT_EQ(fvi_find_intersection(&q, &r), r.hit_kind);
  return r;
}

int make_object(uint8_t type, const vector& pos, int seg, fix size, uint8_t id = 0) {
  return object_create(type, id, seg, &pos, nullptr, size, CONTROL_TYPE_NONE, MOVEMENT_TYPE_PHYSICS,
                       RENDER_TYPE_NONE);
}

// Textures with their pictures in the bitmap table.
void setup_textures() {
  NumTextures = 4;
  for (int t = 0; t < NumTextures; t++) {
    Texture_info[t] = texture_info{};
    Texture_bitmaps[t] = static_cast<bitmap_ref>(t + 1);
    Piggy_bitmaps[t + 1] = bitmap{};
  }
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) Glass_pixels[y * 64 + x] = x < 32 ? 255 : 7;
  bitmap& glass = Piggy_bitmaps[TEX_GLASS + 1];
  glass.w = glass.h = glass.row_size = 64;
  glass.data = Glass_pixels;
  glass.flags = BITMAP_TRANSPARENT;
  bitmap& plain = Piggy_bitmaps[TEX_PLAIN + 1];
  plain.w = plain.h = plain.row_size = 64;
  plain.data = Glass_pixels + 32;  // opaque wherever it is read
  // A picture of no size still points at pixels.
  Piggy_bitmaps[TEX_EMPTY + 1].flags = BITMAP_TRANSPARENT;
  Piggy_bitmaps[TEX_EMPTY + 1].data = Glass_pixels;
  // Beyond the table, a glass picture: never to be read.
  Texture_bitmaps[NumTextures] = TEX_GLASS + 1;
}

class Fvi : public ::testing::Test {
 protected:
  void install(const minebuild::Mine& m) {
    ASSERT_EQ(m.install(), 0);
    setup_textures();
    objects_init();
    Game_mode_flags = 0;
    Fvi_mover_not_player = 1;
  }
  void SetUp() override { install(minebuild::corridor(5)); }
};

TEST_F(Fvi, AMoveInsideOneSegmentEndsThereAtItsEnd) {
  const vector p0 = in_corridor(1, 5, 5, 5), p1 = in_corridor(1, 12, 15, 14);
  fvi_result r = query(p0, p1, 1, F1_0, FVI_FLAG_COLLECT_SEGMENTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_NONE);
  EXPECT_EQ(r.hit_point.x, p1.x);
  EXPECT_EQ(r.hit_point.z, p1.z);
  EXPECT_EQ(r.hit_segment, 1);
  ASSERT_EQ(r.segment_count, 1);
  EXPECT_EQ(r.segments[0], 1);
}

TEST_F(Fvi, AStartOutsideTheStartSegmentIsReportedNotMended) {
  const vector p0 = in_corridor(2), p1 = in_corridor(2, 11);
  fvi_result r = query(p0, p1, 0, 0, FVI_FLAG_COLLECT_SEGMENTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_BAD_START);
  EXPECT_EQ(r.hit_point.z, p0.z);
  EXPECT_EQ(r.hit_segment, 0);
  EXPECT_EQ(r.hit_side, 0);
  EXPECT_EQ(r.hit_side_segment, -1);
  EXPECT_EQ(r.hit_object, 0);
  EXPECT_EQ(r.segment_count, 0);
}

TEST_F(Fvi, OpenSidesLeadOnAndSolidOnesStopTheSphereWithTheirNormal) {
  // Through segments 0..2 into 3.
  fvi_result r = query(in_corridor(0), in_corridor(3), 0, 2 * F1_0, FVI_FLAG_COLLECT_SEGMENTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_NONE);
  EXPECT_EQ(r.hit_segment, 3);
  EXPECT_EQ(std::vector<int>(r.segments, r.segments + r.segment_count),
            std::vector<int>({0, 1, 2, 3}));
  // Sideways into the corridor's wall (+x, side 2): the sphere's centre
  // stops its radius away from it.
  r = query(in_corridor(1), in_corridor(1, 30), 1, 2 * F1_0);
  EXPECT_EQ(r.hit_kind, FVI_HIT_WALL);
  EXPECT_EQ(r.hit_side, 2);
  EXPECT_EQ(r.hit_side_segment, 1);
  EXPECT_EQ(r.hit_segment, 1);
  EXPECT_NEAR(f2fl(r.hit_point.x), 18, 1e-3);
  EXPECT_EQ(r.hit_normal.x, -F1_0);
  // The far end wall (side 5 of segment 4) from segment 0.
  r = query(in_corridor(0), in_corridor(0, 10, 10, 200), 0, 0, FVI_FLAG_COLLECT_SEGMENTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_WALL);
  EXPECT_EQ(r.hit_side, 5);
  EXPECT_EQ(r.hit_side_segment, 4);
  EXPECT_EQ(r.hit_segment, 4);
  EXPECT_NEAR(f2fl(r.hit_point.z), -100, 1e-3);
  EXPECT_EQ(r.hit_normal.z, F1_0);
  EXPECT_EQ(r.segment_count, 5);
  EXPECT_EQ(r.segments[r.segment_count - 1], 4);
}

TEST_F(Fvi, TheMinesExitSideStopsLinesAlsoFromItsOwnSegment) {
  Segment_table[4].children[5] = SEGMENT_OUTSIDE;
  ASSERT_EQ(side_pass_flags(&Segment_table[4], 5), PASS_FLAG_EXIT);
  for (int start : {4, 2}) {
    fvi_result r = query(in_corridor(start), in_corridor(6), start);
    EXPECT_EQ(r.hit_kind, FVI_HIT_WALL) << start;
    EXPECT_EQ(r.hit_side, 5);
    EXPECT_EQ(r.hit_segment, 4);
    EXPECT_NEAR(f2fl(r.hit_point.z), -100, 1e-3);
  }
}

TEST_F(Fvi, DoorsPassOnlyWhenOpen) {
  minebuild::add_door(1, 5, WALL_TYPE_DOOR);
  EXPECT_EQ(query(in_corridor(0), in_corridor(3), 0).hit_kind, FVI_HIT_WALL);
  fvi_result r = query(in_corridor(0), in_corridor(3), 0);
  EXPECT_EQ(r.hit_side, 5);
  EXPECT_EQ(r.hit_side_segment, 1);
  for (int w = 0; w < Num_walls; w++) Wall_table[w].flags |= WALL_FLAG_DOOR_OPENED;
  r = query(in_corridor(0), in_corridor(3), 0);
  EXPECT_EQ(r.hit_kind, FVI_HIT_NONE);
  EXPECT_EQ(r.hit_segment, 3);
}

TEST_F(Fvi, TransparentWallsPassByFlagOrWhereTheirPixelIsClear) {
  // A closed wall of glass between segments 1 and 2: drawn and seen past,
  // not flown through.
  Segment_table[1].sides[5].texture = TEX_GLASS;
  minebuild::add_wall(1, 5, WALL_TYPE_CLOSED);
  ASSERT_EQ(side_pass_flags(&Segment_table[1], 5), PASS_FLAG_DRAW | PASS_FLAG_SEE_PAST);
  // Side 5's corners run (0, 20), (0, 0), (20, 0), (20, 20) with u 0, 1,
  // 1, 0: the texture's left half (u < 0.5) lies at y > 10.
  const vector clear0 = in_corridor(1, 10, 16), clear1 = in_corridor(2, 10, 16);
  const vector solid0 = in_corridor(1, 10, 4), solid1 = in_corridor(2, 10, 4);
  EXPECT_EQ(query(clear0, clear1, 1).hit_kind, FVI_HIT_WALL);
  EXPECT_EQ(query(clear0, clear1, 1, 0, FVI_FLAG_PASS_TRANSPARENT_WALLS).hit_kind, FVI_HIT_NONE);
  EXPECT_EQ(query(solid0, solid1, 1, 0, FVI_FLAG_PASS_TRANSPARENT_WALLS).hit_kind, FVI_HIT_NONE);
  fvi_result r = query(clear0, clear1, 1, 0, FVI_FLAG_TEST_TEXTURE_PIXEL);
  EXPECT_EQ(r.hit_kind, FVI_HIT_NONE);
  EXPECT_EQ(r.hit_segment, 2);
  r = query(solid0, solid1, 1, 0, FVI_FLAG_TEST_TEXTURE_PIXEL);
  EXPECT_EQ(r.hit_kind, FVI_HIT_WALL);
  EXPECT_EQ(r.hit_side, 5);
  // A wall that is not transparent stops even with the flags.
  Segment_table[1].sides[5].texture = TEX_PLAIN;
  EXPECT_EQ(query(clear0, clear1, 1, 0, FVI_FLAG_PASS_TRANSPARENT_WALLS).hit_kind, FVI_HIT_WALL);
}

TEST_F(Fvi, AnObjectAndAWallAtTheSameDistanceGiveTheObject) {
  // The end wall lies 50.0 ahead of p0; a sphere of 2.0 whose centre is
  // 52.0 ahead (linked into segment 4 though it lies past the wall) is met
  // at 50.0 as well.
  const vector p0 = in_corridor(2, 10, 10, 10), p1 = in_corridor(2, 10, 10, 110);
  int obj = make_object(OBJECT_TYPE_ROBOT, in_corridor(4), 4, 2 * F1_0);
  ASSERT_GE(obj, 0);
  Object_table[obj].pos.z = fl2f(-40 - 10 - 52);
  fvi_result r = query(p0, p1, 2, 0, FVI_FLAG_CHECK_OBJECTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_OBJECT);
  EXPECT_EQ(r.hit_object, obj);
  EXPECT_EQ(r.hit_point.z, fl2f(-100));
  // A little farther and the wall wins.
  Object_table[obj].pos.z -= 1;
  r = query(p0, p1, 2, 0, FVI_FLAG_CHECK_OBJECTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_WALL);
}

TEST_F(Fvi, ObjectsAreTestedByTheMoversPairsAndSizes) {
  const vector p0 = in_corridor(0), p1 = in_corridor(3);
  const int target = make_object(OBJECT_TYPE_ROBOT, in_corridor(2), 2, 4 * F1_0);
  // The movers stand off the line: the query starts from p0 whatever their
  // place.
  const int robot = make_object(OBJECT_TYPE_ROBOT, in_corridor(0, 3, 3, 3), 0, 2 * F1_0);
  const int camera = make_object(OBJECT_TYPE_CAMERA, in_corridor(0, 3, 3, 3), 0, 2 * F1_0);
  ASSERT_GE(camera, 0);
  // Without the flag objects are not looked at; without an own object
  // every object counts; robots never hit robots; cameras hit nothing.
  EXPECT_EQ(query(p0, p1, 0).hit_kind, FVI_HIT_NONE);
  fvi_result r = query(p0, p1, 0, 0, FVI_FLAG_CHECK_OBJECTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_OBJECT);
  EXPECT_EQ(r.hit_object, target);
  EXPECT_NEAR(f2fl(r.hit_point.z), -50 + 4, 1e-3);
  EXPECT_EQ(query(p0, p1, 0, 2 * F1_0, FVI_FLAG_CHECK_OBJECTS, robot).hit_kind, FVI_HIT_NONE);
  EXPECT_EQ(query(p0, p1, 0, 2 * F1_0, FVI_FLAG_CHECK_OBJECTS, camera).hit_kind, FVI_HIT_NONE);
  // The ignore list and a target about to be deleted.
  const int ignore[] = {7, target, -1};
  EXPECT_EQ(query(p0, p1, 0, 0, FVI_FLAG_CHECK_OBJECTS, -1, ignore).hit_kind, FVI_HIT_NONE);
  Object_table[target].flags |= OBJECT_FLAG_SHOULD_DIE;
  EXPECT_EQ(query(p0, p1, 0, 0, FVI_FLAG_CHECK_OBJECTS).hit_kind, FVI_HIT_NONE);
  Object_table[target].flags = 0;
  // Powerups can be left out.
  Object_table[target].type = OBJECT_TYPE_POWERUP;
  EXPECT_EQ(query(p0, p1, 0, 0, FVI_FLAG_CHECK_OBJECTS).hit_kind, FVI_HIT_OBJECT);
  EXPECT_EQ(query(p0, p1, 0, 0, FVI_FLAG_CHECK_OBJECTS | FVI_FLAG_IGNORE_POWERUPS).hit_kind,
            FVI_HIT_NONE);
  // A player against a player: half of each radius (2 + 4 becomes 3).
  Object_table[target].type = OBJECT_TYPE_PLAYER;
  Object_table[robot].type = OBJECT_TYPE_PLAYER;
  r = query(p0, p1, 0, 2 * F1_0, FVI_FLAG_CHECK_OBJECTS, robot);
  EXPECT_EQ(r.hit_kind, FVI_HIT_OBJECT);
  EXPECT_NEAR(f2fl(r.hit_point.z), -50 + 3, 1e-3);
  // A robot that attacks by contact counts with three quarters of its size.
  Object_table[target].type = OBJECT_TYPE_ROBOT;
  Object_table[target].id = 5;
  Robot_info[5].attack_type = 1;
  r = query(p0, p1, 0, 0, FVI_FLAG_CHECK_OBJECTS);
  EXPECT_NEAR(f2fl(r.hit_point.z), -50 + 3, 1e-3);
  Robot_info[5].attack_type = 0;
}

TEST_F(Fvi, AnObjectThatIgnoresWallsMeetsThemAsAPoint) {
  const int camera = make_object(OBJECT_TYPE_CAMERA, in_corridor(1), 1, 3 * F1_0);
  const int robot = make_object(OBJECT_TYPE_ROBOT, in_corridor(1), 1, 3 * F1_0);
  fvi_result r = query(in_corridor(1), in_corridor(1, 30), 1, 3 * F1_0, 0, camera);
  EXPECT_EQ(r.hit_kind, FVI_HIT_WALL);
  EXPECT_NEAR(f2fl(r.hit_point.x), 20, 1e-3);
  r = query(in_corridor(1), in_corridor(1, 30), 1, 3 * F1_0, 0, robot);
  EXPECT_NEAR(f2fl(r.hit_point.x), 17, 1e-3);
}

TEST_F(Fvi, AStartInsideAnObjectIsAHitWhereItStandsAndOneShortOfItIsNone) {
  const int target = make_object(OBJECT_TYPE_ROBOT, in_corridor(1), 1, 4 * F1_0);
  fvi_result r = query(in_corridor(1, 10, 10, 8), in_corridor(2), 1, 0, FVI_FLAG_CHECK_OBJECTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_OBJECT);
  EXPECT_EQ(r.hit_object, target);
  EXPECT_EQ(r.hit_point.z, in_corridor(1, 10, 10, 8).z);
  // A sphere of 4.0 whose centre lies 3.9 beside the line and 1.5 past the
  // move's end: the line would enter it 0.6 after the end. No hit; 1.0
  // nearer, the entry lies within the move.
  Object_table[target].pos = in_corridor(1, 10, 13.9, 12.5);
  const vector p0 = in_corridor(1, 10, 10, 1), p1 = in_corridor(1, 10, 10, 11);
  EXPECT_EQ(query(p0, p1, 1, 0, FVI_FLAG_CHECK_OBJECTS).hit_kind, FVI_HIT_NONE);
  vector q;
  EXPECT_EQ(fvi_vector_sphere_hit(&q, &p0, &p1, &Object_table[target].pos, 4 * F1_0), 0);
  Object_table[target].pos = in_corridor(1, 10, 13.9, 11.5);
  r = query(p0, p1, 1, 0, FVI_FLAG_CHECK_OBJECTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_OBJECT);
  EXPECT_NEAR(f2fl(r.hit_point.z), -21 - 9.61, 1e-2);
}

TEST_F(Fvi, FaceContactsOfAPointOnTheFacesPlane) {
  // Side 4 of segment 0 is its front face at z = 0, x and y 0..20.
  int nf, L[6];
  side_face_vertex_lists(&nf, L, 0, 4);
  const side* s = &Segment_table[0].sides[4];
  const fix r = 2 * F1_0;
  struct Case {
    double x, y;
    int contact;
  } cases[] = {
      {10, 10, FACE_CONTACT_FACE},   {0.5, 19.5, FACE_CONTACT_FACE}, {21.5, 10, FACE_CONTACT_EDGE},
      {10, -1.9, FACE_CONTACT_EDGE}, {22.5, 10, FACE_CONTACT_NONE},  {21, 21, FACE_CONTACT_NONE},
      {-1, -1, FACE_CONTACT_NONE},
  };
  for (const Case& c : cases) {
    const vector p = v3(c.x, c.y, 0);
    EXPECT_EQ(fvi_sphere_face_contact(&p, s, 0, 4, r, L), c.contact) << c.x << ", " << c.y;
  }
  const vector inside = v3(3, 17, 0), outside = v3(25, 10, 0);
  EXPECT_EQ(fvi_point_edge_mask(&inside, s, 0, 4, L), 0);
  EXPECT_NE(fvi_point_edge_mask(&outside, s, 0, 4, L), 0);
}

TEST_F(Fvi, APlayerBehindAFacePlaneTouchesItsEdgeOnlyWithinThreeQuartersOfItsRadius) {
  // The sphere starts 1.0 behind the plane of side 2 (x = 20) of segment 1,
  // beyond the face's top edge (y = 20), and moves down past that edge.
  const segment* seg = &Segment_table[1];
  const fix r = 4 * F1_0;
  vector q;
  auto edge_hit = [&](double x, double y0, double y1) {
    const vector p0 = v3(x, y0, -30), p1 = v3(x, y1, -30);
    return special_check_line_to_face(&q, &p0, &p1, seg, 2, 0, 4, r);
  };
  Fvi_mover_not_player = 0;
  EXPECT_EQ(edge_hit(21, 30, 10), FACE_CONTACT_EDGE);
  EXPECT_NEAR(f2fl(q.y), 20 + 4, 1e-2);
  EXPECT_EQ(edge_hit(23.5, 30, 10), FACE_CONTACT_NONE);  // 3.5 away: more than 3.0
  EXPECT_EQ(edge_hit(21, 30, 26), FACE_CONTACT_NONE);    // stops 6.0 short of it
  // Moving along the edge (parallel to it) is no contact.
  const vector a = v3(21, 21, -25), b = v3(21, 21, -35);
  EXPECT_EQ(special_check_line_to_face(&q, &a, &b, seg, 2, 0, 4, r), FACE_CONTACT_NONE);
  fix t1 = 77, t2 = 77;
  const vector u = v3(0, 0, 1);
  EXPECT_EQ(fvi_line_line_closest(&t1, &t2, &a, &u, &b, &u), 0);
  EXPECT_EQ(t1, 0);
  EXPECT_EQ(t2, 0);
  // Crossing lines meet where both parameters say.
  const vector w = v3(0, 1, 0), c = v3(21, 15, -30);
  ASSERT_EQ(fvi_line_line_closest(&t1, &t2, &a, &u, &c, &w), 1);
  EXPECT_NEAR(f2fl(t1), -5, 1e-3);
  EXPECT_NEAR(f2fl(t2), 6, 1e-3);
  // Not a player: the plain face test, which finds no contact for a sphere
  // moving along the plane.
  Fvi_mover_not_player = 1;
  EXPECT_EQ(edge_hit(21, 30, 10), FACE_CONTACT_NONE);
}

TEST_F(Fvi, ALineTowardAPlaneHitsItWithinTheMoveOnly) {
  const vector P = v3(0, 0, 0), n = v3(0, 0, 1);
  vector q;
  vector p0 = v3(1, 2, 10), p1 = v3(1, 2, -10);
  ASSERT_EQ(fvi_line_plane_hit(&q, &P, &n, &p0, &p1, 2 * F1_0), 1);
  EXPECT_NEAR(f2fl(q.z), 2, 1e-3);
  p1 = v3(1, 2, 3);
  EXPECT_EQ(fvi_line_plane_hit(&q, &P, &n, &p0, &p1, 2 * F1_0), 0);
  p1 = v3(5, 2, 10);  // parallel
  EXPECT_EQ(fvi_line_plane_hit(&q, &P, &n, &p0, &p1, 0), 0);
}

TEST_F(Fvi, TextureCoordinatesAtAPointOfASide) {
  // Side 4 of segment 0: corners 4, 5, 6, 7 at (20,20), (20,0), (0,0),
  // (0,20) with u, v (0,0), (1,0), (1,1), (0,1) and lights 1.0.
  Segment_table[0].sides[4].corners[2].l = 0;
  fix u, v, l;
  const vector centre = v3(10, 10, 0), corner = v3(20, 0, 0), quarter = v3(15, 15, 0);
  find_hitpoint_uv(&u, &v, &l, &centre, &Segment_table[0], 4, 0);
  EXPECT_NEAR(f2fl(u), 0.5, 1e-3);
  EXPECT_NEAR(f2fl(v), 0.5, 1e-3);
  EXPECT_NEAR(f2fl(l), 0.5, 1e-3);
  find_hitpoint_uv(&u, &v, nullptr, &corner, &Segment_table[0], 4, 0);
  EXPECT_NEAR(f2fl(u), 1, 1e-3);
  EXPECT_NEAR(f2fl(v), 0, 1e-3);
  find_hitpoint_uv(&u, &v, nullptr, &quarter, &Segment_table[0], 4, 0);
  EXPECT_NEAR(f2fl(u), 0.25, 1e-3);
  EXPECT_NEAR(f2fl(v), 0.25, 1e-3);
  // A face of no area in its projection, and a segment outside the mine,
  // give zeros.
  Segment_table[0].sides[4].normals[0] = v3(1, 0, 0);
  u = v = l = 99;
  find_hitpoint_uv(&u, &v, &l, &centre, &Segment_table[0], 4, 0);
  EXPECT_EQ(u | v | l, 0);
  u = v = 99;
  find_hitpoint_uv(&u, &v, nullptr, &centre, &Segment_table[Highest_segment_index + 1], 4, 0);
  EXPECT_EQ(u | v, 0);
}

TEST_F(Fvi, TexturePixelsAreReadWrappedAndFromTheMergedPictureOfAnOverlay) {
  side* s = &Segment_table[1].sides[5];
  s->texture = TEX_GLASS;
  const vector left = in_corridor(1, 10, 16, 20), right = in_corridor(1, 10, 4, 20);
  EXPECT_EQ(fvi_texture_pixel_clear(&left, &Segment_table[1], 5, 0), 1);
  EXPECT_EQ(fvi_texture_pixel_clear(&right, &Segment_table[1], 5, 0), 0);
  // Texture coordinates beyond 1.0 wrap around.
  for (uvl& c : s->corners) c.u += 3 * F1_0;
  EXPECT_EQ(fvi_texture_pixel_clear(&left, &Segment_table[1], 5, 0), 1);
  for (uvl& c : s->corners) c.u -= 5 * F1_0;
  EXPECT_EQ(fvi_texture_pixel_clear(&left, &Segment_table[1], 5, 0), 1);
  EXPECT_EQ(fvi_texture_pixel_clear(&right, &Segment_table[1], 5, 0), 0);
  // A picture of no size and a texture outside the table are never clear.
  s->texture = TEX_EMPTY;
  EXPECT_EQ(fvi_texture_pixel_clear(&left, &Segment_table[1], 5, 0), 0);
  s->texture = static_cast<int16_t>(NumTextures);
  EXPECT_EQ(fvi_texture_pixel_clear(&left, &Segment_table[1], 5, 0), 0);
  s->texture = -1;
  EXPECT_EQ(fvi_texture_pixel_clear(&left, &Segment_table[1], 5, 0), 0);
}

TEST_F(Fvi, OuterWallsAreFoundThroughOpenSidesOnly) {
  vector c = in_corridor(2);
  Fvi_visited_count = 0;
  EXPECT_EQ(sphere_intersects_wall(&c, 2, 9 * F1_0), 0);
  Fvi_visited_count = 0;
  EXPECT_EQ(sphere_intersects_wall(&c, 2, 11 * F1_0), 1);
  // Across the open end of segment 3 into segment 4, whose walls are far.
  c = in_corridor(3, 10, 10, 19);
  Fvi_visited_count = 0;
  EXPECT_EQ(sphere_intersects_wall(&c, 3, 9 * F1_0), 0);
  // A door standing on an open side is not an outer wall.
  minebuild::add_door(2, 5, WALL_TYPE_DOOR);
  c = in_corridor(2, 10, 10, 18);
  Fvi_visited_count = 0;
  EXPECT_EQ(sphere_intersects_wall(&c, 2, 5 * F1_0), 0);
  const int obj = make_object(OBJECT_TYPE_ROBOT, in_corridor(1, 3), 1, 4 * F1_0);
  EXPECT_EQ(object_intersects_wall(&Object_table[obj]), 1);
  Object_table[obj].pos = in_corridor(1);
  EXPECT_EQ(object_intersects_wall(&Object_table[obj]), 0);
  // A full visited list answers 0 and writes nothing past it.
  Fvi_visited_count = FVI_MAX_SEGMENTS;
  c = in_corridor(1, 3);
  EXPECT_EQ(sphere_intersects_wall(&c, 1, 4 * F1_0), 0);
  EXPECT_EQ(Fvi_visited_count, FVI_MAX_SEGMENTS);
}

class LongCorridor : public Fvi {
 protected:
  void SetUp() override { install(minebuild::corridor(150, 8 * F1_0)); }
};

TEST_F(LongCorridor, AWalkStopsAfterAHundredSegmentsAndTheListStaysWithinItsRoom) {
  // To a point in segment 140, 139 segments on.
  const vector p0 = v3(4, 4, -4), p1 = v3(4, 4, -8 * 140 - 4);
  fvi_result r = query(p0, p1, 0, F1_0, FVI_FLAG_COLLECT_SEGMENTS | FVI_FLAG_CHECK_OBJECTS);
  EXPECT_EQ(r.hit_kind, FVI_HIT_NONE);
  EXPECT_EQ(r.hit_segment, 140);
  EXPECT_EQ(Fvi_visited_count, FVI_MAX_SEGMENTS);
  EXPECT_LE(r.segment_count, FVI_MAX_SEGMENTS - 1);
  EXPECT_EQ(r.segments[r.segment_count - 1], 140);
  // Past the corridor's end: the hit point is in no segment, so the query
  // walks again as a point with the visited list already full.
  const vector beyond = v3(4, 4, -8 * 160);
  r = query(p0, beyond, 0, F1_0, FVI_FLAG_COLLECT_SEGMENTS);
  EXPECT_EQ(r.hit_segment, -1);
  EXPECT_LE(r.segment_count, FVI_MAX_SEGMENTS - 1);
  EXPECT_EQ(Fvi_visited_count, FVI_MAX_SEGMENTS);
}

TEST_F(LongCorridor, AWalkWithAFullVisitedListEntersNoSegment) {
  // As the second walk of a query finds it: the list full of segments
  // other than the next one.
  for (int i = 0; i < FVI_MAX_SEGMENTS; i++) Fvi_visited[i] = static_cast<int16_t>(140 - i);
  Fvi_visited_count = FVI_MAX_SEGMENTS;
  Fvi_nest_count = 1;
  const vector p0 = v3(4, 4, -4), p1 = v3(4, 4, -8 * 5 - 4);
  vector hit;
  int hit_seg, list[FVI_MAX_SEGMENTS], n = 0;
  EXPECT_EQ(fvi_segment_walk(&hit, &hit_seg, &p0, 0, &p1, 0, -1, nullptr, FVI_FLAG_COLLECT_SEGMENTS,
                             list, &n, -2),
            FVI_HIT_NONE);
  EXPECT_EQ(hit_seg, -1);
  EXPECT_EQ(Fvi_visited_count, FVI_MAX_SEGMENTS);
}

class Grid : public Fvi {
 protected:
  void SetUp() override { install(minebuild::grid(7)); }
};

TEST_F(Grid, ASphereOverlappingMoreThanAHundredSegmentsStopsAtTheListsRoom) {
  // Centre of cell (3, 3, 3): 70 from every outer wall; radius 65.
  const vector c = v3(70, 70, 70);
  const int seg = (3 * 7 + 3) * 7 + 3;
  Fvi_visited_count = 0;
  EXPECT_EQ(sphere_intersects_wall(&c, seg, 65 * F1_0), 0);
  EXPECT_EQ(Fvi_visited_count, FVI_MAX_SEGMENTS);
}

// Random rays against the reference.

struct RayStats {
  int compared = 0, walls = 0, objects = 0, open = 0;
};

D3 random_point_inside(std::mt19937& rng, int segnum) {
  std::uniform_real_distribution<double> f(0.0, 1.0);
  const D3 centre = fviref::segment_centre(segnum);
  for (;;) {
    D3 p = centre;
    for (int16_t v : Segment_table[segnum].verts)
      p = p + (fviref::d3(Mine_vertices[v]) - centre) * (f(rng) * 0.35);
    segment_masks m;
    const vector pv = fviref::fixv(p);
    get_seg_masks(&m, &pv, segnum, 0);
    if (m.center_mask == 0) return fviref::d3(pv);
  }
}

D3 random_direction(std::mt19937& rng) {
  std::normal_distribution<double> g;
  D3 d{g(rng), g(rng), g(rng)};
  return d * (1 / fviref::len(d));
}

// The size the query gives an object met by a ray of no own object.
double met_size(const object& o) {
  fix size = o.size;
  if (o.type == OBJECT_TYPE_ROBOT && o.id < MAX_ROBOT_TYPES && Robot_info[o.id].attack_type)
    size = static_cast<fix>(static_cast<int64_t>(size) * 3 / 4);
  return f2fl(size);
}

// Point rays from random places: the query and the model agree on what is
// hit, where, in which segment and on which side. With objects, the first
// sphere on the model's path wins over a wall when it is not farther.
void compare_point_rays(std::mt19937& rng, int count, bool with_objects, RayStats* stats) {
  std::uniform_int_distribution<int> pick(0, Highest_segment_index);
  std::uniform_real_distribution<double> length(1.0, 160.0);
  const double tol = 0.01, margin = 0.05;
  for (int i = 0; i < count; i++) {
    const int seg = pick(rng);
    const D3 p0 = random_point_inside(rng, seg);
    const D3 p1 = fviref::d3(fviref::fixv(p0 + random_direction(rng) * length(rng)));
    fviref::Hit ref = fviref::ray(p0, p1, seg);
    if (ref.edge_margin < margin || ref.end_margin < margin || ref.path.size() > 90) continue;
    const double move = fviref::len(p1 - p0);
    const double wall_d = ref.kind == fviref::REF_WALL ? ref.t * move : 1e30;
    bool ambiguous = false;
    double obj_d = 1e30;
    int obj = -1;
    if (with_objects)
      for (int s : ref.path)
        for (int k = Segment_table[s].objects; k != -1; k = Object_table[k].next) {
          const object& o = Object_table[k];
          const D3 c = fviref::d3(o.pos);
          const double r = met_size(o);
          const D3 d = p1 - p0;
          const double tc = std::clamp(fviref::dot(c - p0, d) / fviref::dot(d, d), 0.0, 1.0);
          const double closest = fviref::len(p0 + d * tc - c);
          if (fviref::len(p0 - c) < r + margin || std::fabs(closest - r) < margin) ambiguous = true;
          const double t = fviref::sphere_entry(p0, p1, c, r);
          if (t < 0) continue;
          if (std::fabs(t * move - wall_d) < margin || std::fabs(t * move - obj_d) < margin)
            ambiguous = true;
          if (t * move < obj_d) obj_d = t * move, obj = k;
        }
    if (ambiguous) continue;
    const vector f0 = fviref::fixv(p0), f1 = fviref::fixv(p1);
    fvi_result r = query(f0, f1, seg, 0, with_objects ? FVI_FLAG_CHECK_OBJECTS : 0);
    stats->compared++;
    SCOPED_TRACE(testing::Message()
                 << "ray " << i << " from segment " << seg << " (" << p0.x << ", " << p0.y << ", "
                 << p0.z << ") to (" << p1.x << ", " << p1.y << ", " << p1.z << ")");
    if (obj != -1 && obj_d <= wall_d) {
      stats->objects++;
      ASSERT_EQ(r.hit_kind, FVI_HIT_OBJECT);
      ASSERT_EQ(r.hit_object, obj);
      const D3 expect = p0 + (p1 - p0) * (obj_d / move);
      ASSERT_NEAR(f2fl(r.hit_point.x), expect.x, tol);
      ASSERT_NEAR(f2fl(r.hit_point.y), expect.y, tol);
      ASSERT_NEAR(f2fl(r.hit_point.z), expect.z, tol);
      continue;
    }
    if (ref.kind == fviref::REF_NONE) {
      stats->open++;
      ASSERT_EQ(r.hit_kind, FVI_HIT_NONE);
      ASSERT_EQ(r.hit_segment, ref.seg);
      ASSERT_EQ(r.hit_point.x, f1.x);
      continue;
    }
    stats->walls++;
    ASSERT_EQ(r.hit_kind, FVI_HIT_WALL);
    ASSERT_EQ(r.hit_side_segment, ref.seg);
    ASSERT_EQ(r.hit_side, ref.side);
    ASSERT_EQ(r.hit_segment, ref.seg);
    ASSERT_NEAR(f2fl(r.hit_point.x), ref.point.x, tol);
    ASSERT_NEAR(f2fl(r.hit_point.y), ref.point.y, tol);
    ASSERT_NEAR(f2fl(r.hit_point.z), ref.point.z, tol);
  }
}

// Spheres: a path that stays clear of every solid face by the query's
// reach (the radius, or for an edge up to 1.5 times it) never reports a
// wall; a reported wall is a solid face within that reach of the hit point.
void check_sphere_rays(std::mt19937& rng, int count, RayStats* stats) {
  // Each solid face with a sphere around it, to pass over the far ones.
  struct bounded_face {
    fviref::Face face;
    D3 centre;
    double radius;
  };
  std::vector<bounded_face> solid;
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      if (!fviref::side_open(s, k))
        for (const fviref::Face& f : fviref::side_faces(s, k)) {
          bounded_face b{f, {}, 0};
          for (int i = 0; i < f.n; i++) b.centre = b.centre + f.p[i] * (1.0 / f.n);
          for (int i = 0; i < f.n; i++)
            b.radius = std::max(b.radius, fviref::len(f.p[i] - b.centre));
          solid.push_back(b);
        }
  std::uniform_int_distribution<int> pick(0, Highest_segment_index);
  std::uniform_real_distribution<double> length(1.0, 60.0), radius(0.5, 5.0);
  for (int i = 0; i < count; i++) {
    const int seg = pick(rng);
    const double rad = radius(rng);
    const D3 p0 = random_point_inside(rng, seg);
    const D3 p1 = fviref::d3(fviref::fixv(p0 + random_direction(rng) * length(rng)));
    double start_clear = 1e30, path_clear = 1e30;
    const double reach = rad * 1.5 + 0.1;
    for (const bounded_face& b : solid) {
      if (fviref::point_segment_distance(b.centre, p0, p1) - b.radius > reach) continue;
      start_clear = std::min(start_clear, fviref::point_face_distance(b.face, p0));
      path_clear = std::min(path_clear, fviref::path_face_distance(b.face, p0, p1));
    }
    if (start_clear < rad * 1.5 + 0.05) continue;
    const vector f0 = fviref::fixv(p0), f1 = fviref::fixv(p1);
    fvi_result r = query(f0, f1, seg, fl2f(rad));
    stats->compared++;
    SCOPED_TRACE(testing::Message()
                 << "sphere " << rad << " from segment " << seg << " (" << p0.x << ", " << p0.y
                 << ", " << p0.z << ") to (" << p1.x << ", " << p1.y << ", " << p1.z << ")");
    if (path_clear > rad * 1.5 + 0.05) {
      stats->open++;
      ASSERT_NE(r.hit_kind, FVI_HIT_WALL);
      ASSERT_NE(r.hit_segment, -1);
      continue;
    }
    if (r.hit_kind != FVI_HIT_WALL) continue;
    stats->walls++;
    ASSERT_FALSE(fviref::side_open(r.hit_side_segment, r.hit_side));
    double d = 1e30;
    for (const fviref::Face& f : fviref::side_faces(r.hit_side_segment, r.hit_side))
      d = std::min(d, fviref::point_face_distance(f, fviref::d3(r.hit_point)));
    ASSERT_LT(d, rad * 1.5 + 0.02);
    ASSERT_GT(d, rad * 0.75 - 0.02);
  }
}

// A mine of every kind of side: a grid with closed walls and doors, open
// and closed, and a corridor with bent vertices whose sides are split into
// two triangles.
minebuild::Mine mixed_mine() {
  minebuild::Mine m = minebuild::grid(4);
  // A bent corridor off cell (3, 1, 1) along +x.
  const int first = static_cast<int>(m.segs.size());
  for (int i = 0; i < 4; i++) m.box((4 + i) * EDGE, EDGE, EDGE, (5 + i) * EDGE, 2 * EDGE, 2 * EDGE);
  m.connect();
  for (int i = 1; i < 4; i++) {
    m.move_vertex(m.corner(first + i, 0), 0, i2f(3 + i), i2f(2));
    m.move_vertex(m.corner(first + i, 5), i2f(2), i2f(-2), i2f(-3));
  }
  return m;
}

class MixedMine : public Fvi {
 protected:
  void SetUp() override {
    install(mixed_mine());
    int split = 0;
    for (int s = 0; s <= Highest_segment_index; s++)
      for (int k = 0; k < 6; k++) split += Segment_table[s].sides[k].type != SIDE_TYPE_QUAD;
    ASSERT_GT(split, 8);
    for (int s = 0; s < 64; s += 5)
      for (int k = 0; k < 6; k += 3)
        if (Segment_table[s].children[k] >= 0 && Segment_table[s].sides[k].wall == -1)
          minebuild::add_door(s, k, (s / 5) % 2 ? WALL_TYPE_CLOSED : WALL_TYPE_DOOR,
                              (s / 5) % 3 == 0 ? WALL_FLAG_DOOR_OPENED : 0);
  }
};

TEST_F(MixedMine, PointRaysAgreeWithTheModel) {
  std::mt19937 rng(17);
  RayStats st;
  compare_point_rays(rng, 3000, false, &st);
  EXPECT_GT(st.compared, 2000);
  EXPECT_GT(st.walls, 500);
  EXPECT_GT(st.open, 300);
}

TEST_F(MixedMine, SpheresClearOfEveryWallPassAndWallsTheyReportAreNear) {
  std::mt19937 rng(18);
  RayStats st;
  check_sphere_rays(rng, 800, &st);
  EXPECT_GT(st.open, 100);
  EXPECT_GT(st.walls, 100);
}

class KitLevelRays : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { kitfix::start_asset_store(); }
  static void TearDownTestSuite() { piggy_shutdown(); }
};

TEST_F(KitLevelRays, PointRaysAgreeWithTheModelInEveryLevel) {
  for (const char* name : kitfix::Kit_levels) {
    SCOPED_TRACE(name);
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    collision_table_init();
    Fvi_mover_not_player = 1;
    std::mt19937 rng(static_cast<unsigned>(std::strlen(name) * 31 + name[6]));
    RayStats st;
    compare_point_rays(rng, 2500, true, &st);
    EXPECT_GT(st.compared, 1500);
    EXPECT_GT(st.walls, 500);
    EXPECT_GT(st.objects, 3);
    RayStats spheres;
    check_sphere_rays(rng, 600, &spheres);
    EXPECT_GT(spheres.open, 30);
    EXPECT_GT(spheres.walls, 30);
  }
}

}  // namespace
