// The 3D view, point rotation and projection, and the instance stack.
#include "graphics/render3d.h"

#include <cstdlib>

#include "graphics/clip3d.h"
#include "graphics/gr.h"
#include "graphics/texmap.h"
#include "support/error.h"

// Turns world or object positions into clip-coded view-space points and canvas positions, in fixed
// point. Frame start derives the centre and aspect scale from Current_canvas; setting the view
// copies that scale, so it must come second, and folds it and the zoom into the matrix rows.
// Rotated points are then inside the side planes when |x| <= z and |y| <= z, and projection is a
// later step on them. Instance pushes rewrite the same global eye, so rotation needs no knowledge
// of nesting.
vector Render3d_view_position;
matrix Render3d_view_matrix;
fix Render3d_zoom = F1_0;
vector Render3d_window_scale = {F1_0, F1_0, F1_0};
vector Render3d_matrix_scale = {F1_0, F1_0, F1_0};
fix Render3d_half_width;
fix Render3d_half_height;

instance_context Instance_stack[INSTANCE_STACK_DEPTH];
int Instance_depth;

namespace {

// Pixel aspect of the 320 x 200 screen, used while no screen is set up.
constexpr fix DEFAULT_ASPECT = 0x13333;

bool render3d_registered = false;

void render3d_close_at_exit() { render3d_close(); }

}  // namespace

void render3d_init() {
  if (!render3d_registered) {
    render3d_registered = true;
    std::atexit(render3d_close_at_exit);
  }
}

// The pipeline owns no resources: closing has nothing to release.
void render3d_close() {}

void render3d_frame_start() {
  const int w = Current_canvas->bm.w;
  const int h = Current_canvas->bm.h;
  // Half of w in 16.16 fixed point is w x 65536 / 2, hence the shift by 15: 320 gives 160.0.
  Render3d_half_width = static_cast<fix>(static_cast<uint32_t>(w) << 15);
  Render3d_half_height = static_cast<fix>(static_cast<uint32_t>(h) << 15);
  // An empty canvas has no aspect to correct.
  Render3d_window_scale = {F1_0, F1_0, F1_0};
  if (w > 0 && h > 0) {
    const fix aspect = Screen != nullptr && Screen->aspect > 0 ? Screen->aspect : DEFAULT_ASPECT;
    // A 320 x 200 canvas with the default aspect of about 1.2 gives s = 1.2 x 200 / 320 = 0.75,
    // and x shrinks. When s exceeds 1, y shrinks by 1 / s instead, so neither factor goes above 1.
    const fix s = fix_mul_div(aspect, h, w);
    if (s <= F1_0)
      Render3d_window_scale.x = s;
    else
      Render3d_window_scale.y = fix_div(F1_0, s);
  }
  clip_init_temp_points();
  tmap_set_canvas();
}

void render3d_frame_end() { Temp_points_taken = 0; }

void render3d_set_view(const vector* position, const matrix* orientation, fix zoom) {
  Render3d_view_position = *position;
  Render3d_view_matrix = *orientation;
  Render3d_zoom = zoom;
  Render3d_matrix_scale = Render3d_window_scale;
  // Zoom also works by shrinking: 0.5 halves z, which doubles x / z and magnifies, while 2.0
  // halves x and y and widens the view.
  if (zoom <= F1_0) {
    Render3d_matrix_scale.z = fix_mul(Render3d_matrix_scale.z, zoom);
  } else {
    const fix k = fix_div(F1_0, zoom);
    Render3d_matrix_scale.x = fix_mul(Render3d_matrix_scale.x, k);
    Render3d_matrix_scale.y = fix_mul(Render3d_matrix_scale.y, k);
  }
  vec_scale(&Render3d_view_matrix.right, Render3d_matrix_scale.x);
  vec_scale(&Render3d_view_matrix.up, Render3d_matrix_scale.y);
  vec_scale(&Render3d_view_matrix.forward, Render3d_matrix_scale.z);
}

uint8_t point3d_code(point3d* p) {
  uint8_t c = 0;
  const int64_t z = p->z;  // -z of the smallest fix fits only here
  // A point exactly on a side plane (x == z) gets no code. Behind the eye opposite codes can meet:
  // x = 0 with z = -1 is off both left and right.
  if (p->x < -z) c |= CLIP_OFF_LEFT;
  if (p->x > z) c |= CLIP_OFF_RIGHT;
  if (p->y < -z) c |= CLIP_OFF_BOTTOM;
  if (p->y > z) c |= CLIP_OFF_TOP;
  if (p->z < 0) c |= CLIP_BEHIND;
  p->codes = c;
  return c;
}

uint8_t point3d_rotate(point3d* dest, const vector* position) {
  vector t;
  vec_sub(&t, position, &Render3d_view_position);
  vector r;
  vec_rotate(&r, &t, &Render3d_view_matrix);
  dest->x = r.x;
  dest->y = r.y;
  dest->z = r.z;
  // Flags left from an earlier use, such as a finished projection, would be taken as valid for the
  // new position.
  dest->flags = 0;
  return point3d_code(dest);
}

