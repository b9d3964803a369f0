// Object drawing and clip objects: the cloak's phases, the engine glow, the
// texture override, billboards and rods of any bitmap, the robots a window
// wakes, the viewer never drawn, and the clip frame of a life.
#include "main/mine/objdraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../render/render_fixture.h"
#include "graphics/draw3d.h"
#include "graphics/polyobj.h"
#include "main/ai/ai.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "main/assets/weaponinfo.h"
#include "main/game/gametime.h"
#include "main/mine/vclip.h"
#include "main/render/frame.h"
#include "main/render/render.h"

namespace {

using namespace rfix;

class ObjDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    objects_reset_from(1);
    GameTime = 0;
    Last_frame_time = F1_0 / 20;
    Cloak_flicker_delay = 0;
    Cloak_flicker_offset = 0;
    Cloak_flicker_step = 1;
  }
  void TearDown() override { objects_reset_from(1); }
};

TEST_F(ObjDraw, AShipCloaksDimsFlickersAndReappears) {
  object ship{};
  ship.type = OBJECT_TYPE_PLAYER;
  const fix start = 0, end = i2f(30);
  fix scale;
  struct {
    fix t;
    int level;
    fix scale;
  } cases[] = {
      {0, -1, F1_0},                   // dims from full light
      {F1_0 / 2, -1, F1_0 / 2},        // half way
      {F1_0, 0, F1_0},                 // cloaking starts at 0
      {F1_0 * 3 / 2, 14, F1_0},        // half of 28
      {end - F1_0 * 3 / 2, 14, F1_0},  // coming back
      {end - F1_0 / 2, -1, F1_0 / 2},  // brightening
  };
  for (const auto& c : cases) {
    GameTime = c.t;
    EXPECT_EQ(object_cloak_level(&ship, start, end, &scale), c.level) << c.t;
    EXPECT_EQ(scale, c.scale) << c.t;
  }
  // Fully cloaked: between 24 and 28, stepping through every level.
  std::vector<int> seen(29, 0);
  for (int i = 0; i < 200; i++) {
    GameTime = i2f(5) + i * Last_frame_time;
    const int l = object_cloak_level(&ship, start, end, &scale);
    ASSERT_GE(l, 24);
    ASSERT_LE(l, 28);
    seen[static_cast<size_t>(l)]++;
  }
  for (int l = 24; l <= 28; l++) EXPECT_GT(seen[static_cast<size_t>(l)], 0) << l;
  // A robot takes half as long for each phase.
  object robot{};
  robot.type = OBJECT_TYPE_ROBOT;
  GameTime = F1_0 / 2;
  EXPECT_EQ(object_cloak_level(&robot, start, end, &scale), 0);
}

TEST_F(ObjDraw, EngineGlowFromThrustOrSpeed) {
  object& ship = *Local_player_object;
  ship = object{};
  ship.type = OBJECT_TYPE_PLAYER;
  EXPECT_EQ(object_engine_glow(&ship), ENGINE_GLOW_IDLE);
  ship.movement_type = MOVEMENT_TYPE_PHYSICS;
  ship.mtype.phys_info.flags = PHYSICS_FLAG_USES_THRUST;
  Player_ship->max_thrust = i2f(10);
  ship.mtype.phys_info.thrust = {i2f(10), 0, 0};
  EXPECT_EQ(object_engine_glow(&ship), ENGINE_GLOW_IDLE + F1_0 * 4 / 5);
  // A ship record without thrust: no division, the idle glow.
  Player_ship->max_thrust = 0;
  EXPECT_EQ(object_engine_glow(&ship), ENGINE_GLOW_IDLE);
  object other{};
  other.movement_type = MOVEMENT_TYPE_PHYSICS;
  other.mtype.phys_info.velocity = {i2f(50), 0, 0};
  EXPECT_EQ(object_engine_glow(&other), ENGINE_GLOW_IDLE + F1_0 * 3 / 5);
}

