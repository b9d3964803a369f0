// The in-game keys: the dispatch by game state, the death keys, the weapon
// controls with the bomb choice, the energy transfer and the side windows.
#include "main/game/gamekeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/text.h"
#include "main/assets/weaponinfo.h"
#include "main/game/cheats.h"
#include "main/game/controls.h"
#include "main/game/framestep.h"
#include "main/game/gametime.h"
#include "main/game/pause.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/mine/object.h"
#include "main/mine/objpass.h"
#include "main/render/endlevel.h"
#include "main/render/hud.h"
#include "main/render/marker.h"
#include "main/weapons/select.h"
#include "platform/key.h"
#include "platform/timer.h"
#include "support/cfile.h"

namespace {

// Each reading moves the time on by one millisecond, so code that waits for the clock to advance
// comes to an end without real waiting. The count is not set back between tests.
uint32_t Fake_ms = 1000;
uint32_t fake_clock() { return Fake_ms++; }

// The code under test works on global state, so each test begins from the same picture: a living
// player with 100 energy and 100 shields, alone in the object table, in single-player flight with
// no demo, exit sequence or marker input running. A test that changes a global which SetUp does
// not set must put it back itself.
class GameKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cfile_set_hog_dir(KVX_DATA_DIR);
    // The texts are read while the hog directory is still the kit's; SetUp then points it at an
    // empty scratch directory for each test.
    game_text_load();
  }
  void SetUp() override {
    cfile_set_hog_dir(files.str().c_str());
    timer_set_clock(fake_clock);
    key_script_set("");
    key_clear_all();
    hud_messages_clear();
    player& p = Player_records[Player_num];
    p = player{};
    p.energy = p.shields = 100 * F1_0;
    Object_table[0] = object{};
    Object_table[0].type = OBJECT_TYPE_PLAYER;
    // With the highest index at 0 the player is the only object, so no guide-bot is found until
    // TheSideWindowCycle puts one in slot 1.
    Highest_object_index = 0;
    Current_controls = control_state{};
    Game_mode_flags = 0;
    Demo_state = DEMO_STATE_NONE;
    Endlevel_state = ENDLEVEL_NONE;
    Marker_input_active = 0;
    Player_dying = Player_ship_exploded = Death_sequence_skip = Death_skip_armed = 0;
    Main_loop_mode = MAIN_MODE_GAME;
    // Ten seconds into the game, the zero times set below lie well in the past: the first transfer
    // may sound and a secondary may fire at once.
    GameTime = 10 * F1_0;
    Transfer_sound_time = 0;
    Secondary_fire_count = 0;
    Next_secondary_fire_time = 0;
    Cockpit_window_views[0] = Cockpit_window_views[1] = 0;
    // Any value but -1 would do: the cycle test sees by it whether the marker was kept or reset to
    // -1.
    Cockpit_window_markers[0] = Cockpit_window_markers[1] = 3;
    // Letters typed in an earlier test must not join with this test's letters to complete a cheat
    // word.
    std::memset(Cheat_typed_keys, 'A', CHEAT_TYPED_KEYS);
    cheats_reset_all();
  }
  void TearDown() override {
    key_script_set("");
    timer_set_clock(nullptr);
    cfile_set_hog_dir(KVX_DATA_DIR);
    Highest_object_index = 0;
    Object_table[1] = object{};
    cheats_reset_all();
  }
  static std::string last_message() {
    const hud_message_ring& r = Hud_message_ring;
    if (!r.count) return "";
    // The newest message is in the slot before r.last. Adding HUD_MESSAGE_SLOTS first keeps the
    // index from going negative: with last at 0 the newest is in the final slot.
    return r.slots[(r.last + HUD_MESSAGE_SLOTS - 1) % HUD_MESSAGE_SLOTS];
  }
  // Every key of the script through one frame's dispatch.
  static void frame_with_keys(const char* script) {
    key_script_set(script);
    game_controls_frame();
  }
  kvx_test::scratch_dir files;
};

