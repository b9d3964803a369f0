// Fixed-point arithmetic checked against libm and 128-bit integer arithmetic.
#include "support/fix.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using i128 = __int128;

// One full turn in radians. Angles count 65536 units to a turn and the sine table 256 steps, so
// both conversions divide by or multiply with this.
constexpr double Two_pi = 6.283185307179586476925286766559;

// Keeps the low 32 bits, the wrapped result expected from the fixed-point routines: 2^31 becomes
// INT_MIN.
int32_t low32(i128 v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned __int128>(v)));
}

// C++ division truncates toward zero, so the quotient drops by one when there is a remainder and
// the signs differ: -7 / 2 gives -3, then -4.
i128 floor_div(i128 n, i128 d) {
  i128 q = n / d;
  if (n % d != 0 && ((n < 0) != (d < 0))) q--;
  return q;
}

// Operands that reach every corner: the extremes, small values and random
// values of every width.
std::vector<int32_t> operands(unsigned seed, int count) {
  // Zero is among the values, so a caller that divides must skip it or expect saturation.
  std::vector<int32_t> v = {0,      1,       -1,      2,           -2,     0x10000, -0x10000,
                            0x8000, INT_MAX, INT_MIN, INT_MIN + 1, 0x7fff, 0xffff};
  std::mt19937 rng(seed);
  for (int i = 0; i < count; i++) {
    const uint32_t r = static_cast<uint32_t>(rng());
    // A shift of 0 to 31 spreads the values over all bit widths instead of leaving nearly all of
    // them huge.
    v.push_back(static_cast<int32_t>(r >> (rng() % 32)));
    // Negated as unsigned, where wrapping is defined even for 0x80000000.
    v.push_back(static_cast<int32_t>(0u - (r >> (rng() % 32))));
  }
  return v;
}

// Difference of two angles as the shortest signed turn.
int angle_diff(int a, int b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }

// The nearest integer to sqrt(n), except that k * k - 1 gives k - 1.
uint64_t expected_sqrt(uint64_t n) {
  // The floating-point root is only a first guess; the two loops move it to the exact floor.
  // Squares are taken in 128 bits so that (s + 1)^2 cannot overflow near the top of the range.
  uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (static_cast<unsigned __int128>(s) * s > n) s--;
  while (static_cast<unsigned __int128>(s + 1) * (s + 1) <= n) s++;
  // The rest lies between 0 and 2s, and the midpoint (s + 0.5)^2 falls just above s^2 + s. So 30 =
  // 25 + 5 gives 5 and 32 = 25 + 7 gives 6, while 35 = 25 + 10 hits the exception and gives 5.
  const uint64_t rest = n - s * s;
  if (rest == 2 * s)  // n = (s + 1)^2 - 1
    return s;
  return rest <= s ? s : s + 1;
}

}  // namespace

TEST(FixTables, MatchLibm) {
  // The table scales 1.0 to 16384. Entries 256 to 320 repeat the first quarter turn, so the sine
  // 64 steps on, which is the cosine, can be read without wrapping the index.
  for (int i = 0; i <= 320; i++)
    ASSERT_EQ(Sine_table[i], std::lround(16384 * std::sin(Two_pi * i / 256))) << i;
  // Both ends are included, giving 257 entries. Results are in angle units, where a quarter turn
  // is 16384.
  for (int i = 0; i <= 256; i++) {
    ASSERT_EQ(Asin_table[i], std::lround(std::asin(i / 256.0) * 65536 / Two_pi)) << i;
    ASSERT_EQ(Acos_table[i], std::lround(std::acos(i / 256.0) * 65536 / Two_pi)) << i;
  }
  EXPECT_EQ(Asin_table[256], 16384);
  EXPECT_EQ(Acos_table[0], 16384);
  for (int i = 0; i < 256; i++)
    ASSERT_EQ(Sqrt_guess_table[i], std::max(1, static_cast<int>(std::floor(std::sqrt(i))))) << i;
}

