// Segments, sides and vertices: centres, faces, normals, containment.
#include "main/mine/segment.h"

#include <utility>

#include "main/mine/wall.h"
#include "support/error.h"

// Holds the mine's geometry tables, derives each side's faces and normals from its corner
// vertices, and answers where a point or sphere lies relative to a segment. side_make_faces must
// have run on a side before the containment queries use it, and again after a corner moves,
// because they read the stored type and normals. Choices on shared sides go by vertex number
// rather than by corner order, so that the two segments meeting there agree on the plane, the
// diagonal and the reference point.
vector Mine_vertices[MAX_VERTICES];
int Num_vertices;
int Highest_vertex_index = -1;
segment Segment_table[MAX_SEGMENTS];
segment_extra Segment_extras[MAX_SEGMENTS];
int Num_segments;
// An inclusive bound: at -1 the validation loop visits nothing.
int Highest_segment_index = -1;

// The winding decides which way the normals point, so reordering a row can turn a side inside out.
// Corner positions 0 to 3 in the rest of the code index into these rows.
const int8_t Side_corner_indices[MAX_SIDES_PER_SEGMENT][4] = {
    {7, 6, 2, 3}, {0, 4, 7, 3}, {0, 1, 5, 4}, {2, 6, 5, 1}, {4, 5, 6, 7}, {3, 2, 1, 0},
};
// Opposite sides share no corner, and applying the table twice gives the side back.
const int8_t Opposite_side[MAX_SIDES_PER_SEGMENT] = {2, 3, 0, 1, 5, 4};

