// What the AI's harness and the weapons' scenarios share: the kit's robot
// types, skill 2 at a fixed frame time, a mine or kit level with the ship
// in it, a fresh single player, frames stepped by the fixture's own
// frame() (Self is the fixture: World<Self>), and robots placed as a level
// places them.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/level.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object.h"
#include "main/mine/object_fixture.h"
#include "main/mine/segment.h"
#include "support/fix.h"

namespace worldfix {

inline constexpr fix FRAME_TIME = F1_0 / 30;
inline constexpr int SKILL = 2;
inline constexpr fix START_TIME = 100 * F1_0;
inline constexpr fix PLAYER_SHIELDS = 100 * F1_0;

// The kit's robot types.
inline constexpr int KIT_DRONE = 0;
inline constexpr int KIT_HULK = 1;
inline constexpr int KIT_CLAW = 2;
inline constexpr int KIT_SNIPER = 3;
inline constexpr int KIT_GUIDE = 4;
inline constexpr int KIT_THIEF = 5;
inline constexpr int KIT_BOSS = 6;
inline constexpr int KIT_GUNNER = 7;

template <typename Self>
class World : public ::testing::Test {
 protected:
  // The mine in the tables, every object slot free but the ship's, which
  // sits still at the centre of `ship_seg` with that orientation.
  static void install_with_ship(const minebuild::Mine& m, int ship_seg, const matrix& orient) {
    m.install();
    objects_init();
    player_object_init();
    Local_player_object->control_type = CONTROL_TYPE_NONE;
    object_relink(0, ship_seg);
    Local_player_object->pos = centre(ship_seg);
    Local_player_object->orient = orient;
  }
  // A kit level as the level reader leaves it, the ship still.
  static void read_kit_level(const char* name) {
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK);
    Local_player_object->control_type = CONTROL_TYPE_NONE;
  }
  // Single player at skill 2, that frame time and seed, the clock at
  // START_TIME; the player fresh: 100.0 shields and energy, nothing owned,
  // nothing killed, alive.
  static void play_fresh(fix frame_time, int seed) {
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
  }

  void frames(int n) {
    for (int i = 0; i < n; i++) self().frame();
  }
  // Frames until done() holds, at most max_frames: the frames taken, or -1.
  int run_until(const std::function<bool()>& done, int max_frames) {
    for (int n = 1; n <= max_frames; n++) {
      self().frame();
      if (done()) return n;
    }
    return -1;
  }

  static vector centre(int segnum) { return objfix::centre_of(segnum); }
  static vector at(int segnum, fix dx, fix dy, fix dz) {
    vector c = centre(segnum);
    c.x += dx;
    c.y += dy;
    c.z += dz;
    return c;
  }
  // A robot of that type at pos facing `forward` (unit), set up as a level
  // places one with behaviour b (the type's own when -1).
  static object* robot(int type, int segnum, const vector& pos, int behavior = -1,
                       const vector& forward = {0, 0, F1_0}) {
    const robot_info& r = Robot_info[type];
    const int n = object_create(OBJECT_TYPE_ROBOT, static_cast<uint8_t>(type), segnum, &pos,
                                nullptr, Polygon_model_table[r.model_num].rad, CONTROL_TYPE_AI,
                                MOVEMENT_TYPE_PHYSICS, RENDER_TYPE_MODEL);
    if (n == -1) return nullptr;
    object* o = &Object_table[n];
    vector f = forward;
    vector_to_matrix(&o->orient, &f, nullptr, nullptr);
    o->rtype.pobj_info.model_num = r.model_num;
    o->mtype.phys_info.mass = r.mass;
    o->mtype.phys_info.drag = r.drag;
    o->shields = r.strength;
    Robot_ai_state[n] = robot_ai_state{};
    ai_setup_object(n, behavior == -1 ? r.behavior : behavior, segnum);
    return o;
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace worldfix
