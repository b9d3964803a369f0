// Robot morphing.
#include "main/mine/morph.h"

#include <cstdlib>

#include "graphics/draw3d.h"
#include "graphics/polyobj.h"
#include "graphics/render3d.h"
#include "main/game/gametime.h"
#include "main/menus/demo.h"
#include "main/mine/dynlight.h"

// Makes a robot appear by moving the points of its model from a small box or the centre to their
// places, one generation of submodels after another. morph_object_start claims a slot, saves the
// object's control and movement in it and sets the root submodel going; morph_frame moves the
// points, starts the children of a finished submodel and at the end gives the object its saved
// state back. morph_draw_object draws from the slot's points in place of the model's own. Slots
// are tied to an object by pointer and signature together.
morph_slot Morph_slots[MAX_MORPH_SLOTS];

namespace {

// The rotation given to a morphing object, in place of its own until the morph ends.
constexpr vector MORPH_SPIN = {F1_0 / 4, F1_0 / 8, F1_0 / 16};

point3d Morph_draw_points[MODEL_INTERP_MAX_POINTS];

// The point definition that begins a submodel's stream.
struct point_list {
  int first;  // model point number of the first point
  int count;
  const uint8_t* data;  // count vectors of 12 bytes
};

// Finds the points at the start of a submodel's stream. The short form has its count at byte 2 and
// vectors from byte 4, numbered from 0; the long form adds the first point number at byte 4 and
// has its vectors from byte 8. False if the stream starts otherwise or the points would run past
// the model data.
bool points_of(const polygon_model* pm, int submodel, point_list* out) {
  if (!pm->model_data || submodel < 0 || submodel >= pm->n_models) return false;
  const int at = pm->submodel_ptrs[submodel];
  if (at < 0 || at + 4 > pm->model_data_size) return false;
  const uint8_t* p = pm->model_data + at;
  const uint16_t op = byte_load_u16(p);
  if (op == MODEL_OP_POINTS) {
    *out = {0, byte_load_s16(p + 2), p + 4};
  } else if (op == MODEL_OP_POINTS_AT && at + 8 <= pm->model_data_size) {
    *out = {byte_load_s16(p + 4), byte_load_s16(p + 2), p + 8};
  } else {
    return false;
  }
  return out->first >= 0 && out->count >= 0 &&
         out->data + 12 * out->count <= pm->model_data + pm->model_data_size;
}

vector point_at(const point_list& l, int i) {
  const uint8_t* v = l.data + 12 * i;
  return {byte_load_s32(v), byte_load_s32(v + 4), byte_load_s32(v + 8)};
}

// Every submodel's points fit the slot's tables.
bool model_fits(const polygon_model* pm) {
  if (pm->n_models < 1 || pm->n_models > MAX_SUBMODELS) return false;
  for (int i = 0; i < pm->n_models; i++) {
    point_list l;
    if (!points_of(pm, i, &l) || l.first + l.count > MORPH_MAX_POINTS) return false;
  }
  return true;
}

// A slot counts as free once its object is gone or its place has been reused under another
// signature, so an object that dies while morphing needs no cleanup here.
bool slot_taken(const morph_slot& s) {
  return s.obj && s.obj->type != OBJECT_TYPE_NONE && s.obj->signature == s.signature;
}

const polygon_model* model_of(const object* obj) {
  const int m = obj->rtype.pobj_info.model_num;
  return m >= 0 && m < Num_polygon_models ? &Polygon_model_table[m] : nullptr;
}

}  // namespace

void morph_init_all() {
  for (morph_slot& s : Morph_slots) s.obj = nullptr;
}

morph_slot* morph_find_slot(const object* obj) {
  // Playback uses slot 0 for whichever object is asked about and binds it on the spot, so the
  // result is not null then.
  if (Demo_state == DEMO_STATE_PLAYBACK) {
    Morph_slots[0].obj = const_cast<object*>(obj);
    Morph_slots[0].signature = obj->signature;
    return &Morph_slots[0];
  }
  for (morph_slot& s : Morph_slots)
    if (s.obj == obj && s.signature == obj->signature) return &s;
  return nullptr;
}

// Without points it returns 0 and leaves both corners at the origin, which callers may use as an
// empty box.
int morph_submodel_bounds(const polygon_model* pm, int submodel, vector* min, vector* max) {
  point_list l;
  *min = *max = vector{0, 0, 0};
  if (!points_of(pm, submodel, &l) || l.count == 0) return 0;
  *min = *max = point_at(l, 0);
  for (int i = 1; i < l.count; i++) {
    const vector p = point_at(l, i);
    if (p.x < min->x) min->x = p.x;
    if (p.y < min->y) min->y = p.y;
    if (p.z < min->z) min->z = p.z;
    if (p.x > max->x) max->x = p.x;
    if (p.y > max->y) max->y = p.y;
    if (p.z > max->z) max->z = p.z;
  }
  return 1;
}

