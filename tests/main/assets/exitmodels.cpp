// The exit tunnel's models: loaded from the model files or from "exit.ham"
// with their six textures (drawn as those, not as the archive's first
// bitmap), released and loaded again without growing the tables, released
// down to the models that were there before, and the pictures refused.
#include "main/assets/exitmodels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

#include "kvx_test.h"
#include "main/assets/gamedata.h"
#include "main/assets/polymodel.h"
#include "support/cfile.h"
#include "tools/frameview/kit_scene.h"

namespace fs = std::filesystem;

namespace {

class ExitModels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Screen) Screen = &screen_->scr;
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  }
  void SetUp() override {
    cfile_set_hog_dir(KVX_DATA_DIR);
    base_models_ = Num_polygon_models;
    base_bitmaps_ = Num_object_bitmaps;
  }
  void TearDown() override {
    gamedata_free_extra_models();
    gamedata_free_extra_bitmaps();
    EXPECT_EQ(Num_polygon_models, base_models_);
    EXPECT_EQ(Num_object_bitmaps, base_bitmaps_);
    cfile_set_hog_dir(KVX_DATA_DIR);
  }
  // A data folder with the tunnel's pictures and, when asked, exit.ham.
  void scratch(bool ham) {
    for (const char* p : {"steel1.bbm", "rbot061.bbm", "rbot062.bbm", "rbot063.bbm"})
      fs::copy_file(fs::path(KVX_DATA_DIR) / p, dir_.path / p);
    if (ham) fs::copy_file(fs::path(KVX_DATA_DIR) / "fixtures/exit.ham", dir_.path / "exit.ham");
    cfile_set_hog_dir(dir_.path.c_str());
  }
  // The two models' byte code, whole and destroyed.
  static std::string code(int model) {
    const polygon_model& pm = Polygon_model_table[model];
    return std::string(reinterpret_cast<const char*>(pm.model_data),
                       static_cast<size_t>(pm.model_data_size));
  }
  static inline kitscene::headless_screen* screen_ = new kitscene::headless_screen;
  int base_models_ = 0, base_bitmaps_ = 0;
  kvx_test::scratch_dir dir_;
};

TEST_F(ExitModels, FromTheModelFilesWithTheirOwnTextures) {
  ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
  EXPECT_EQ(Exit_model, base_models_);
  EXPECT_EQ(Destroyed_exit_model, base_models_ + 1);
  EXPECT_EQ(Num_polygon_models, base_models_ + 2);
  EXPECT_EQ(Num_object_bitmaps, base_bitmaps_ + 6);
  const polygon_model& whole = Polygon_model_table[Exit_model];
  const polygon_model& ruin = Polygon_model_table[Destroyed_exit_model];
  EXPECT_EQ(whole.first_texture, base_bitmaps_);
  EXPECT_EQ(ruin.first_texture, base_bitmaps_ + 3);
  polymodel_load_textures(&ruin, nullptr, 0);
  for (int i = 0; i < 3; i++) {
    const bitmap_ref ref = Object_bitmaps[base_bitmaps_ + 3 + i];
    EXPECT_GE(ref, Piggy_bitmap_count) << "an extra slot";
    EXPECT_EQ(Polymodel_texture_refs[i], ref) << i;
    EXPECT_EQ(Polymodel_textures[i]->w, 64);
    EXPECT_NE(Polymodel_textures[i]->data, nullptr);
  }
  // Steel is loaded twice, once for each model.
  EXPECT_NE(Object_bitmaps[base_bitmaps_], Object_bitmaps[base_bitmaps_ + 3]);
  // The next exit loads them again in the same slots.
  const std::string kept = code(Exit_model);
  ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
  EXPECT_EQ(Num_polygon_models, base_models_ + 2);
  EXPECT_EQ(Num_object_bitmaps, base_bitmaps_ + 6);
  EXPECT_EQ(Extra_bitmap_next, Piggy_bitmap_count + 6);
  EXPECT_EQ(code(Exit_model), kept);
}

TEST_F(ExitModels, FromExitHamTheSameModels) {
  ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
  const std::string whole = code(Exit_model), ruin = code(Destroyed_exit_model);
  scratch(true);
  ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
  EXPECT_EQ(code(Exit_model), whole);
  EXPECT_EQ(code(Destroyed_exit_model), ruin);
  EXPECT_EQ(Polygon_model_table[Destroyed_exit_model].first_texture, base_bitmaps_ + 3);
  EXPECT_EQ(Polygon_model_table[Exit_model].n_textures, 3);
}

