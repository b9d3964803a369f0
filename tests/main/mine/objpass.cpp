// The object pass: two-phase deletion, life and expiry, suspended robots,
// objects made during the pass, the triggers of crossed sides in order,
// lava falls, guided missiles at the exit, spinning; and the player's death
// sequence frame by frame under a clock of the test's own.
#include "main/mine/objpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/mine/fvi.h"
#include "main/mine/gameseg.h"
#include "main/mine/physics.h"
#include "main/mine/soundobj.h"
#include "main/mine/station.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/render/cockpit.h"
#include "main/render/hud.h"
#include "main/weapons/laser.h"
#include "mine_builder.h"
#include "object_fixture.h"
#include "platform/digi.h"

namespace {

constexpr fix FRAME = F1_0 / 32;
constexpr int TEX_LAVA = 2;

vector v3(double x, double y, double z) { return {fl2f(x), fl2f(y), fl2f(z)}; }
vector centre_of(int s) {
  vector c;
  segment_center_point(&c, &Segment_table[s]);
  return c;
}

std::vector<std::string> hud_messages() {
  std::vector<std::string> out;
  for (int i = 0; i < Hud_message_ring.count; i++)
    out.emplace_back(Hud_message_ring.slots[(Hud_message_ring.first + i) % HUD_MESSAGE_SLOTS]);
  return out;
}

class ObjectPass : public objfix::ObjectTableTest {
 protected:
  std::vector<uint8_t> sample = std::vector<uint8_t>(400, 128);
  void SetUp() override {
    ASSERT_EQ(minebuild::corridor(6).install(), 0);
    NumTextures = 10;
    for (int t = 0; t < NumTextures; t++) Texture_info[t] = texture_info{};
    Texture_info[TEX_LAVA].flags = TEXTURE_VOLATILE;
    Texture_info[TEX_LAVA].damage = 4 * F1_0;
    Num_triggers = 0;
    Num_moving_doors = 0;
    stations_reset();
    Player_ship->mass = 4 * F1_0;
    Player_ship->drag = 0;
    objects_init();
    Player_num = 0;
    Player_records[0] = player{};
    Player_records[0].objnum = 0;
    Player_records[0].shields = Player_records[0].energy = 100 * F1_0;
    Local_player_object->control_type = CONTROL_TYPE_FLYING;
    Local_player_object->size = 2 * F1_0;
    Local_player_object->pos = centre_of(0);
    Local_player_object->mtype.phys_info.flags = 0;
    Game_suspend_flags = 0;
    Game_mode_flags = 0;
    Player_dying = 0;
    Death_camera = nullptr;
    // The test screen has no cockpit pictures: the full screen is the mode
    // a layout keeps.
    Cockpit_mode = COCKPIT_FULL_SCREEN;
    Cockpit_mode_saved = -1;
    Last_frame_time = FRAME;
    GameTime = 50 * F1_0;
    hud_messages_clear();
    for (int& f : Fall_sound_playing) f = 0;
    Guided_missile_objects[0] = nullptr;
    for (weapon_info& w : Weapon_info) w = weapon_info{};
    Piggy_sounds[3].data = sample.data();
    Piggy_sounds[3].length = static_cast<int32_t>(sample.size());
    for (uint8_t& m : Sound_map) m = 3;
    Sound_initialised = 1;
  }
  void TearDown() override {
    if (Player_dying) player_death_end();
    sound_kill_all_objects();
    Sound_initialised = 0;
    sound_stop_all_channels();
    objfix::ObjectTableTest::TearDown();
  }
  static int make(uint8_t type, int seg, uint8_t control = CONTROL_TYPE_NONE,
                  uint8_t movement = MOVEMENT_TYPE_PHYSICS, uint8_t id = 0) {
    const vector p = centre_of(seg);
    return object_create(type, id, seg, &p, nullptr, F1_0, control, movement, RENDER_TYPE_NONE);
  }
  // An open wall on both faces of side 5 of s (to s + 1) with a trigger on
  // the near one; the trigger's number.
  static int trigger_between(int s, uint8_t type, int link_seg, int link_side = 5) {
    const int w = Num_walls;
    minebuild::add_door(s, 5, WALL_TYPE_OPEN);
    const int t = Num_triggers++;
    Trigger_table[t] = trigger{};
    Trigger_table[t].type = type;
    Trigger_table[t].num_links = 1;
    Trigger_table[t].seg[0] = static_cast<int16_t>(link_seg);
    Trigger_table[t].side[0] = static_cast<int16_t>(link_side);
    Wall_table[w].trigger = static_cast<int8_t>(t);
    return t;
  }
  // One game frame of the clock and the pass.
  static void frame() {
    GameTime += Last_frame_time;
    player_death_frame();
    objects_do_frame();
  }
};

TEST_F(ObjectPass, TheDeadGoAtTheStartOfTheNextPassAndLifeRunsOut) {
  const int doomed = make(OBJECT_TYPE_ROBOT, 1);
  Object_table[doomed].flags |= OBJECT_FLAG_SHOULD_DIE;
  const int weapon = make(OBJECT_TYPE_WEAPON, 2, CONTROL_TYPE_WEAPON);
  Object_table[weapon].lifeleft = FRAME / 2;
  const int robot = make(OBJECT_TYPE_ROBOT, 3, CONTROL_TYPE_AI);
  Object_table[robot].lifeleft = 3 * FRAME;
  const int marker = make(OBJECT_TYPE_MARKER, 3);
  Object_table[marker].lifeleft = OBJECT_LIFE_MARKER;
  objects_do_frame();
  EXPECT_EQ(Object_table[doomed].type, OBJECT_TYPE_NONE);
  // The weapon's life ran out in this pass: flagged now, deleted in the
  // next one.
  EXPECT_EQ(Object_table[weapon].type, OBJECT_TYPE_WEAPON);
  EXPECT_TRUE(Object_table[weapon].flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(Object_table[robot].lifeleft, 2 * FRAME);
  EXPECT_EQ(Object_table[marker].lifeleft, OBJECT_LIFE_MARKER);
  EXPECT_EQ(Local_player_object->lifeleft, OBJECT_LIFE_IMMORTAL);
  objects_do_frame();
  EXPECT_EQ(Object_table[weapon].type, OBJECT_TYPE_NONE);
  objects_do_frame();
  objects_do_frame();
  EXPECT_TRUE(Object_table[robot].flags & OBJECT_FLAG_SHOULD_DIE);
}

TEST_F(ObjectPass, SuspendedRobotsNeitherThinkNorMoveButAge) {
  const int robot = make(OBJECT_TYPE_ROBOT, 2, CONTROL_TYPE_AI);
  object* r = &Object_table[robot];
  r->lifeleft = 10 * F1_0;
  r->mtype.phys_info.velocity = v3(0, 0, -10);
  // A weapon elsewhere (in the robot it would hit it).
  const int weapon = make(OBJECT_TYPE_WEAPON, 3, CONTROL_TYPE_WEAPON);
  Object_table[weapon].mtype.phys_info.velocity = v3(0, 0, -10);
  Game_suspend_flags = SUSPEND_ROBOTS;
  const vector before = r->pos;
  const vector weapon_before = Object_table[weapon].pos;
  objects_do_frame();
  EXPECT_EQ(r->pos.z, before.z);
  EXPECT_EQ(r->lifeleft, 10 * F1_0 - FRAME);
  EXPECT_LT(Object_table[weapon].pos.z, weapon_before.z);
  Game_suspend_flags = 0;
  objects_do_frame();
  EXPECT_LT(r->pos.z, before.z);
}

TEST_F(ObjectPass, AnObjectMadeDuringThePassGetsItsFrameInThatPass) {
  // Flying through the side with the trigger switches on segment 3's robot
  // maker, which puts up a light object that lives while the maker works.
  station_create_for_segment(3, SEGMENT_SPECIAL_ROBOT_MAKER);
  robot_makers_reset();
  trigger_between(0, TRIGGER_TYPE_ROBOT_MAKER, 3);
  object* ship = Local_player_object;
  ship->pos = v3(10, 10, -18);
  ship->mtype.phys_info.velocity = v3(0, 0, -160);
  const int highest = Highest_object_index;
  objects_do_frame();
  ASSERT_EQ(ship->segnum, 1);
  ASSERT_EQ(Highest_object_index, highest + 1);
  const object& light = Object_table[Highest_object_index];
  ASSERT_EQ(light.type, OBJECT_TYPE_LIGHT);
  const station& maker = Station_table[Robot_maker_table[Segment_extras[3].maker].fuelcen_num];
  EXPECT_EQ(light.lifeleft, maker.disable_time - FRAME);
}

TEST_F(ObjectPass, TheTriggersOfTheSidesCrossedFireInOrder) {
  // A door between 4 and 5; side (0, 5) opens it and side (1, 5) closes
  // it: crossing both in one frame leaves it closing, the other order
  // opening.
  minebuild::add_door(4, 5, WALL_TYPE_DOOR);
  const int door = Num_walls - 2;
  const int open = trigger_between(0, TRIGGER_TYPE_OPEN_DOOR, 4);
  const int close = trigger_between(1, TRIGGER_TYPE_CLOSE_DOOR, 4);
  object* ship = Local_player_object;
  ship->pos = v3(10, 10, -15);
  ship->mtype.phys_info.velocity = v3(0, 0, -40 * 32);
  objects_do_frame();
  ASSERT_EQ(ship->segnum, 2);
  ASSERT_EQ(std::vector<int>(Physics_segment_list, Physics_segment_list + Physics_segment_count),
            std::vector<int>({0, 1, 2}));
  EXPECT_EQ(Wall_table[door].state, WALL_STATE_CLOSING);
  // The other order.
  Num_moving_doors = 0;
  Wall_table[door].state = Wall_table[door + 1].state = WALL_STATE_CLOSED;
  Wall_table[door].flags = Wall_table[door + 1].flags = 0;
  Trigger_table[open].type = TRIGGER_TYPE_CLOSE_DOOR;
  Trigger_table[close].type = TRIGGER_TYPE_OPEN_DOOR;
  object_relink(0, 0);
  ship->pos = v3(10, 10, -15);
  ship->mtype.phys_info.velocity = v3(0, 0, -40 * 32);
  objects_do_frame();
  EXPECT_EQ(Wall_table[door].state, WALL_STATE_OPENING);
}

TEST_F(ObjectPass, ACrossingThroughAnEdgeToADiagonalSegmentFiresNoTrigger) {
  // Four cells around an edge along z; the ship goes from cell 0 straight
  // into cell 3 across it, so that the segments passed are 0 and 3, which
  // share no side.
  minebuild::Mine m;
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 2; j++) m.cell(i, j, 0, 20 * F1_0);
  m.connect();
  ASSERT_EQ(m.install(), 0);
  objects_init();
  Num_triggers = 0;
  // Every side of 0 and 3 to another cell an open wall with a one-shot
  // trigger: one that fired would be disabled now.
  for (int s : {0, 3})
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
      if (Segment_table[s].children[k] >= 0) {
        const int w = minebuild::add_wall(s, k, WALL_TYPE_OPEN);
        const int t = Num_triggers++;
        Trigger_table[t] = trigger{};
        Trigger_table[t].type = TRIGGER_TYPE_OPEN_DOOR;
        Trigger_table[t].flags = TRIGGER_FLAG_ONE_SHOT;
        Wall_table[w].trigger = static_cast<int8_t>(t);
      }
  ASSERT_EQ(Num_triggers, 4);
  object* ship = Local_player_object;
  ship->control_type = CONTROL_TYPE_FLYING;
  ship->pos = v3(18.669641, 19.311268, 10);
  ship->size = fl2f(0.861389);
  ship->mtype.phys_info.flags = 0;
  ship->mtype.phys_info.velocity =
      v3((21.603242 - 18.669641) * 32, (22.741886 - 19.311268) * 32, (9.828819 - 10) * 32);
  objects_do_frame();
  ASSERT_EQ(ship->segnum, 3);
  ASSERT_EQ(std::vector<int>(Physics_segment_list, Physics_segment_list + Physics_segment_count),
            std::vector<int>({0, 3}));
  for (int t = 0; t < Num_triggers; t++) EXPECT_EQ(Trigger_table[t].flags, TRIGGER_FLAG_ONE_SHOT);
}

TEST_F(ObjectPass, ALavaFallSoundsOnceWhileTheShipIsUnderItAndStopsAfter) {
  // Two illusion walls of lava on the sides of segment 2, which are solid
  // (the walls stand on sides with no neighbour).
  for (int k : {0, 2}) {
    Segment_table[2].sides[k].texture = TEX_LAVA;
    minebuild::add_wall(2, k, WALL_TYPE_ILLUSION);
  }
  object* ship = Local_player_object;
  object_relink(0, 2);
  ship->pos = v3(10, 10, -50);
  ship->size = 11 * F1_0;  // reaches both
  ship->mtype.phys_info.velocity = v3(0, 0, -1.0 / 16);
  auto fall_sounds = [] {
    int n = 0;
    for (const sound_object& so : Sound_objects)
      n += (so.flags & SOUND_OBJECT_LINK_OBJECT) && so.objnum == 0;
    return n;
  };
  objects_do_frame();
  EXPECT_EQ(fall_sounds(), 1);
  EXPECT_EQ(Fall_sound_playing[0], 1);
  // Both walls burned.
  EXPECT_NEAR(100 - f2fl(Player_records[0].shields), 2 * 4.0 / 32, 1e-3);
  objects_do_frame();
  EXPECT_EQ(fall_sounds(), 1);
  ship->size = 2 * F1_0;
  objects_do_frame();
  EXPECT_EQ(fall_sounds(), 0);
  EXPECT_EQ(Fall_sound_playing[0], 0);
}

TEST_F(ObjectPass, AGuidedMissileThroughTheExitLosesItsLife) {
  trigger_between(1, TRIGGER_TYPE_EXIT, 1);
  const int m = make(OBJECT_TYPE_WEAPON, 1, CONTROL_TYPE_WEAPON, MOVEMENT_TYPE_PHYSICS, 37);
  object* missile = &Object_table[m];
  missile->pos = v3(10, 10, -38);
  missile->mtype.phys_info.velocity = v3(0, 0, -5 * 32);
  missile->lifeleft = 10 * F1_0;
  // Steered, it flies at its speed along its forward vector (-z).
  Weapon_info[37].speed[Skill_level] = 5 * 32 * F1_0;
  missile->orient = {{-F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}};
  // Not the player's guided missile: it flies on.
  objects_do_frame();
  ASSERT_EQ(missile->segnum, 2);
  EXPECT_GT(missile->lifeleft, 0);
  Guided_missile_objects[0] = missile;
  Guided_missile_signatures[0] = missile->signature;
  object_relink(m, 1);
  missile->pos = v3(10, 10, -38);
  objects_do_frame();
  ASSERT_EQ(missile->segnum, 2);
  EXPECT_EQ(missile->lifeleft, 0);
}

TEST_F(ObjectPass, SpinningObjectsTurnByTheirRatesAndStayOrthonormal) {
  const int n = make(OBJECT_TYPE_POWERUP, 2, CONTROL_TYPE_POWERUP, MOVEMENT_TYPE_SPIN);
  object* p = &Object_table[n];
  p->mtype.spin_rate.spin_rate = v3(0, 1, 0);  // a turn a second of heading
  for (int i = 0; i < 8; i++) objects_do_frame();
  // A quarter turn: forward now points along x.
  EXPECT_NEAR(std::fabs(f2fl(p->orient.forward.x)), 1, 2e-3);
  EXPECT_NEAR(f2fl(vec_dot(&p->orient.forward, &p->orient.right)), 0, 1e-3);
}

TEST_F(ObjectPass, AnUnknownControlTypeIsFatal) {
  const int n = make(OBJECT_TYPE_ROBOT, 2);
  Object_table[n].control_type = 3;
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        objects_do_frame();
      },
      testing::ExitedWithCode(1), "Unknown control type 3 in object 1, sig/type/id = [0-9]+/2/0");
}