TEST(FixArithmetic, MulDivAgainstInt128) {
  // 13 fixed values and 800 random ones, tried in every pair. Multiplication is compared with a
  // floored quotient and division with a truncated one.
  const auto ops = operands(1, 400);
  for (int32_t a : ops)
    for (int32_t b : ops) {
      ASSERT_EQ(fix_mul(a, b), low32(floor_div(static_cast<i128>(a) * b, 65536))) << a << " " << b;
      if (b != 0) {
        ASSERT_EQ(fix_div(a, b), low32(static_cast<i128>(a) * 65536 / b)) << a << " " << b;
      }
    }
  // All triples would be over 500 million, so random ones are drawn instead.
  std::mt19937 rng(2);
  for (int i = 0; i < 200000; i++) {
    const int32_t a = ops[rng() % ops.size()], b = ops[rng() % ops.size()],
                  c = ops[rng() % ops.size()];
    if (c != 0) {
      ASSERT_EQ(fix_mul_div(a, b, c), low32(static_cast<i128>(a) * b / c))
          << a << " " << b << " " << c;
    }
  }
}

TEST(FixArithmetic, RoundingDirections) {
  EXPECT_EQ(fix_mul(F1_0, 12345), 12345);
  EXPECT_EQ(fix_mul(F1_0, INT_MIN), INT_MIN);
  // The product -1 over 65536 floors to -1, whereas the next line computes -65536 / 131072 = -0.5
  // and truncates to 0.
  EXPECT_EQ(fix_mul(-1, 1), -1);    // floored
  EXPECT_EQ(fix_div(-1, F2_0), 0);  // truncated
  EXPECT_EQ(fix_div(-3, -F2_0), 1);
  EXPECT_EQ(fix_mul_div(-7, 1, 2), -3);
  EXPECT_EQ(fix_div(INT_MIN, -F1_0), INT_MIN);  // 2^31 wraps
  EXPECT_EQ(fix_mul_div(INT_MIN, -1, -1), INT_MIN);
}

TEST(FixArithmetic, DivisionByZeroSaturates) {
  EXPECT_EQ(fix_div(5, 0), INT_MAX);
  EXPECT_EQ(fix_div(-5, 0), INT_MIN);
  EXPECT_EQ(fix_div(0, 0), 0);
  EXPECT_EQ(fix_div(INT_MIN, 0), INT_MIN);
  // With a zero divisor the sign of the product picks the limit: -12 gives INT_MIN, and 12 in the
  // next line gives INT_MAX.
  EXPECT_EQ(fix_mul_div(3, -4, 0), INT_MIN);
  EXPECT_EQ(fix_mul_div(-3, -4, 0), INT_MAX);
  EXPECT_EQ(fix_mul_div(0, 7, 0), 0);
  EXPECT_EQ(quad_div(1, 0, 0), INT_MAX);
  // The arguments are low word, high word, divisor. This is 2^32, which must count as positive
  // although its low word is zero.
  EXPECT_EQ(quad_div(0, 1, 0), INT_MAX);
  EXPECT_EQ(quad_div(0xffffffffu, -1, 0), INT_MIN);
  EXPECT_EQ(quad_div(0, 0, 0), 0);
}

TEST(Quad, AccumulateNegateAndShiftAgainstInt128) {
  std::mt19937 rng(3);
  const auto ops = operands(4, 200);
  for (int run = 0; run < 2000; run++) {
    quad q = {0, 0};
    // Unsigned, because a few products of up to 2^62 can exceed the signed range and the quad is
    // expected to wrap in the same way.
    uint64_t ref = 0;  // the accumulator modulo 2^64
    const int steps = 1 + rng() % 6;
    for (int s = 0; s < steps; s++) {
      if (rng() % 4 == 0) {
        quad_negate(&q);
        ref = 0 - ref;
      } else {
        const int32_t a = ops[rng() % ops.size()], b = ops[rng() % ops.size()];
        quad_add_product(&q, a, b);
        ref += static_cast<uint64_t>(static_cast<int64_t>(a) * b);
      }
      ASSERT_EQ(q.low, static_cast<uint32_t>(ref));
      ASSERT_EQ(q.high, static_cast<int32_t>(static_cast<uint32_t>(ref >> 32)));
      // The fixed-point result is the middle of the quad, bits 16 to 47.
      ASSERT_EQ(quad_to_fix(&q), static_cast<int32_t>(static_cast<uint32_t>(ref >> 16)));
    }
  }
  quad q = {0, 0};
  quad_add_product(&q, INT_MIN, INT_MIN);  // 2^62, exact
  EXPECT_EQ(q.low, 0u);
  EXPECT_EQ(q.high, 0x40000000);
}

