// Vectors, orientation matrices and angle triples of fix values, with exact
// 64-bit accumulation in dot and cross products.
//
// Unless noted, a destination may be the same object as an input and the
// destination is returned. Sums that leave the 32-bit range wrap.
#pragma once

#include "support/fix.h"

struct vector {
  fix x, y, z;
};

// Rows in this order: right, up, forward. A point is taken into the
// matrix's frame by its dot product with each row.
struct matrix {
  vector right, up, forward;
};

struct angles {
  fixang pitch, bank, heading;
};

static_assert(sizeof(vector) == 12 && sizeof(matrix) == 36 && sizeof(angles) == 6);

inline constexpr vector Zero_vector = {0, 0, 0};
inline constexpr matrix Identity_matrix = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};

vector* vec_make(vector* dest, fix x, fix y, fix z);
vector* vec_add(vector* dest, const vector* a, const vector* b);
vector* vec_sub(vector* dest, const vector* a, const vector* b);
vector* vec_add_to(vector* a, const vector* b);
// Each component (a + b) / 2, truncated toward zero.
vector* vec_average(vector* dest, const vector* a, const vector* b);
vector* vec_scale(vector* v, fix k);
vector* vec_copy_scale(vector* dest, const vector* v, fix k);
// dest = a + b x k.
vector* vec_scale_add(vector* dest, const vector* a, const vector* b, fix k);
vector* vec_scale_add_to(vector* a, const vector* b, fix k);
// Each component times n / d in floating point, truncated toward zero and
// held to the fix range. d = 0 leaves the vector as it is.
vector* vec_scale_ratio(vector* v, int32_t n, int32_t d);

fix vec_dot(const vector* a, const vector* b);
fix vec_dot_xyz(fix x, fix y, fix z, const vector* v);

fix vec_magnitude(const vector* v);
fix vec_distance(const vector* a, const vector* b);
// Approximate length, between about 0.90 and 1.09 times the true one.
fix vec_magnitude_quick(const vector* v);
fix vec_distance_quick(const vector* a, const vector* b);

// Normalisation returns the length; when it is 0 or negative (32768.0 or
// more) the destination is left as it was.
fix vec_copy_normalize(vector* dest, const vector* v);
fix vec_normalize(vector* v);
fix vec_copy_normalize_quick(vector* dest, const vector* v);
fix vec_normalize_quick(vector* v);
// dest = a - b normalised; returns the distance.
fix vec_normalized_dir(vector* dest, const vector* a, const vector* b);
fix vec_normalized_dir_quick(vector* dest, const vector* a, const vector* b);

vector* vec_cross(vector* dest, const vector* a, const vector* b);
// Scales v by a power of two so that the OR of the component magnitudes lies
// in 0x8000..0x3ffff (the zero vector is left alone).
vector* vec_prescale(vector* v);
// Unnormalised normal of the triangle p0, p1, p2 (its length is meaningless).
vector* vec_perp(vector* dest, const vector* p0, const vector* p1, const vector* p2);
// Unit normal of the triangle; a degenerate one leaves the zero vector.
vector* vec_normal(vector* dest, const vector* p0, const vector* p1, const vector* p2);
// Signed angle from a to b; negative when (a x b) . forward < 0.
fixang vec_delta_angle(const vector* a, const vector* b, const vector* forward);
fixang vec_delta_angle_norm(const vector* a, const vector* b, const vector* forward);
// Signed distance of the point from the plane, positive on the normal's side.
fix plane_distance(const vector* point, const vector* normal, const vector* plane_point);

matrix* angles_to_matrix(matrix* dest, const angles* a);
matrix* matrix_from_sin_cos(matrix* dest, fix sin_pitch, fix cos_pitch, fix sin_bank, fix cos_bank,
                            fix sin_heading, fix cos_heading);
// Orientation whose forward row points along forward, using up (or, when up
// is null, right) to fix the roll. A zero forward leaves dest unchanged.
matrix* vector_to_matrix(matrix* dest, const vector* forward, const vector* up,
                         const vector* right);
// dest = (v . right, v . up, v . forward).
vector* vec_rotate(vector* dest, const vector* v, const matrix* m);
matrix* matrix_transpose(matrix* m);
matrix* matrix_copy_transpose(matrix* dest, const matrix* m);
// dest = b . a (rows of b against the columns of a).
matrix* matrix_multiply(matrix* dest, const matrix* a, const matrix* b);
angles* matrix_to_angles(angles* dest, const matrix* m);
// Pitch and heading of a unit direction, bank 0.
angles* vector_to_angles(angles* dest, const vector* v);
// The same after normalising a copy; a zero vector leaves dest unchanged.
angles* vector_to_angles_normalize(angles* dest, const vector* v);
