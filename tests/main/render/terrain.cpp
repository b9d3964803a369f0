// The exterior terrain: heights lowered to 0, the lights of the inner grid
// points, the order in which cells are drawn (from the grid's edges to the
// viewer's cell, the mine through the four cells around the exit point),
// height pictures that netpbm writes, and the pictures refused.
#include "main/render/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../mine/mine_builder.h"
#include "graphics/draw3d.h"
#include "graphics/render3d.h"
#include "kvx_test.h"
#include "main/render/exitdata.h"
#include "render_fixture.h"
#include "support/cfile.h"
#include "support/error.h"

namespace {

using namespace rfix;

std::vector<std::string> Drawn;

// Terrain cells by the first corner of their first triangle; everything
// else drawn in between is the mine.
void record(bitmap* bm, int n, point3d** p) {
  if (bm == &Terrain_picture) {
    if (n == 3 && p[1]->u == p[0]->u)
      Drawn.push_back(std::to_string(p[0]->u * 4 >> 16) + "," + std::to_string(p[0]->v * 4 >> 16));
  } else if (Drawn.empty() || Drawn.back() != "mine") {
    Drawn.push_back("mine");
  }
}

class TerrainDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    minebuild::Mine m = minebuild::corridor(1);
    ASSERT_EQ(m.install(), 0);
    Terrain_picture = bitmap{};
    Terrain_picture.w = Terrain_picture.h = Terrain_picture.row_size = 64;
    Terrain_picture.data = texture_.data();
    Surface_orient = identity();
    Exit_segment = 0;
    Drawn.clear();
  }
  void TearDown() override {
    render3d_set_hooks(nullptr, nullptr, nullptr);
    Terrain_picture = bitmap{};
  }
  // The grid's cells as the viewer straight above the point (x, z) of the
  // grid (in cells) sees them, with the exit grid point (row, column).
  std::vector<std::string> draw(double x, double z, int row, int column) {
    const vector origin = {i2f(10), i2f(-10), i2f(-10)};
    const vector start = {origin.x - i2f(row) * 40, origin.y, origin.z - i2f(column) * 40};
    const vector eye = {start.x + fl2f(x * 40), i2f(4000), start.z + fl2f(z * 40)};
    const matrix down = {{F1_0, 0, 0}, {0, 0, F1_0}, {0, -F1_0, 0}};
    place_viewer(0, eye, down);
    canvas_select(&t_.cv);
    render3d_frame_start();
    render3d_set_view(&eye, &down, F1_0);
    render3d_set_hooks(record, nullptr, nullptr);
    Drawn.clear();
    terrain_render(&origin, column, row);
    render3d_frame_end();
    return Drawn;
  }
  std::vector<uint8_t> texture_ = std::vector<uint8_t>(64 * 64, 20);
  plain_textures textures_{8};
  target t_;
};

using cells = std::vector<std::string>;

TEST_F(TerrainDraw, FarCellsFirstAndTheMineOnceThroughTheExitCells) {
  const std::vector<uint8_t> flat(16, 9);
  ASSERT_EQ(terrain_set_heights(flat.data(), 4), 1);
  // The viewer over the far corner cell: rows toward it, the mine right
  // after the last of the four cells around the exit point (1, 1).
  EXPECT_EQ(draw(2.5, 2.5, 1, 1),
            (cells{"0,0", "0,1", "0,2", "1,0", "1,1", "mine", "1,2", "2,0", "2,1", "2,2"}));
  // Over the middle cell: four quadrants, each from its far corner inward.
  EXPECT_EQ(draw(1.5, 1.5, 2, 2),
            (cells{"0,0", "0,2", "0,1", "2,0", "2,2", "2,1", "1,0", "1,2", "1,1", "mine"}));
  EXPECT_EQ(Terrain_exit_cells_drawn, -1);
  // A viewer beyond the grid's corner is held to its first cell.
  EXPECT_EQ(draw(-3, -7, 1, 1),
            (cells{"2,2", "2,1", "2,0", "1,2", "1,1", "1,0", "0,2", "0,1", "0,0", "mine"}));
}

