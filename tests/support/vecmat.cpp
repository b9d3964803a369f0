// Vector and matrix operations checked against double precision and 128-bit
// integer arithmetic.
#include "support/vecmat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr double Two_pi = 6.283185307179586476925286766559;

using i128 = __int128;

int32_t floor_fix(i128 v)  // floor(v / 65536), low 32 bits
{
  // Integer division truncates toward zero, so a negative value with a remainder needs one less:
  // -3 / 65536 gives 0, and the step down makes it -1. The casts through unsigned then keep the
  // low 32 bits without a signed overflow.
  i128 q = v / 65536;
  if (v % 65536 != 0 && v < 0) q--;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned __int128>(q)));
}

// A fix holds 16 fraction bits, so 65536 raw units are 1.0.
double d(fix f) { return f / 65536.0; }
double len(const vector& v) {
  return std::sqrt(d(v.x) * d(v.x) + d(v.y) * d(v.y) + d(v.z) * d(v.z));
}
double dot(const vector& a, const vector& b) {
  return d(a.x) * d(b.x) + d(a.y) * d(b.y) + d(a.z) * d(b.z);
}
fix comp(const vector& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
// Angles wrap at 65536 units a turn, so the difference is taken in 16 bits: 0x7fff minus -0x8000
// is 65535, which reads as -1, the short way round.
int angle_diff(int a, int b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }

void expect_vec(const vector& v, fix x, fix y, fix z, fix tolerance = 0) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// Rows of unit length, at right angles, and right x up = forward.
void expect_orthonormal(const matrix& m, double tolerance) {
  EXPECT_NEAR(len(m.right), 1.0, tolerance);
  EXPECT_NEAR(len(m.up), 1.0, tolerance);
  EXPECT_NEAR(len(m.forward), 1.0, tolerance);
  EXPECT_NEAR(dot(m.right, m.up), 0.0, tolerance);
  EXPECT_NEAR(dot(m.right, m.forward), 0.0, tolerance);
  EXPECT_NEAR(dot(m.up, m.forward), 0.0, tolerance);
  // The six checks above would also accept a mirrored matrix; there the cross product points
  // opposite to forward and this dot product is near -1.
  vector c;
  vec_cross(&c, &m.right, &m.up);
  EXPECT_GT(dot(c, m.forward), 1.0 - tolerance);
}

// Three draws in eight give an extreme or zero. The others are shifted right by 0 to 31 bits with
// the sign kept, so small and large magnitudes both turn up; a shift of 31 leaves 0 or -1.
int32_t random_component(std::mt19937& rng) {
  const uint32_t r = static_cast<uint32_t>(rng());
  switch (rng() % 8) {
    case 0: return INT_MIN;
    case 1: return INT_MAX;
    case 2: return 0;
    default: return static_cast<int32_t>(r) >> (rng() % 32);
  }
}

vector random_vector(std::mt19937& rng, fix limit) {
  std::uniform_int_distribution<fix> u(-limit, limit);
  // Braced initializers are evaluated left to right, so a fixed seed gives the same vectors in the
  // same order.
  return {u(rng), u(rng), u(rng)};
}

}  // namespace

TEST(VecArithmetic, ComponentOperations) {
  const vector a = {F1_0, -F2_0, 3}, b = {F0_5, F1_0, -1};
  vector r;
  // The operations return their destination, which lets the result be checked in the same
  // expression.
  expect_vec(*vec_add(&r, &a, &b), F1_0 + F0_5, -F1_0, 2);
  expect_vec(*vec_sub(&r, &a, &b), F0_5, -F3_0, 4);
  r = a;
  expect_vec(*vec_add_to(&r, &b), F1_0 + F0_5, -F1_0, 2);
  // The odd last component shows the rounding: 3 * 0.5 is 1.5 and comes out as 1.
  expect_vec(*vec_copy_scale(&r, &a, F0_5), F0_5, -F1_0, 1);
  expect_vec(*vec_scale_add(&r, &a, &b, F2_0), F2_0, 0, 1);
  // The in-place forms read r as an operand, so it is reloaded before each of them.
  r = a;
  expect_vec(*vec_scale_add_to(&r, &b, -F2_0), 0, -F2_0 - F2_0, 5);
  r = a;
  expect_vec(*vec_scale(&r, -F1_0), -F1_0, F2_0, -3);
  // Truncation toward zero, and no overflow in the sum.
  const vector m1 = {-1, 3, INT_MAX}, z = {0, -4, INT_MAX};
  expect_vec(*vec_average(&r, &m1, &z), 0, 0, INT_MAX);
  // Sums beyond the range wrap.
  const vector big = {INT_MAX, INT_MIN, 0}, one = {1, 1, 0};
  expect_vec(*vec_add(&r, &big, &one), INT_MIN, INT_MIN + 1, 0);
  expect_vec(*vec_sub(&r, &big, &one), INT_MAX - 1, INT_MAX, 0);
  expect_vec(*vec_make(&r, 1, 2, 3), 1, 2, 3);
}

