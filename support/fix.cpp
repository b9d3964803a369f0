// Fixed-point arithmetic, square roots, trigonometry and random numbers.
#include "support/fix.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr fix Fix_max = std::numeric_limits<fix>::max();
constexpr fix Fix_min = std::numeric_limits<fix>::min();

// Low 32 bits of a 64-bit value, as a signed number.
constexpr int32_t low32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Joins the two words through unsigned types, so that a negative high word is never shifted as a
// signed value. High -1 with low 0xffffffff gives -1.
constexpr int64_t quad_value(uint32_t low, int32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

// What a division by zero gives: the saturated value with the dividend's sign.
constexpr int32_t saturate_sign(int64_t dividend) {
  return dividend > 0 ? Fix_max : dividend < 0 ? Fix_min : 0;
}

constexpr uint32_t magnitude(int32_t v) {
  // Negating as unsigned gives 0x80000000 for the lowest value, where a signed negation would
  // overflow.
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// Entries are kept at 1 or more because the square roots divide by their first guess. Index 0
// gives 1, index 255 gives 15.
constexpr std::array<uint8_t, 256> make_sqrt_guess_table() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; i++) {
    int r = 0;
    while ((r + 1) * (r + 1) <= i) r++;
    t[i] = static_cast<uint8_t>(r < 1 ? 1 : r);
  }
  return t;
}

}  // namespace

// The quarter wave beyond index 255 lets the cosine be read 64 entries further on without wrapping
// the index. The last entry, 320, is the right-hand neighbour needed when interpolating the cosine
// at index 255.
const std::array<int16_t, 321> Sine_table = {{
    0,      402,    804,    1205,   1606,   2006,   2404,   2801,   3196,   3590,   3981,   4370,
    4756,   5139,   5520,   5897,   6270,   6639,   7005,   7366,   7723,   8076,   8423,   8765,
    9102,   9434,   9760,   10080,  10394,  10702,  11003,  11297,  11585,  11866,  12140,  12406,
    12665,  12916,  13160,  13395,  13623,  13842,  14053,  14256,  14449,  14635,  14811,  14978,
    15137,  15286,  15426,  15557,  15679,  15791,  15893,  15986,  16069,  16143,  16207,  16261,
    16305,  16340,  16364,  16379,  16384,  16379,  16364,  16340,  16305,  16261,  16207,  16143,
    16069,  15986,  15893,  15791,  15679,  15557,  15426,  15286,  15137,  14978,  14811,  14635,
    14449,  14256,  14053,  13842,  13623,  13395,  13160,  12916,  12665,  12406,  12140,  11866,
    11585,  11297,  11003,  10702,  10394,  10080,  9760,   9434,   9102,   8765,   8423,   8076,
    7723,   7366,   7005,   6639,   6270,   5897,   5520,   5139,   4756,   4370,   3981,   3590,
    3196,   2801,   2404,   2006,   1606,   1205,   804,    402,    0,      -402,   -804,   -1205,
    -1606,  -2006,  -2404,  -2801,  -3196,  -3590,  -3981,  -4370,  -4756,  -5139,  -5520,  -5897,
    -6270,  -6639,  -7005,  -7366,  -7723,  -8076,  -8423,  -8765,  -9102,  -9434,  -9760,  -10080,
    -10394, -10702, -11003, -11297, -11585, -11866, -12140, -12406, -12665, -12916, -13160, -13395,
    -13623, -13842, -14053, -14256, -14449, -14635, -14811, -14978, -15137, -15286, -15426, -15557,
    -15679, -15791, -15893, -15986, -16069, -16143, -16207, -16261, -16305, -16340, -16364, -16379,
    -16384, -16379, -16364, -16340, -16305, -16261, -16207, -16143, -16069, -15986, -15893, -15791,
    -15679, -15557, -15426, -15286, -15137, -14978, -14811, -14635, -14449, -14256, -14053, -13842,
    -13623, -13395, -13160, -12916, -12665, -12406, -12140, -11866, -11585, -11297, -11003, -10702,
    -10394, -10080, -9760,  -9434,  -9102,  -8765,  -8423,  -8076,  -7723,  -7366,  -7005,  -6639,
    -6270,  -5897,  -5520,  -5139,  -4756,  -4370,  -3981,  -3590,  -3196,  -2801,  -2404,  -2006,
    -1606,  -1205,  -804,   -402,   0,      402,    804,    1205,   1606,   2006,   2404,   2801,
    3196,   3590,   3981,   4370,   4756,   5139,   5520,   5897,   6270,   6639,   7005,   7366,
    7723,   8076,   8423,   8765,   9102,   9434,   9760,   10080,  10394,  10702,  11003,  11297,
    11585,  11866,  12140,  12406,  12665,  12916,  13160,  13395,  13623,  13842,  14053,  14256,
    14449,  14635,  14811,  14978,  15137,  15286,  15426,  15557,  15679,  15791,  15893,  15986,
    16069,  16143,  16207,  16261,  16305,  16340,  16364,  16379,  16384,
}};

