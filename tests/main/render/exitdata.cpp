// The exit data: the file's lines (comments, blanks, line ends, long lines,
// the scrambled form), the kit's levels with their plain and scrambled
// twins and level 1's data for a level without any, the outside's geometry,
// the files refused with their warnings, no stale data left behind, and the
// exit tunnel drawn from each of the places its models come from.
#include "main/render/exitdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/gr.h"
#include "graphics/palette.h"
#include "kvx_test.h"
#include "main/assets/exitmodels.h"
#include "main/assets/firstgen.h"
#include "main/assets/polymodel.h"
#include "main/assets/text.h"
#include "main/game/mission.h"
#include "main/menus/demo.h"
#include "main/mine/level.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/render/endlevel.h"
#include "main/render/terrain.h"
#include "main/weapons/fireball.h"
#include "support/cfile.h"
#include "support/error.h"
#include "tools/frameview/kit_scene.h"

namespace {

using items = std::vector<std::string>;

std::vector<uint8_t> bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> scramble(const std::string& s) {
  std::vector<uint8_t> out;
  for (char c : s) out.push_back(c == '\n' ? '\n' : text_scramble_byte(static_cast<uint8_t>(c)));
  return out;
}

TEST(ExitDataLines, CommentsBlanksLineEndsAndLongLines) {
  const std::string text =
      "; a comment line\r\n"
      "  ground.bbm   ; the texture\r\n"
      "\n"
      "\t\n"
      "heights.bbm\r"
      "3,4\n" +
      std::string(79, 'x') + "cut off; not an item\n" + "last";
  const items want = {"ground.bbm", "heights.bbm", "3,4", std::string(79, 'x'), "last"};
  EXPECT_EQ(exit_data_parse(bytes(text), 0).items, want);
  // The scrambled twin gives the same items; its last line, without a line
  // end, is decoded whole.
  std::string lf = text;
  std::erase(lf, '\r');
  EXPECT_EQ(exit_data_parse(scramble(lf), 1).items, exit_data_parse(bytes(lf), 0).items);
  EXPECT_EQ(exit_data_parse(scramble("x\n"), 1).items, items{"x"});
  EXPECT_TRUE(exit_data_parse({}, 0).items.empty());
}

// The kit's data set with its mission; the mine of a kit level.
class KitExitData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Screen) Screen = &screen_->scr;
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
    ASSERT_GT(mission_build_list(0), 0);
    ASSERT_EQ(mission_load(Builtin_mission_num), 1);
  }
  void SetUp() override { cfile_set_hog_dir(KVX_DATA_DIR); }
  void TearDown() override {
    clear_warning_hook();
    cfile_set_hog_dir(KVX_DATA_DIR);
  }
  static inline kitscene::headless_screen* screen_ = new kitscene::headless_screen;
  static void load(int level) {
    const char* name =
        level > 0 ? Mission_level_files[level - 1] : Mission_secret_level_files[-level - 1];
    ASSERT_EQ(read_level_file(name), LEVEL_READ_OK) << name;
    endlevel_load_data(level);
  }
};

std::string Warned;
void catch_warning(const char* text) { Warned = text; }

// The viewer ahead of the exit and above it, looking back at it.
void look_back_at_exit() {
  object& viewer = *Local_player_object;
  viewer.pos = Exit_point;
  vec_scale_add_to(&viewer.pos, &Exit_orient.forward, 80 * F1_0);
  vec_scale_add_to(&viewer.pos, &Exit_orient.up, 25 * F1_0);
  vector back;
  vec_sub(&back, &Exit_point, &viewer.pos);
  vector_to_matrix(&viewer.orient, &back, &Exit_orient.up, nullptr);
  Viewer_object = &viewer;
}

// The outside of level 1 seen from ahead of the exit, looking back at it:
// the terrain, the mine's exit and the tunnel's model standing in it.
std::vector<uint8_t> outside_frame() {
  look_back_at_exit();
  Endlevel_state = ENDLEVEL_OUTSIDE;
  std::vector<uint8_t> pixels(320 * 200, 0);
  canvas cv{};
  canvas_init(&cv, pixels.data(), BITMAP_LINEAR, 320, 200);
  canvas_select(&cv);
  endlevel_render_frame(0);
  canvas_select(nullptr);
  Endlevel_state = ENDLEVEL_NONE;
  return pixels;
}