TEST(VecArithmetic, DotAndCrossAgainstInt128) {
  std::mt19937 rng(11);
  for (int i = 0; i < 200000; i++) {
    vector a, b;
    vec_make(&a, random_component(rng), random_component(rng), random_component(rng));
    vec_make(&b, random_component(rng), random_component(rng), random_component(rng));
    auto p = [](fix x, fix y) { return static_cast<i128>(x) * y; };
    // The 64-bit accumulator wraps like the hardware's; only sums of
    // three products beyond 2^63 can tell, so compare modulo 2^64.
    auto wrap64 = [](i128 v) {
      // One product reaches at most 2^62, so three of them can reach 3 * 2^62, past the signed
      // 64-bit limit of 2^63. The reference is reduced to 64 bits first and floored afterwards, in
      // that order, because flooring first would keep bits the accumulator has lost.
      return static_cast<i128>(
          static_cast<int64_t>(static_cast<uint64_t>(static_cast<unsigned __int128>(v))));
    };
    ASSERT_EQ(vec_dot(&a, &b), floor_fix(wrap64(p(a.x, b.x) + p(a.y, b.y) + p(a.z, b.z))));
    ASSERT_EQ(vec_dot_xyz(a.x, a.y, a.z, &b), vec_dot(&a, &b));
    vector c;
    vec_cross(&c, &a, &b);
    // No wrap to 64 bits is needed here: the difference of two such products stays at least 2^31
    // inside the signed 64-bit range, even with INT_MIN in play.
    ASSERT_EQ(c.x, floor_fix(p(a.y, b.z) - p(a.z, b.y)));
    ASSERT_EQ(c.y, floor_fix(p(a.z, b.x) - p(a.x, b.z)));
    ASSERT_EQ(c.z, floor_fix(p(a.x, b.y) - p(a.y, b.x)));
  }
  const vector x = {F1_0, 0, 0}, y = {0, F1_0, 0};
  vector c;
  expect_vec(*vec_cross(&c, &x, &y), 0, 0, F1_0);
  expect_vec(*vec_cross(&c, &y, &x), 0, 0, -F1_0);
  // Floored once: three products of -1 x 1 raw sum to -3, -3 / 65536 floors to -1.
  const vector m = {-1, -1, -1}, o = {1, 1, 1};
  EXPECT_EQ(vec_dot(&m, &o), -1);
}

TEST(VecLength, ExactAndQuick) {
  const vector v345 = {F3_0, 4 * F1_0, 0};
  EXPECT_EQ(vec_magnitude(&v345), 5 * F1_0);
  const vector x = {F1_0, 0, 0}, ones = {F1_0, F1_0, F1_0};
  EXPECT_EQ(vec_magnitude_quick(&x), F1_0);
  // The estimate for three equal components is 1.5625 against an exact 1.732, about 10 percent
  // low. That is close to the lower bound of 0.90 used in the random loop below.
  EXPECT_EQ(vec_magnitude_quick(&ones), F1_0 + F0_5 + F1_0 / 16);
  const vector zero = Zero_vector;
  EXPECT_EQ(vec_magnitude(&zero), 0);
  EXPECT_EQ(vec_magnitude_quick(&zero), 0);
  EXPECT_EQ(vec_distance(&v345, &zero), 5 * F1_0);
  EXPECT_EQ(vec_distance(&zero, &v345), 5 * F1_0);
  EXPECT_EQ(vec_distance_quick(&x, &zero), F1_0);
  // Magnitudes of INT_MIN do not overflow.
  const vector minx = {INT_MIN, 0, 0};
  EXPECT_EQ(vec_magnitude_quick(&minx), INT_MIN);  // 32768.0 reads as negative
  EXPECT_EQ(static_cast<uint32_t>(vec_magnitude(&minx)), 0x80000000u);

  std::mt19937 rng(12);
  for (int i = 0; i < 200000; i++) {
    // The shift runs from 1 to 30, so the halved limit goes from 0x1fffffff down to 0. At the top
    // the length is at most about 1.73 * 0x1fffffff, which still fits a fix; at the bottom only
    // the zero vector is drawn.
    const fix limit = static_cast<fix>(0x7fffffff >> (1 + rng() % 30));
    const vector v = random_vector(rng, limit / 2);
    const double exact = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                   static_cast<double>(v.z) * v.z);
    ASSERT_LE(std::abs(vec_magnitude(&v) - exact), 1.0) << v.x << " " << v.y << " " << v.z;
    const double quick = vec_magnitude_quick(&v);
    if (exact > 1000) {  // away from the truncation of tiny values
      ASSERT_GE(quick, 0.90 * exact);
      ASSERT_LE(quick, 1.09 * exact);
    }
  }
}

