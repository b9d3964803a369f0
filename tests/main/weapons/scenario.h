// The scenario harness of the weapons, contact and AI tests: the kit's game
// data, a kit level or a corridor built in code, skill 2, a fixed frame
// time and a seeded generator, with frames stepped by calling the game's
// per-frame services directly (the exploding walls, then the object pass)
// and no display. Every test ends with the object table's consistency check.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object.h"
#include "main/mine/object_fixture.h"
#include "main/mine/objpass.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/render/endlevel.h"
#include "main/weapons/fireball.h"
#include "main/weapons/reactor.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/error.h"

namespace scenario {

inline constexpr fix FRAME_TIME = F1_0 / 30;
inline constexpr int SEED = 1;
inline constexpr int SKILL = 2;
inline constexpr fix START_TIME = 100 * F1_0;
inline constexpr fix PLAYER_SHIELDS = 100 * F1_0;

// Robot types of the kit.
inline constexpr int ROBOT_DRONE = 0;
inline constexpr int ROBOT_HULK = 1;
inline constexpr int ROBOT_CLAW = 2;
inline constexpr int ROBOT_GUIDE = 4;
inline constexpr int ROBOT_BOSS = 6;
inline constexpr int ROBOT_GUNNER = 7;

inline std::vector<std::string> Warnings;

class Scenario : public ::testing::Test {
 protected:
  // The kit's game data, once per program.
  static void SetUpTestSuite() {
    static bool loaded = false;
    if (loaded) return;
    cfile_set_hog_dir(KVX_DATA_DIR);
    char prog[] = "kvx";
    char* argv[] = {prog};
    args_init(1, argv);
    ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
    polymodel_table_init();
    ASSERT_EQ(piggy_startup(), 1);
    loaded = true;
  }

  void SetUp() override {
    Warnings.clear();
    set_warning_hook([](const char* t) { Warnings.emplace_back(t); });
  }
  void TearDown() override {
    clear_warning_hook();
    EXPECT_EQ(objfix::table_problem(), "");
  }

  // A straight corridor of n cubes along -z (the mine builder's), every
  // object slot free but the ship's, which sits at segment 0's centre.
  void corridor(int n, fix edge = minebuild::EDGE) {
    minebuild::corridor(n, edge).install();
    objects_init();
    player_object_init();
    Local_player_object->control_type = CONTROL_TYPE_NONE;
    object_relink(0, 0);
    Local_player_object->pos = centre(0);
    Local_player_object->orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
    play();
  }
  // A level of the kit as the level reader leaves it.
  void kit_level(const char* name) {
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    Local_player_object->control_type = CONTROL_TYPE_NONE;
    play();
  }

  // Single player at the harness's skill, frame time and seed; the player
  // fresh: 100.0 shields and energy, nothing owned, nothing killed.
  void play(fix frame_time = FRAME_TIME, int seed = SEED) {
    Skill_level = SKILL;
    Game_mode_flags = 0;
    Last_frame_time = frame_time;
    GameTime = START_TIME;
    rand_seed(seed);
    Player_num = 0;
    player& p = Player_records[0];
    p = player{};
    p.objnum = 0;
    p.shields = p.energy = PLAYER_SHIELDS;
    Local_player_object->shields = p.shields;
    Player_dying = 0;
    Endlevel_state = 0;
    Reactor_destroyed = 0;
    Palette_flash_time = 0;
    Palette_effect_red = Palette_effect_green = Palette_effect_blue = 0;
    wall_explosions_reset();
  }

  // One frame: the clock, the exploding walls, then the object pass.
  void frame() {
    GameTime += Last_frame_time;
    wall_explosions_step();
    objects_do_frame();
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) frame();
  }
  // Frames until `seconds` of game time have passed.
  void run_for(fix seconds) {
    const fix end = GameTime + seconds;
    while (GameTime < end) frame();
  }
  // Frames until done() holds, at most max_frames: the frames taken, or -1.
  int run_until(const std::function<bool()>& done, int max_frames) {
    for (int n = 1; n <= max_frames; n++) {
      frame();
      if (done()) return n;
    }
    return -1;
  }

  // The object of a number the game returned, null for -1.
  static object* obj(int objnum) { return objnum == -1 ? nullptr : &Object_table[objnum]; }
  static vector centre(int segnum) {
    vector c;
    segment_center_point(&c, &Segment_table[segnum]);
    return c;
  }
  static vector at(int segnum, fix dx, fix dy, fix dz) {
    vector c = centre(segnum);
    c.x += dx;
    c.y += dy;
    c.z += dz;
    return c;
  }
  // A robot of a kit type at pos, set up as a level places one.
  static object* robot(int type, int segnum, const vector& pos) {
    const robot_info& r = Robot_info[type];
    const int n = object_create(OBJECT_TYPE_ROBOT, static_cast<uint8_t>(type), segnum, &pos,
                                nullptr, Polygon_model_table[r.model_num].rad, CONTROL_TYPE_AI,
                                MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_MODEL);
    if (n == -1) return nullptr;
    object* o = &Object_table[n];
    o->rtype.pobj_info.model_num = r.model_num;
    o->mtype.phys_info.mass = r.mass;
    o->mtype.phys_info.drag = r.drag;
    o->shields = r.strength;
    ai_setup_object(n, r.behavior, segnum);
    return o;
  }
  // A weapon object of that id lying still at pos, fired by parent.
  static object* weapon(int id, int segnum, const vector& pos, int parent = 0) {
    const int n = object_create(OBJECT_TYPE_WEAPON, static_cast<uint8_t>(id), segnum, &pos, nullptr,
                                Weapon_info[id].bitmap_size, CONTROL_TYPE_WEAPON,
                                MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_NONE);
    if (n == -1) return nullptr;
    object* w = &Object_table[n];
    w->mtype.phys_info.mass = Weapon_info[id].mass;
    w->lifeleft = Weapon_info[id].lifetime;
    w->ctype.laser_info.parent_num = static_cast<int16_t>(parent);
    w->ctype.laser_info.parent_type = Object_table[parent].type;
    w->ctype.laser_info.parent_signature = Object_table[parent].signature;
    return w;
  }
  // Objects in use of that type (and id, -1 any).
  static int count(uint8_t type, int id = -1) {
    int n = 0;
    for (int i = 0; i <= Highest_object_index; i++)
      n += Object_table[i].type == type && (id == -1 || Object_table[i].id == id);
    return n;
  }
  // The numbers of the objects in use of that type.
  static std::vector<int> all(uint8_t type) {
    std::vector<int> v;
    for (int i = 0; i <= Highest_object_index; i++)
      if (Object_table[i].type == type) v.push_back(i);
    return v;
  }
};

}  // namespace scenario