// Entry 256 is there as the neighbour for interpolating above index 255. The steps grow from about
// 41 at the start to 922 at the end, so interpolation is coarsest near 1.0; fix_atan2 avoids that
// end.
const std::array<uint16_t, 257> Asin_table = {{
    0,     41,    81,    122,   163,   204,   244,   285,   326,   367,   408,   448,   489,
    530,   571,   612,   652,   693,   734,   775,   816,   857,   897,   938,   979,   1020,
    1061,  1102,  1143,  1184,  1225,  1266,  1307,  1348,  1389,  1431,  1472,  1513,  1554,
    1595,  1636,  1678,  1719,  1760,  1802,  1843,  1884,  1926,  1967,  2009,  2050,  2092,
    2134,  2175,  2217,  2259,  2300,  2342,  2384,  2426,  2468,  2510,  2551,  2593,  2636,
    2678,  2720,  2762,  2804,  2847,  2889,  2931,  2974,  3016,  3059,  3101,  3144,  3187,
    3229,  3272,  3315,  3358,  3401,  3444,  3487,  3530,  3573,  3617,  3660,  3704,  3747,
    3791,  3834,  3878,  3922,  3965,  4009,  4053,  4097,  4142,  4186,  4230,  4275,  4319,
    4364,  4408,  4453,  4498,  4543,  4588,  4633,  4678,  4723,  4768,  4814,  4859,  4905,
    4951,  4997,  5043,  5089,  5135,  5181,  5228,  5274,  5321,  5367,  5414,  5461,  5508,
    5556,  5603,  5651,  5698,  5746,  5794,  5842,  5890,  5938,  5987,  6035,  6084,  6133,
    6182,  6231,  6281,  6330,  6380,  6430,  6480,  6530,  6580,  6631,  6681,  6732,  6783,
    6835,  6886,  6938,  6990,  7042,  7094,  7147,  7199,  7252,  7306,  7359,  7413,  7466,
    7521,  7575,  7630,  7684,  7740,  7795,  7851,  7907,  7963,  8019,  8076,  8133,  8191,
    8249,  8307,  8365,  8424,  8483,  8543,  8602,  8663,  8723,  8784,  8846,  8907,  8970,
    9032,  9095,  9159,  9223,  9288,  9353,  9418,  9484,  9551,  9618,  9686,  9754,  9823,
    9892,  9963,  10034, 10105, 10177, 10251, 10324, 10399, 10475, 10551, 10628, 10706, 10785,
    10866, 10947, 11029, 11113, 11198, 11284, 11371, 11460, 11550, 11642, 11736, 11831, 11929,
    12028, 12130, 12234, 12340, 12449, 12561, 12677, 12796, 12919, 13046, 13178, 13315, 13459,
    13610, 13770, 13939, 14121, 14319, 14538, 14786, 15079, 15462, 16384,
}};