TEST(Quad, DivisionFloorsAgainstInt128) {
  // Unlike fix_div, quad_div rounds toward minus infinity: -3.5 becomes -4.
  EXPECT_EQ(quad_div(static_cast<uint32_t>(-7), -1, 2), -4);
  EXPECT_EQ(quad_div(7, 0, 2), 3);
  EXPECT_EQ(quad_div(0, INT_MIN, -1), 0);  // -2^63 / -1 = 2^63, low word 0
  std::mt19937_64 rng(5);
  const auto divisors = operands(6, 300);
  for (int i = 0; i < 300000; i++) {
    const int64_t n = static_cast<int64_t>(rng() >> (rng() % 64)) * ((rng() & 1) ? 1 : -1);
    const int32_t d = divisors[rng() % divisors.size()];
    if (d == 0) continue;
    const uint32_t low = static_cast<uint32_t>(n);
    const int32_t high =
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n) >> 32));
    // Quotients wider than 32 bits are compared by their low word. The reference divides in 128
    // bits, where -2^63 / -1 does not overflow.
    ASSERT_EQ(quad_div(low, high, d), low32(floor_div(n, d))) << n << " / " << d;
  }
}

TEST(Sqrt, IntSqrtEdgeCases) {
  // Negative input gives 0. INT_MAX lies nearer to 46341 than to 46340, so the square of the
  // result may exceed the input.
  const std::pair<int32_t, int> cases[] = {{0, 0},  {-1, 0}, {INT_MIN, 0}, {1, 1},          {3, 1},
                                           {4, 2},  {8, 2},  {30, 5},      {32, 6},         {34, 6},
                                           {35, 5}, {36, 6}, {65536, 256}, {INT_MAX, 46341}};
  for (auto [n, r] : cases) EXPECT_EQ(int_sqrt(n), r) << n;
  EXPECT_EQ(fix_sqrt(F1_0 * 4), F2_0);
  EXPECT_EQ(fix_sqrt(F1_0), F1_0);
  EXPECT_EQ(fix_sqrt(-F1_0), 0);
}

TEST(Sqrt, IntSqrtAgainstExactRoot) {
  for (int32_t n = 1; n < (1 << 20); n++) ASSERT_EQ(int_sqrt(n), expected_sqrt(n)) << n;
  // Takes over where the exhaustive loop stops, since 1024^2 = 2^20. The four values surround each
  // change of result: k^2 - 1 gives k - 1, k^2 and k^2 + k give k, and k^2 + k + 1 gives k + 1.
  for (int64_t k = 1024; k <= 46341; k++)
    for (int64_t n : {k * k - 1, k * k, k * k + k, k * k + k + 1})
      if (n <= INT_MAX) {
        ASSERT_EQ(int_sqrt(static_cast<int32_t>(n)), expected_sqrt(n)) << n;
      }
  std::mt19937 rng(7);
  for (int i = 0; i < 500000; i++) {
    const int32_t n = static_cast<int32_t>(rng() >> 1);
    ASSERT_EQ(int_sqrt(n), expected_sqrt(n)) << n;
  }
}

