// The automap: the edge table of the seen segments (frontier, flat-surface
// and full-map cases, its bounds), the depth limit and its keys, the view's
// controls, the screen opened in the game's own loop, the map of a kit level
// drawn from what the mine drawing saw, and the real program opening it from
// play and coming back.
#include "main/render/automap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/palette.h"
#include "kvx_test.h"
#include "main/game/device_frames.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/mission.h"
#include "main/game/player.h"
#include "main/menus/menu_fixture.h"
#include "main/mine/level.h"
#include "main/mine/mine_builder.h"
#include "main/mine/object.h"
#include "main/mine/object_fixture.h"
#include "main/render/frame.h"
#include "main/render/marker.h"
#include "platform/display.h"
#include "platform/key.h"
#include "support/cfile.h"
#include "support/error.h"
#include "tools/frameview/kit_scene.h"

namespace {

using menu_test::MenuScreen;

// Edges in use, and those with all of the flags.
int edges_with(uint8_t flags) {
  int n = 0;
  for (int i = 0; i <= Automap_highest_edge; i++)
    n += (Automap_edges[i].flags & (EDGE_USED | flags)) == (EDGE_USED | flags);
  return n;
}

// A corridor of three cubes (edge 20.0) along -z, the ship in the first.
class AutomapEdges : public MenuScreen {
 protected:
  void SetUp() override {
    MenuScreen::SetUp();
    minebuild::corridor(3).install();
    objects_init();
    player_object_init();
    object_relink(0, 0);
    Local_player_object->pos = objfix::centre_of(0);
    Local_player_object->orient = {{F1_0, 0, 0}, {0, F1_0, 0}, {0, 0, F1_0}};
    Player_records[Player_num].flags = 0;
    Player_starts[Player_num].segnum = -1;
    automap_reset_level();
    automap_colors_init();
    Automap_max_edges = automap_max_edges_for(Num_vertices);
  }
  void TearDown() override {
    Player_records[Player_num].flags = 0;
    MenuScreen::TearDown();
  }
  static void seen(std::initializer_list<int> segs) {
    std::fill(std::begin(Automap_visited), std::end(Automap_visited), uint8_t{0});
    for (int s : segs) Automap_visited[s] = 1;
  }
  // The edge of two vertices, null when it is not in the table.
  static const automap_edge* edge(int p, int q) {
    int slot;
    return automap_edge_find(std::min(p, q), std::max(p, q), &slot) ? &Automap_edges[slot]
                                                                    : nullptr;
  }
  // The four vertex pairs of a side.
  static std::vector<std::pair<int, int>> side_edges(int segnum, int sidenum) {
    int16_t v[4];
    side_vertex_numbers(v, segnum, sidenum);
    return {{v[0], v[1]}, {v[1], v[2]}, {v[2], v[3]}, {v[3], v[0]}};
  }
  static int side_toward(int segnum, int child) {
    for (int s = 0; s < 6; s++)
      if (Segment_table[segnum].children[s] == child) return s;
    return -1;
  }
};

TEST_F(AutomapEdges, SeenSegmentsGiveTheirEdgesAndTheUnseenNeighbourMarksTheFrontier) {
  seen({0});
  automap_edges_build();
  EXPECT_EQ(Automap_edge_count, 12);  // the cube's edges, each once
  EXPECT_EQ(edges_with(EDGE_CORNER), 12);
  // The unseen neighbour's walls hold the four edges of the opening.
  EXPECT_EQ(edges_with(EDGE_FRONTIER), 4);
  for (auto [p, q] : side_edges(0, side_toward(0, 1))) {
    const automap_edge* e = edge(p, q);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flags & EDGE_FRONTIER);
    EXPECT_EQ(e->color, Automap_colors.wall);
  }
  // The far end of the corridor is not in the table.
  for (auto [p, q] : side_edges(2, Opposite_side[side_toward(2, 1)]))
    EXPECT_EQ(edge(p, q), nullptr);

  // Two segments: the edges around the opening between them lie inside flat
  // walls (no corner); the frontier moves on.
  seen({0, 1});
  automap_edges_build();
  EXPECT_EQ(Automap_edge_count, 20);
  EXPECT_EQ(edges_with(EDGE_CORNER), 16);
  for (auto [p, q] : side_edges(0, side_toward(0, 1))) {
    const automap_edge* e = edge(p, q);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->flags & EDGE_CORNER);
    EXPECT_FALSE(e->flags & EDGE_FRONTIER);
    EXPECT_EQ(e->face_count, 2);  // a wall of each segment
  }
  EXPECT_EQ(edges_with(EDGE_FRONTIER), 4);
  for (auto [p, q] : side_edges(1, side_toward(1, 2)))
    EXPECT_TRUE(edge(p, q)->flags & EDGE_FRONTIER);
}

