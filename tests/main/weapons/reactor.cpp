// The reactor: its set-up (shields by level, guns, a boss's level), its
// sight and fire timers, its destruction on a kit level and the countdown
// under a fixed frame time (length by skill, the exact sounds, the shake,
// the white-out and the death in the mine).
#include "main/weapons/reactor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/gr.h"
#include "graphics/palette.h"
#include "main/ai/ai.h"
#include "main/ai/awareness.h"
#include "main/game/mission.h"
#include "main/game/play.h"
#include "main/game/startup.h"
#include "main/mine/trigger.h"
#include "main/render/frame.h"
#include "main/weapons/damage.h"
#include "pickup_fixture.h"
#include "tools/frameview/kit_scene.h"

namespace {

using pickup::Pickup;

class Reactor : public Pickup {
 protected:
  void SetUp() override {
    Pickup::SetUp();
    saved_type_ = Reactor_info[0];
    saved_types_ = Num_reactor_types;
    corridor(6);
    Current_level = 1;
    Reactor_explosion_time = REACTOR_DEFAULT_TIME;
    Reactor_strength = -1;
    Reactor_triggers = {};
    Robots_may_fire = 1;
    Real_frame_time = scenario::FRAME_TIME;
    Frames_rendered = 0;
    Mission_current_index = -1;
  }
  void TearDown() override {
    Reactor_info[0] = saved_type_;
    Num_reactor_types = saved_types_;
    Reactor_destroyed = 0;
    Reactor_present = 0;
    Reactor_seconds_left = -1;
    Dead_reactor_objnum = -1;
    Current_level = 1;
    Screen = nullptr;
    Pickup::TearDown();
  }
  // The kit's reactor type placed at the centre of segment 3, set up.
  object* reactor(uint8_t id = 0) {
    const vector pos = centre(3);
    const int n = object_create(OBJECT_TYPE_REACTOR, id, 3, &pos, nullptr, 10 * F1_0,
                                CONTROL_TYPE_REACTOR, MOVEMENT_TYPE_NONE, RENDER_TYPE_MODEL);
    EXPECT_NE(n, -1);
    reactor_level_setup();
    return &Object_table[n];
  }
  // An alert reactor with one gun at its centre, facing the ship.
  object* alert_reactor() {
    object* r = reactor();
    vector to_ship;
    vec_normalized_dir_quick(&to_ship, &Local_player_object->pos, &r->pos);
    Reactor_gun_count = 1;
    Reactor_gun_points[0] = r->pos;
    Reactor_gun_dirs[0] = to_ship;
    Reactor_player_seen = 1;
    Reactor_last_look_time = GameTime;
    return r;
  }
  // The countdown's frames until the timer is at `until` or below; the
  // sounds they started, in order.
  static std::vector<int> count_down(fix until) {
    while (Reactor_countdown_timer > until) reactor_countdown_frame();
    return sounds();
  }

