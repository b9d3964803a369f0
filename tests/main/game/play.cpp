// The play loop under a test frame step: the leave and autodemo questions
// answered by typed keys, the landing for each demo state, the requests
// served between frames, and the set-up.
#include "main/game/play.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "../menus/menu_fixture.h"
#include "kvx_test.h"
#include "main/game/cheats.h"
#include "main/game/gametime.h"
#include "main/game/paleffect.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/menus/demo.h"
#include "main/mine/object.h"
#include "main/render/cockpit.h"
#include "support/error.h"

namespace {

// What the test frame step does in each frame (1, 2, ...); a frame past the
// list ends the test.
std::vector<std::function<void()>> Frames;
int Frame_count;

void test_step(int render, int read) {
  EXPECT_EQ(render, 1);
  EXPECT_EQ(read, 1);
  if (static_cast<size_t>(Frame_count) >= Frames.size()) {
    ADD_FAILURE() << "play went on past frame " << Frame_count;
    Main_loop_mode = MAIN_MODE_MENU;
    restart_point_jump();
  }
  Frames[static_cast<size_t>(Frame_count++)]();
}

// A frame that asks to leave, with the keys that answer the box.
std::function<void()> leave(const char* keys) {
  return [keys] {
    Main_loop_mode = MAIN_MODE_MENU;
    key_script_set(keys);
  };
}

class PlayLoop : public menu_test::MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    render_buffers_create(SCREEN_MODE_320x200, 320, 200, 0, SCREEN_FLAG_MENUS_IN_GAME_MODE);
    Cockpit_mode = COCKPIT_FULL_SCREEN;
    Cockpit_mode_saved = -1;
    Main_loop_mode = MAIN_MODE_GAME;
    Game_mode_flags = 0;
    Demo_state = DEMO_STATE_NONE;
    Autodemo = 0;
    Player_num = 0;
    Player_records[0] = {};
    Frame_count = 0;
    screen_palette_set(Game_palette);
    game_play_set_frame_step(test_step);
  }
  void TearDown() override {
    game_play_set_frame_step(nullptr);
    Autodemo = 0;
    Demo_state = DEMO_STATE_NONE;
    MenuScreen::TearDown();
  }
  static void play(std::vector<std::function<void()>> frames) {
    Frames = std::move(frames);
    game_play();
  }
};

TEST_F(PlayLoop, LeavingIsAskedAndTheLandingCleansUp) {
  Cockpit_mode = COCKPIT_REAR_VIEW;
  Cockpit_mode_saved = COCKPIT_FULL;
  play({[] {
          Cheats_used = 1;
          Cheat_status_picture = 1;
          // Warnings during play come in a box of their own.
          key_script_set("<ENTER>");
          warning("%s", "100%d sure");
          EXPECT_EQ(key_script_pending(), 0);
          EXPECT_EQ(Game_time_pause_depth, 0);
        },
        leave("<ESC>"), leave("<DOWN><ENTER>"), leave("<ENTER>")});
  EXPECT_EQ(Frame_count, 4);  // Escape and "no" go on with the game
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  EXPECT_EQ(Menu_context, MENU_CONTEXT_LEAVE_GAME);
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL);
  EXPECT_EQ(Cockpit_mode_saved, -1);
  EXPECT_EQ(Cheats_used, 0);
  EXPECT_EQ(Cheat_status_picture, 1);  // the picture is no effect a game's end undoes
  EXPECT_EQ(Palette_faded_out, 1);
}

