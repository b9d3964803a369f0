#pragma once
// Robots' gun points and joint poses: the animation states of a robot type
// built from a model's animation frames.
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"

// Builds the robot type's animation states from angles[state][submodel]:
// each gun owns the submodels from its own up to (not including) the root,
// the body group (number gun count) owns the rest but the root; every state
// of every group appends one pose per owned submodel to Robot_joints.
// Running out of Robot_joints is fatal.
void robot_set_joint_angles(robot_info* r, const polygon_model* pm,
                            const angles (*angs)[MAX_SUBMODELS]);