namespace {

// Both triangle tables put the diagonal's ends at entries 0 and 2 and the off-diagonal corners at
// entries 1 (face 0) and 4 (face 1). The convexity test and the reference point rely on these
// places.
constexpr int TRI_02_CORNERS[6] = {0, 1, 2, 2, 3, 0};
constexpr int TRI_13_CORNERS[6] = {3, 0, 1, 1, 2, 3};
// Only the first four entries describe the quad; the last two are padding that keeps every entry a
// valid corner.
constexpr int QUAD_CORNERS[6] = {0, 1, 2, 3, 0, 0};
// Larger than any vertex number: the fourth entry when ordering a triangle.
constexpr int16_t NO_VERTEX = 32767;

const vector& V(int n) { return Mine_vertices[n]; }

// Sorts the four vertex numbers ascending; true when the three smallest,
// taken in that order, run against the winding of the corners. The normal
// of those three is then the same, bit for bit up to its sign, for both
// segments that share the side.
bool normal_vertex_order(int16_t v[4]) {
  // pos follows the swaps, so pos[i] is the corner at which the i-th smallest number stood.
  int pos[4] = {0, 1, 2, 3};
  for (int i = 1; i < 4; i++)
    for (int j = 0; j < i; j++)
      if (v[j] > v[i]) {
        std::swap(v[j], v[i]);
        std::swap(pos[j], pos[i]);
      }
  // A step from one corner to the one just before it, modulo 4, means reversed winding. Corners
  // numbered 5, 9, 7, 20 sort to positions 0, 2, 1, 3; the step from 2 to 1 gives true.
  return (pos[0] + 3) % 4 == pos[1] || (pos[1] + 3) % 4 == pos[2];
}

// Normal of a triangle from its vertex numbers ordered as above.
void ordered_triangle_normal(vector* n, int16_t a, int16_t b, int16_t c) {
  // NO_VERTEX sorts last and stays at position 3, so only the order of the three real vertices
  // decides the sign.
  int16_t v[4] = {a, b, c, NO_VERTEX};
  bool negate = normal_vertex_order(v);
  vec_normal(n, &V(v[0]), &V(v[1]), &V(v[2]));
  if (negate) vec_scale(n, -F1_0);
}

// Distances from -251 to 250 give 0, meaning on the plane.
int sign_beyond_tolerance(fix d) {
  if (d > PLANE_TOLERANCE) return 1;
  if (d < -PLANE_TOLERANCE - 1) return -1;
  return 0;
}

// Returns null for an unknown type, which the callers that read stored sides turn into a fatal
// error with the side's place in it.
const int* corner_list(const side* s) {
  switch (s->type) {
    case SIDE_TYPE_QUAD: return QUAD_CORNERS;
    case SIDE_TYPE_TRI_02: return TRI_02_CORNERS;
    case SIDE_TYPE_TRI_13: return TRI_13_CORNERS;
    default: return nullptr;
  }
}

void side_make_two_faces(segment* seg, int sidenum) {
  side* s = &seg->sides[sidenum];
  const int8_t* c = Side_corner_indices[sidenum];
  int16_t P = seg->verts[c[0]], Q = seg->verts[c[1]], R = seg->verts[c[2]], S = seg->verts[c[3]];
  if (seg->children[sidenum] >= 0) {
    // Both segments of a shared side split it along the same diagonal.
    int16_t v[4] = {P, Q, R, S};
    normal_vertex_order(v);
    // The diagonal runs through the smallest vertex number, which both segments see alike. With
    // corners 12, 5, 9, 30 the smallest is corner 1, so the split is from corner 1 to corner 3.
    if (v[0] == P || v[0] == R) {
      s->type = SIDE_TYPE_TRI_02;
      ordered_triangle_normal(&s->normals[0], P, Q, R);
      ordered_triangle_normal(&s->normals[1], P, R, S);
    } else {
      s->type = SIDE_TYPE_TRI_13;
      ordered_triangle_normal(&s->normals[0], P, Q, S);
      ordered_triangle_normal(&s->normals[1], Q, R, S);
    }
    return;
  }
  vector m, e;
  vec_normal(&m, &V(P), &V(Q), &V(R));
  vec_sub(&e, &V(S), &V(Q));
  // With no neighbour to agree with, the shape decides. Q lies in the plane of P, Q, R, so the
  // sign tells on which side of it S lies. S in front means the split P-R is convex from inside;
  // otherwise Q-S is used.
  if (vec_dot(&m, &e) >= 0) {
    s->type = SIDE_TYPE_TRI_02;
    vec_normal(&s->normals[0], &V(P), &V(Q), &V(R));
    vec_normal(&s->normals[1], &V(P), &V(R), &V(S));
  } else {
    s->type = SIDE_TYPE_TRI_13;
    vec_normal(&s->normals[0], &V(P), &V(Q), &V(S));
    vec_normal(&s->normals[1], &V(Q), &V(R), &V(S));
  }
}

// The face vertex list of a side of a segment, without the type check (the
// callers have made sure of the type).
void face_vertices(const segment* seg, int sidenum, const int* corners, int out[6]) {
  const int8_t* c = Side_corner_indices[sidenum];
  for (int i = 0; i < 6; i++) out[i] = seg->verts[c[corners[i]]];
}

// The vertex distances are measured from: the smaller diagonal vertex of a
// two-face side, the smallest of the four of a quad.
int plane_point_vertex(const segment* seg, int sidenum, int num_faces, const int verts[6]) {
  if (num_faces == 2) return verts[0] < verts[2] ? verts[0] : verts[2];
  const int8_t* c = Side_corner_indices[sidenum];
  int m = seg->verts[c[0]];
  for (int i = 1; i < 4; i++)
    if (seg->verts[c[i]] < m) m = seg->verts[c[i]];
  return m;
}

// Convex as seen from inside: the off-diagonal corner of one face lies
// clearly in front of the other face's plane.
bool two_face_side_is_convex(const side* s, const int verts[6], const vector* p) {
  fix d = verts[4] < verts[1] ? plane_distance(&V(verts[4]), &s->normals[0], p)
                              : plane_distance(&V(verts[1]), &s->normals[1], p);
  return d > PLANE_TOLERANCE;
}

}  // namespace

void side_center_point(vector* out, const segment* seg, int sidenum) {
  vector sum = {0, 0, 0};
  for (int c : Side_corner_indices[sidenum]) vec_add_to(&sum, &V(seg->verts[c]));
  *out = sum;
  // A quarter in fix, making the sum of four corners their mean.
  vec_scale(out, 0x4000);
}

void segment_center_point(vector* out, const segment* seg) {
  vector sum = {0, 0, 0};
  for (int16_t v : seg->verts) vec_add_to(&sum, &V(v));
  *out = sum;
  // An eighth in fix, for the eight corners.
  vec_scale(out, 0x2000);
}

int find_connecting_side(const segment* a, const segment* b) {
  // a must be an element of Segment_table, since its number comes from pointer subtraction.
  int anum = segment_number(a);
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
    if (b->children[k] == anum) return k;
  return -1;
}

