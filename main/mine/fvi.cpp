// Vector intersection: the walk of a moving sphere through the mine.
#include "main/mine/fvi.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

#include "graphics/gr.h"
#include "graphics/rle.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/texmerge.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/weapons/collide.h"
#include "main/weapons/laser.h"
#include "support/console.h"
#include "support/error.h"

// Finds what a moving sphere meets first on its way from one point to another.
// fvi_find_intersection resets the shared state and starts fvi_segment_walk, which tests the
// objects of a segment, then the faces the end position crosses, and calls itself for the
// neighbour behind each passable side. Hit details travel in these globals, while the nearest
// distance and point stay local to each walk. The face tests build on the plane and edge helpers,
// which sphere_intersects_wall also uses for a sphere at rest. Because of the shared state a query
// must finish before the next one starts.
int16_t Fvi_visited[FVI_MAX_SEGMENTS];
int Fvi_visited_count;
int Fvi_hit_side;
int Fvi_hit_side_segment;
int Fvi_hit_object;
vector Fvi_hit_normal;
int Fvi_hit_segment2;
int Fvi_nest_count;
int Fvi_mover_not_player;

namespace {

// Most entries a segment list holds.
constexpr int LIST_MAX = FVI_MAX_SEGMENTS - 1;

const vector& V(int n) { return Mine_vertices[n]; }

bool point_in_segment(const vector* p, int segnum, fix rad = 0) {
  // A centre mask of 0 means that the point lies behind none of the segment's faces.
  segment_masks m;
  get_seg_masks(&m, p, segnum, rad);
  return m.center_mask == 0;
}

bool visited(int segnum) {
  for (int i = 0; i < Fvi_visited_count; i++)
    if (Fvi_visited[i] == segnum) return true;
  return false;
}

// The list ends with -1; a null list ignores nothing.
bool in_ignore_list(const int* list, int objnum) {
  if (!list) return false;
  for (; *list != -1; list++)
    if (*list == objnum) return true;
  return false;
}

// The pair counts when either order is set in the table, so an entry needs to be made only once.
bool tested_pair(int a, int b) {
  if (a >= MAX_OBJECT_TYPES || b >= MAX_OBJECT_TYPES) return false;
  return Collision_pairs[a][b] || Collision_pairs[b][a];
}

bool robot_attacks_by_contact(const object* obj) {
  return obj->type == OBJECT_TYPE_ROBOT && obj->id < MAX_ROBOT_TYPES &&
         Robot_info[obj->id].attack_type != 0;
}

// A player meeting another player, or in co-operative play a player's
// weapon, counts with half of the radius.
bool halved_against_player(const object* other) {
  return other->type == OBJECT_TYPE_PLAYER ||
         ((Game_mode_flags & GAME_MODE_COOP) && other->type == OBJECT_TYPE_WEAPON &&
          other->ctype.laser_info.parent_type == OBJECT_TYPE_PLAYER);
}

fix three_quarters(fix v) { return static_cast<fix>(static_cast<int64_t>(v) * 3 / 4); }

// The shared details of the best hit so far. A nested walk overwrites them even when its hit turns
// out to be farther, so the caller saves them before and puts them back after.
struct hit_record {
  int side, side_segment, object, segment2;
  vector normal;
};

hit_record hit_record_save() {
  return {Fvi_hit_side, Fvi_hit_side_segment, Fvi_hit_object, Fvi_hit_segment2, Fvi_hit_normal};
}

void hit_record_restore(const hit_record& h) {
  Fvi_hit_side = h.side;
  Fvi_hit_side_segment = h.side_segment;
  Fvi_hit_object = h.object;
  Fvi_hit_segment2 = h.segment2;
  Fvi_hit_normal = h.normal;
}

fix component(const vector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The mask must not be 0, or the search has no end; the callers handle that case first.
int lowest_bit(int mask) {
  int e = 0;
  while (!(mask & (1 << e))) e++;
  return e;
}

// The vertex the side's face planes are measured from.
const vector& plane_point(int num_faces, const int L[6]) {
  if (num_faces == 2) return V(std::min(L[0], L[2]));
  return V(std::min(std::min(L[0], L[1]), std::min(L[2], L[3])));
}

}  // namespace

void fvi_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

// Finds where the sphere's centre is when the sphere touches the plane, as the fraction num / den
// of the move. From 10 above the plane to 2 below it with radius 2, num is 8 and den 12, so the
// centre stops after 8 units, at height 2. Returns 0 when there is no such point on the move.
int fvi_line_plane_hit(vector* intp, const vector* plane_pnt, const vector* plane_norm,
                       const vector* p0, const vector* p1, fix rad) {
  vector d, w;
  vec_sub(&d, p1, p0);
  vec_sub(&w, p0, plane_pnt);
  // In 64 bits: far from the plane the difference leaves the fix range.
  const int64_t num = int64_t{vec_dot(plane_norm, &w)} - rad;
  const int64_t den = -int64_t{vec_dot(plane_norm, &d)};
  // The move is parallel to the plane.
  if (den == 0) return 0;
  // Moving towards the plane: no hit when contact lies past the end. A negative num, a start
  // already closer than the radius, is accepted and gives a point behind the start, unless the
  // ratio is too large.
  if (den > 0 && (num > den || (-num >> 15) >= den)) return 0;
  // Moving away from the plane: both values are negative here, and the fraction would exceed 1.
  if (den < 0 && num < den) return 0;
  // Rejects ratios of 32768 and up, which a fix cannot hold.
  if (std::abs(num) / 32768 >= std::abs(den)) return 0;
  *intp = d;
  // Both values are brought back to 32 bits, leaving out the smallest integer so that either can
  // be negated.
  vec_scale_ratio(intp, static_cast<int32_t>(std::clamp<int64_t>(num, -INT32_MAX, INT32_MAX)),
                  static_cast<int32_t>(std::clamp<int64_t>(den, -INT32_MAX, INT32_MAX)));
  vec_add_to(intp, p0);
  return 1;
}

// Sets bit e when the point lies outside edge e of the face; 0 means inside, and a point exactly
// on an edge counts as inside. The work is done in two dimensions.
int fvi_point_edge_mask(const vector* checkp, const side* s, int facenum, int nv,
                        const int* vertex_list) {
  const vector& n = s->normals[facenum];
  int axis;
  // Picks the axis along which the normal is longest. Dropping it leaves the projection with the
  // largest area, so the face never collapses to a line.
  if (std::abs(n.y) < std::abs(n.x))
    axis = std::abs(n.z) < std::abs(n.x) ? 0 : 2;
  else
    axis = std::abs(n.z) < std::abs(n.y) ? 1 : 2;
  static constexpr int AXES[3][2] = {{2, 1}, {0, 2}, {1, 0}};
  int i = AXES[axis][0], j = AXES[axis][1];
  // A normal pointing the other way reverses the winding of the projected corners; swapping the
  // two axes restores it, so that a negative result still means outside.
  if (component(n, axis) <= 0) std::swap(i, j);
  // The products of fix_mul taken whole: a point far off the face (a
  // contact point of a line nearly along its plane) is still outside.
  const int64_t pi = component(*checkp, i), pj = component(*checkp, j);
  int mask = 0;
  for (int e = 0; e < nv; e++) {
    const vector& K = V(vertex_list[facenum * 3 + e]);
    // The second face's three corners start at index 3 of the list, and the last edge runs back to
    // the first corner.
    const vector& M = V(vertex_list[facenum * 3 + (e + 1) % nv]);
    const int64_t ki = component(K, i), kj = component(K, j);
    // A difference of two fix values may need 33 bits, so the product of two can exceed 64.
    const __int128 a = static_cast<__int128>(pi - ki) * (component(M, j) - kj) >> 16;
    const __int128 b = static_cast<__int128>(pj - kj) * (component(M, i) - ki) >> 16;
    if (a - b < 0) mask |= 1 << e;
  }
  return mask;
}

// Tells how a sphere whose centre is projected onto the face plane touches the face: inside it,
// over an edge, or not at all. Of several edges the point lies outside of, the lowest numbered one
// is measured.
int fvi_sphere_face_contact(const vector* pnt, const side* s, int facenum, int nv, fix rad,
                            const int* vertex_list) {
  const int mask = fvi_point_edge_mask(pnt, s, facenum, nv, vertex_list);
  if (mask == 0) return FACE_CONTACT_FACE;
  const int e = lowest_bit(mask);
  const vector& K = V(vertex_list[facenum * 3 + e]);
  const vector& M = V(vertex_list[facenum * 3 + (e + 1) % nv]);
  vector u = Zero_vector;
  const fix len = vec_normalized_dir(&u, &M, &K);
  // Along the edge from K, in 64 bits: the point may lie far off the face
  // (the contact point of a line nearly along the plane).
  const int64_t cx = int64_t{pnt->x} - K.x, cy = int64_t{pnt->y} - K.y, cz = int64_t{pnt->z} - K.z;
  const int64_t t = (cx * u.x + cy * u.y + cz * u.z) >> 16;
  if (t + rad < 0 || t - rad > len) return FACE_CONTACT_NONE;
  if (t < 0 || t > len) return FACE_CONTACT_NONE;  // nearest to a corner
  vector nearest;
  // The cast is harmless as t has just been shown to lie between 0 and the edge length.
  vec_scale_add(&nearest, &K, &u, static_cast<fix>(t));
  const int64_t dx = int64_t{pnt->x} - nearest.x, dy = int64_t{pnt->y} - nearest.y,
                dz = int64_t{pnt->z} - nearest.z;
  // Comparing each axis first keeps vec_distance from being given differences outside the fix
  // range.
  if (std::max({std::abs(dx), std::abs(dy), std::abs(dz)}) > rad) return FACE_CONTACT_NONE;
  return vec_distance(pnt, &nearest) <= rad ? FACE_CONTACT_EDGE : FACE_CONTACT_NONE;
}

int check_line_to_face(vector* intp, const vector* p0, const vector* p1, const segment* seg,
                       int side, int face, int nv, fix rad) {
  const int segnum = segment_number(seg);
  if (segnum == -1) error_fatal("segnum == -1 in check_line_to_face()");
  int num_faces, L[6];
  side_face_vertex_lists(&num_faces, L, segnum, side);
  const vector* n = &seg->sides[side].normals[face];
  if (!fvi_line_plane_hit(intp, &plane_point(num_faces, L), n, p0, p1, rad))
    return FACE_CONTACT_NONE;
  // intp is the sphere's centre at contact. Moving back by the radius along the normal gives the
  // point on the plane to compare with the edges; the caller still receives the centre.
  vector on_plane = *intp;
  if (rad != 0) vec_scale_add(&on_plane, intp, n, -rad);
  return fvi_sphere_face_contact(&on_plane, &seg->sides[side], face, nv, rad, L);
}

// Used when the sphere already crosses the face's plane at the start, where the plane test alone
// says little. If the start projects outside the face, the move is tested against the nearest edge
// instead, as one line against another.
int special_check_line_to_face(vector* intp, const vector* p0, const vector* p1, const segment* seg,
                               int side, int face, int nv, fix rad) {
  if (Fvi_mover_not_player) return check_line_to_face(intp, p0, p1, seg, side, face, nv, rad);
  const int segnum = segment_number(seg);
  if (segnum == -1) error_fatal("segnum == -1 in special_check_line_to_face()");
  int num_faces, L[6];
  side_face_vertex_lists(&num_faces, L, segnum, side);
  const int mask = fvi_point_edge_mask(p0, &seg->sides[side], face, nv, L);
  // The start is over the face itself, so the ordinary test applies.
  if (mask == 0) return check_line_to_face(intp, p0, p1, seg, side, face, nv, rad);
  const int e = lowest_bit(mask);
  const vector& K = V(L[face * 3 + e]);
  const vector& M = V(L[face * 3 + (e + 1) % nv]);
  vector g, m;
  vec_sub(&g, &M, &K);
  // Both directions are made unit length so that edge_t and move_t come out as distances.
  const fix edge_len = vec_normalize(&g);
  vec_sub(&m, p1, p0);
  const fix move_len = vec_normalize(&m);
  fix edge_t, move_t;
  // Parallel to the edge: the move passes it without closing in.
  if (!fvi_line_line_closest(&edge_t, &move_t, &K, &g, p0, &m)) return FACE_CONTACT_NONE;
  // The closest approach must lie ahead, at most one radius beyond the end of the move.
  if (move_t < 0 || move_t > move_len + rad) return FACE_CONTACT_NONE;
  vector edge_point, move_point;
  // The closest points are held to the actual edge and move, since the line test treats both as
  // endless.
  vec_scale_add(&edge_point, &K, &g, std::clamp(edge_t, 0, edge_len));
  vec_scale_add(&move_point, p0, &m, std::min(move_t, move_len));
  // Three quarters of the radius: a sphere of radius 4 may pass an edge at a distance of 3 or more
  // without touching it.
  const fix reach = static_cast<fix>(static_cast<int64_t>(rad) * 15 / 20);
  if (vec_distance(&edge_point, &move_point) >= reach) return FACE_CONTACT_NONE;
  // Backs off one radius from the closest approach: for move_t 10 and radius 4 the contact is 6
  // units along the move.
  vec_scale_add(intp, p0, &m, move_t - rad);
  return FACE_CONTACT_EDGE;
}

// Expanded along the first row. Each product is scaled back to fix after every multiplication, so
// small factors lose precision.
fix fvi_determinant3(const matrix* m) {
  const vector& r = m->right;
  const vector& u = m->up;
  const vector& f = m->forward;
  return fix_mul(r.x, fix_mul(u.y, f.z)) - fix_mul(r.x, fix_mul(u.z, f.y)) -
         fix_mul(r.y, fix_mul(u.x, f.z)) + fix_mul(r.y, fix_mul(u.z, f.x)) +
         fix_mul(r.z, fix_mul(u.x, f.y)) - fix_mul(r.z, fix_mul(u.y, f.x));
}

// Gives the parameters where a + t1 * u and b + t2 * w come closest. With a at the origin, u along
// x, b = (3, -2, 1) and w along y, t1 is 3 and t2 is 2. Returns 0 for parallel lines, which have
// no single closest pair.
int fvi_line_line_closest(fix* t1, fix* t2, const vector* a, const vector* u, const vector* b,
                          const vector* w) {
  vector x;
  vec_cross(&x, u, w);
  const fix m = vec_dot(&x, &x);
  if (m == 0) {
    *t1 = *t2 = 0;
    return 0;
  }
  matrix det;
  vec_sub(&det.right, b, a);
  det.up = *w;
  det.forward = x;
  *t1 = fix_div(fvi_determinant3(&det), m);
  det.up = *u;
  *t2 = fix_div(fvi_determinant3(&det), m);
  return 1;
}

// Returns the distance travelled to the sphere, with 0 meaning no hit. The caller adds both radii
// into r, so the mover can be treated as a point.
fix fvi_vector_sphere_hit(vector* intp, const vector* p0, const vector* p1, const vector* center,
                          fix r) {
  vector d, w, u = Zero_vector;
  vec_sub(&d, p1, p0);
  vec_sub(&w, center, p0);
  const fix len = vec_copy_normalize(&u, &d);
  if (len == 0) {
    *intp = *p0;
    const fix wl = vec_magnitude(&w);
    // Without a move there is no direction, so the distance to the centre stands in for the
    // distance travelled.
    return wl < r ? wl : 0;
  }
  const fix t = vec_dot(&u, &w);
  // A centre behind the start is no hit, even when the start is inside the sphere; this lets a
  // mover leave an object it overlaps.
  if (t < 0 || t > len + r) return 0;
  vector closest;
  vec_scale_add(&closest, p0, &u, t);
  const fix dist = vec_distance(&closest, center);
  if (dist >= r) return 0;
  // Steps back from the closest point by half the chord: with t = 10, a miss distance of 3 and r =
  // 5 the half chord is 4, so contact comes after 6 units.
  const fix t2 = t - fix_sqrt(fix_mul(r, r) - fix_mul(dist, dist));
  if (t2 < 0) {
    // The start lies inside the sphere: no move at all.
    *intp = *p0;
    // The smallest nonzero distance, because 0 would read as no hit.
    return 1;
  }
  // The move ends before it reaches the sphere.
  if (t2 > len) return 0;
  vec_scale_add(intp, p0, &u, t2);
  return t2;
}

// Shrinks the object's size for special pairs; fvi_segment_walk does the same for the mover's
// radius. Two players of sizes 4 and 3 therefore meet at a distance of 2 + 1.5 = 3.5.
fix fvi_vector_object_hit(vector* intp, const vector* p0, const vector* p1, fix rad,
                          const object* obj, const object* otherobj) {
  fix size = obj->size;
  if (robot_attacks_by_contact(obj)) size = three_quarters(size);
  if (obj->type == OBJECT_TYPE_PLAYER && otherobj && halved_against_player(otherobj)) size /= 2;
  return fvi_vector_sphere_hit(intp, p0, p1, &obj->pos, rad + size);
}

// Returns the kind of the nearest hit in this segment and those reached through it, its point in
// intp and a segment in ints, -1 when none was found. Every nested walk again uses the full path
// from p0 to p1, so distances from different walks can be compared directly.
int fvi_segment_walk(vector* intp, int* ints, const vector* p0, int startseg, const vector* p1,
                     fix rad, int16_t thisobjnum, const int* ignore_obj_list, int flags,
                     int* seglist, int* n_segs, int entry_seg) {
  const bool collect = flags & FVI_FLAG_COLLECT_SEGMENTS;
  fix closest = 0x7fffffff;
  int kind = FVI_HIT_NONE;
  int hit_seg = -1, end_seg = -1;
  int end_list[FVI_MAX_SEGMENTS];
  int end_count = 0;
  vector best = *p1;
  *n_segs = 0;
  if (collect) {
    seglist[0] = startseg;
    *n_segs = 1;
  }
  // The count only grows during a query, so the retry with radius 0 made by fvi_find_intersection
  // does not count as the first walk either.
  const bool first_walk = Fvi_nest_count == 0;
  Fvi_nest_count++;
  const segment* seg = &Segment_table[startseg];
  const object* own = thisobjnum >= 0 ? &Object_table[thisobjnum] : nullptr;

  if (flags & FVI_FLAG_CHECK_OBJECTS) {
    // Only objects linked to this segment are seen here; those of neighbours are tested when the
    // walk gets there.
    for (int k = seg->objects; k != -1; k = Object_table[k].next) {
      const object* obj = &Object_table[k];
      if (obj->flags & OBJECT_FLAG_SHOULD_DIE) continue;
      if (k == thisobjnum || in_ignore_list(ignore_obj_list, k)) continue;
      if (obj->type == OBJECT_TYPE_POWERUP && (flags & FVI_FLAG_IGNORE_POWERUPS)) continue;
      fix r = rad;
      // The pair rules need a moving object. A bare line, with thisobjnum negative, meets each
      // object left at full size.
      if (own) {
        if (weapon_collision_exempt(k, thisobjnum)) continue;
        if (!tested_pair(own->type, obj->type)) continue;
        if (own->type == OBJECT_TYPE_ROBOT && obj->type == OBJECT_TYPE_ROBOT) continue;
        if (robot_attacks_by_contact(own)) r = three_quarters(r);
        if (own->type == OBJECT_TYPE_PLAYER && halved_against_player(obj)) r /= 2;
      }
      vector pt;
      const fix d = fvi_vector_object_hit(&pt, p0, p1, r, obj, own);
      if (d != 0 && d < closest) {
        closest = d;
        best = pt;
        kind = FVI_HIT_OBJECT;
        // Meaningful to the caller only when the final kind is an object hit, as a nearer wall
        // does not clear it.
        Fvi_hit_object = k;
      }
    }
  }

  // An object that ignores walls meets them as a point.
  if (own && !(own->type < MAX_OBJECT_TYPES && Collision_pairs[own->type][OBJECT_TYPE_WALL]))
    rad = 0;

  segment_masks start_masks, end_masks;
  // Computed after the object tests on purpose: the radius may have been set to 0 just above,
  // which applies to walls alone.
  get_seg_masks(&start_masks, p0, startseg, rad);
  get_seg_masks(&end_masks, p1, startseg, rad);
  // The end point is inside this segment, so without a hit the move ends here.
  if (end_masks.center_mask == 0) end_seg = startseg;

  // Each side owns two bits, one per face: side 2, face 1 is bit 5, value 32. The loop ends early
  // once no higher bit is set in the end mask.
  unsigned bit = 1;
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT && bit <= end_masks.face_mask; k++) {
    for (int f = 0; f < 2; f++, bit <<= 1) {
      // The first walk has no entry side (its -2 is no neighbour, though the
      // exit side's neighbour is written the same).
      if (!(end_masks.face_mask & bit) || (entry_seg >= 0 && seg->children[k] == entry_seg))
        continue;
      const side* s = &seg->sides[k];
      const int nv = s->type == SIDE_TYPE_QUAD ? 4 : 3;
      vector q;
      // A face whose plane the sphere already crossed at the start gets the edge test; the others
      // get the plain one.
      const int contact = (start_masks.face_mask & bit)
                              ? special_check_line_to_face(&q, p0, p1, seg, k, f, nv, rad)
                              : check_line_to_face(&q, p0, p1, seg, k, f, nv, rad);
      if (contact == FACE_CONTACT_NONE) continue;
      const int pass = side_pass_flags(seg, k);
      const bool transparent = (pass & PASS_FLAG_DRAW) && (pass & PASS_FLAG_SEE_PAST);
      // A side that cannot be flown through still lets the line pass when it is drawn see-through
      // and the caller either accepts such walls or asks for the pixel at the hit point, which
      // must be transparent.
      const bool through =
          (pass & PASS_FLAG_FLY) ||
          (transparent &&
           ((flags & FVI_FLAG_PASS_TRANSPARENT_WALLS) ||
            ((flags & FVI_FLAG_TEST_TEXTURE_PIXEL) && fvi_texture_pixel_clear(&q, seg, k, f))));
      if (!through) {
        const fix d = vec_distance(&q, p0);
        if (d < closest) {
          closest = d;
          best = q;
          kind = FVI_HIT_WALL;
          Fvi_hit_normal = s->normals[f];
          // The touching centre may lie outside the segment; then hit_seg is not set here and the
          // segment is kept as a fallback.
          if (point_in_segment(&q, startseg, rad))
            hit_seg = startseg;
          else
            Fvi_hit_segment2 = startseg;
          Fvi_hit_side = k;
          Fvi_hit_side_segment = startseg;
        }
        continue;
      }
      const int child = seg->children[k];
      // A segment entered once is not entered again within the query, which ends the recursion in
      // loops of the mine.
      if (visited(child)) continue;
      // A second walk of the query starts with the first one's list.
      if (Fvi_visited_count >= FVI_MAX_SEGMENTS) goto done;
      Fvi_visited[Fvi_visited_count++] = static_cast<int16_t>(child);
      // The visited list is full: the walk stops and reports the best it has found so far.
      if (Fvi_visited_count == FVI_MAX_SEGMENTS) goto done;
      {
        const hit_record saved = hit_record_save();
        vector sub_point;
        int sub_seg, sub_list[FVI_MAX_SEGMENTS], sub_count;
        const int sub_kind =
            fvi_segment_walk(&sub_point, &sub_seg, p0, child, p1, rad, thisobjnum, ignore_obj_list,
                             flags, sub_list, &sub_count, startseg);
        if (sub_kind != FVI_HIT_NONE) {
          const fix d = vec_distance(&sub_point, p0);
          // Only a nearer hit replaces the current one, and then its segments join this walk's
          // list.
          if (d < closest) {
            closest = d;
            best = sub_point;
            kind = sub_kind;
            if (sub_seg != -1) hit_seg = sub_seg;
            if (collect)
              for (int i = 0; i < sub_count && *n_segs < LIST_MAX; i++)
                seglist[(*n_segs)++] = sub_list[i];
          } else {
            hit_record_restore(saved);
          }
        } else {
          hit_record_restore(saved);
          // Nothing was hit that way, but the move ended in a segment there. It is remembered in
          // case no other side yields a hit.
          if (sub_seg != -1) end_seg = sub_seg;
          if (collect) {
            end_count = std::min(sub_count, LIST_MAX);
            std::copy(sub_list, sub_list + end_count, end_list);
          }
        }
      }
    }
  }

done:
  if (kind == FVI_HIT_NONE) {
    *intp = *p1;
    *ints = end_seg;
    // A nested walk that neither hit anything nor reached the end was a dead end, so it reports no
    // segments passed.
    if (end_seg == -1 && !first_walk)
      *n_segs = 0;
    else if (collect)
      for (int i = 0; i < end_count && *n_segs < LIST_MAX; i++) seglist[(*n_segs)++] = end_list[i];
  } else {
    *intp = best;
    *ints = hit_seg != -1 ? hit_seg : Fvi_hit_segment2 != -1 ? Fvi_hit_segment2 : end_seg;
  }
  return kind;
}