TEST_F(TerrainDraw, ABiggerGridDrawsEveryCellOnce) {
  std::vector<uint8_t> hills(64 * 64);
  for (size_t i = 0; i < hills.size(); i++) hills[i] = static_cast<uint8_t>(100 + (i * 37) % 20);
  ASSERT_EQ(terrain_set_heights(hills.data(), 64), 1);
  const cells drawn = draw(30.2, 33.7, 32, 16);
  cells terrain;
  for (const std::string& c : drawn)
    if (c != "mine") terrain.push_back(c);
  // From above every triangle faces the viewer.
  EXPECT_EQ(terrain.size(), 63u * 63u);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "mine"), 1);
  EXPECT_EQ(terrain.back(), "30,33") << "the viewer's cell comes last";
}

TEST(TerrainHeights, LoweredToZeroWithTheLightsOfTheInnerPoints) {
  const std::vector<uint8_t> flat(25, 200);
  ASSERT_EQ(terrain_set_heights(flat.data(), 5), 1);
  EXPECT_EQ(Terrain_heights, std::vector<uint8_t>(25, 0));
  const int inner = terrain_point_light(2, 2) >> 8;
  EXPECT_GT(inner, 0) << "the light comes from above";
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 5; j++) {
      const bool border = i == 0 || j == 0 || i == 4 || j == 4;
      EXPECT_EQ(Terrain_lights[static_cast<size_t>(i * 5 + j)], border ? 0 : inner)
          << i << "," << j;
    }

  // A slope: the least light becomes 0 and the greatest 255.
  std::vector<uint8_t> slope(36);
  for (int i = 0; i < 6; i++)
    for (int j = 0; j < 6; j++)
      slope[static_cast<size_t>(i * 6 + j)] = static_cast<uint8_t>(50 + (i * i * 7 + j * 3));
  ASSERT_EQ(terrain_set_heights(slope.data(), 6), 1);
  EXPECT_EQ(*std::min_element(Terrain_heights.begin(), Terrain_heights.end()), 0);
  std::vector<uint8_t> inner_lights;
  for (int i = 1; i < 5; i++)
    for (int j = 1; j < 5; j++)
      inner_lights.push_back(Terrain_lights[static_cast<size_t>(i * 6 + j)]);
  EXPECT_EQ(*std::min_element(inner_lights.begin(), inner_lights.end()), 0);
  EXPECT_EQ(*std::max_element(inner_lights.begin(), inner_lights.end()), 255);
  EXPECT_EQ(terrain_set_heights(slope.data(), 2), 0) << "too small";
}

bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Warned;
void catch_warning(const char* text) { Warned = text; }

// A grey picture of w x h pixels, grey level = 10 x row + column, as
// netpbm's ILBM.
void netpbm_heights(const std::filesystem::path& d, const char* name, int w, int h) {
  const std::string dir = d.string();
  std::string pgm = "P2\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) pgm += std::to_string(10 * y + x) + " ";
  kvx_test::write_file(dir + "/h.pgm", pgm);
  const auto r = kvx_test::run_command("pgmtoppm white " + dir +
                                       "/h.pgm | ppmtoilbm -maxplanes 8 > " + dir + "/" + name);
  ASSERT_EQ(r.status, 0) << r.out;
}

TEST(TerrainHeights, NetpbmPicturesAreReadAndNonSquareOnesRefused) {
  if (!have("ppmtoilbm")) GTEST_SKIP() << "netpbm is not installed";
  kvx_test::scratch_dir dir;
  netpbm_heights(dir.path, "square.bbm", 7, 7);
  netpbm_heights(dir.path, "wide.bbm", 9, 4);
  netpbm_heights(dir.path, "tiny.bbm", 2, 2);
  cfile_set_hog_dir(dir.path.c_str());
  ASSERT_EQ(terrain_load_heights("square.bbm"), 1);
  EXPECT_EQ(Terrain_size, 7);
  const std::vector<uint8_t> kept = Terrain_heights;
  // Heights come in the picture's colour order, which netpbm chooses; the
  // levels only have to stay apart.
  std::vector<uint8_t> sorted = kept;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 49);
  set_warning_hook(catch_warning);
  for (const char* bad : {"wide.bbm", "tiny.bbm"}) {
    Warned.clear();
    EXPECT_EQ(terrain_load_heights(bad), 0) << bad;
    EXPECT_NE(Warned.find(bad), std::string::npos) << Warned;
    EXPECT_EQ(Terrain_size, 7) << "the terrain before stays";
    EXPECT_EQ(Terrain_heights, kept);
  }
  clear_warning_hook();
  cfile_set_hog_dir(KVX_DATA_DIR);
}

}  // namespace
