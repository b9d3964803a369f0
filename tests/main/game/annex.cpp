// The kit's second mission played: its extra tables in force for the
// mission (the warden, a robot type past the base set, stands in its level
// with its own model and strength), its first level's replacement drone and
// custom textures in play and in the rendered frame, all of them gone at the
// second level, and the mission's records gone with the mission. In the real
// program the mission is chosen in the mission list and its first frames
// show the custom textures and the warden.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device_frames.h"
#include "kit_mission_fixture.h"
#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/game/gameseq.h"
#include "main/game/levelstart.h"
#include "main/game/mission.h"
#include "main/game/play.h"
#include "main/game/player.h"
#include "main/game/screenmode.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/render/exitdata.h"
#include "main/render/frame.h"

namespace {

constexpr int WARDEN = BASE_ROBOT_TYPES;
constexpr int DRONE = 0;

int mission_index(const char* name) {
  for (int i = 0; i < Mission_count; i++)
    if (std::string(Mission_list[i].filename) == name) return i;
  return -1;
}

std::vector<uint8_t> pixels_of(const char* name) {
  const bitmap_ref ref = piggy_bitmap_by_name(name);
  piggy_make_bitmap_resident(ref);
  const bitmap& bm = Piggy_bitmaps[ref];
  return std::vector<uint8_t>(bm.data, bm.data + bm.w * bm.h);
}

// Every colour a texture's texels take at the texture mapper's light levels.
std::vector<bool> lit_colours(const std::vector<uint8_t>& texels) {
  std::vector<bool> set(256, false);
  for (uint8_t t : texels)
    for (int row = 0; row < 32; row++) set[Fade_table[row * 256 + t]] = true;
  return set;
}

int pixels_differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t p = 0; p < a.size() && p < b.size(); p++) n += a[p] != b[p];
  return n;
}

std::vector<uint8_t> rendered_frame() {
  frame_render_and_show();
  const bitmap& bm = Game_window_canvases[0].bm;
  std::vector<uint8_t> out;
  for (int y = 0; y < bm.h; y++)
    out.insert(out.end(), bm.data + y * bm.row_size, bm.data + y * bm.row_size + bm.w);
  return out;
}

int texture_number_of(const char* bitmap_name) {
  const bitmap_ref ref = piggy_bitmap_by_name(bitmap_name);
  for (int t = 0; t < NumTextures; t++)
    if (Texture_bitmaps[t] == ref) return t;
  return -1;
}

object* first_robot(int type) {
  for (int i = 0; i <= Highest_object_index; i++)
    if (Object_table[i].type == OBJECT_TYPE_ROBOT && Object_table[i].id == type)
      return &Object_table[i];
  return nullptr;
}

class Annex : public kit_mission::KitMission {
 protected:
  void SetUp() override {
    KitMission::SetUp();
    Player_records[0] = player{};
    Player_num = 0;
    Skill_level = 2;
    render_buffers_create(Screen->mode, Screen->width, Screen->height, 0, 0);
    base_ = Gamedata_file_counts;
    drone_ = Robot_info[DRONE];
    floor_ = pixels_of("floor01");
  }
  void TearDown() override {
    ASSERT_EQ(mission_load(Builtin_mission_num), 1);
    EXPECT_EQ(Num_robot_types, base_.robots) << "the mission's robot types go with it";
    EXPECT_EQ(Num_polygon_models, base_.models);
    EXPECT_EQ(Num_weapon_types, base_.weapons);
    Main_loop_mode = MAIN_MODE_MENU;
    Game_mode_flags = GAME_MODE_OVER;
    Skill_level = 1;
    KitMission::TearDown();
  }
  gamedata_file_counts base_{};
  robot_info drone_{};
  std::vector<uint8_t> floor_;
};

