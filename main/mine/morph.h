#pragma once
// Robot morphing: a robot made by a robot maker (or gated in by a boss)
// materialises. Every point of its model flies from a box around its centre
// (children of a finished submodel: from their own origin) to its place at
// MORPH_RATE; when the last point of the last submodel arrives the object
// gets back the control and movement it had. Up to MAX_MORPH_SLOTS objects
// morph at once.
#include <cstdint>

#include "main/assets/polymodel.h"
#include "main/mine/object.h"
#include "support/fix.h"
#include "support/vecmat.h"

inline constexpr int MAX_MORPH_SLOTS = 5;
inline constexpr int MORPH_MAX_POINTS = 200;
inline constexpr fix MORPH_RATE = 3 * F1_0;

inline constexpr int MORPH_SUBMODEL_WAITING = 0;
inline constexpr int MORPH_SUBMODEL_MORPHING = 1;
inline constexpr int MORPH_SUBMODEL_DONE = 2;

struct morph_slot {
  object* obj;                          // null: free
  vector points[MORPH_MAX_POINTS];      // current place of each model point
  vector velocities[MORPH_MAX_POINTS];  // per second
  fix times[MORPH_MAX_POINTS];          // still to travel, 0 arrived
  int32_t submodel_state[MAX_SUBMODELS];
  int32_t moving_points[MAX_SUBMODELS];
  int32_t first_point[MAX_SUBMODELS];
  int32_t active;  // submodels morphing
  uint8_t saved_control_type;
  uint8_t saved_movement_type;
  decltype(object::mtype) saved_movement;
  int32_t signature;  // the object's when the slot was taken
};

extern morph_slot Morph_slots[MAX_MORPH_SLOTS];

// Every slot free (level start).
void morph_init_all();
// The object starts materialising. Without a free slot, or with a model
// whose points or submodels do not fit the slot, it stays as it was made.
void morph_object_start(object* obj);
// One frame of a morphing object; one without a slot is flagged to die.
void morph_frame(object* obj);
// Draws a morphing object (nothing when its slot is gone).
void morph_draw_object(object* obj);
// The object's slot, or null; during demo playback slot 0 is given to any
// object.
morph_slot* morph_find_slot(const object* obj);
// The box of the submodel's points; 0 when its stream defines none.
int morph_submodel_bounds(const polygon_model* pm, int submodel, vector* min, vector* max);
// Starts the submodel's points: from the box of half-size box_size, or
// from the origin when it is null.
void morph_init_points(morph_slot* slot, const polygon_model* pm, int submodel,
                       const vector* box_size);
void morph_update_points(morph_slot* slot, const polygon_model* pm, int submodel);
void morph_draw_submodel(const polygon_model* pm, int submodel, const angles* anim_angles,
                         fix light, morph_slot* slot);
