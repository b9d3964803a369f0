// The scenario harness of the weapons, contact and AI tests: the kit's game
// data, a kit level or a corridor built in code, skill 2, a fixed frame
// time and a seeded generator, with frames stepped by calling the game's
// per-frame services directly (the exploding walls, then the object pass)
// and no display. Every test ends with the object table's consistency check.
// What it shares with the AI's harness is in main/mine/world_fixture.h.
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
#include "main/mine/world_fixture.h"
#include "main/render/endlevel.h"
#include "main/weapons/fireball.h"
#include "main/weapons/reactor.h"
#include "support/args.h"
#include "support/cfile.h"
#include "support/error.h"

namespace scenario {

using namespace worldfix;

inline constexpr int SEED = 1;

inline std::vector<std::string> Warnings;

class Scenario : public worldfix::World<Scenario> {
  friend class worldfix::World<Scenario>;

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
    install_with_ship(minebuild::corridor(n, edge), 0, {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}});
    play();
  }
  // A level of the kit as the level reader leaves it.
  void kit_level(const char* name) {
    read_kit_level(name);
    if (HasFatalFailure()) return;
    play();
  }

  // Single player at the harness's skill, frame time and seed; the player
  // fresh: 100.0 shields and energy, nothing owned, nothing killed.
  void play(fix frame_time = FRAME_TIME, int seed = SEED) {
    play_fresh(frame_time, seed);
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
  // Frames until `seconds` of game time have passed.
  void run_for(fix seconds) {
    const fix end = GameTime + seconds;
    while (GameTime < end) frame();
  }
  // The object of a number the game returned, null for -1.
  static object* obj(int objnum) { return objnum == -1 ? nullptr : &Object_table[objnum]; }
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
