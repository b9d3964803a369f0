// Morphing: the box the points start on, the order of submodels, the
// restore of the object's control and movement, the five slots, and models
// that do not fit.
#include "main/mine/morph.h"

#include <gtest/gtest.h>

#include <cstring>

#include "main/game/gametime.h"
#include "main/menus/demo.h"
#include "main/mine/gameseg.h"
#include "mine_builder.h"
#include "model_fixture.h"
#include "object_fixture.h"

namespace {

using modelfix::v;

constexpr int MODEL = 7;

class Morphing : public objfix::ObjectTableTest {
 protected:
  modelfix::Model model;
  void SetUp() override {
    minebuild::corridor(3).install();
    objects_init();
    morph_init_all();
    Demo_state = DEMO_STATE_NONE;
    // The root's box reaches (-4..4, -2..2, 0..6): half-sizes 2, 1 and 3.
    model.install(MODEL, {{-1, {0, 0, 0}, {v(4, 0, 0), v(0, 2, 0), v(-4, -2, 6)}},
                          {0, v(0, 0, 6), {v(0, 0, 3), v(0, 0, 1.5)}}});
    Last_frame_time = F1_0 / 10;
  }
  void TearDown() override {
    modelfix::Model::uninstall(MODEL);
    objfix::ObjectTableTest::TearDown();
  }
  object* robot() {
    vector p;
    segment_center_point(&p, &Segment_table[1]);
    const int n = object_create(OBJECT_TYPE_ROBOT, 0, 1, &p, nullptr, F1_0, CONTROL_TYPE_AI,
                                MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_MODEL);
    object* o = &Object_table[n];
    o->rtype.pobj_info.model_num = MODEL;
    o->mtype.phys_info.mass = 4 * F1_0;
    o->mtype.phys_info.drag = F1_0 / 3;
    o->mtype.phys_info.velocity = {7, 8, 9};
    o->mtype.phys_info.flags = PHYSICS_FLAG_LEVELLING;
    return o;
  }
};

TEST_F(Morphing, PointsStartOnTheBoxAndFlyInAtTheMorphRate) {
  object* o = robot();
  morph_object_start(o);
  const morph_slot* s = morph_find_slot(o);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(o->control_type, CONTROL_TYPE_MORPH);
  EXPECT_EQ(o->render_type, RENDER_TYPE_MORPH);
  EXPECT_EQ(o->mtype.phys_info.rotvel.x, F1_0 / 4);
  EXPECT_EQ(o->mtype.phys_info.rotvel.z, F1_0 / 16);
  // Each point pushed onto the nearest face of the box along its way.
  const vector want[] = {v(2, 0, 0), v(0, 1, 0), v(-2, -1, 3)};
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(s->points[i].x, want[i].x, 2) << i;
    EXPECT_NEAR(s->points[i].y, want[i].y, 2) << i;
    EXPECT_NEAR(s->points[i].z, want[i].z, 2) << i;
  }
  EXPECT_NEAR(s->times[0], fix_div(2 * F1_0, MORPH_RATE), 200);
  EXPECT_EQ(s->moving_points[0], 3);
  EXPECT_EQ(s->submodel_state[1], MORPH_SUBMODEL_WAITING);
  EXPECT_EQ(s->active, 1);
  // A frame moves each point by its velocity.
  morph_frame(o);
  EXPECT_NEAR(s->points[0].x, 2 * F1_0 + fix_mul(MORPH_RATE, Last_frame_time), 200);
}