TEST_F(GameKeys, EnergyToShieldTransfer) {
  struct transfer_case {
    fix energy, shields, held, energy_after, shields_after;
    const char* message;
  };
  // Each row holds the transfer for one second. In the second row only 10 energy lie above the
  // floor, so 5 shields are gained instead of 10; in the third only 5 shields are missing, so 10
  // energy are spent instead of 20. The last two rows can move nothing and give the reason as a
  // message.
  const transfer_case cases[] = {
      // 20 energy a second become 10 shields.
      {150 * F1_0, 180 * F1_0, F1_0, 130 * F1_0, 190 * F1_0, ""},
      // Energy never below 100, shields never above 200.
      {110 * F1_0, 100 * F1_0, F1_0, 100 * F1_0, 105 * F1_0, ""},
      {300 * F1_0, 195 * F1_0, F1_0, 290 * F1_0, 200 * F1_0, ""},
      {100 * F1_0, 150 * F1_0, F1_0, 100 * F1_0, 150 * F1_0,
       "Need more than 100 energy to enable transfer"},
      {150 * F1_0, 200 * F1_0, F1_0, 150 * F1_0, 200 * F1_0, "No transfer: Shields already at max"},
  };
  for (const transfer_case& c : cases) {
    hud_messages_clear();
    player& p = Player_records[Player_num];
    p.energy = c.energy;
    p.shields = c.shields;
    energy_to_shield_transfer(c.held);
    EXPECT_EQ(p.energy, c.energy_after) << c.energy;
    EXPECT_EQ(p.shields, c.shields_after) << c.energy;
    EXPECT_EQ(last_message(), c.message) << c.energy;
  }
}

TEST_F(GameKeys, TheTransferSoundAtMostEveryHalfSecond) {
  player& p = Player_records[Player_num];
  p.energy = 200 * F1_0;
  p.shields = 100 * F1_0;
  energy_to_shield_transfer(F1_0 / 10);
  EXPECT_EQ(Transfer_sound_time, GameTime);
  GameTime += F1_0 / 4;
  energy_to_shield_transfer(F1_0 / 10);
  // Only a quarter second has passed, so the time of the first sound must still stand, although
  // energy was moved again.
  EXPECT_EQ(Transfer_sound_time, GameTime - F1_0 / 4);
  // A clock that went back (a new level) restarts the sound time.
  GameTime = F1_0;
  // The stored sound time is now nine seconds ahead of the clock. Compared by difference alone, it
  // would keep the transfer silent until the clock had caught up.
  energy_to_shield_transfer(F1_0 / 10);
  EXPECT_EQ(Transfer_sound_time, F1_0);
}

TEST_F(GameKeys, TheBombKind) {
  struct bomb_case {
    // A choice of 0 means ammo slot 2 and 1 means slot 7; kind is the slot returned. The call also
    // writes the choice back, so choice_after differs from choice where it had to switch.
    int choice, proximity, smart, kind, choice_after;
  };
  const bomb_case cases[] = {
      {0, 3, 3, 2, 0},
      {1, 3, 3, 7, 1},
      // The chosen kind ran out: the other one is dropped and chosen.
      {0, 0, 2, 7, 1},
      {1, 2, 0, 2, 0},
      // Neither kind: the choice stays.
      {0, 0, 0, 2, 0},
      {1, 0, 0, 7, 1},
  };
  for (const bomb_case& c : cases) {
    player& p = Player_records[Player_num];
    Secondary_key_prefers_super[2] = static_cast<uint8_t>(c.choice);
    p.secondary_ammo[2] = static_cast<uint16_t>(c.proximity);
    p.secondary_ammo[7] = static_cast<uint16_t>(c.smart);
    EXPECT_EQ(bomb_kind_select(), c.kind) << c.choice << c.proximity << c.smart;
    EXPECT_EQ(Secondary_key_prefers_super[2], c.choice_after) << c.choice << c.proximity << c.smart;
  }
  // The last row left both ammo counts at 0, where choice 0 gave kind 2 above. The 7 expected here
  // therefore comes from the game mode alone.
  Game_mode_flags = GAME_MODE_GLOWING_PLAYERS;
  Secondary_key_prefers_super[2] = 0;
  EXPECT_EQ(bomb_kind_select(), 7);
  Secondary_key_prefers_super[2] = 0;
}