TEST_F(PlayLoop, TheLandingForEachDemoState) {
  struct landing_case {
    int state, autodemo;
    std::vector<std::function<void()>> frames;
    int frames_played, state_after, mode_after, autodemo_after;
  } cases[] = {
      // Recording: the leave question, then the recording is stopped.
      {DEMO_STATE_RECORDING, 0, {leave("<ENTER>")}, 1, DEMO_STATE_NONE, MAIN_MODE_MENU, 0},
      {DEMO_STATE_PAUSED, 0, {leave("<ENTER>")}, 1, DEMO_STATE_NONE, MAIN_MODE_MENU, 0},
      // Plain playback: no question; the landing ends playback, which jumps
      // once more.
      {DEMO_STATE_PLAYBACK, 0, {leave("")}, 1, DEMO_STATE_NONE, MAIN_MODE_MENU, 0},
      // Autodemo: "stop the demo?" - no, then yes.
      {DEMO_STATE_PLAYBACK,
       1,
       {leave("<DOWN><ENTER>"), leave("<ENTER>")},
       2,
       DEMO_STATE_NONE,
       MAIN_MODE_MENU,
       0},
      {DEMO_STATE_PLAYBACK,
       1,
       {leave("<ESC>"), leave("<ENTER>")},
       2,
       DEMO_STATE_NONE,
       MAIN_MODE_MENU,
       0},
  };
  for (landing_case& c : cases) {
    SetUp();
    Demo_state = c.state;
    Autodemo = c.autodemo;
    play(std::move(c.frames));
    EXPECT_EQ(Frame_count, c.frames_played) << c.state << " " << c.autodemo;
    EXPECT_EQ(Demo_state, c.state_after) << c.state;
    EXPECT_EQ(Main_loop_mode, c.mode_after) << c.state;
    EXPECT_EQ(Autodemo, c.autodemo_after) << c.state;
    EXPECT_EQ(key_script_pending(), 0) << c.state;
    if (c.state == DEMO_STATE_PLAYBACK) {
      EXPECT_EQ(Game_mode_flags, GAME_MODE_OVER);
    }
  }
}

TEST_F(PlayLoop, AJumpFromInsideTheFrameLandsAtOnce) {
  // Game over and the end of the game set the mode and jump from inside
  // the frame step: no question, the rest of the frame is abandoned.
  bool rest_of_frame = false;
  play({[&] {
    Main_loop_mode = MAIN_MODE_MENU;
    restart_point_jump();
    rest_of_frame = true;
  }});
  EXPECT_FALSE(rest_of_frame);
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_MENU);
  EXPECT_EQ(Palette_faded_out, 1);
}

TEST_F(PlayLoop, TheEditorModeLeavesWithoutQuestionOrFade) {
  play({[] { Main_loop_mode = MAIN_MODE_EDITOR; }});
  EXPECT_EQ(Main_loop_mode, MAIN_MODE_EDITOR);
  EXPECT_EQ(Palette_faded_out, 0);
}

TEST_F(PlayLoop, SetUpAndTheRequestsBetweenFrames) {
  // Leaving the options menu writes the configuration: here, not in the kit
  // (the automap's background picture is taken along).
  kvx_test::scratch_dir files;
  std::filesystem::copy_file(std::filesystem::path(KVX_DATA_DIR) / "MAP.PCX",
                             files.path / "MAP.PCX");
  cfile_set_hog_dir(files.str().c_str());
  Local_player_object->mtype.phys_info.velocity = {F1_0, 2, 3};
  Viewer_object = &Object_table[5];
  palette_effect_add(5, 5, 5);
  play({[] {
          // The set-up before the first frame.
          EXPECT_EQ(Viewer_object, Local_player_object);
          EXPECT_EQ(Local_player_object->mtype.phys_info.velocity.x, 0);
          EXPECT_EQ(Local_player_object->control_type, CONTROL_TYPE_FLYING);
          EXPECT_EQ(Palette_effect_red, 0);
          EXPECT_EQ(Last_frame_time, 0);
          EXPECT_EQ(Screen_mode_current, SCREEN_MODE_GAME);
          EXPECT_EQ(Menu_context, 0);
          palette_effect_add(12, 0, 0);
          Options_requested = 1;
          key_script_set("<ESC><ESC>");  // the options menu, then the automap
          Automap_requested = 1;
          Game_window_width = 200;
          Game_window_height = 100;
        },
        [] {
          // The options menu kept the effect; the automap the window size.
          EXPECT_EQ(Options_requested, 0);
          EXPECT_EQ(Palette_effect_red, 12);
          EXPECT_EQ(Game_window_width, 200);
          EXPECT_EQ(Game_window_height, 100);
          EXPECT_EQ(Page_cockpit_mode[0], -1);
          Main_loop_mode = MAIN_MODE_MENU;
          key_script_set("<ENTER>");
        }});
  EXPECT_EQ(Frame_count, 2);
  EXPECT_TRUE(std::filesystem::exists(files.path / "karvane.cfg"));
  cfile_set_hog_dir(KVX_DATA_DIR);
}

}  // namespace
