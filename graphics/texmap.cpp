// Texture-mapper polygon set-up, edge walking and span set-up.
#include "graphics/texmap.h"

#include "graphics/flat.h"
#include "graphics/rle.h"
#include "graphics/scanline.h"

// Turns polygons of projected points into textured spans in the current canvas. tmap_set_canvas
// must run first, as it supplies the target, the clip window and the reciprocal table.
// tmap_draw_polygon converts the points to the mapper's formats, picks perspective or linear
// mapping, and hands the polygon to the edge walk, which interpolates vertex attributes down the
// left and right edges. For a row, the span set-up clips the columns, derives per-pixel steps and
// leaves them in the Span_ globals, which a scanline routine called through a pointer then reads.
// This shared state allows one polygon at a time.
fix Tmap_reciprocals[TMAP_RECIPROCAL_COUNT];
int Tmap_reciprocals_ready;
uint8_t* Tmap_write_buffer;
int Tmap_row_size;
int Tmap_canvas_w;
int Tmap_canvas_h;
// Right and bottom start at -1, an empty window, until tmap_set_canvas opens it to the whole
// canvas.
int Tmap_clip_left, Tmap_clip_top, Tmap_clip_right = -1, Tmap_clip_bottom = -1;
int Tmap_interpolation_mode;
// In interpolation mode 0, segments deeper than this are mapped linearly instead of with
// perspective.
int Tmap_perspective_depth = 5;
int Tmap_flat_depth = 10;
int Render_segment_depth;
// Tmap_lighting_on is the setting; tmap_draw_polygon copies it to Tmap_lighting_enabled, which the
// walks and spans test.
int Tmap_lighting_on = 1;
int Tmap_lighting_enabled = 1;
int Tmap_transparent;

// Span_x_left and Span_x_right are both inclusive, so a one-pixel span has them equal.
int Span_y, Span_x_left, Span_x_right;
fix Span_u, Span_v, Span_z, Span_l;
fix Span_du_dx, Span_dv_dx, Span_dz_dx, Span_dl_dx;
const uint8_t* Span_texels;

// Called without arguments, so a replacement routine must take its input from the Span_ globals
// too.
scanline_fn Tmap_perspective_lit_scanline = scanline_perspective_lit;
scanline_fn Tmap_perspective_unlit_scanline = scanline_perspective_unlit;
scanline_fn Tmap_linear_lit_scanline = scanline_linear_lit;
scanline_fn Tmap_linear_unlit_scanline = scanline_linear_unlit;

