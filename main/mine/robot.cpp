// Robots' gun points and joint poses.
#include "main/mine/robot.h"

#include "support/error.h"

void robot_set_joint_angles(robot_info* r, const polygon_model* pm, const angles (*angs)[MAX_SUBMODELS]) {
  const int n_models = pm->n_models < MAX_SUBMODELS ? pm->n_models : MAX_SUBMODELS;
  const int n_guns = r->n_guns < 0 ? 0 : r->n_guns > MAX_GUNS ? MAX_GUNS : r->n_guns;
  int owner[MAX_SUBMODELS];
  for (int m = 0; m < n_models; m++) owner[m] = n_guns;
  owner[0] = -1;
  for (int g = 0; g < n_guns; g++) {
    // Up the tree to the root; a walk longer than the tree is a cycle.
    int m = r->gun_submodels[g];
    for (int steps = 0; m != 0 && m < n_models && steps < MAX_SUBMODELS; steps++) {
      owner[m] = g;
      m = pm->submodel_parents[m];
    }
  }
  for (int g = 0; g <= n_guns; g++) {
    for (int s = 0; s < N_ANIM_STATES; s++) {
      joint_list& list = r->anim_states[g][s];
      list.n_joints = 0;
      list.offset = static_cast<int16_t>(Num_robot_joints);
      for (int m = 0; m < n_models; m++) {
        if (owner[m] != g) continue;
        if (Num_robot_joints >= MAX_ROBOT_JOINTS) error_fatal("Too many robot joint poses (more than %d)", MAX_ROBOT_JOINTS);
        Robot_joints[Num_robot_joints].jointnum = static_cast<int16_t>(m);
        Robot_joints[Num_robot_joints].pose = angs[s][m];
        Num_robot_joints++;
        list.n_joints++;
      }
    }
  }
}