// Bitmaps handed to the textured hook.
std::vector<bitmap*> Drawn;
void count_tmap(bitmap* bm, int, point3d**) { Drawn.push_back(bm); }

class ObjDrawScene : public ObjDraw {
 protected:
  void SetUp() override {
    ObjDraw::SetUp();
    Drawn.clear();
    canvas_select(&t_.cv);
    render3d_frame_start();
    const vector eye = {0, 0, 0};
    const matrix m = identity();
    render3d_set_view(&eye, &m, F1_0);
    render3d_set_hooks(count_tmap, nullptr, nullptr);
  }
  void TearDown() override {
    render3d_set_hooks(nullptr, nullptr, nullptr);
    render3d_frame_end();
    ObjDraw::TearDown();
  }
  object* at(int n, const vector& pos, fix size) {
    object& o = Object_table[n];
    o = object{};
    o.type = OBJECT_TYPE_POWERUP;
    o.pos = pos;
    o.size = size;
    o.orient = identity();
    o.segnum = -1;
    o.attached_obj = -1;
    return &o;
  }
  plain_textures textures_{4};
  target t_;
};

TEST_F(ObjDrawScene, BitmapsWithoutAreaAreNotDrawnAndTheViewerNever) {
  object* o = at(3, {0, 0, i2f(20)}, i2f(2));
  const bitmap_ref ref = Texture_bitmaps[1];
  auto painted = [this] {
    int n = 0;
    for (uint8_t p : t_.pixels) n += p == 11;
    return n;
  };
  object_draw_billboard(o, ref);
  const int square = painted();
  EXPECT_GT(square, 100);
  // Twice as wide as high: half the rows.
  std::fill(t_.pixels.begin(), t_.pixels.end(), uint8_t{0});
  Piggy_bitmaps[ref].h = 32;
  object_draw_billboard(o, ref);
  EXPECT_NEAR(painted(), square / 2, square / 10);
  std::fill(t_.pixels.begin(), t_.pixels.end(), uint8_t{0});
  Piggy_bitmaps[ref].w = 0;
  object_draw_billboard(o, ref);
  Piggy_bitmaps[ref].w = 64;
  Piggy_bitmaps[ref].h = 0;
  object_draw_billboard(o, ref);
  Piggy_bitmaps[ref].h = 64;
  object_draw_billboard(o, MAX_BITMAP_FILES);
  EXPECT_EQ(painted(), 0);
  // The viewer itself and a free slot draw nothing.
  o->render_type = RENDER_TYPE_POWERUP;
  o->rtype.vclip_info = {0, 0, 0};
  Num_vclips = 1;
  Video_clips[0] = vclip{};
  Video_clips[0].num_frames = 1;
  Video_clips[0].play_time = F1_0;
  Video_clips[0].frames[0] = ref;
  object_draw(o);
  EXPECT_EQ(painted(), square);
  std::fill(t_.pixels.begin(), t_.pixels.end(), uint8_t{0});
  Viewer_object = o;
  object_draw(o);
  Viewer_object = Local_player_object;
  o->type = OBJECT_TYPE_NONE;
  object_draw(o);
  EXPECT_EQ(painted(), 0);
}