// Fills hit_data from the walk and makes sure, where it can, that hit_segment really contains the
// hit point. hit_segment stays -1 when even the retry finds none.
int fvi_find_intersection(const fvi_request* fq, fvi_result* hit_data) {
  Fvi_hit_side = -1;
  Fvi_hit_object = -1;
  // Tested with radius 0: the centre must be in the start segment, though the sphere may reach out
  // of it.
  if (!point_in_segment(fq->p0, fq->start_segment)) {
    hit_data->hit_kind = FVI_HIT_BAD_START;
    hit_data->hit_point = *fq->p0;
    hit_data->hit_segment = fq->start_segment;
    hit_data->hit_side = 0;
    hit_data->hit_side_segment = -1;
    hit_data->hit_object = 0;
    // No segments passed (the list is left as it is).
    hit_data->segment_count = 0;
    return FVI_HIT_BAD_START;
  }
  // The start counts as visited, so the walk cannot come back into it.
  Fvi_visited[0] = static_cast<int16_t>(fq->start_segment);
  Fvi_visited_count = 1;
  Fvi_hit_segment2 = -1;
  Fvi_nest_count = 0;

  vector hit_point;
  int hit_seg;
  const int kind = fvi_segment_walk(&hit_point, &hit_seg, fq->p0, fq->start_segment, fq->p1,
                                    fq->radius, fq->own_object, fq->ignore_list, fq->flags,
                                    hit_data->segments, &hit_data->segment_count, -2);
  // With a radius the walk may name a segment the stopping point is not in, so it is then searched
  // for again from the start.
  if (hit_seg == -1 || !point_in_segment(&hit_point, hit_seg))
    hit_seg = find_point_segment(&hit_point, fq->start_segment);
  if (kind == FVI_HIT_WALL && hit_seg == -1 && Fvi_hit_segment2 != -1 &&
      point_in_segment(&hit_point, Fvi_hit_segment2))
    hit_seg = Fvi_hit_segment2;
  if (hit_seg == -1) {
    // As a point the line may end in a segment the sphere could not.
    vector point_hit;
    int point_seg;
    // Replaces the segment list and may change the shared hit details. The kind of the first walk
    // is still the one returned.
    fvi_segment_walk(&point_hit, &point_seg, fq->p0, fq->start_segment, fq->p1, 0, fq->own_object,
                     fq->ignore_list, fq->flags, hit_data->segments, &hit_data->segment_count, -2);
    if (point_seg != -1) {
      hit_point = point_hit;
      hit_seg = point_seg;
    }
  }
  if (hit_seg != -1 && (fq->flags & FVI_FLAG_COLLECT_SEGMENTS)) {
    int& n = hit_data->segment_count;
    // Makes sure the list ends with the hit segment, then cuts it after that segment's first
    // appearance: 4, 7, 9, 7 with hit segment 7 becomes 4, 7.
    if ((n == 0 || hit_data->segments[n - 1] != hit_seg) && n < LIST_MAX)
      hit_data->segments[n++] = hit_seg;
    for (int i = 0; i < std::min(n, LIST_MAX); i++)
      if (hit_data->segments[i] == hit_seg) {
        n = i + 1;
        break;
      }
  }
  hit_data->hit_kind = kind;
  hit_data->hit_point = hit_point;
  hit_data->hit_segment = hit_seg;
  // Stays -1 when no wall was recorded.
  hit_data->hit_side = Fvi_hit_side;
  hit_data->hit_side_segment = Fvi_hit_side_segment;
  hit_data->hit_object = Fvi_hit_object;
  hit_data->hit_normal = Fvi_hit_normal;
  return kind;
}

