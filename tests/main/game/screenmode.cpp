// Screen modes, the game window's layout for every cockpit mode on
// synthetic cockpit pictures with known windows, the cockpit and window
// keys, the border around a reduced window, and the rear view.
#include <filesystem>
#include <vector>

#include "graphics/draw.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/game/cheats.h"
#include "main/game/controls.h"
#include "main/game/gametime.h"
#include "main/game/startup.h"
#include "platform/timer.h"
#include "screen_fixture.h"

using screen_test::game_window;
using screen_test::window_rect;

namespace {

constexpr bitmap_ref FULL_REF = 2600, REAR_REF = 2601, BAR_REF = 2602;
constexpr uint8_t PANEL = 7, BAR = 9;

// A picture filled with the colour, with a colour-255 box.
struct picture {
  std::vector<uint8_t> pixels;
  void make(bitmap_ref ref, int w, int h, uint8_t colour, window_rect hole) {
    pixels.assign(static_cast<size_t>(w) * h, colour);
    for (int y = hole.y; y < hole.y + hole.h; y++)
      for (int x = hole.x; x < hole.x + hole.w; x++) pixels[static_cast<size_t>(y) * w + x] = 255;
    bitmap_init(&Piggy_bitmaps[ref], BITMAP_LINEAR, 0, 0, w, h, w, pixels.data());
    Piggy_bitmaps[ref].flags = BITMAP_TRANSPARENT;
  }
};

picture Full, Rear, Bar;
constexpr window_rect FULL_HOLE = {20, 10, 280, 120}, REAR_HOLE = {40, 20, 240, 130};

class Layout : public screen_test::GameScreen {
 protected:
  void SetUp() override {
    GameScreen::SetUp();
    Full.make(FULL_REF, 320, 200, PANEL, FULL_HOLE);
    Rear.make(REAR_REF, 320, 200, PANEL, REAR_HOLE);
    Bar.make(BAR_REF, 320, 40, BAR, {0, 0, 0, 0});
    Cockpit_bitmaps[0] = FULL_REF;
    Cockpit_bitmaps[1] = REAR_REF;
    Cockpit_bitmaps[2] = BAR_REF;
    Num_cockpits = 3;
  }
};

constexpr int COCKPIT_FLAGS = SCREEN_FLAG_MENUS_IN_GAME_MODE | SCREEN_FLAG_COCKPIT;

TEST_F(Layout, EveryCockpitModeLaysOutItsWindow) {
  struct layout_case {
    int flags, mode, w, h;
    int mode_after;
    window_rect window;
    int max_height;
  } cases[] = {
      {COCKPIT_FLAGS, COCKPIT_FULL, 320, 200, COCKPIT_FULL, FULL_HOLE, 200},
      {COCKPIT_FLAGS, COCKPIT_REAR_VIEW, 320, 200, COCKPIT_REAR_VIEW, REAR_HOLE, 200},
      {COCKPIT_FLAGS, COCKPIT_STATUS_BAR, 320, 200, COCKPIT_STATUS_BAR, {0, 0, 320, 160}, 160},
      {COCKPIT_FLAGS, COCKPIT_STATUS_BAR, 200, 100, COCKPIT_STATUS_BAR, {60, 30, 200, 100}, 160},
      // With the cockpit allowed the full screen is always the whole screen.
      {COCKPIT_FLAGS, COCKPIT_FULL_SCREEN, 200, 100, COCKPIT_FULL_SCREEN, {0, 0, 320, 200}, 200},
      {0, COCKPIT_FULL_SCREEN, 200, 100, COCKPIT_FULL_SCREEN, {60, 50, 200, 100}, 200},
      {0, COCKPIT_FULL_SCREEN, 0, 0, COCKPIT_FULL_SCREEN, {0, 0, 320, 200}, 200},
      {0, COCKPIT_FULL_SCREEN, 400, 300, COCKPIT_FULL_SCREEN, {0, 0, 320, 200}, 200},
      // Without the cockpit flag the cockpit modes become the full screen.
      {0, COCKPIT_FULL, 320, 200, COCKPIT_FULL_SCREEN, {0, 0, 320, 200}, 200},
      {0, COCKPIT_STATUS_BAR, 200, 100, COCKPIT_FULL_SCREEN, {60, 50, 200, 100}, 200},
      {0, COCKPIT_LETTERBOX, 320, 200, COCKPIT_LETTERBOX, {0, 30, 320, 140}, 200},
  };
  for (const layout_case& c : cases) {
    game_screen(c.flags, c.mode, c.w, c.h);
    EXPECT_EQ(Cockpit_mode, c.mode_after) << c.mode << " " << c.flags;
    EXPECT_EQ(game_window(), c.window) << c.mode << " " << c.flags;
    EXPECT_EQ(Game_window_max_height, c.max_height) << c.mode;
    screen_test::expect_window_canvases(c.window);
  }
}

TEST_F(Layout, APictureWithoutAWindowOrOfAnotherSizeGivesTheFullScreen) {
  Full.make(FULL_REF, 320, 200, PANEL, {0, 0, 0, 0});
  game_screen(COCKPIT_FLAGS, COCKPIT_FULL);
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL_SCREEN);
  EXPECT_EQ(game_window(), (window_rect{0, 0, 320, 200}));
  Rear.make(REAR_REF, 160, 100, PANEL, {10, 10, 20, 20});
  game_screen(COCKPIT_FLAGS, COCKPIT_REAR_VIEW);
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL_SCREEN);
  Bar.make(BAR_REF, 320, 200, BAR, {0, 0, 0, 0});  // as high as the screen
  game_screen(COCKPIT_FLAGS, COCKPIT_STATUS_BAR);
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL_SCREEN);
  Num_cockpits = 1;  // no status bar at all
  game_screen(COCKPIT_FLAGS, COCKPIT_STATUS_BAR, 200, 100);
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL_SCREEN);
}

