// Keys, doors, hostages and the reactor in play: the game's own frame step
// on a kit level under a test clock, with the ship put where it meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../menus/menu_fixture.h"
#include "main/assets/gamedata.h"
#include "main/assets/piggy.h"
#include "main/assets/polymodel.h"
#include "main/game/framestep.h"
#include "main/game/gameseq.h"
#include "main/game/gametime.h"
#include "main/game/player.h"
#include "main/mine/gameseg.h"
#include "main/mine/level.h"
#include "main/mine/wall.h"
#include "main/weapons/collide.h"
#include "main/weapons/damage.h"
#include "main/weapons/hostage.h"
#include "main/weapons/powerup.h"
#include "main/weapons/reactor.h"
#include "platform/digi.h"

namespace {

uint32_t Now_ms = 10000;
uint32_t play_clock() { return Now_ms; }
void play_sleep(uint32_t ms) { Now_ms += ms ? ms : 1; }

std::vector<int> Heard;

class InPlay : public menu_test::MenuScreen {
 protected:
  static void SetUpTestSuite() {
    MenuScreen::SetUpTestSuite();
    ASSERT_EQ(cfile_init_main_hog("karvane2.hog"), 1);
    polymodel_table_init();
    ASSERT_EQ(piggy_startup(), 1);
    // What the game's start-up sets before any level.
    collision_table_init();
  }
  static void TearDownTestSuite() { piggy_shutdown(); }
  void SetUp() override {
    MenuScreen::SetUp();
    ASSERT_EQ(read_level_file("k2kit-1.rl2"), LEVEL_READ_OK);
    timer_set_clock(play_clock);
    timer_set_clock_sleep(play_sleep);
    Player_records[0] = {};
    Player_records[0].energy = Player_records[0].shields = 100 * F1_0;
    Local_player_object->shields = Player_records[0].shields;
    Main_loop_mode = MAIN_MODE_GAME;
    Game_mode_flags = 0;
    GameTime = 0;
    Current_level = 1;
    reactor_level_setup();
    Heard.clear();
    sound_set_record_hooks([](int s) { Heard.push_back(s); },
                           [](int s, fix, fix) { Heard.push_back(s); });
    Last_frame_timer = timer_get_fix_seconds();
    frames(1);  // a frame time measured
  }
  void TearDown() override {
    sound_set_record_hooks(nullptr, nullptr);
    timer_set_clock_sleep(nullptr);
    Reactor_destroyed = 0;
    MenuScreen::TearDown();
  }
  static void frames(int n) {
    for (int i = 0; i < n; i++) game_frame_step(0, 0);
  }
  // The ship still at pos, in the segment there.
  static void put_ship(const vector& pos, int segnum, const vector& velocity = {0, 0, 0}) {
    Local_player_object->pos = pos;
    object_relink(object_number(Local_player_object), segnum);
    Local_player_object->mtype.phys_info.velocity = velocity;
  }
  static object* first(uint8_t type, int id = -1) {
    for (int i = 0; i <= Highest_object_index; i++)
      if (Object_table[i].type == type && (id == -1 || Object_table[i].id == id))
        return &Object_table[i];
    return nullptr;
  }
};

TEST_F(InPlay, TheShipTakesTheKeyItMeetsAndTheDoorOpensForIt) {
  object* key = first(OBJECT_TYPE_POWERUP, POWERUP_KEY_BLUE);
  ASSERT_NE(key, nullptr);
  const int keynum = object_number(key);
  put_ship(key->pos, key->segnum);
  frames(2);
  EXPECT_TRUE(Player_records[0].flags & PLAYER_FLAG_BLUE_KEY);
  EXPECT_NE(Object_table[keynum].type, OBJECT_TYPE_POWERUP);
  // The blue door: the ship flies at it from its segment's centre.
  int door_seg = -1, door_side = -1;
  for (int s = 0; s <= Highest_segment_index && door_seg == -1; s++)
    for (int k = 0; k < MAX_SIDES_PER_SEGMENT; k++) {
      const int w = Segment_table[s].sides[k].wall;
      if (w != -1 && Wall_table[w].type == WALL_TYPE_DOOR && (Wall_table[w].keys & WALL_KEY_BLUE)) {
        door_seg = s;
        door_side = k;
        break;
      }
    }
  ASSERT_NE(door_seg, -1);
  const wall& door = Wall_table[Segment_table[door_seg].sides[door_side].wall];
  ASSERT_EQ(door.state, WALL_STATE_CLOSED);
  vector centre, side, toward;
  segment_center_point(&centre, &Segment_table[door_seg]);
  side_center_point(&side, &Segment_table[door_seg], door_side);
  vec_normalized_dir_quick(&toward, &side, &centre);
  vec_scale(&toward, 60 * F1_0);
  put_ship(centre, door_seg, toward);
  for (int i = 0; i < 120 && door.state == WALL_STATE_CLOSED; i++) frames(1);
  EXPECT_NE(door.state, WALL_STATE_CLOSED);
}

TEST_F(InPlay, AHostageIsRescuedAndTheDestroyedReactorCountsDown) {
  object* hostage = first(OBJECT_TYPE_HOSTAGE);
  ASSERT_NE(hostage, nullptr);
  // The ship flies into it through the middle of an open side of its
  // segment.
  const segment& seg = Segment_table[hostage->segnum];
  int open = -1;
  for (int k = 0; k < MAX_SIDES_PER_SEGMENT && open == -1; k++)
    if (seg.children[k] >= 0 && seg.sides[k].wall == -1) open = k;
  ASSERT_NE(open, -1);
  vector from, toward;
  side_center_point(&from, &seg, open);
  vec_normalized_dir_quick(&toward, &hostage->pos, &from);
  vec_scale_add_to(&from, &toward, -3 * F1_0);
  const int from_seg = find_point_segment(&from, seg.children[open]);
  ASSERT_NE(from_seg, -1);
  ASSERT_GT(vec_distance(&from, &hostage->pos), hostage->size + Local_player_object->size);
  vec_scale(&toward, 30 * F1_0);
  put_ship(from, from_seg, toward);
  for (int i = 0; i < 60 && !Player_records[0].hostages_on_board; i++) frames(1);
  EXPECT_EQ(Player_records[0].hostages_on_board, 1);
  EXPECT_NE(std::count(Heard.begin(), Heard.end(), SOUND_HOSTAGE_RESCUED), 0);
  object* reactor = first(OBJECT_TYPE_REACTOR);
  ASSERT_NE(reactor, nullptr);
  ASSERT_EQ(Reactor_present, 1);
  damage_reactor(reactor, reactor->shields + 1, object_number(Local_player_object));
  ASSERT_EQ(Reactor_destroyed, 1);
  const int total = Reactor_countdown_total;
  Heard.clear();
  const fix start = GameTime;
  while (GameTime - start < 3 * F1_0 / 2) frames(1);
  EXPECT_EQ(Reactor_seconds_left, total - 1);
  EXPECT_EQ(std::count(Heard.begin(), Heard.end(), SOUND_COUNTDOWN_START), 1);
  EXPECT_LT(Reactor_countdown_timer, (total - 1) * F1_0);
}

}  // namespace
