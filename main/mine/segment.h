#pragma once
// The mine's geometry: vertices, segments of eight corners and six sides,
// the per-segment extras, and the geometric queries every other part of the
// game uses (centres, faces, normals, the containment test).
//
// Segments, sides and vertices are referred to by number. A side's
// neighbour is a segment number, SEGMENT_NONE (a solid surface) or
// SEGMENT_OUTSIDE (the mine's exit). Normals point into the segment: a point
// behind a face plane lies outside. Nothing here checks numbers against the
// table sizes: the level reader refuses mines whose numbers do not fit.
#include <cstdint>

#include "graphics/draw3d.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_VERTICES = 3600;
inline constexpr int MAX_SEGMENTS = 900;
inline constexpr int MAX_SIDES_PER_SEGMENT = 6;
inline constexpr int MAX_VERTICES_PER_SEGMENT = 8;

inline constexpr int16_t SEGMENT_NONE = -1;
inline constexpr int16_t SEGMENT_OUTSIDE = -2;

inline constexpr uint8_t SIDE_TYPE_QUAD = 1;
inline constexpr uint8_t SIDE_TYPE_TRI_02 = 2;
inline constexpr uint8_t SIDE_TYPE_TRI_13 = 3;

inline constexpr uint8_t SEGMENT_SPECIAL_NONE = 0;
inline constexpr uint8_t SEGMENT_SPECIAL_FUEL = 1;
inline constexpr uint8_t SEGMENT_SPECIAL_REPAIR = 2;
inline constexpr uint8_t SEGMENT_SPECIAL_REACTOR = 3;
inline constexpr uint8_t SEGMENT_SPECIAL_ROBOT_MAKER = 4;

inline constexpr uint8_t AMBIENT_WATER = 0x01;
inline constexpr uint8_t AMBIENT_LAVA = 0x02;

// What can pass a side (side_pass_flags, wall_doorway_flags).
inline constexpr int PASS_FLAG_FLY = 1;
inline constexpr int PASS_FLAG_DRAW = 2;
inline constexpr int PASS_FLAG_SEE_PAST = 4;
inline constexpr int PASS_FLAG_EXIT = 8;
inline constexpr int PASS_FLAG_CLOAKED = 16;

// A point closer than this to a face plane (fix units) counts as on it.
inline constexpr fix PLANE_TOLERANCE = 250;

// Low 14 bits of an overlay word: the texture (0 none); top 2 bits: its
// rotation in quarter turns.
inline constexpr uint16_t OVERLAY_TEXTURE_MASK = 0x3fff;
inline constexpr uint16_t OVERLAY_ROTATION_MASK = 0xc000;

struct side {
  uint8_t type;       // SIDE_TYPE_*
  int16_t wall;       // into Wall_table, -1 none
  int16_t texture;    // base texture, into Texture_info
  uint16_t overlay;   // overlay word
  uvl corners[4];     // texture coordinates and static light of each corner
  vector normals[2];  // of face 0 and face 1; a quad holds one normal twice
};

struct segment {
  side sides[MAX_SIDES_PER_SEGMENT];
  int16_t children[MAX_SIDES_PER_SEGMENT];  // neighbour per side
  int16_t verts[MAX_VERTICES_PER_SEGMENT];  // into Mine_vertices
  int32_t objects;                          // first object inside, -1 none
};

// Also the 8-byte record of level files (special, maker, station, ambient,
// static light).
struct segment_extra {
  uint8_t special;  // SEGMENT_SPECIAL_*
  int8_t maker;     // into Robot_maker_table, -1 none
  uint8_t station;  // into Station_table
  uint8_t ambient;  // AMBIENT_* flags
  fix static_light;
};

// Result of the containment test.
struct segment_masks {
  uint16_t face_mask;   // bit 2s + f: the sphere reaches behind face f of side s
  uint8_t side_mask;    // bit s: the sphere reaches behind side s
  uint8_t center_mask;  // bit s: the centre lies behind side s; 0 = inside
};

extern vector Mine_vertices[MAX_VERTICES];
extern int Num_vertices;
extern int Highest_vertex_index;
extern segment Segment_table[MAX_SEGMENTS];
extern segment_extra Segment_extras[MAX_SEGMENTS];
extern int Num_segments;
extern int Highest_segment_index;

// Corners (0..7 of a segment's vertex list) of each side in winding order.
extern const int8_t Side_corner_indices[MAX_SIDES_PER_SEGMENT][4];
// The side across the segment.
extern const int8_t Opposite_side[MAX_SIDES_PER_SEGMENT];

inline int segment_number(const segment* seg) { return static_cast<int>(seg - Segment_table); }
inline int side_overlay_texture(const side* s) { return s->overlay & OVERLAY_TEXTURE_MASK; }

void side_center_point(vector* out, const segment* seg, int sidenum);
void segment_center_point(vector* out, const segment* seg);
// The first side of b (0..5) whose neighbour is a, else -1.
int find_connecting_side(const segment* a, const segment* b);
// PASS_FLAG bits: no neighbour DRAW, the outside EXIT, a neighbour without a
// wall FLY | SEE_PAST, a wall wall_doorway_flags.
int side_pass_flags(const segment* seg, int sidenum);
// The side's corner vertex numbers, corner 0 to 3.
void side_vertex_numbers(int16_t out[4], int segnum, int sidenum);
// 1 or 2; a corrupt side type is fatal.
int side_num_faces(const side* s);
// The faces as side corners (0..3): face f occupies entries 3f..3f+2 (a
// quad: 0..3). A corrupt side type is fatal.
void side_face_corner_lists(int* num_faces, int corners[6], int segnum, int sidenum);
// The same as mine vertex numbers; the caller's place goes into the fatal
// message of a corrupt side type.
void side_face_vertex_lists(int* num_faces, int verts[6], int segnum, int sidenum,
                            const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Which side planes the sphere (radius 0: the point) reaches behind.
// Segment -1 is fatal.
void get_seg_masks(segment_masks* out, const vector* point, int segnum, fix radius,
                   const char* file = __builtin_FILE(), int line = __builtin_LINE());
// The centre mask, and in dist[s] for each side whose bit is set how far
// (negative) the point lies behind it. Segment -1 is fatal.
int get_seg_dists(const vector* point, int segnum, fix dist[MAX_SIDES_PER_SEGMENT]);
// Decides the side's type (flat quad or two triangles) and its normals.
void side_make_faces(segment* seg, int sidenum);
// side_make_faces; the textures stay as they are.
void side_validate(segment* seg, int sidenum);
// side_validate for every side of segments 0..Highest_segment_index. Returns
// the number of sides with a face of no area (a zero normal, which would
// leave every point inside): the level reader refuses such a mine.
int segments_validate_all();
// 1 when a face of the side has a zero normal.
int side_has_degenerate_face(const side* s);