TEST_F(KitExitData, EveryLevelHasItsOutside) {
  struct want {
    int level, size, column, row;
    fix satellite_size;
  };
  // Level 2's is scrambled; the secret level has none and takes level 1's.
  for (const want& w : {want{1, 32, 8, 16, 300 * F1_0}, want{2, 64, 16, 32, 400 * F1_0},
                        want{3, 17, 5, 8, 250 * F1_0}, want{-1, 32, 8, 16, 300 * F1_0}}) {
    load(w.level);
    ASSERT_EQ(Endlevel_data_loaded, 1) << w.level;
    EXPECT_EQ(Terrain_size, w.size) << w.level;
    EXPECT_EQ(Exit_grid_column, w.column) << w.level;
    EXPECT_EQ(Exit_grid_row, w.row) << w.level;
    EXPECT_EQ(Satellite_size, w.satellite_size) << w.level;
    EXPECT_EQ(Terrain_picture.w, 64);
    EXPECT_EQ(Satellite_picture.h, 64);
    ASSERT_GE(Exit_segment, 0);
    EXPECT_EQ(Segment_table[Exit_segment].children[Exit_side], SEGMENT_OUTSIDE);
    // The ground lies 20.0 under the exit segment's centre; the station and
    // the satellite 1024.0 away.
    EXPECT_NEAR(vec_distance(&Exit_ground_point, &Exit_point), 20 * F1_0, 2);
    EXPECT_NEAR(vec_distance(&Station_position, &Exit_point), 1024 * F1_0, 1024 * 64);
    EXPECT_NEAR(vec_distance(&Satellite_position, &Exit_point), 1024 * F1_0, 1024 * 64);
    EXPECT_NEAR(vec_magnitude(&Satellite_up), w.satellite_size * 9 / 4, w.satellite_size / 64);
  }
}

TEST_F(KitExitData, ThePlainAndTheScrambledTwinsAgree) {
  std::vector<uint8_t> scrambled;
  ASSERT_EQ(cfile_read_all("k2kit-2.txb", &scrambled), 1);
  const std::string plain =
      kvx_test::read_file(std::string(KVX_DATA_DIR) + "/fixtures/k2kit-2.END");
  const items got = exit_data_parse(scrambled, 1).items;
  EXPECT_EQ(got, exit_data_parse(bytes(plain), 0).items);
  EXPECT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0], "ground2.bbm");
}

// A scratch data directory with the kit's pictures and an exit-data file
// of this text for kit level 1.
struct exit_file {
  kvx_test::scratch_dir dir;
  explicit exit_file(const std::string& text, const char* ext = "END") {
    for (const char* p : {"ground1.bbm", "height1.bbm", "planet1.bbm", "height3.bbm"})
      std::filesystem::copy_file(std::filesystem::path(KVX_DATA_DIR) / p, dir.path / p);
    kvx_test::write_file((dir.path / (std::string("k2kit-1.") + ext)).string(), text);
    cfile_set_hog_dir(dir.path.c_str());
  }
};

std::string text_with(int item, const std::string& value) {
  items lines = {"ground1.bbm", "height1.bbm", "8,16", "0", "planet1.bbm", "20,25", "300", "10,15"};
  if (item >= 0) lines[static_cast<size_t>(item)] = value;
  std::string s;
  for (const std::string& l : lines)
    if (!l.empty()) s += l + "\n";
  return s;
}

TEST_F(KitExitData, RefusedFilesLeaveNoExitData) {
  ASSERT_EQ(read_level_file(Mission_level_files[0]), LEVEL_READ_OK);
  struct bad {
    const char* what;
    int item;
    std::string value, warning;
  };
  const bad cases[] = {
      {"a missing picture", 0, "nosuch.bbm",
       "Can't load exit terrain from file nosuch.bbm: IFF error: Cannot open file."},
      {"a satellite picture of the wrong size", 4, "height1.bbm",
       "Can't load exit satellite from file height1.bbm: 32x32, not 64x64"},
      {"a picture with a path", 0, "../ground1.bbm",
       "Can't load exit terrain from file ../ground1.bbm: not a file name"},
      {"heights with a path", 1, "/etc/passwd",
       "Can't load exit terrain heights from file /etc/passwd: not a file name"},
      {"the exit point off the grid", 2, "31,16",
       "Exit data k2kit-1.END: exit point 31,16 lies outside the inner grid of 32"},
      {"an exit point too near the edge", 2, "8,0",
       "Exit data k2kit-1.END: exit point 8,0 lies outside the inner grid of 32"},
      {"the exit point of a small grid", 1, "height3.bbm",
       "Exit data k2kit-1.END: exit point 8,16 lies outside the inner grid of 17"},
      {"an item missing", 7, "", "Exit data k2kit-1.END has 7 of its 8 items"},
      {"a bad number", 6, "big", "Exit data k2kit-1.END: a number is missing"},
      {"a number too big", 3, "99999999999", "Exit data k2kit-1.END: a number is missing"},
  };
  set_warning_hook(catch_warning);
  for (const bad& c : cases) {
    // Good data first: a refused file must not leave it standing.
    cfile_set_hog_dir(KVX_DATA_DIR);
    endlevel_load_data(1);
    ASSERT_EQ(Endlevel_data_loaded, 1);
    exit_file f(text_with(c.item, c.value));
    Warned.clear();
    endlevel_load_data(1);
    EXPECT_EQ(Endlevel_data_loaded, 0) << c.what;
    EXPECT_EQ(Warned, "Warning: " + c.warning) << c.what;
  }
}

