// 16.16 fixed-point numbers, 16-bit angles, 64-bit intermediates, integer
// square roots, table-driven trigonometry and the game's random numbers.
//
// Everything is integer arithmetic except fix_atan2, which takes one length
// in double precision. Results that do not fit in 32 bits wrap (only the low
// 32 bits remain); no operation has undefined behaviour for any argument.
#pragma once

#include <array>
#include <cstdint>

// Signed 16.16 fixed point: 0x10000 is 1.0.
using fix = int32_t;
// Signed 16-bit angle: 0x10000 would be a full turn, 0x4000 is 90 degrees.
using fixang = int16_t;

// Signed 64-bit accumulator kept as two words, low (unsigned) first.
struct quad {
  uint32_t low;
  int32_t high;
};

inline constexpr fix F0_5 = 0x8000;
inline constexpr fix F1_0 = 0x10000;
inline constexpr fix F2_0 = 0x20000;
inline constexpr fix F3_0 = 0x30000;

// Integer <-> fix conversions. i2f wraps like a 32-bit shift; f2i floors.
constexpr fix i2f(int32_t i) { return static_cast<fix>(static_cast<uint32_t>(i) << 16); }
constexpr int32_t f2i(fix f) { return f >> 16; }
constexpr double f2fl(fix f) { return f / 65536.0; }
// Truncates toward zero; the argument must lie within the fix range.
constexpr fix fl2f(double d) { return static_cast<fix>(d * 65536.0); }

// Sine table: 16384 x sin(2 pi i / 256) for i = 0..320 (one wave and a quarter).
extern const std::array<int16_t, 321> Sine_table;
// asin(i / 256) and acos(i / 256) as angles, i = 0..256.
extern const std::array<uint16_t, 257> Asin_table;
extern const std::array<uint16_t, 257> Acos_table;
// max(1, floor(sqrt(i))): the first guess of the square roots.
extern const std::array<uint8_t, 256> Sqrt_guess_table;

// State of the random-number generator; 0 at start.
extern uint32_t Random_seed;

// Exact 64-bit product shifted right by 16 (floored), low 32 bits kept.
// Inline: the texture mapper's edge and span set-up call it per row.
constexpr fix fix_mul(fix a, fix b) {
  return static_cast<fix>(
      static_cast<uint32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> 16)));
}
// a x 65536 / b, truncated toward zero, low 32 bits kept. b = 0 gives the
// largest value with the sign of a (0 for 0 / 0).
fix fix_div(fix a, fix b);
// Exact a x b / c, truncated toward zero, low 32 bits kept. c = 0 gives the
// largest value with the sign of a x b (0 when the product is 0).
int32_t fix_mul_div(int32_t a, int32_t b, int32_t c);

void quad_negate(quad* q);
void quad_add_product(quad* q, int32_t a, int32_t b);
// Bits 16 to 47 of the accumulator.
fix quad_to_fix(const quad* q);
// The 64-bit value (high:low) divided by d, floored (toward minus infinity),
// low 32 bits kept. d = 0 gives the largest value with the dividend's sign
// (0 for 0 / 0).
int32_t quad_div(uint32_t low, int32_t high, int32_t d);
// Square root of the 64-bit value (high:low); a negative value gives 0.
uint32_t quad_sqrt(uint32_t low, int32_t high);
// Square root of n (0 for n <= 0): the nearest integer, except that
// k x k - 1 gives k - 1.
uint16_t int_sqrt(int32_t n);
fix fix_sqrt(fix a);

// Interpolated sine and cosine; a null output is skipped.
void fix_sin_cos(fixang a, fix* sine, fix* cosine);
// Sine and cosine of the angle's high byte only.
void fix_sin_cos_fast(fixang a, fix* sine, fix* cosine);
fixang fix_asin(fix x);
fixang fix_acos(fix x);
// Angle of the direction (cos, sin): the x-like argument comes first.
fixang fix_atan2(fix cos, fix sin);

// Next random number, 0..32767.
int rand_next();
void rand_seed(int seed);
// For tests: the next `count` results are values[0..count-1] (each taken
// AND 0x7fff; the caller keeps the array alive), then the generator goes on
// from where it was. A count of 0 ends a script early.
void rand_script(const int* values, int count);