TEST_F(Layout, ARefusedModeBecomes320x200WithTheCockpit) {
  render_buffers_create(screen_mode_make(640, 480), 640, 480, 0, SCREEN_FLAG_DOUBLE_BUFFER);
  EXPECT_EQ(Game_screen_mode, SCREEN_MODE_320x200);
  EXPECT_EQ(Screen_flags, COCKPIT_FLAGS);
  ASSERT_NE(Render_canvas, nullptr);
  EXPECT_EQ(Render_canvas->bm.w, 320);
  EXPECT_EQ(Render_canvas->bm.h, 200);
  EXPECT_EQ(game_window(), (window_rect{0, 0, 320, 200}));
}

TEST_F(Layout, ARenderBufferThatCannotBeMadeEndsTheProgram) {
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        render_buffers_create(SCREEN_MODE_320x200, 40000, 200, 0, 0);
      },
      ::testing::ExitedWithCode(1), "Not enough memory for a 40000x200 render buffer");
}

TEST_F(Layout, ASecondPageOnlyWhereTheScreenIsTwiceAsHigh) {
  game_screen(SCREEN_FLAG_DOUBLE_BUFFER | SCREEN_FLAG_COCKPIT, COCKPIT_FULL_SCREEN);
  EXPECT_EQ(Render_pages[1].bm.data, Render_pages[0].bm.data);
  EXPECT_EQ(Render_pages[1].bm.h, 200);
  EXPECT_EQ(Current_page, 0);
  EXPECT_EQ(current_page_canvas(), &Render_pages[0]);
}

TEST_F(Layout, TheModeSetAgainOnlyReselectsThePage) {
  game_screen(COCKPIT_FLAGS, COCKPIT_FULL);
  Cockpit_mode = COCKPIT_STATUS_BAR;
  canvas_select(nullptr);
  EXPECT_EQ(screen_mode_set(SCREEN_MODE_GAME), 1);
  EXPECT_EQ(game_window(), FULL_HOLE);
  EXPECT_EQ(Current_canvas, &Render_pages[0]);
  Screen_mode_current = -1;
  screen_mode_set(SCREEN_MODE_GAME);
  EXPECT_EQ(Game_window_max_height, 160);
  // The menu mode: both pages are the whole screen.
  screen_mode_set(SCREEN_MODE_MENU);
  EXPECT_EQ(Screen_mode_current, SCREEN_MODE_MENU);
  EXPECT_EQ(Render_pages[0].bm.w, 320);
  EXPECT_EQ(Render_pages[1].bm.h, 200);
}

TEST_F(Layout, TheCockpitKey) {
  struct toggle_case {
    int mode, rear_view, after;
  } cases[] = {
      {COCKPIT_FULL, 0, COCKPIT_STATUS_BAR},  // its window of 120 rows fits above the bar
      {COCKPIT_STATUS_BAR, 0, COCKPIT_FULL},       {COCKPIT_FULL_SCREEN, 0, COCKPIT_FULL},
      {COCKPIT_STATUS_BAR, 1, COCKPIT_STATUS_BAR}, {COCKPIT_REAR_VIEW, 1, COCKPIT_REAR_VIEW},
      {COCKPIT_LETTERBOX, 0, COCKPIT_LETTERBOX},
  };
  for (const toggle_case& c : cases) {
    game_screen(COCKPIT_FLAGS, c.mode);
    Rear_view_active = c.rear_view;
    cockpit_mode_toggle();
    EXPECT_EQ(Cockpit_mode, c.after) << c.mode;
  }
  // A cockpit window too high for the status bar gives the full screen.
  Full.make(FULL_REF, 320, 200, PANEL, {0, 0, 320, 170});
  Rear_view_active = 0;
  game_screen(COCKPIT_FLAGS, COCKPIT_FULL);
  cockpit_mode_toggle();
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL_SCREEN);
}

