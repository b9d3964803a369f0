// HUD messages and texts: the ring's repeats, drops and timing, overlong
// texts, the margin and list forms, the status texts and outside texts that
// are never formats.
#include "main/render/hud.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/font.h"
#include "hud_fixture.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/game/startup.h"
#include "main/menus/demo.h"
#include "main/render/cockpit.h"
#include "main/render/endlevel.h"
#include "main/weapons/reactor.h"

namespace {

class Hud : public hudfix::KitScreen {
 protected:
  void SetUp() override {
    KitScreen::SetUp();
    Cockpit_mode = COCKPIT_FULL_SCREEN;
    hud_messages_clear();
    Last_frame_time = F1_0 / 10;
  }
  void TearDown() override {
    Demo_state = DEMO_STATE_NONE;
    Reactor_destroyed = 0;
    Reactor_seconds_left = -1;
    Player_is_dead = 0;
    KitScreen::TearDown();
  }
  std::vector<std::string> held() const {
    std::vector<std::string> out;
    const hud_message_ring& r = Hud_message_ring;
    for (int i = 0; i < r.count; i++) out.emplace_back(r.slots[(r.first + i) % HUD_MESSAGE_SLOTS]);
    return out;
  }
};

TEST_F(Hud, ARepeatKeepsOneMessageAndRestartsItsTime) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(hud_message_add("Door %d open", 3), 1);
  hud_messages_draw();
  EXPECT_LT(Hud_message_ring.timer, HUD_MESSAGE_TIME);
  EXPECT_EQ(hud_message_add("Door %d open", 3), 0);
  EXPECT_EQ(Hud_message_ring.timer, HUD_MESSAGE_TIME);
  EXPECT_EQ(held(), std::vector<std::string>{"Door 3 open"});
  // The log has it once, however often it is repeated.
  for (int i = 0; i < 5; i++) hud_message_add("Door %d open", 3);
  hud_message_add("Door %d shut", 3);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.find("Door 3 open"), log.rfind("Door 3 open")) << log;
  EXPECT_NE(log.find("Door 3 shut"), std::string::npos) << log;
}

TEST_F(Hud, AFourthMessageOrARepeatWithThreeHeldDropsTheOldest) {
  hud_message_add("one");
  hud_message_add("two");
  hud_message_add("three");
  hud_message_add("four");
  EXPECT_EQ(held(), (std::vector<std::string>{"two", "three", "four"}));
  EXPECT_EQ(hud_message_add("four"), 0);
  EXPECT_EQ(held(), (std::vector<std::string>{"three", "four"}));
}

TEST_F(Hud, ThreeMessagesLeaveAtThreeFiveAndSevenSeconds) {
  hud_message_add("a");
  hud_message_add("b");
  hud_message_add("c");
  std::vector<int> left_at;
  int count = 3;
  for (int tenth = 1; tenth <= 80; tenth++) {
    hud_messages_draw();
    if (Hud_message_ring.count != count) {
      count = Hud_message_ring.count;
      left_at.push_back(tenth);
    }
  }
  // The timer runs below 0 one frame after reaching 0, for each message.
  EXPECT_EQ(left_at, (std::vector<int>{31, 52, 73}));
}

TEST_F(Hud, OverlongTextsAreCutNotFatal) {
  const std::string t149(149, 'x'), t150(150, 'y'), t400(400, 'z');
  EXPECT_EQ(hud_message_add("%s", t149.c_str()), 1);
  EXPECT_EQ(held().back(), t149);
  EXPECT_EQ(hud_message_add("%s", t150.c_str()), 1);
  EXPECT_EQ(held().back(), std::string(149, 'y'));
  EXPECT_EQ(hud_message_add("%s", t400.c_str()), 1);
  EXPECT_EQ(held().back(), std::string(149, 'z'));
}

TEST_F(Hud, TheListIsDrawnInTheWindowAndTheMarginHoldsTheNewest) {
  hud_message_add("first");
  hud_message_add("second");
  hud_messages_draw();
  const int fh = Game_fonts[8]->height;
  EXPECT_GT(painted(&Game_window_canvases[0], 0, fh + fh / 2), 0);
  EXPECT_GT(painted(&Game_window_canvases[0], fh + fh / 2 + 1, 3 * fh), 0);
  // Status bar with the window shrunk: only the newest, above the window.
  Cockpit_mode = COCKPIT_STATUS_BAR;
  game_window_set(0, 60, 320, 100);
  std::memset(Game_window_canvases[0].bm.data, 0, 1);
  std::fill(screen_.pixels.begin(), screen_.pixels.end(), uint8_t{0});
  canvas_select(&Game_window_canvases[0]);
  hud_messages_draw();
  EXPECT_EQ(painted(&Game_window_canvases[0], 0, 99), 0);
  EXPECT_GT(painted(&Screen->cv, 60 - fh - 2, 59), 0);
  EXPECT_EQ(Hud_last_message_y, 60 - fh - 2);
  EXPECT_STREQ(Hud_message_ring.page_text[0], "second");
  // Covered with the border picture again once the messages are gone.
  background_bitmap_load();
  const int margin_y = Hud_last_message_y, margin_h = Hud_last_message_h;
  Last_frame_time = i2f(4);
  hud_messages_draw();
  hud_messages_draw();
  EXPECT_EQ(Hud_last_message_y, -1);
  const bitmap& tile = Background_bitmap;
  const bitmap& screen = Screen->cv.bm;
  for (int y = margin_y; y < margin_y + margin_h; y++)
    for (int x = 0; x < 320; x += 7)
      ASSERT_EQ(screen.data[y * screen.row_size + x],
                tile.data[(y % tile.h) * tile.row_size + x % tile.w])
          << x << "," << y;
  game_window_set(0, 0, 320, 200);
}