TEST_F(AutomapEdges, TheFullMapShowsUnseenSegmentsInItsColourOrTheirOwn) {
  seen({0});
  Segment_extras[2].special = SEGMENT_SPECIAL_FUEL;
  struct map_case {
    uint32_t flags;
    int far_color;
  };
  for (const map_case& c : {map_case{PLAYER_FLAG_MAP_ALL, Automap_colors.full_map},
                            map_case{PLAYER_FLAG_MAP_ALL_LASTING, Automap_colors.fuel}}) {
    SCOPED_TRACE(c.flags);
    Player_records[Player_num].flags = c.flags;
    automap_edges_build();
    EXPECT_EQ(Automap_edge_count, 28);
    EXPECT_EQ(edges_with(EDGE_FRONTIER), 0);
    // The far end's edges are the unseen fuel segment's only.
    for (auto [p, q] : side_edges(2, Opposite_side[side_toward(2, 1)])) {
      const automap_edge* e = edge(p, q);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->color, c.far_color);
    }
    // Seen walls keep the wall colour where an unseen segment meets them.
    for (auto [p, q] : side_edges(0, side_toward(0, 1)))
      EXPECT_EQ(edge(p, q)->color, Automap_colors.wall);
  }
}

TEST_F(AutomapEdges, TheTableIsSizedByTheMineAndStopsWhenFull) {
  EXPECT_EQ(automap_max_edges_for(1000), 4000);
  EXPECT_EQ(automap_max_edges_for(1500), 6000);
  EXPECT_EQ(automap_max_edges_for(2000), 6000);
  EXPECT_EQ(Automap_max_edges, 4 * 16);
  // Edges beyond the table's size are dropped.
  Automap_max_edges = 10;
  seen({0, 1, 2});
  automap_edges_build();
  EXPECT_EQ(Automap_edge_count, 10);
  EXPECT_LT(Automap_highest_edge, 10);
  // A lookup of a pair that is not in a full table cannot end.
  int slot;
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), automap_edge_find(40, 41, &slot)), "Edge list full!");
}

TEST_F(AutomapEdges, TheDepthLimitHidesDeeperSegmentsAndItsKeysStopAtTheEnds) {
  seen({0, 1, 2});
  automap_edges_build();
  automap_view_start();
  EXPECT_EQ(Automap_visited[0], 1);
  EXPECT_EQ(Automap_visited[2], 3);
  EXPECT_EQ(Automap_seg_limit_max, 4);
  EXPECT_EQ(Automap_seg_limit, 4);
  EXPECT_EQ(edges_with(EDGE_BEYOND_LIMIT), 0);
  automap_key(KEY_EQUAL, 0);
  EXPECT_EQ(Automap_seg_limit, 4);
  automap_key(KEY_MINUS, 0);
  automap_key(KEY_MINUS, 0);
  EXPECT_EQ(Automap_seg_limit, 2);
  EXPECT_EQ(edges_with(EDGE_BEYOND_LIMIT), 8);  // the third segment's own
  automap_key(KEY_MINUS, 0);
  automap_key(KEY_MINUS, 0);
  EXPECT_EQ(Automap_seg_limit, 1);
  EXPECT_EQ(edges_with(EDGE_BEYOND_LIMIT), 16);
  automap_key(KEY_EQUAL, 0);
  EXPECT_EQ(Automap_seg_limit, 2);
  EXPECT_EQ(edges_with(EDGE_BEYOND_LIMIT), 8);
  // Escape leaves, but not in hold mode; other keys never do.
  EXPECT_EQ(automap_key(KEY_ESC, 0), 1);
  EXPECT_EQ(automap_key(KEY_ESC, 1), 0);
  EXPECT_EQ(automap_key(KEY_MOD_CTRL + KEY_D, 0), 0);
  EXPECT_EQ(automap_key(KEY_5, 0), 0);
}

