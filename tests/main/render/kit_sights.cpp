// The kit's keys as a player sees them, drawn through the game's frame
// composition: from some segment that the ship reaches from its start
// through open sides and doors alone (no wall shot away, no illusion or
// ghostly wall passed), the view toward each key draws the key: the frame
// differs from the same frame with the key left undrawn (its light stays).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "main/assets/gamedata.h"
#include "main/mine/gameseg.h"
#include "main/mine/object.h"
#include "main/mine/segment.h"
#include "main/mine/wall.h"
#include "main/render/frame.h"
#include "main/render/hud.h"
#include "main/weapons/powerup.h"
#include "tools/frameview/kit_scene.h"

namespace {

constexpr const char* Levels[] = {"k2kit-1.rl2", "k2kit-2.rl2", "k2kit-3.rl2", "k2kit-s.rl2"};

class KitSights : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Screen = &screen_->scr;
    ASSERT_TRUE(kitscene::start(KVX_DATA_DIR));
  }
  static void TearDownTestSuite() { Screen = nullptr; }
  static inline kitscene::headless_screen* screen_ = new kitscene::headless_screen;

  // The segments reached from the player's start through open sides and
  // doors.
  static std::vector<bool> plain_reach() {
    std::vector<bool> seen(static_cast<size_t>(Num_segments), false);
    std::deque<int> todo{Local_player_object->segnum};
    seen[static_cast<size_t>(todo.front())] = true;
    while (!todo.empty()) {
      const segment& seg = Segment_table[todo.front()];
      todo.pop_front();
      for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
        const int c = seg.children[k], w = seg.sides[k].wall;
        if (c < 0 || seen[static_cast<size_t>(c)]) continue;
        if (w != -1 && Wall_table[w].type != WALL_TYPE_OPEN && Wall_table[w].type != WALL_TYPE_DOOR)
          continue;
        seen[static_cast<size_t>(c)] = true;
        todo.push_back(c);
      }
    }
    return seen;
  }
  // The frame seen from the centre of segment `from` toward `to`, drawn a
  // second time there (the first frame after a move still lights objects
  // as seen from the last place).
  static std::vector<uint8_t> view(int from, const vector& to) {
    kitscene::pose p;
    p.segnum = from;
    segment_center_point(&p.pos, &Segment_table[from]);
    vector dir;
    vec_sub(&dir, &to, &p.pos);
    p.orient = Local_player_object->orient;
    vector_to_matrix(&p.orient, &dir, nullptr, nullptr);
    kitscene::place(p);
    hud_messages_clear();
    frame_render();
    frame_render();
    const bitmap& bm = Screen->cv.bm;
    std::vector<uint8_t> px;
    for (int y = 0; y < bm.h; y++)
      px.insert(px.end(), bm.data + y * bm.row_size, bm.data + y * bm.row_size + bm.w);
    return px;
  }
};

TEST_F(KitSights, EveryKeyShowsFromASegmentReachedWithoutBlastingOrHiddenWays) {
  for (const char* level : Levels) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(kitscene::load_level(level));
    const std::vector<bool> reached = plain_reach();
    int keys = 0;
    for (int i = 0; i <= Highest_object_index; i++) {
      object& key = Object_table[i];
      if (key.type != OBJECT_TYPE_POWERUP || key.id < POWERUP_KEY_BLUE || key.id > POWERUP_KEY_GOLD)
        continue;
      keys++;
      SCOPED_TRACE("key " + std::to_string(key.id));
      int best = 0;
      for (int s = 0; s <= Highest_segment_index && best < 20; s++) {
        vector centre;
        segment_center_point(&centre, &Segment_table[s]);
        if (!reached[static_cast<size_t>(s)] || s == key.segnum ||
            vec_distance(&centre, &key.pos) > 150 * F1_0)
          continue;
        const std::vector<uint8_t> with = view(s, key.pos);
        const uint8_t kept = key.render_type;
        key.render_type = RENDER_TYPE_NONE;
        const std::vector<uint8_t> without = view(s, key.pos);
        key.render_type = kept;
        int differ = 0;
        for (size_t p = 0; p < with.size(); p++) differ += with[p] != without[p];
        best = std::max(best, differ);
      }
      EXPECT_GE(best, 20) << "no view from the way shows it (at most " << best << " pixels)";
    }
    EXPECT_EQ(keys, 3);
  }
}

}  // namespace