TEST_F(ExitModels, OnlyTheExitModelsAreReleased) {
  // A model that the mission's extra tables added stays.
  Polygon_model_table[Num_polygon_models] = Polygon_model_table[0];
  Polygon_model_table[Num_polygon_models].model_data = nullptr;
  Num_polygon_models++;
  ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
  EXPECT_EQ(Exit_model, base_models_ + 1);
  gamedata_free_extra_models();
  EXPECT_EQ(Num_polygon_models, base_models_ + 1);
  Num_polygon_models--;
}

TEST_F(ExitModels, MissingPicturesOrModelsLoadNothing) {
  scratch(false);
  fs::remove(dir_.path / "rbot063.bbm");
  EXPECT_EQ(gamedata_load_exit_tunnel_models(), 0);
  EXPECT_EQ(Num_object_bitmaps, base_bitmaps_) << "the five loaded are released";
  EXPECT_EQ(Num_polygon_models, base_models_);
  // Pictures but no model file: the kit's are in the data folder only.
  fs::copy_file(dir_.path / "rbot062.bbm", dir_.path / "rbot063.bbm");
  EXPECT_EQ(gamedata_load_exit_tunnel_models(), 0);
  EXPECT_EQ(Num_object_bitmaps, base_bitmaps_);
}

// A PBM picture of w x h with a grey palette (colour c is c / 4 in each
// component), colour `transparent` marked transparent; pixel (x, y) is
// pixel(x, y).
std::string be16(int v) {
  return {static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)};
}
std::string be32(size_t v) {
  return be16(static_cast<int>((v >> 16) & 0xffff)) + be16(static_cast<int>(v & 0xffff));
}
std::string chunk(const char* tag, const std::string& data) {
  std::string c = std::string(tag, 4) + be32(data.size()) + data;
  if (data.size() & 1) c.push_back(0);
  return c;
}
template <typename Pixel>
std::string pbm(int w, int h, int transparent, Pixel pixel) {
  std::string head = be16(w) + be16(h) + be16(0) + be16(0);
  head += std::string{8, 2, 0, 0};  // 8 planes, a transparent colour, no compression
  head += be16(transparent) + std::string("\x01\x01", 2) + be16(320) + be16(200);
  std::string colours, body;
  for (int c = 0; c < 256; c++) colours += std::string(3, static_cast<char>(c));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) body.push_back(static_cast<char>(pixel(x, y)));
    if (w & 1) body.push_back(0);
  }
  const std::string chunks = chunk("BMHD", head) + chunk("CMAP", colours) + chunk("BODY", body);
  return "FORM" + be32(4 + chunks.size()) + "PBM " + chunks;
}

TEST_F(ExitModels, APictureNotOf64By64IsFatal) {
  for (auto [picture, w, h] : {std::tuple{"height1.bbm", 0, 0}, std::tuple{"", 32, 64}}) {
    SCOPED_TRACE(testing::Message() << picture << " " << w << " x " << h);
    scratch(false);
    fs::remove(dir_.path / "rbot061.bbm");
    if (*picture)
      fs::copy_file(fs::path(KVX_DATA_DIR) / picture, dir_.path / "rbot061.bbm");
    else
      kvx_test::write_file((dir_.path / "rbot061.bbm").string(),
                           pbm(w, h, 0, [](int, int) { return 1; }));
    EXPECT_EXIT(
        {
          kvx_test::stdout_to_stderr();
          gamedata_load_exit_tunnel_models();
        },
        testing::ExitedWithCode(1), kvx_test::literal("Bitmap <rbot061.bbm> is not 64x64"));
    for (const char* p : {"steel1.bbm", "rbot062.bbm", "rbot063.bbm", "rbot061.bbm"})
      fs::remove(dir_.path / p);
  }
}