TEST_F(KitExitData, NumbersAndTheMineWithoutAnOutside) {
  ASSERT_EQ(read_level_file(Mission_level_files[0]), LEVEL_READ_OK);
  {
    // Degrees of every size wrap to a turn; a huge size is held.
    exit_file f(text_with(3, "-450") + "\n");
    endlevel_load_data(1);
    ASSERT_EQ(Endlevel_data_loaded, 1);
    EXPECT_EQ(static_cast<uint16_t>(Exit_angles.heading), static_cast<uint16_t>(-0x14000 & 0xffff));
  }
  {
    // Beyond what (n << 16) holds in 32 bits.
    exit_file f(text_with(3, "40000"));
    endlevel_load_data(1);
    ASSERT_EQ(Endlevel_data_loaded, 1);
    EXPECT_EQ(static_cast<uint16_t>(Exit_angles.heading), 40000 * 65536LL / 360 & 0xffff);
    EXPECT_EQ(Exit_angles.pitch, -0xa00);
  }
  {
    exit_file f(text_with(6, "2000000"));
    endlevel_load_data(1);
    EXPECT_EQ(Satellite_size, INT32_MAX);
  }
  // A mine without a side to the outside has no exit.
  for (int s = 0; s <= Highest_segment_index; s++)
    for (int16_t& c : Segment_table[s].children)
      if (c == SEGMENT_OUTSIDE) c = -1;
  cfile_set_hog_dir(KVX_DATA_DIR);
  set_warning_hook(catch_warning);
  Warned.clear();
  endlevel_load_data(1);
  EXPECT_EQ(Endlevel_data_loaded, 0);
  EXPECT_EQ(Warned, "Warning: Exit data k2kit-1.END: the mine has no side to the outside");
}

TEST_F(KitExitData, LevelOneFallsBackToNothing) {
  ASSERT_EQ(read_level_file(Mission_level_files[0]), LEVEL_READ_OK);
  kvx_test::scratch_dir empty;
  // Without the kit's hog entries neither level 1 nor level 2 has data.
  const std::string kept1 = Mission_level_files[0], kept2 = Mission_level_files[1];
  std::snprintf(Mission_level_files[0], MISSION_LEVEL_NAME_SIZE, "%s", "none-1.rl2");
  std::snprintf(Mission_level_files[1], MISSION_LEVEL_NAME_SIZE, "%s", "none-2.rl2");
  endlevel_load_data(1);
  EXPECT_EQ(Endlevel_data_loaded, 0);
  endlevel_load_data(2);
  EXPECT_EQ(Endlevel_data_loaded, 0);
  // Level 2 without its own takes level 1's.
  std::snprintf(Mission_level_files[0], MISSION_LEVEL_NAME_SIZE, "%s", kept1.c_str());
  endlevel_load_data(2);
  EXPECT_EQ(Endlevel_data_loaded, 1);
  EXPECT_EQ(Terrain_size, 32);
  std::snprintf(Mission_level_files[1], MISSION_LEVEL_NAME_SIZE, "%s", kept2.c_str());
}

