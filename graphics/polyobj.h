#pragma once
// The polygon-model interpreter: executes a model's byte code (points,
// flat and textured polygons, separating-plane sorts, rods, submodels and
// glow records) through the 3D drawing operations, and checks a model's
// byte code once when it is loaded.
//
// Byte code comes from files, so model_interp_scan validates every record
// (sizes, offsets, point and texture indices, nesting) before a model is
// ever drawn; the drawing entries trust streams that passed it. Drawing
// writes each textured polygon's light into its stored triples, so the
// check also refuses a stream in which any record it visits overlaps those
// light fields: a stream that passed stays the same at every draw.
#include <cstdint>

#include "graphics/draw3d.h"
#include "graphics/gr.h"
#include "graphics/render3d.h"
#include "support/vecmat.h"

enum model_opcode : uint16_t {
  MODEL_OP_END = 0,
  MODEL_OP_POINTS = 1,
  MODEL_OP_FLAT_POLY = 2,
  MODEL_OP_TEXTURED_POLY = 3,
  MODEL_OP_SORT_NORMAL = 4,
  MODEL_OP_ROD = 5,
  MODEL_OP_SUBMODEL = 6,
  MODEL_OP_POINTS_AT = 7,
  MODEL_OP_GLOW = 8,
};

constexpr int MODEL_INTERP_MAX_VERTICES = DRAW3D_MAX_VERTICES;
// Points a model may define: the size of the point array handed to
// model_interp_set_points.
constexpr int MODEL_INTERP_MAX_POINTS = 1000;
// Entries of an animation-angle array (one per submodel) and of a glow
// array (engine glow, headlight).
constexpr int MODEL_INTERP_MAX_SUBMODELS = 10;
constexpr int MODEL_INTERP_MAX_GLOWS = 2;
// Deepest nesting of sub-streams (sort-normal and submodel records).
constexpr int MODEL_INTERP_MAX_NESTING = 200;

extern point3d* Interp_points;
extern point3d* Interp_point_list[MODEL_INTERP_MAX_VERTICES];
extern int Interp_glow_index;
extern int16_t Interp_highest_texture;
extern const angles Zero_angles;

// The array (of MODEL_INTERP_MAX_POINTS entries) the points are rotated into.
void model_interp_set_points(point3d* points);
// Draws a stream. textures: one bitmap per texture index; anim: one angle
// triple per submodel, or null; glow: MODEL_INTERP_MAX_GLOWS values or null.
// Writes the light into the stored texture triples. Returns 1.
int model_interp_draw(uint8_t* data, bitmap** textures, const angles* anim, fix light,
                      const fix* glow);
// One submodel's stream with its points taken from morph_points.
int model_interp_draw_morphing(uint8_t* data, bitmap** textures, const angles* anim, fix light,
                               const vector* morph_points);
// Checks the size bytes of byte code and finds its highest texture index
// (Interp_highest_texture, -1 for none). With texture_count >= 0, texture
// and rod indices must also be below it. open_instances: the instances the
// caller holds open while the stream is drawn (the object's own at least);
// its submodel records may nest only as deep as the rest of the stack. Any
// fault ends the program with "invalid polygon model\n".
void model_interp_scan(const uint8_t* data, int size, int texture_count = -1,
                       int open_instances = 1);
// A whole model's byte code: the stream at 0, drawn inside the object's
// instance, and the n_entries streams beginning at the byte offsets of
// entries, each drawn alone inside one more instance (a submodel shown by
// itself), checked as by model_interp_scan and together, so that the light
// fields written by drawing any of them overlap no record of any.
// Interp_highest_texture is the stream at 0's. Faults end the program as
// above (an entry outside the data too).
void model_interp_scan_model(const uint8_t* data, int size, const int32_t* entries, int n_entries,
                             int texture_count = -1);
