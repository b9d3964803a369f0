// Vector and matrix operations.
#include "support/vecmat.h"

#include <cmath>

namespace {

// 32-bit sums and differences that wrap instead of overflowing.
constexpr fix wrap_add(fix a, fix b) {
  return static_cast<fix>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr fix wrap_sub(fix a, fix b) {
  return static_cast<fix>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr fix wrap_neg(fix a) { return static_cast<fix>(0u - static_cast<uint32_t>(a)); }
// Unsigned, because the magnitude of the smallest fix, 0x80000000, has no signed 32-bit form.
constexpr uint32_t magnitude(fix v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// a x b - c x d, accumulated exactly and floored once.
fix product_difference(fix a, fix b, fix c, fix d) {
  // Negating before and after the second product gives a difference from sums alone: -(-ab + cd) =
  // ab - cd.
  quad q = {0, 0};
  quad_add_product(&q, a, b);
  quad_negate(&q);
  quad_add_product(&q, c, d);
  quad_negate(&q);
  return quad_to_fix(&q);
}

fix normalize_by(vector* dest, const vector* v, fix m) {
  // dest stays unwritten here, so a caller passing an unset vector must test the result before
  // reading it, as vector_to_matrix does.
  if (m <= 0) return m;
  dest->x = fix_div(v->x, m);
  dest->y = fix_div(v->y, m);
  dest->z = fix_div(v->z, m);
  return m;
}

matrix* set_rows(matrix* dest, const vector& right, const vector& up, const vector& forward) {
  dest->right = right;
  dest->up = up;
  dest->forward = forward;
  return dest;
}

}  // namespace

// The components arrive by value, so all are computed before the first write; this lets vec_add,
// vec_sub and the scaling functions take an input as dest.
vector* vec_make(vector* dest, fix x, fix y, fix z) {
  dest->x = x;
  dest->y = y;
  dest->z = z;
  return dest;
}

vector* vec_add(vector* dest, const vector* a, const vector* b) {
  return vec_make(dest, wrap_add(a->x, b->x), wrap_add(a->y, b->y), wrap_add(a->z, b->z));
}

vector* vec_sub(vector* dest, const vector* a, const vector* b) {
  return vec_make(dest, wrap_sub(a->x, b->x), wrap_sub(a->y, b->y), wrap_sub(a->z, b->z));
}

vector* vec_add_to(vector* a, const vector* b) { return vec_add(a, a, b); }

vector* vec_average(vector* dest, const vector* a, const vector* b) {
  auto avg = [](fix p, fix q) { return static_cast<fix>((static_cast<int64_t>(p) + q) / 2); };
  return vec_make(dest, avg(a->x, b->x), avg(a->y, b->y), avg(a->z, b->z));
}

vector* vec_scale(vector* v, fix k) { return vec_copy_scale(v, v, k); }

vector* vec_copy_scale(vector* dest, const vector* v, fix k) {
  return vec_make(dest, fix_mul(v->x, k), fix_mul(v->y, k), fix_mul(v->z, k));
}

vector* vec_scale_add(vector* dest, const vector* a, const vector* b, fix k) {
  return vec_make(dest, wrap_add(a->x, fix_mul(b->x, k)), wrap_add(a->y, fix_mul(b->y, k)),
                  wrap_add(a->z, fix_mul(b->z, k)));
}

vector* vec_scale_add_to(vector* a, const vector* b, fix k) { return vec_scale_add(a, a, b, k); }

vector* vec_scale_ratio(vector* v, int32_t n, int32_t d) {
  if (d == 0) return v;
  const float fn = static_cast<float>(n);
  const float fd = static_cast<float>(d);
  const float ratio =
      static_cast<float>((static_cast<double>(fn) / 65536.0) / (static_cast<double>(fd) / 65536.0));
  // A component goes through float, which holds 24 significant bits, so a large one can change
  // even when n equals d: 16777217 comes back as 16777216.
  auto scale = [ratio](fix c) {
    const double r =
        static_cast<double>(static_cast<float>(c)) / 65536.0 * static_cast<double>(ratio) * 65536.0;
    if (std::isnan(r)) return c;
    // Casting a double outside the 32-bit range is undefined, so both ends are held before the
    // cast.
    if (r >= 2147483647.0) return static_cast<fix>(2147483647);
    if (r <= -2147483648.0) return static_cast<fix>(-2147483647 - 1);
    return static_cast<fix>(r);
  };
  return vec_make(v, scale(v->x), scale(v->y), scale(v->z));
}

fix vec_dot(const vector* a, const vector* b) { return vec_dot_xyz(a->x, a->y, a->z, b); }

fix vec_dot_xyz(fix x, fix y, fix z, const vector* v) {
  quad q = {0, 0};
  quad_add_product(&q, x, v->x);
  quad_add_product(&q, y, v->y);
  quad_add_product(&q, z, v->z);
  return quad_to_fix(&q);
}

// Squares have twice the fraction bits of a fix and the root halves them again, so no shift is
// needed: (3.0, 4.0, 0) sums to 25 x 2^32, whose root is 5 x 2^16, or 5.0.
fix vec_magnitude(const vector* v) {
  quad q = {0, 0};
  quad_add_product(&q, v->x, v->x);
  quad_add_product(&q, v->y, v->y);
  quad_add_product(&q, v->z, v->z);
  return static_cast<fix>(quad_sqrt(q.low, q.high));
}

fix vec_distance(const vector* a, const vector* b) {
  vector t;
  return vec_magnitude(vec_sub(&t, a, b));
}

// Sorts the magnitudes so that a >= b >= c, then forms a + 3/8 b + 3/16 c without a root. For
// (3.0, 4.0, 0), t is 0.75 and the result 4.0 + 0.75 + 0.375 = 5.125, against a true 5.0.
fix vec_magnitude_quick(const vector* v) {
  uint32_t a = magnitude(v->x), b = magnitude(v->y), c = magnitude(v->z);
  auto swap = [](uint32_t& p, uint32_t& q) {
    const uint32_t t = p;
    p = q;
    q = t;
  };
  if (a < b) swap(a, b);
  if (b < c) {
    swap(b, c);
    if (a < b) swap(a, b);
  }
  const uint32_t t = (c >> 3) + (b >> 2);
  return static_cast<fix>(a + t + (t >> 1));
}

fix vec_distance_quick(const vector* a, const vector* b) {
  vector t;
  return vec_magnitude_quick(vec_sub(&t, a, b));
}

fix vec_copy_normalize(vector* dest, const vector* v) {
  return normalize_by(dest, v, vec_magnitude(v));
}

fix vec_normalize(vector* v) { return vec_copy_normalize(v, v); }

fix vec_copy_normalize_quick(vector* dest, const vector* v) {
  return normalize_by(dest, v, vec_magnitude_quick(v));
}

fix vec_normalize_quick(vector* v) { return vec_copy_normalize_quick(v, v); }

// dest takes the raw difference first, so on a result of 0 or less it holds that difference, not
// its former value.
fix vec_normalized_dir(vector* dest, const vector* a, const vector* b) {
  return vec_normalize(vec_sub(dest, a, b));
}

fix vec_normalized_dir_quick(vector* dest, const vector* a, const vector* b) {
  return vec_normalize_quick(vec_sub(dest, a, b));
}

vector* vec_cross(vector* dest, const vector* a, const vector* b) {
  const vector p = *a, q = *b;
  return vec_make(dest, product_difference(p.y, q.z, p.z, q.y),
                  product_difference(p.z, q.x, p.x, q.z), product_difference(p.x, q.y, p.y, q.x));
}

vector* vec_prescale(vector* v) {
  // The OR has the same top bit as the largest magnitude, which is enough for the range tests.
  uint32_t m = magnitude(v->x) | magnitude(v->y) | magnitude(v->z);
  if (m == 0) return v;
  int s = 0;
  // The target range spans three bit positions, so a step of 2 cannot jump over it; the steps of 4
  // stop while still above or inside it. 0x12345678 goes down by 12 to 0x12345.
  if (m >= 0x40000) {
    while (m >= 0x100000) {
      m >>= 4;
      s += 4;
    }
    while (m >= 0x40000) {
      m >>= 2;
      s += 2;
    }
    return vec_make(v, v->x >> s, v->y >> s, v->z >> s);
  }
  if (m >= 0x8000) return v;
  // Small vectors go up the same way: 5 becomes 0x5000 after three steps of 4, then 0x14000, so s
  // is 14.
  while (m < 0x1000) {
    m <<= 4;
    s += 4;
  }
  while (m < 0x8000) {
    m <<= 2;
    s += 2;
  }
  auto up = [s](fix c) { return static_cast<fix>(static_cast<uint32_t>(c) << s); };
  return vec_make(v, up(v->x), up(v->y), up(v->z));
}

vector* vec_perp(vector* dest, const vector* p0, const vector* p1, const vector* p2) {
  vector e0, e1;
  // Prescaled components are below 4.0, so the cross product cannot overflow, and tiny edges keep
  // their precision. Each edge has its own shift, which is why the result's length means nothing.
  vec_prescale(vec_sub(&e0, p1, p0));
  vec_prescale(vec_sub(&e1, p2, p1));
  return vec_cross(dest, &e0, &e1);
}

vector* vec_normal(vector* dest, const vector* p0, const vector* p1, const vector* p2) {
  vec_perp(dest, p0, p1, p2);
  vec_normalize(dest);
  return dest;
}

fixang vec_delta_angle(const vector* a, const vector* b, const vector* forward) {
  // A zero input stays the zero vector rather than an unset one.
  vector na = Zero_vector, nb = Zero_vector;
  vec_copy_normalize(&na, a);
  vec_copy_normalize(&nb, b);
  return vec_delta_angle_norm(&na, &nb, forward);
}

// a and b must be unit vectors, since their dot product is used as a cosine. A null forward skips
// the sign step. With a along x and b along y, a x b is along z, so a forward of -z makes the
// angle negative.
fixang vec_delta_angle_norm(const vector* a, const vector* b, const vector* forward) {
  fixang angle = fix_acos(vec_dot(a, b));
  if (forward) {
    vector t;
    vec_cross(&t, a, b);
    if (vec_dot(&t, forward) < 0) angle = static_cast<fixang>(-angle);
  }
  return angle;
}

// normal must have unit length, or the result is scaled by its length.
fix plane_distance(const vector* point, const vector* normal, const vector* plane_point) {
  vector t;
  return vec_dot(vec_sub(&t, point, plane_point), normal);
}

matrix* angles_to_matrix(matrix* dest, const angles* a) {
  fix sp, cp, sb, cb, sh, ch;
  fix_sin_cos(a->pitch, &sp, &cp);
  fix_sin_cos(a->bank, &sb, &cb);
  fix_sin_cos(a->heading, &sh, &ch);
  return matrix_from_sin_cos(dest, sp, cp, sb, cb, sh, ch);
}

// Sines of 0 with cosines of 1.0 give the identity. matrix_to_angles reads the angles back from
// the forward row and the y column, so a change of layout here must be matched there.
matrix* matrix_from_sin_cos(matrix* dest, fix sp, fix cp, fix sb, fix cb, fix sh, fix ch) {
  const fix sbsh = fix_mul(sb, sh);
  const fix cbch = fix_mul(cb, ch);
  const fix cbsh = fix_mul(cb, sh);
  const fix sbch = fix_mul(sb, ch);
  vec_make(&dest->right, wrap_add(fix_mul(sp, sbsh), cbch), fix_mul(sb, cp),
           wrap_sub(fix_mul(sp, sbch), cbsh));
  vec_make(&dest->up, wrap_sub(fix_mul(sp, cbsh), sbch), fix_mul(cb, cp),
           wrap_add(sbsh, fix_mul(sp, cbch)));
  vec_make(&dest->forward, fix_mul(sh, cp), wrap_neg(sp), fix_mul(ch, cp));
  return dest;
}

matrix* vector_to_matrix(matrix* dest, const vector* forward, const vector* up,
                         const vector* right) {
  vector f, u, r;
  if (vec_copy_normalize(&f, forward) <= 0) return dest;
  if (up) {
    if (vec_copy_normalize(&u, up) > 0) {
      // The given up need not be perpendicular to f: r is made perpendicular to both, then u is
      // rebuilt from f and r. An up parallel to f makes r zero and falls through to the default
      // roll, without trying right.
      vec_cross(&r, &u, &f);
      if (vec_normalize(&r) > 0) {
        vec_cross(&u, &f, &r);
        return set_rows(dest, r, u, f);
      }
    }
  } else if (right) {
    if (vec_copy_normalize(&r, right) > 0) {
      vec_cross(&u, &f, &r);
      if (vec_normalize(&u) > 0) {
        vec_cross(&r, &u, &f);
        return set_rows(dest, r, u, f);
      }
    }
  }
  // A vertical forward has no heading, so the x axis serves as right and u is f x r: (0, 1, 0) x
  // (1, 0, 0) = (0, 0, -1).
  if (f.x == 0 && f.z == 0) {
    vec_make(&r, F1_0, 0, 0);
    vec_make(&u, 0, 0, f.y >= 0 ? -F1_0 : F1_0);
  } else {
    vec_make(&r, f.z, 0, wrap_neg(f.x));
    vec_normalize(&r);
    vec_cross(&u, &f, &r);
  }
  return set_rows(dest, r, u, f);
}

vector* vec_rotate(vector* dest, const vector* v, const matrix* m) {
  const vector t = *v;
  return vec_make(dest, vec_dot(&t, &m->right), vec_dot(&t, &m->up), vec_dot(&t, &m->forward));
}

matrix* matrix_transpose(matrix* m) {
  const matrix t = *m;
  return matrix_copy_transpose(m, &t);
}

matrix* matrix_copy_transpose(matrix* dest, const matrix* m) {
  // With dest equal to m, writing the right row would destroy the right.y and right.z that the
  // later rows need.
  const matrix t = *m;
  vec_make(&dest->right, t.right.x, t.up.x, t.forward.x);
  vec_make(&dest->up, t.right.y, t.up.y, t.forward.y);
  vec_make(&dest->forward, t.right.z, t.up.z, t.forward.z);
  return dest;
}

// Rotating by the product means rotating by a first, then by b. The copies matter because dest is
// written row by row while both inputs are still being read.
matrix* matrix_multiply(matrix* dest, const matrix* a, const matrix* b) {
  const matrix ta = *a, tb = *b;
  auto row = [&ta](vector* d, const vector* br) {
    vec_make(d, vec_dot_xyz(ta.right.x, ta.up.x, ta.forward.x, br),
             vec_dot_xyz(ta.right.y, ta.up.y, ta.forward.y, br),
             vec_dot_xyz(ta.right.z, ta.up.z, ta.forward.z, br));
  };
  row(&dest->right, &tb.right);
  row(&dest->up, &tb.up);
  row(&dest->forward, &tb.forward);
  return dest;
}

angles* matrix_to_angles(angles* dest, const matrix* m) {
  const vector& f = m->forward;
  const fixang heading = (f.x == 0 && f.z == 0) ? 0 : fix_atan2(f.z, f.x);
  fix sh, ch;
  fix_sin_cos(heading, &sh, &ch);
  // f.x is sh times the cosine of pitch and f.z is ch times it. Dividing by the larger factor
  // avoids a divisor near zero: at a quarter turn ch is 0 and f.x / sh is used.
  const fix cos_pitch = magnitude(ch) < magnitude(sh) ? fix_div(f.x, sh) : fix_div(f.z, ch);
  fixang pitch = 0, bank = 0;
  if (cos_pitch != 0 || f.y != 0) pitch = fix_atan2(cos_pitch, wrap_neg(f.y));
  // right.y and up.y both carry the cosine of pitch as a factor; when it is 0 they say nothing
  // about bank, which stays 0.
  if (cos_pitch != 0) {
    const fix sb = fix_div(m->right.y, cos_pitch);
    const fix cb = fix_div(m->up.y, cos_pitch);
    if (sb != 0 || cb != 0) bank = fix_atan2(cb, sb);
  }
  dest->pitch = pitch;
  dest->bank = bank;
  dest->heading = heading;
  return dest;
}

angles* vector_to_angles(angles* dest, const vector* v) {
  dest->bank = 0;
  // The forward row holds minus the sine of pitch in y, hence the negation.
  dest->pitch = fix_asin(wrap_neg(v->y));
  dest->heading = (v->x == 0 && v->z == 0) ? 0 : fix_atan2(v->z, v->x);
  return dest;
}

angles* vector_to_angles_normalize(angles* dest, const vector* v) {
  vector t;
  if (vec_copy_normalize(&t, v) <= 0) return dest;
  return vector_to_angles(dest, &t);
}