TEST(VecLength, Normalize) {
  std::mt19937 rng(13);
  for (int i = 0; i < 100000; i++) {
    const vector v = random_vector(rng, static_cast<fix>(0x7fffffff >> (2 + rng() % 20)));
    // The 7s are markers: if the length is zero, the destination must still hold them.
    vector n = {7, 7, 7}, q = {7, 7, 7};
    const fix m = vec_copy_normalize(&n, &v);
    const fix mq = vec_copy_normalize_quick(&q, &v);
    ASSERT_EQ(m, vec_magnitude(&v));
    ASSERT_EQ(mq, vec_magnitude_quick(&v));
    if (m == 0) {
      ASSERT_EQ(n.x, 7);
      continue;
    }
    // The error of a rounded length grows as the vector shrinks: with m = 10 raw units the
    // allowance is 0.1, with m = 65536 it nearly vanishes.
    ASSERT_NEAR(len(n), 1.0, 1e-4 + 1.0 / m);  // m itself is rounded
    // Dividing by an estimate that is up to about 10 percent low gives a vector up to about 11
    // percent too long, hence the wide bound.
    ASSERT_NEAR(len(q), 1.0, 0.12 + 1.0 / mq);
    ASSERT_EQ(n.x, fix_div(v.x, m));
    // The in-place forms must return the same length and give the same components as the copying
    // forms.
    vector w = v;
    ASSERT_EQ(vec_normalize(&w), m);
    ASSERT_EQ(w.x, n.x);
    w = v;
    ASSERT_EQ(vec_normalize_quick(&w), mq);
    ASSERT_EQ(w.z, q.z);
  }
  // Zero and over-long vectors leave the destination as it was.
  const vector zero = Zero_vector, huge = {INT_MAX, INT_MAX, 0};
  vector dest = {1, 2, 3};
  EXPECT_EQ(vec_copy_normalize(&dest, &zero), 0);
  expect_vec(dest, 1, 2, 3);
  EXPECT_EQ(vec_copy_normalize_quick(&dest, &zero), 0);
  EXPECT_LE(vec_copy_normalize(&dest, &huge), 0);
  expect_vec(dest, 1, 2, 3);

  const vector a = {4 * F1_0, F1_0, 0}, b = {F1_0, F1_0, 0};
  // The direction runs from the third argument to the second, here (3, 0, 0), and the return value
  // is the distance between the points.
  EXPECT_EQ(vec_normalized_dir(&dest, &a, &b), F3_0);
  expect_vec(dest, F1_0, 0, 0);
  EXPECT_EQ(vec_normalized_dir_quick(&dest, &a, &b), F3_0);
  expect_vec(dest, F1_0, 0, 0);
}