TEST_F(AutomapEdges, TheControlsTurnZoomAndMoveTheViewWithinItsBounds) {
  seen({0});
  automap_edges_build();
  Automap_view_distance = 0;
  automap_view_start();
  EXPECT_EQ(Automap_view_distance, 200 * F1_0);
  EXPECT_EQ(Automap_view_angles.pitch, 9000);
  control_state c{};
  c.forward_thrust_time = F1_0;  // 500.0 nearer
  automap_view_control(c);
  EXPECT_EQ(Automap_view_distance, 100 * F1_0);
  c.forward_thrust_time = -10 * F1_0;
  automap_view_control(c);
  EXPECT_EQ(Automap_view_distance, 2000 * F1_0);
  c = control_state{};
  c.heading_time = F1_0 / 2;
  c.bank_time = F1_0 / 2;
  automap_view_control(c);
  EXPECT_EQ(Automap_view_angles.heading, 18673);  // 0.5 / 1.75
  EXPECT_EQ(Automap_view_angles.bank, 9336);
  // Sliding moves the target along the view, but never 1000.0 from the ship.
  c = control_state{};
  c.sideways_thrust_time = F1_0 / 10;  // 35.0
  const vector start = Automap_view_target;
  automap_view_control(c);
  EXPECT_GT(vec_distance(&Automap_view_target, &start), 30 * F1_0);
  c.sideways_thrust_time = 4 * F1_0;  // 1400.0
  const vector before = Automap_view_target;
  automap_view_control(c);
  EXPECT_EQ(Automap_view_target.x, before.x);
  EXPECT_EQ(Automap_view_target.z, before.z);
  // Fire primary puts the view back.
  c = control_state{};
  c.fire_primary_down_count = 1;
  automap_view_control(c);
  EXPECT_EQ(Automap_view_distance, 200 * F1_0);
  EXPECT_EQ(Automap_view_angles.heading, 0);
  EXPECT_EQ(Automap_view_target.x, Local_player_object->pos.x);
}

TEST_F(AutomapEdges, TheScreenOpensInItsOwnModeShowsTheMapAndLeavesOnEscape) {
  seen({0, 1});
  marker_drop(0);
  Marker_slots.message[0][0] = 'x';
  Marker_slots.message[0][1] = 0;
  keys("1<WAIT 40><ESC>");
  const int depth = Game_time_pause_depth;
  automap_show();
  EXPECT_EQ(Automap_active, 0);
  EXPECT_EQ(Game_time_pause_depth, depth);
  ASSERT_EQ(Screen->width, 320);
  ASSERT_EQ(Screen->height, 400);
  // The map view (16, 69, 288 x 272) shows lines in the wall colour's fades,
  // the marker's selection, and the background around it.
  std::set<int> wall_shades;
  for (int l = 0; l < FADE_LEVEL_COUNT - 2; l++)
    wall_shades.insert(Fade_table[l * 256 + Automap_colors.wall]);
  wall_shades.erase(Fade_table[0 * 256 + Automap_colors.wall]);
  const bitmap& bm = Screen->cv.bm;
  int lines = 0, black = 0;
  for (int y = 69; y < 69 + 272; y++)
    for (int x = 16; x < 16 + 288; x++) {
      const int c = bm.data[y * bm.row_size + x];
      lines += wall_shades.count(c) > 0;
      black += c == palette_closest_color(0, 0, 0);
    }
  EXPECT_GT(lines, 100);
  EXPECT_GT(black, 288 * 272 / 2);
  EXPECT_EQ(Marker_highlighted, 0);
  EXPECT_NE(bm.data[5 * bm.row_size + 5], bm.data[100 * bm.row_size + 100]);
  // "Marker 1: x" under the level names, only while the marker is selected.
  auto text_pixels = [&] {
    int n = 0;
    for (int y = 69 + 22; y < 69 + 40; y++)
      for (int x = 16 + 5; x < 16 + 120; x++)
        n += bm.data[y * bm.row_size + x] != palette_closest_color(0, 0, 0);
    return n;
  };
  const int selected = text_pixels();
  EXPECT_GT(selected, 20);
  Marker_highlighted = -1;
  keys("<WAIT 40><ESC>");
  automap_show();
  EXPECT_LT(text_pixels(), selected / 4);
  video_set_mode(SCREEN_MODE_320x200);
}

