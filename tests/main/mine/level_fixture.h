// Shared set-up of the level-file tests: a data directory, the game-data
// tables a level refers to, captured warnings, and a level of every record
// kind on a small mine.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kvx_test.h"
#include "level_builder.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/mine/level.h"
#include "mine_builder.h"
#include "support/cfile.h"
#include "support/error.h"

namespace levelfix {

// Shared by every source file that includes this header, since an inline variable has one instance
// per program. SetUp empties it so that tests do not see each other's warnings.
inline std::vector<std::string> Warnings;
inline void capture_warning(const char* text) { Warnings.emplace_back(text); }

// Textures 0..49 (5 lights, 6 is lava, 7 water), 70 robot types of model 2,
// five models with their names, 30 powerups, 60 weapons, three wall
// animations (1 replaces the base texture with texture 9).
inline void setup_game_data() {
  // Fills global tables that TearDown does not restore; each LevelTest test calls this again
  // through SetUp.
  NumTextures = 50;
  // Clears the whole table, beyond NumTextures too, so no flags or lights stay behind from an
  // earlier test.
  for (int i = 0; i < MAX_TEXTURES; i++) Texture_info[i] = texture_info{};
  Texture_info[5].light = F1_0 / 2;
  Texture_info[6].flags = TEXTURE_VOLATILE;
  Texture_info[7].flags = TEXTURE_WATER;
  Num_robot_types = 70;
  for (int i = 0; i < Num_robot_types; i++) {
    Robot_info[i] = robot_info{};
    Robot_info[i].model_num = 2;
    Robot_info[i].mass = i2f(4);
    Robot_info[i].drag = F1_0 / 8;
  }
  Num_polygon_models = 5;
  for (int i = 0; i < Num_polygon_models; i++) {
    // Each model gets its own radius, i2f(3) for model 2, so a size taken from the wrong model can
    // be told apart.
    Polygon_model_table[i].rad = i2f(i + 1);
    std::snprintf(Polygon_model_names[i], sizeof Polygon_model_names[i], "model%d.pof", i % 10);
  }
  Num_powerup_types = 30;
  for (int i = 0; i < Num_powerup_types; i++) Powerup_info[i].size = i2f(2) + i;
  Num_weapon_types = 60;
  Weapon_info[51].mass = i2f(7);
  Weapon_info[51].drag = F1_0 / 4;
  Weapon_info[51].model = 3;
  Weapon_info[51].flags = WEAPON_FLAG_KEEP;
  Num_wall_anims = 3;
  for (int i = 0; i < 3; i++) Wall_animations[i] = wall_anim{};
  Wall_animations[1].flags = WALL_ANIM_FLAG_BASE_TEXTURE;
  Wall_animations[1].frames[0] = 9;
  Num_reactor_types = 1;
  Reactor_info[0].model_num = 4;
  Player_ship->model_num = 1;
  Player_ship->mass = i2f(4);
  Player_ship->drag = F1_0 / 16;
}

// The T-junction with textures on every surface, a door pair with a
// trigger, a fuel station, a robot maker and a reactor segment.
inline minebuild::Mine sample_mine() {
  minebuild::Mine m = minebuild::t_junction();
  for (size_t s = 0; s < m.segs.size(); s++)
    for (int k = 0; k < 6; k++) {
      minebuild::SideData& d = m.segs[s].sides[static_cast<size_t>(k)];
      // Textures run from 10 to 39 and repeat after five segments: segment 4, side 3 gives 10 + 27
      // = 37. All stay below the 50 set up above.
      d.texture = static_cast<int16_t>(10 + (s * 6 + static_cast<size_t>(k)) % 30);
      // Two of each segment's six sides get an overlay, sides 0 and 3 in segment 0, so both forms
      // of the compact surface record occur.
      d.overlay = (s + static_cast<size_t>(k)) % 3 == 0 ? static_cast<uint16_t>(0x4000 | 12) : 0;
      // The u and v values are multiples of 32 and l is even, so the writer's scaling loses
      // nothing. Side 1, corner 2 has u = 96 + 64 = 160, stored as 5.
      for (int c = 0; c < 4; c++)
        d.corners[static_cast<size_t>(c)] = {static_cast<fix>(32 * (c + 1) + 64 * k),
                                             static_cast<fix>(-32 * c),
                                             static_cast<fix>(F1_0 / 2 + 2 * c)};
    }
  // The door between 0 and 1: wall 0 on 0's side 5, wall 1 on 1's side 4.
  m.segs[0].sides[5].wall = 0;
  // These numbers index the level's wall list, so sample_level must push the door first and its
  // back second.
  m.segs[1].sides[4].wall = 1;
  m.segs[3].extra = {SEGMENT_SPECIAL_FUEL, -1, 0, 0, F1_0};
  // sample_level's robot maker and its second trigger both name segment 7, so the three must
  // change together.
  m.segs[7].extra = {SEGMENT_SPECIAL_ROBOT_MAKER, 0, 0, 0, F1_0 / 4};
  // F1_0 / 3 is not a multiple of 16, so level versions 5 and below store this light rounded down.
  m.segs[4].extra = {SEGMENT_SPECIAL_REACTOR, -1, 0, AMBIENT_WATER, F1_0 / 3};
  return m;
}

// Averages the segment's corners, dividing by a fixed 8 after summing, so the sum itself must fit
// in a fix.
inline vector centre(const minebuild::Mine& m, int s) {
  vector c = {0, 0, 0};
  for (int16_t v : m.segs[static_cast<size_t>(s)].v)
    vec_add_to(&c, &m.verts[static_cast<size_t>(v)]);
  return {c.x / 8, c.y / 8, c.z / 8};
}

// Takes only object positions from m. The segment, side and wall numbers are written out by hand
// to fit sample_mine, so another mine needs the same layout.
inline levelbuild::Level sample_level(const minebuild::Mine& m) {
  levelbuild::Level lv;
  lv.flickers.push_back({2, 0, 0xf0f0f0f0u, F1_0 / 2, F1_0 / 4});
  lv.secret_segment = 3;
  // The first name matches a model from setup_game_data except for case; the second matches none
  // of them.
  lv.model_names = {"MODEL3.POF", "nothing.pof"};
  lv.objects.push_back(levelbuild::placed(OBJECT_TYPE_PLAYER, 0, 0, centre(m, 0)));
  object robot = levelbuild::placed(OBJECT_TYPE_ROBOT, 3, 2, centre(m, 2));
  robot.contains_type = OBJECT_TYPE_POWERUP;
  robot.contains_id = 2;
  robot.contains_count = 1;
  // One negative flag among zeros shows both the sign and the position of the flag bytes.
  robot.ctype.ai_info.flags[3] = -1;
  robot.ctype.ai_info.path_length = 4;
  robot.ctype.ai_info.path_index = 2;
  robot.rtype.pobj_info.anim_angles[2] = {100, -200, 300};
  robot.rtype.pobj_info.subobj_flags = 0x5;
  robot.rtype.pobj_info.tmap_override = -1;
  lv.objects.push_back(robot);
  object powerup = levelbuild::placed(OBJECT_TYPE_POWERUP, 4, 5, centre(m, 5));
  powerup.ctype.powerup_info.count = 3;
  powerup.rtype.vclip_info = {7, F1_0 / 10, 2};
  lv.objects.push_back(powerup);
  lv.objects.push_back(levelbuild::placed(OBJECT_TYPE_HOSTAGE, 0, 6, centre(m, 6)));
  lv.objects.push_back(levelbuild::placed(OBJECT_TYPE_REACTOR, 0, 4, centre(m, 4)));
  object prop = levelbuild::placed(OBJECT_TYPE_PROP, 0, 1, centre(m, 1));
  // placed leaves a prop's types at zero. Without these two settings write_object would write
  // neither the model block nor the spin block.
  prop.render_type = RENDER_TYPE_MODEL;
  prop.movement_type = MOVEMENT_TYPE_SPIN;
  prop.mtype.spin_rate.spin_rate = {F1_0, 0, -F1_0};
  prop.rtype.pobj_info.model_num = 0;  // level model name 0: "MODEL3.POF"
  lv.objects.push_back(prop);
  object light = levelbuild::placed(OBJECT_TYPE_LIGHT, 0, 3, centre(m, 3));
  light.control_type = CONTROL_TYPE_LIGHT;
  light.ctype.light_info.intensity = i2f(3);
  lv.objects.push_back(light);
  wall door = levelbuild::make_wall(0, 5, WALL_TYPE_DOOR);
  door.linked_wall = -1;
  // Refers to the first trigger pushed below, so the order of the trigger list matters.
  door.trigger = 0;
  door.clip_num = 2;
  door.keys = WALL_KEY_BLUE;
  door.flags = WALL_FLAG_DOOR_LOCKED;
  lv.walls.push_back(door);
  wall back = levelbuild::make_wall(1, 4, WALL_TYPE_DOOR);
  back.clip_num = 2;
  back.cloak_value = 5;
  lv.walls.push_back(back);
  levelbuild::Trigger open;
  open.t.type = TRIGGER_TYPE_OPEN_DOOR;
  open.t.flags = TRIGGER_FLAG_ONE_SHOT;
  open.t.num_links = 1;
  open.t.value = F1_0;
  open.t.time = -1;
  // Links to segment 1, side 4, the back wall of the door pair.
  open.t.seg[0] = 1;
  open.t.side[0] = 4;
  // The older form of this trigger, written in place of type and flags up to game-data version 30.
  open.flags_word = 0x01;
  lv.triggers.push_back(open);
  levelbuild::Trigger maker;
  maker.t.type = TRIGGER_TYPE_ROBOT_MAKER;
  maker.t.num_links = 1;
  maker.t.seg[0] = 7;
  maker.t.side[0] = 99;  // the maker action ignores sides
  maker.flags_word = 0x40;
  lv.triggers.push_back(maker);
  lv.reactor.num_links = 1;
  // The reactor's one link is the front door, segment 0, side 5.
  lv.reactor.seg[0] = 0;
  lv.reactor.side[0] = 5;
  robot_maker rm{};
  rm.robot_flags[0] = 0x6;
  rm.robot_flags[1] = 0x1;
  rm.hit_points = i2f(400);
  rm.interval = i2f(6);
  rm.segnum = 7;
  rm.fuelcen_num = 33;  // replaced by the segment's station number
  lv.makers.push_back(rm);
  lv.dl_indices.push_back({3, 1, 2, 0});
  lv.delta_lights.push_back({3, 1, 0, {8, 16, 24, 32}});
  lv.delta_lights.push_back({2, 0, 0, {1, 2, 3, 4}});
  return lv;
}

// GoogleTest builds a new object for each test, so each has its own scratch directory, made before
// SetUp and destroyed after TearDown.
class LevelTest : public ::testing::Test {
 protected:
  // The directory must be set before load can find a file by its bare name, and old warnings are
  // dropped before the hook starts collecting.
  void SetUp() override {
    cfile_set_hog_dir(dir_.str().c_str());
    setup_game_data();
    Warnings.clear();
    set_warning_hook(capture_warning);
  }
  void TearDown() override { clear_warning_hook(); }
  // Writes the bytes to the scratch directory and reads them back by name, returning the reader's
  // result unchanged. The string is built from iterators, so zero bytes inside the file are kept.
  int load(const std::vector<uint8_t>& bytes, const std::string& name = "test.rl2") {
    kvx_test::write_file(dir_.file(name), std::string(bytes.begin(), bytes.end()));
    return read_level_file(name.c_str());
  }
  // Joins the warnings in order, each ending in a newline; an empty result means that none were
  // captured.
  std::string warnings() const {
    std::string all;
    for (const std::string& w : Warnings) all += w + "\n";
    return all;
  }
  kvx_test::scratch_dir dir_;
};

}  // namespace levelfix