void morph_init_points(morph_slot* slot, const polygon_model* pm, int submodel,
                       const vector* box_size) {
  point_list l;
  // Set before the early return: a submodel without readable points then has none moving and is
  // finished at its first update.
  slot->moving_points[submodel] = 0;
  if (!points_of(pm, submodel, &l)) return;
  slot->first_point[submodel] = l.first;
  for (int i = 0; i < l.count; i++) {
    const int n = l.first + i;
    const vector p = point_at(l, i);
    fix k = 0;
    if (box_size) {
      // The point is pushed out onto the box along its own direction: the
      // nearest face it reaches. An axis whose half-size is not below half
      // the coordinate (the integer part against the raw value) does not
      // limit it.
      fix best = 0x7fffffff;
      const fix comps[3] = {p.x, p.y, p.z};
      const fix sizes[3] = {box_size->x, box_size->y, box_size->z};
      for (int a = 0; a < 3; a++) {
        if (comps[a] == 0 || f2i(sizes[a]) >= std::abs(comps[a]) / 2) continue;
        // With half-sizes of 2.0, the point (4.0, 1.0, 0) gets 0.5 from x and 2.0 from y, while z
        // is skipped. The smaller wins, so it starts at (2.0, 0.5, 0).
        const fix t = fix_div(sizes[a], std::abs(comps[a]));
        if (t < best) best = t;
      }
      k = best == 0x7fffffff ? 0 : best;
    }
    // Without a box, or when no axis limits the point, k is 0 and the point starts at the
    // submodel's origin.
    vec_copy_scale(&slot->points[n], &p, k);
    vector dir;
    const fix distance = vec_normalized_dir_quick(&dir, &p, &slot->points[n]);
    // Time is distance over rate and velocity is direction times rate, so the point arrives as its
    // time runs out.
    slot->times[n] = fix_div(distance, MORPH_RATE);
    // A point that starts in its place gets time 0 and is not counted; morph_update_points skips
    // it by the same test, which keeps the count right.
    if (slot->times[n] > 0) slot->moving_points[submodel]++;
    vec_copy_scale(&slot->velocities[n], &dir, MORPH_RATE);
  }
}

void morph_update_points(morph_slot* slot, const polygon_model* pm, int submodel) {
  point_list l;
  if (!points_of(pm, submodel, &l)) return;
  for (int i = 0; i < l.count; i++) {
    const int n = l.first + i;
    if (slot->times[n] <= 0) continue;
    slot->times[n] -= Last_frame_time;
    if (slot->times[n] > 0) {
      vec_scale_add_to(&slot->points[n], &slot->velocities[n], Last_frame_time);
    } else {
      // Sets the exact model position on arrival, which removes the error gathered from the quick
      // distance and the frame steps.
      slot->points[n] = point_at(l, i);
      slot->times[n] = 0;
      slot->moving_points[submodel]--;
    }
  }
}

// With no free slot or a model that does not fit, the object is left unchanged and simply does not
// morph.
void morph_object_start(object* obj) {
  morph_slot* slot = nullptr;
  for (morph_slot& s : Morph_slots)
    if (!slot_taken(s)) {
      slot = &s;
      break;
    }
  if (!slot) return;
  const polygon_model* pm = model_of(obj);
  if (!pm || !model_fits(pm)) return;

  slot->obj = obj;
  slot->signature = obj->signature;
  slot->saved_control_type = obj->control_type;
  slot->saved_movement_type = obj->movement_type;
  // Must be saved before the spin is written into mtype below, or the object's own movement data
  // would be lost.
  slot->saved_movement = obj->mtype;
  obj->control_type = CONTROL_TYPE_MORPH;
  obj->render_type = RENDER_TYPE_MORPH;
  obj->movement_type = MOVEMENT_TYPE_PHYSICS;
  obj->mtype.phys_info.rotvel = MORPH_SPIN;

  vector min, max;
  morph_submodel_bounds(pm, 0, &min, &max);
  // Per axis, half of the larger reach from the centre: x from -6.0 to 4.0 gives 6.0 / 2 = 3.0.
  const vector box = {(-min.x > max.x ? -min.x : max.x) / 2, (-min.y > max.y ? -min.y : max.y) / 2,
                      (-min.z > max.z ? -min.z : max.z) / 2};
  for (fix& t : slot->times) t = 0;
  for (int i = 0; i < MAX_SUBMODELS; i++) slot->submodel_state[i] = MORPH_SUBMODEL_WAITING;
  slot->submodel_state[0] = MORPH_SUBMODEL_MORPHING;
  // Counts the submodels in the MORPHING state; morph_frame ends the morph when it comes to 0.
  slot->active = 1;
  morph_init_points(slot, pm, 0, &box);
}