// A picture's transparent colour becomes 255 and its colour 254 stays the
// hole colour, each marked in the bitmap's flags.
TEST_F(ExitModels, APicturesTransparentAndHoleColours) {
  scratch(true);
  kvx_test::write_file((dir_.path / "rbot062.bbm").string(), pbm(64, 64, 7, [](int x, int) {
                         return x == 0 ? 7 : x == 1 ? 254 : 100;
                       }));
  ASSERT_EQ(gamedata_load_exit_tunnel_models(), 1);
  const bitmap& bm = Piggy_bitmaps[Object_bitmaps[base_bitmaps_ + 2]];
  EXPECT_EQ(bm.data[0], 255);
  EXPECT_EQ(bm.data[1], 254);
  EXPECT_NE(bm.data[2], 254);
  EXPECT_TRUE(bm.flags & BITMAP_TRANSPARENT);
  EXPECT_TRUE(bm.flags & BITMAP_SUPER_TRANSPARENT);
}

TEST_F(ExitModels, FullTablesLoadNothing) {
  Num_object_bitmaps = MAX_OBJ_BITMAPS - 5;
  EXPECT_EQ(gamedata_load_exit_tunnel_models(), 0);
  EXPECT_EQ(Num_object_bitmaps, MAX_OBJ_BITMAPS - 5);
  Num_object_bitmaps = base_bitmaps_;
  Num_polygon_models = MAX_POLYGON_MODELS - 1;
  EXPECT_EQ(gamedata_load_exit_tunnel_models(), 0);
  EXPECT_EQ(Num_polygon_models, MAX_POLYGON_MODELS - 1);
  EXPECT_EQ(Num_object_bitmaps, base_bitmaps_);
  Num_polygon_models = base_models_;
}

TEST_F(ExitModels, ExitHamsByteCodeIsCheckedAsEveryModels) {
  scratch(true);
  // The first opcode of the tunnel's byte code (after the two headers).
  std::string ham = kvx_test::read_file((dir_.path / "exit.ham").string());
  ham[2 * POLYGON_MODEL_RECORD_SIZE] = '\x7f';
  kvx_test::write_file((dir_.path / "exit.ham").string(), ham);
  EXPECT_EXIT(
      {
        kvx_test::stdout_to_stderr();
        gamedata_load_exit_tunnel_models();
      },
      testing::ExitedWithCode(1), "invalid polygon model");
}

// A submodel count outside 1..10 in either header refuses the file; the
// parents of the submodels past the table are never followed.
TEST_F(ExitModels, ExitHamsSubmodelCountIsHeldToTheTable) {
  scratch(true);
  const std::string kept = kvx_test::read_file((dir_.path / "exit.ham").string());
  // The count leads each header; the ten parent bytes follow the pointers,
  // offsets, normals, points and radii.
  constexpr int PARENTS = 12 + 10 * 4 + 3 * 10 * 12 + 10 * 4;
  for (int model : {0, 1})
    for (uint8_t count : {0, 11, 12, 200}) {
      SCOPED_TRACE(testing::Message() << "model " << model << ", count " << int(count));
      std::string ham = kept;
      const size_t at = static_cast<size_t>(model) * POLYGON_MODEL_RECORD_SIZE;
      ham[at] = static_cast<char>(count);
      for (int i = 1; i < 10; i++) ham[at + PARENTS + i] = static_cast<char>(count - 1);
      kvx_test::write_file((dir_.path / "exit.ham").string(), ham);
      EXPECT_EQ(gamedata_load_exit_tunnel_models(), 0);
      EXPECT_EQ(Num_polygon_models, base_models_);
      EXPECT_EQ(Num_object_bitmaps, base_bitmaps_);
    }
  // Ten, the whole table, loads: the new submodels use the first one's code
  // and hang from the root.
  std::string ham = kept;
  ham[0] = 10;
  for (int i = 1; i < 10; i++) {
    for (int b = 0; b < 4; b++) ham[12 + 4 * i + b] = kept[12 + b];
    ham[PARENTS + i] = 0;
  }
  kvx_test::write_file((dir_.path / "exit.ham").string(), ham);
  EXPECT_EQ(gamedata_load_exit_tunnel_models(), 1);
  EXPECT_EQ(Polygon_model_table[Exit_model].n_models, 10);
  // More textures than the tunnel's three.
  ham = kept;
  ham[730] = 4;  // the tunnel's texture count, after its bounds and radius
  kvx_test::write_file((dir_.path / "exit.ham").string(), ham);
  EXPECT_EQ(gamedata_load_exit_tunnel_models(), 0);
  EXPECT_EQ(Num_polygon_models, base_models_);
}

}  // namespace
