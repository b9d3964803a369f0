// 3D drawing operations over the clipper and the drawing hooks.
#include "graphics/draw3d.h"

#include "graphics/draw.h"
#include "graphics/flat.h"
#include "graphics/scale.h"
#include "graphics/texmap.h"

tmap_drawer_fn Tmap_drawer = tmap_draw_polygon;
flat_drawer_fn Flat_drawer = flat_draw_polygon;
line_drawer_fn Line_drawer = draw_line_clipped;

fix Poly_screen_points[2 * CLIP_LIST_SIZE];
point3d Rod_points[4];
point3d* Rod_point_list[4] = {&Rod_points[0], &Rod_points[1], &Rod_points[2], &Rod_points[3]};
// In 16.16, 0x200 is 1/128 and 0xfe00 is 127/128, so the texture corners sit just inside the 0 to
// 1 square. The order goes round the quad as Rod_points does, and draw3d_rod_textured overwrites
// the zero light on each call.
uvl Rod_uvls[4] = {{0x200, 0x200, 0}, {0xfe00, 0x200, 0}, {0xfe00, 0xfe00, 0}, {0x200, 0xfe00, 0}};
fix Billboard_corners[6];

void render3d_set_hooks(tmap_drawer_fn tmap, flat_drawer_fn flat, line_drawer_fn line) {
  Tmap_drawer = tmap != nullptr ? tmap : tmap_draw_polygon;
  Flat_drawer = flat != nullptr ? flat : flat_draw_polygon;
  Line_drawer = line != nullptr ? line : draw_line_clipped;
}

namespace {

void free_list_temps(point3d** list, int n) {
  for (int i = 0; i < n; i++) clip_free_if_temp(list[i]);
}

// Projects every point; false at the first that does not fit.
bool project_all(point3d** list, int n) {
  for (int i = 0; i < n; i++) {
    point3d* p = list[i];
    // A point already projected is reused, so code that moves a point must clear its flags to get
    // a new projection.
    if (!(p->flags & POINT3D_PROJECTED)) point3d_project(p);
    if (p->flags & POINT3D_OVERFLOW) return false;
  }
  return true;
}

// Vertex i goes to slots 2i and 2i+1. The points must be projected before this runs, and the next
// polygon overwrites the shared array, so a hook must not keep the pointer.
void flat_hook(point3d** list, int n) {
  for (int i = 0; i < n; i++) {
    Poly_screen_points[2 * i] = list[i]->sx;
    Poly_screen_points[2 * i + 1] = list[i]->sy;
  }
  Flat_drawer(n, Poly_screen_points);
}

}  // namespace

int draw3d_line(point3d* a, point3d* b) {
  // A shared bit puts both ends outside the same plane, so nothing can show: codes 1 and 3 are
  // rejected, while 1 and 2 go on.
  if (a->codes & b->codes) return 0;
  const uint8_t codes = a->codes | b->codes;
  // Only an end behind the viewer, or a projection that overflows, leads to 3D clipping. A line
  // that merely crosses a side plane is projected as it is and left to the line hook.
  if (codes & CLIP_BEHIND) return draw3d_line_clipped(a, b, codes);
  if (!(a->flags & POINT3D_PROJECTED)) point3d_project(a);
  if (a->flags & POINT3D_OVERFLOW) return draw3d_line_clipped(a, b, codes);
  if (!(b->flags & POINT3D_PROJECTED)) point3d_project(b);
  if (b->flags & POINT3D_OVERFLOW) return draw3d_line_clipped(a, b, codes);
  return Line_drawer(a->sx, a->sy, b->sx, b->sy) & 0xff;
}

int draw3d_line_clipped(point3d* a, point3d* b, uint8_t codes) {
  int result = 0;
  // A temp endpoint shows that the line has been clipped already, so if draw3d_line comes back
  // here after another overflow the line is dropped with 0 instead of being clipped again.
  if (!(a->flags & POINT3D_TEMP) && !(b->flags & POINT3D_TEMP)) {
    if (clip_line_to_planes(&a, &b, codes)) result = draw3d_line(a, b);
  }
  clip_free_if_temp(a);
  clip_free_if_temp(b);
  return result;
}

int draw3d_poly(int n, point3d** points) {
  if (n < 1 || n > DRAW3D_MAX_VERTICES) return 1;
  clip_codes cc = {0, 0xff};
  for (int i = 0; i < n; i++) {
    // draw3d_poly_clipped takes its input from Clip_list_a, not from an argument. Starting
    // and_codes at 0xff leaves only the bits that all n vertices share.
    Clip_list_a[i] = points[i];
    cc.or_codes |= points[i]->codes;
    cc.and_codes &= points[i]->codes;
  }
  if (cc.and_codes) return 1;
  if (cc.or_codes) return draw3d_poly_clipped(n, cc);
  // A point can overflow even when its codes are clear; the clipped path then draws only if the
  // points it gets back can be projected.
  if (!project_all(Clip_list_a, n)) return draw3d_poly_clipped(n, cc);
  flat_hook(Clip_list_a, n);
  return 0;
}

