#pragma once
// Vector intersection: what a point or a sphere moving in a straight line
// from p0 to p1 through the mine meets first (an object, a wall), where its
// centre stops and in which segment; the face tests the query is built from,
// texture coordinates at a point of a side, whether a side's texture is
// transparent there, and whether a sphere touches the mine's outer walls.
//
// The query walks from the start segment across every side the moving
// sphere crosses and passes; it keeps its state in globals, so a query may
// not start another. Distances and coordinates are fix units of the mine.
#include <cstdint>

#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int FVI_HIT_NONE = 0;
inline constexpr int FVI_HIT_WALL = 1;
inline constexpr int FVI_HIT_OBJECT = 2;
// p0 does not lie in the start segment.
inline constexpr int FVI_HIT_BAD_START = 3;

inline constexpr int FVI_FLAG_CHECK_OBJECTS = 0x01;
inline constexpr int FVI_FLAG_PASS_TRANSPARENT_WALLS = 0x02;
// A transparent wall passes only where its texture pixel is transparent.
inline constexpr int FVI_FLAG_TEST_TEXTURE_PIXEL = 0x04;
inline constexpr int FVI_FLAG_COLLECT_SEGMENTS = 0x08;
inline constexpr int FVI_FLAG_IGNORE_POWERUPS = 0x10;

// Contact of a sphere with one face. POINT (nearest to a corner) counts as
// no contact.
inline constexpr int FACE_CONTACT_NONE = 0;
inline constexpr int FACE_CONTACT_FACE = 1;
inline constexpr int FACE_CONTACT_EDGE = 2;
inline constexpr int FACE_CONTACT_POINT = 3;

// Room of the segment lists and of the visited list; a list holds at most
// FVI_MAX_SEGMENTS - 1 passed segments.
inline constexpr int FVI_MAX_SEGMENTS = 100;

struct fvi_request {
  const vector* p0;
  const vector* p1;
  int start_segment;       // the segment p0 lies in
  fix radius;              // 0 for a point
  int16_t own_object;      // the moving object, -1 none
  const int* ignore_list;  // object numbers ended by -1, or null
  int flags;               // FVI_FLAG_*
};

struct fvi_result {
  int hit_kind;      // FVI_HIT_*
  vector hit_point;  // where the sphere's centre stops; p1 when nothing was hit
  int hit_segment;   // the segment holding hit_point, -1 when none was found
  int hit_side;      // of a wall hit
  int hit_side_segment;
  int hit_object;  // -1 none
  vector hit_normal;
  // With FVI_FLAG_COLLECT_SEGMENTS: the segments passed, from the start
  // segment to the hit segment.
  int segment_count;
  int segments[FVI_MAX_SEGMENTS];
};

// Query state; valid during one query only.
extern int16_t Fvi_visited[FVI_MAX_SEGMENTS];
extern int Fvi_visited_count;
extern int Fvi_hit_side;
extern int Fvi_hit_side_segment;
extern int Fvi_hit_object;
extern vector Fvi_hit_normal;
// A wall hit's segment, kept for when the hit point lies outside it.
extern int Fvi_hit_segment2;
// Walks started by the current query.
extern int Fvi_nest_count;
// Set by physics before each query: 1 unless the mover is a player. Only a
// player gets the edge test of a start point behind a face.
extern int Fvi_mover_not_player;

// The query. BAD_START leaves hit_point = p0, hit_segment = the start
// segment, hit_side 0, hit_side_segment -1, hit_object 0 and
// segment_count 0; the normal and the list are then not written. A walk
// that has entered FVI_MAX_SEGMENTS segments stops and reports the best hit
// found so far.
int fvi_find_intersection(const fvi_request* fq, fvi_result* hit_data);
// The recursive walk of one segment (entry: the segment the walk came
// from, -2 for the first). seglist receives at most FVI_MAX_SEGMENTS - 1
// entries.
int fvi_segment_walk(vector* intp, int* ints, const vector* p0, int startseg, const vector* p1,
                     fix rad, int16_t thisobjnum, const int* ignore_obj_list, int flags,
                     int* seglist, int* n_segs, int entry_seg);

// Contact of the sphere moving p0 -> p1 with face f (nv 3 or 4 corners) of
// the side; the contact point of the centre into *intp. Segment -1 is fatal.
int check_line_to_face(vector* intp, const vector* p0, const vector* p1, const segment* seg,
                       int side, int face, int nv, fix rad);
// The same for a sphere that starts behind the face's plane: a player whose
// start projects outside the face touches it only when its line comes
// within three quarters of the radius of the nearest edge.
int special_check_line_to_face(vector* intp, const vector* p0, const vector* p1, const segment* seg,
                               int side, int face, int nv, fix rad);
// Where the sphere's surface reaches the plane; 0 when it does not within
// the move.
int fvi_line_plane_hit(vector* intp, const vector* plane_pnt, const vector* plane_norm,
                       const vector* p0, const vector* p1, fix rad);
// Bit e set for each edge e of the face that the point lies outside of, in
// the projection on the face's dominant plane; 0 inside.
int fvi_point_edge_mask(const vector* checkp, const side* s, int facenum, int nv,
                        const int* vertex_list);
int fvi_sphere_face_contact(const vector* pnt, const side* s, int facenum, int nv, fix rad,
                            const int* vertex_list);
// Parameters of the closest points of two lines a + u t1 and b + w t2.
// Parallel lines: 0 with both parameters 0.
int fvi_line_line_closest(fix* t1, fix* t2, const vector* a, const vector* u, const vector* b,
                          const vector* w);
fix fvi_determinant3(const matrix* m);
// Distance along p0 -> p1 at which the line enters the sphere, its entry
// point in *intp; 0 when it does not reach it. A start inside the sphere
// gives 1 with *intp = p0.
fix fvi_vector_sphere_hit(vector* intp, const vector* p0, const vector* p1, const vector* center,
                          fix r);
// The same against an object, its size adjusted for the pair (own object
// null: none).
fix fvi_vector_object_hit(vector* intp, const vector* p0, const vector* p1, fix rad,
                          const object* obj, const object* otherobj);

// Texture coordinates (and light when l is not null) at a point of face f
// of the side. A segment outside the mine or a face of no area gives 0s.
void find_hitpoint_uv(fix* u, fix* v, fix* l, const vector* pnt, const segment* seg, int sidenum,
                      int facenum);
// 1 when the side's texture (merged with its overlay) is transparent (colour
// 255) at the point; 0 for a texture outside the table or a picture of no
// size.
int fvi_texture_pixel_clear(const vector* pnt, const segment* seg, int sidenum, int facenum);
// 1 when the sphere touches a side of the mine that leads to no segment,
// walking through the sides it touches. Appends to Fvi_visited; when that
// is full the walk stops and answers 0. Segment -1 is fatal.
int sphere_intersects_wall(const vector* pnt, int segnum, fix rad);
int object_intersects_wall(const object* obj);

// The module's debug line (level 2).
void fvi_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