TEST_F(KitExitData, TheOutsideSceneShowsTheTerrainWithTheMineInIt) {
  load(1);
  ASSERT_EQ(Endlevel_data_loaded, 1);
  ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
  endlevel_make_stars();
  for (const vector& star : Endlevel_stars) EXPECT_GE(star.y, 0) << "above the horizon";
  // The mine's explosion playing as its copy, while a demo records.
  const int n = explosion_create(Exit_segment, &Exit_side_point, 50 * F1_0, 58);
  ASSERT_GE(n, 0);
  External_explosion = Object_table[n];
  External_explosion_playing = 1;
  object_delete(n);
  Mine_destroyed = 1;
  Demo_state = DEMO_STATE_RECORDING;
  const std::vector<uint8_t> pixels = outside_frame();
  Demo_state = DEMO_STATE_NONE;
  External_explosion_playing = 0;
  Mine_destroyed = 0;
  gamedata_free_extra_models();
  gamedata_free_extra_bitmaps();
  EXPECT_EQ(Terrain_exit_cells_drawn, -1) << "the mine was drawn through its exit";
  const uint8_t black = static_cast<uint8_t>(palette_closest_color(0, 0, 0));
  const long lit =
      std::count_if(pixels.begin(), pixels.end(), [&](uint8_t p) { return p != black; });
  EXPECT_GT(lit, 320 * 200 / 5) << "the terrain fills the lower view";
  EXPECT_LT(lit, 320 * 200) << "the sky is black";
}

}  // namespace

namespace {

long pixels_apart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  long n = 0;
  for (size_t i = 0; i < a.size(); i++) n += a[i] != b[i];
  return n;
}

}  // namespace

TEST_F(KitExitData, TheTunnelShowsFromEachOfItsThreeSources) {
  namespace fs = std::filesystem;
  load(1);
  ASSERT_EQ(Endlevel_data_loaded, 1);
  const fs::path kit = KVX_DATA_DIR;
  const std::vector<std::string> pictures = {"steel1.bbm", "rbot061.bbm", "rbot062.bbm",
                                             "rbot063.bbm"};
  struct source {
    const char* what;
    std::vector<std::string> files;  // from the kit's data folder
    bool pictures;
  };
  const source sources[] = {
      {"exit.ham", {"fixtures/exit.ham"}, true},
      {"the model files", {"exit01.tof", "exit01d.tof"}, true},
      {"the first game's archive", {"karvane.pig"}, true},
      {"the first game's archive, its pictures too", {"karvane.pig", "karvane1.256"}, false},
  };
  gamedata_free_extra_models();
  gamedata_free_extra_bitmaps();
  const std::vector<uint8_t> without = outside_frame();
  std::vector<std::vector<uint8_t>> frames;
  for (const source& s : sources) {
    SCOPED_TRACE(s.what);
    kvx_test::scratch_dir dir;
    for (const std::string& f : s.files) fs::copy_file(kit / f, dir.path / fs::path(f).filename());
    if (s.pictures)
      for (const std::string& p : pictures) fs::copy_file(kit / p, dir.path / p);
    cfile_set_hog_dir(dir.path.c_str());
    ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
    EXPECT_EQ(Polygon_model_table[Exit_model].n_textures, 3);
    frames.push_back(outside_frame());
    gamedata_free_extra_models();
    gamedata_free_extra_bitmaps();
    cfile_set_hog_dir(KVX_DATA_DIR);
    EXPECT_GT(pixels_apart(frames.back(), without), 320 * 200 / 50) << "the tunnel is drawn";
  }
  // The same models with the same pictures, wherever they come from; the
  // archive's own pictures differ from the picture files.
  EXPECT_EQ(pixels_apart(frames[0], frames[1]), 0);
  EXPECT_EQ(pixels_apart(frames[0], frames[2]), 0);
  EXPECT_GT(pixels_apart(frames[0], frames[3]), 0);
  // An archive of another edition holds no models, even where the one
  // edition holds them.
  {
    kvx_test::scratch_dir other;
    fs::copy_file(kit / "karvane.pig", other.path / "karvane.pig");
    fs::resize_file(other.path / "karvane.pig", FIRST_GEN_PIG_LENGTHS_EXCHANGED[0]);
    for (const std::string& p : pictures) fs::copy_file(kit / p, other.path / p);
    cfile_set_hog_dir(other.path.c_str());
    EXPECT_EQ(gamedata_load_exit_tunnel_models(), 0);
    cfile_set_hog_dir(KVX_DATA_DIR);
  }
  // Neither the models nor the pictures anywhere: no tunnel.
  kvx_test::scratch_dir empty;
  cfile_set_hog_dir(empty.path.c_str());
  EXPECT_EQ(gamedata_load_exit_tunnel_models(), 0);
}