// Clip_list_a must already hold the n points, and cc their combined codes. The clipper updates n
// and cc, so the tests below judge the clipped polygon, not the one passed in.
int draw3d_poly_clipped(int n, clip_codes cc) {
  point3d** list = clip_polygon_to_planes(Clip_list_a, Clip_list_b, &n, &cc);
  if (n < 0) return 1;
  int result = 1;
  if (n > 0 && n <= CLIP_MAX_VERTICES && !(cc.or_codes & CLIP_BEHIND) && cc.and_codes == 0 &&
      project_all(list, n)) {
    flat_hook(list, n);
    result = 0;
  }
  // This runs on the refused path too, because the clipper's temp points would otherwise stay
  // taken.
  free_list_temps(list, n);
  return result;
}

int draw3d_tmap(int n, point3d** points, const uvl* uvls, bitmap* bm) {
  if (n < 1 || n > DRAW3D_MAX_VERTICES) return 1;
  clip_codes cc = {0, 0xff};
  for (int i = 0; i < n; i++) {
    point3d* p = points[i];
    Clip_list_a[i] = p;
    cc.or_codes |= p->codes;
    cc.and_codes &= p->codes;
    // The values are written into the caller's own points, so a point shared by two polygons
    // carries those of the last one drawn.
    p->u = uvls[i].u;
    p->v = uvls[i].v;
    p->l = uvls[i].l;
    p->flags |= POINT3D_HAS_UV | POINT3D_HAS_LIGHT;
  }
  if (cc.and_codes) return 1;
  if (cc.or_codes) return draw3d_tmap_clipped(n, cc, bm);
  // Unlike draw3d_poly, an overflow here is reported as 255 with no attempt at clipping.
  if (!project_all(Clip_list_a, n)) return 255;
  Tmap_drawer(bm, n, Clip_list_a);
  return 0;
}

// The result is 0 whether or not the hook was called, so it does not tell the caller that
// something was drawn.
int draw3d_tmap_clipped(int n, clip_codes cc, bitmap* bm) {
  point3d** list = clip_polygon_to_planes(Clip_list_a, Clip_list_b, &n, &cc);
  if (n < 0) return 0;
  if (n > 0 && n <= CLIP_MAX_VERTICES && !(cc.or_codes & CLIP_BEHIND) && cc.and_codes == 0 &&
      project_all(list, n))
    Tmap_drawer(bm, n, list);
  free_list_temps(list, n);
  return 0;
}

int draw3d_check_facing(const vector* point, const vector* normal) {
  vector t;
  // The vector runs from the surface to the eye, so a positive dot product puts the eye in front.
  // An eye exactly in the plane gives 0 and counts as not facing.
  vec_sub(&t, &Render3d_view_position, point);
  return vec_dot(&t, normal) > 0;
}

int draw3d_facing_test(const vector* normal, point3d** points, const vector* point) {
  if (normal != nullptr) return draw3d_check_facing(point, normal);
  // Rotated points have the eye at the origin, so p1 is itself the line of sight, and a negative
  // dot product means that the normal points back at the eye. The order of the three points
  // decides its sign.
  const vector p0 = {points[0]->x, points[0]->y, points[0]->z};
  const vector p1 = {points[1]->x, points[1]->y, points[1]->z};
  const vector p2 = {points[2]->x, points[2]->y, points[2]->z};
  vector t;
  vec_perp(&t, &p0, &p1, &p2);
  return vec_dot(&t, &p1) < 0;
}

int draw3d_poly_if_facing(int n, point3d** points, const vector* normal, const vector* point) {
  // Without a normal the facing comes from the first three points.
  if ((normal == nullptr && n < 3) || !draw3d_facing_test(normal, points, point)) return 255;
  return draw3d_poly(n, points);
}

int draw3d_tmap_if_facing(int n, point3d** points, const uvl* uvls, bitmap* bm,
                          const vector* normal, const vector* point) {
  if ((normal == nullptr && n < 3) || !draw3d_facing_test(normal, points, point)) return 255;
  return draw3d_tmap(n, points, uvls, bm);
}