TEST_F(ObjDrawScene, ATextureOverrideCoversEveryTextureOfTheModel) {
  // A model of 20 textures (more than 12), each polygon its own texture.
  ASSERT_GT(Num_polygon_models, -1);
  polygon_model& pm = Polygon_model_table[0];
  pm = polygon_model{};
  pm.n_textures = 20;
  Num_polygon_models = 1;
  // Byte code: the points of a square, then 20 textured polygons of
  // textures 0..19, then the end.
  std::vector<uint8_t> code;
  auto u16 = [&](int v) {
    code.push_back(static_cast<uint8_t>(v));
    code.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](int v) {
    u16(v & 0xffff);
    u16((v >> 16) & 0xffff);
  };
  u16(MODEL_OP_POINTS);
  u16(4);
  const int pts[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& p : pts) {
    u32(i2f(p[0]));
    u32(i2f(p[1]));
    u32(0);
  }
  for (int t = 0; t < 20; t++) {
    u16(MODEL_OP_TEXTURED_POLY);
    u16(4);
    u32(0);
    u32(0);
    u32(0);  // point on the plane
    u32(0);
    u32(0);
    u32(-F1_0);  // normal toward the eye
    u16(t);
    for (int i = 0; i < 4; i++) u16(3 - i);
    u16(0);  // index list padding
    for (int i = 0; i < 4; i++) {
      u32(0);
      u32(0);
      u32(F1_0);
    }
  }
  u16(MODEL_OP_END);
  pm.model_data_size = static_cast<int>(code.size());
  pm.model_data = code.data();
  pm.n_models = 1;
  pm.rad = i2f(2);
  object* o = at(4, {0, 0, i2f(20)}, i2f(2));
  o->type = OBJECT_TYPE_PROP;
  o->render_type = RENDER_TYPE_MODEL;
  o->rtype.pobj_info.model_num = 0;
  o->rtype.pobj_info.tmap_override = 2;
  for (int i = 0; i < 20; i++) Object_bitmap_ptrs[i] = 0;
  object_draw(o);
  ASSERT_FALSE(Drawn.empty());
  for (bitmap* bm : Drawn) EXPECT_EQ(bm, &Piggy_bitmaps[Texture_bitmaps[2]]);
  // An override outside the texture table is not used (what lies beyond
  // the table's count is never read).
  Drawn.clear();
  o->rtype.pobj_info.tmap_override = NumTextures + 5;
  Texture_bitmaps[NumTextures + 5] = Texture_bitmaps[3];
  object_draw(o);
  ASSERT_FALSE(Drawn.empty());
  for (bitmap* bm : Drawn) EXPECT_NE(bm, &Piggy_bitmaps[Texture_bitmaps[3]]);
  Texture_bitmaps[NumTextures + 5] = 0;
  pm.model_data = nullptr;
  Num_polygon_models = 0;
}

TEST_F(ObjDraw, ARobotSeenInAWindowWakesInItsQuarterOfFrames) {
  object& viewer = *Local_player_object;
  viewer.pos = {0, 0, 0};
  for (int n = 4; n <= 7; n++) {
    Object_table[n] = object{};
    Object_table[n].type = OBJECT_TYPE_ROBOT;
    Object_table[n].pos = {0, 0, i2f(50)};
    Robot_ai_state[n] = robot_ai_state{};
  }
  Frames_rendered = 5;
  rendered_window_begin(0, &viewer, 0, 0);
  Rendered_windows[0].count = 4;
  for (int i = 0; i < 4; i++) Rendered_windows[0].objects[i] = static_cast<int16_t>(4 + i);
  wake_up_rendered_objects(&viewer, 0);
  EXPECT_EQ(Ai_remote_viewer, 0);
  for (int n = 4; n <= 7; n++)
    EXPECT_EQ(Robot_ai_state[n].alert_level, ((n ^ 5) & 3) == 0 ? 4 : 0) << n;
  EXPECT_EQ(Robot_ai_state[5].alert_timer, 3 * F1_0);
  EXPECT_EQ(Robot_ai_state[5].previous_visibility, 2);
  // A window from another frame wakes nothing.
  Frames_rendered = 6;
  Ai_remote_viewer = -1;
  wake_up_rendered_objects(&viewer, 0);
  EXPECT_EQ(Ai_remote_viewer, -1);
  EXPECT_EQ(Robot_ai_state[6].alert_level, 0);
}