TEST_F(Hud, OutsideTextsAreNeverFormats) {
  // A demo percentage or a game text holding printf directives is drawn as
  // it stands.
  const char* saved = Game_text[TXT_DEMO_PLAYBACK];
  Game_text[TXT_DEMO_PLAYBACK] = "%s%s%n%s";
  Demo_state = DEMO_STATE_PLAYBACK;
  hud_draw_texts();
  EXPECT_GT(painted(&Game_window_canvases[0], 180, 199), 0);
  Game_text[TXT_DEMO_PLAYBACK] = saved;
  EXPECT_EQ(hud_message_add("%s", "100%s %n done"), 1);
  EXPECT_EQ(held().back(), "100%s %n done");
}

TEST_F(Hud, TheFrameRateSkipsAnEmptyTimeSum) {
  for (fix& t : Fps_frame_times) t = 0;
  Fps_frame_sum = 0;
  Real_frame_time = 0;
  hud_draw_fps();
  EXPECT_EQ(painted(&Game_window_canvases[0]), 0);
  Real_frame_time = F1_0 / 4;
  hud_draw_fps();
  EXPECT_GT(painted(&Game_window_canvases[0]), 0);
  char out[16];
  hud_format_fps(out, sizeof out, fix_div(i2f(8), F1_0 / 4));
  EXPECT_STREQ(out, "32.00");
  hud_format_fps(out, sizeof out, F1_0 + F1_0 / 4);
  EXPECT_STREQ(out, "1.25");
}

TEST_F(Hud, TheCountdownShowsZeroAndDisappearsBelow) {
  Reactor_destroyed = 1;
  Reactor_seconds_left = 0;
  hud_draw_countdown();
  EXPECT_GT(painted(&Game_window_canvases[0]), 0);
  std::memset(Render_canvas->bm.data, 0, static_cast<size_t>(Render_canvas->bm.row_size) * 200);
  Reactor_seconds_left = -1;
  hud_draw_countdown();
  EXPECT_EQ(painted(&Game_window_canvases[0]), 0);
}

TEST_F(Hud, TheFullEditionsLastLevelHidesTheCountdown) {
  Reactor_destroyed = 1;
  Reactor_seconds_left = 12;
  const int hog = Main_hog_size, mission = Mission_current_index, builtin = Builtin_mission_num,
            last = Mission_last_level, level = Current_level;
  Main_hog_size = 7107354;
  Mission_current_index = Builtin_mission_num = 0;
  Mission_last_level = Current_level = 4;
  struct {
    int hog, level, mode;
    bool shown;
  } cases[] = {{7107354, 4, 0, false},
               {7107354, 3, 0, true},
               {6132957, 4, 0, true},
               {2292566, 4, 0, true},
               {7107354, 4, GAME_MODE_MULTI, true},
               {7107354, 4, GAME_MODE_MULTI | GAME_MODE_MULTI_ROBOTS, false}};
  for (const auto& c : cases) {
    std::memset(Render_canvas->bm.data, 0, static_cast<size_t>(Render_canvas->bm.row_size) * 200);
    Main_hog_size = c.hog;
    Current_level = c.level;
    Game_mode_flags = c.mode;
    hud_draw_countdown();
    EXPECT_EQ(painted(&Game_window_canvases[0]) > 0, c.shown)
        << c.hog << " " << c.level << " " << c.mode;
  }
  Game_mode_flags = 0;
  Main_hog_size = hog;
  Mission_current_index = mission;
  Builtin_mission_num = builtin;
  Mission_last_level = last;
  Current_level = level;
}

TEST_F(Hud, AWideCentredTextIsSplitOntoTwoLines) {
  canvas* narrow = canvas_create_sub(&Game_window_canvases[0], 0, 0, 80, 60);
  canvas_select(narrow);
  canvas_set_font(Game_fonts[8]);
  canvas_set_font_colors(50, -1);
  const int fh = Game_fonts[8]->height;
  hud_draw_centered_text(10, "A TEXT MUCH WIDER THAN EIGHTY PIXELS");
  EXPECT_GT(painted(narrow, 10, 10 + fh - 1), 0);
  EXPECT_GT(painted(narrow, 11 + fh, 11 + 2 * fh), 0);
  canvas_free_sub(narrow);
}

TEST_F(Hud, ADeadPlayerSeesThePromptAndGameOverOnTheLastShip) {
  Player_is_dead = 1;
  Player_records[Player_num].lives = 3;
  hud_draw_player_dead();
  const int fh = Game_fonts[8]->height;
  EXPECT_GT(painted(&Game_window_canvases[0], 200 - fh - 3, 199), 0);
  EXPECT_EQ(painted(&Game_window_canvases[0], 60, 140), 0);
  Player_records[Player_num].lives = 1;
  hud_draw_player_dead();
  EXPECT_GT(painted(&Game_window_canvases[0], 60, 140), 0);
}

}  // namespace