TEST_F(Annex, TheMissionsRecordsLastTheMissionAndTheLevelsOneLevel) {
  const int annex = mission_index("kvxannex");
  ASSERT_GE(annex, 0) << "the kit's data set has the annex";
  ASSERT_EQ(mission_load(annex), 1);
  EXPECT_EQ(Num_robot_types, BASE_ROBOT_TYPES + 1);
  Endlevel_data_loaded = 0;
  ASSERT_EQ(game_start_new(1), 1);
  EXPECT_TRUE(Endlevel_data_loaded) << "the world outside the annex's exits";

  // The warden stands in the level as itself, not folded into a base type.
  const object* warden = first_robot(WARDEN);
  ASSERT_NE(warden, nullptr);
  EXPECT_EQ(warden->rtype.pobj_info.model_num, BASE_POLYGON_MODELS);
  EXPECT_EQ(warden->shields, Robot_info[WARDEN].strength);
  EXPECT_EQ(warden->size, Polygon_model_table[BASE_POLYGON_MODELS].rad);
  // The replaced drone is twice as strong.
  const object* drone = first_robot(DRONE);
  ASSERT_NE(drone, nullptr);
  EXPECT_EQ(drone->shields, 2 * drone_.strength);

  // The four frames of the water are the one still pool.
  const std::vector<uint8_t> pool = pixels_of("water#0");
  const effect_clip& water = Effect_clips[Texture_info[texture_number_of("water#0")].effect_clip];
  for (int f = 0; f < water.vc.num_frames; f++) {
    const bitmap& bm = Piggy_bitmaps[water.vc.frames[f]];
    EXPECT_EQ(std::vector<uint8_t>(bm.data, bm.data + 4096), pool) << f;
  }
  // The colours the custom textures take in the mine.
  std::vector<bool> custom = lit_colours(pool);
  for (const char* name : {"floor01", "rock01"}) {
    const std::vector<bool> lit = lit_colours(pixels_of(name));
    for (int c = 0; c < 256; c++) custom[c] = custom[c] || lit[c];
  }
  const std::vector<uint8_t> first = rendered_frame();

  // The warden is drawn: without it the frame differs.
  object* shown = first_robot(WARDEN);
  const int render_type = shown->render_type;
  shown->render_type = RENDER_TYPE_NONE;
  const std::vector<uint8_t> without = rendered_frame();
  shown->render_type = static_cast<uint8_t>(render_type);
  EXPECT_GT(pixels_differing(first, without), 200) << "the warden covers part of the view";

  // The same view with the archive's own textures differs in most of the
  // mine, and where it differs the frame showed the custom textures.
  piggy_free_replacements();
  const std::vector<uint8_t> plain = rendered_frame();
  int changed = 0, shown_custom = 0;
  for (size_t p = 0; p < first.size(); p++) {
    if (first[p] == plain[p]) continue;
    changed++;
    shown_custom += custom[first[p]];
  }
  EXPECT_GT(changed, static_cast<int>(first.size() / 4));
  EXPECT_GT(shown_custom, changed * 9 / 10);

  // The second level: the archive's textures and the base drone again, the
  // mission's warden still there.
  Endlevel_data_loaded = 0;
  level_start_new(2, 0);
  EXPECT_TRUE(Endlevel_data_loaded) << "the first level's";
  EXPECT_EQ(Robot_info[DRONE].strength, drone_.strength);
  ASSERT_NE(first_robot(DRONE), nullptr);
  EXPECT_EQ(first_robot(DRONE)->shields, drone_.strength);
  ASSERT_NE(first_robot(WARDEN), nullptr);
  EXPECT_EQ(pixels_of("floor01"), floor_);
  EXPECT_EQ(Piggy_replacement_data, nullptr);
  const std::vector<uint8_t> second = rendered_frame();
  EXPECT_LT(pixels_differing(second, plain), changed / 10)
      << "the same start room in the archive's textures";
}

