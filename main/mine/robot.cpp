// Robots' gun points and joint poses.
#include "main/mine/robot.h"

#include <cstdarg>

#include "support/console.h"
#include "support/error.h"

// Turns a robot's joint angles into the world position of a gun, and builds and looks up the
// stored joint poses of each robot type. robot_set_joint_angles appends poses to the shared
// Robot_joints array and records each run's offset and count in the type. robot_anim_state_joints
// later hands such a run back, so it has nothing to return for a type before it has been built.
// Gun positions don't use those runs: they come from the object's own current angles.
void robot_gun_log(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  console_debug_v(format, ap);
  va_end(ap);
}

void robot_gun_point(vector* out, const object* robot, int gun) {
  if (robot->id >= Num_robot_types) {
    *out = robot->pos;
    return;
  }
  // The id must be checked before this lookup, since it indexes the table directly.
  const robot_info* r = &Robot_info[robot->id];
  if (r->n_guns <= 0) {
    *out = robot->pos;
    return;
  }
  if (gun >= r->n_guns) robot_gun_log("Bashing gun num %d to 0.\n", gun);
  // A negative gun number also becomes 0, but without the debug line.
  if (gun < 0 || gun >= r->n_guns) gun = 0;
  const int model = robot->rtype.pobj_info.model_num;
  const polygon_model* pm =
      model >= 0 && model < Num_polygon_models ? &Polygon_model_table[model] : nullptr;
  vector p = r->gun_points[gun];
  // p starts in the gun submodel's own frame. Each pass turns it by that submodel's angles and
  // adds its offset, giving p in the parent's frame, until submodel 0 is reached.
  int m = r->gun_submodels[gun];
  // Up through the turned submodels; a walk longer than the tree is a loop.
  for (int steps = 0; pm && m != 0 && m < pm->n_models && steps < MAX_SUBMODELS; steps++) {
    matrix turn;
    angles_to_matrix(&turn, &robot->rtype.pobj_info.anim_angles[m]);
    matrix_transpose(&turn);
    vector turned;
    vec_rotate(&turned, &p, &turn);
    vec_add(&p, &turned, &pm->submodel_offsets[m]);
    m = pm->submodel_parents[m];
  }
  // The root has no joint angles applied; the object's orientation and position take p from model
  // space to the world.
  matrix orient = robot->orient;
  matrix_transpose(&orient);
  vector placed;
  vec_rotate(&placed, &p, &orient);
  vec_add(out, &placed, &robot->pos);
}

int robot_anim_state_joints(const robot_joint** out, int robot_type, int group, int state) {
  *out = Robot_joints;
  // group may equal MAX_GUNS, because the body group's number is the gun count.
  if (robot_type < 0 || robot_type >= Num_robot_types || group < 0 || group > MAX_GUNS ||
      state < 0 || state >= N_ANIM_STATES)
    return 0;
  const joint_list& list = Robot_info[robot_type].anim_states[group][state];
  if (list.offset < 0 || list.n_joints < 0 || list.offset + list.n_joints > Num_robot_joints)
    return 0;
  *out = &Robot_joints[list.offset];
  return list.n_joints;
}

void robot_set_joint_angles(robot_info* r, const polygon_model* pm,
                            const angles (*angs)[MAX_SUBMODELS]) {
  const int n_models = pm->n_models < MAX_SUBMODELS ? pm->n_models : MAX_SUBMODELS;
  const int n_guns = r->n_guns < 0 ? 0 : r->n_guns > MAX_GUNS ? MAX_GUNS : r->n_guns;
  int owner[MAX_SUBMODELS];
  for (int m = 0; m < n_models; m++) owner[m] = n_guns;
  // -1 matches no group, so the root never gets a pose.
  owner[0] = -1;
  for (int g = 0; g < n_guns; g++) {
    // Up the tree to the root; a walk longer than the tree is a cycle.
    int m = r->gun_submodels[g];
    for (int steps = 0; m != 0 && m < n_models && steps < MAX_SUBMODELS; steps++) {
      // Where two guns share a submodel, the higher-numbered gun takes it, as it writes last.
      owner[m] = g;
      m = pm->submodel_parents[m];
    }
  }
  // Each submodel but the root has exactly one owner, so 10 submodels need 9 poses per state.
  const int needed = n_models > 1 ? (n_models - 1) * N_ANIM_STATES : 0;
  if (Num_robot_joints + needed > MAX_ROBOT_JOINTS)
    error_fatal("Too many robot joint poses (more than %d)", MAX_ROBOT_JOINTS);
  for (int g = 0; g <= n_guns; g++) {
    for (int s = 0; s < N_ANIM_STATES; s++) {
      joint_list& list = r->anim_states[g][s];
      list.n_joints = 0;
      // The loops below append without a gap, so offset and count are enough to describe the run.
      list.offset = static_cast<int16_t>(Num_robot_joints);
      for (int m = 0; m < n_models; m++) {
        if (owner[m] != g) continue;
        Robot_joints[Num_robot_joints].jointnum = static_cast<int16_t>(m);
        Robot_joints[Num_robot_joints].pose = angs[s][m];
        Num_robot_joints++;
        list.n_joints++;
      }
    }
  }
}