namespace {

constexpr fix Z_MIN = 256;  // 1/256: nearer points are treated as this deep
constexpr fix Z_SCALE = 12 * F1_0;
// Highest light a span may reach: just below fade row 32.
constexpr fix LIGHT_SPAN_MAX = 32 * F1_0 - 1;

// Working copy filled by tmap_draw_polygon and overwritten by the next polygon.
tmap_polygon Tmap_polygon;

// The step that takes `start` to within [lo, hi] after d pixels, given the
// rounded step s: the rounding of fix_mul can overshoot an end by up to d
// units, which would leave the fade table's rows.
fix keep_end_within(fix start, fix s, int d, fix lo, fix hi) {
  // A span of one column takes no step, so its step cannot leave the range.
  if (d <= 0) return s;
  const int64_t end = static_cast<int64_t>(start) + static_cast<int64_t>(s) * d;
  // Dividing the room left by d truncates towards zero and so stays inside. With start 100, s -30,
  // d 4 and lo 0 the end would be -20; the step becomes -25 and the end exactly 0.
  if (end < lo) return static_cast<fix>(-((static_cast<int64_t>(start) - lo) / d));
  if (end > hi) return static_cast<fix>((static_cast<int64_t>(hi) - start) / d);
  return s;
}

// The light step of a span starting at l (within 0 .. LIGHT_SPAN_MAX) that
// stays within the fade rows over d steps, both as a fix value (the
// floating-point scanlines) and as the 8-bit-shifted value the integer
// scanlines step (l >> 8 plus multiples of dl >> 8).
fix light_step(fix l, fix dl, int d) {
  dl = keep_end_within(l, dl, d, 0, LIGHT_SPAN_MAX);
  if (d <= 0) return dl;
  // Shifting a negative step right rounds it down, so the integer scanlines can pass 0 though the
  // fix value does not. With l 256, dl -1 and d 2 the fix end is 254, but the shifted one is 1 - 2
  // = -1; the step then becomes 0.
  const int32_t m = l >> 8, dm = dl >> 8;
  const int64_t end = static_cast<int64_t>(m) + static_cast<int64_t>(dm) * d;
  // Multiplying by 256 after the division keeps the low eight bits zero, so dl >> 8 gives back the
  // exact integer step.
  if (end < 0) return static_cast<fix>(-(m / d) * 256);
  if (end > (LIGHT_SPAN_MAX >> 8)) return static_cast<fix>(((LIGHT_SPAN_MAX >> 8) - m) / d * 256);
  return dl;
}

fix clamp_fix(fix v, fix lo, fix hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Adds modulo 2^32 in unsigned arithmetic, because signed overflow would be undefined behaviour.
fix wrap_add(fix a, int64_t b) {
  return static_cast<fix>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Rightmost column a span may reach.
int span_right_limit(int clip_right) {
  const int last = Tmap_canvas_w - 1;
  return clip_right < last ? clip_right : last;
}

}  // namespace

void tmap_init_reciprocals() {
  Tmap_reciprocals[0] = F1_0;
  // Entry i is 1/i in 16.16, truncated: entry 3 is 21845, and three such steps add up to 65535,
  // just short of 1.0.
  for (int i = 1; i < TMAP_RECIPROCAL_COUNT; i++) Tmap_reciprocals[i] = 65536 / i;
  Tmap_reciprocals_ready = 1;
}

// Needs the table filled for 1 <= d < 641. Distances above 65536 give 0, so their steps vanish.
fix tmap_reciprocal(int d) {
  if (d <= 0) return F1_0;
  if (d < TMAP_RECIPROCAL_COUNT) return Tmap_reciprocals[d];
  return 65536 / d;
}

void tmap_set_canvas() {
  bitmap* bm = &Current_canvas->bm;
  Tmap_write_buffer = bm->data;
  Tmap_row_size = bm->row_size;
  Tmap_canvas_w = bm->w;
  Tmap_canvas_h = bm->h;
  // Resets the window to the full canvas, so a narrower one must be set after this call.
  Tmap_clip_left = 0;
  Tmap_clip_top = 0;
  Tmap_clip_right = bm->w - 1;
  Tmap_clip_bottom = bm->h - 1;
  if (!Tmap_reciprocals_ready) tmap_init_reciprocals();
}

// Both neighbours wrap round, so the edge walk can pass vertex 0 in either direction.
int tmap_prev_vertex(int i, int n) { return i <= 0 ? n - 1 : i - 1; }
int tmap_next_vertex(int i, int n) { return i >= n - 1 ? 0 : i + 1; }

void tmap_find_y_bounds(const tmap_polygon* p, int* left_top, int* left_bottom, int* right_top,
                        int* right_bottom, int* bottom) {
  // Finds the leftmost vertex of the top row and the first one met on the bottom row, comparing
  // whole pixel rows. The left edge then runs towards lower indices and the right edge towards
  // higher ones.
  const int n = p->n;
  int top = 0, bot = 0;
  for (int i = 1; i < n; i++) {
    const int row = p->v[i].y >> 16, col = p->v[i].x >> 16;
    const int top_row = p->v[top].y >> 16, top_col = p->v[top].x >> 16;
    if (row < top_row || (row == top_row && col < top_col)) top = i;
    if (row > (p->v[bot].y >> 16)) bot = i;
  }
  int rt = top, rb = tmap_next_vertex(top, n);
  // Moves the right edge past a flat top. For the square (0,0), (10,0), (10,10), (0,10) the top is
  // vertex 0, the left edge runs 0 to 3, and the right start moves to 1 with its end at 2.
  for (int guard = 0; guard < n && (p->v[rt].y >> 16) == (p->v[rb].y >> 16); guard++) {
    // A polygon lying on one row would otherwise go round to its start again.
    if (tmap_next_vertex(rt, n) == top) break;
    rt = tmap_next_vertex(rt, n);
    rb = tmap_next_vertex(rt, n);
  }
  *left_top = top;
  *left_bottom = tmap_prev_vertex(top, n);
  *right_top = rt;
  *right_bottom = rb;
  *bottom = bot;
}

// The caller passes the reciprocal of the edge's row count. The difference is taken unsigned so
// that distant coordinates wrap instead of overflowing.
fix tmap_edge_dx_dy(const tmap_polygon* p, int top, int bottom, fix reciprocal) {
  return fix_mul(
      static_cast<fix>(static_cast<uint32_t>(p->v[bottom].x) - static_cast<uint32_t>(p->v[top].x)),
      reciprocal);
}

fix tmap_edge_du_dy(const tmap_polygon* p, int top, int bottom, fix reciprocal) {
  // Multiplies u by the inverse depth first, because u/z is linear on the screen while u alone is
  // not.
  const fix a = fix_mul(p->v[top].u, p->v[top].z), b = fix_mul(p->v[bottom].u, p->v[bottom].z);
  return fix_mul(static_cast<fix>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)), reciprocal);
}