TEST_F(Morphing, ChildrenStartFromTheirOriginOnceTheParentIsDoneAndTheObjectIsRestored) {
  object* o = robot();
  const auto before = o->mtype;
  morph_object_start(o);
  const morph_slot* s = morph_find_slot(o);
  int frames = 0;
  while (s->submodel_state[0] != MORPH_SUBMODEL_DONE && frames < 100) {
    EXPECT_EQ(s->submodel_state[1], MORPH_SUBMODEL_WAITING);
    morph_frame(o);
    frames++;
  }
  // The farthest point travels about 3.74 at 3.0 a second: 13 or 14
  // frames of 0.1 s.
  EXPECT_GE(frames, 13);
  EXPECT_LE(frames, 14);
  const int parent_frames = frames;
  // The child started in that frame from its own origin and took one step.
  EXPECT_EQ(s->submodel_state[1], MORPH_SUBMODEL_MORPHING);
  EXPECT_EQ(s->first_point[1], 3);
  EXPECT_EQ(s->points[3].x, 0);
  EXPECT_EQ(s->points[3].y, 0);
  EXPECT_NEAR(s->points[3].z, fix_mul(MORPH_RATE, Last_frame_time), 8);
  EXPECT_NEAR(s->times[3], F1_0 - Last_frame_time, 8);
  while (morph_find_slot(o) && frames < 100) {
    morph_frame(o);
    frames++;
  }
  EXPECT_GE(frames, parent_frames + 9);
  EXPECT_LE(frames, parent_frames + 10);
  EXPECT_EQ(o->control_type, CONTROL_TYPE_AI);
  EXPECT_EQ(o->movement_type, MOVEMENT_TYPE_PHYSICS);
  EXPECT_EQ(o->render_type, RENDER_TYPE_MODEL);
  EXPECT_EQ(std::memcmp(&o->mtype, &before, sizeof before), 0);
}

TEST_F(Morphing, AnAxisOfNoExtentDoesNotLimitThePush) {
  // z of one point is one raw unit: the box's half-size on z is 0 and
  // half the coordinate rounds to 0, so z does not decide.
  model.install(MODEL, {{-1, {0, 0, 0}, {v(4, 0, 0), {4 * F1_0, 0, 1}}}});
  object* o = robot();
  morph_object_start(o);
  const morph_slot* s = morph_find_slot(o);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->points[1].x, 2 * F1_0);
}

TEST_F(Morphing, FiveAtOnceTheSixthIsThereAtOnce) {
  object* objs[6];
  for (object*& o : objs) {
    o = robot();
    morph_object_start(o);
  }
  for (int i = 0; i < 5; i++) EXPECT_EQ(objs[i]->control_type, CONTROL_TYPE_MORPH);
  EXPECT_EQ(objs[5]->control_type, CONTROL_TYPE_AI);
  EXPECT_EQ(objs[5]->render_type, RENDER_TYPE_MODEL);
  // A slot whose object died is free again; a morphing object that lost
  // its slot dies.
  object_delete(object_number(objs[0]));
  morph_object_start(objs[5]);
  EXPECT_EQ(objs[5]->control_type, CONTROL_TYPE_MORPH);
  objs[1]->signature += 1000;
  morph_frame(objs[1]);
  EXPECT_TRUE(objs[1]->flags & OBJECT_FLAG_SHOULD_DIE);
}

TEST_F(Morphing, AModelThatDoesNotFitTheSlotIsNotMorphed) {
  std::vector<vector> many(MORPH_MAX_POINTS - 1, v(1, 1, 1));
  model.install(MODEL, {{-1, {0, 0, 0}, many}, {0, {0, 0, 0}, {v(1, 0, 0), v(2, 0, 0)}}});
  object* o = robot();
  morph_object_start(o);
  EXPECT_EQ(o->control_type, CONTROL_TYPE_AI);
  EXPECT_EQ(morph_find_slot(o), nullptr);
  // A stream that does not begin with its points.
  model.install(MODEL, {{-1, {0, 0, 0}, {v(1, 0, 0)}}});
  model.code[0] = modelfix::OP_END;
  morph_object_start(o);
  EXPECT_EQ(o->control_type, CONTROL_TYPE_AI);
}

TEST_F(Morphing, DemoPlaybackGivesSlotZeroToAnyObject) {
  object* o = robot();
  Demo_state = DEMO_STATE_PLAYBACK;
  EXPECT_EQ(morph_find_slot(o), &Morph_slots[0]);
  EXPECT_EQ(Morph_slots[0].obj, o);
  Demo_state = DEMO_STATE_NONE;
}

}  // namespace