TEST_F(GameKeys, BombsKeepTheCurrentSecondary) {
  // With choice 1 and ammo in slot 7 the bomb kind is 7, different from the selected secondary 1,
  // so a selection left on the bomb would show.
  Player_records[Player_num].secondary_ammo[7] = 4;
  Secondary_key_prefers_super[2] = 1;
  Secondary_weapon_selected = 1;
  Current_controls.drop_bomb_down_count = 2;
  Player_dying = 1;  // the shots themselves need a mine: none leaves
  weapon_keys_frame();
  EXPECT_EQ(Secondary_weapon_selected, 1);
  Player_dying = 0;
  Secondary_key_prefers_super[2] = 0;
}

TEST_F(GameKeys, ASecondaryFiresOneShotAFrame) {
  const int slot = 3;
  // This is a reference into the shared weapon table, so the shot count changed below has to be
  // restored at the end. The EXPECT checks do not stop the test, so the restoring lines are
  // reached even after a failure.
  weapon_info& record = Weapon_info[Secondary_slot_weapon_id[slot]];
  const uint8_t shots = record.shots_per_fire;
  record.shots_per_fire = 2;
  Secondary_weapon_selected = slot;
  Current_controls.fire_secondary_down_count = 1;
  weapon_keys_frame();
  // The press adds two shots and this frame fires one of them: 0 + 2 - 1 = 1.
  EXPECT_EQ(Secondary_fire_count, 1);
  // Held no longer, the shot left over still goes, one per frame.
  Current_controls = control_state{};
  weapon_keys_frame();
  EXPECT_EQ(Secondary_fire_count, 0);
  weapon_keys_frame();
  // With nothing left to fire the count stays at 0 and does not go below it.
  EXPECT_EQ(Secondary_fire_count, 0);
  // While the next shot lies ahead no shot is added.
  Next_secondary_fire_time = GameTime + F1_0;
  // The button is now held instead of newly pressed. One second ahead counts as not ready; a time
  // far enough ahead, such as five seconds, is taken as stale and ready by secondary_fire_ready,
  // so the distance matters.
  Current_controls.fire_secondary_state = 1;
  weapon_keys_frame();
  EXPECT_EQ(Secondary_fire_count, 0);
  record.shots_per_fire = shots;
  Secondary_weapon_selected = 0;
}

TEST_F(GameKeys, DeathKeys) {
  struct death_case {
    int exploded, exploding, skip, key, skip_after;
  };
  // The rows that start with skip at 1 show that a reserved key clears a skip already asked for,
  // and does not merely fail to ask for one. Escape also works while the ship object is only
  // flagged as exploding, where an ordinary key does nothing.
  const death_case cases[] = {
      {1, 0, 0, KEY_A, 1},
      {0, 0, 0, KEY_A, 0},  // before the ship blew up
      {1, 0, 0, KEY_F5, 0},
      {1, 0, 0, KEY_LSHFT, 0},
      {1, 0, 0, KEY_MOD_SHIFT + KEY_F2, 0},
      {1, 0, 1, KEY_PAUSE, 0},
      {1, 0, 1, KEY_PRSCR, 0},
      {1, 0, 1, KEY_BSPC, 0},
      {1, 0, 1, KEY_MOD_ALT + KEY_2, 0},
      {0, 1, 0, KEY_ESC, 1},
      {0, 0, 0, KEY_ESC, 0},
  };
  for (const death_case& c : cases) {
    Player_ship_exploded = c.exploded;
    Local_player_object->flags = c.exploding ? OBJECT_FLAG_EXPLODING : 0;
    Death_sequence_skip = c.skip;
    death_keys(c.key);
    EXPECT_EQ(Death_sequence_skip, c.skip_after) << c.key;
  }
}