TEST_F(Layout, TheWindowKeysGrowAndShrinkInSteps) {
  game_screen(COCKPIT_FLAGS, COCKPIT_STATUS_BAR);
  EXPECT_EQ(game_window(), (window_rect{0, 0, 320, 160}));
  game_window_shrink();  // by 20 x 10
  EXPECT_EQ(game_window(), (window_rect{10, 5, 300, 150}));
  for (int i = 0; i < 20; i++) game_window_shrink();
  // The least window is 10/22 of the largest.
  EXPECT_EQ(game_window(), (window_rect{87, 44, 145, 72}));
  game_window_grow();
  EXPECT_EQ(game_window(), (window_rect{77, 39, 165, 82}));
  for (int i = 0; i < 20; i++) game_window_grow();
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL_SCREEN);  // grown past the largest
  // The full screen shrinks into the status bar at the same size.
  game_window_shrink();
  EXPECT_EQ(Cockpit_mode, COCKPIT_STATUS_BAR);
  EXPECT_EQ(game_window(), (window_rect{0, 0, 320, 160}));
  // From the full cockpit shrinking gives the status bar at its largest;
  // growing takes the largest window, too high for the bar: the full screen.
  game_screen(COCKPIT_FLAGS, COCKPIT_FULL);
  game_window_shrink();
  EXPECT_EQ(Cockpit_mode, COCKPIT_STATUS_BAR);
  EXPECT_EQ(game_window(), (window_rect{0, 0, 320, 160}));
  game_screen(COCKPIT_FLAGS, COCKPIT_FULL);
  game_window_grow();
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL_SCREEN);
  EXPECT_EQ(game_window(), (window_rect{0, 0, 320, 200}));
  // The configuration was written into this test's data folder.
  EXPECT_TRUE(std::filesystem::exists(files.path / "karvane.cfg"));
}

TEST_F(Layout, TheMarginsOfAReducedWindowShowTheTiledBackground) {
  game_screen(COCKPIT_FLAGS, COCKPIT_STATUS_BAR, 200, 100);
  canvas_select(current_page_canvas());
  canvas_clear(77);
  cockpit_picture_refresh(0);
  const bitmap& page = Render_pages[0].bm;
  const bitmap& tile = Background_bitmap;
  auto at = [](const bitmap& b, int x, int y) { return b.data[y * b.row_size + x]; };
  for (auto [x, y] :
       {std::pair{0, 0}, {59, 100}, {260, 0}, {319, 159}, {100, 29}, {100, 130}, {100, 159}})
    EXPECT_EQ(at(page, x, y), at(tile, x % tile.w, y % tile.h)) << x << "," << y;
  EXPECT_EQ(at(page, 60, 30), 77);  // the window itself is left
  EXPECT_EQ(at(page, 259, 129), 77);
  EXPECT_EQ(at(page, 5, 165), BAR);  // the status bar below
  EXPECT_EQ(Page_cockpit_mode[0], COCKPIT_STATUS_BAR);
  // Nothing is drawn again while the page shows the mode.
  canvas_clear(77);
  cockpit_picture_refresh(0);
  EXPECT_EQ(at(page, 0, 0), 77);
  // The full cockpit picture leaves its window as it was.
  game_screen(COCKPIT_FLAGS, COCKPIT_FULL);
  cockpit_picture_refresh(1);
  EXPECT_EQ(at(page, 0, 0), PANEL);
  EXPECT_EQ(at(page, 20, 10), 77);
}

TEST_F(Layout, TilesAreAlignedToTheCanvasAndCutToIt) {
  game_screen(0, COCKPIT_FULL_SCREEN);
  canvas_select(&Render_pages[0]);
  canvas_clear(77);
  const bitmap& tile = Background_bitmap;
  game_window_tile_rect(tile.w - 2, tile.h - 2, tile.w + 1, tile.h + 1);
  const bitmap& page = Render_pages[0].bm;
  for (int dy = -2; dy < 2; dy++)
    for (int dx = -2; dx < 2; dx++)
      EXPECT_EQ(page.data[(tile.h + dy) * page.row_size + tile.w + dx],
                tile.data[((tile.h + dy) % tile.h) * tile.row_size + (tile.w + dx) % tile.w]);
  EXPECT_EQ(page.data[(tile.h + 2) * page.row_size + tile.w], 77);
  game_window_tile_rect(300, 190, 400, 260);  // past the canvas: cut
  game_window_tile_rect(10, 10, 5, 5);        // empty: nothing
  EXPECT_EQ(page.data[10 * page.row_size + 7], 77);
}