  reactor_info saved_type_;
  int saved_types_;
};

TEST_F(Reactor, ShieldsByLevelOrTheLevelsStrengthHeldInRange) {
  const struct {
    int level, strength;
    fix shields;
  } cases[] = {
      {1, -1, 250 * F1_0},
      {2, -1, 300 * F1_0},
      {-1, -1, 350 * F1_0},
      {-2, -1, 500 * F1_0},
      {3, 120, 120 * F1_0},
      {1, 0, 0},
      {1, 1 << 30, REACTOR_STRENGTH_MAX * F1_0},
      {1, -5, 0},
  };
  for (const auto& c : cases) {
    Current_level = c.level;
    Reactor_strength = c.strength;
    EXPECT_EQ(reactor_level_shields(), c.shields) << c.level << " " << c.strength;
  }
  Current_level = 2;
  Reactor_strength = -1;
  const object* r = reactor();
  EXPECT_EQ(Reactor_present, 1);
  EXPECT_EQ(r->shields, 300 * F1_0);
  EXPECT_EQ(Dead_reactor_objnum, -1);
  EXPECT_EQ(Reactor_seconds_left, -1);
}

TEST_F(Reactor, CountdownLengthBySkillAndTheLevelsTime) {
  const struct {
    int time, skill, seconds;
  } cases[] = {
      {30, 0, 90},
      {30, 1, 60},
      {30, 2, 45},
      {30, 3, 35},
      {30, 4, 30},
      {40, 2, 80},
      {40, 4, 40},
      {20, 0, 60},
      {0, 2, 0},
      // Times beyond an hour count as an hour: the timer stays in range.
      {1 << 30, 0, 3 * REACTOR_TIME_MAX},
      {-7, 2, 0},
  };
  for (const auto& c : cases) {
    Reactor_explosion_time = c.time;
    Skill_level = c.skill;
    Reactor_destroyed = 0;
    reactor_destroyed(nullptr);
    EXPECT_EQ(Reactor_countdown_total, c.seconds) << c.time << " " << c.skill;
    EXPECT_EQ(Reactor_countdown_timer, c.seconds * F1_0) << c.time << " " << c.skill;
    EXPECT_GE(Reactor_countdown_timer, 0);
  }
  EXPECT_EQ(Dead_reactor_objnum, -1);
}

TEST_F(Reactor, ARobotOfTheLengtheningKindAddsTime) {
  reactor_countdown_extend();
  EXPECT_EQ(Reactor_destroyed, 0);
  EXPECT_EQ(Reactor_countdown_timer, 0);
  Skill_level = 2;
  reactor_destroyed(nullptr);
  ASSERT_EQ(Reactor_countdown_total, 45);
  Reactor_countdown_timer = 10 * F1_0;
  reactor_countdown_extend();
  EXPECT_EQ(Reactor_countdown_timer, (10 + 45) * F1_0);
  EXPECT_EQ(Reactor_countdown_total, 57);
  // Extended again and again, the timer holds at its top.
  Reactor_explosion_time = REACTOR_TIME_MAX;
  for (int i = 0; i < 20; i++) reactor_countdown_extend();
  EXPECT_EQ(Reactor_countdown_timer, REACTOR_COUNTDOWN_MAX);
  EXPECT_EQ(Reactor_countdown_total, f2i(REACTOR_COUNTDOWN_MAX) + 2);
}

TEST_F(Reactor, GunsAreTurnedWithTheReactorAndTheirCountHeld) {
  reactor_info& t = Reactor_info[0];
  ASSERT_GT(t.n_guns, 0);
  object* r = reactor();
  EXPECT_EQ(Reactor_gun_count, t.n_guns);
  // A quarter turn about the up axis: the model's z is the mine's x.
  r->orient = {{0, 0, -F1_0}, {0, F1_0, 0}, {F1_0, 0, 0}};
  t.gun_points[0] = {F1_0, 2 * F1_0, 3 * F1_0};
  t.gun_dirs[0] = {0, 0, F1_0};
  vector p, d;
  reactor_compute_gun_point(&p, &d, r, 0);
  EXPECT_EQ(p.x, r->pos.x + 3 * F1_0);
  EXPECT_EQ(p.y, r->pos.y + 2 * F1_0);
  EXPECT_EQ(p.z, r->pos.z - F1_0);
  EXPECT_EQ(d.x, F1_0);
  EXPECT_EQ(d.z, 0);
  // A type with a gun count out of range has none or all eight; an id past
  // the types reads the last one.
  for (auto [guns, held] : {std::pair{200, MAX_REACTOR_GUNS}, {-3, 0}, {8, 8}, {0, 0}}) {
    t.n_guns = guns;
    reactor_level_setup();
    EXPECT_EQ(Reactor_gun_count, held) << guns;
    EXPECT_EQ(Reactor_present, 1);
  }
  t.n_guns = 1;
  object_delete(object_number(r));
  const object* far = reactor(200);
  EXPECT_EQ(Reactor_gun_count, 1);
  reactor_compute_gun_point(&p, &d, far, 0);
  EXPECT_EQ(p.x, far->pos.x + F1_0);
  // Without any type the guns are none and their points the centre.
  Num_reactor_types = 0;
  reactor_level_setup();
  EXPECT_EQ(Reactor_gun_count, 0);
  reactor_compute_gun_point(&p, &d, far, 0);
  EXPECT_EQ(p.x, far->pos.x);
}

TEST_F(Reactor, TheBestGunFacesTheTarget) {
  const vector points[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  const vector dirs[3] = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, F1_0, 0}};
  const struct {
    int count;
    vector target;
    int gun;
  } cases[] = {
      {3, {10 * F1_0, 0, 0}, 0},       {3, {0, 10 * F1_0, 0}, 1},  // the first of equals
      {3, {5 * F1_0, 6 * F1_0, 0}, 1}, {3, {-F1_0, -F1_0, 0}, -1}, {1, {0, 0, F1_0}, 0},
      {0, {F1_0, 0, 0}, -1},           {-1, {F1_0, 0, 0}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reactor_best_gun(c.count, points, dirs, &c.target), c.gun) << c.count;
}

TEST_F(Reactor, OnABossLevelItIsAnUndrawnGhostThatNeverFires) {
  robot(scenario::KIT_BOSS, 5, centre(5));
  object* r = reactor();
  EXPECT_EQ(Reactor_present, 0);
  EXPECT_EQ(r->type, OBJECT_TYPE_GHOST);
  EXPECT_EQ(r->render_type, RENDER_TYPE_NONE);
  Reactor_player_seen = 1;
  Reactor_fire_timer = -1;
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, -1);
  // The second boss and a second reactor are logged.
  robot(scenario::KIT_BOSS, 4, centre(4));
  reactor_level_setup();
  EXPECT_EQ(Reactor_present, 0);
  // In multiplayer without robots the bosses stay away and the reactor is
  // on; with robots it is off.
  const vector pos = centre(3);
  const int other = object_create(OBJECT_TYPE_REACTOR, 0, 3, &pos, nullptr, 10 * F1_0,
                                  CONTROL_TYPE_REACTOR, MOVEMENT_TYPE_NONE, RENDER_TYPE_MODEL);
  ASSERT_NE(other, -1);
  Game_mode_flags = 0x04;
  reactor_level_setup();
  EXPECT_EQ(Reactor_present, 1);
  EXPECT_EQ(Object_table[other].type, OBJECT_TYPE_REACTOR);
  Game_mode_flags = 0x04 | GAME_MODE_MULTI_ROBOTS;
  reactor_level_setup();
  Game_mode_flags = 0;
  EXPECT_EQ(Reactor_present, 0);
  EXPECT_EQ(Object_table[other].type, OBJECT_TYPE_GHOST);
}