class Death : public ObjectPass {
 protected:
  void SetUp() override {
    ObjectPass::SetUp();
    static const char* texts[GAME_TEXT_COUNT];
    for (int i = 0; i < GAME_TEXT_COUNT; i++) texts[i] = Game_text[i] ? Game_text[i] : "";
    texts[TXT_SHIP_DESTROYED] = "Ship destroyed";
    texts[TXT_SHIP_DESTROYED_HOSTAGE_LOST] = "Ship destroyed, %d hostage lost";
    texts[TXT_SHIP_DESTROYED_HOSTAGES_LOST] = "Ship destroyed, %d hostages lost";
    for (int i = 0; i < GAME_TEXT_COUNT; i++) Game_text[i] = texts[i];
    object* ship = Local_player_object;
    object_relink(0, 2);
    ship->pos = centre_of(2);
    ship->render_type = RENDER_TYPE_MODEL;
    ship->flags = OBJECT_FLAG_SHOULD_DIE;
    Player_records[0].flags = PLAYER_FLAG_HEADLIGHT | PLAYER_FLAG_HEADLIGHT_ON;
    // Lives to lose: the end of the sequence starts the ship again.
    Player_records[0].lives = 3;
  }
};

TEST_F(Death, TheSequenceFrameByFrame) {
  object* ship = Local_player_object;
  ship->mtype.phys_info.thrust = v3(1, 0, 0);
  Player_records[0].hostages_on_board = 2;
  const fix start = GameTime + FRAME;
  frame();
  ASSERT_TRUE(Player_dying);
  EXPECT_EQ(Death_start_time, start);
  EXPECT_EQ(ship->type, OBJECT_TYPE_PLAYER);
  EXPECT_FALSE(ship->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(ship->shields, DEATH_SHIP_SHIELDS);
  EXPECT_EQ(ship->mtype.phys_info.thrust.x, 0);
  ASSERT_NE(Death_camera, nullptr);
  EXPECT_EQ(Death_camera->type, OBJECT_TYPE_CAMERA);
  EXPECT_EQ(Viewer_object, Death_camera);
  EXPECT_EQ(Death_saved_viewer, Local_player_object);
  EXPECT_EQ(Cockpit_mode, COCKPIT_LETTERBOX);
  EXPECT_EQ(Cockpit_mode_saved, COCKPIT_FULL_SCREEN);
  const object* cam = Death_camera;

  // The frames: the tumble slows to a stop at 2.0 s, the camera draws back
  // 8.0 a second up to 20.0 beyond the ship's size, looking at the ship.
  while (GameTime - start < F1_0) frame();
  EXPECT_NEAR(f2fl(ship->mtype.phys_info.rotvel.x), 0.25, 0.01);
  EXPECT_NEAR(f2fl(ship->mtype.phys_info.rotvel.y), 0.5, 0.02);
  EXPECT_NEAR(f2fl(ship->mtype.phys_info.rotvel.z), 1.0 / 3, 0.01);
  EXPECT_NEAR(f2fl(Death_camera_distance), 8 + 2, 0.3);
  vector to_ship;
  vec_normalized_dir(&to_ship, &ship->pos, &cam->pos);
  EXPECT_GT(vec_dot(&to_ship, &cam->orient.forward), 63000);
  EXPECT_FALSE(Player_ship_exploded);
  EXPECT_FALSE(Player_is_dead);
  EXPECT_TRUE(hud_messages().empty());

  while (GameTime - start <= 2 * F1_0) frame();
  // Just past 2.0 s: the ship has exploded into a ghost, and the HUD asks
  // for a key.
  EXPECT_TRUE(Player_ship_exploded);
  EXPECT_TRUE(Player_is_dead);
  EXPECT_EQ(ship->type, OBJECT_TYPE_GHOST);
  EXPECT_EQ(ship->render_type, RENDER_TYPE_NONE);
  EXPECT_EQ(ship->mtype.phys_info.rotvel.x, 0);
  EXPECT_TRUE(Death_inventory_dropped);
  EXPECT_FALSE(Player_records[0].flags & PLAYER_FLAG_HEADLIGHT_ON);
  EXPECT_EQ(hud_messages(), std::vector<std::string>({"Ship destroyed, 2 hostages lost"}));

  while (GameTime - start < 5 * F1_0) frame();
  EXPECT_EQ(Death_camera_distance, DEATH_CAMERA_MAX_DISTANCE + ship->size);
  EXPECT_TRUE(Player_dying);
  // A key ends it: the camera goes, the view and the ship come back.
  const int cam_num = object_number(cam);
  Death_sequence_skip = 1;
  frame();
  EXPECT_FALSE(Player_dying);
  EXPECT_FALSE(Player_is_dead);
  EXPECT_EQ(Object_table[cam_num].type, OBJECT_TYPE_NONE);
  EXPECT_EQ(Death_camera, nullptr);
  EXPECT_EQ(Viewer_object, Local_player_object);
  EXPECT_EQ(ship->type, OBJECT_TYPE_PLAYER);
  EXPECT_EQ(ship->render_type, RENDER_TYPE_MODEL);
  EXPECT_EQ(ship->control_type, CONTROL_TYPE_FLYING);
  EXPECT_FALSE(ship->flags & OBJECT_FLAG_SHOULD_DIE);
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL_SCREEN);
  EXPECT_EQ(Cockpit_mode_saved, -1);
}

