// The exit sequence: the exit-side search, the tunnel walk of straight
// tunnels with the look-back a third of the way along, tunnels that lead
// nowhere, the angle arithmetic and turn limits of the automatic flight, a
// whole run at a fixed frame time through every state to the end of the
// game, and calls while it runs.
#include "main/render/endlevel.h"

#include <gtest/gtest.h>

#include <vector>

#include "../game/kit_mission_fixture.h"
#include "../mine/mine_builder.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/menu_fixture.h"
#include "main/mine/gameseg.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/render/cockpit.h"
#include "main/render/hud.h"
#include "main/render/render.h"
#include "tools/frameview/kit_scene.h"

namespace {

vector centre(int s) {
  vector c;
  segment_center_point(&c, &Segment_table[s]);
  return c;
}

// The kit's data set and mission; mines built in code with the ship in one
// of their segments.
class Exit : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    Player_records[0] = player{};
    Player_num = 0;
    Player_records[0].lives = 3;
    Game_mode_flags = 0;
    Current_level = 1;
    Endlevel_state = ENDLEVEL_NONE;
    Last_frame_time = F1_0 / 30;
  }
  void TearDown() override {
    Endlevel_state = ENDLEVEL_NONE;
    Viewer_object = Local_player_object;
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    Game_suspend_flags = 0;
    KitMission::TearDown();
  }
  // A straight tunnel: segments 0..n, the ship in segment n flying toward
  // segment 0, whose front leads outside when `outside`.
  void tunnel(int n, bool outside = true) {
    minebuild::Mine m = minebuild::corridor(n + 1);
    ASSERT_EQ(m.install(), 0);
    if (outside) Segment_table[0].children[4] = SEGMENT_OUTSIDE;
    objects_reset_from(1);
    object& ship = *Local_player_object;
    ship = object{};
    ship.type = OBJECT_TYPE_PLAYER;
    ship.render_type = RENDER_TYPE_NONE;
    ship.control_type = CONTROL_TYPE_FLYING;
    ship.movement_type = MOVEMENT_TYPE_PHYSICS;
    ship.size = 4 * F1_0;
    ship.lifeleft = OBJECT_LIFE_IMMORTAL;
    ship.shields = Player_records[0].shields = 100 * F1_0;
    ship.next = ship.prev = -1;
    ship.attached_obj = -1;
    ship.segnum = -1;
    ship.pos = centre(n);
    ship.last_pos = ship.pos;
    ship.last_pos.z -= F1_0;
    ship.orient = Identity_matrix;
    object_link_to_segment(0, n);
    Viewer_object = &ship;
    Exit_segment = 0;
    Exit_side = 4;
    Exit_point = centre(0);
    segment_orientation(&Exit_orient, &Segment_table[0]);
    side_center_point(&Exit_side_point, &Segment_table[0], 4);
    Station_position = Exit_point;
    Station_position.z += 1024 * F1_0;
    Station_position.y += 300 * F1_0;
    Endlevel_data_loaded = outside;
  }
};

TEST_F(Exit, TheExitSideIsTheOneMostAhead) {
  tunnel(0);
  object& ship = *Local_player_object;
  EXPECT_EQ(endlevel_find_exit_side(&ship), 4);
  // Sides without a neighbour do not count, however far ahead.
  ship.last_pos = ship.pos;
  ship.last_pos.x += F1_0;
  EXPECT_EQ(endlevel_find_exit_side(&ship), 4) << "-x has no neighbour";
  Segment_table[0].children[0] = SEGMENT_OUTSIDE;
  EXPECT_EQ(endlevel_find_exit_side(&ship), 0);
  // Two sides equally ahead: the higher-numbered one.
  Segment_table[0].children[2] = SEGMENT_OUTSIDE;
  ship.last_pos = ship.pos;
  ship.last_pos.x -= F1_0;
  ship.last_pos.z -= F1_0;
  EXPECT_EQ(endlevel_find_exit_side(&ship), 4);
  for (int16_t& c : Segment_table[0].children) c = -1;
  EXPECT_EQ(endlevel_find_exit_side(&ship), -1);
}