// Works out texture coordinates, and light if l is not null, at a point on a face. The point is
// written as corner 1 plus along0 times the edge to corner 0 plus along1 times the edge to corner
// 2, and the corner values are blended with the same weights.
void find_hitpoint_uv(fix* u, fix* v, fix* l, const vector* pnt, const segment* seg, int sidenum,
                      int facenum) {
  const int segnum = segment_number(seg);
  if (segnum < 0 || segnum > Highest_segment_index) {
    fvi_log("Bad segnum (%d) in find_hitpoint_uv()\n", segnum);
    *u = *v = 0;
    if (l) *l = 0;
    return;
  }
  int num_faces, L[6], G[6];
  side_face_vertex_lists(&num_faces, L, segnum, sidenum);
  side_face_corner_lists(&num_faces, G, segnum, sidenum);
  const side* s = &seg->sides[sidenum];
  const vector& n = s->normals[facenum];
  // As in the edge test, the axis with the longest normal component is dropped.
  int axis = std::abs(n.x) < std::abs(n.y) ? 1 : 0;
  if (std::abs(component(n, axis)) < std::abs(n.z)) axis = 2;
  static constexpr int AXES[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  const int ai = AXES[axis][0], aj = AXES[axis][1];
  struct p2 {
    fix i, j;
  };
  auto project = [&](const vector& p) { return p2{component(p, ai), component(p, aj)}; };
  const p2 k0 = project(V(L[facenum * 3])), k1 = project(V(L[facenum * 3 + 1])),
           k2 = project(V(L[facenum * 3 + 2])), c = project(*pnt);
  const p2 e0{k0.i - k1.i, k0.j - k1.j}, e1{k2.i - k1.i, k2.j - k1.j};
  // Twice the signed area of the projected triangle.
  const fix den = fix_mul(e0.i, e1.j) - fix_mul(e0.j, e1.i);
  if (den == 0) {
    // A face of no area in its projection has no coordinates.
    *u = *v = 0;
    if (l) *l = 0;
    return;
  }
  const fix J = fix_div(
      fix_mul(e0.i, k1.j) - fix_mul(e0.j, k1.i) - fix_mul(c.j, e0.i) + fix_mul(c.i, e0.j), den);
  const fix along1 = -J;
  // Solves for the remaining weight on the axis where the edge is longer, which avoids dividing by
  // 0 or by a tiny number.
  const fix along0 = std::abs(e0.j) < std::abs(e0.i) ? fix_div(fix_mul(J, e1.i) - k1.i + c.i, e0.i)
                                                     : fix_div(fix_mul(J, e1.j) - k1.j + c.j, e0.j);
  const uvl& q0 = s->corners[G[facenum * 3]];
  const uvl& q1 = s->corners[G[facenum * 3 + 1]];
  const uvl& q2 = s->corners[G[facenum * 3 + 2]];
  *u = fix_mul(along0, q0.u - q1.u) + fix_mul(along1, q2.u - q1.u) + q1.u;
  *v = fix_mul(along0, q0.v - q1.v) + fix_mul(along1, q2.v - q1.v) + q1.v;
  if (l) *l = fix_mul(along0, q0.l - q1.l) + fix_mul(along1, q2.l - q1.l) + q1.l;
}

int fvi_texture_pixel_clear(const vector* pnt, const segment* seg, int sidenum, int facenum) {
  fix u, v;
  find_hitpoint_uv(&u, &v, nullptr, pnt, seg, sidenum, facenum);
  const side* s = &seg->sides[sidenum];
  // A texture or bitmap that cannot be read counts as solid, here and below.
  if (s->texture < 0 || s->texture >= NumTextures) return 0;
  const bitmap* bm;
  // With an overlay the merged picture decides, so a hole must be clear in the combined texture.
  if (side_overlay_texture(s)) {
    bm = texture_cache_get_merged(s->texture, s->overlay);
  } else {
    const bitmap_ref ref = Texture_bitmaps[s->texture];
    if (ref >= MAX_BITMAP_FILES) return 0;
    // The pixels have to be loaded before they are read; just the flag tells whether they are.
    if (Piggy_bitmaps[ref].flags & BITMAP_PAGED_OUT) piggy_make_bitmap_resident(ref);
    bm = &Piggy_bitmaps[ref];
  }
  // A compressed bitmap cannot be indexed by x and y, so the expanded copy is used.
  if (bm && (bm->flags & BITMAP_RLE)) bm = rle_cache_get_expanded(bm);
  if (!bm || bm->w <= 0 || bm->h <= 0 || !bm->data) return 0;
  const uint32_t w = static_cast<uint32_t>(bm->w), h = static_cast<uint32_t>(bm->h);
  // Coordinates repeat across the side: u = 1.25 on a width of 64 gives 80, and the remainder
  // below makes it column 16. Unsigned multiplication avoids signed overflow.
  const int32_t xs = static_cast<int32_t>(w * static_cast<uint32_t>(u)) >> 16;
  const int32_t ys = static_cast<int32_t>(h * static_cast<uint32_t>(v)) >> 16;
  const uint32_t x = static_cast<uint32_t>(xs) % w, y = static_cast<uint32_t>(ys) % h;
  // Palette index 255 is the transparent pixel.
  return bm->data[y * w + x] == 255;
}

// Spreads from segment to segment through every side the sphere touches and returns 1 at the first
// touched side without a neighbour. Walls placed on a side that has a neighbour are not
// considered. The caller must empty the visited list first.
int sphere_intersects_wall(const vector* pnt, int segnum, fix rad) {
  if (segnum == -1) error_fatal("segnum == -1 in sphere_intersects_wall()");
  if (Fvi_visited_count >= FVI_MAX_SEGMENTS) return 0;
  Fvi_visited[Fvi_visited_count++] = static_cast<int16_t>(segnum);
  segment_masks m;
  get_seg_masks(&m, pnt, segnum, rad);
  // The sphere lies wholly inside this segment.
  if (m.face_mask == 0) return 0;
  const segment* seg = &Segment_table[segnum];
  unsigned bit = 1;
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
    int num_faces, L[6];
    side_face_vertex_lists(&num_faces, L, segnum, k);
    const int nv = num_faces == 1 ? 4 : 3;
    for (int f = 0; f < 2; f++, bit <<= 1) {
      if (!(m.face_mask & bit)) continue;
      // Crossing a face's plane is not enough, as the plane extends beyond the side; the sphere
      // must touch the face or its edge.
      if (fvi_sphere_face_contact(pnt, &seg->sides[k], f, nv, rad, L) == FACE_CONTACT_NONE)
        continue;
      const int child = seg->children[k];
      if (visited(child)) continue;
      if (child < 0) return 1;
      if (sphere_intersects_wall(pnt, child, rad)) return 1;
    }
  }
  return 0;
}

int object_intersects_wall(const object* obj) {
  // The list is shared with the line queries, so this call discards what the last one left in it.
  Fvi_visited_count = 0;
  return sphere_intersects_wall(&obj->pos, obj->segnum, obj->size);
}