TEST_F(AutomapEdges, AMissingBackgroundPictureEndsTheProgram) {
  seen({0});
  kvx_test::scratch_dir empty;
  cfile_set_hog_dir(empty.str().c_str());
  EXPECT_DEATH((kvx_test::stdout_to_stderr(), automap_show()), "File MAP.PCX - PCX error: ");
}

TEST_F(AutomapEdges, LevelNamesAndTextBitmaps) {
  char first[64], second[96];
  std::snprintf(Current_level_name, sizeof Current_level_name, "Ore Works");
  Current_level = 6;
  const int mission = Mission_current_index;
  Mission_current_index = Builtin_mission_num;
  automap_level_names(first, sizeof first, second, sizeof second);
  EXPECT_STREQ(first, "Level 6");
  EXPECT_STREQ(second, "Corrow Deep 2: Ore Works");
  Current_level = -2;
  Mission_current_index = Builtin_mission_num + 1;
  automap_level_names(first, sizeof first, second, sizeof second);
  EXPECT_STREQ(first, "Secret Level 2");
  EXPECT_STREQ(second, " Ore Works");
  Mission_current_index = mission;
  Current_level = 1;

  font* f = automap_small_font();
  // The low-resolution page's last help line, doubled at row 385, ends on
  // the 400 rows of the page.
  EXPECT_LE(385 + 2 * f->height, 400);
  canvas* plain = text_bitmap_create("Map", f, 7, -1, 0);
  canvas* doubled = text_bitmap_create("Map", f, 7, -1, 1);
  ASSERT_EQ(plain->bm.h, 2 * f->height);
  ASSERT_EQ(doubled->bm.w, plain->bm.w);
  int text = 0;
  for (int r = 0; r < f->height; r++)
    for (int x = 0; x < plain->bm.w; x++) {
      const uint8_t c = plain->bm.data[r * plain->bm.row_size + x];
      text += c != 255;
      EXPECT_EQ(doubled->bm.data[2 * r * doubled->bm.row_size + x], c);
      EXPECT_EQ(doubled->bm.data[(2 * r + 1) * doubled->bm.row_size + x], c);
      EXPECT_EQ(plain->bm.data[(f->height + r) * plain->bm.row_size + x], 255);
    }
  EXPECT_GT(text, 5);
  canvas_free(plain);
  canvas_free(doubled);
}

// The map of the kit's first level after one frame from its start: only what
// that frame drew is on it.
TEST(AutomapKitLevel, TheMapShowsTheEdgesOfTheSegmentsTheFrameDrew) {
  static kitscene::headless_screen headless;
  Screen = &headless.scr;
  ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  ASSERT_TRUE(kitscene::load_level("k2kit-1.rl2"));
  std::fill(std::begin(Automap_visited), std::end(Automap_visited), uint8_t{0});
  frame_render_and_show();
  int seen = 0;
  for (int s = 0; s <= Highest_segment_index; s++) seen += Automap_visited[s] != 0;
  ASSERT_GT(seen, 1);
  ASSERT_LT(seen, Num_segments);
  Player_starts[Player_num].segnum = static_cast<int16_t>(Local_player_object->segnum);
  automap_colors_init();
  Automap_max_edges = automap_max_edges_for(Num_vertices);
  Player_records[Player_num].flags &= ~(PLAYER_FLAG_MAP_ALL | PLAYER_FLAG_MAP_ALL_LASTING);
  automap_edges_build();
  // Every edge lies on a side of a seen segment.
  for (int i = 0; i <= Automap_highest_edge; i++) {
    const automap_edge& e = Automap_edges[i];
    if (!e.face_count) continue;
    bool on_seen = false;
    for (int f = 0; f < e.face_count; f++) on_seen |= Automap_visited[e.segnum[f]] != 0;
    EXPECT_TRUE(on_seen) << i;
  }
  automap_view_start();
  automap_view_control(control_state{});  // the opening's turn down onto the ship
  auto draw = [] {
    std::vector<uint8_t> pixels(288 * 272, 0);
    canvas view{};
    canvas_init(&view, pixels.data(), BITMAP_LINEAR, 288, 272);
    canvas* previous = canvas_select(&view);
    automap_view_draw();
    canvas_select(previous);
    return pixels;
  };
  std::set<int> wall_shades;
  for (int l = 1; l < 32; l++) wall_shades.insert(Fade_table[l * 256 + Automap_colors.wall]);
  const int black = palette_closest_color(0, 0, 0);
  wall_shades.erase(black);
  auto count = [](const std::vector<uint8_t>& px, auto pred) {
    return std::count_if(px.begin(), px.end(), pred);
  };
  const std::vector<uint8_t> map = draw();
  const auto wall_pixels = count(map, [&](uint8_t c) { return wall_shades.count(c) > 0; });
  const auto start_pixels = count(map, [&](uint8_t c) { return c == Automap_colors.start; });
  const int ship_color = palette_closest_color(30, 30, 46);
  const auto ship_pixels = count(map, [&](uint8_t c) { return c == ship_color; });
  EXPECT_GT(wall_pixels, 200);
  EXPECT_GT(start_pixels, 20);
  EXPECT_GT(ship_pixels, 5);
  // Nothing seen: no edges, the ship still.
  std::fill(std::begin(Automap_visited), std::end(Automap_visited), uint8_t{0});
  automap_edges_build();
  EXPECT_EQ(Automap_edge_count, 0);
  const std::vector<uint8_t> empty = draw();
  EXPECT_EQ(count(empty, [&](uint8_t c) { return wall_shades.count(c) > 0; }), 0);
  EXPECT_GT(count(empty, [&](uint8_t c) { return c == ship_color; }), 5);
  Screen = nullptr;
}