TEST(Sqrt, QuadSqrtAgainstExactRoot) {
  EXPECT_EQ(quad_sqrt(0, 1), 65536u);
  // The root of 2^62 is 2^31, which fits only because the result is unsigned.
  EXPECT_EQ(quad_sqrt(0, 0x40000000), 0x80000000u);
  EXPECT_EQ(quad_sqrt(0, -1), 0u);
  EXPECT_EQ(quad_sqrt(5, INT_MIN), 0u);
  EXPECT_EQ(quad_sqrt(0xffffffffu, INT_MAX), 3037000500u);
  // A failed ASSERT leaves just this lambda, so the loops below carry on and may report many
  // failures.
  auto check = [](uint64_t n) {
    ASSERT_EQ(quad_sqrt(static_cast<uint32_t>(n), static_cast<int32_t>(n >> 32)), expected_sqrt(n))
        << n;
  };
  std::mt19937_64 rng(8);
  for (int i = 0; i < 300000; i++) check((rng() >> 1) >> (rng() % 63));
  for (int i = 0; i < 100000; i++) {
    // The largest k keeps k^2 + k + 1 below 2^63, so the high word stays non-negative. The second
    // division mixes in smaller roots.
    const uint64_t k = 1 + (rng() % 3037000499u) / (1 + rng() % 1000);
    for (uint64_t n : {k * k - 1, k * k, k * k + k, k * k + k + 1}) check(n);
  }
}

TEST(Trig, SinCosOverAllAnglesAgainstLibm) {
  for (int a = 0; a < 65536; a++) {
    const fixang angle = static_cast<fixang>(a);
    fix s, c, fs, fc;
    fix_sin_cos(angle, &s, &c);
    fix_sin_cos_fast(angle, &fs, &fc);
    const double r = Two_pi * a / 65536;
    // Table rounding, chord error and the floored interpolation.
    ASSERT_NEAR(s, 65536 * std::sin(r), 10) << a;
    ASSERT_NEAR(c, 65536 * std::cos(r), 10) << a;
    // The fast version uses only the top 8 bits of the angle and takes the table entry times 4,
    // from a scale of 16384 to 65536.
    const int hi = a >> 8;
    ASSERT_EQ(fs, 4 * std::lround(16384 * std::sin(Two_pi * hi / 256))) << a;
    ASSERT_EQ(fc, 4 * std::lround(16384 * std::cos(Two_pi * hi / 256))) << a;
    // On a table step there is nothing to interpolate, so both versions must agree exactly.
    if ((a & 0xff) == 0) {
      ASSERT_EQ(s, fs);
      ASSERT_EQ(c, fc);
    }
    // Either output pointer may be null, and the other result must not change because of it.
    fix only = 0;
    fix_sin_cos(angle, &only, nullptr);
    ASSERT_EQ(only, s);
    fix_sin_cos(angle, nullptr, &only);
    ASSERT_EQ(only, c);
  }
  fix s, c;
  fix_sin_cos(0, &s, &c);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(c, F1_0);
  fix_sin_cos(0x4000, &s, &c);
  EXPECT_EQ(s, F1_0);
  EXPECT_EQ(c, 0);
  fix_sin_cos(static_cast<fixang>(0x8000), &s, &c);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(c, -F1_0);
}