void morph_frame(object* obj) {
  morph_slot* slot = morph_find_slot(obj);
  const polygon_model* pm = model_of(obj);
  if (!slot || !pm) {
    // The state to give back is kept in the slot, so an object without one could not finish its
    // morph and is removed.
    obj->flags |= OBJECT_FLAG_SHOULD_DIE;
    return;
  }
  const int n_models = pm->n_models < MAX_SUBMODELS ? pm->n_models : MAX_SUBMODELS;
  for (int i = 0; i < n_models; i++) {
    if (slot->submodel_state[i] != MORPH_SUBMODEL_MORPHING) continue;
    morph_update_points(slot, pm, i);
    if (slot->moving_points[i] != 0) continue;
    slot->submodel_state[i] = MORPH_SUBMODEL_DONE;
    slot->active--;
    for (int c = 0; c < n_models; c++) {
      // Submodel 0 is the root and is not started again, whatever its parent entry says.
      if (c == 0 || pm->submodel_parents[c] != i) continue;
      morph_init_points(slot, pm, c, nullptr);
      // A child numbered above its parent is reached by the outer loop in this same frame; a lower
      // one first moves in the next.
      slot->submodel_state[c] = MORPH_SUBMODEL_MORPHING;
      slot->active++;
    }
  }
  if (slot->active == 0) {
    obj->control_type = slot->saved_control_type;
    obj->movement_type = slot->saved_movement_type;
    obj->render_type = RENDER_TYPE_MODEL;
    // Brings back the whole movement data, which also ends the spin.
    obj->mtype = slot->saved_movement;
    slot->obj = nullptr;
  }
}

void morph_draw_submodel(const polygon_model* pm, int submodel, const angles* anim_angles,
                         fix light, morph_slot* slot) {
  int order[MAX_SUBMODELS], n = 0;
  order[n++] = submodel;
  for (int j = 0; j < pm->n_models && j < MAX_SUBMODELS; j++) {
    // A waiting submodel has no points set up in the slot yet, so it is left out until its parent
    // is done.
    if (j == 0 || slot->submodel_state[j] == MORPH_SUBMODEL_WAITING ||
        pm->submodel_parents[j] != submodel)
      continue;
    // Children that pass the facing test go to the front of the order, the others to the back. If
    // 1 and 3 pass and 2 does not, the order under submodel 0 ends as 3, 1, 0, 2. The root is not
    // added as a child, so the list holds at most MAX_SUBMODELS entries.
    if (draw3d_check_facing(&pm->submodel_pnts[j], &pm->submodel_norms[j])) {
      for (int k = n; k > 0; k--) order[k] = order[k - 1];
      order[0] = j;
      n++;
    } else {
      order[n++] = j;
    }
  }
  for (int k = 0; k < n; k++) {
    const int m = order[k];
    if (m == submodel) {
      // first_point was set by morph_init_points and leads to this submodel's part of the slot's
      // shared point table.
      model_interp_draw_morphing(pm->model_data + pm->submodel_ptrs[m], Polymodel_textures,
                                 anim_angles, light, &slot->points[slot->first_point[m]]);
    } else if (Instance_depth + 1 < INSTANCE_STACK_DEPTH) {
      // A tree deeper than the instance stack is drawn as far as it holds.
      matrix orient;
      angles_to_matrix(&orient, &anim_angles[m]);
      render3d_instance_push(&pm->submodel_offsets[m], &orient);
      morph_draw_submodel(pm, m, anim_angles, light, slot);
      render3d_instance_pop();
    }
  }
}

void morph_draw_object(object* obj) {
  morph_slot* slot = morph_find_slot(obj);
  const polygon_model* pm = model_of(obj);
  if (!slot || !pm || !pm->model_data) return;
  const fix light = object_draw_light(obj, nullptr);
  polymodel_load_textures(pm, nullptr, 0);
  render3d_instance_push(&obj->pos, &obj->orient);
  model_interp_set_points(Morph_draw_points);
  morph_draw_submodel(pm, 0, obj->rtype.pobj_info.anim_angles, light, slot);
  render3d_instance_pop();
  // Records the slot by its index in Morph_slots.
  if (Demo_state == DEMO_STATE_RECORDING)
    demo_record_morph_frame(static_cast<int>(slot - Morph_slots));
}