fix tmap_edge_dv_dy(const tmap_polygon* p, int top, int bottom, fix reciprocal) {
  const fix a = fix_mul(p->v[top].v, p->v[top].z), b = fix_mul(p->v[bottom].v, p->v[bottom].z);
  return fix_mul(static_cast<fix>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a)), reciprocal);
}

namespace {

// The span set-ups, inlined into the polygon walks as well.
[[gnu::always_inline]] inline void span_perspective(const bitmap* bm, int y, fix xl, fix xr,
                                                    fix uzl, fix uzr, fix vzl, fix vzr, fix zl,
                                                    fix zr, fix ll, fix lr) {
  const int right_limit = span_right_limit(Tmap_clip_right);
  int x1 = xl >> 16, x2 = xr >> 16;
  // The left clip edge only rejects spans wholly beyond it; a span that crosses it is still cut at
  // column 0.
  if (x2 < Tmap_clip_left || x1 > right_limit || x2 < x1 || xr < 0 || xl > xr || x2 < 0) return;
  const int d = x2 - x1;
  const fix r = tmap_reciprocal(d);
  fix u = uzl, v = vzl, z = zl, l = 0;
  // Steps come from the unclipped width, so cutting either end later does not stretch the texture.
  fix du = fix_mul(static_cast<fix>(static_cast<uint32_t>(uzr) - static_cast<uint32_t>(uzl)), r);
  fix dv = fix_mul(static_cast<fix>(static_cast<uint32_t>(vzr) - static_cast<uint32_t>(vzl)), r);
  fix dz = fix_mul(static_cast<fix>(static_cast<uint32_t>(zr) - static_cast<uint32_t>(zl)), r);
  fix dl = 0;
  if (Tmap_lighting_enabled) {
    // 0x1f8000 is 31.5 in 16.16, which keeps both ends below fade row 32.
    ll = clamp_fix(ll, 0, 0x1f8000);
    lr = clamp_fix(lr, 0, 0x1f8000);
    l = ll;
    dl = fix_mul(lr - ll, r);
  }
  // Columns left of the canvas are stepped over, so that column 0 shows what
  // the polygon has there.
  if (x1 < 0) {
    // With x1 at -10 the values advance ten steps before column 0. The products are 64-bit because
    // a step times the skip can exceed 32 bits.
    const int skip = -x1;
    u = wrap_add(u, static_cast<int64_t>(du) * skip);
    v = wrap_add(v, static_cast<int64_t>(dv) * skip);
    z = wrap_add(z, static_cast<int64_t>(dz) * skip);
    l = clamp_fix(static_cast<fix>(l + static_cast<int64_t>(dl) * skip), 0, LIGHT_SPAN_MAX);
    x1 = 0;
  }
  if (x2 > right_limit) x2 = right_limit;
  // The inverse depth is at least 1 at both ends, so every division of the
  // span has a positive divisor.
  const int count = x2 - x1;
  // Stepping over hidden columns can take z below 1, and keep_end_within needs a start inside its
  // range. The count must be the clipped one, since the step is held in range just for the pixels
  // drawn.
  if (z < 1) z = 1;
  dz = keep_end_within(z, dz, count, 1, INT32_MAX);
  if (Tmap_lighting_enabled) dl = light_step(l, dl, count);
  // The scanline reads its input from these globals, so they must be complete before the call
  // below.
  Span_y = y;
  Span_x_left = x1;
  Span_x_right = x2;
  Span_u = u;
  Span_v = v;
  Span_z = z;
  Span_l = l;
  Span_du_dx = du;
  Span_dv_dx = dv;
  Span_dz_dx = dz;
  Span_dl_dx = dl;
  Span_texels = bm->data;
  if (Tmap_lighting_enabled)
    Tmap_perspective_lit_scanline();
  else
    Tmap_perspective_unlit_scanline();
}

[[gnu::always_inline]] inline void span_linear(const bitmap* bm, int y, fix xl, fix xr, fix ul,
                                               fix ur, fix vl, fix vr, fix ll, fix lr) {
  // INT32_MAX leaves the canvas width as the sole right limit; the clip window's columns are not
  // consulted here.
  const int right_limit = span_right_limit(INT32_MAX);
  int x1 = xl >> 16, x2 = xr >> 16;
  if (x2 < x1 || xr < 0 || xl > xr || x1 > right_limit) return;
  const int d = x2 - x1;
  const fix r = tmap_reciprocal(d);
  fix u = ul, v = vl, l = 0, dl = 0;
  const fix du =
      fix_mul(static_cast<fix>(static_cast<uint32_t>(ur) - static_cast<uint32_t>(ul)), r);
  const fix dv =
      fix_mul(static_cast<fix>(static_cast<uint32_t>(vr) - static_cast<uint32_t>(vl)), r);
  if (Tmap_lighting_enabled) {
    // Light is held between 0.5 and 31.0, a narrower range than for perspective spans.
    ll = clamp_fix(ll, 0x8000, 0x1f0000);
    lr = clamp_fix(lr, 0x8000, 0x1f0000);
    l = ll;
    dl = fix_mul(lr - ll, r);
  }
  if (x1 < 0) {
    const int skip = -x1;
    u = wrap_add(u, static_cast<int64_t>(du) * skip);
    v = wrap_add(v, static_cast<int64_t>(dv) * skip);
    l = clamp_fix(static_cast<fix>(l + static_cast<int64_t>(dl) * skip), 0, LIGHT_SPAN_MAX);
    x1 = 0;
  }
  if (x2 > right_limit) x2 = right_limit;
  if (Tmap_lighting_enabled) dl = light_step(l, dl, x2 - x1);
  Span_y = y;
  Span_x_left = x1;
  Span_x_right = x2;
  Span_u = u;
  Span_v = v;
  Span_l = l;
  Span_du_dx = du;
  Span_dv_dx = dv;
  Span_dl_dx = dl;
  Span_texels = bm->data;
  if (Tmap_lighting_enabled)
    Tmap_linear_lit_scanline();
  else
    Tmap_linear_unlit_scanline();
}

}  // namespace