int side_pass_flags(const segment* seg, int sidenum) {
  int child = seg->children[sidenum];
  // Both negative neighbour values are settled first, so a wall on such a side is not consulted.
  if (child == SEGMENT_NONE) return PASS_FLAG_DRAW;
  if (child == SEGMENT_OUTSIDE) return PASS_FLAG_EXIT;
  if (seg->sides[sidenum].wall == -1) return PASS_FLAG_FLY | PASS_FLAG_SEE_PAST;
  return wall_doorway_flags(seg, sidenum);
}

void side_vertex_numbers(int16_t out[4], int segnum, int sidenum) {
  const segment* seg = &Segment_table[segnum];
  for (int i = 0; i < 4; i++) out[i] = seg->verts[Side_corner_indices[sidenum][i]];
}

int side_num_faces(const side* s) {
  switch (s->type) {
    case SIDE_TYPE_QUAD: return 1;
    case SIDE_TYPE_TRI_02:
    case SIDE_TYPE_TRI_13: return 2;
    default: error_fatal("Illegal type = %i\n", s->type);
  }
}

void side_face_corner_lists(int* num_faces, int corners[6], int segnum, int sidenum) {
  const side* s = &Segment_table[segnum].sides[sidenum];
  const int* list = corner_list(s);
  if (!list)
    error_fatal(
        "Illegal side type (2), type = %i, segment # = %i, side # = %i\n Please report this bug.\n",
        s->type, segnum, sidenum);
  *num_faces = s->type == SIDE_TYPE_QUAD ? 1 : 2;
  for (int i = 0; i < 6; i++) corners[i] = list[i];
}

void side_face_vertex_lists(int* num_faces, int verts[6], int segnum, int sidenum, const char* file,
                            int line) {
  const segment* seg = &Segment_table[segnum];
  const side* s = &seg->sides[sidenum];
  const int* list = corner_list(s);
  if (!list)
    error_fatal(
        "Illegal side type (3), type = %i, segment # = %i, side # = %i caller:%s:%i\n Please "
        "report "
        "this bug.\n",
        s->type, segnum, sidenum, file, line);
  *num_faces = s->type == SIDE_TYPE_QUAD ? 1 : 2;
  face_vertices(seg, sidenum, list, verts);
}

void get_seg_masks(segment_masks* out, const vector* point, int segnum, fix radius,
                   const char* file, int line) {
  if (segnum == -1) error_fatal("segnum == -1 in get_seg_masks()");
  const segment* seg = &Segment_table[segnum];
  segment_masks m = {0, 0, 0};
  unsigned face_bit = 1;
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    const side* s = &seg->sides[k];
    const uint8_t side_bit = static_cast<uint8_t>(1 << k);
    int num_faces, verts[6];
    side_face_vertex_lists(&num_faces, verts, segnum, k, file, line);
    const vector* p = &V(plane_point_vertex(seg, k, num_faces, verts));
    if (num_faces == 2) {
      // The centre and the sphere are counted apart: with radius 1000, a centre 600 in front of a
      // face gives -400, which is beyond the tolerance, so the sphere counts as behind and the
      // centre does not.
      int centre_count = 0, sphere_count = 0;
      for (int f = 0; f < 2; f++) {
        fix d = plane_distance(point, &s->normals[f], p);
        if (d < -PLANE_TOLERANCE) centre_count++;
        if (d - radius < -PLANE_TOLERANCE) {
          m.face_mask = static_cast<uint16_t>(m.face_mask | face_bit);
          sphere_count++;
        }
        face_bit <<= 1;
      }
      // On a convex side, being behind one face is enough to be outside. On a concave side the
      // region behind just one face can still be inside the segment, so both are needed.
      int needed = two_face_side_is_convex(s, verts, p) ? 1 : 2;
      if (sphere_count >= needed) m.side_mask |= side_bit;
      if (centre_count >= needed) m.center_mask |= side_bit;
    } else {
      fix d = plane_distance(point, &s->normals[0], p);
      if (d < -PLANE_TOLERANCE) m.center_mask |= side_bit;
      if (d - radius < -PLANE_TOLERANCE) {
        m.face_mask = static_cast<uint16_t>(m.face_mask | face_bit);
        m.side_mask |= side_bit;
      }
      // A quad uses one face bit but skips two, keeping side s at bit 2s.
      face_bit <<= 2;
    }
  }
  *out = m;
}