TEST(VecScaleRatio, ScalesTruncatesAndClamps) {
  vector v = {F1_0, -F3_0, 7};
  // 7 * 1 / 2 is 3.5 and comes out as 3.
  expect_vec(*vec_scale_ratio(&v, 1, 2), F0_5, -F3_0 / 2, 3);
  v = {F1_0, -F3_0, 7};
  expect_vec(*vec_scale_ratio(&v, 3, -1), -F3_0, 9 * F1_0, -21);
  // A zero divisor leaves the vector alone.
  v = {F1_0, -F3_0, 7};
  expect_vec(*vec_scale_ratio(&v, 5, 0), F1_0, -F3_0, 7);
  // Results beyond the fix range are held at its ends.
  v = {0x40000000, -0x40000000, 0};
  expect_vec(*vec_scale_ratio(&v, INT_MAX, 1), INT_MAX, INT_MIN, 0);
  v = {1, -1, 0};
  // INT_MIN + 1 is -INT_MAX, so the ratio is exactly -1. The intermediate product must survive
  // both extremes for the small components to come out right.
  expect_vec(*vec_scale_ratio(&v, INT_MAX, INT_MIN + 1), -1, 1, 0);
  std::mt19937 rng(14);
  for (int i = 0; i < 20000; i++) {
    // Components reach 0x1000000 and the ratio reaches 1000, so products go up to about 1.7e10 and
    // many land outside the fix range. The expected value therefore has to be clamped as well.
    const vector o = random_vector(rng, 0x1000000);
    const int32_t n = static_cast<int32_t>(rng() % 2001) - 1000,
                  dd = static_cast<int32_t>(rng() % 1000) + 1;
    v = o;
    vec_scale_ratio(&v, n, dd);
    const double ratio = static_cast<double>(n) / dd;
    auto held = [](double e) { return std::clamp(e, -2147483648.0, 2147483647.0); };
    ASSERT_NEAR(v.x, held(o.x * ratio), 2 + std::abs(o.x * ratio) * 1e-6);
    ASSERT_NEAR(v.z, held(o.z * ratio), 2 + std::abs(o.z * ratio) * 1e-6);
  }
}

TEST(VecPrescale, PowersOfTwoIntoRange) {
  struct Case {
    vector in, out;
  };
  // The target is judged by the OR of the three magnitudes, which must end between 0x8000 and
  // 0x3ffff. 0x100 is raised by 8 bits, 0x100000 is lowered by 4, and 0x9000 and 0x3ffff are
  // already inside and stay. Zero has no bit to move.
  const Case cases[] = {
      {{0x100, 0, 0}, {0x10000, 0, 0}},
      {{0x9000, 0, 0}, {0x9000, 0, 0}},
      {{0x100000, -0x100000, 3 << 4}, {0x10000, -0x10000, 3}},
      {{0, 0, 0}, {0, 0, 0}},
      {{INT_MIN, 0, 1 << 14}, {-0x20000, 0, 1}},
      {{-1, 1, 0}, {-0x10000, 0x10000, 0}},
      {{0x3ffff, 0, -0x3ffff}, {0x3ffff, 0, -0x3ffff}},
  };
  for (const Case& c : cases) {
    vector v = c.in;
    vec_prescale(&v);
    expect_vec(v, c.out.x, c.out.y, c.out.z);
  }
  std::mt19937 rng(15);
  for (int i = 0; i < 100000; i++) {
    vector v;
    vec_make(&v, random_component(rng), random_component(rng), random_component(rng));
    const vector o = v;
    vec_prescale(&v);
    // The OR has the same top bit as the largest magnitude. Widening to 64 bits comes before abs
    // because the magnitude of INT_MIN does not fit in 32 bits.
    const uint32_t m = (static_cast<uint32_t>(std::abs(static_cast<int64_t>(v.x))) |
                        static_cast<uint32_t>(std::abs(static_cast<int64_t>(v.y))) |
                        static_cast<uint32_t>(std::abs(static_cast<int64_t>(v.z))));
    if (o.x == 0 && o.y == 0 && o.z == 0) {
      ASSERT_EQ(m, 0u);
      continue;
    }
    ASSERT_GE(m, 0x8000u);
    ASSERT_LE(m, 0x3ffffu);
    // Every component moved by the same power of two.
    const uint32_t before = (static_cast<uint32_t>(std::abs(static_cast<int64_t>(o.x))) |
                             static_cast<uint32_t>(std::abs(static_cast<int64_t>(o.y))) |
                             static_cast<uint32_t>(std::abs(static_cast<int64_t>(o.z))));
    // The move of the top bit gives the shift: 0x100 has width 9 and 0x10000 has width 17, so the
    // shift is 8.
    const int shift = std::bit_width(m) - std::bit_width(before);
    for (auto [was, now] : {std::pair{o.x, v.x}, std::pair{o.y, v.y}, std::pair{o.z, v.z}}) {
      // Raising multiplies in 64 bits, so nothing overflows. Lowering uses an arithmetic shift,
      // which floors negative values: -19 >> 4 is -2.
      const int64_t expected = shift >= 0 ? static_cast<int64_t>(was) * (int64_t{1} << shift)
                                          : static_cast<int64_t>(was) >> -shift;
      ASSERT_EQ(now, expected) << was << " shift " << shift;
    }
  }
}