// Covers arguments from 0 to 1.0 only, falling from a quarter turn to 0; fix_acos mirrors the
// result for negative ones.
const std::array<uint16_t, 257> Acos_table = {{
    16384, 16343, 16303, 16262, 16221, 16180, 16140, 16099, 16058, 16017, 15976, 15936, 15895,
    15854, 15813, 15772, 15732, 15691, 15650, 15609, 15568, 15527, 15487, 15446, 15405, 15364,
    15323, 15282, 15241, 15200, 15159, 15118, 15077, 15036, 14995, 14953, 14912, 14871, 14830,
    14789, 14748, 14706, 14665, 14624, 14582, 14541, 14500, 14458, 14417, 14375, 14334, 14292,
    14250, 14209, 14167, 14125, 14084, 14042, 14000, 13958, 13916, 13874, 13833, 13791, 13748,
    13706, 13664, 13622, 13580, 13537, 13495, 13453, 13410, 13368, 13325, 13283, 13240, 13197,
    13155, 13112, 13069, 13026, 12983, 12940, 12897, 12854, 12811, 12767, 12724, 12680, 12637,
    12593, 12550, 12506, 12462, 12419, 12375, 12331, 12287, 12242, 12198, 12154, 12109, 12065,
    12020, 11976, 11931, 11886, 11841, 11796, 11751, 11706, 11661, 11616, 11570, 11525, 11479,
    11433, 11387, 11341, 11295, 11249, 11203, 11156, 11110, 11063, 11017, 10970, 10923, 10876,
    10828, 10781, 10733, 10686, 10638, 10590, 10542, 10494, 10446, 10397, 10349, 10300, 10251,
    10202, 10153, 10103, 10054, 10004, 9954,  9904,  9854,  9804,  9753,  9703,  9652,  9601,
    9549,  9498,  9446,  9394,  9342,  9290,  9237,  9185,  9132,  9078,  9025,  8971,  8918,
    8863,  8809,  8754,  8700,  8644,  8589,  8533,  8477,  8421,  8365,  8308,  8251,  8193,
    8135,  8077,  8019,  7960,  7901,  7841,  7782,  7721,  7661,  7600,  7538,  7477,  7414,
    7352,  7289,  7225,  7161,  7096,  7031,  6966,  6900,  6833,  6766,  6698,  6630,  6561,
    6492,  6421,  6350,  6279,  6207,  6133,  6060,  5985,  5909,  5833,  5756,  5678,  5599,
    5518,  5437,  5355,  5271,  5186,  5100,  5013,  4924,  4834,  4742,  4648,  4553,  4455,
    4356,  4254,  4150,  4044,  3935,  3823,  3707,  3588,  3465,  3338,  3206,  3069,  2925,
    2774,  2614,  2445,  2263,  2065,  1846,  1598,  1305,  922,   0,
}};

const std::array<uint8_t, 256> Sqrt_guess_table = make_sqrt_guess_table();

uint32_t Random_seed = 0;
// Borrowed pointer to the next scripted value; it is read only while Random_script_left is above
// 0.
const int* Random_script;
int Random_script_left;

fix fix_div(fix a, fix b) {
  // Widened before scaling, so the dividend stays within 2^47 and even a division by -1 cannot
  // overflow. 1.0 / 2.0 is 0x100000000 / 0x20000 = 0x8000, which is 0.5. A tiny divisor can push
  // the quotient past 32 bits: 0x40000000 / 1 wraps to 0.
  const int64_t n = static_cast<int64_t>(a) * 65536;
  if (b == 0) return saturate_sign(n);
  return low32(n / b);
}

int32_t fix_mul_div(int32_t a, int32_t b, int32_t c) {
  // |a x b| <= 2^62, so neither the product nor its quotient overflows.
  const int64_t n = static_cast<int64_t>(a) * b;
  if (c == 0) return saturate_sign(n);
  return low32(n / c);
}

void quad_negate(quad* q) {
  // Negates both words as one 64-bit number, so the borrow passes from low to high: low 1, high 0
  // becomes low 0xffffffff, high -1. The most negative value stays as it is.
  const uint64_t v = 0u - ((static_cast<uint64_t>(static_cast<uint32_t>(q->high)) << 32) | q->low);
  q->low = static_cast<uint32_t>(v);
  q->high = static_cast<int32_t>(static_cast<uint32_t>(v >> 32));
}

void quad_add_product(quad* q, int32_t a, int32_t b) {
  // The product is exact in 64 bits; the addition is done unsigned, so a sum that outgrows the
  // accumulator wraps. Adding 0x10000 x 0x18000 to zero leaves high 1, low 0x80000000, which
  // quad_to_fix turns into 0x18000, that is 1.0 x 1.5 = 1.5.
  const uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(a) * b);
  const uint64_t v = ((static_cast<uint64_t>(static_cast<uint32_t>(q->high)) << 32) | q->low) + p;
  q->low = static_cast<uint32_t>(v);
  q->high = static_cast<int32_t>(static_cast<uint32_t>(v >> 32));
}

fix quad_to_fix(const quad* q) {
  // The upper half of the high word is shifted out, so sums outside the fix range wrap. Dropping
  // the low 16 bits rounds toward minus infinity.
  return static_cast<fix>((static_cast<uint32_t>(q->high) << 16) + (q->low >> 16));
}