int point3d_checked_muldiv(fix* out, fix a, fix b, fix c) {
  // The floored quotient fits in 32 bits when |a x b| < c x 2^31.
  if (c <= 0) return 0;
  // With c = 1, a product of 2^32 is refused because the limit is 2^31; with c = 65536 the same
  // product gives 65536.
  const int64_t p = static_cast<int64_t>(a) * b;
  const int64_t t = p < 0 ? -p : p;
  if (t >= (static_cast<int64_t>(c) << 31)) return 0;
  *out =
      quad_div(static_cast<uint32_t>(static_cast<uint64_t>(p)), static_cast<int32_t>(p >> 32), c);
  return 1;
}

// Shared points may be passed repeatedly: once projected, they return at once. A point with z = 0
// is not behind the eye but fails the division check, so it is marked as an overflow. sx and sy
// change only when both fit.
void point3d_project(point3d* p) {
  if ((p->flags & POINT3D_PROJECTED) || (p->codes & CLIP_BEHIND)) return;
  fix qx, qy;
  if (point3d_checked_muldiv(&qx, p->x, Render3d_half_width, p->z) &&
      point3d_checked_muldiv(&qy, p->y, Render3d_half_height, p->z)) {
    // A quotient that fits can still leave the 32-bit range once the centre
    // is added (points far outside the side planes): that is an overflow too.
    const int64_t sx = static_cast<int64_t>(Render3d_half_width) + qx;
    const int64_t sy = static_cast<int64_t>(Render3d_half_height) - qy;
    if (sx == static_cast<fix>(sx) && sy == static_cast<fix>(sy)) {
      p->sx = static_cast<fix>(sx);
      p->sy = static_cast<fix>(sy);
      p->flags |= POINT3D_PROJECTED;
      return;
    }
  }
  p->flags |= POINT3D_OVERFLOW;
}

// The eye position is left out because a difference between two points does not depend on it.
// point3d_add_delta can then step from one rotated point to another without a further matrix
// product.
void point3d_rotate_delta(vector* dest, const vector* delta) {
  vector r;
  vec_rotate(&r, delta, &Render3d_view_matrix);
  *dest = r;
}

uint8_t point3d_add_delta(point3d* dest, const point3d* src, const vector* delta) {
  dest->x = static_cast<fix>(static_cast<uint32_t>(src->x) + static_cast<uint32_t>(delta->x));
  dest->y = static_cast<fix>(static_cast<uint32_t>(src->y) + static_cast<uint32_t>(delta->y));
  dest->z = static_cast<fix>(static_cast<uint32_t>(src->z) + static_cast<uint32_t>(delta->z));
  dest->flags = 0;
  return point3d_code(dest);
}

fix point3d_depth(const vector* position) {
  vector t;
  vec_sub(&t, position, &Render3d_view_position);
  quad q = {0, 0};
  quad_add_product(&q, t.x, Render3d_view_matrix.forward.x);
  quad_add_product(&q, t.y, Render3d_view_matrix.forward.y);
  quad_add_product(&q, t.z, Render3d_view_matrix.forward.z);
  return quad_to_fix(&q);
}

// Moves the eye into the object's frame instead of moving the object's points, so these can be
// rotated unchanged. Nested pushes compose, since each starts from the current eye.
void render3d_instance_push(const vector* position, const matrix* orientation) {
  if (Instance_depth >= INSTANCE_STACK_DEPTH)
    error_fatal("3D instance stack overflow (more than %d levels)\n", INSTANCE_STACK_DEPTH);
  Instance_stack[Instance_depth].view_matrix = Render3d_view_matrix;
  Instance_stack[Instance_depth].view_position = Render3d_view_position;
  Instance_depth++;
  vector t;
  vec_sub(&t, &Render3d_view_position, position);
  if (orientation != nullptr) {
    vec_rotate(&Render3d_view_position, &t, orientation);
    matrix mt;
    matrix_copy_transpose(&mt, orientation);
    // The transpose undoes the orientation the eye was turned by. The second factor is the copy
    // just saved, so the product does not read the matrix it is writing.
    matrix_multiply(&Render3d_view_matrix, &mt, &Instance_stack[Instance_depth - 1].view_matrix);
  } else {
    Render3d_view_position = t;
  }
}

void render3d_instance_push_angles(const vector* position, const angles* a) {
  if (a == nullptr) {
    render3d_instance_push(position, nullptr);
    return;
  }
  matrix m;
  angles_to_matrix(&m, a);
  render3d_instance_push(position, &m);
}

// Restores the saved copy rather than inverting the push, so no rounding error builds up. Each
// push needs its own pop, in reverse order.
void render3d_instance_pop() {
  if (Instance_depth <= 0) error_fatal("3D instance stack underflow\n");
  Instance_depth--;
  Render3d_view_matrix = Instance_stack[Instance_depth].view_matrix;
  Render3d_view_position = Instance_stack[Instance_depth].view_position;
}
