// A corridor with walls for the door, blasting, cloaking and trigger tests:
// wall animations, textures and game texts enough for them, a frame clock,
// and the HUD messages shown.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/mine/wallfx.h"
#include "main/render/hud.h"
#include "mine_builder.h"
#include "object_fixture.h"

namespace wallfix {

// Wall animations: 0 a door of 8 frames (textures 20..27) over 1.0 s; 1 the
// same door drawn as the base texture; 2 a blastable wall of 4 frames
// (30..33); 3 an exploding blastable wall of 2 frames (34, 35).
inline constexpr int ANIM_DOOR = 0, ANIM_BASE = 1, ANIM_BLAST = 2, ANIM_EXPLODES = 3;
inline constexpr int DOOR_OPEN_SOUND = 47, DOOR_CLOSE_SOUND = 48;

inline void setup_game_data() {
  NumTextures = 100;
  for (texture_info& t : Texture_info) t = texture_info{};
  for (int i = 0; i < NumTextures; i++) Texture_bitmaps[i] = 0;
  Num_wall_anims = 4;
  for (wall_anim& a : Wall_animations) a = wall_anim{};
  for (int a : {ANIM_DOOR, ANIM_BASE}) {
    Wall_animations[a].play_time = F1_0;
    Wall_animations[a].num_frames = 8;
    for (int f = 0; f < 8; f++) Wall_animations[a].frames[f] = static_cast<int16_t>(20 + f);
    Wall_animations[a].open_sound = DOOR_OPEN_SOUND;
    Wall_animations[a].close_sound = DOOR_CLOSE_SOUND;
  }
  Wall_animations[ANIM_BASE].flags = WALL_ANIM_FLAG_BASE_TEXTURE;
  Wall_animations[ANIM_BLAST].num_frames = 4;
  Wall_animations[ANIM_BLAST].play_time = F1_0;
  for (int f = 0; f < 4; f++) Wall_animations[ANIM_BLAST].frames[f] = static_cast<int16_t>(30 + f);
  Wall_animations[ANIM_EXPLODES].num_frames = 2;
  Wall_animations[ANIM_EXPLODES].frames[0] = 34;
  Wall_animations[ANIM_EXPLODES].frames[1] = 35;
  Wall_animations[ANIM_EXPLODES].flags = WALL_ANIM_FLAG_EXPLODES;
  static const char* texts[GAME_TEXT_COUNT];
  for (int i = 0; i < GAME_TEXT_COUNT; i++) texts[i] = Game_text[i] ? Game_text[i] : "";
  texts[TXT_BLUE] = "Blue";
  texts[TXT_RED] = "Red";
  texts[TXT_YELLOW] = "Yellow";
  texts[TXT_ACCESS_NEEDED] = "access is needed to open this door!";
  texts[TXT_DOOR_IS_LOCKED] = "100% locked: no %s here";  // a percent sign shows as it stands
  for (int i = 0; i < GAME_TEXT_COUNT; i++) Game_text[i] = texts[i];
}

// The HUD messages held, oldest first.
inline std::vector<std::string> hud_messages() {
  std::vector<std::string> out;
  for (int i = 0; i < Hud_message_ring.count; i++)
    out.emplace_back(Hud_message_ring.slots[(Hud_message_ring.first + i) % HUD_MESSAGE_SLOTS]);
  return out;
}

class WallTest : public objfix::ObjectTableTest {
 protected:
  void SetUp() override {
    minebuild::corridor(6).install();
    setup_game_data();
    objects_init();
    Num_moving_doors = 0;
    Num_fading_walls = 0;
    Num_triggers = 0;
    stuck_objects_init();
    hud_messages_clear();
    Demo_state = DEMO_STATE_NONE;
    Game_mode_flags = 0;
    Player_num = 0;
    Player_records[0] = player{};
    Player_records[0].objnum = 0;
    Last_frame_time = F1_0 / 32;
  }
  // A door (or any wall) on both faces of the opening between segment s and
  // s + 1 (s's side 5); its near wall number.
  static int pair(int s, uint8_t type, int anim = -1, uint8_t flags = 0,
                  uint8_t keys = WALL_KEY_NONE) {
    const int near = Num_walls;
    minebuild::add_door(s, 5, type, flags);
    for (int w : {near, near + 1}) {
      Wall_table[w].clip_num = static_cast<int8_t>(anim);
      Wall_table[w].keys = keys;
      Wall_table[w].hit_points = 100 * F1_0;
    }
    return near;
  }
  // Frames of `dt` seconds until `seconds` have passed.
  static void run(fix seconds, fix dt = F1_0 / 32) {
    Last_frame_time = dt;
    for (fix t = 0; t < seconds; t += dt) walls_per_frame();
  }
  static uint16_t overlay(int s, int side) { return Segment_table[s].sides[side].overlay; }
};

}  // namespace wallfix