int32_t quad_div(uint32_t low, int32_t high, int32_t d) {
  const int64_t n = quad_value(low, high);
  if (d == 0) return saturate_sign(n);
  if (d == -1)  // the one quotient that does not fit in 64 bits is INT64_MIN / -1
    return static_cast<int32_t>(0u - low);
  int64_t q = n / d;
  // Integer division truncates toward zero, so an inexact quotient with operands of different sign
  // is lowered by one: -7 / 2 gives -3 with a remainder and becomes -4. fix_div and fix_mul_div do
  // not take this step.
  if (n % d != 0 && ((n < 0) != (d < 0))) q--;
  return low32(q);
}

uint16_t int_sqrt(int32_t n) {
  if (n <= 0) return 0;
  const uint32_t u = static_cast<uint32_t>(n);
  // Finds the highest non-zero byte, k. The root of that byte, shifted left by 4 bits for each
  // byte below it, is the first guess. For n = 1000 the byte is 3 with k = 1, so the guess is 1 <<
  // 4 = 16.
  int k = 3;
  while (k > 0 && (u >> (8 * k)) == 0) k--;
  uint32_t r = static_cast<uint32_t>(Sqrt_guess_table[(u >> (8 * k)) & 0xff]) << (4 * k);
  // Two Newton steps without a test bring the guess close. For 1000 they go from 16 to 39 to 32.
  r = (r + u / r) / 2;
  r = (r + u / r) / 2;
  for (;;) {
    const uint32_t old = r;
    const uint32_t q = u / r;
    // Here r x r <= n < r x r + r, so r is the rounded root already.
    if (q == r) return static_cast<uint16_t>(r);
    r = (q + r) / 2;
    // Integer Newton steps can swing between two neighbours for ever; meeting either the quotient
    // or the previous value ends the loop. For 1000, r = 32 gives q = 31 and then r = 31.
    if (r == q || r == old) break;
  }
  // At this point r is the root rounded down and n is at least r x r + r, so a remainder means
  // rounding up: 1000 % 31 is 8, giving 32. When n is k x k - 1 it divides evenly by k - 1, which
  // is why that case is not rounded up: 15 gives 3.
  if (u % r != 0) r++;
  return static_cast<uint16_t>(r);
}