TEST_F(Exit, StraightTunnelsLookBackAThirdOfTheWayAlong) {
  for (int n = 1; n <= 7; n++) {
    tunnel(n);
    endlevel_start_flythrough();
    ASSERT_EQ(Endlevel_state, ENDLEVEL_FLYTHROUGH) << n;
    // The first segment is n - 1; (n / 3) steps on.
    EXPECT_EQ(Transition_segment, n - 1 - n / 3) << n;
    EXPECT_EQ(Endlevel_last_segment, 0) << n;
    EXPECT_EQ(Local_player_object->control_type, CONTROL_TYPE_NONE);
    EXPECT_EQ(Local_player_object->movement_type, MOVEMENT_TYPE_NONE);
    EXPECT_TRUE(Game_suspend_flags & SUSPEND_ROBOTS);
    Endlevel_state = ENDLEVEL_NONE;
  }
}

TEST_F(Exit, ATunnelLeadingNowhereFinishesTheLevelOnce) {
  struct nowhere {
    const char* what;
    int segments;
    bool outside;
    int loop_from,
        one_way;  // a loop back from segment 0 to this one; a segment without its way back
  };
  for (const nowhere& c : {nowhere{"a tunnel ending in a wall", 4, false, -1, -1},
                           nowhere{"an exit leading outside at once", 0, true, -1, -1},
                           nowhere{"a loop of segments", 3, false, 3, -1},
                           nowhere{"a segment with no side back", 3, true, -1, 1}}) {
    Current_level = 1;
    tunnel(c.segments, c.outside);
    if (c.loop_from >= 0) {
      Segment_table[0].children[4] = static_cast<int16_t>(c.loop_from);
      Segment_table[c.loop_from].children[5] = 0;
    }
    if (c.one_way >= 0) Segment_table[c.one_way].children[5] = -1;
    Endlevel_data_loaded = 1;
    Player_records[0].hostages_on_board = 2;
    Player_records[0].hostages_rescued_total = 5;
    keys("<ENTER>");  // the score screen
    endlevel_start();
    EXPECT_EQ(Endlevel_state, ENDLEVEL_NONE) << c.what;
    EXPECT_EQ(Current_level, 2) << c.what;
    EXPECT_EQ(Player_records[0].hostages_rescued_total, 7) << c.what;
  }
}

TEST_F(Exit, AFlightWithNoWayOnKeepsItsCourse) {
  tunnel(0);
  for (int16_t& c : Segment_table[0].children) c = -1;
  endlevel_flight& f = Endlevel_flights[0];
  f = {};
  f.obj = Local_player_object;
  f.first_time = 1;
  f.speed = ENDLEVEL_FLY_SPEED;
  f.step = {F1_0, 2 * F1_0, 3 * F1_0};
  endlevel_flythrough_step(0);
  EXPECT_EQ(f.first_time, 0);
  EXPECT_EQ(f.step.y, 2 * F1_0);
}

TEST_F(Exit, ExitMoviesByLevel) {
  struct movie_case {
    int level, last, result;
  };
  // Secret levels and levels past the letters' 30 play none; the mission's
  // last level counts as shown by its movie without playing one.
  for (const movie_case& c :
       {movie_case{-1, 3, 0}, movie_case{40, 45, 0}, movie_case{3, 3, 1}, movie_case{2, 3, 0}}) {
    Current_level = c.level;
    const int kept = Mission_last_level;
    Mission_last_level = c.last;
    EXPECT_EQ(endlevel_play_movie(), c.result) << c.level;
    Mission_last_level = kept;
  }
}