TEST(VecNormals, PerpNormalAndPlaneDistance) {
  const vector p0 = {0, 0, 0}, p1 = {F1_0, 0, 0}, p2 = {F1_0, F1_0, 0};
  vector n;
  // The perpendicular has no fixed length, so only its direction is checked; vec_normal below adds
  // the unit length. Swapping the last two points reverses the normal.
  vec_perp(&n, &p0, &p1, &p2);
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 0);
  EXPECT_GT(n.z, 0);
  vec_normal(&n, &p0, &p1, &p2);
  expect_vec(n, 0, 0, F1_0);
  vec_normal(&n, &p0, &p2, &p1);
  expect_vec(n, 0, 0, -F1_0);
  // Tiny and huge triangles give the same unit normal.
  const vector q0 = {10, 20, 30}, q1 = {10, 20, 33}, q2 = {10, 25, 33};
  vec_normal(&n, &q0, &q1, &q2);
  expect_vec(n, -F1_0, 0, 0);
  // Here the edge product is about 1.3e18, too large for a fix even after division by 65536. Edges
  // of this size have to be scaled down before the cross product is stored.
  const vector h0 = {-0x30000000, 0, 0}, h1 = {0x30000000, 0, 0}, h2 = {0x30000000, 0, 0x30000000};
  vec_normal(&n, &h0, &h1, &h2);
  expect_vec(n, 0, -F1_0, 0);
  // Degenerate: the zero vector.
  vec_normal(&n, &p0, &p1, &p1);
  expect_vec(n, 0, 0, 0);

  const vector point = {F1_0, F2_0, F3_0}, normal = {0, F1_0, 0}, on = {5 * F1_0, F0_5, -7 * F1_0};
  // The distance is the dot product of point minus on with the normal: 2 - 0.5 = 1.5. The x and z
  // offsets drop out, and a point on the other side gives a negative result.
  EXPECT_EQ(plane_distance(&point, &normal, &on), F1_0 + F0_5);
  const vector below = {0, -F1_0, 0};
  EXPECT_EQ(plane_distance(&below, &normal, &on), -F1_0 - F0_5);
}

TEST(VecDeltaAngle, SignedAngles) {
  const vector x = {F1_0, 0, 0}, y = {0, F1_0, 0}, mx = {-F1_0, 0, 0}, z = {0, 0, F1_0},
               mz = {0, 0, -F1_0};
  EXPECT_EQ(vec_delta_angle_norm(&x, &x, nullptr), 0);
  // A half turn is 32768 units, which in 16 bits reads as -32768.
  EXPECT_EQ(vec_delta_angle_norm(&x, &mx, nullptr), -32768);
  EXPECT_EQ(vec_delta_angle_norm(&x, &y, nullptr), 0x4000);
  // Without a third vector the angle carries no side. With one, the sign tells whether the cross
  // product of the first two points along it: x cross y is z, so z gives plus and its opposite
  // gives minus.
  EXPECT_EQ(vec_delta_angle_norm(&x, &y, &z), 0x4000);
  EXPECT_EQ(vec_delta_angle_norm(&x, &y, &mz), -0x4000);
  const vector a = {5 * F1_0, 0, 0}, b = {F1_0, F1_0, 0};
  // 45 degrees is an eighth of a turn, 0x2000; the differing lengths of a and b must not affect
  // it.
  EXPECT_NEAR(vec_delta_angle(&a, &b, &z), 0x2000, 2);
  EXPECT_NEAR(vec_delta_angle(&a, &b, &mz), -0x2000, 2);
  // A zero vector compares as the zero vector: the angle of a zero dot product.
  const vector zero = Zero_vector;
  EXPECT_EQ(vec_delta_angle(&zero, &b, nullptr), 0x4000);
  EXPECT_EQ(vec_delta_angle(&a, &zero, &z), 0x4000);
  std::mt19937 rng(16);
  for (int i = 0; i < 20000; i++) {
    const vector u = random_vector(rng, 0x1000000), v = random_vector(rng, 0x1000000);
    if (len(u) < 0.01 || len(v) < 0.01) continue;
    // Rounding can push the quotient slightly past 1, where acos returns NaN; the clamp prevents
    // that.
    const double expected =
        std::acos(std::clamp(dot(u, v) / (len(u) * len(v)), -1.0, 1.0)) * 65536 / Two_pi;
    // Compared with wrap-around because a half turn may read as -32768 on one side and 32768 on
    // the other. The bound of 240 units is about 1.3 degrees. acos is steep near 0 and the half
    // turn: a dot product one raw unit below 1.0 already means about 58 units of angle.
    ASSERT_LE(std::abs(angle_diff(vec_delta_angle(&u, &v, nullptr),
                                  static_cast<int>(std::lround(expected)))),
              240);
  }
}