TEST_F(Reactor, AWokenReactorFiresBySkillAndForgetsAFarTarget) {
  object* r = reactor();
  Reactor_info[0].n_guns = 1;
  reactor_level_setup();
  // Its gun looks at the ship.
  vector to_ship;
  vec_normalized_dir_quick(&to_ship, &Local_player_object->pos, &r->pos);
  Reactor_gun_points[0] = r->pos;
  Reactor_gun_dirs[0] = to_ship;
  Reactor_last_look_time = GameTime;
  // Asleep it waits, but for its look of every eighth frame.
  Frames_rendered = 1;
  Reactor_fire_timer = -1;
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, -1);
  Reactor_player_seen = 1;
  const fix timers[5] = {F1_0 * 7 / 4, F1_0, F1_0 * 3 / 4, F1_0 / 2, F1_0 / 4};
  for (int skill = 0; skill < 5; skill++) {
    Skill_level = skill;
    Reactor_fire_timer = -1;
    reactor_frame(r);
    EXPECT_EQ(Reactor_fire_timer, timers[skill]) << skill;
  }
  // Between volleys the timer runs down by the frame time.
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, timers[4] - Last_frame_time);
  Game_mode_flags = GAME_MODE_COOP | 0x04;
  Reactor_fire_timer = -1;
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, 2 * timers[4]);
  Game_mode_flags = 0;
  // A cloaked player is aimed at where the robots believe he is: 400.0
  // away, out of reach, so the reactor forgets him without a shot.
  Player_records[0].flags |= PLAYER_FLAG_CLOAKED;
  Ai_target_position = r->pos;
  Ai_target_position.x += 400 * F1_0;
  Reactor_gun_dirs[0] = {F1_0, 0, 0};
  Reactor_fire_timer = -1;
  reactor_frame(r);
  EXPECT_EQ(Reactor_player_seen, 0);
  EXPECT_EQ(Reactor_player_visible, 0);
  EXPECT_EQ(Reactor_fire_timer, -1);
  // No gun faces the target: the timer waits below 0.
  Player_records[0].flags &= ~PLAYER_FLAG_CLOAKED;
  Reactor_player_seen = 1;
  Reactor_gun_dirs[0] = {0, 0, 0};
  Reactor_gun_dirs[0].x = -to_ship.x;
  Reactor_gun_dirs[0].y = -to_ship.y;
  Reactor_gun_dirs[0].z = -to_ship.z;
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, -1);
  // With robots held (a cheat) nothing runs.
  Reactor_gun_dirs[0] = to_ship;
  Robots_may_fire = 0;
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, -1);
}