int get_seg_dists(const vector* point, int segnum, fix dist[MAX_SIDES_PER_SEGMENT]) {
  if (segnum == -1) error_fatal("segnum == -1 in get_seg_dists()");
  const segment* seg = &Segment_table[segnum];
  int mask = 0;
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    const side* s = &seg->sides[k];
    int num_faces, verts[6];
    side_face_vertex_lists(&num_faces, verts, segnum, k);
    const vector* p = &V(plane_point_vertex(seg, k, num_faces, verts));
    dist[k] = 0;
    if (num_faces == 2) {
      // The mean of the faces behind which the point lies; two distances
      // far out may not add in 32 bits.
      int count = 0;
      int64_t sum = 0;
      for (int f = 0; f < 2; f++) {
        fix d = plane_distance(point, &s->normals[f], p);
        if (d < -PLANE_TOLERANCE) {
          sum += d;
          count++;
        }
      }
      if (count >= (two_face_side_is_convex(s, verts, p) ? 1 : 2)) mask |= 1 << k;
      // Faces at -300 and -500 give -400. On a concave side with the point behind just one face,
      // this is nonzero although the mask bit is clear, so read the distance together with the
      // mask.
      dist[k] = static_cast<fix>(count == 2 ? sum / 2 : sum);
    } else {
      fix d = plane_distance(point, &s->normals[0], p);
      if (d < -PLANE_TOLERANCE) {
        dist[k] = d;
        mask |= 1 << k;
      }
    }
  }
  return mask;
}

void side_make_faces(segment* seg, int sidenum) {
  side* s = &seg->sides[sidenum];
  int16_t v[4];
  for (int i = 0; i < 4; i++) v[i] = seg->verts[Side_corner_indices[sidenum][i]];
  bool negate = normal_vertex_order(v);
  vector n;
  // The three lowest-numbered vertices define the plane, so both segments sharing the side get the
  // same flatness result.
  vec_normal(&n, &V(v[0]), &V(v[1]), &V(v[2]));
  // Distance of the fourth corner from the plane of the other three, made
  // positive (-2^31 has no negation: it is as far out as 2^31 - 1).
  fix t = plane_distance(&V(v[3]), &n, &V(v[0]));
  if (t < 0) t = t == INT32_MIN ? INT32_MAX : -t;
  if (negate) vec_scale(&n, -F1_0);
  if (t > PLANE_TOLERANCE) {
    // This sets the type and both normals, which the quad case below overwrites if the split is
    // rejected.
    side_make_two_faces(seg, sidenum);
    int verts[6];
    face_vertices(seg, sidenum, corner_list(s), verts);
    const vector* p = &V(verts[0] < verts[2] ? verts[0] : verts[2]);
    int ta = sign_beyond_tolerance(plane_distance(&V(verts[1]), &s->normals[1], p));
    int tb = sign_beyond_tolerance(plane_distance(&V(verts[4]), &s->normals[0], p));
    // The split stays only if each off-diagonal corner lies clearly on the same side of the other
    // face's plane. If either is within tolerance or the signs differ, the side is treated as
    // flat.
    if (ta != 0 && ta == tb) return;
  }
  s->type = SIDE_TYPE_QUAD;
  s->normals[0] = n;
  // Both entries are filled, so no stale normal remains from an earlier split.
  s->normals[1] = n;
}

void side_validate(segment* seg, int sidenum) { side_make_faces(seg, sidenum); }

int side_has_degenerate_face(const side* s) {
  // A quad's second normal is a copy, so one check is enough.
  int faces = s->type == SIDE_TYPE_QUAD ? 1 : 2;
  for (int f = 0; f < faces; f++) {
    const vector& n = s->normals[f];
    if (n.x == 0 && n.y == 0 && n.z == 0) return 1;
  }
  return 0;
}

int segments_validate_all() {
  int bad = 0;
  for (int i = 0; i <= Highest_segment_index; i++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
      side_validate(&Segment_table[i], k);
      // Adds at most 1 per side, even if both faces are degenerate. A shared side is counted once
      // for each segment that has it so.
      bad += side_has_degenerate_face(&Segment_table[i].sides[k]);
    }
  return bad;
}