TEST(Matrix, AnglesToMatrixAgainstLibm) {
  angles a = {0, 0, 0};
  matrix m;
  angles_to_matrix(&m, &a);
  expect_vec(m.right, F1_0, 0, 0);
  expect_vec(m.up, 0, F1_0, 0);
  expect_vec(m.forward, 0, 0, F1_0);
  // The fields are pitch, bank, heading. A quarter turn of heading swings forward from +z to +x
  // and right from +x to -z.
  a = {0, 0, 0x4000};
  angles_to_matrix(&m, &a);
  expect_vec(m.forward, F1_0, 0, 0);
  expect_vec(m.right, 0, 0, -F1_0);
  a = {0x1000, 0, 0};
  angles_to_matrix(&m, &a);
  EXPECT_LT(m.forward.y, 0);  // positive pitch tilts forward toward -y

  std::mt19937 rng(17);
  for (int i = 0; i < 20000; i++) {
    a = {static_cast<fixang>(rng()), static_cast<fixang>(rng()), static_cast<fixang>(rng())};
    angles_to_matrix(&m, &a);
    const double p = Two_pi * a.pitch / 65536, b = Two_pi * a.bank / 65536,
                 h = Two_pi * a.heading / 65536;
    const double sp = std::sin(p), cp = std::cos(p), sb = std::sin(b), cb = std::cos(b),
                 sh = std::sin(h), ch = std::cos(h);
    // The rows are right, up and forward. Forward depends on pitch and heading alone, which is why
    // both can be read back from it, and bank turns right and up around it.
    const double ref[3][3] = {{sp * sb * sh + cb * ch, sb * cp, sp * sb * ch - cb * sh},
                              {sp * cb * sh - sb * ch, cb * cp, sb * sh + sp * cb * ch},
                              {sh * cp, -sp, ch * cp}};
    const vector* rows[3] = {&m.right, &m.up, &m.forward};
    for (int r = 0; r < 3; r++) {
      ASSERT_NEAR(d(rows[r]->x), ref[r][0], 6e-4);
      ASSERT_NEAR(d(rows[r]->y), ref[r][1], 6e-4);
      ASSERT_NEAR(d(rows[r]->z), ref[r][2], 6e-4);
    }
    if (i % 16 == 0) expect_orthonormal(m, 1e-3);
  }
}

TEST(Matrix, AnglesMatrixAnglesRoundTrip) {
  std::mt19937 rng(18);
  for (int i = 0; i < 50000; i++) {
    // Away from straight up and down, where heading and bank merge.
    const angles a = {static_cast<fixang>(static_cast<int>(rng() % 0x7000) - 0x3800),
                      static_cast<fixang>(rng()), static_cast<fixang>(rng())};
    matrix m;
    angles r;
    angles_to_matrix(&m, &a);
    matrix_to_angles(&r, &m);
    ASSERT_LE(std::abs(angle_diff(r.pitch, a.pitch)), 8)
        << a.pitch << " " << a.bank << " " << a.heading;
    ASSERT_LE(std::abs(angle_diff(r.heading, a.heading)), 8)
        << a.pitch << " " << a.bank << " " << a.heading;
    ASSERT_LE(std::abs(angle_diff(r.bank, a.bank)), 12)
        << a.pitch << " " << a.bank << " " << a.heading;
  }
  // Straight up: heading folds into bank but the matrix comes back.
  for (int i = 0; i < 2000; i++) {
    // At a quarter turn of pitch its cosine is 0, so heading and bank turn about the same axis and
    // many pairs give the same matrix. The angles are therefore not compared with the originals,
    // and the forward rows are.
    const angles a = {0x4000, static_cast<fixang>(rng()), static_cast<fixang>(rng())};
    matrix m, back;
    angles r;
    angles_to_matrix(&m, &a);
    matrix_to_angles(&r, &m);
    angles_to_matrix(&back, &r);
    ASSERT_NEAR(dot(m.forward, back.forward), 1.0, 1e-3);
  }
}