TEST_F(Reactor, DeeperLevelsAddShotsToAVolley) {
  object* r = alert_reactor();
  constexpr int VOLLEYS = 400;
  auto shots_per_volley = [&](int level) {
    Current_level = level;
    int shots = 0;
    for (int i = 0; i < VOLLEYS; i++) {
      Reactor_fire_timer = -1;
      reactor_frame(r);
      for (int n : all(OBJECT_TYPE_WEAPON)) {
        shots++;
        object_delete(n);
      }
      for (int n : all(OBJECT_TYPE_FIREBALL)) object_delete(n);
    }
    return static_cast<double>(shots) / VOLLEYS;
  };
  EXPECT_EQ(shots_per_volley(1), 1.0);
  EXPECT_EQ(shots_per_volley(3), 1.0);
  // Each of up to four more shots follows with a chance of 1 in 3 on levels
  // 4-7 (0.49 more a volley), of 1 in 2 on levels 8-11 (0.94).
  EXPECT_NEAR(shots_per_volley(4), 1.49, 0.12);
  EXPECT_NEAR(shots_per_volley(-5), 1.49, 0.12);
  EXPECT_NEAR(shots_per_volley(8), 1.94, 0.15);
}

TEST_F(Reactor, ItFiresOnForTwoSecondsAfterTheShipIsLost) {
  object* r = alert_reactor();
  Player_dying = 1;
  for (auto [since, fires] : {std::pair{0, true}, {2 * F1_0, true}, {2 * F1_0 + 1, false}}) {
    Death_start_time = GameTime - since;
    Reactor_fire_timer = -1;
    reactor_frame(r);
    EXPECT_EQ(Reactor_fire_timer > 0, fires) << since;
  }
  Player_dying = 0;
}

TEST_F(Reactor, AsleepItLooksEveryEighthFrameNearAndAlertEveryFiveSeconds) {
  object* r = reactor();
  Ai_target_position = Local_player_object->pos;
  Reactor_fire_timer = 5 * F1_0;
  for (Frames_rendered = 1; Frames_rendered < 8; Frames_rendered++) reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, 5 * F1_0);
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, 0);
  // Down the open corridor it sees the ship.
  EXPECT_NE(Reactor_player_visible, 0);
  // Beyond 200.0 it does not look; within it, it does.
  Reactor_player_visible = 0;
  Local_player_object->pos = r->pos;
  Local_player_object->pos.z += 210 * F1_0;
  Reactor_fire_timer = 5 * F1_0;
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, 5 * F1_0);
  Local_player_object->pos.z -= 20 * F1_0;
  reactor_frame(r);
  EXPECT_EQ(Reactor_fire_timer, 0);
  // Alert, it looks again every 5.0 s within 120.0 and forgets a ship it
  // cannot see there (beyond a side wall); further off it keeps him in mind.
  Reactor_player_visible = 0;
  Reactor_player_seen = 1;
  Reactor_fire_timer = 5 * F1_0;
  Local_player_object->pos = r->pos;
  Local_player_object->pos.x += 150 * F1_0;
  Ai_target_position = Local_player_object->pos;
  Reactor_last_look_time = GameTime - 5 * F1_0 - 1;
  reactor_frame(r);
  EXPECT_EQ(Reactor_last_look_time, GameTime);
  EXPECT_EQ(Reactor_player_seen, 1);
  Local_player_object->pos.x -= 40 * F1_0;
  Ai_target_position = Local_player_object->pos;
  Reactor_last_look_time = GameTime - 5 * F1_0;
  reactor_frame(r);
  EXPECT_EQ(Reactor_player_seen, 1);  // not more than 5.0 s yet
  Reactor_last_look_time = GameTime - 5 * F1_0 - 1;
  reactor_frame(r);
  EXPECT_EQ(Reactor_player_seen, 0);
  EXPECT_EQ(Reactor_player_visible, 0);
}

