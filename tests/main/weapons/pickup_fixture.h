// The scenario harness with what pickups, contacts and the reactor show and
// play: the kit's game texts, every game sound started (centred or placed)
// in order, and the HUD messages in the order they were added.
#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "main/assets/text.h"
#include "main/mine/soundobj.h"
#include "main/render/hud.h"
#include "main/weapons/powerup.h"
#include "platform/digi.h"
#include "scenario.h"

namespace pickup {

struct played {
  int sound;
  fix volume;  // -1 for a centred sound (its volume is not recorded)
};
inline std::vector<played> Played;

class Pickup : public scenario::Scenario {
 protected:
  static void SetUpTestSuite() {
    Scenario::SetUpTestSuite();
    if (!Game_text[0] || !Game_text[0][0]) game_text_load();
  }

  void SetUp() override {
    Scenario::SetUp();
    Played.clear();
    sound_set_record_hooks(
        [](int s) {
          Played.push_back({s, -1});
        },
        [](int s, fix, fix volume) {
          Played.push_back({s, volume});
        });
    // Placed sounds are made only while sound is on and the sound has its
    // samples (the harness loads none); no device is opened.
    Sound_initialised = 1;
    static std::vector<uint8_t> silence(1 << 16, 128);
    for (int i = 0; i < MAX_SOUND_FILES; i++)
      if (!Piggy_sounds[i].data && Piggy_sounds[i].length > 0) {
        Piggy_sounds[i].data = silence.data();
        lent_.push_back({i, Piggy_sounds[i].length});
        Piggy_sounds[i].length = std::min<int32_t>(Piggy_sounds[i].length, 1 << 16);
      }
    Viewer_object = Local_player_object;
    hud_messages_clear();
  }
  void TearDown() override {
    sound_set_record_hooks(nullptr, nullptr);
    sound_reset_all();
    Sound_initialised = 0;
    for (const auto& [i, length] : lent_) {
      Piggy_sounds[i].data = nullptr;
      Piggy_sounds[i].length = length;
    }
    lent_.clear();
    Scenario::TearDown();
  }

  // The game sounds started since the last clear, in order.
  static std::vector<int> sounds() {
    std::vector<int> v;
    for (const played& p : Played) v.push_back(p.sound);
    return v;
  }
  // The HUD messages added since the last clear, oldest first.
  static std::vector<std::string> messages() {
    std::vector<std::string> v;
    const hud_message_ring& r = Hud_message_ring;
    for (int i = 0; i < r.count; i++) v.emplace_back(r.slots[(r.first + i) % HUD_MESSAGE_SLOTS]);
    return v;
  }
  static void clear_feedback() {
    Played.clear();
    hud_messages_clear();
    Palette_effect_red = Palette_effect_green = Palette_effect_blue = 0;
  }

  std::vector<std::pair<int, int32_t>> lent_;

  // A powerup of that id lying at pos, as a level places one.
  static object* powerup(int id, int segnum, const vector& pos, int count = 1) {
    const powerup_info& info = Powerup_info[id];
    const int n =
        object_create(OBJECT_TYPE_POWERUP, static_cast<uint8_t>(id), segnum, &pos, nullptr,
                      info.size, CONTROL_TYPE_POWERUP, MOVEMENT_TYPE_NONE, RENDER_TYPE_POWERUP);
    if (n == -1) return nullptr;
    object* o = &Object_table[n];
    o->rtype.vclip_info.clip_num = info.vclip;
    o->rtype.vclip_info.frametime = Video_clips[info.vclip].frame_time;
    o->ctype.powerup_info.count = count;
    return o;
  }
};

}  // namespace pickup
