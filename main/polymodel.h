#pragma once
// Polygon models and the model table: a header of up to 10 submodels in a
// tree and a byte-code stream that the model interpreter executes. The base
// set comes from the game-data file.
#include <cstdint>

#include "support/cfile.h"
#include "support/vecmat.h"

inline constexpr int MAX_POLYGON_MODELS = 200;
inline constexpr int MAX_SUBMODELS = 10;
inline constexpr int POLYGON_MODEL_RECORD_SIZE = 734;
inline constexpr uint8_t SUBMODEL_NO_PARENT = 0xff;

struct polygon_model {
  int32_t n_models;
  int32_t model_data_size;
  uint8_t* model_data;  // owned by the slot
  int32_t submodel_ptrs[MAX_SUBMODELS];       // byte-code offset of each submodel's stream
  vector submodel_offsets[MAX_SUBMODELS];     // position in the parent
  vector submodel_norms[MAX_SUBMODELS];       // plane of each submodel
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
// Allocates the model's byte code (its data size) and reads it; then checks
// the stream with the interpreter's scan against the model's texture count.
void polymodel_read_data(polygon_model* pm, cfile* fp);
void polymodel_free(polygon_model* pm);
void polymodel_free_all();
