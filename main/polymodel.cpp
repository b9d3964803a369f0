// The model table and the loading of models from the game-data file.
#include "main/polymodel.h"

#include <cstdlib>
#include <cstring>

#include "graphics/polyobj.h"
#include "support/error.h"

// Fills model slots from the game-data file in two steps. The header read stores the byte-code
// size and the texture count, and the data read relies on both, so the header has to come first
// for a slot. The byte code is a malloc block owned by its slot, freed on reload and at program
// exit.
polygon_model Polygon_model_table[MAX_POLYGON_MODELS];
int Num_polygon_models;

namespace {
// atexit adds an entry at every call, so this keeps a repeated table init from registering the
// cleanup twice.
bool Free_registered = false;
}

void polymodel_table_init() {
  Num_polygon_models = 0;
  if (!Free_registered) {
    Free_registered = true;
    std::atexit(polymodel_free_all);
  }
}

void polymodel_read_header(polygon_model* pm, cfile* fp) {
  pm->n_models = cfile_read_int(fp);
  pm->model_data_size = cfile_read_int(fp);
  cfile_read_int(fp);  // the stored byte-code pointer means nothing here
  // The old pointer is dropped without a free, so a slot that still owns byte code has to go
  // through polymodel_free first.
  pm->model_data = nullptr;
  for (int32_t& p : pm->submodel_ptrs) p = cfile_read_int(fp);
  for (vector& v : pm->submodel_offsets) cfile_read_vector(&v, fp);
  for (vector& v : pm->submodel_norms) cfile_read_vector(&v, fp);
  for (vector& v : pm->submodel_pnts) cfile_read_vector(&v, fp);
  for (fix& r : pm->submodel_rads) r = cfile_read_fix(fp);
  for (uint8_t& p : pm->submodel_parents) p = static_cast<uint8_t>(cfile_read_byte(fp));
  for (vector& v : pm->submodel_mins) cfile_read_vector(&v, fp);
  for (vector& v : pm->submodel_maxs) cfile_read_vector(&v, fp);
  cfile_read_vector(&pm->mins, fp);
  cfile_read_vector(&pm->maxs, fp);
  pm->rad = cfile_read_fix(fp);
  pm->n_textures = static_cast<uint8_t>(cfile_read_byte(fp));
  pm->first_texture = static_cast<uint16_t>(cfile_read_short(fp));
  pm->simpler_model = static_cast<uint8_t>(cfile_read_byte(fp));
}

void polymodel_read_data(polygon_model* pm, cfile* fp) {
  polymodel_free(pm);
  // The size is file data, so it is checked before allocating: with 500 bytes left, 501 is
  // refused.
  if (pm->model_data_size <= 0 || pm->model_data_size > cfile_length(fp) - cfile_tell(fp))
    error_fatal("Polygon model byte code of %d bytes does not fit the file", pm->model_data_size);
  pm->model_data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pm->model_data_size)));
  if (!pm->model_data) error_fatal("Not enough memory for a polygon model");
  if (cfile_read(pm->model_data, 1, pm->model_data_size, fp) != pm->model_data_size)
    error_fatal("Polygon model byte code is cut short");
  model_interp_scan(pm->model_data, pm->model_data_size, pm->n_textures);
}

void polymodel_free(polygon_model* pm) {
  // free accepts null, and clearing the pointer makes a second call on the slot harmless.
  std::free(pm->model_data);
  pm->model_data = nullptr;
}

void polymodel_free_all() {
  for (int i = 0; i < Num_polygon_models && i < MAX_POLYGON_MODELS; i++) polymodel_free(&Polygon_model_table[i]);
}
