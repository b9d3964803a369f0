// Clipping against the view pyramid's side planes.
#include "graphics/clip3d.h"

point3d Temp_points[TEMP_POINT_COUNT];
point3d* Temp_point_stack[TEMP_POINT_COUNT];
int Temp_points_taken;

point3d* Clip_list_a[CLIP_LIST_SIZE + 2];
point3d* Clip_list_b[CLIP_LIST_SIZE + 2];

void clip_init_temp_points() {
  for (int i = 0; i < TEMP_POINT_COUNT; i++) Temp_point_stack[i] = &Temp_points[i];
}

point3d* clip_get_temp_point() {
  if (Temp_points_taken >= TEMP_POINT_COUNT) return nullptr;
  point3d* p = Temp_point_stack[Temp_points_taken++];
  p->flags = POINT3D_TEMP;
  return p;
}

point3d* clip_free_temp_point(point3d* p) {
  if (Temp_points_taken <= 0 || !(p->flags & POINT3D_TEMP)) return p;
  Temp_point_stack[--Temp_points_taken] = p;
  p->flags &= static_cast<uint8_t>(~POINT3D_TEMP);
  return p;
}

void clip_free_if_temp(point3d* p) {
  if (p->flags & POINT3D_TEMP) clip_free_temp_point(p);
}

namespace {

// a - z of a point for the plane (a = x or y, negated for left and bottom),
// the signed distance inside the plane.
int64_t plane_distance_of(int plane, const point3d* p) {
  int64_t a = (plane & (CLIP_OFF_LEFT | CLIP_OFF_RIGHT)) ? p->x : p->y;
  if (plane & (CLIP_OFF_LEFT | CLIP_OFF_BOTTOM)) a = -a;
  return a - p->z;
}

fix lerp(fix a, fix b, fix ratio) {
  // b - a wraps like the fix subtraction of the rest of the library.
  const fix d = static_cast<fix>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
  return static_cast<fix>(static_cast<uint32_t>(a) + static_cast<uint32_t>(fix_mul(d, ratio)));
}

// The crossing itself; ratio_den == 0 cannot happen for an edge from inside
// to outside, but for the extrapolations of the line clipper it can.
bool edge_ratio(int plane, const point3d* p, const point3d* q, fix* ratio) {
  const int64_t dp = plane_distance_of(plane, p);
  const int64_t den = dp - plane_distance_of(plane, q);
  if (den == 0) return false;
  // fix_div of the two as 32-bit values; both differences fit in 33 bits,
  // so the quotient is formed in 64 bits and saturated.
  int64_t r = dp * 65536 / den;
  if (r > INT32_MAX) r = INT32_MAX;
  if (r < INT32_MIN) r = INT32_MIN;
  *ratio = static_cast<fix>(r);
  return true;
}

point3d* edge_point(int plane, point3d* p, point3d* q, fix ratio) {
  point3d* r = clip_get_temp_point();
  if (r == nullptr) return nullptr;
  r->x = lerp(p->x, q->x, ratio);
  r->y = lerp(p->y, q->y, ratio);
  // On the plane z is x or y, negated for left and bottom: negated as
  // wrapping fix values, as lerp subtracts (a crossing can wrap to -32768.0).
  const auto negated = [](fix v) { return static_cast<fix>(0u - static_cast<uint32_t>(v)); };
  if (plane & (CLIP_OFF_LEFT | CLIP_OFF_RIGHT))
    r->z = (plane & CLIP_OFF_LEFT) ? negated(r->x) : r->x;
  else
    r->z = (plane & CLIP_OFF_BOTTOM) ? negated(r->y) : r->y;
  if (p->flags & POINT3D_HAS_UV) {
    r->u = lerp(p->u, q->u, ratio);
    r->v = lerp(p->v, q->v, ratio);
    r->flags |= POINT3D_HAS_UV;
  }
  if (p->flags & POINT3D_HAS_LIGHT) {
    r->l = lerp(p->l, q->l, ratio);
    r->flags |= POINT3D_HAS_LIGHT;
  }
  point3d_code(r);
  return r;
}

}  // namespace

point3d* clip_edge_to_plane(int plane, point3d* inside, point3d* outside) {
  fix ratio = 0;
  edge_ratio(plane, inside, outside, &ratio);  // never 0 for a real crossing
  return edge_point(plane, inside, outside, ratio);
}

int clip_line_to_planes(point3d** a, point3d** b, uint8_t codes) {
  (*a)->flags &= static_cast<uint8_t>(~(POINT3D_HAS_UV | POINT3D_HAS_LIGHT));
  (*b)->flags &= static_cast<uint8_t>(~(POINT3D_HAS_UV | POINT3D_HAS_LIGHT));
  for (int plane = 1; plane <= 8; plane <<= 1) {
    if (!(codes & plane)) continue;
    if ((*a)->codes & plane) {
      point3d* t = *a;
      *a = *b;
      *b = t;
    }
    // An end that already left this plane through an earlier one makes this
    // an extrapolation; with both ends at the same distance there is no
    // crossing and the plane is skipped.
    fix ratio;
    if (!edge_ratio(plane, *a, *b, &ratio)) continue;
    point3d* r = edge_point(plane, *a, *b, ratio);
    if (r == nullptr) return 0;
    clip_free_if_temp(*b);
    *b = r;
  }
  return 1;
}

int clip_polygon_to_plane(int plane, point3d** src, point3d** dest, int* n, clip_codes* cc) {
  const int count = *n;
  src[count] = src[0];
  src[count + 1] = src[1];
  uint8_t or_codes = 0, and_codes = 0xff;
  int out = 0;
  int i = 1;
  bool failed = false;
  for (; i <= count; i++) {
    point3d* p = src[i];
    if (p->codes & plane) {
      point3d* prev = src[i - 1];
      point3d* next = src[i + 1];
      if (!(prev->codes & plane)) {
        point3d* r = out < CLIP_LIST_SIZE ? clip_edge_to_plane(plane, prev, p) : nullptr;
        if (r == nullptr) {
          failed = true;
          break;
        }
        dest[out++] = r;
        or_codes |= r->codes;
        and_codes &= r->codes;
      }
      if (!(next->codes & plane)) {
        point3d* r = out < CLIP_LIST_SIZE ? clip_edge_to_plane(plane, next, p) : nullptr;
        if (r == nullptr) {
          failed = true;
          break;
        }
        dest[out++] = r;
        or_codes |= r->codes;
        and_codes &= r->codes;
      }
      clip_free_if_temp(p);
    } else {
      if (out >= CLIP_LIST_SIZE) {
        failed = true;
        break;
      }
      dest[out++] = p;
      or_codes |= p->codes;
      and_codes &= p->codes;
    }
  }
  if (failed) {
    // What was appended, and the source points not reached yet (src[i]
    // itself was neither appended nor freed). src[count] is src[0].
    for (int k = 0; k < out; k++) clip_free_if_temp(dest[k]);
    for (int k = i; k <= count; k++) clip_free_if_temp(src[k]);
    *n = -1;
    return -1;
  }
  cc->or_codes = or_codes;
  cc->and_codes = and_codes;
  *n = out;
  return out;
}

point3d** clip_polygon_to_planes(point3d** a, point3d** b, int* n, clip_codes* cc) {
  for (int plane = 1; plane <= 8; plane <<= 1) {
    if (!(cc->or_codes & plane)) continue;
    if (clip_polygon_to_plane(plane, a, b, n, cc) < 0) return b;
    if (cc->and_codes != 0) return b;
    point3d** t = a;
    a = b;
    b = t;
  }
  return a;
}