TEST_F(Death, TheMessageCountsTheHostages) {
  for (int hostages : {0, 1}) {
    SetUp();
    Player_records[0].hostages_on_board = static_cast<uint8_t>(hostages);
    const fix start = GameTime + FRAME;
    while (GameTime - start <= 2 * F1_0) frame();
    ASSERT_FALSE(hud_messages().empty());
    EXPECT_EQ(hud_messages().back(),
              hostages ? "Ship destroyed, 1 hostage lost" : "Ship destroyed");
    player_death_end();
  }
}

TEST_F(Death, WithoutARoomForACameraTheViewStaysAndTheOldViewerIsNotDeleted) {
  // Every slot taken by robots.
  while (make(OBJECT_TYPE_ROBOT, 4, CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE) != -1) {
  }
  object* ship = Local_player_object;
  const vector at = ship->pos;
  frame();
  ASSERT_TRUE(Player_dying);
  EXPECT_EQ(Death_camera, Local_player_object);
  EXPECT_EQ(Viewer_object, Local_player_object);
  frame();
  frame();
  // No camera placement moved the ship that stands in for it.
  EXPECT_EQ(ship->pos.x, at.x);
  EXPECT_EQ(ship->pos.z, at.z);
  // A slot comes free: the next frame makes the camera after all.
  object_delete(Highest_object_index);
  frame();
  ASSERT_NE(Death_camera, Local_player_object);
  EXPECT_EQ(Death_camera->type, OBJECT_TYPE_CAMERA);
  EXPECT_EQ(Viewer_object, Death_camera);
  Death_sequence_skip = 1;
  frame();
  EXPECT_EQ(Viewer_object, Local_player_object);
  EXPECT_EQ(ship->type, OBJECT_TYPE_PLAYER);
}