TEST(Trig, AsinAcosAgainstLibm) {
  // Linear interpolation in 256 steps is close except in the last step
  // before +-1.0, where the slope grows without bound; there the results
  // must still be monotonic.
  fixang last_asin = -0x4000, last_acos = -32768;
  for (fix x = -F1_0; x <= F1_0; x++) {
    const double v = x / 65536.0;
    // Tolerances are in angle units and widen toward the ends as the slope grows.
    const int tolerance = std::abs(v) <= 0.97 ? 2 : std::abs(v) <= 0.99 ? 8 : 240;
    const fixang as = fix_asin(x), ac = fix_acos(x);
    // Compared as a turn, since half a turn is 32768 from libm but -32768 as a fixang.
    ASSERT_LE(
        std::abs(angle_diff(as, static_cast<int>(std::lround(std::asin(v) * 65536 / Two_pi)))),
        tolerance)
        << x;
    ASSERT_LE(
        std::abs(angle_diff(ac, static_cast<int>(std::lround(std::acos(v) * 65536 / Two_pi)))),
        tolerance)
        << x;
    ASSERT_GE(as, last_asin) << x;
    // Compared as unsigned because acos starts at half a turn, stored as -32768, and falls to 0;
    // signed values would jump from negative to positive.
    ASSERT_LE(static_cast<uint16_t>(ac), static_cast<uint16_t>(last_acos)) << x;
    last_asin = as;
    last_acos = ac;
    if (x > 0) {  // odd and mirrored exactly
      ASSERT_EQ(fix_asin(-x), -fix_asin(x));
      ASSERT_EQ(static_cast<uint16_t>(fix_acos(-x)), 0x8000 - fix_acos(x));
    }
  }
  EXPECT_EQ(fix_asin(F1_0), 0x4000);
  EXPECT_EQ(fix_asin(-F1_0), -0x4000);
  EXPECT_EQ(fix_acos(F1_0), 0);
  EXPECT_EQ(fix_acos(-F1_0), -32768);
  EXPECT_EQ(fix_acos(0), 0x4000);
  // Beyond +-1.0 the input is clamped to the nearer end. INT_MIN is tried below because its
  // negation does not fit.
  for (fix big : {F1_0 + 1, F2_0, INT_MAX}) {
    EXPECT_EQ(fix_asin(big), 0x4000);
    EXPECT_EQ(fix_acos(big), 0);
  }
  for (fix big : {-F1_0 - 1, -F2_0, INT_MIN + 1, INT_MIN}) {
    EXPECT_EQ(fix_asin(big), -0x4000);
    EXPECT_EQ(fix_acos(big), -32768);
  }
}

TEST(Trig, Atan2AgainstLibm) {
  const auto ops = operands(9, 300);
  for (int32_t c : ops)
    for (int32_t s : ops) {
      if (c == 0 && s == 0) continue;
      const int expected =
          static_cast<int>(std::lround(std::atan2(static_cast<double>(s), c) * 65536 / Two_pi));
      // fix_atan2 takes the cosine first, the reverse of std::atan2. Four units are about 0.02
      // degrees.
      ASSERT_LE(std::abs(angle_diff(fix_atan2(c, s), expected)), 4) << c << " " << s;
    }
  // Every direction of a circle comes back within a few units.
  for (int a = 0; a < 65536; a++) {
    // At a radius of 1e6, rounding the coordinates shifts the angle by under 0.01 units, so the
    // tolerance covers the routine itself.
    const double r = Two_pi * a / 65536;
    const fix c = static_cast<fix>(std::lround(1e6 * std::cos(r))),
              s = static_cast<fix>(std::lround(1e6 * std::sin(r)));
    ASSERT_LE(std::abs(angle_diff(fix_atan2(c, s), a)), 3) << a;
  }
  EXPECT_EQ(fix_atan2(0, 0), 0);
  EXPECT_EQ(fix_atan2(F1_0, 0), 0);
  EXPECT_EQ(fix_atan2(-F1_0, 0), -32768);
  EXPECT_EQ(fix_atan2(0, F1_0), 0x4000);
  EXPECT_EQ(fix_atan2(0, -F1_0), -0x4000);
  EXPECT_EQ(fix_atan2(INT_MIN, 0), -32768);
  EXPECT_EQ(fix_atan2(0, INT_MIN), -0x4000);
}

TEST(Random, LinearCongruentialSequence) {
  rand_seed(0);
  EXPECT_EQ(Random_seed, 0u);
  EXPECT_EQ(rand_next(), 0);
  // Seed 0 steps to 12345, whose bits above 16 are zero, hence the first result of 0. The
  // reference starts from that state, one step in.
  uint64_t ref = 12345;
  for (int i = 0; i < 100000; i++) {
    // The product of a 32-bit state and the multiplier stays below 2^63, so the modulus is exact.
    // Bits 16 to 30 form the result.
    ref = (ref * 1103515245 + 12345) % 4294967296;
    const int r = rand_next();
    ASSERT_EQ(r, static_cast<int>((ref >> 16) & 0x7fff));
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
  // A negative seed is kept as its unsigned bit pattern.
  rand_seed(-1);
  EXPECT_EQ(Random_seed, 0xffffffffu);
  EXPECT_EQ(rand_next(),
            static_cast<int>((((0xffffffffull * 1103515245 + 12345) % 4294967296) >> 16) & 0x7fff));
}