TEST_F(Reactor, ShotOnAKitLevelItOpensItsSidesAndStartsTheCountdown) {
  kit_level("k2kit-1.rl2");
  Current_level = 1;
  reactor_level_setup();
  ASSERT_EQ(Reactor_present, 1);
  const std::vector<int> reactors = all(OBJECT_TYPE_REACTOR);
  ASSERT_EQ(reactors.size(), 1u);
  object* r = &Object_table[reactors[0]];
  EXPECT_EQ(r->shields, 250 * F1_0);
  EXPECT_EQ(Reactor_gun_count, Reactor_info[0].n_guns);
  // Each listed side is a wall that the blast toggles.
  ASSERT_GT(Reactor_triggers.num_links, 0);
  std::vector<int> before;
  for (int i = 0; i < Reactor_triggers.num_links; i++) {
    const int w = Segment_table[Reactor_triggers.seg[i]].sides[Reactor_triggers.side[i]].wall;
    ASSERT_NE(w, -1);
    before.push_back(Wall_table[w].state | Wall_table[w].flags << 8 | Wall_table[w].type << 16);
  }
  damage_reactor(r, 100 * F1_0, object_number(Local_player_object));
  EXPECT_EQ(Reactor_destroyed, 0);
  EXPECT_EQ(Reactor_player_seen, 1);
  damage_reactor(r, 200 * F1_0, object_number(Local_player_object));
  EXPECT_EQ(Reactor_destroyed, 1);
  const int t = Reactor_explosion_time;
  EXPECT_EQ(Reactor_countdown_total, t == REACTOR_DEFAULT_TIME ? 45 : t + 2 * t / 2);
  EXPECT_EQ(Dead_reactor_objnum, reactors[0]);
  for (int i = 0; i < Reactor_triggers.num_links; i++) {
    const int w = Segment_table[Reactor_triggers.seg[i]].sides[Reactor_triggers.side[i]].wall;
    EXPECT_NE(Wall_table[w].state | Wall_table[w].flags << 8 | Wall_table[w].type << 16,
              before[static_cast<size_t>(i)])
        << i;
  }
  // Blasts go off at the dead reactor while the countdown runs.
  const int fireballs = count(OBJECT_TYPE_FIREBALL);
  for (int i = 0; i < 60; i++) {
    reactor_destroyed_frame();
    GameTime += Last_frame_time;
  }
  EXPECT_GT(count(OBJECT_TYPE_FIREBALL), fireballs);
  EXPECT_LT(Reactor_countdown_timer, (Reactor_countdown_total - 1) * F1_0);
  // The exit sequence holds the countdown.
  const fix timer = Reactor_countdown_timer;
  Endlevel_state = 1;
  reactor_destroyed_frame();
  EXPECT_EQ(Reactor_countdown_timer, timer);
  Endlevel_state = 0;
}

