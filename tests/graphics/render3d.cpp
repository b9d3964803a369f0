// View set-up, rotation, projection, the guarded multiply-divide and the
// instance stack.
#include "graphics/render3d.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "p3d_fixture.h"
#include "support/error.h"

using namespace p3d;

namespace {

class View : public ::testing::Test {
 protected:
  guarded_canvas c{320, 200};
  void SetUp() override {
    c.begin();
    render3d_set_view(&Zero_vector, &Identity_matrix, F1_0);
  }
  void TearDown() override { render3d_frame_end(); }
};

TEST_F(View, ProjectionOfTheAxisAndThePlanes) {
  point3d p = view_point(0, 0, 1);
  point3d_project(&p);
  ASSERT_TRUE(p.flags & POINT3D_PROJECTED);
  EXPECT_EQ(p.sx, 160 * F1_0);
  EXPECT_EQ(p.sy, 100 * F1_0);
  // A point on the right plane lands on x = w, one on the top plane on y = 0.
  point3d r = view_point(2, 2, 2);
  EXPECT_EQ(r.codes, 0);
  point3d_project(&r);
  EXPECT_EQ(r.sx, 320 * F1_0);
  EXPECT_EQ(r.sy, 0);
  point3d b = view_point(-1, -1, 1);
  point3d_project(&b);
  EXPECT_EQ(b.sx, 0);
  EXPECT_EQ(b.sy, 200 * F1_0);
}

TEST_F(View, UnprojectablePoints) {
  point3d at_eye = view_point(0.5, 0, 0);
  point3d_project(&at_eye);
  EXPECT_EQ(at_eye.flags, POINT3D_OVERFLOW);
  point3d behind = view_point(0, 0, -1);
  EXPECT_TRUE(behind.codes & CLIP_BEHIND);
  point3d_project(&behind);
  EXPECT_EQ(behind.flags, 0);
  // Far outside the side planes the quotient fits but the screen position
  // would not: that is an overflow as well, never a wrapped coordinate.
  point3d far = {};
  far.x = 0x7fff0000;
  far.z = 0x10000;
  point3d_code(&far);
  point3d_project(&far);
  EXPECT_EQ(far.flags, POINT3D_OVERFLOW);
}

TEST_F(View, RotationClearsTheFlagsAndSetsTheCodes) {
  point3d p;
  p.flags = POINT3D_PROJECTED | POINT3D_TEMP | POINT3D_HAS_UV | POINT3D_HAS_LIGHT;
  const vector left_behind = {-3 * F1_0, 0, -F1_0};
  EXPECT_EQ(point3d_rotate(&p, &left_behind),
            CLIP_OFF_LEFT | CLIP_BEHIND | CLIP_OFF_TOP | CLIP_OFF_BOTTOM);
  EXPECT_EQ(p.flags, 0);
  const vector ahead = {0, 0, F1_0};
  EXPECT_EQ(point3d_rotate(&p, &ahead), 0);
}

TEST_F(View, ZoomScalesTheViewMatrix) {
  // 320 x 200 at aspect 1.2: (0.75, 1, 1).
  // 320 x 200 at aspect 1.2 (0x13333): (0.75, 1, 1), 0.75 a step short.
  const fix s = fix_mul_div(0x13333, 200, 320);
  EXPECT_EQ(s, 0xbfff);
  EXPECT_EQ(Render3d_window_scale.x, s);
  EXPECT_EQ(Render3d_view_matrix.forward.z, F1_0);
  EXPECT_EQ(Render3d_view_matrix.right.x, s);
  EXPECT_EQ(Render3d_view_matrix.up.y, F1_0);
  render3d_set_view(&Zero_vector, &Identity_matrix, 2 * F1_0);
  EXPECT_EQ(Render3d_view_matrix.right.x, fix_mul(s, 0x8000));
  EXPECT_EQ(Render3d_view_matrix.up.y, 0x8000);
  EXPECT_EQ(Render3d_view_matrix.forward.z, F1_0);
  render3d_set_view(&Zero_vector, &Identity_matrix, 0x9000);
  EXPECT_EQ(Render3d_view_matrix.forward.z, 0x9000);
}

TEST_F(View, DepthAlongTheViewDirection) {
  const vector eye = {F1_0, 2 * F1_0, 3 * F1_0};
  render3d_set_view(&eye, &Identity_matrix, F1_0);
  EXPECT_EQ(point3d_depth(&eye), 0);
  const vector ahead = {F1_0, 2 * F1_0, 4 * F1_0};
  EXPECT_EQ(point3d_depth(&ahead), F1_0);
}

TEST(ViewCanvas, EmptyCanvasHasNoAspectToCorrect) {
  guarded_canvas c(0, 10);
  c.begin();
  EXPECT_EQ(Render3d_window_scale.x, F1_0);
  EXPECT_EQ(Render3d_window_scale.y, F1_0);
  render3d_frame_end();
}

// Exact: returns 1 exactly when c > 0 and the floored quotient fits in 32
// bits, and then gives that quotient.
TEST(CheckedMulDiv, AgreesWithExactArithmetic) {
  std::mt19937 rng(7);
  auto pick = [&rng]() -> fix {
    switch (rng() % 4) {
      case 0: return static_cast<fix>(rng());
      case 1: return static_cast<fix>(rng() % 0x20000) - 0x10000;
      case 2: return static_cast<fix>(rng() >> (rng() % 31));
      default: return -static_cast<fix>(rng() >> (rng() % 31 + 1));
    }
  };
  int fits = 0;
  for (int i = 0; i < 200000; i++) {
    const fix a = pick(), b = pick(), c = pick();
    fix out = 12345;
    const int ok = point3d_checked_muldiv(&out, a, b, c);
    const int64_t p = int64_t(a) * b;
    bool expect = false;
    int64_t q = 0;
    if (c > 0) {
      q = p / c;
      if ((p % c != 0) && p < 0) q--;
      expect = q >= INT32_MIN && q <= INT32_MAX;
    }
    // The test is |p| < c x 2^31, slightly stricter than "fits" for a
    // negative quotient of exactly -2^31.
    if (expect && q == INT32_MIN) continue;
    ASSERT_EQ(ok, expect ? 1 : 0) << a << " " << b << " " << c;
    if (ok) {
      EXPECT_EQ(out, q);
      fits++;
    } else {
      EXPECT_EQ(out, 12345);
    }
  }
  EXPECT_GT(fits, 10000);
  fix out;
  EXPECT_EQ(point3d_checked_muldiv(&out, 0x7fffffff, 0x7fffffff, 0x7ffffffe), 0);
  EXPECT_EQ(point3d_checked_muldiv(&out, 0x7fffffff, 0x7fffffff, 0x7fffffff), 1);
  EXPECT_EQ(out, 0x7fffffff);
  EXPECT_EQ(point3d_checked_muldiv(&out, 0x40000000, 2, 1), 0);
  EXPECT_EQ(point3d_checked_muldiv(&out, 0x3fffffff, 2, 1), 1);
  EXPECT_EQ(out, 0x7ffffffe);
}

// --- Instance stack ------------------------------------------------------

TEST_F(View, InstanceWithoutOrientationOnlyMoves) {
  const vector pos = {10 * F1_0, 0, 0};
  const vector local = {0, 0, 5 * F1_0};
  render3d_instance_push(&pos, nullptr);
  point3d p;
  point3d_rotate(&p, &local);
  render3d_instance_pop();
  EXPECT_EQ(p.x, fix_mul(10 * F1_0, Render3d_window_scale.x));
  EXPECT_EQ(p.z, 5 * F1_0);
  EXPECT_EQ(Instance_depth, 0);
}

TEST_F(View, InstanceTurnsByItsOrientation) {
  // An object 10 ahead turned a quarter to the right: its local forward
  // axis is the eye's right.
  const vector pos = {0, 0, 10 * F1_0};
  const angles quarter = {0, 0, 0x4000};
  matrix m;
  angles_to_matrix(&m, &quarter);
  render3d_instance_push_angles(&pos, &quarter);
  point3d p;
  const vector local = {0, 0, F1_0};
  point3d_rotate(&p, &local);
  const matrix saved = Render3d_view_matrix;
  render3d_instance_pop();
  // The same point computed in world space.
  vector world;
  matrix mt;
  matrix_copy_transpose(&mt, &m);
  vec_rotate(&world, &local, &mt);
  vec_add_to(&world, &pos);
  point3d q;
  point3d_rotate(&q, &world);
  EXPECT_NEAR(p.x, q.x, 4);
  EXPECT_NEAR(p.y, q.y, 4);
  EXPECT_NEAR(p.z, q.z, 4);
  EXPECT_NE(saved.right.x, Render3d_view_matrix.right.x);
  EXPECT_EQ(Render3d_view_position.z, 0);
}

TEST_F(View, SixthPushIsFatal) {
  error_init([](const char* m) { std::fprintf(stderr, "%s\n", m); }, nullptr);
  EXPECT_EXIT(
      {
        for (int i = 0; i < INSTANCE_STACK_DEPTH + 1; i++)
          render3d_instance_push(&Zero_vector, nullptr);
      },
      ::testing::ExitedWithCode(1), "instance stack overflow");
  for (int i = 0; i < INSTANCE_STACK_DEPTH; i++) render3d_instance_push(&Zero_vector, nullptr);
  for (int i = 0; i < INSTANCE_STACK_DEPTH; i++) render3d_instance_pop();
  EXPECT_EQ(Instance_depth, 0);
}

}  // namespace