int draw3d_sphere(point3d* p, fix radius) {
  if (p->codes & CLIP_BEHIND) return 0;
  if (!(p->flags & POINT3D_PROJECTED)) point3d_project(p);
  if (p->flags & POINT3D_OVERFLOW) return 0;
  // The screen radius is radius times scale times half width over z: 2 at scale 1, half width 160
  // and z 8 gives 40.
  const fix r = fix_mul(radius, Render3d_matrix_scale.x);
  fix screen_r;
  if (!point3d_checked_muldiv(&screen_r, r, Render3d_half_width, p->z)) return 0;
  return draw_disc(p->sx, p->sy, screen_r);
}

int draw3d_rod_corners(point3d* bottom, fix bottom_width, point3d* top, fix top_width) {
  vector d = {static_cast<fix>(static_cast<uint32_t>(bottom->x) - static_cast<uint32_t>(top->x)),
              static_cast<fix>(static_cast<uint32_t>(bottom->y) - static_cast<uint32_t>(top->y)),
              static_cast<fix>(static_cast<uint32_t>(bottom->z) - static_cast<uint32_t>(top->z))};
  // The view scale is divided out before the direction is normalised, and goes back into n below.
  d.x = fix_div(d.x, Render3d_matrix_scale.x);
  d.y = fix_div(d.y, Render3d_matrix_scale.y);
  // A rod of no length has no direction and draws nothing.
  if (vec_normalize(&d) == 0) return 1;
  const vector tv = {top->x, top->y, top->z};
  vector t;
  vec_copy_normalize(&t, &tv);
  vector n;
  // The cross product is at right angles to the rod and to the sight line to its top, so the strip
  // turns its broad side to the viewer.
  vec_cross(&n, &d, &t);
  vec_normalize(&n);
  n.x = fix_mul(n.x, Render3d_matrix_scale.x);
  n.y = fix_mul(n.y, Render3d_matrix_scale.y);

  auto place = [](point3d* c, const point3d* base, fix ox, fix oy) {
    c->x = static_cast<fix>(static_cast<uint32_t>(base->x) + static_cast<uint32_t>(ox));
    c->y = static_cast<fix>(static_cast<uint32_t>(base->y) + static_cast<uint32_t>(oy));
    c->z = base->z;
  };
  fix ox = fix_mul(n.x, top_width), oy = fix_mul(n.y, top_width);
  // The corners go round the quad; swapping the last two would make its outline cross itself.
  place(&Rod_points[0], top, ox, oy);
  place(&Rod_points[1], top, -ox, -oy);
  ox = fix_mul(n.x, bottom_width);
  oy = fix_mul(n.y, bottom_width);
  place(&Rod_points[2], bottom, -ox, -oy);
  place(&Rod_points[3], bottom, ox, oy);

  uint8_t and_codes = 0xff;
  for (point3d& c : Rod_points) and_codes &= point3d_code(&c);
  if (and_codes) return 1;
  // A projected flag left from the previous rod would make project_all keep stale screen
  // positions.
  for (point3d& c : Rod_points) c.flags = 0;
  return 0;
}

int draw3d_rod_textured(bitmap* bm, point3d* bottom, fix bottom_width, point3d* top, fix top_width,
                        fix light) {
  if (draw3d_rod_corners(bottom, bottom_width, top, top_width)) return 0;
  for (uvl& t : Rod_uvls) t.l = light;
  return draw3d_tmap(4, Rod_point_list, Rod_uvls, bm);
}

int draw3d_bitmap(const vector* position, fix half_width, fix half_height, bitmap* bm) {
  point3d p;
  if (point3d_rotate(&p, position) & CLIP_BEHIND) return 1;
  point3d_project(&p);
  if (p.flags & POINT3D_OVERFLOW) return 1;
  fix w, h;
  if (!point3d_checked_muldiv(&w, half_width, Render3d_half_width, p.z)) return 1;
  w = fix_mul(w, Render3d_matrix_scale.x);
  if (!point3d_checked_muldiv(&h, half_height, Render3d_half_height, p.z)) return 1;
  h = fix_mul(h, Render3d_matrix_scale.y);
  // Corners that leave the 32-bit range cannot be drawn.
  const int64_t left = int64_t(p.sx) - w, right = int64_t(p.sx) + w;
  const int64_t top = int64_t(p.sy) - h, bottom = int64_t(p.sy) + h;
  for (const int64_t v : {left, right, top, bottom})
    if (v != static_cast<fix>(v)) return 1;
  // Three corners fix the rectangle: left top, right top, right bottom.
  Billboard_corners[0] = static_cast<fix>(left);
  Billboard_corners[1] = static_cast<fix>(top);
  Billboard_corners[2] = static_cast<fix>(right);
  Billboard_corners[3] = static_cast<fix>(top);
  Billboard_corners[4] = static_cast<fix>(right);
  Billboard_corners[5] = static_cast<fix>(bottom);
  bitmap_draw_scaled(bm, Billboard_corners);
  return 0;
}