TEST(VClip, TheFrameFollowsTheLifeAndBadClipsAreRefused) {
  Num_vclips = 4;
  Video_clips[1] = vclip{};
  Video_clips[1].num_frames = 5;
  Video_clips[1].play_time = i2f(2);
  EXPECT_EQ(vclip_frame_for_time(1, i2f(2)), 0);
  EXPECT_EQ(vclip_frame_for_time(1, 1), 4);
  EXPECT_EQ(vclip_frame_for_time(1, F1_0), 2);
  EXPECT_EQ(vclip_frame_for_time(1, i2f(3)), -1);  // beyond the play time: n - 1 - 6 < 0
  EXPECT_EQ(vclip_frame_for_time(1, -F1_0), 4);    // clamped at the last frame
  EXPECT_EQ(vclip_frame_for_time(-1, F1_0), -1);
  EXPECT_EQ(vclip_frame_for_time(4, F1_0), -1);
  Video_clips[2] = Video_clips[1];
  Video_clips[2].num_frames = 0;
  EXPECT_EQ(vclip_frame_for_time(2, F1_0), -1);
  Video_clips[3] = Video_clips[1];
  Video_clips[3].play_time = 0;
  EXPECT_EQ(vclip_frame_for_time(3, F1_0), -1);
  Video_clips[3].play_time = -F1_0;
  EXPECT_EQ(vclip_frame_for_time(3, F1_0), -1);
}

TEST_F(ObjDrawScene, AWeaponOfAClipWithoutPlayTimeIsNotDrawn) {
  object* w = at(3, {0, 0, i2f(20)}, i2f(2));
  w->type = OBJECT_TYPE_WEAPON;
  w->id = 3;
  w->render_type = RENDER_TYPE_WEAPON_CLIP;
  w->lifeleft = i2f(5);
  const bitmap_ref ref = Texture_bitmaps[1];
  auto painted = [this] {
    const int n = static_cast<int>(std::count(t_.pixels.begin(), t_.pixels.end(), uint8_t{11}));
    std::fill(t_.pixels.begin(), t_.pixels.end(), uint8_t{0});
    return n;
  };
  Num_vclips = 2;
  Video_clips[1] = vclip{};
  Video_clips[1].num_frames = 3;
  for (int f = 0; f < 3; f++) Video_clips[1].frames[f] = ref;
  Weapon_info[3].weapon_clip = 1;
  // With a play time the clip's frame is drawn.
  Video_clips[1].play_time = F1_0;
  weapon_clip_draw(w);
  EXPECT_GT(painted(), 100);
  // Without one nothing is (and nothing divides by, nor loops on, it).
  for (fix none : {fix{0}, -F1_0}) {
    Video_clips[1].play_time = none;
    weapon_clip_draw(w);
    EXPECT_EQ(painted(), 0) << none;
  }
  // Nor without a clip, or with one past the table.
  Video_clips[1].play_time = F1_0;
  for (int clip : {-1, 2}) {
    Weapon_info[3].weapon_clip = clip;
    weapon_clip_draw(w);
    EXPECT_EQ(painted(), 0) << clip;
  }
  Weapon_info[3].weapon_clip = -1;
}

TEST(VClip, WeaponClipTimesWrapAndMinesRunBothWays) {
  object w{};
  w.type = OBJECT_TYPE_WEAPON;
  w.id = 3;
  const fix T = i2f(2);
  w.lifeleft = OBJECT_LIFE_IMMORTAL;
  EXPECT_EQ(weapon_clip_time(&w, T), T);  // the first frame
  w.lifeleft = i2f(5);
  EXPECT_EQ(weapon_clip_time(&w, T), F1_0);
  w.lifeleft = i2f(4);
  EXPECT_EQ(weapon_clip_time(&w, T), T);
  // Mines: object numbers 1 and 2 run backwards, 0 and 3 forwards, with a
  // phase of (number & 7) / 16.
  w.id = WEAPON_ID_PROXIMITY_BOMB;
  w.lifeleft = F1_0;
  for (int n : {0, 1, 2, 3}) {
    Object_table[n] = w;
    const fix t = weapon_clip_time(&Object_table[n], T);
    const fix phased = F1_0 + F1_0 * n / 16;
    EXPECT_EQ(t, (n == 1 || n == 2) ? T - phased : phased) << n;
  }
  Object_table[0] = object{};
  Object_table[0].type = OBJECT_TYPE_PLAYER;
}

}  // namespace
