#pragma once
// Robots' gun points and joint poses: where a robot's gun lies in the world
// through its turned submodels, and the animation states of a robot type
// built from a model's animation frames.
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/mine/object.h"

// The world position of the robot's gun `gun` through its current joint
// angles. A gun number outside the type's guns is gun 0; a robot type
// without guns fires from its centre.
void robot_gun_point(vector* out, const object* robot, int gun);
// The joint poses of joint group `group` (a gun, or the gun count for the
// body) of the robot type in animation state `state`: *out points at the
// first, the count is returned (0 for a group or state outside the tables).
int robot_anim_state_joints(const robot_joint** out, int robot_type, int group, int state);
// Builds the robot type's animation states from angles[state][submodel]:
// each gun owns the submodels from its own up to (not including) the root,
// the body group (number gun count) owns the rest but the root; every state
// of every group appends one pose per owned submodel to Robot_joints.
// Poses that do not all fit in Robot_joints are fatal, before any is added.
void robot_set_joint_angles(robot_info* r, const polygon_model* pm,
                            const angles (*angs)[MAX_SUBMODELS]);
// The module's debug line (level 2).
void robot_gun_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