TEST_F(Exit, TheLeavingTextIsShownAsItStands) {
  const char* kept = Game_text[TXT_LEAVING_THE_MINE];
  static char text[] = "Leaving %s%n the mine";
  Game_text[TXT_LEAVING_THE_MINE] = text;
  hud_messages_clear();
  tunnel(3);
  endlevel_start_flythrough();
  Game_text[TXT_LEAVING_THE_MINE] = const_cast<char*>(kept);
  ASSERT_EQ(Hud_message_ring.count, 1);
  EXPECT_STREQ(Hud_message_ring.slots[Hud_message_ring.first], text);
}

TEST_F(Exit, AnglesWrapAndTurnsAreLimited) {
  struct delta_case {
    int a, b, want;
  };
  for (const delta_case& c :
       {delta_case{0x1000, 0x3000, 0x2000}, delta_case{0x3000, 0x1000, -0x2000},
        delta_case{0x7000, -0x7000, 0x2000}, delta_case{-0x7000, 0x7000, -0x2000},
        delta_case{0, -0x8000, -0x8000}})
    EXPECT_EQ(endlevel_angle_delta(static_cast<fixang>(c.a), static_cast<fixang>(c.b)), c.want)
        << c.a << " " << c.b;

  angles a = {0x7f00, -0x7f00, 0};
  const vector step = {0x8000, -0x4000, -0x8000};
  angles_add_scaled(&a, &step, F1_0 / 64);
  EXPECT_EQ(a.pitch, -0x7f00) << "wraps past a half turn";
  EXPECT_EQ(a.bank, 0x7f00);
  EXPECT_EQ(a.heading, -0x100);

  // At most 1/16 turn a second; angles within that reach the desired one.
  Last_frame_time = F1_0 / 16;  // 0x100 a frame
  angles cur = {0, 0, 0};
  const angles want = {0x80, 0x1000, -0x1000};
  EXPECT_EQ(endlevel_chase_angles(&cur, &want), 1);
  EXPECT_EQ(cur.pitch, 0x80);
  EXPECT_EQ(cur.bank, 0x100);
  EXPECT_EQ(cur.heading, -0x100);
  // The equivalent orientation (pitch turned over) when it is nearer.
  angles over = {-0x7f00, 0x7f00, 0x7f00};
  const angles level = {0, 0, 0};
  endlevel_chase_angles(&over, &level);
  EXPECT_EQ(over.pitch, -0x100 + 0x100);
  EXPECT_EQ(over.bank, -0x100 + 0x100);
  EXPECT_EQ(over.heading, -0x100 + 0x100);
}

TEST_F(Exit, TheFlightTurnsNoFasterThanAQuarterTurnASecond) {
  tunnel(4);
  object& ship = *Local_player_object;
  // Pointing away from the tunnel: the turn is spread but limited.
  const angles back = {0, 0, 0x7000};
  angles_to_matrix(&ship.orient, &back);
  Endlevel_flights[0] = {};
  Endlevel_flights[0].obj = &ship;
  Endlevel_flights[0].first_time = 1;
  Endlevel_flights[0].speed = ENDLEVEL_FLY_SPEED;
  endlevel_flythrough_step(0);
  const vector& s = Endlevel_flights[0].angle_step;
  EXPECT_EQ(s.y, -ENDLEVEL_MAX_ANGLE_STEP);
  EXPECT_LE(std::abs(s.x), ENDLEVEL_MAX_ANGLE_STEP);
  EXPECT_LE(std::abs(s.z), ENDLEVEL_MAX_ANGLE_STEP);
  EXPECT_NEAR(vec_magnitude(&Endlevel_flights[0].step), ENDLEVEL_FLY_SPEED, F1_0 / 8);
  // The camera keeps a quarter of the tunnel's width to the side, at most
  // 1.0 more than in the segment before.
  Endlevel_flights[1] = Endlevel_flights[0];
  Endlevel_flights[1].first_time = 1;
  Endlevel_flights[1].offset_frac = F1_0 / 4;
  ship.orient = Identity_matrix;
  endlevel_flythrough_step(1);
  EXPECT_EQ(Endlevel_flights[1].offset_dist, F1_0);
  Endlevel_flights[1].offset_dist = 2 * F1_0;
  Endlevel_flights[1].first_time = 1;
  endlevel_flythrough_step(1);
  EXPECT_EQ(Endlevel_flights[1].offset_dist, 3 * F1_0);
  // A quarter of the distance between the centres of the first and last
  // sides that are neither entry (0 at the start), exit, up nor down: the
  // +x and the back side, sqrt(200) apart.
  Endlevel_flights[1].offset_dist = 20 * F1_0;
  Endlevel_flights[1].first_time = 1;
  endlevel_flythrough_step(1);
  EXPECT_NEAR(Endlevel_flights[1].offset_dist, fl2f(3.5355), 64);
}

