// Awareness: the alert queue and its spread through segments, the
// agitation, the target under the cloak, the remote viewer and a still
// robot's reaction to a hit.
#include "main/ai/awareness.h"

#include <gtest/gtest.h>

#include "ai_fixture.h"
#include "main/game/controls.h"

namespace {

using aifix::Harness;

// Each test builds a small mine with the shared harness, places robots in its segments and reads
// the AI's globals after one step. Noises go into the alert queue, and the frame bookkeeping later
// empties it and spreads each alert over segments and robots. Agitation and the cloaked player's
// target change at once, when awareness is raised. Random outcomes are pinned with rand_script, so
// a test can stand exactly on either side of a threshold.
class Awareness : public Harness {};

TEST_F(Awareness, AHitRaisesItsSegmentTo4AndThreeSidesAroundTo3ThroughDoors) {
  mine(minebuild::corridor(7));
  // A closed wall between 1 and 2 does not stop the sound.
  minebuild::add_door(1, 5, WALL_TYPE_CLOSED);
  // One robot per segment, so a robot's index is also its distance in sides from the noise in
  // segment 0.
  object* robots[7];
  for (int s = 0; s < 7; s++) robots[s] = robot(aifix::KIT_DRONE, s, centre(s), AI_BEHAVIOR_STILL);
  // Already more alert than the noise brings.
  ai(robots[1]).alert_level = 4;
  EXPECT_EQ(ai_queue_alert(robots[0], AI_ALERT_PLAYER_HIT), 1);
  ai_frame_bookkeeping();
  const int expected[7] = {4, 4, 3, 3, 0, 0, 0};
  for (int s = 0; s < 7; s++) {
    // Segment 1 gets 3 like its neighbours; the 4 in expected[1] belongs only to the robot preset
    // above.
    EXPECT_EQ(Segment_alert[s], s == 0 ? 4 : expected[s] ? 3 : 0) << s;
    EXPECT_EQ(ai(robots[s]).alert_level, expected[s]) << s;
    // Robots 2 and 3 start at level 0, so the alert raises them and gives them a timer of 3.0 s.
    if (s >= 2 && s <= 3) {
      EXPECT_EQ(ai(robots[s]).alert_timer, 3 * F1_0);
    }
  }
  EXPECT_EQ(Alert_queue_count, 0);
  // A lower noise later does not lower anyone.
  ai_queue_alert(robots[3], AI_ALERT_PLAYER_NOISE);
  ai_frame_bookkeeping();
  EXPECT_EQ(ai(robots[0]).alert_level, 4);
  EXPECT_EQ(ai(robots[6]).alert_level, 2);
}

TEST_F(Awareness, TheQueueHolds64AndStillCountsTheRest) {
  mine(minebuild::corridor(2));
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL);
  for (int i = 0; i < AI_ALERT_QUEUE_SIZE; i++) ai_queue_alert(r, AI_ALERT_ROBOT_FIRED);
  EXPECT_EQ(Alert_queue_count, AI_ALERT_QUEUE_SIZE);
  // A full queue still returns 1: the return value says that the noise counted, not that it was
  // stored.
  EXPECT_EQ(ai_queue_alert(r, AI_ALERT_ROBOT_FIRED), 1);
  EXPECT_EQ(Alert_queue_count, AI_ALERT_QUEUE_SIZE);
  // The 65th still raises the agitation: a draw of 32767 x (4 + 4).
  const int high[] = {32767};
  rand_script(high, 1);
  ai_raise_awareness(r, AI_ALERT_PLAYER_HIT);
  EXPECT_EQ(Ai_agitation, 1);
  Alert_queue_count = 0;
}

TEST_F(Awareness, AgitationRisesByTypeAndStopsAt100) {
  mine(minebuild::corridor(2));
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL);
  // r x (t + 4) rounded down to halves must exceed 2.0: type 1 never,
  // type 2 from 27307 (one time in six), 3 from 23406, 4 from 20480.
  const int thresholds[] = {0, 32768, 27307, 23406, 20480};
  // The rounded product must reach 2.5, which is 163840 in fixed point. For type 2 the factor is
  // 6: 27306 x 6 = 163836 falls short and rounds to 2.0, while 27307 x 6 = 163842 passes.
  for (int t = 1; t <= 4; t++) {
    for (int draw : {thresholds[t] - 1, thresholds[t]}) {
      // Draws end at 32767, so type 1, which would need 32768, runs only its failing case.
      if (draw > 32767) continue;
      Ai_agitation = 10;
      Alert_queue_count = 0;
      const int script[] = {draw};
      rand_script(script, 1);
      ai_raise_awareness(r, t);
      EXPECT_EQ(Ai_agitation, draw >= thresholds[t] ? 11 : 10) << t << " " << draw;
    }
  }
  // The draw of 32767 below would raise any lower value, so an unchanged result shows the cap at
  // work.
  Ai_agitation = AI_AGITATION_MAX;
  const int high[] = {32767};
  Alert_queue_count = 0;
  rand_script(high, 1);
  ai_raise_awareness(r, AI_ALERT_PLAYER_HIT);
  EXPECT_EQ(Ai_agitation, AI_AGITATION_MAX);
  Alert_queue_count = 0;
}