TEST_F(GameKeys, ButtonsSkipTheDeathOnlyAfterTheFirstFrame) {
  Endlevel_state = 1;  // no controls read
  Player_ship_exploded = 1;
  game_controls_frame();
  // The first frame after the explosion only arms the skip; a button can count from the next frame
  // on.
  EXPECT_EQ(Death_skip_armed, 1);
  EXPECT_EQ(Death_sequence_skip, 0);
  // The mouse reports no buttons, so none ends the sequence.
  game_controls_frame();
  EXPECT_EQ(Death_sequence_skip, 0);
  Player_ship_exploded = 0;
  game_controls_frame();
  // A frame with the ship whole disarms the skip again, so the next death starts with its own
  // arming frame.
  EXPECT_EQ(Death_skip_armed, 0);
  Endlevel_state = ENDLEVEL_NONE;
}

TEST_F(GameKeys, TheDispatchFollowsTheGameState) {
  // Normal play: cheats, game keys and weapon keys.
  frame_with_keys("monsters");
  EXPECT_EQ(Cheat_monster_mode, 1);
  frame_with_keys("<ESC>");
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  // Switched off by hand, so that the later checks for 0 prove that the same word did not reach
  // the cheats in the other states.
  Cheat_monster_mode = 0;
  Options_requested = 0;
  frame_with_keys("<F2>");
  EXPECT_EQ(Options_requested, 1) << "F2 asks for the options menu";
  Options_requested = 0;

  // Dying: the death keys first, then play's.
  Main_loop_mode = MAIN_MODE_GAME;
  // The ship has already exploded here, which death_keys requires before an ordinary key such as
  // "a" may skip the sequence.
  Player_dying = Player_ship_exploded = Death_skip_armed = 1;
  frame_with_keys("a");
  EXPECT_EQ(Death_sequence_skip, 1);
  frame_with_keys("<ESC>");  // Escape does not leave while dying
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_GAME);
  Player_dying = Player_ship_exploded = Death_sequence_skip = 0;

  // Demo playback: its own keys, no cheats.
  Demo_state = DEMO_STATE_PLAYBACK;
  Demo_vcr_state = DEMO_VCR_PLAY;
  frame_with_keys("<DOWN>monsters");
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PAUSE);
  EXPECT_EQ(Cheat_monster_mode, 0);
  frame_with_keys("<UP>");
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PLAY);
  frame_with_keys("<ESC>");
  // The loop mode was still that of the game after the dying part, so the change to the menu comes
  // from this Escape.
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  Demo_state = DEMO_STATE_NONE;

  // The exit sequence: no cheats and no leaving.
  Main_loop_mode = MAIN_MODE_GAME;
  Endlevel_state = 1;
  frame_with_keys("monsters");
  EXPECT_EQ(Cheat_monster_mode, 0);
  Endlevel_state = ENDLEVEL_NONE;

  // Marker input takes the keys.
  Marker_input_active = 1;
  // The two frames together spell the whole cheat word, so it would take effect if marker input
  // let the letters through.
  frame_with_keys("m");
  frame_with_keys("onsters");
  EXPECT_EQ(Cheat_monster_mode, 0);
  Marker_input_active = 0;
}

TEST_F(GameKeys, ShiftDigitsNeedTheHotKeysAndNoMultiplayer) {
  Escort_hot_keys = 1;
  // This keeps a single bit of the multiplayer mask: one of its bits is enough for the guide-bot
  // to be refused.
  Game_mode_flags = GAME_MODE_MULTI & 0x20;
  weapon_select_keys(KEY_MOD_SHIFT + KEY_3);
  EXPECT_EQ(last_message(), "No Guide-Bot in Multiplayer!");
  // Without clearing, the refusal from the first call would still be the last message and hide
  // that the second call says nothing.
  hud_messages_clear();
  Escort_hot_keys = 0;
  weapon_select_keys(KEY_MOD_SHIFT + KEY_3);
  EXPECT_EQ(last_message(), "");
  Escort_hot_keys = 1;
}