TEST_F(Reactor, TheCountdownsSoundsUnderAFixedFrameTime) {
  Skill_level = 4;
  // The countdown runs on the measured frame time, not the game's.
  reactor_destroyed(nullptr);
  Last_frame_time = scenario::FRAME_TIME;
  Real_frame_time = 3 * scenario::FRAME_TIME;
  reactor_countdown_frame();
  EXPECT_EQ(Reactor_countdown_timer, 30 * F1_0 - 3 * scenario::FRAME_TIME);
  Real_frame_time = scenario::FRAME_TIME;
  reactor_destroyed(nullptr);
  ASSERT_EQ(Reactor_countdown_total, 30);
  // The announcement comes as the shown seconds first fall, to 29.
  while (sounds().empty()) reactor_countdown_frame();
  EXPECT_EQ(sounds(), std::vector<int>{SOUND_COUNTDOWN_START});
  EXPECT_EQ(Reactor_seconds_left, 29);
  const std::vector<int> heard = count_down(0);
  std::vector<int> spoken, sirens;
  for (size_t i = 0; i < heard.size(); i++)
    (heard[i] == SOUND_COUNTDOWN_SIREN ? sirens : spoken).push_back(static_cast<int>(i));
  std::vector<int> words;
  for (int i : spoken) words.push_back(heard[static_cast<size_t>(i)]);
  EXPECT_EQ(words, (std::vector<int>{SOUND_COUNTDOWN_START, SOUND_COUNTDOWN_WARNING, 109, 108, 107,
                                     106, 105, 104, 103, 102, 101, 100, SOUND_MINE_BLAST}));
  // The siren: every 0.65 s once the shown seconds are below 25 (from 6.5
  // s on), until zero.
  EXPECT_EQ(sirens.size(), 37u);
  EXPECT_EQ(Reactor_seconds_left, 0);
  // Nothing more sounds past zero, and the screen whitens 16 steps a
  // second.
  clear_feedback();
  const fix two = -2 * F1_0;
  count_down(two);
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(Palette_effect_red,
            static_cast<int>(-static_cast<int64_t>(Reactor_countdown_timer) * 16 >> 16));
  EXPECT_EQ(Palette_effect_green, Palette_effect_red);
  EXPECT_EQ(Palette_effect_blue, Palette_effect_red);
  EXPECT_GE(Palette_effect_red, 32);
}

TEST_F(Reactor, ALittleOverFourSecondsAfterZeroTheScreenTurnsWhiteAndThePlayerDies) {
  kitscene::headless_screen screen;
  Screen = &screen.scr;
  // The screen holds a picture in a colour other than the white-out's.
  const int white = palette_closest_color(62, 62, 62);
  const uint8_t before = static_cast<uint8_t>(white + 1);
  std::fill(screen.pixels.begin(), screen.pixels.end(), before);
  Skill_level = 4;
  reactor_destroyed(nullptr);
  // With the last life the death ends the game at once (no message, no
  // next level): the play loop's restart point is where it lands.
  Player_records[0].lives = 1;
  // Up to a flash of 64 (4 1/16 s past zero) the player lives and the
  // screen is as it was.
  constexpr fix DEATH = -4 * F1_0 - F1_0 / 16;
  while (Reactor_countdown_timer - Real_frame_time > DEATH) reactor_countdown_frame();
  EXPECT_EQ(Palette_effect_red, 64);
  EXPECT_EQ(screen.pixels[0], before);
  EXPECT_EQ(Player_records[0].lives, 1);
  const int mode = Main_loop_mode;
  EXPECT_THROW(reactor_countdown_frame(), restart_point);
  Main_loop_mode = mode;
  ASSERT_LE(Reactor_countdown_timer, DEATH);
  EXPECT_TRUE(std::all_of(screen.pixels.begin(), screen.pixels.end(),
                          [&](uint8_t p) { return p == white; }));
  EXPECT_EQ(Palette_effect_red, 0);
  EXPECT_EQ(Palette_effect_blue, 0);
  EXPECT_EQ(Player_records[0].lives, 0);
  EXPECT_TRUE(Game_mode_flags & GAME_MODE_OVER);
}