TEST_F(Exit, AWholeRunGoesThroughEveryStateToTheNextLevel) {
  Current_level = 1;
  tunnel(6);
  endlevel_start();
  ASSERT_EQ(Endlevel_state, ENDLEVEL_FLYTHROUGH);
  ASSERT_GE(Exit_model, 0);
  ASSERT_EQ(Destroyed_exit_model, Exit_model + 1);
  ASSERT_EQ(Num_polygon_models, Destroyed_exit_model + 1);
  const int models = Num_polygon_models;
  // Called again while it runs (the exit trigger, or the boss's death
  // delay, every frame): nothing starts again.
  endlevel_frame();
  const vector at = Local_player_object->pos;
  endlevel_start();
  EXPECT_EQ(Endlevel_flights[0].first_time, 0);
  EXPECT_EQ(Local_player_object->pos.z, at.z);
  EXPECT_EQ(Num_polygon_models, models);

  std::vector<int> states = {Endlevel_state};
  bool letterbox = false, dark = false;
  int frames = 0;
  keys("<ENTER>");  // the score screen
  for (; frames < 3000 && Endlevel_state != ENDLEVEL_NONE; frames++) {
    endlevel_frame();
    if (Endlevel_state != states.back()) states.push_back(Endlevel_state);
    letterbox |= Endlevel_state == ENDLEVEL_LOOKBACK && Cockpit_mode == COCKPIT_LETTERBOX;
    dark |= Endlevel_state == ENDLEVEL_STOPPED && Flash_light == 0 && Mine_destroyed;
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_LT(frames, 3000);
  EXPECT_TRUE(letterbox);
  EXPECT_TRUE(dark) << "the mine blew up behind the ship";
  EXPECT_NE(Cockpit_mode, COCKPIT_LETTERBOX);
  // The score screen, then level 2.
  EXPECT_EQ(Current_level, 2);
  EXPECT_EQ(Player_records[0].level, 2);
}

TEST_F(Exit, TheLookBackEndsAtTheTunnelsLastSegmentToo) {
  // The exit data's segment is another one with a side outside: the camera
  // turns round where the tunnel ends all the same.
  Current_level = 1;
  tunnel(3);
  Exit_segment = 3;
  endlevel_start();
  int frames = 0;
  while (frames++ < 600 && Endlevel_state != ENDLEVEL_OUTSIDE) endlevel_frame();
  EXPECT_EQ(Endlevel_state, ENDLEVEL_OUTSIDE);
  EXPECT_EQ(Endlevel_camera->segnum, 0);
  Game_suspend_flags = 0;
}

TEST_F(Exit, TheMissionsLastLevelEndsTheGameWithoutAFlight) {
  Current_level = Mission_last_level;
  tunnel(6);
  // The ending briefing (Space stops its typing, Enter ends it), then the
  // score screen; the result heads the default high-score list: no
  // saying, then the list.
  keys("<SPC><ENTER><ENTER><ENTER><ESC>");
  EXPECT_THROW(endlevel_start(), restart_point);
  EXPECT_EQ(Endlevel_state, ENDLEVEL_NONE);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  EXPECT_EQ(Game_mode_flags, GAME_MODE_OVER);
}

}  // namespace
