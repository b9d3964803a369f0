#pragma once
// Polygon models and the model table: a header of up to 10 submodels in a
// tree and a byte-code stream that the model interpreter executes. The base
// set comes from the game-data file.
#include <cstdint>

#include "support/bytes.h"
#include "support/cfile.h"
#include "support/vecmat.h"

inline constexpr int MAX_POLYGON_MODELS = 200;
inline constexpr int MAX_SUBMODELS = 10;
inline constexpr int POLYGON_MODEL_RECORD_SIZE = 734;
inline constexpr uint8_t SUBMODEL_NO_PARENT = 0xff;

struct polygon_model {
  int32_t n_models;
  int32_t model_data_size;
  uint8_t* model_data;                     // owned by the slot
  int32_t submodel_ptrs[MAX_SUBMODELS];    // byte-code offset of each submodel's stream
  vector submodel_offsets[MAX_SUBMODELS];  // position in the parent
  vector submodel_norms[MAX_SUBMODELS];    // plane of each submodel
  vector submodel_pnts[MAX_SUBMODELS];
  fix submodel_rads[MAX_SUBMODELS];
  uint8_t submodel_parents[MAX_SUBMODELS];
  vector submodel_mins[MAX_SUBMODELS];
  vector submodel_maxs[MAX_SUBMODELS];
  vector mins;
  vector maxs;
  fix rad;
  uint8_t n_textures;
  uint16_t first_texture;  // into Object_bitmap_ptrs
  uint8_t simpler_model;   // model number + 1, 0 = none
};

extern polygon_model Polygon_model_table[MAX_POLYGON_MODELS];
extern int Num_polygon_models;

// Num_polygon_models = 0; registers polymodel_free_all at exit.
void polymodel_table_init();
// Reads a model header of the game-data file (734 bytes) field by field; the
// stored byte-code pointer is dropped.
void polymodel_read_header(polygon_model* pm, cfile* fp);
void polymodel_read_header(polygon_model* pm, byte_reader* r);
// Allocates the model's byte code (its data size) and reads it; then checks
// the stream with the interpreter's scan against the model's texture count.
// Byte code that does not fit the rest of the file, or a faulty stream, is
// fatal.
void polymodel_read_data(polygon_model* pm, cfile* fp);
void polymodel_read_data(polygon_model* pm, byte_reader* r);
void polymodel_free(polygon_model* pm);
void polymodel_free_all();

// ---- Models from files, bounds and drawing --------------------------------

struct bitmap;
struct robot_info;
using bitmap_ref = uint16_t;

inline constexpr int POLYMODEL_NAME_SIZE = 13;
// Textures a model may have (its count is a byte).
inline constexpr int POLYMODEL_MAX_TEXTURES = 256;
// Model files (signature "TSPO") of versions 6 to 8.
inline constexpr int POLYMODEL_FILE_MIN_VERSION = 6;
inline constexpr int POLYMODEL_FILE_MAX_VERSION = 8;

// The file name of each slot loaded from a model file (empty otherwise).
extern char Polygon_model_names[MAX_POLYGON_MODELS][POLYMODEL_NAME_SIZE];
// Beyond depth radius x scale x s the s-th simpler model is drawn (the
// detail levels set it).
extern int Simpler_model_threshold_scale;
// The texture list of the model being drawn: each texture's bitmap_ref and
// its Piggy_bitmaps record.
extern bitmap_ref Polymodel_texture_refs[POLYMODEL_MAX_TEXTURES];
extern bitmap* Polymodel_textures[POLYMODEL_MAX_TEXTURES];

// Loads a model file into the next slot with the given textures (texture i
// is Object_bitmaps[Object_bitmap_ptrs[first_texture + i]]); with a robot
// type, its guns and joint poses come from the file too. The byte code must
// use exactly n_textures textures. Returns the slot number; a full table or
// a faulty file is fatal.
int polymodel_load(const char* filename, int n_textures, int first_texture, robot_info* r);
// The reader: the model file into the record (header and byte code).
void polymodel_read_file(polygon_model* pm, const char* filename, robot_info* r);
// What builds a robot's joint poses from a model file's animation frames
// (angles[state][submodel]): the mine's robot_set_joint_angles, which sits
// above the asset store and is registered by the game at start-up. Without
// it the frames are read and dropped.
using joint_angles_builder = void (*)(robot_info* r, const polygon_model* pm,
                                      const angles (*angs)[MAX_SUBMODELS]);
void polymodel_set_joint_angles_hook(joint_angles_builder build);
// Each submodel's box and the model's box from the points that begin each
// submodel's stream.
void polymodel_compute_bounds(polygon_model* pm);
// The model drawn at a depth: the chain of simpler models followed while
// the current model's radius x scale x s (s = 1, 2, ...) is below depth.
int polymodel_simpler_choice(int model_num, fix depth);
// Fills Polymodel_textures with the model's textures (the first
// n_alt_textures from alt_textures when given) and makes them resident
// together, again when the cache was flushed meanwhile.
void polymodel_load_textures(const polygon_model* pm, const bitmap_ref* alt_textures,
                             int n_alt_textures);
// Draws a model placed at the position and orientation. With a submodel
// mask only those submodels are drawn, each about the centre of its box;
// with 0 the whole model, or a simpler one at distance. glow: two light
// values or null; alt_textures: n_alt_textures bitmap_refs that replace the
// model's first textures (the rest stay its own), or null for its own.
void polymodel_draw(const vector* pos, const matrix* orient, const angles* anim_angles,
                    int model_num, uint32_t submodel_mask, fix light, const fix* glow,
                    const bitmap_ref* alt_textures, int n_alt_textures);
// Draws the model into the whole current canvas, turned by the angles, on
// black (the robot pictures of briefings).
void polymodel_draw_picture(int model_num, const angles* orient_angles);
void polymodel_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