TEST_F(Reactor, TheKitsCountdownVoiceSaysEachSecondApartWithinASecond) {
  std::vector<int> words;
  for (int n = SOUND_COUNTDOWN_VOICE; n < SOUND_COUNTDOWN_VOICE + 10; n++) {
    const int i = Sound_map[n];
    ASSERT_NE(i, SOUND_MAP_NONE) << n;
    EXPECT_GT(Piggy_sounds[i].length, 0) << n;
    EXPECT_LT(Piggy_sounds[i].length, Sound_sample_rate) << n;
    EXPECT_EQ(std::count(words.begin(), words.end(), i), 0) << n;
    words.push_back(i);
  }
  for (int n :
       {SOUND_COUNTDOWN_SIREN, SOUND_MINE_BLAST, SOUND_COUNTDOWN_WARNING, SOUND_COUNTDOWN_START})
    EXPECT_NE(Sound_map[n], SOUND_MAP_NONE) << n;
  EXPECT_NE(Sound_map[SOUND_COUNTDOWN_START], Sound_map[SOUND_COUNTDOWN_WARNING]);
}

TEST_F(Reactor, TheShipShakesHarderAsTheEndNearsAndLessAtTheEasiestSkill) {
  // The largest kick of one frame: about a quarter of the strength.
  auto largest_kick = [](int seconds, int frames) {
    fix most = 0;
    for (int i = 0; i < frames; i++) {
      Reactor_seconds_left = seconds;
      Reactor_countdown_timer = (seconds + 5) * F1_0;  // no sound crosses
      vector& rv = Local_player_object->mtype.phys_info.rotvel;
      rv = {0, 0, 0};
      reactor_countdown_frame();
      EXPECT_EQ(rv.y, 0);
      most = std::max({most, std::abs(rv.x), std::abs(rv.z)});
    }
    return most;
  };
  Skill_level = 2;
  reactor_destroyed(nullptr);
  const fix calm = largest_kick(20, 200), late = largest_kick(0, 200);
  EXPECT_LE(calm, 0x3000 / 4);
  EXPECT_GT(calm, 0x3000 / 8);
  EXPECT_LE(late, (F1_0 / 2 + 0x3000) / 4);
  EXPECT_GT(late, F1_0 * 5 / 8 / 4);
  // It grows through the last 16 seconds: at 8 left, 0.25 + 0.1875.
  const fix middle = largest_kick(8, 200);
  EXPECT_LE(middle, (F1_0 / 4 + 0x3000) / 4);
  EXPECT_GT(middle, F1_0 * 3 / 8 / 4);
  Skill_level = 0;
  EXPECT_LE(largest_kick(0, 200), (F1_0 / 2 + 0x3000) / 16 + 1);
}

TEST_F(Reactor, NoCountdownOnTheBuiltInMissionsLastLevel) {
  Mission_current_index = Builtin_mission_num;
  Current_level = Mission_last_level;
  Skill_level = 2;
  reactor_destroyed(nullptr);
  const fix timer = Reactor_countdown_timer;
  reactor_countdown_frame();
  EXPECT_EQ(Reactor_countdown_timer, mission_reduced_edition() ? timer - Real_frame_time : timer);
  // Another level of it counts down.
  Current_level = Mission_last_level - 1;
  reactor_countdown_frame();
  EXPECT_LT(Reactor_countdown_timer, timer);
  // So does the last level in a reduced edition, and in multiplayer
  // without robots; with robots it is held.
  Current_level = Mission_last_level;
  const int hog_size = Main_hog_size;
  const struct {
    int hog_size, game_mode;
    bool runs;
  } cases[] = {{HOG_SIZE_OEM, 0, true},
               {hog_size, 0x04, true},
               {hog_size, 0x04 | GAME_MODE_MULTI_ROBOTS, mission_reduced_edition() != 0}};
  for (const auto& c : cases) {
    Main_hog_size = c.hog_size;
    Game_mode_flags = c.game_mode;
    const fix before = Reactor_countdown_timer;
    reactor_countdown_frame();
    EXPECT_EQ(Reactor_countdown_timer < before, c.runs) << c.hog_size << " " << c.game_mode;
  }
  Main_hog_size = hog_size;
  Game_mode_flags = 0;
}

}  // namespace
