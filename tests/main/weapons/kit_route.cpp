// The kit's levels played along their route with the game's own pick-up,
// door and reactor code: each key lies in front of its door and opens it,
// the hostages and the reactor can be reached, and the reactor's blast
// opens the way out; and a wall that can be shot away shows it.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "graphics/rle.h"
#include "main/assets/texmerge.h"
#include "main/mine/trigger.h"
#include "main/mine/wall.h"
#include "main/weapons/contact.h"
#include "main/weapons/damage.h"
#include "main/weapons/hostage.h"
#include "main/weapons/reactor.h"
#include "pickup_fixture.h"

namespace {

using pickup::Pickup;

constexpr const char* Levels[] = {"k2kit-1.rl2", "k2kit-2.rl2", "k2kit-3.rl2", "k2kit-s.rl2"};
constexpr uint8_t ALL_KEYS = WALL_KEY_BLUE | WALL_KEY_RED | WALL_KEY_GOLD;

struct Key {
  int powerup;
  uint32_t player_flag;
  uint8_t wall_key;
};
constexpr Key Keys[] = {
    {POWERUP_KEY_BLUE, PLAYER_FLAG_BLUE_KEY, WALL_KEY_BLUE},
    {POWERUP_KEY_RED, PLAYER_FLAG_RED_KEY, WALL_KEY_RED},
    {POWERUP_KEY_GOLD, PLAYER_FLAG_GOLD_KEY, WALL_KEY_GOLD},
};

class KitRoute : public Pickup {
 protected:
  // Whether the ship can fly from the side's segment through it: no wall,
  // a wall it flies or shoots through, a door that is open or opens for the
  // keys it holds, or a closed wall or locked door that a switch or a
  // passage opens. A locked door nothing controls (the way out before the
  // reactor blows) stops it, and so does a door whose key it lacks.
  static bool passable(int segnum, int sidenum, uint8_t keys) {
    const segment& seg = Segment_table[segnum];
    if (seg.children[sidenum] < 0) return false;
    const int w = seg.sides[sidenum].wall;
    if (w == -1) return true;
    const wall& wl = Wall_table[w];
    const bool switched = wl.controlling_trigger != -1;
    switch (wl.type) {
      case WALL_TYPE_CLOSED: return switched;
      case WALL_TYPE_DOOR:
        if (wl.state != WALL_STATE_CLOSED) return true;
        if ((wl.flags & WALL_FLAG_DOOR_LOCKED) && !switched) return false;
        return !(wl.keys & ALL_KEYS & ~keys);
      default: return true;
    }
  }
  // The segments reached from the ship's with those keys.
  static std::vector<bool> reach(uint8_t keys) {
    std::vector<bool> seen(static_cast<size_t>(Num_segments), false);
    std::deque<int> todo{Local_player_object->segnum};
    seen[static_cast<size_t>(todo.front())] = true;
    while (!todo.empty()) {
      const int s = todo.front();
      todo.pop_front();
      for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
        const int c = Segment_table[s].children[k];
        if (!passable(s, k, keys) || seen[static_cast<size_t>(c)]) continue;
        seen[static_cast<size_t>(c)] = true;
        todo.push_back(c);
      }
    }
    return seen;
  }
  // The one object of that type (and id) in the level, null for none.
  static object* only(uint8_t type, int id = -1) {
    object* found = nullptr;
    for (int i = 0; i <= Highest_object_index; i++) {
      object& o = Object_table[i];
      if (o.type != type || (id != -1 && o.id != id)) continue;
      EXPECT_EQ(found, nullptr) << "two objects of type " << int(type) << " id " << id;
      found = &o;
    }
    return found;
  }
  // The doors that want that key.
  static std::vector<std::pair<int, int>> doors(uint8_t key) {
    std::vector<std::pair<int, int>> v;
    for (int s = 0; s <= Highest_segment_index; s++)
      for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
        const int w = Segment_table[s].sides[k].wall;
        if (w != -1 && Wall_table[w].type == WALL_TYPE_DOOR && (Wall_table[w].keys & key))
          v.emplace_back(s, k);
      }
    return v;
  }
  // A segment with a side to the outside (the exit tunnel's end).
  static int exit_segment() {
    for (int s = 0; s <= Highest_segment_index; s++)
      for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++)
        if (Segment_table[s].children[k] == SEGMENT_OUTSIDE) return s;
    return -1;
  }
};