// Expects u and v already multiplied by the inverse depth zl or zr, unlike tmap_span_linear, which
// takes plain texels.
void tmap_span_perspective(const bitmap* bm, int y, fix xl, fix xr, fix uzl, fix uzr, fix vzl,
                           fix vzr, fix zl, fix zr, fix ll, fix lr) {
  span_perspective(bm, y, xl, xr, uzl, uzr, vzl, vzr, zl, zr, ll, lr);
}

void tmap_span_linear(const bitmap* bm, int y, fix xl, fix xr, fix ul, fix ur, fix vl, fix vr,
                      fix ll, fix lr) {
  span_linear(bm, y, xl, xr, ul, ur, vl, vr, ll, lr);
}

void tmap_poly_perspective(const bitmap* bm, const tmap_polygon* p) {
  const int top_limit = Tmap_clip_top > 0 ? Tmap_clip_top : 0;
  const int bottom_limit =
      Tmap_clip_bottom < Tmap_canvas_h - 1 ? Tmap_clip_bottom : Tmap_canvas_h - 1;
  // The order of these five attributes must match the indices that the row callback unpacks. The x
  // coordinate must come first.
  auto attr = [p](int i, uint32_t* a) {
    const tmap_vertex& t = p->v[i];
    a[0] = static_cast<uint32_t>(t.x);
    a[1] = static_cast<uint32_t>(fix_mul(t.u, t.z));
    a[2] = static_cast<uint32_t>(fix_mul(t.v, t.z));
    a[3] = static_cast<uint32_t>(t.z);
    // An equal light at both vertices makes the light step zero when lighting is off.
    a[4] = static_cast<uint32_t>(Tmap_lighting_enabled ? t.l : F1_0);
  };
  auto row = [bm](int y, const uint32_t* l, const uint32_t* r) {
    span_perspective(bm, y, static_cast<fix>(l[0]), static_cast<fix>(r[0]), static_cast<fix>(l[1]),
                     static_cast<fix>(r[1]), static_cast<fix>(l[2]), static_cast<fix>(r[2]),
                     static_cast<fix>(l[3]), static_cast<fix>(r[3]), static_cast<fix>(l[4]),
                     static_cast<fix>(r[4]));
  };
  tmap_detail::walk<5>(p, top_limit, bottom_limit, 0, attr, row);
}

