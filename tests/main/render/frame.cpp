// Frame composition: the boxed message clipped and put back exactly, the
// guided missile's switch of the cockpit, the rear view's turn, the missile
// window, and the scene of a kit level in the game window.
#include "main/render/frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "../mine/mine_builder.h"
#include "hud_fixture.h"
#include "main/game/player.h"
#include "main/menus/options.h"
#include "main/render/cockpit.h"
#include "main/render/render.h"
#include "main/render/viewwin.h"
#include "main/weapons/fire.h"
#include "main/weapons/laser.h"
#include "render_fixture.h"

namespace {

class Frame : public hudfix::KitScreen {
 protected:
  void SetUp() override {
    KitScreen::SetUp();
    minebuild::Mine m = minebuild::corridor(4);
    ASSERT_EQ(m.install(), 0);
    objects_reset_from(1);
    vector c;
    segment_center_point(&c, &Segment_table[0]);
    rfix::place_viewer(0, c, matrix{{-F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, -F1_0}});
    Cockpit_mode = COCKPIT_FULL_SCREEN;
    Rear_view_active = 0;
    Player_num = 0;
    Guided_missile_objects[0] = nullptr;
    Missile_view_object = nullptr;
  }
  void TearDown() override {
    boxed_message_clear();
    Game_paused = 0;
    objects_reset_from(1);
    KitScreen::TearDown();
  }
  rfix::plain_textures textures_{8};
};

TEST_F(Frame, ABoxedMessageWiderThanTheScreenIsClippedAndPutBackExactly) {
  canvas* page = current_page_canvas();
  for (size_t i = 0; i < screen_.pixels.size(); i++)
    screen_.pixels[i] = static_cast<uint8_t>(i * 7 % 251);
  const std::vector<uint8_t> before = screen_.pixels;
  const std::string wide(120, 'W');
  boxed_message_show(wide.c_str());
  EXPECT_NE(screen_.pixels, before);
  ASSERT_NE(Boxed_message.saved, nullptr);
  EXPECT_EQ(Boxed_message.save_x, 0);
  EXPECT_EQ(Boxed_message.saved->w, page->bm.w);
  boxed_message_clear();
  EXPECT_EQ(screen_.pixels, before);
  EXPECT_EQ(Boxed_message.saved, nullptr);
  boxed_message_clear();  // nothing up: nothing happens
  EXPECT_EQ(screen_.pixels, before);
  // A second box frees the first without putting it back: clearing puts
  // back what lay under the second.
  boxed_message_show("FIRST BOX");
  const std::vector<uint8_t> first = screen_.pixels;
  boxed_message_show(wide.c_str());
  boxed_message_clear();
  EXPECT_EQ(screen_.pixels, first);
}

TEST_F(Frame, TheGuidedMissileSwitchesTheFullCockpitForOneFrameEachWay) {
  object& m = Object_table[5];
  m = object{};
  m.type = OBJECT_TYPE_WEAPON;
  m.id = GUIDED_MISSILE_ID;
  m.signature = 55;
  m.segnum = 1;
  m.orient = Local_player_object->orient;
  segment_center_point(&m.pos, &Segment_table[1]);
  Guided_missile_objects[0] = &m;
  Guided_missile_signatures[0] = 55;
  Guided_in_main_view = 1;
  Cockpit_mode = COCKPIT_FULL;
  const int frames = Frames_rendered;
  frame_render_and_show();
  EXPECT_EQ(Cockpit_mode, COCKPIT_STATUS_BAR);
  EXPECT_EQ(Guided_forced_status_bar, 1);
  EXPECT_EQ(Cockpit_relayout_pending, 1);
  EXPECT_EQ(hudfix::KitScreen::painted(&Screen->cv), 0);  // nothing drawn that frame
  frame_render_and_show();
  EXPECT_EQ(Rendered_windows[0].viewer, &m);
  EXPECT_GT(hudfix::KitScreen::painted(&Screen->cv), 0);
  // The missile is gone: one more frame without drawing, the cockpit back.
  m.signature = 56;
  frame_render_and_show();
  EXPECT_EQ(Cockpit_mode, COCKPIT_FULL);
  EXPECT_EQ(Guided_forced_status_bar, 0);
  EXPECT_EQ(Frames_rendered, frames);
  Cockpit_relayout_pending = 0;
}

TEST_F(Frame, TheRearViewTurnsByJustUnderHalfATurn) {
  rfix::target t;
  canvas_select(&t.cv);
  Rear_view_active = 1;
  render_scene(0, 0);
  matrix turn, want;
  const angles a = {0, 0, 0x7fff};
  angles_to_matrix(&turn, &a);
  matrix_multiply(&want, &Local_player_object->orient, &turn);
  vec_scale(&want.forward, Render3d_matrix_scale.z);
  EXPECT_EQ(Render3d_view_matrix.forward.x, want.forward.x);
  EXPECT_EQ(Render3d_view_matrix.forward.z, want.forward.z);
  EXPECT_NE(Render3d_view_matrix.forward.x, 0);  // not a half turn exactly
  Rear_view_active = 0;
}

TEST_F(Frame, AMissileViewerWhoseSlotWasReusedIsDropped) {
  object& m = Object_table[6];
  m = object{};
  m.type = OBJECT_TYPE_WEAPON;
  m.id = 8;
  m.signature = 70;
  Missile_view_object = &m;
  Missile_view_signature = -1;
  Missile_view = 1;
  cockpit_side_windows_draw();
  EXPECT_EQ(Cockpit_window_kind[1], 1);
  EXPECT_EQ(Missile_view_signature, 70);
  m.signature = 71;
  cockpit_side_windows_draw();
  EXPECT_EQ(Missile_view_object, nullptr);
  EXPECT_EQ(Missile_view_signature, -1);
  EXPECT_EQ(Demo_render_kind, DEMO_VIEW_MAIN);
}

TEST_F(Frame, ThePauseBoxIsPartOfTheCopiedWindow) {
  frame_render_and_show();
  const std::vector<uint8_t> plain = screen_.pixels;
  Game_paused = 1;
  boxed_message_show("PAUSE");
  frame_render_and_show();
  // The centre of the page shows the box over the game window.
  int differ = 0;
  for (int y = 90; y < 110; y++)
    for (int x = 130; x < 190; x++) differ += screen_.pixels[y * 320 + x] != plain[y * 320 + x];
  EXPECT_GT(differ, 100);
}

}  // namespace
