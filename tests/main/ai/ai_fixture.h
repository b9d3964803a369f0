// The AI's deterministic harness: the kit's game data, a mine built in code
// (corridors, bends, junctions, door rooms) or a kit level, skill 2, a fixed
// frame time and a seeded generator that a test may script, frames stepped
// through the game's own per-frame services (player tracking, the object
// pass with the AI and physics, the AI's bookkeeping) with a scripted
// player and no display. Robot types are kit types that a test may change;
// the table comes back as it was after every test, and every test ends with
// the object table's consistency check. What it shares with the weapons'
// scenarios is in main/mine/world_fixture.h.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/texmerge.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/cheats.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/mine/gameseg.h"
#include "main/mine/kit_fixture.h"
#include "main/mine/level.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object.h"
#include "main/mine/object_fixture.h"
#include "main/mine/objpass.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/mine/world_fixture.h"
#include "main/render/frame.h"
#include "main/weapons/shake.h"
#include "support/console.h"
#include "support/fix.h"

namespace aifix {

using namespace worldfix;

inline constexpr int SEED = 7;

// A corridor of n cubes with a bend: the first `straight` along -z, the rest
// along +x from the last of them.
inline minebuild::Mine l_bend(int straight, int across, fix edge = minebuild::EDGE) {
  minebuild::Mine m = minebuild::corridor(straight, edge);
  for (int i = 1; i <= across; i++)
    m.box(i * edge, 0, -straight * edge, (i + 1) * edge, edge, -(straight - 1) * edge);
  m.connect();
  return m;
}

// Two rooms of 2 x 2 cubes side by side along -z, joined by a doorway cube:
// room A is segments 0..3 (x cells 0, 0, 1, 1; z 0..-1, -1..-2), room B
// segments 4..7 (z -3..-4, -4..-5), the doorway segment 8 (x cell 0, z
// -2..-3) between segment 1 (its -z side 5) and segment 4. A door goes on
// DOOR_SEG's side DOOR_SIDE.
inline constexpr int DOOR_SEG = 1;
inline constexpr int DOOR_SIDE = 5;
inline constexpr int DOORWAY_SEG = 8;
inline minebuild::Mine door_rooms(fix edge = minebuild::EDGE) {
  minebuild::Mine m;
  for (int room = 0; room < 2; room++)
    for (int i = 0; i < 2; i++)
      for (int k = 0; k < 2; k++) {
        const fix z0 = -(room * 3 + k + 1) * edge;
        m.box(i * edge, 0, z0, (i + 1) * edge, edge, z0 + edge);
      }
  // The doorway cube between the rooms.
  m.box(0, 0, -3 * edge, edge, edge, -2 * edge);
  m.connect();
  return m;
}

class Harness : public worldfix::World<Harness> {
  friend class worldfix::World<Harness>;

 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    kitfix::start_asset_store();
    // HUD messages name weapons and doors.
    game_text_load();
    // Shots test the pixels of overlays they meet.
    texture_cache_init(10);
    started = true;
  }

  void SetUp() override {
    saved_types_.assign(Robot_info, Robot_info + MAX_ROBOT_TYPES);
    saved_num_types_ = Num_robot_types;
    Cheat_robots_fight_robots = 0;
    Robots_may_fire = 1;
    Shake_pitch_sum = 0;
    Ai_agitation = 0;
    Ai_remote_viewer = -1;
    Alert_queue_count = 0;
  }
  void TearDown() override {
    rand_script(nullptr, 0);
    std::copy(saved_types_.begin(), saved_types_.end(), Robot_info);
    Num_robot_types = saved_num_types_;
    if (has_mine_) {
      EXPECT_EQ(objfix::table_problem(), "");
    }
  }

  // The mine in the tables, every object slot free but the ship's, which
  // sits still at the centre of `ship_seg` looking along -z.
  void mine(const minebuild::Mine& m, int ship_seg = 0) {
    has_mine_ = true;
    install_with_ship(m, ship_seg, {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}});
    play();
  }
  // A kit level as the level reader and level start leave it.
  void kit_level(const char* name) {
    has_mine_ = true;
    read_kit_level(name);
    if (HasFatalFailure()) return;
    play();
    ai_reset_level_state();
    ai_prepare_level();
  }
  // Single player at the harness's skill, frame time and seed.
  void play(fix frame_time = FRAME_TIME, int seed = SEED) {
    play_fresh(frame_time, seed);
    Frames_rendered = 0;
    Player_ship_exploded = 0;
    Point_segs_next_free = 0;
    Path_last_collection_frame = 0;
    ai_refresh_player_position();
  }

  // One frame as the frame step runs it for the AI: the player's tracking,
  // doors, the object pass, the AI's bookkeeping.
  void frame() {
    if (player_script_) player_script_();
    GameTime += Last_frame_time;
    Frames_rendered++;
    ai_track_player_position();
    walls_per_frame();
    objects_do_frame();
    ai_frame_bookkeeping();
  }
  // Run before every frame: moves the ship.
  void script_player(std::function<void()> f) { player_script_ = std::move(f); }

  static void place_ship(int segnum, const vector& pos) {
    object_relink(0, segnum);
    Local_player_object->pos = pos;
    ai_refresh_player_position();
  }

  static robot_ai_state& ai(const object* o) { return Robot_ai_state[object_number(o)]; }
  static int8_t& flag(object* o, int index) { return o->ctype.ai_info.flags[index]; }

  // What f logs at the debug level.
  static std::string logged(const std::function<void()>& f) {
    const float threshold = con_threshold.value;
    con_threshold.value = 2;
    ::testing::internal::CaptureStdout();
    f();
    std::string out = ::testing::internal::GetCapturedStdout();
    con_threshold.value = threshold;
    return out;
  }
  static int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  }

  // Weapon objects fired by that object (-1: by any robot).
  static int shots_by(int parent = -1) {
    int n = 0;
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      if (o.type != OBJECT_TYPE_WEAPON) continue;
      if (parent == -1 ? o.ctype.laser_info.parent_type == OBJECT_TYPE_ROBOT
                       : o.ctype.laser_info.parent_num == parent)
        n++;
    }
    return n;
  }
  static void clear_shots() {
    for (int i = 0; i <= Highest_object_index; i++)
      if (Object_table[i].type == OBJECT_TYPE_WEAPON) object_delete(i);
  }

 private:
  std::vector<robot_info> saved_types_;
  int saved_num_types_ = 0;
  bool has_mine_ = false;
  std::function<void()> player_script_;
};

}  // namespace aifix