TEST_F(Layout, TheStatusCheatWithoutItsPictureFallsBackToTheBackground) {
  cfile_set_hog_dir(KVX_DATA_DIR);
  Cheat_status_picture = 1;  // the kit has no "orvohead.pcx"
  background_bitmap_load();
  EXPECT_EQ(Cheat_status_picture, 0);
  EXPECT_GT(Background_bitmap.w, 0);
}

// The rear view under a test clock.
uint32_t Clock_ms = 1000;
uint32_t rear_clock() { return Clock_ms; }

class RearView : public Layout {
 protected:
  void SetUp() override {
    Layout::SetUp();
    timer_set_clock(rear_clock);
    Rear_view_leave_time = F1_0 / 16;
    game_screen(COCKPIT_FLAGS, COCKPIT_FULL);
  }
  void TearDown() override {
    timer_set_clock(nullptr);
    Rear_view_leave_time = 0x1000;
    Layout::TearDown();
  }
  // One frame of the control: pressed this frame, held at its end.
  static void frame(int pressed, int held, uint32_t ms = 20) {
    Clock_ms += ms;
    Current_controls = {};
    Current_controls.rear_view_down_count = static_cast<uint8_t>(pressed);
    Current_controls.rear_view_down_state = static_cast<uint8_t>(held);
    rear_view_frame();
  }
};

TEST_F(RearView, ATapKeepsItOnUntilTheNextTap) {
  frame(1, 1);
  EXPECT_EQ(Rear_view_active, 1);
  EXPECT_EQ(Cockpit_mode, COCKPIT_REAR_VIEW);
  EXPECT_EQ(Cockpit_mode_saved, COCKPIT_FULL);
  EXPECT_EQ(game_window(), REAR_HOLE);
  frame(0, 0);  // released within 1/16 s
  for (int i = 0; i < 10; i++) frame(0, 0);
  EXPECT_EQ(Rear_view_active, 1);
  frame(1, 1);
  EXPECT_EQ(Rear_view_active, 0);
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL);
  EXPECT_EQ(Cockpit_mode_saved, -1);
  EXPECT_EQ(game_window(), FULL_HOLE);
}

TEST_F(RearView, HeldLongerItLastsWhileHeld) {
  frame(1, 1);
  frame(0, 1, 50);
  EXPECT_EQ(Rear_view_toggle_mode, 0);  // 50 ms is not above 1/16 s
  frame(0, 1, 50);
  EXPECT_EQ(Rear_view_toggle_mode, 1);
  EXPECT_EQ(Rear_view_active, 1);
  frame(0, 0);
  EXPECT_EQ(Rear_view_active, 0);
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL);
  // With no leave time every release ends it.
  Rear_view_leave_time = 0;
  frame(1, 1);
  EXPECT_EQ(Rear_view_toggle_mode, 1);
  frame(0, 0);
  EXPECT_EQ(Rear_view_active, 0);
}

TEST_F(RearView, FromTheStatusBarTheCockpitStays) {
  game_screen(COCKPIT_FLAGS, COCKPIT_STATUS_BAR);
  frame(1, 1);
  EXPECT_EQ(Rear_view_active, 1);
  EXPECT_EQ(Cockpit_mode, COCKPIT_STATUS_BAR);
  EXPECT_EQ(Cockpit_mode_saved, -1);
  frame(1, 1);
  EXPECT_EQ(Rear_view_active, 0);
  EXPECT_EQ(Cockpit_mode, COCKPIT_STATUS_BAR);
}

TEST_F(RearView, CancelPutsBackTheRememberedMode) {
  struct cancel_case {
    int mode, saved, after;
  } cases[] = {{COCKPIT_REAR_VIEW, COCKPIT_FULL, COCKPIT_FULL},
               {COCKPIT_LETTERBOX, COCKPIT_STATUS_BAR, COCKPIT_STATUS_BAR},
               {COCKPIT_LETTERBOX, -1, COCKPIT_FULL},
               {COCKPIT_REAR_VIEW, COCKPIT_REAR_VIEW, COCKPIT_FULL},
               {COCKPIT_STATUS_BAR, COCKPIT_FULL, COCKPIT_STATUS_BAR}};
  for (const cancel_case& c : cases) {
    game_screen(COCKPIT_FLAGS, c.mode);
    Rear_view_active = 1;
    Cockpit_mode_saved = c.saved;
    rear_view_cancel();
    EXPECT_EQ(Rear_view_active, 0);
    EXPECT_EQ(Cockpit_mode, c.after) << c.mode << " " << c.saved;
    EXPECT_EQ(Cockpit_mode_saved, -1);
  }
  EXPECT_EQ(game_window(), (window_rect{0, 0, 320, 160}));
}

}  // namespace