// Interpolates u and v directly, without depth, so only four attributes are walked. Rows start at
// the canvas top, not at Tmap_clip_top.
void tmap_poly_linear(const bitmap* bm, const tmap_polygon* p) {
  const int bottom_limit =
      Tmap_clip_bottom < Tmap_canvas_h - 1 ? Tmap_clip_bottom : Tmap_canvas_h - 1;
  auto attr = [p](int i, uint32_t* a) {
    const tmap_vertex& t = p->v[i];
    a[0] = static_cast<uint32_t>(t.x);
    a[1] = static_cast<uint32_t>(t.u);
    a[2] = static_cast<uint32_t>(t.v);
    a[3] = static_cast<uint32_t>(Tmap_lighting_enabled ? t.l : F1_0);
  };
  auto row = [bm](int y, const uint32_t* l, const uint32_t* r) {
    span_linear(bm, y, static_cast<fix>(l[0]), static_cast<fix>(r[0]), static_cast<fix>(l[1]),
                static_cast<fix>(r[1]), static_cast<fix>(l[2]), static_cast<fix>(r[2]),
                static_cast<fix>(l[3]), static_cast<fix>(r[3]));
  };
  tmap_detail::walk<4>(p, 0, bottom_limit, 0, attr, row);
}

// The row size must be 64 as well, so that texel rows follow each other without padding.
bool tmap_texture_usable(const bitmap* bm) {
  return bm != nullptr && bm->data != nullptr && !(bm->flags & (BITMAP_PAGED_OUT | BITMAP_RLE)) &&
         bm->w == TMAP_TEXTURE_SIZE && bm->h == TMAP_TEXTURE_SIZE &&
         bm->row_size == TMAP_TEXTURE_SIZE;
}

void tmap_draw_polygon(bitmap* bm, int n, point3d** points) {
  // The vertex limit protects the fixed array in Tmap_polygon.
  if (n < 1 || n > TMAP_MAX_VERTICES || bm == nullptr || Tmap_write_buffer == nullptr) return;
  const int lighting_saved = Tmap_lighting_on;
  // Bitmaps with a transparency flag stay textured at whatever depth.
  if (Render_segment_depth > Tmap_flat_depth &&
      !(bm->flags & (BITMAP_TRANSPARENT | BITMAP_SUPER_TRANSPARENT))) {
    tmap_draw_flat_shaded(bm, n, points);
    return;
  }
  if (bm->flags & BITMAP_RLE) {
    // If no expansion is available, bm keeps its RLE flag, fails the test below and is drawn flat.
    bitmap* expanded = rle_cache_get_expanded(bm);
    if (expanded != nullptr) bm = expanded;
  }
  // A texture that is not a resident 64 x 64 picture is drawn as the flat
  // substitute instead of being read past its pixels.
  if (!tmap_texture_usable(bm)) {
    tmap_draw_flat_shaded(bm, n, points);
    return;
  }
  Tmap_transparent = (bm->flags & BITMAP_TRANSPARENT) ? 1 : 0;
  // Switches lighting off for this polygon; the saved value is put back at the end.
  if (bm->flags & BITMAP_NO_LIGHTING) Tmap_lighting_on = 0;
  tmap_polygon* p = &Tmap_polygon;
  p->n = n;
  for (int i = 0; i < n; i++) {
    point3d* pt = points[i];
    tmap_vertex& t = p->v[i];
    t.x = pt->sx;
    t.y = pt->sy;
    // The clamp is written back to the caller's point. It bounds the inverse depth: 12 / (1/256)
    // is 3072.0, which fits in 16.16.
    if (pt->z < Z_MIN) pt->z = Z_MIN;
    t.z = fix_div(Z_SCALE, pt->z);
    // Shifting by 6 scales by 64, so a u of 0.5 becomes texel 32. Light is scaled by 32 in the
    // same way, and the span set-up brings a full 1.0 back below row 32.
    t.u = static_cast<fix>(static_cast<uint32_t>(pt->u) << 6);
    t.v = static_cast<fix>(static_cast<uint32_t>(pt->v) << 6);
    t.l = Tmap_lighting_on ? static_cast<fix>(static_cast<uint32_t>(pt->l) << 5) : 0;
  }
  // Must precede the walk, whose attribute and span code tests this copy.
  Tmap_lighting_enabled = Tmap_lighting_on;
  switch (Tmap_interpolation_mode) {
    case 0:
      if (Render_segment_depth > Tmap_perspective_depth)
        tmap_poly_linear(bm, p);
      else
        tmap_poly_perspective(bm, p);
      break;
    case 1: tmap_poly_linear(bm, p); break;
    case 2:
    case 3: tmap_poly_perspective(bm, p); break;
    default: break;
  }
  Tmap_lighting_on = lighting_saved;
}