TEST_F(Death, WithoutACameraAtAllTheEndDeletesNothing) {
  while (make(OBJECT_TYPE_ROBOT, 4, CONTROL_TYPE_NONE, MOVEMENT_TYPE_NONE) != -1) {
  }
  const int in_use = Objects_in_use;
  frame();
  ASSERT_EQ(Death_camera, Local_player_object);
  Death_sequence_skip = 1;
  frame();
  EXPECT_FALSE(Player_dying);
  EXPECT_EQ(Objects_in_use, in_use);
  EXPECT_EQ(Local_player_object->type, OBJECT_TYPE_PLAYER);
  EXPECT_EQ(Viewer_object, Local_player_object);
}

TEST_F(Death, TheCameraBacksOffAlongAClearLine) {
  // The ship near the corridor's closed end (segment 5's far wall).
  object* ship = Local_player_object;
  object_relink(0, 5);
  ship->pos = v3(10, 10, -115);
  Death_camera_distance = 12 * F1_0;
  // From the ship away from the wall: clear, the camera goes 12.0 back.
  vector cam = v3(10, 10, -114);
  death_camera_place(&cam, ship);
  EXPECT_NEAR(f2fl(cam.z), -103, 0.2);
  EXPECT_NEAR(f2fl(cam.x), 10, 1e-3);
  // Toward the wall: blocked, then random directions whose line 1.5 times
  // as long is clear, or, after six, no move.
  for (int seed = 1; seed < 40; seed++) {
    rand_seed(seed);
    vector blocked = v3(10, 10, -116);
    death_camera_place(&blocked, ship);
    if (blocked.z == fl2f(-116)) continue;
    EXPECT_NEAR(f2fl(vec_distance(&blocked, &ship->pos)), 12, 1.5);
    vector far_end;
    vec_sub(&far_end, &blocked, &ship->pos);
    vec_scale_add(&far_end, &ship->pos, &far_end, 3 * F1_0 / 2);
    fvi_request q{&ship->pos, &far_end, 5, 0, 0, nullptr, 0};
    fvi_result r;
    EXPECT_EQ(fvi_find_intersection(&q, &r), FVI_HIT_NONE);
  }
  // Far enough already: left where it is.
  vector far = v3(10, 10, -95);
  death_camera_place(&far, ship);
  EXPECT_EQ(far.z, fl2f(-95));
}

}  // namespace