TEST(Matrix, MatrixToAnglesAndVectorToAngles) {
  matrix m = Identity_matrix;
  // Starting from 1 shows that the zeros expected below were really written.
  angles a = {1, 1, 1};
  matrix_to_angles(&a, &m);
  EXPECT_EQ(a.pitch, 0);
  EXPECT_EQ(a.bank, 0);
  EXPECT_EQ(a.heading, 0);
  m.forward = {0, 0, 0};
  matrix_to_angles(&a, &m);
  EXPECT_EQ(a.pitch, 0);
  EXPECT_EQ(a.bank, 0);

  vector v = {0, F1_0, 0};
  vector_to_angles(&a, &v);
  // Pitch has the opposite sign to y, since forward.y is minus the sine of pitch: straight up is
  // -0x4000.
  EXPECT_EQ(a.pitch, -0x4000);
  EXPECT_EQ(a.heading, 0);
  EXPECT_EQ(a.bank, 0);
  v = {0, -F1_0, 0};
  vector_to_angles(&a, &v);
  EXPECT_EQ(a.pitch, 0x4000);
  v = {F1_0, 0, 0};
  vector_to_angles(&a, &v);
  EXPECT_EQ(a.heading, 0x4000);
  v = {0, 0, -5 * F1_0};
  vector_to_angles_normalize(&a, &v);
  EXPECT_EQ(a.heading, -32768);
  EXPECT_EQ(a.pitch, 0);
  const vector zero = Zero_vector;
  // Distinct markers show that a zero direction leaves all three angles as they were.
  a = {1, 2, 3};
  vector_to_angles_normalize(&a, &zero);
  EXPECT_EQ(a.pitch, 1);
  EXPECT_EQ(a.bank, 2);
  EXPECT_EQ(a.heading, 3);
  // A direction's angles build a matrix looking along it.
  std::mt19937 rng(19);
  for (int i = 0; i < 20000; i++) {
    const vector dir = random_vector(rng, 0x100000);
    if (len(dir) < 0.1) continue;
    vector_to_angles_normalize(&a, &dir);
    angles_to_matrix(&m, &a);
    ASSERT_NEAR(dot(m.forward, dir) / len(dir), 1.0, 5e-4);
  }
}

TEST(Matrix, VectorToMatrix) {
  matrix m = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  const vector zero = Zero_vector;
  vector_to_matrix(&m, &zero, nullptr, nullptr);
  expect_vec(m.right, 1, 2, 3);  // unchanged

  const vector upv = {0, F1_0, 0}, down = {0, -F1_0, 0};
  vector_to_matrix(&m, &upv, nullptr, nullptr);
  // A vertical forward has no heading to derive right from, so right is fixed to +x. Up then
  // follows from right x up = forward: -z when looking up, +z when looking down.
  expect_vec(m.right, F1_0, 0, 0);
  expect_vec(m.up, 0, 0, -F1_0);
  expect_vec(m.forward, 0, F1_0, 0);
  vector_to_matrix(&m, &down, nullptr, nullptr);
  expect_vec(m.right, F1_0, 0, 0);
  expect_vec(m.up, 0, 0, F1_0);

  // An up vector parallel to forward, or zero, falls back to forward only.
  const vector f = {F1_0, 0, F1_0}, along = {F3_0, 0, F3_0};
  matrix only, with;
  // This result from forward alone is the reference for the fallback cases; its right row stays
  // level, with y exactly 0.
  vector_to_matrix(&only, &f, nullptr, nullptr);
  vector_to_matrix(&with, &f, &along, nullptr);
  expect_vec(with.up, only.up.x, only.up.y, only.up.z);
  expect_vec(with.right, only.right.x, only.right.y, only.right.z);
  vector_to_matrix(&with, &f, &zero, nullptr);
  expect_vec(with.up, only.up.x, only.up.y, only.up.z);
  vector_to_matrix(&with, &f, nullptr, &along);
  expect_vec(with.up, only.up.x, only.up.y, only.up.z);
  expect_orthonormal(only, 1e-3);
  EXPECT_EQ(only.right.y, 0);

  std::mt19937 rng(20);
  for (int i = 0; i < 20000; i++) {
    const vector fw = random_vector(rng, 0x1000000), hint = random_vector(rng, 0x1000000);
    // A hint within about 8 degrees of the forward line is skipped, because too little of it
    // remains once its forward part is removed.
    if (len(fw) < 0.01 || len(hint) < 0.01 || std::abs(dot(fw, hint)) > 0.99 * len(fw) * len(hint))
      continue;
    for (int use_up = 0; use_up < 2; use_up++) {
      vector_to_matrix(&m, &fw, use_up ? &hint : nullptr, use_up ? nullptr : &hint);
      ASSERT_NEAR(dot(m.forward, fw) / len(fw), 1.0, 1e-4);
      // The hint fixes the roll of the named row. That row leans toward the hint, while the third
      // row stands at right angles to both forward and the hint.
      const vector& kept = use_up ? m.up : m.right;
      const vector& other = use_up ? m.right : m.up;
      ASSERT_GT(dot(kept, hint), 0.0);
      ASSERT_NEAR(dot(other, hint) / len(hint), 0.0,
                  2e-3);  // the hint lies in the plane of forward and kept
      if (i % 32 == 0) expect_orthonormal(m, 2e-3);
    }
  }
  // The inputs may be rows of the destination itself.
  angles a = {0x1234, 0x2345, -0x3456};
  angles_to_matrix(&m, &a);
  // The copy is needed because the call overwrites the rows it is given as inputs. Since m is
  // already orthonormal, the result must match it; writing a row before both inputs are read would
  // spoil that.
  const matrix before = m;
  vector_to_matrix(&m, &m.forward, &m.up, nullptr);
  ASSERT_NEAR(dot(m.up, before.up), 1.0, 1e-3);
  ASSERT_NEAR(dot(m.right, before.right), 1.0, 1e-3);
}

