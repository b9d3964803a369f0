// Fixed-point and vector hot paths.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "support/vecmat.h"

namespace {

// Times the fixed-point and vector routines on inputs prepared before the loop, so that generating
// them costs nothing in the result. The generator starts from the same seed on each call, which
// keeps runs comparable, and both ends of the range are included. Most loops cycle through 1024
// inputs by masking the index with 1023, which works because the count is a power of two. Results
// go through DoNotOptimize so that the calls are not removed.
std::vector<fix> values(size_t n, fix limit) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<fix> u(-limit, limit);
  std::vector<fix> v(n);
  for (fix& f : v) f = u(rng);
  return v;
}

void BM_fix_mul(benchmark::State& state) {
  const auto v = values(1024, 0x1000000);
  size_t i = 0;
  for (auto _ : state) {
    // Operands are neighbours in the table, and the last pair wraps round to v[1023] and v[0].
    benchmark::DoNotOptimize(fix_mul(v[i & 1023], v[(i + 1) & 1023]));
    i++;
  }
}
BENCHMARK(BM_fix_mul);

void BM_fix_div(benchmark::State& state) {
  const auto v = values(1024, 0x1000000);
  size_t i = 0;
  for (auto _ : state) {
    // Setting the lowest bit keeps the divisor from being zero and leaves its sign as it was: 0
    // becomes 1 and -2 becomes -1.
    benchmark::DoNotOptimize(fix_div(v[i & 1023], v[(i + 1) & 1023] | 1));
    i++;
  }
}
BENCHMARK(BM_fix_div);

void BM_fix_sin_cos(benchmark::State& state) {
  int a = 0;
  for (auto _ : state) {
    fix s, c;
    fix_sin_cos(static_cast<fixang>(a), &s, &c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
    // Moves the angle on so that successive calls get different inputs: 0, 997, 1994.
    a += 997;
  }
}
BENCHMARK(BM_fix_sin_cos);

void BM_fix_atan2(benchmark::State& state) {
  const auto v = values(1024, 0x1000000);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fix_atan2(v[i & 1023], v[(i + 1) & 1023]));
    i++;
  }
}
BENCHMARK(BM_fix_atan2);

void BM_int_sqrt(benchmark::State& state) {
  const auto v = values(1024, 0x7fffffff);
  size_t i = 0;
  for (auto _ : state) {
    // The mask clears the sign bit, so the argument is never negative. It does not take the
    // magnitude: -1 becomes 0x7fffffff.
    benchmark::DoNotOptimize(int_sqrt(v[i & 1023] & 0x7fffffff));
    i++;
  }
}
BENCHMARK(BM_int_sqrt);

// The routine is a template argument, so each one gets its own instantiation and is called
// directly, not through a pointer read at run time.
template <fix (*normalize)(vector*)>
void BM_normalize(benchmark::State& state) {
  const auto v = values(3 * 1024, 0x1000000);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = 3 * (i & 1023);
    // A fresh copy for each call, since the routine works on the vector in place and would
    // otherwise be given its own result the next time round. Index 1023 takes elements 3069 to
    // 3071, the last of the table.
    vector t = {v[k], v[k + 1], v[k + 2]};
    benchmark::DoNotOptimize(normalize(&t));
    benchmark::DoNotOptimize(t);
    i++;
  }
}
BENCHMARK(BM_normalize<vec_normalize>)->Name("BM_vec_normalize");
BENCHMARK(BM_normalize<vec_normalize_quick>)->Name("BM_vec_normalize_quick");

void BM_vec_rotate(benchmark::State& state) {
  const angles a = {0x1234, 0x2345, 0x3456};
  matrix m;
  // Built once, so only the rotation is timed.
  angles_to_matrix(&m, &a);
  const auto v = values(3 * 1024, 0x1000000);
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = 3 * (i & 1023);
    const vector p = {v[k], v[k + 1], v[k + 2]};
    vector r;
    vec_rotate(&r, &p, &m);
    benchmark::DoNotOptimize(r);
    i++;
  }
}
BENCHMARK(BM_vec_rotate);

void BM_angles_to_matrix(benchmark::State& state) {
  angles a = {0, 0, 0};
  for (auto _ : state) {
    matrix m;
    angles_to_matrix(&m, &a);
    benchmark::DoNotOptimize(m);
    // The sum is an int and is narrowed back to the angle type. Heading and pitch advance by
    // different steps, while the third angle stays 0.
    a.heading = static_cast<fixang>(a.heading + 331);
    a.pitch = static_cast<fixang>(a.pitch + 97);
  }
}
BENCHMARK(BM_angles_to_matrix);

void BM_matrix_multiply(benchmark::State& state) {
  const angles aa = {0x1234, 0x2345, 0x3456}, ab = {-0x1111, 0x0777, 0x7000};
  matrix a, b, p;
  angles_to_matrix(&a, &aa);
  angles_to_matrix(&b, &ab);
  for (auto _ : state) {
    // The product goes to a separate matrix, so both factors stay the same for each pass.
    matrix_multiply(&p, &a, &b);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_matrix_multiply);

void BM_matrix_to_angles(benchmark::State& state) {
  const angles aa = {0x1234, 0x2345, 0x3456};
  matrix m;
  // Making the matrix from angles gives the conversion a rotation to work on, the same one in each
  // pass.
  angles_to_matrix(&m, &aa);
  for (auto _ : state) {
    angles r;
    matrix_to_angles(&r, &m);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_matrix_to_angles);

}  // namespace