uint32_t quad_sqrt(uint32_t low, int32_t high) {
  if (high < 0) return 0;
  // int_sqrt takes a signed argument, so only values below 2^31 can be handed over.
  if (high == 0 && low < 0x80000000u) return int_sqrt(static_cast<int32_t>(low));
  const uint64_t v = (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low;
  const uint32_t h = static_cast<uint32_t>(high);
  uint32_t r;
  // Same first guess as in int_sqrt, taken from the highest non-zero byte of the high word. That
  // byte's position in the 64-bit value, halved, gives the shift: bit 56 becomes 28. With a high
  // word of 0 the table still yields 1, so the guess is 65536 and not zero.
  if (h >> 24)
    r = static_cast<uint32_t>(Sqrt_guess_table[h >> 24]) << 28;
  else if (h >> 16)
    r = static_cast<uint32_t>(Sqrt_guess_table[h >> 16]) << 24;
  else if (h >> 8)
    r = static_cast<uint32_t>(Sqrt_guess_table[h >> 8]) << 20;
  else
    r = static_cast<uint32_t>(Sqrt_guess_table[h]) << 16;
  for (int i = 0; i < 3; i++) {
    const uint32_t q = static_cast<uint32_t>(v / r);
    // Each term is halved before the addition, because q + r might not fit in 32 bits. This can
    // lose 1 when both are odd.
    r = (q >> 1) + (r >> 1);
  }
  for (;;) {
    const uint32_t old = r;
    const uint32_t q = static_cast<uint32_t>(v / r);
    if (q == r) return r;
    r = (q >> 1) + (r >> 1);
    if (r == q || r == old) break;
  }
  const uint32_t q = static_cast<uint32_t>(v / r);
  // A product that misses v means the division left a remainder, and the root is rounded up. The
  // product needs 64 bits.
  if (static_cast<uint64_t>(r) * q != v) r++;
  return r;
}

fix fix_sqrt(fix a) { return static_cast<fix>(int_sqrt(a)) << 8; }

void fix_sin_cos(fixang a, fix* sine, fix* cosine) {
  // The high byte picks the table entry and the low byte the position between it and the next.
  // Masking makes negative angles wrap round the turn. The factor 4 below lifts the table's 16384
  // to 0x10000. Angle 0x0080 lies halfway between 0 and 402, giving 201 x 4 = 804.
  const int i = (a >> 8) & 0xff;
  const int f = a & 0xff;
  if (sine) {
    const int s0 = Sine_table[i];
    *sine = 4 * (s0 + (((Sine_table[i + 1] - s0) * f) >> 8));
  }
  if (cosine) {
    // The cosine is the sine a quarter turn later, which is 64 entries on. The highest index used
    // is 255 + 65 = 320, the table's last.
    const int c0 = Sine_table[i + 64];
    *cosine = 4 * (c0 + (((Sine_table[i + 65] - c0) * f) >> 8));
  }
}

void fix_sin_cos_fast(fixang a, fix* sine, fix* cosine) {
  // Without interpolation the angle is rounded down to a step of 1/256 turn, about 1.4 degrees:
  // 0x20ff gives the same result as 0x2000.
  const int i = (a >> 8) & 0xff;
  if (sine) *sine = 4 * Sine_table[i];
  if (cosine) *cosine = 4 * Sine_table[i + 64];
}

namespace {

// Interpolated lookup of |x| < 1.0 in a 257-entry table.
int table_lookup(const std::array<uint16_t, 257>& t, uint32_t b) {
  // The argument must be below 0x10000, otherwise i + 1 passes the last entry; both callers deal
  // with larger magnitudes first. In Asin_table, 0x8000 (0.5) reads entry 128, which is 5461, or
  // 30 degrees.
  const int i = static_cast<int>(b >> 8);
  const int f = static_cast<int>(b & 0xff);
  const int r0 = t[i];
  return r0 + (((t[i + 1] - r0) * f) >> 8);
}

}  // namespace

fixang fix_asin(fix x) {
  const uint32_t b = magnitude(x);
  // Arguments of 1.0 and beyond are clamped to a quarter turn, which also keeps the lookup inside
  // its table.
  if (b >= static_cast<uint32_t>(F1_0)) return x < 0 ? -0x4000 : 0x4000;
  const int r = table_lookup(Asin_table, b);
  return static_cast<fixang>(x < 0 ? -r : r);
}

fixang fix_acos(fix x) {
  const uint32_t b = magnitude(x);
  // Half a turn does not fit in a positive fixang; 0x8000 becomes -32768, the same direction.
  if (b >= static_cast<uint32_t>(F1_0)) return static_cast<fixang>(x < 0 ? 0x8000 : 0);
  const int r = table_lookup(Acos_table, b);
  // Uses acos(-x) = half a turn - acos(x). For -0.5 the table gives 10923, and 0x8000 - 10923 =
  // 21845 is 120 degrees.
  return static_cast<fixang>(x < 0 ? 0x8000 - r : r);
}

fixang fix_atan2(fix cos, fix sin) {
  const double c = cos;
  const double s = sin;
  // In double precision the squares of two 32-bit values cannot overflow. The length is 0 only
  // when both arguments are 0, and the angle is then 0.
  const double length = std::sqrt(c * c + s * s);
  if (length == 0) return 0;
  // The angle is taken from the smaller component, which keeps the table argument away from 1.0,
  // where the arc tables are steep and interpolate badly.
  if (magnitude(sin) < magnitude(cos)) {
    const fix t = static_cast<fix>(s / length * 65536.0);
    const int a = fix_asin(t);
    // With a negative cosine the angle is mirrored about the vertical axis. The sum may leave the
    // 16-bit range and the cast wraps it back to the same direction: cos -1.0 with sin 0 gives
    // -0x8000, half a turn.
    return static_cast<fixang>(cos >= 0 ? a : -0x8000 - a);
  }
  const fix t = static_cast<fix>(c / length * 65536.0);
  const int a = fix_acos(t);
  // The arc cosine covers only the upper half turn, so the sign of the sine selects the side: cos
  // 0 with sin -1.0 gives -0x4000.
  return static_cast<fixang>(sin >= 0 ? a : -a);
}

int rand_next() {
  // Scripted values come first and leave Random_seed untouched.
  if (Random_script_left > 0) {
    Random_script_left--;
    return *Random_script++ & 0x7fff;
  }
  // Linear congruential step modulo 2^32. The result is taken from bits 16 to 30, since the low
  // bits of such a generator repeat after short periods. Seed 1 gives 16838 first.
  Random_seed = Random_seed * 1103515245u + 12345u;
  return static_cast<int>((Random_seed >> 16) & 0x7fff);
}

// A script that is still running is not ended by this; the new seed takes effect once its values
// are used up.
void rand_seed(int seed) { Random_seed = static_cast<uint32_t>(seed); }

void rand_script(const int* values, int count) {
  Random_script = values;
  // A null array counts as an empty script, so rand_next never reads through it.
  Random_script_left = values ? count : 0;
}