TEST_F(Annex, RobotTypesBetweenTheSetsFoldIntoTheFilesTypes) {
  ASSERT_EQ(mission_load(mission_index("kvxannex")), 1);
  ASSERT_LT(base_.robots, BASE_ROBOT_TYPES) << "the kit has fewer types than the base set";
  const int gap = BASE_ROBOT_TYPES - 1;
  struct fold {
    int id, becomes;
  };
  for (const fold& f : {fold{WARDEN, WARDEN}, fold{gap, gap % base_.robots}, fold{base_.robots, 0},
                        fold{WARDEN + 3, 2}}) {
    object o{};
    o.type = OBJECT_TYPE_ROBOT;
    o.id = static_cast<uint8_t>(f.id);
    o.render_type = RENDER_TYPE_MODEL;
    object_verify_loaded(&o);
    EXPECT_EQ(o.id, f.becomes) << f.id;
    EXPECT_EQ(o.rtype.pobj_info.model_num, Robot_info[f.becomes].model_num) << f.id;
  }
}

// The first view of the annex as the device shows it.
device_frames::frame on_device() {
  rendered_frame();
  const bitmap& bm = Game_window_canvases[0].bm;
  return device_frames::shown_on_device(bm.data, bm.row_size, Game_palette);
}

// The colours of a frame that another lacks, and how many pixels of a frame
// show them.
std::vector<bool> colours_not_in(const device_frames::frame& a, const device_frames::frame& b) {
  std::vector<bool> in_b(65536, false), only(65536, false);
  for (uint16_t p : b) in_b[p] = true;
  for (uint16_t p : a) only[p] = !in_b[p];
  return only;
}
int pixels_in(const device_frames::frame& f, const std::vector<bool>& colours) {
  int n = 0;
  for (uint16_t p : f) n += colours[p];
  return n;
}

TEST_F(Annex, TheRealProgramPlaysTheAnnexChosenInTheMissionList) {
  // What its first view shows, drawn here: the custom textures and the warden.
  ASSERT_EQ(mission_load(mission_index("kvxannex")), 1);
  ASSERT_EQ(game_start_new(1), 1);
  const device_frames::frame first = on_device();
  object* warden = first_robot(WARDEN);
  ASSERT_NE(warden, nullptr);
  warden->render_type = RENDER_TYPE_NONE;
  const device_frames::frame without_warden = on_device();
  piggy_free_replacements();
  const device_frames::frame plain = on_device();
  const std::vector<bool> guard = colours_not_in(first, without_warden);
  const int guard_pixels = pixels_in(first, guard);
  ASSERT_GT(guard_pixels, 50);
  ASSERT_LT(device_frames::colours_alike(first, plain), 0.75);

  // A new pilot, its control type, New game; the mission list (the kit's
  // mission first, then the annex), the difficulty; three seconds of
  // flight; Escape and "yes" leave to the main menu, Quit ends the program.
  kvx_test::scratch_dir root;
  kvx_test::copy_kit_data(root.path / "data", true);
  const std::string keys =
      "kvx<ENTER><ENTER><ENTER><DOWN><ENTER><ENTER><WAIT 3000><ESC><WAIT 500><ENTER><WAIT "
      "500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_kvx_on_kit(root, keys, {"-verbose"});
  const std::string log = kvx_test::read_file(root.file("stdout.txt"));
  ASSERT_EQ(r.status, 0) << r.out << log;
  EXPECT_NE(log.find("Extra tables <kvxannex.ham>: 1 weapons, 1 robots, 1 models"),
            std::string::npos)
      << log;
  // The frame most like the view drawn here: like it, much less like the
  // same view in the archive's textures, and with the warden's colours.
  double best = 0, plain_alike = 0;
  int guard_shown = 0;
  for (const device_frames::frame& f : device_frames::read_frames(root.path)) {
    const double alike = device_frames::colours_alike(f, first);
    if (alike <= best) continue;
    best = alike;
    plain_alike = device_frames::colours_alike(f, plain);
    guard_shown = pixels_in(f, guard);
  }
  EXPECT_GT(best, 0.6) << "the annex's first view";
  EXPECT_LT(plain_alike, best - 0.15) << "in the custom textures";
  EXPECT_GT(guard_shown, guard_pixels / 3) << "with the warden";
}

}  // namespace