TEST_F(Awareness, Object11IsHeardOneTimeInTen) {
  mine(minebuild::corridor(2));
  object* r = robot(aifix::KIT_DRONE, 1, centre(1), AI_BEHAVIOR_STILL);
  r->id = 11;
  // Draws 0 to 0xccc are heard: 3277 of 32768 values, one in ten. 0xccd is the first that is not.
  for (int draw : {0xccc, 0xccd}) {
    Alert_queue_count = 0;
    const int script[] = {draw};
    rand_script(script, 1);
    EXPECT_EQ(ai_queue_alert(r, AI_ALERT_PLAYER_NOISE), draw == 0xccc ? 1 : 0);
    EXPECT_EQ(Alert_queue_count, draw == 0xccc ? 1 : 0);
  }
  // Other noises of it always count.
  Alert_queue_count = 0;
  EXPECT_EQ(ai_queue_alert(r, AI_ALERT_PLAYER_TOUCH), 1);
  r->id = aifix::KIT_DRONE;
  Alert_queue_count = 0;
}

TEST_F(Awareness, ACloakedPlayerIsFoundByHeadlightAfterburnerOrNoise) {
  mine(minebuild::corridor(4));
  object* r = robot(aifix::KIT_DRONE, 3, centre(3), AI_BEHAVIOR_STILL);
  player& p = Player_records[0];
  p.flags |= PLAYER_FLAG_CLOAKED;
  const vector old = Local_player_object->pos;
  // The ship moves within segment 0 while cloaked, and the target must keep the old place.
  Local_player_object->pos = at(0, F1_0 * 3, 0, 0);
  ai_track_player_position();
  EXPECT_EQ(Ai_target_position.x, old.x) << "hidden";
  p.flags |= PLAYER_FLAG_HEADLIGHT_ON;
  ai_track_player_position();
  EXPECT_EQ(Ai_target_position.x, Local_player_object->pos.x);
  p.flags &= ~PLAYER_FLAG_HEADLIGHT_ON;
  // The other side of the centre, so the target left from the headlight step cannot match by
  // chance.
  Local_player_object->pos = at(0, -F1_0 * 3, 0, 0);
  p.flags |= PLAYER_FLAG_AFTERBURNER;
  Afterburner_fuel = F1_0;
  Current_controls.afterburner_state = 1;
  ai_track_player_position();
  EXPECT_EQ(Ai_target_position.x, Local_player_object->pos.x);
  // The afterburner flag and the fuel stay set; merely no longer burning is enough to hide the
  // ship again.
  Current_controls.afterburner_state = 0;
  Local_player_object->pos = at(0, F1_0, 0, 0);
  ai_track_player_position();
  EXPECT_NE(Ai_target_position.x, Local_player_object->pos.x);
  // Firing is a noise of type 2: the exact place again, for every guess.
  ai_raise_awareness(Local_player_object, AI_ALERT_PLAYER_NOISE);
  EXPECT_EQ(Ai_target_position.x, Local_player_object->pos.x);
  for (const cloak_guess& g : Cloak_guesses) {
    EXPECT_EQ(g.pos.x, Local_player_object->pos.x);
  }
  (void)r;
  // The player record is global, so the cloak must not carry over into another test.
  p.flags = 0;
  Alert_queue_count = 0;
}

TEST_F(Awareness, CloakGuessesDriftWithTheirAge) {
  mine(minebuild::corridor(4));
  object* r = robot(aifix::KIT_DRONE, 3, centre(3), AI_BEHAVIOR_STILL);
  Player_records[0].flags |= PLAYER_FLAG_CLOAKED;
  // Robots share the guesses by the low three bits of their object number: objects 3 and 11 would
  // both use slot 3.
  cloak_guess& g = Cloak_guesses[object_number(r) & 7];
  const vector start = g.pos;
  // Within 2.0 s the guess stays.
  GameTime = g.time + 2 * F1_0;
  int vis, computed = 0;
  vector to;
  update_player_visibility(r, &r->pos, &ai(r), &to, &vis, &Robot_info[r->id], &computed);
  EXPECT_EQ(g.pos.x, start.x);
  EXPECT_EQ(g.pos.y, start.y);
  // Older, it moves by 8 x its age along a random direction.
  GameTime += 1;
  computed = 0;
  update_player_visibility(r, &r->pos, &ai(r), &to, &vis, &Robot_info[r->id], &computed);
  // Moving a guess also stamps it with the current time, so its age starts again from zero.
  EXPECT_EQ(g.time, GameTime);
  // The age was 2.0 s and one tick, so 8 x 2.0 gives about 16 units.
  const fix moved = vec_distance(&g.pos, &start);
  EXPECT_NEAR(moved, 16 * F1_0, F1_0 * 2);
  Player_records[0].flags = 0;
}

