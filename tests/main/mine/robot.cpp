// Robot gun points through turned submodels, and joint pose lookup.
#include "main/mine/robot.h"

#include <gtest/gtest.h>

#include "main/mine/gameseg.h"
#include "mine_builder.h"
#include "model_fixture.h"
#include "object_fixture.h"

namespace {

using modelfix::v;

constexpr int MODEL = 8;

class GunPoints : public objfix::ObjectTableTest {
 protected:
  modelfix::Model model;
  object* robot = nullptr;
  void SetUp() override {
    minebuild::corridor(2).install();
    objects_init();
    // Body, an arm 5 to its right, a barrel 3 ahead on the arm; the gun at
    // the barrel's end, 1 further.
    model.install(MODEL, {{-1, {0, 0, 0}, {v(0, 0, 0)}},
                          {0, v(5, 0, 0), {v(0, 0, 0)}},
                          {1, v(0, 0, 3), {v(0, 0, 0)}}});
    Num_robot_types = 2;
    for (int t = 0; t < 2; t++) {
      Robot_info[t] = robot_info{};
      Robot_info[t].model_num = MODEL;
    }
    Robot_info[0].n_guns = 2;
    Robot_info[0].gun_points[0] = v(0, 0, 1);
    Robot_info[0].gun_submodels[0] = 2;
    Robot_info[0].gun_points[1] = v(1, 2, 3);
    Robot_info[0].gun_submodels[1] = 0;
    vector p;
    segment_center_point(&p, &Segment_table[0]);
    robot = &Object_table[object_create(OBJECT_TYPE_ROBOT, 0, 0, &p, nullptr, F1_0, 0, 0,
                                        RENDER_TYPE_MODEL)];
    robot->rtype.pobj_info.model_num = MODEL;
  }
  void TearDown() override {
    modelfix::Model::uninstall(MODEL);
    objfix::ObjectTableTest::TearDown();
  }
  vector gun(int g) {
    vector out;
    robot_gun_point(&out, robot, g);
    vec_sub(&out, &out, &robot->pos);
    return out;
  }
};

void expect_near(const vector& a, const vector& b) {
  EXPECT_NEAR(a.x, b.x, 16);
  EXPECT_NEAR(a.y, b.y, 16);
  EXPECT_NEAR(a.z, b.z, 16);
}

TEST_F(GunPoints, TheChainOfSubmodelsAndTheirAnglesPlaceTheGun) {
  expect_near(gun(0), v(5, 0, 4));
  // The arm turned a quarter about its vertical axis: the barrel and gun
  // swing with it, 4 along the arm's turned forward.
  robot->rtype.pobj_info.anim_angles[1] = {0, 0, 0x4000};
  matrix turned;
  angles_to_matrix(&turned, &robot->rtype.pobj_info.anim_angles[1]);
  vector along;
  vec_copy_scale(&along, &turned.forward, 4 * F1_0);
  vector want = v(5, 0, 0);
  vec_add_to(&want, &along);
  expect_near(gun(0), want);
  EXPECT_NE(want.x, 5 * F1_0) << "the turn moved it";
  // The robot's own orientation last: turned to face +x.
  robot->rtype.pobj_info.anim_angles[1] = {0, 0, 0};
  robot->orient = {{0, 0, -F1_0}, {0, F1_0, 0}, {F1_0, 0, 0}};
  expect_near(gun(0), v(4, 0, -5));
  // A gun on the root: the object's orientation and position alone.
  robot->orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
  expect_near(gun(1), v(1, 2, 3));
}

TEST_F(GunPoints, StrangeGunNumbersGunlessRobotsAndLoopsInTheTree) {
  expect_near(gun(5), gun(0));
  expect_near(gun(-3), gun(0));
  robot->id = 1;  // no guns: its centre
  expect_near(gun(0), v(0, 0, 0));
  robot->id = 0;
  // 1 and 2 each other's parent: the walk up the tree ends after as many
  // steps as a model has submodels, through 2 and 1 by turns, each adding
  // its offset to the gun point (0, 0, 1).
  Polygon_model_table[MODEL].submodel_parents[1] = 2;
  vector want = v(0, 0, 1);
  for (int step = 0; step < MAX_SUBMODELS; step++)
    vec_add_to(&want, step % 2 == 0 ? &Polygon_model_table[MODEL].submodel_offsets[2]
                                    : &Polygon_model_table[MODEL].submodel_offsets[1]);
  expect_near(gun(0), want);
}

TEST(RobotJointPoses, LookupByGroupAndState) {
  Num_robot_types = 1;
  Robot_info[0] = robot_info{};
  Num_robot_joints = 10;
  Robot_joints[6] = {3, {1, 2, 3}};
  Robot_info[0].anim_states[1][4] = {2, 5};
  const robot_joint* j = nullptr;
  EXPECT_EQ(robot_anim_state_joints(&j, 0, 1, 4), 2);
  EXPECT_EQ(j[1].jointnum, 3);
  EXPECT_EQ(robot_anim_state_joints(&j, 0, MAX_GUNS + 1, 0), 0);
  EXPECT_EQ(robot_anim_state_joints(&j, 0, 0, N_ANIM_STATES), 0);
  EXPECT_EQ(robot_anim_state_joints(&j, 1, 0, 0), 0);
  Robot_info[0].anim_states[0][0] = {3, 9};  // past the poses
  EXPECT_EQ(robot_anim_state_joints(&j, 0, 0, 0), 0);
  Num_robot_joints = 0;
}

}  // namespace