TEST_F(GameKeys, TheSideWindowCycle) {
  // No guide-bot: none -> rear -> none.
  cockpit_window_cycle(0);
  EXPECT_EQ(Cockpit_window_views[0], WINDOW_VIEW_REAR);
  EXPECT_EQ(Cockpit_window_markers[0], 3);
  cockpit_window_cycle(0);
  EXPECT_EQ(Cockpit_window_views[0], WINDOW_VIEW_NONE);
  EXPECT_EQ(Cockpit_window_markers[0], -1);

  // With one: rear -> guide-bot -> none.
  int companion_type = -1;
  for (int t = 0; t < Num_robot_types && companion_type < 0; ++t)
    if (Robot_info[t].companion) companion_type = t;
  const int8_t saved_flag = Robot_info[0].companion;
  const int saved_types = Num_robot_types;
  // If no robot type is a companion, type 0 is made one for this test. The type count is raised to
  // at least 1 so that type 0 lies within the table even when it was empty.
  if (companion_type < 0) {
    companion_type = 0;
    Robot_info[0].companion = 1;
    Num_robot_types = std::max(Num_robot_types, 1);
  }
  Object_table[1] = object{};
  Object_table[1].type = OBJECT_TYPE_ROBOT;
  Object_table[1].id = static_cast<uint8_t>(companion_type);
  Highest_object_index = 1;
  // Two steps from the empty window: first the rear view, then the guide-bot.
  cockpit_window_cycle(1);
  cockpit_window_cycle(1);
  EXPECT_EQ(Cockpit_window_views[1], WINDOW_VIEW_GUIDE_BOT);
  Cockpit_window_markers[1] = 2;
  cockpit_window_cycle(1);
  EXPECT_EQ(Cockpit_window_views[1], WINDOW_VIEW_NONE);
  EXPECT_EQ(Cockpit_window_markers[1], -1);
  // A marker view stays.
  Cockpit_window_views[1] = WINDOW_VIEW_MARKER;
  cockpit_window_cycle(1);
  EXPECT_EQ(Cockpit_window_views[1], WINDOW_VIEW_MARKER);
  // The robot table is shared with later tests; the saved values go back whether or not they were
  // changed.
  Robot_info[0].companion = saved_flag;
  Num_robot_types = saved_types;
}

TEST_F(GameKeys, DemoHeldKeys) {
  Demo_vcr_state = DEMO_VCR_FAST_FORWARD;
  // With no key held, fast forward falls back to normal play.
  demo_vcr_frame();
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PLAY);
  Keys_pressed[KEY_RIGHT] = 1;
  Demo_step_time = timer_get_fix_seconds();
  demo_vcr_frame();
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_PLAY);  // not held a second yet
  // Moving the stored start of the hold back two seconds has the effect of a key held that long,
  // without touching the clock.
  Demo_step_time -= 2 * F1_0;
  demo_vcr_frame();
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_STEP_FORWARD);
  // Shift turns the held arrow from single steps into continuous running: right becomes fast
  // forward, and left, with Shift still down, rewind.
  Keys_pressed[KEY_LSHFT] = 1;
  demo_vcr_frame();
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_FAST_FORWARD);
  Keys_pressed[KEY_RIGHT] = 0;
  Keys_pressed[KEY_LEFT] = 1;
  demo_vcr_frame();
  EXPECT_EQ(Demo_vcr_state, DEMO_VCR_REWIND);
  key_clear_all();
  Demo_vcr_state = DEMO_VCR_PLAY;
}

}  // namespace