TEST_F(KitRoute, EachKeyLiesBeforeItsDoorAndOpensIt) {
  for (const char* level : Levels) {
    SCOPED_TRACE(level);
    kit_level(level);
    Viewer_object = Local_player_object;
    // No key lies behind its own door, and taking what can be reached
    // gathers them all, the blue one first.
    std::vector<const Key*> order;
    for (const Key& key : Keys) {
      const object* k = only(OBJECT_TYPE_POWERUP, key.powerup);
      ASSERT_NE(k, nullptr) << key.powerup;
      EXPECT_TRUE(reach(ALL_KEYS & ~key.wall_key)[static_cast<size_t>(k->segnum)]) << key.powerup;
    }
    uint8_t held = 0;
    while (order.size() < std::size(Keys)) {
      const std::vector<bool> seen = reach(held);
      const size_t before = order.size();
      for (const Key& key : Keys)
        if (!(held & key.wall_key) &&
            seen[static_cast<size_t>(only(OBJECT_TYPE_POWERUP, key.powerup)->segnum)])
          order.push_back(&key);
      ASSERT_GT(order.size(), before) << "no further key reached with " << int(held);
      for (const Key* key : order) held |= key->wall_key;
    }
    EXPECT_EQ(order.front()->powerup, POWERUP_KEY_BLUE);
    // The ship takes each in that order and its doors open for it.
    for (const Key* kp : order) {
      const Key& key = *kp;
      SCOPED_TRACE(key.powerup);
      object* k = only(OBJECT_TYPE_POWERUP, key.powerup);
      const std::vector<std::pair<int, int>> ds = doors(key.wall_key);
      ASSERT_FALSE(ds.empty());
      for (auto [s, side] : ds)
        EXPECT_EQ(wall_handle_hit(s, side, 0, 0, Local_player_object), WALL_HIT_NO_KEY);
      clear_feedback();
      player_powerup_collision(Local_player_object, k);
      EXPECT_TRUE(Player_records[0].flags & key.player_flag);
      EXPECT_TRUE(k->flags & OBJECT_FLAG_SHOULD_DIE);
      EXPECT_EQ(messages().size(), 1u);
      EXPECT_FALSE(sounds().empty());
      for (auto [s, side] : ds)
        EXPECT_EQ(wall_handle_hit(s, side, 0, 0, Local_player_object), WALL_HIT_DOOR);
    }
  }
}

TEST_F(KitRoute, TheHostagesAndTheReactorAreReachedAndItsBlastOpensTheWayOut) {
  for (const char* level : Levels) {
    SCOPED_TRACE(level);
    kit_level(level);
    Viewer_object = Local_player_object;
    const std::vector<bool> all_keys = reach(ALL_KEYS);
    const std::vector<int> hostages = all(OBJECT_TYPE_HOSTAGE);
    EXPECT_FALSE(hostages.empty());
    for (int h : hostages) {
      EXPECT_TRUE(all_keys[static_cast<size_t>(Object_table[h].segnum)]) << h;
      player_hostage_collision(&Object_table[h], Local_player_object);
    }
    EXPECT_EQ(Player_records[0].hostages_on_board, static_cast<int>(hostages.size()));
    EXPECT_EQ(Player_records[0].score, static_cast<int>(hostages.size()) * HOSTAGE_POINTS);
    object* reactor = only(OBJECT_TYPE_REACTOR);
    ASSERT_NE(reactor, nullptr);
    EXPECT_TRUE(all_keys[static_cast<size_t>(reactor->segnum)]);
    const int exit = exit_segment();
    ASSERT_NE(exit, -1);
    EXPECT_FALSE(all_keys[static_cast<size_t>(exit)]);
    // A level with a boss switches its reactor off (the boss's death opens
    // the way out); otherwise the reactor's blast does.
    bool boss = false;
    for (int i = 0; i <= Highest_object_index; i++) {
      const object& o = Object_table[i];
      boss |= o.type == OBJECT_TYPE_ROBOT && o.id < Num_robot_types && Robot_info[o.id].boss_flag;
    }
    reactor_level_setup();
    if (boss) {
      EXPECT_EQ(Reactor_present, 0);
      EXPECT_EQ(reactor->type, OBJECT_TYPE_GHOST);
      reactor_destroyed(nullptr);
    } else {
      ASSERT_EQ(Reactor_present, 1);
      damage_reactor(reactor, reactor->shields + 1, object_number(Local_player_object));
    }
    EXPECT_EQ(Reactor_destroyed, 1);
    EXPECT_TRUE(reach(ALL_KEYS)[static_cast<size_t>(exit)]);
    Reactor_destroyed = 0;
  }
}

// A blastable wall (the blue key's grate, the guide-bot's cage) is a grate
// one sees through: part of its face lets the room behind show, and its
// bars and frame are what the shots hit.
TEST_F(KitRoute, EveryBlastableWallIsAGrateOneSeesThrough) {
  texture_cache_init(10);
  int grates = 0;
  for (const char* level : Levels) {
    SCOPED_TRACE(level);
    kit_level(level);
    for (int w = 0; w < Num_walls; w++) {
      const wall& wl = Wall_table[w];
      if (wl.type != WALL_TYPE_BLASTABLE) continue;
      grates++;
      const side& sd = Segment_table[wl.segnum].sides[wl.sidenum];
      ASSERT_NE(side_overlay_texture(&sd), 0) << w;
      const bitmap* bm = texture_cache_get_merged(sd.texture, sd.overlay);
      ASSERT_NE(bm, nullptr);
      if (bm->flags & BITMAP_RLE) bm = rle_cache_get_expanded(bm);
      const int n = bm->w * bm->h;
      int clear = 0;
      for (int i = 0; i < n; i++) clear += bm->data[i] == 255;
      EXPECT_GT(clear, n / 5) << "wall " << w << " hides what lies behind it";
      EXPECT_LT(clear, n * 3 / 5) << "wall " << w << " has too little grate to hit";
    }
  }
  EXPECT_GE(grates, 4);
}

}  // namespace
