// Flat polygons, darkening and the flat-shaded substitute.
#include "graphics/flat.h"

#include <gtest/gtest.h>

#include "p3d_fixture.h"

using namespace p3d;

namespace {

constexpr int W = 64, H = 40;

class Flat : public ::testing::Test {
 protected:
  guarded_canvas c{W, H, 9};
  void SetUp() override {
    // The mapper state is global, so it is reset both before and after each test.
    reset_mapper_state();
    fade_table_light_rows();
    c.begin();
  }
  void TearDown() override {
    reset_mapper_state();
    render3d_frame_end();
  }
  // Flattens the points into alternating x and y values; the polygon call takes the number of
  // vertices, half the length of that array.
  void fill(std::initializer_list<std::pair<double, double>> pts) {
    std::vector<fix> sp;
    for (auto& p : pts) {
      sp.push_back(to_fix(p.first));
      sp.push_back(to_fix(p.second));
    }
    flat_draw_polygon(static_cast<int>(pts.size()), sp.data());
  }
  int count(uint8_t color) {
    int n = 0;
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) n += c.at(x, y) == color;
    return n;
  }
};

TEST_F(Flat, FillsInTheCanvasColourOrDarkens) {
  canvas_set_color(33);
  fill({{2, 2}, {12, 2}, {12, 12}, {2, 12}});
  // Rows 2..12 and columns 2..12 inclusive.
  EXPECT_EQ(count(33), 11 * 11);
  EXPECT_EQ(c.at(2, 2), 33);
  EXPECT_EQ(c.at(12, 12), 33);
  Darkening_level = 20;
  // In these tests a darkened pixel equals the number of the fade row used, whatever colour was
  // there, so level 20 must leave 20.
  fill({{0, 0}, {W - 1.0, 0}, {W - 1.0, 1}, {0, 1}});
  EXPECT_EQ(c.at(5, 0), 20);
  Darkening_level = -7;  // below the table: the darkest row
  fill({{0, 20}, {10, 20}, {10, 21}, {0, 21}});
  EXPECT_EQ(c.at(5, 20), 0);
  EXPECT_EQ(c.border_damage(), 0);
}

TEST_F(Flat, RowsAndColumnsStayInsideTheCanvas) {
  canvas_set_color(5);
  // Vertices on x = w and y = h (a clipped polygon's right and bottom
  // planes), and far beyond every edge.
  fill({{0, 0}, {W, 0}, {W, H}, {0, H}});
  // x = 64 and y = 40 are one past the last column and row, so the fill has to stop at 63 and 39
  // while still covering all 2560 pixels.
  EXPECT_EQ(count(5), W * H);
  fill({{-1000, -900}, {3000, -50}, {2000, 4000}, {-30000, 60}});
  fill({{-5, 10}, {W + 0.5, 10}, {W + 0.5, H + 0.5}});
  EXPECT_EQ(c.border_damage(), 0);
}

// Kept outside the callback so that the test can read it; it must be zeroed before each use.
int Rows_called;
int count_rows(int, fix, fix) {
  Rows_called++;
  return 0;
}

TEST_F(Flat, OneRowPolygonCallsTheRowOnce) {
  // The heights 7.2, 7.5 and 7.9 all lie within row 7, so the polygon has no full row of height
  // but must still produce one.
  const fix pts[] = {to_fix(3), to_fix(7.5), to_fix(20), to_fix(7.2), to_fix(30), to_fix(7.9)};
  Rows_called = 0;
  flat_fill_polygon_rows(3, pts, count_rows);
  EXPECT_EQ(Rows_called, 1);
}

TEST_F(Flat, FlatTopTriangleStartsBothEdges) {
  canvas_set_color(4);
  fill({{10, 5}, {30, 5}, {20, 25}});
  for (int y = 5; y <= 25; y++) {
    int first = -1, last = -1;
    for (int x = 0; x < W; x++)
      if (c.at(x, y) == 4) {
        if (first < 0) first = x;
        last = x;
      }
    // Half the width shrinks linearly from 10 at y = 5 to 0 at the tip: at y = 15 it is 5, giving
    // columns 15 to 25. The tolerance allows each edge about one pixel of rounding.
    const double half = 10.0 * (25 - y) / 20;
    ASSERT_GE(first, 0) << y;
    EXPECT_NEAR(first, 20 - half, 1.01) << y;
    EXPECT_NEAR(last, 20 + half, 1.01) << y;
  }
}

TEST_F(Flat, SubstituteUsesTheMeanLight) {
  coord_texture tex(0, 77);
  const struct {
    fix light;
    int row;
  } cases[] = {{F1_0 / 2, 16}, {F1_0, 31}, {-F1_0, 0}, {0x7fffffff, 31}};
  for (const auto& k : cases) {
    point3d pts[4];
    point3d* list[4];
    const double s[4][2] = {{1, 1}, {20, 1}, {20, 9}, {1, 9}};
    for (int i = 0; i < 4; i++) {
      pts[i].sx = to_fix(s[i][0]);
      pts[i].sy = to_fix(s[i][1]);
      // All four corners get the same light, so their mean is that value.
      pts[i].l = k.light;
      list[i] = &pts[i];
    }
    tmap_draw_flat_shaded(&tex.bm, 4, list);
    EXPECT_EQ(c.at(10, 5), k.row) << k.light;
  }
}

}  // namespace