TEST_F(Awareness, TheRemoteViewerIsForgottenWhenItsWeaponGoesOrEvery16Frames) {
  mine(minebuild::corridor(4));
  object* r = robot(aifix::KIT_DRONE, 3, centre(3), AI_BEHAVIOR_STILL);
  const int w = object_create(OBJECT_TYPE_WEAPON, 0, 1, &Local_player_object->pos, nullptr, F1_0,
                              CONTROL_TYPE_WEAPON, MOVEMENT_TYPE_NONE, RENDER_TYPE_NONE);
  Ai_remote_viewer = w;
  flag(r, AI_FLAG_SUB) = AI_SUB_REMOTE_WOKEN;
  // 17 is no multiple of 16 and the weapon still exists, so neither reason to forget the viewer
  // applies.
  Frames_rendered = 17;
  ai_frame_bookkeeping();
  EXPECT_EQ(Ai_remote_viewer, w);
  EXPECT_EQ(flag(r, AI_FLAG_SUB), AI_SUB_REMOTE_WOKEN);
  // 32 is a multiple of 16: the viewer is dropped although its weapon is still there, and the
  // robot loses its woken flag with it.
  Frames_rendered = 32;
  ai_frame_bookkeeping();
  EXPECT_EQ(Ai_remote_viewer, -1);
  EXPECT_EQ(flag(r, AI_FLAG_SUB), 0);
  Ai_remote_viewer = w;
  // A second bit is set to show that only the woken bit is cleared.
  flag(r, AI_FLAG_SUB) = AI_SUB_REMOTE_WOKEN | AI_SUB_SMART_MINES;
  object_delete(w);
  // Off the 16-frame beat, so only the deleted weapon can explain the reset.
  Frames_rendered = 33;
  ai_frame_bookkeeping();
  EXPECT_EQ(Ai_remote_viewer, -1);
  EXPECT_EQ(flag(r, AI_FLAG_SUB), AI_SUB_SMART_MINES);
}

TEST_F(Awareness, AStillRobotHitMayChaseOrWander) {
  // The first draw picks the reaction: below 0x1000 (one in eight) the robot chases, below 0x3000
  // (one in four) it takes a path, and otherwise it stays still.
  struct Case {
    int draw, behavior, mode;
  } cases[] = {
      {0x0fff, AI_BEHAVIOR_STATION, AI_MODE_CHASE},
      {0x1000, AI_BEHAVIOR_STILL, AI_MODE_PATH},
      {0x2fff, AI_BEHAVIOR_STILL, AI_MODE_PATH},
      {0x3000, AI_BEHAVIOR_STILL, AI_MODE_STILL},
  };
  for (const Case& c : cases) {
    // Rebuilt for each case, because the reaction changes the robot's behavior and mode. From
    // segment 2 the corridor leaves exactly five hops, to segment 7.
    mine(minebuild::corridor(8), 7);
    object* r = robot(aifix::KIT_DRONE, 2, centre(2), AI_BEHAVIOR_STILL);
    // The second draw sets the path's length and matters only in the path cases.
    const int script[] = {c.draw, 32767};
    rand_script(script, 2);
    still_robot_hit_reaction(r, AI_ALERT_PLAYER_HIT);
    rand_script(nullptr, 0);
    EXPECT_EQ(r->ctype.ai_info.behavior, c.behavior) << c.draw;
    EXPECT_EQ(ai(r).mode, c.mode) << c.draw;
    if (c.behavior == AI_BEHAVIOR_STATION) {
      // The robot's own segment becomes its station.
      EXPECT_EQ(r->ctype.ai_info.hide_segment, 2);
    }
    if (c.draw == 0x1000) {
      // The stored length counts the starting segment too, so 5 hops make 6 points.
      EXPECT_EQ(r->ctype.ai_info.path_length, 6) << "2 + 32767 / 8192 = 5 hops";
    }
  }
  // Only touches and hits, and only still robots.
  mine(minebuild::corridor(3));
  object* r = robot(aifix::KIT_DRONE, 2, centre(2), AI_BEHAVIOR_STILL);
  // A draw of 0 would start a chase, so an unchanged behavior shows that the noise type, and then
  // the robot's behavior, ruled the reaction out.
  const int zero[] = {0, 0};
  rand_script(zero, 2);
  still_robot_hit_reaction(r, AI_ALERT_PLAYER_NOISE);
  EXPECT_EQ(r->ctype.ai_info.behavior, AI_BEHAVIOR_STILL);
  r->ctype.ai_info.behavior = AI_BEHAVIOR_NORMAL;
  still_robot_hit_reaction(r, AI_ALERT_PLAYER_HIT);
  EXPECT_EQ(r->ctype.ai_info.behavior, AI_BEHAVIOR_NORMAL);
}

}  // namespace