// The share of a device frame that is black, and that of the dark
// blue-green of the kit's automap background.
double black_share(const device_frames::frame& f) {
  return f.empty() ? 0
                   : static_cast<double>(std::count(f.begin(), f.end(), uint16_t{0})) / f.size();
}
double map_background_share(const device_frames::frame& f) {
  size_t n = 0;
  for (uint16_t p : f) {
    const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    n += r < 8 && b >= 8 && b < 40 && g <= b;
  }
  return f.empty() ? 0 : static_cast<double>(n) / static_cast<double>(f.size());
}

// The real program: a new game, the automap key (Tab) in flight, and the
// keys of `flight` that should close the map; play on, then quit. The map
// must be shown once, for a while, and the level again after it.
void map_shown_once_then_play(const std::string& flight) {
  kvx_test::scratch_dir root;
  const std::string keys = "kvx<ENTER><ENTER><ENTER><ENTER><WAIT 6000>" + flight +
                           "<WAIT 2000><ESC><WAIT 500><ENTER><WAIT 500>q<ENTER>";
  const kvx_test::command_result r = kvx_test::run_kvx_on_kit(root, keys, {"-invulnerability"});
  // A map left open would take the Escape meant for play and the quit's
  // keys: the program would not end.
  ASSERT_EQ(r.status, 0) << r.out << kvx_test::read_file(root.file("stdout.txt"));
  const auto frames = device_frames::read_frames(root.path);
  // Map frames: mostly the black map view, with the background around it.
  auto is_map = [](const device_frames::frame& f) {
    return black_share(f) > 0.4 && map_background_share(f) > 0.15;
  };
  // Runs of map frames (a fade can pass through one such frame).
  auto map_run = [&](size_t from) {
    size_t n = 0;
    while (from + n < frames.size() && is_map(frames[from + n])) n++;
    return n;
  };
  size_t first = 0;
  while (first < frames.size() && map_run(first) < 10) first++;
  ASSERT_LT(first, frames.size()) << "the automap was never shown";
  const size_t last = first + map_run(first) - 1;
  // The level before it, and the level again after it.
  size_t before = first;
  while (before > 0 && black_share(frames[before]) > 0.3) before--;
  ASSERT_GT(before, 0u);
  int alike_after = 0;
  for (size_t f = last + 1; f < frames.size(); f++)
    alike_after += device_frames::colours_alike(frames[f], frames[before]) > 0.6;
  EXPECT_GT(alike_after, 10);
  for (size_t f = last + 1; f < frames.size(); f++) EXPECT_LT(map_run(f), 10u) << f;
}

TEST(AutomapProgram, TheAutomapKeyOpensTheMapFromPlayAndAPressOrALetGoComesBack) {
  {
    SCOPED_TRACE("pressed twice");
    map_shown_once_then_play(
        "<PRESS TAB><WAIT 100><RELEASE TAB><WAIT 1500><PRESS TAB><WAIT 100><RELEASE TAB>");
  }
  {
    SCOPED_TRACE("held and let go");
    map_shown_once_then_play("<PRESS TAB><WAIT 1500><RELEASE TAB>");
  }
}

}  // namespace