TEST(Matrix, RotateTransposeMultiply) {
  std::mt19937 rng(21);
  for (int i = 0; i < 5000; i++) {
    const angles aa = {static_cast<fixang>(rng()), static_cast<fixang>(rng()),
                       static_cast<fixang>(rng())};
    const angles ab = {static_cast<fixang>(rng()), static_cast<fixang>(rng()),
                       static_cast<fixang>(rng())};
    matrix a, b, p, t, id = Identity_matrix;
    angles_to_matrix(&a, &aa);
    angles_to_matrix(&b, &ab);
    matrix_multiply(&p, &a, &id);
    // Multiplying by F1_0 and 0 loses nothing, so the identity must return the same bytes on
    // either side.
    ASSERT_EQ(0, memcmp(&p, &a, sizeof a));
    matrix_multiply(&p, &id, &a);
    ASSERT_EQ(0, memcmp(&p, &a, sizeof a));
    // dest = b . a in row form.
    matrix_multiply(&p, &a, &b);
    const vector* pr[3] = {&p.right, &p.up, &p.forward};
    const vector* br[3] = {&b.right, &b.up, &b.forward};
    const vector* ar[3] = {&a.right, &a.up, &a.forward};
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) {
        // Each row of the product is a row of b weighted over the rows of a. The order matters,
        // since rotations about different axes do not commute.
        double sum = 0;
        for (int k = 0; k < 3; k++) sum += d(comp(*br[r], k)) * d(comp(*ar[k], c));
        ASSERT_NEAR(d(comp(*pr[r], c)), sum, 1e-4);
      }
    // Rotating into the frame and back by the transpose.
    const vector v = random_vector(rng, 0x1000000);
    vector r, back;
    vec_rotate(&r, &v, &a);
    EXPECT_EQ(r.x, vec_dot(&v, &a.right));
    EXPECT_EQ(r.y, vec_dot(&v, &a.up));
    EXPECT_EQ(r.z, vec_dot(&v, &a.forward));
    // The rows are orthonormal, so the transpose is the inverse and turns r back into v. Errors
    // grow with the vector, hence a bound proportional to its length, multiplied by 65536 to bring
    // it into raw units.
    matrix_copy_transpose(&t, &a);
    vec_rotate(&back, &r, &t);
    ASSERT_NEAR(back.x, v.x, 2 + len(v) * 65536 * 1.5e-3);
    ASSERT_NEAR(back.z, v.z, 2 + len(v) * 65536 * 1.5e-3);
    matrix tt = t;
    matrix_transpose(&tt);
    // Transposing moves values without arithmetic, so doing it twice must restore each bit.
    ASSERT_EQ(0, memcmp(&tt, &a, sizeof a));
    matrix_multiply(&p, &a, &t);
    expect_orthonormal(p, 2e-3);
    // A rotation times its transpose is the identity. The orthonormal check alone would accept any
    // rotation; the diagonal entries rule the others out.
    ASSERT_NEAR(d(p.right.x), 1.0, 1e-3);
    ASSERT_NEAR(d(p.up.y), 1.0, 1e-3);
  }
}
